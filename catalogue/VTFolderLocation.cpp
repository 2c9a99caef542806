#include "VTFolderLocation.h"

#include "VTNumbering.h"

#include "VTBackgroundThread.h"
#include "VTRegularFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QSaveFile>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

namespace {

constexpr int FolderSettleMs = 100;

} // namespace

VTFolderLocation::VTFolderLocation(const QString& path, QObject* parent)
    : VTCatalogueLocation(parent), m_folder(path)
{
}

VTFolderLocation::~VTFolderLocation() = default;

QString VTFolderLocation::label() const { return QDir::toNativeSeparators(m_folder.path()); }

QString VTFolderLocation::key() const
{
    return QStringLiteral("folder:") + QDir::cleanPath(QDir(m_folder.path()).absolutePath());
}

QString VTFolderLocation::shortLabel() const
{
    const QString last = QFileInfo(QDir::cleanPath(m_folder.path())).fileName();
    // The root folder has no last part.
    return last.isEmpty() ? label() : last;
}

bool VTFolderLocation::owns(const QString& locator) const
{
    // A locator of another kind of location is never an absolute path.
    return QDir::isAbsolutePath(locator)
        && QDir::cleanPath(QFileInfo(locator).absolutePath()) == QDir::cleanPath(QDir(m_folder.path()).absolutePath());
}

QString VTFolderLocation::displayName(const QString& locator) const { return QDir::toNativeSeparators(locator); }

std::optional<QList<VTCatalogueLocation::Found>> VTFolderLocation::scan()
{
    QList<Found> found;
    const QList<VTTemplateFolder::Found> files = m_folder.scan();
    for (const VTTemplateFolder::Found& file : files)
        found.append(Found{file.path, file.header});
    return found;
}

bool VTFolderLocation::stillThere(const QString& locator) const { return QFileInfo::exists(locator); }

VTCatalogueLocation::Outcome VTFolderLocation::load(const QString& locator)
{
    QFile file;
    const VTResult opened = openRegularFile(file, locator);
    if (!opened.done())
        return Outcome(opened);
    const QByteArray bytes = file.readAll();
    return Outcome::written(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256), bytes);
}

QByteArray VTFolderLocation::versionOf(const QString& locator) { return fileVersion(locator); }

QString VTFolderLocation::lastChangeOf(const QString& locator) { return fileLastChange(locator); }

void VTFolderLocation::store(const QString& locator, const QByteArray& content, const TemplateInfo& /*header*/,
                             const QByteArray& expected, Done done)
{
    done(storeFile(locator, content, expected));
}

VTCatalogueLocation::Outcome VTFolderLocation::storeFile(const QString& locator, const QByteArray& content,
                                                         const QByteArray& expected)
{
    const QByteArray now = fileVersion(locator);
    if (!now.isNull() && now != expected)
        return Outcome::failed(Outcome::Conflict, fileLastChange(locator));
    if (expected.isNull())
        return storeNew(locator, content);
    QSaveFile file(locator);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::failed(Outcome::Refused, tr("the file cannot be opened for writing: %1").arg(file.errorString()));
    if (file.write(content) != content.size() || !file.commit())
        return Outcome::failed(Outcome::Refused,
                               tr("the new content could not replace the old: %1").arg(file.errorString()));
    return Outcome::written(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
}

// A new file takes its name only if no one has it, checked and taken in one
// step: a colleague's file made meanwhile is never replaced.
VTCatalogueLocation::Outcome VTFolderLocation::storeNew(const QString& locator, const QByteArray& content)
{
    QFile file(locator);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(locator) || QFileInfo(locator).isSymLink())
            return Outcome::failed(Outcome::Conflict, fileLastChange(locator));
        return Outcome::failed(Outcome::Refused, tr("the file cannot be opened for writing: %1").arg(file.errorString()));
    }
    if (file.write(content) != content.size() || !file.flush()) {
        const QString error = file.errorString();
        file.remove();
        return Outcome::failed(Outcome::Refused, error);
    }
    return Outcome::written(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
}

// Files in a folder are the user's: Delete takes a template off the menu, it
// never removes a file.
void VTFolderLocation::remove(const QString& /*locator*/, const QByteArray& /*expected*/, Done done)
{
    done(Outcome::written(QByteArray()));
}

QString VTFolderLocation::whyReadOnly()
{
    const QFileInfo folder(m_folder.path());
    if (!folder.isDir())
        return tr("The folder %1 does not exist.").arg(label());
    if (!folder.isWritable())
        return tr("The folder %1 is read-only for you.").arg(label());
    return QString();
}

QString VTFolderLocation::newTemplateName() { return m_folder.newTemplateName(); }

QString VTFolderLocation::freeEntryName(const QString& wanted)
{
    return firstFreeName(wanted, [this](const QString& free) {
        return QFileInfo::exists(newLocator(free)) || QFileInfo(newLocator(free)).isSymLink();
    });
}

QString VTFolderLocation::newLocator(const QString& name) const { return m_folder.filePath(name); }

void VTFolderLocation::watch()
{
    // Without a folder there is nothing to follow (and the watcher would
    // only warn).
    if (m_watcher || !m_folder.exists())
        return;
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(m_folder.path());
    // A copy or a colleague's save changes the folder many times in a row;
    // one look after the burst is enough.
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(FolderSettleMs);
    connect(settle, &QTimer::timeout, this, [this] { followFolder(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, settle, qOverload<>(&QTimer::start));
    if (onNetworkFileSystem(m_folder.path()))
        pollEvery(NetworkPollMs);
}

// A share that hangs must not hang the window: the look is taken on a
// thread of the folder's own, and the next one only once it came back.
void VTFolderLocation::pollEvery(int intervalMs)
{
    if (!m_poll) {
        m_poll = new QTimer(this);
        m_pollThread = std::make_unique<VTBackgroundThread>(QStringLiteral("folder %1").arg(label()));
        m_poller = new VTFolderPoller;
        m_pollThread->adopt(m_poller);
        connect(m_poller, &VTFolderPoller::taken, this, &VTFolderLocation::onSnapshot, Qt::QueuedConnection);
        connect(m_poll, &QTimer::timeout, this, [this] { takeSnapshot(); });
    }
    takeSnapshot();
    m_poll->start(intervalMs);
}

void VTFolderLocation::takeSnapshot()
{
    if (m_snapshotPending)
        return;
    m_snapshotPending = true;
    VTFolderPoller* poller = m_poller;
    const QString path = m_folder.path();
    m_pollThread->post([poller, path] { emit poller->taken(snapshot(path)); });
}

void VTFolderLocation::onSnapshot(const QByteArray& now)
{
    m_snapshotPending = false;
    // A folder gone keeps its list, as with the watcher.
    if (now.isNull())
        return;
    const bool differs = !m_lastSnapshot.isNull() && now != m_lastSnapshot;
    m_lastSnapshot = now;
    if (differs)
        emit changed();
}

// Names, sizes and modification times only: cheap enough to take every few
// seconds over a slow share, and any save changes one of them.
QByteArray VTFolderLocation::snapshot(const QString& path)
{
    const QDir folder(path);
    if (!folder.exists())
        return QByteArray();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Name);
    for (const QFileInfo& entry : entries) {
        digest.addData(entry.fileName().toUtf8());
        digest.addData(QByteArray::number(entry.size()) + '/'
                       + QByteArray::number(entry.lastModified().toMSecsSinceEpoch()) + '\n');
    }
    return digest.result();
}

bool VTFolderLocation::onNetworkFileSystem(const QString& path)
{
#ifdef Q_OS_LINUX
    constexpr unsigned long NfsMagic = 0x6969;
    constexpr unsigned long SmbMagic = 0x517B;
    constexpr unsigned long CifsMagic = 0xFF534D42;
    constexpr unsigned long Smb2Magic = 0xFE534D42;
    struct statfs info = {};
    if (statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == NfsMagic || type == SmbMagic || type == CifsMagic || type == Smb2Magic;
#else
    Q_UNUSED(path)
    return false;
#endif
}

void VTFolderLocation::followFolder()
{
    // A folder that went as a whole (a share unmounted, the folder replaced)
    // keeps its list: emptying every operator's menu for a network hiccup
    // would help nobody.
    if (m_watcher->directories().contains(m_folder.path()))
        emit changed();
}

QByteArray VTFolderLocation::fileVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file))
        return QByteArray();
    return digest.result();
}

QString VTFolderLocation::fileLastChange(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return tr("The file has been removed.");
    const QString when = QLocale().toString(file.lastModified(), QLocale::ShortFormat);
    const QString who = file.owner();
    return who.isEmpty() ? tr("Last changed %1.").arg(when) : tr("Last changed %1 by %2.").arg(when, who);
}
