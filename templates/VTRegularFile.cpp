/*
 * Opens a path read-only only when it resolves to a regular file, and otherwise returns a refusal
 * whose reason names what was found. On Unix the path passes through stat, a non-blocking open and
 * fstat, and the descriptor is then handed to QFile. Elsewhere QFileInfo decides and QFile opens
 * the path itself.
 */
#include "VTRegularFile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Any mode not listed here gets the generic phrase.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

QString notRegular(mode_t mode)
{
    return QStringLiteral("it is %1, not a regular file").arg(kindOf(mode));
}

// stat follows links and never waits; the descriptor is opened without
// waiting and checked again, since the entry may change in between.
bool openDescriptor(const QString& path, int& fd, QString& reason)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat before;
    if (::stat(native.constData(), &before) != 0) {
        reason = QStringLiteral("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISREG(before.st_mode)) {
        reason = notRegular(before.st_mode);
        return false;
    }
    // O_NONBLOCK keeps this open from waiting should the entry have become a pipe since the stat;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = QStringLiteral("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat after;
    if (::fstat(fd, &after) != 0 || !S_ISREG(after.st_mode)) {
        reason = notRegular(after.st_mode);
        ::close(fd);
        return false;
    }
    return true;
}
#endif

} // namespace

VTResult openRegularFile(QFile& file, const QString& path)
{
    QString problem;
#ifdef Q_OS_UNIX
    int fd = -1;
    bool opened = openDescriptor(path, fd, problem);
    // With AutoCloseHandle the QFile owns fd once opened; when that open fails, fd is still closed
    // here.
    if (opened && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        problem = QStringLiteral("cannot be opened: %1").arg(file.errorString());
        ::close(fd);
        opened = false;
    }
#else
    const QFileInfo info(path);
    bool opened = false;
    // A missing path passes this test, so that the open below reports why.
    if (info.exists() && !info.isFile()) {
        problem = QStringLiteral("it is not a regular file");
    } else {
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
        if (!opened)
            problem = QStringLiteral("cannot be opened: %1").arg(file.errorString());
    }
#endif
    return opened ? VTResult() : VTResult::refused(problem);
}
