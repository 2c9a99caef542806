#include "VTPluginSamples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
// Any object of this library: dladdr names the file it was loaded from.
const int kAnchor = 0;
} // namespace

QString VTPluginSamples::installedFolder()
{
    Dl_info info{};
    if (dladdr(&kAnchor, &info) == 0 || !info.dli_fname)
        return QString();
    const QString libraryFolder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QDir::cleanPath(libraryFolder + QLatin1Char('/') + QStringLiteral(VT_PLUGIN_TO_SAMPLES));
}

QStringList VTPluginSamples::seedFolder(const QString& folder, const QString& sampleFolder)
{
    QStringList copied;
    if (folder.isEmpty() || !QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty() || !QDir().mkpath(folder))
        return copied;
    const QDir samples(sampleFolder);
    for (const QString& name : samples.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
        const QString target = QDir(folder).filePath(name);
        if (QFile::copy(samples.filePath(name), target)) {
            // Installed data may be read-only; the user's copy is theirs to edit.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            copied << target;
        }
    }
    return copied;
}
