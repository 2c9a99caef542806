#include "VTTemplateFolder.h"

#include "VTLogging.h"
#include "VTNumbering.h"
#include "VTTemplateXml.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString NewTemplateStem = QStringLiteral("new_template");

bool isXmlFile(const QFileInfo& entry) { return entry.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0; }

} // namespace

QList<VTTemplateFolder::Found> VTTemplateFolder::scan() const
{
    QList<Found> found;
    const QDir folder(m_path);
    if (!folder.exists())
        return found;
    // Folders, pipes and devices named like templates are listed too, so that
    // the reader's refusal names them in the log.
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!isXmlFile(entry))
            continue;
        const QString path = entry.absoluteFilePath();
        TemplateReadError error;
        const TemplateInfo info = readTemplateHeader(path, &error);
        if (info.name.isEmpty()) {
            qCWarning(vtcsmLog).noquote()
                << QStringLiteral("Template folder scan skips %1: %2").arg(logPath(path), error.toString());
            continue;
        }
        found.append(Found{path, info});
    }
    return found;
}

bool VTTemplateFolder::exists() const { return QDir(m_path).exists(); }

QString VTTemplateFolder::newTemplateName() const
{
    const QString& folder = m_path;
    QStringList baseNames;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (isXmlFile(entry))
            baseNames << entry.baseName();
    }
    qint64 number = nextNumber(NewTemplateStem, baseNames);

    // The numbering looks at file names only; a name it proposes may still
    // be taken by something the rule does not count (another suffix case, a
    // folder, a link), and that must never be overwritten.
    auto taken = [this](qint64 n) {
        const QFileInfo target(filePath(NewTemplateStem + QString::number(n)));
        return target.exists() || target.isSymLink();
    };
    while (taken(number))
        ++number;
    return NewTemplateStem + QString::number(number);
}

QString VTTemplateFolder::filePath(const QString& name) const
{
    return m_path + QLatin1Char('/') + name + QStringLiteral(".xml");
}
