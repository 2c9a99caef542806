#include "VTStyleLibraryCheck.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A style library of 5,000 simple markers is about 15 MB; ten times the
// largest library a team is known to keep still fits.
constexpr qint64 kMaxStyleFileBytes = 256ll * 1024 * 1024;
} // namespace

// PLACEHOLDER: see the header.
bool checkStyleLibraryFile(const QString& path, QString* reason)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    QString refusal;
    if (!info.exists())
        refusal = QStringLiteral("\"%1\" does not exist").arg(shown);
    else if (!info.isFile())
        refusal = QStringLiteral("\"%1\" is not a regular file").arg(shown);
    else if (info.size() > kMaxStyleFileBytes)
        refusal = QStringLiteral("\"%1\" holds %2 MB, more than the %3 MB a style library may hold")
                      .arg(shown)
                      .arg(info.size() / (1024 * 1024))
                      .arg(kMaxStyleFileBytes / (1024 * 1024));
    if (reason)
        *reason = refusal;
    return refusal.isEmpty();
}
