#include "VTTemplateStore.h"

#include "VTTemplateXml.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileSystemWatcher>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {

constexpr int FolderSettleMs = 100;

} // namespace

VTTemplateStore::VTTemplateStore(const QString& folder, const QMap<int, QIcon>& geometryIcons, QObject* parent)
    : QObject(parent), m_folder(folder), m_geometryIcons(geometryIcons)
{
}

void VTTemplateStore::scan()
{
    const QList<VTTemplateFolder::Found> found = m_folder.scan();
    for (const VTTemplateFolder::Found& file : found) {
        m_templateFiles.insert(file.header.name, file.path);
        m_templateInfos.insert(file.path, file.header);
    }
    m_entries = m_templateFiles.keys();
    m_checked = m_entries.isEmpty() ? -1 : 0;
}

void VTTemplateStore::watch()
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
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { followCheckedFile(); });
    watchCheckedFile();
}

// The folder's watch sees files come, go and be replaced; only a change in
// place needs a watch of the file, and only the open template's matters.
void VTTemplateStore::watchCheckedFile()
{
    if (!m_watcher)
        return;
    const QString path = checkedPath();
    const QStringList watched = m_watcher->files();
    for (const QString& file : watched) {
        if (file != path)
            m_watcher->removePath(file);
    }
    if (!path.isEmpty() && !watched.contains(path) && QFileInfo::exists(path))
        m_watcher->addPath(path);
}

void VTTemplateStore::followFolder()
{
    // A folder that went as a whole (a share unmounted, the folder replaced)
    // keeps its list: emptying every operator's menu for a network hiccup
    // would help nobody.
    if (!m_watcher->directories().contains(m_folder.path()))
        return;
    QSet<QString> present;
    const QList<VTTemplateFolder::Found> found = m_folder.scan();
    for (const VTTemplateFolder::Found& file : found) {
        present.insert(file.path);
        if (m_templateInfos.contains(file.path) || m_dismissed.contains(file.path))
            continue;
        const QString name = freeName(file.header.name);
        m_entries.append(name);
        m_templateFiles.insert(name, file.path);
        m_templateInfos.insert(file.path, file.header);
        emit entryAppeared(m_entries.size() - 1);
    }
    // Only entries of this folder can go with it; an imported file lies elsewhere.
    const QString folder = m_folder.path() + QLatin1Char('/');
    for (int entry = m_entries.size() - 1; entry >= 0; --entry) {
        const QString path = pathOf(m_entries.at(entry));
        if (path.startsWith(folder) && !present.contains(path) && !QFileInfo::exists(path))
            removeEntry(entry);
    }
    followCheckedFile();
}

void VTTemplateStore::followCheckedFile()
{
    const QString path = checkedPath();
    if (path.isEmpty() || !m_watcher)
        return;
    // Editors and atomic writes replace the file, which ends its watch.
    watchCheckedFile();
    const std::optional<QByteArray> seen = seenVersion(path);
    if (seen && changedSince(path, *seen))
        emit checkedTemplateChanged();
}

void VTTemplateStore::removeEntry(int entry)
{
    const bool wasChecked = entry == m_checked;
    const QString name = m_entries.takeAt(entry);
    const QString path = m_templateFiles.value(name);
    if (wasChecked)
        m_checked = m_entries.size() - 1;
    else if (entry < m_checked)
        --m_checked;
    if (!m_entries.contains(name)) {
        m_templateFiles.remove(name);
        m_templateInfos.remove(path);
    }
    watchCheckedFile();
    emit entryRemoved(entry);
    if (wasChecked)
        emit checkedTemplateChanged();
}

void VTTemplateStore::check(int entry)
{
    if (entry >= -1 && entry < m_entries.size())
        m_checked = entry;
    watchCheckedFile();
}

void VTTemplateStore::add(const QString& name, const QString& path, const TemplateInfo& header)
{
    m_entries.append(name);
    m_checked = m_entries.size() - 1;
    m_templateFiles.insert(name, path);
    m_templateInfos.insert(path, header);
    watchCheckedFile();
    emit entryAdded(m_checked);
}

void VTTemplateStore::renameChecked(const QString& name)
{
    if (m_checked < 0)
        return;
    const QString old = m_entries.at(m_checked);
    if (old == name || !m_templateFiles.contains(old) || m_entries.contains(name))
        return;
    const QString path = m_templateFiles.take(old);
    m_entries[m_checked] = name;
    m_templateFiles.insert(name, path);
    emit entryRenamed(m_checked, name);
}

std::optional<VTTemplateStore::Entry> VTTemplateStore::removeChecked()
{
    if (m_checked < 0)
        return std::nullopt;
    const int removed = m_checked;
    const QString name = m_entries.takeAt(removed);
    const QString path = m_templateFiles.value(name);

    std::optional<Entry> next;
    m_checked = m_entries.size() - 1;
    if (m_checked >= 0)
        next = Entry{m_entries.last(), pathOf(m_entries.last())};

    m_templateInfos.remove(path);
    m_templateFiles.remove(name);
    m_dismissed.insert(path);
    watchCheckedFile();
    emit entryRemoved(removed);
    return next;
}

void VTTemplateStore::setHeader(const QString& path, const TemplateInfo& header)
{
    const auto listed = m_templateInfos.find(path);
    if (listed != m_templateInfos.end())
        *listed = header;
}

QString VTTemplateStore::checkedPath() const
{
    return m_checked < 0 ? QString() : pathOf(m_entries.at(m_checked));
}

TemplateInfo VTTemplateStore::checkedHeader() const
{
    return m_checked < 0 ? TemplateInfo() : m_templateInfos.value(checkedPath());
}

bool VTTemplateStore::listsFile(const QString& path) const
{
    for (const QString& listed : m_templateFiles) {
        if (listed == path)
            return true;
    }
    return false;
}

QString VTTemplateStore::freeName(const QString& name) const
{
    QString free = name;
    for (int suffix = 1; m_templateFiles.contains(free); ++suffix)
        free = name + QString::number(suffix);
    return free;
}

QByteArray VTTemplateStore::versionOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file))
        return QByteArray();
    return digest.result();
}

bool VTTemplateStore::changedSince(const QString& path, const QByteArray& version)
{
    const QByteArray now = versionOf(path);
    return !now.isNull() && now != version;
}

QString VTTemplateStore::lastChangeOf(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return tr("The file has been removed.");
    const QString when = QLocale().toString(file.lastModified(), QLocale::ShortFormat);
    const QString who = file.owner();
    return who.isEmpty() ? tr("Last changed %1.").arg(when) : tr("Last changed %1 by %2.").arg(when, who);
}

TemplateInfo VTTemplateStore::read(QStandardItemModel* model, const QString& path, bool checkable,
                                   TemplateReadError* error, QByteArray* version)
{
    const QByteArray opened = versionOf(path);
    const TemplateInfo info = readTemplateFile(model, path, checkable, m_geometryIcons, error);
    if (!info.name.isEmpty())
        m_seenVersions.insert(path, opened);
    if (version)
        *version = opened;
    return info;
}

std::optional<QByteArray> VTTemplateStore::seenVersion(const QString& path) const
{
    const auto seen = m_seenVersions.constFind(path);
    return seen == m_seenVersions.cend() ? std::nullopt : std::optional<QByteArray>(*seen);
}

bool VTTemplateStore::write(QStandardItemModel* model, const TemplateInfo& info, const QString& path, QString* error)
{
    if (!writeTemplateFile(model, info, path, error))
        return false;
    m_seenVersions.insert(path, versionOf(path));
    return true;
}

bool VTTemplateStore::save(QStandardItemModel* model, const TemplateInfo& info, const QString& path,
                           const QByteArray& openedVersion, QString* error)
{
    // Someone else's save since the editor opened the file would be lost
    // without a word; the file system offers no lock a colleague's QGIS
    // would honour, so the content itself tells.
    if (changedSince(path, openedVersion)) {
        if (error)
            *error = QStringLiteral("the file changed since it was opened");
        return false;
    }
    // The catalogue follows the file only once the file really holds the
    // edit; otherwise its views would disagree with the disk.
    if (!write(model, info, path, error))
        return false;
    setHeader(path, info);
    if (m_checked < 0 || checkedPath() != path)
        return true;
    emit checkedTemplateSaved();
    renameChecked(info.name);
    return true;
}
