#include "VTTemplateStore.h"

#include "VTNumbering.h"

#include "VTFolderLocation.h"
#include "VTTemplateXml.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QTimer>

namespace {

// How soon a change noticed while an operation waits is looked at again.
constexpr int FollowAgainMs = 100;

} // namespace

VTTemplateStore::VTTemplateStore(const QString& folder, const QMap<int, QIcon>& geometryIcons, QObject* parent)
    : QObject(parent), m_ownFolder(new VTFolderLocation(folder, this)), m_geometryIcons(geometryIcons)
{
    m_locations.append(m_ownFolder);
}

VTTemplateStore::~VTTemplateStore() = default;

const VTTemplateFolder& VTTemplateStore::folder() const { return m_ownFolder->folder(); }

void VTTemplateStore::addLocation(VTCatalogueLocation* location)
{
    location->setParent(this);
    m_locations.append(location);
    m_texts.reset();
    if (m_watching) {
        startFollowing(location);
        followLocation(location);
    }
    emit locationsChanged();
}

void VTTemplateStore::removeLocation(VTCatalogueLocation* location)
{
    if (location == m_ownFolder || !m_locations.removeOne(location))
        return;
    m_texts.reset();
    if (m_receiver == location)
        m_receiver = nullptr;
    // A location made anew for the same place (a reload after a failed
    // connection) claims the same entries, which stay. The open template is
    // told of only once all are gone: an entry checked on the way may be
    // one of the removed location's, which no longer reads as such.
    bool checkedGone = false;
    for (int entry = m_entries.size() - 1; entry >= 0; --entry) {
        const QString locator = entryLocator(m_entries.at(entry));
        if (location->owns(locator) && !locationOf(locator))
            checkedGone = removeEntry(entry, false) || checkedGone;
    }
    // A location whose operation is waiting goes once the wait is over.
    if (VTCatalogueLocation::operationWaiting())
        location->deleteLater();
    else
        delete location;
    emit locationsChanged();
    if (checkedGone)
        emit checkedTemplateChanged();
}

VTCatalogueLocation* VTTemplateStore::locationOf(const QString& locator) const
{
    for (VTCatalogueLocation* location : m_locations) {
        if (location->owns(locator))
            return location;
    }
    return nullptr;
}

VTCatalogueLocation* VTTemplateStore::receiver() const { return m_receiver ? m_receiver : m_ownFolder; }

void VTTemplateStore::scan()
{
    // The own folder comes first and as always: a later file takes the name
    // of an earlier one; a colleague's template never hides one of its own.
    for (VTCatalogueLocation* location : qAsConst(m_locations)) {
        const std::optional<QList<VTCatalogueLocation::Found>> found = location->scan();
        for (const VTCatalogueLocation::Found& entry : found.value_or(QList<VTCatalogueLocation::Found>())) {
            const QString name = location == m_ownFolder ? entry.header.name : freeName(entry.header.name);
            m_templateFiles.insert(name, entry.locator);
            m_templateInfos.insert(entry.locator, entry.header);
        }
    }
    m_entries = m_templateFiles.keys();
    m_texts.reset();
    m_checked = m_entries.isEmpty() ? -1 : 0;
}

void VTTemplateStore::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { followCheckedFile(); });
    for (VTCatalogueLocation* location : qAsConst(m_locations))
        startFollowing(location);
    watchCheckedFile();
}

void VTTemplateStore::startFollowing(VTCatalogueLocation* location)
{
    connect(location, &VTCatalogueLocation::changed, this, [this, location] { followLocation(location); });
    location->watch();
}

// The folder's watch sees files come, go and be replaced; only a change in
// place needs a watch of the file, and only the open template's matters.
void VTTemplateStore::watchCheckedFile()
{
    if (!m_watcher)
        return;
    const QString locator = checkedLocator();
    const QStringList watched = m_watcher->files();
    for (const QString& file : watched) {
        if (file != locator)
            m_watcher->removePath(file);
    }
    const VTCatalogueLocation* location = locationOf(locator);
    const bool isFile = !location || location->holdsFiles();
    if (isFile && !locator.isEmpty() && !watched.contains(locator) && QFileInfo::exists(locator))
        m_watcher->addPath(locator);
}

void VTTemplateStore::followLocation(VTCatalogueLocation* location)
{
    // The command that waits holds the catalogue as it was; the change is
    // looked at once it is done.
    if (VTCatalogueLocation::operationWaiting()) {
        QTimer::singleShot(FollowAgainMs, location, [this, location] { followLocation(location); });
        return;
    }
    const std::optional<QList<VTCatalogueLocation::Found>> found = location->scan();
    if (!found)
        return;
    listFound(location, *found);
    QSet<QString> present;
    for (const VTCatalogueLocation::Found& entry : *found)
        present.insert(entry.locator);
    // Only entries of this location can go with it; an imported file lies elsewhere.
    for (int entry = m_entries.size() - 1; entry >= 0; --entry) {
        const QString locator = entryLocator(m_entries.at(entry));
        if (location->owns(locator) && !present.contains(locator) && !location->stillThere(locator))
            removeEntry(entry);
    }
    followCheckedFile();
}

// All entries of a look are listed before the views hear of them, one
// by one: a catalogue of thousands listed at once must not make every view
// work out every entry's text once for each new entry.
void VTTemplateStore::listFound(VTCatalogueLocation* location, const QList<VTCatalogueLocation::Found>& found)
{
    const int first = m_entries.size();
    for (const VTCatalogueLocation::Found& entry : found) {
        if (m_templateInfos.contains(entry.locator)) {
            // A header changed elsewhere shows in the next menu look.
            if (!location->holdsFiles())
                setHeader(entry.locator, entry.header);
            continue;
        }
        if (m_dismissed.contains(entry.locator))
            continue;
        const QString name = freeName(entry.header.name);
        m_entries.append(name);
        m_templateFiles.insert(name, entry.locator);
        m_templateInfos.insert(entry.locator, entry.header);
    }
    m_texts.reset();
    // A catalogue listed after the start, when nothing else was there to
    // open, gives the open template.
    const bool opensFirst = m_checked < 0 && first < m_entries.size();
    if (opensFirst) {
        m_checked = first;
        watchCheckedFile();
    }
    for (int entry = first; entry < m_entries.size(); ++entry) {
        if (opensFirst && entry == first)
            emit entryAdded(entry);
        else
            emit entryAppeared(entry);
    }
    if (opensFirst)
        emit checkedTemplateChanged();
}

void VTTemplateStore::followCheckedFile()
{
    const QString locator = checkedLocator();
    if (locator.isEmpty() || !m_watcher)
        return;
    if (VTCatalogueLocation::operationWaiting()) {
        QTimer::singleShot(FollowAgainMs, this, [this] { followCheckedFile(); });
        return;
    }
    // Editors and atomic writes replace the file, which ends its watch.
    watchCheckedFile();
    const std::optional<QByteArray> seen = seenVersion(locator);
    if (!seen)
        return;
    const QByteArray now = currentVersion(locator);
    if (now.isNull() || now == *seen)
        return;
    // What the last read refused was told of then; only a new content is news.
    const std::optional<FailedRead> failed = failedRead(locator);
    if (failed && failed->version == now)
        return;
    emit checkedTemplateChanged();
}

bool VTTemplateStore::removeEntry(int entry, bool tellChecked)
{
    const bool wasChecked = entry == m_checked;
    const QString name = m_entries.takeAt(entry);
    m_texts.reset();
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
    if (wasChecked && tellChecked)
        emit checkedTemplateChanged();
    return wasChecked;
}

void VTTemplateStore::check(int entry)
{
    if (entry >= -1 && entry < m_entries.size())
        m_checked = entry;
    watchCheckedFile();
}

void VTTemplateStore::add(const QString& name, const QString& locator, const TemplateInfo& header)
{
    // A template whose name no other location holds changes no entry's
    // text but its own: at thousands of entries New and Import must not
    // work out every text again.
    const VTCatalogueLocation* location = locationOf(locator);
    bool shared = false;
    for (auto info = m_templateInfos.cbegin(); !shared && info != m_templateInfos.cend(); ++info)
        shared = info.value().name == header.name && locationOf(info.key()) != location;
    m_entries.append(name);
    if (m_texts && !shared)
        m_texts->append(name);
    else
        m_texts.reset();
    m_checked = m_entries.size() - 1;
    m_templateFiles.insert(name, locator);
    m_templateInfos.insert(locator, header);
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
    m_texts.reset();
    m_templateFiles.insert(name, path);
    emit entryRenamed(m_checked, name);
}

std::optional<VTTemplateStore::Entry> VTTemplateStore::removeChecked()
{
    if (m_checked < 0)
        return std::nullopt;
    const int removed = m_checked;
    const QString name = m_entries.takeAt(removed);
    m_texts.reset();
    const QString path = m_templateFiles.value(name);

    std::optional<Entry> next;
    m_checked = m_entries.size() - 1;
    if (m_checked >= 0)
        next = Entry{m_entries.last(), entryLocator(m_entries.last())};

    m_templateInfos.remove(path);
    m_templateFiles.remove(name);
    // A removed database entry is gone for everyone; one made anew later
    // under its name is a new template and shows.
    const VTCatalogueLocation* location = locationOf(path);
    if (!location || !location->removesEntries())
        m_dismissed.insert(path);
    watchCheckedFile();
    emit entryRemoved(removed);
    return next;
}

void VTTemplateStore::setHeader(const QString& locator, const TemplateInfo& header)
{
    const auto listed = m_templateInfos.find(locator);
    if (listed != m_templateInfos.end() && !(listed->name == header.name && listed->symbolDb == header.symbolDb)) {
        *listed = header;
        m_texts.reset();
    }
}

QString VTTemplateStore::checkedLocator() const
{
    return m_checked < 0 ? QString() : entryLocator(m_entries.at(m_checked));
}

TemplateInfo VTTemplateStore::checkedHeader() const
{
    return m_checked < 0 ? TemplateInfo() : m_templateInfos.value(checkedLocator());
}

bool VTTemplateStore::lists(const QString& locator) const
{
    for (const QString& listed : m_templateFiles) {
        if (listed == locator)
            return true;
    }
    return false;
}

QString VTTemplateStore::freeName(const QString& name) const
{
    return firstFreeName(name, [this](const QString& free) { return m_templateFiles.contains(free); });
}

QByteArray VTTemplateStore::versionOf(const QString& path) { return VTFolderLocation::fileVersion(path); }

QByteArray VTTemplateStore::currentVersion(const QString& locator) const
{
    VTCatalogueLocation* location = locationOf(locator);
    return location ? location->versionOf(locator) : versionOf(locator);
}

bool VTTemplateStore::changedSince(const QString& locator, const QByteArray& version) const
{
    const QByteArray now = currentVersion(locator);
    return !now.isNull() && now != version;
}

QString VTTemplateStore::lastChangeOf(const QString& locator) const
{
    VTCatalogueLocation* location = locationOf(locator);
    return location ? location->lastChangeOf(locator) : VTFolderLocation::fileLastChange(locator);
}

QString VTTemplateStore::displayName(const QString& locator) const
{
    const VTCatalogueLocation* location = locationOf(locator);
    return location ? location->displayName(locator) : QDir::toNativeSeparators(locator);
}

QString VTTemplateStore::whyReadOnly(const QString& locator) const
{
    VTCatalogueLocation* location = locationOf(locator);
    // A folder's file tells for itself when written; asking the folder would
    // refuse a writable file in a folder closed to new files.
    return location && !location->holdsFiles() ? location->whyReadOnly() : QString();
}

VTTemplateStore::NewTemplate VTTemplateStore::newTemplate() const
{
    VTCatalogueLocation* location = receiver();
    // Without its own folder the host keeps no templates; that is no one's
    // refusal to report.
    if (location == m_ownFolder && !folder().exists())
        return NewTemplate{VTResult::refused(QString()), QString(), QString()};
    // A folder's refusal shows when the file is written, as it always did.
    const QString why = location->holdsFiles() ? QString() : location->whyReadOnly();
    if (!why.isEmpty())
        return NewTemplate{VTResult::refused(why), QString(), QString()};
    const QString name = location->newTemplateName();
    return NewTemplate{VTResult(), name, location->newLocator(name)};
}

QByteArray VTTemplateStore::removalVersion(const QString& locator) const
{
    // The user was last told of what the failed read found, not of the
    // template read before it.
    const std::optional<FailedRead> failed = failedRead(locator);
    if (failed && !failed->version.isNull())
        return failed->version;
    return seenVersion(locator).value_or(currentVersion(locator));
}

void VTTemplateStore::removeStored(const QString& locator, const QByteArray& expected, Done done)
{
    VTCatalogueLocation* location = locationOf(locator);
    if (!location || !location->removesEntries()) {
        done(VTResult());
        return;
    }
    const QString why = location->whyReadOnly();
    if (!why.isEmpty()) {
        done(VTResult::refused(why));
        return;
    }
    location->remove(locator, expected, [done = std::move(done)](const VTCatalogueLocation::Outcome& outcome) {
        if (outcome.kind != VTResult::Conflict) {
            done(outcome);
            return;
        }
        done(VTResult::conflict(
            tr("Someone else changed the template since it was opened here, so it is not deleted.")
            + QLatin1Char('\n') + outcome.reason));
    });
}

// One pass over the catalogue: which locations hold a template of each
// header name; an entry whose name another location holds too says where it
// comes from.
QStringList VTTemplateStore::entryTexts() const
{
    if (m_locations.size() == 1)
        return m_entries;
    if (m_texts)
        return *m_texts;
    QHash<QString, QSet<const VTCatalogueLocation*>> holders;
    for (auto info = m_templateInfos.cbegin(); info != m_templateInfos.cend(); ++info) {
        if (const VTCatalogueLocation* location = locationOf(info.key()))
            holders[info.value().name].insert(location);
    }
    QStringList texts;
    for (const QString& name : m_entries) {
        const QString locator = entryLocator(name);
        const VTCatalogueLocation* location = locationOf(locator);
        const bool collides = location && holders.value(m_templateInfos.value(locator).name).size() > 1;
        texts << (collides ? QStringLiteral("%1 \u2014 %2").arg(name, location->shortLabel()) : name);
    }
    m_texts = texts;
    return texts;
}

TemplateInfo VTTemplateStore::read(QStandardItemModel* model, const QString& locator, bool checkable,
                                   TemplateReadError* error, QByteArray* version)
{
    VTCatalogueLocation* location = locationOf(locator);
    if (location && !location->holdsFiles())
        return readLoaded(model, locator, loadedNow(location, locator), checkable, error, version);
    const QByteArray opened = versionOf(locator);
    TemplateReadError problem;
    const TemplateInfo info = readTemplateFile(model, locator, checkable, m_geometryIcons, &problem);
    return remember(locator, info, problem, opened, error, version);
}

bool VTTemplateStore::answersLater(const QString& locator) const
{
    const VTCatalogueLocation* location = locationOf(locator);
    return location && location->answersLater();
}

void VTTemplateStore::readLater(const QString& locator, VTCatalogueLocation::Done done)
{
    locationOf(locator)->loadLater(locator, std::move(done));
}

// The manager opens what the panel just read: the entry's content as last
// loaded or written here stands for it while the location lists that
// version still, and spares the window a wait on the server.
VTCatalogueLocation::Outcome VTTemplateStore::loadedNow(VTCatalogueLocation* location, const QString& locator)
{
    if (location->answersLater() && m_lastLoaded.locator == locator && !m_lastLoaded.outcome.version.isNull()
        && location->versionOf(locator) == m_lastLoaded.outcome.version)
        return m_lastLoaded.outcome;
    return location->load(locator);
}

TemplateInfo VTTemplateStore::readLoaded(QStandardItemModel* model, const QString& locator,
                                         const VTCatalogueLocation::Outcome& loaded, bool checkable,
                                         TemplateReadError* error, QByteArray* version)
{
    if (loaded.done())
        m_lastLoaded = LastLoaded{locator, loaded};
    TemplateInfo info;
    TemplateReadError problem;
    if (!loaded.done())
        problem = TemplateReadError{loaded.reason, 0, 0};
    else
        info = readTemplateData(model, loaded.content, checkable, m_geometryIcons, &problem);
    return remember(locator, info, problem, loaded.version, error, version);
}

TemplateInfo VTTemplateStore::remember(const QString& locator, const TemplateInfo& info,
                                       const TemplateReadError& problem, const QByteArray& opened,
                                       TemplateReadError* error, QByteArray* version)
{
    if (!info.name.isEmpty())
        m_seenVersions.insert(locator, opened);
    // A refused entry must never pass for an empty one: whoever would write
    // over it, or remove it, is to know what it holds.
    if (info.name.isEmpty() && !problem.nameless)
        m_failedReads.insert(locator, FailedRead{problem, opened});
    else
        m_failedReads.remove(locator);
    if (error)
        *error = problem;
    if (version)
        *version = opened;
    return info;
}

std::optional<QByteArray> VTTemplateStore::seenVersion(const QString& locator) const
{
    const auto seen = m_seenVersions.constFind(locator);
    return seen == m_seenVersions.cend() ? std::nullopt : std::optional<QByteArray>(*seen);
}

std::optional<VTTemplateStore::FailedRead> VTTemplateStore::failedRead(const QString& locator) const
{
    const auto failed = m_failedReads.constFind(locator);
    return failed == m_failedReads.cend() ? std::nullopt : std::optional<FailedRead>(*failed);
}

void VTTemplateStore::storeEntry(QStandardItemModel* model, const TemplateInfo& info, const QString& locator,
                                 const QByteArray& expected, VTCatalogueLocation::Done done)
{
    using Outcome = VTCatalogueLocation::Outcome;
    QByteArray bytes;
    const VTResult serialized = writeTemplateData(model, info, &bytes);
    if (!serialized.done()) {
        done(Outcome(serialized));
        return;
    }
    storeBytes(locator, bytes, info, expected, [this, locator, bytes, info, done](const Outcome& outcome) {
        VTCatalogueLocation* location = locationOf(locator);
        if (outcome.kind != Outcome::Conflict || !m_unsureWrites.contains(locator) || !location) {
            settleWrite(locator, bytes, outcome);
            done(outcome);
            return;
        }
        // A write that went unanswered may have landed once the server went
        // on: the entry then holds what this store sent, which is no
        // colleague's change to keep from being overwritten.
        location->loadLater(locator, [this, locator, bytes, info, done, outcome](const Outcome& current) {
            if (!current.done() || current.content != m_unsureWrites.value(locator)) {
                settleWrite(locator, bytes, outcome);
                done(outcome);
                return;
            }
            storeBytes(locator, bytes, info, current.version, [this, locator, bytes, done](const Outcome& again) {
                settleWrite(locator, bytes, again);
                done(again);
            });
        });
    });
}

// A file of no location (an export) is written as its folder would write it.
void VTTemplateStore::storeBytes(const QString& locator, const QByteArray& bytes, const TemplateInfo& info,
                                 const QByteArray& expected, VTCatalogueLocation::Done done)
{
    if (VTCatalogueLocation* location = locationOf(locator))
        location->store(locator, bytes, info, expected, std::move(done));
    else
        done(VTFolderLocation::storeFile(locator, bytes, expected));
}

void VTTemplateStore::settleWrite(const QString& locator, const QByteArray& bytes,
                                  const VTCatalogueLocation::Outcome& outcome)
{
    if (outcome.kind == VTResult::Unreachable)
        m_unsureWrites.insert(locator, bytes);
    if (outcome.done()) {
        m_lastLoaded = LastLoaded{locator, VTCatalogueLocation::Outcome::written(outcome.version, bytes)};
        m_seenVersions.insert(locator, outcome.version);
        m_failedReads.remove(locator);
        m_unsureWrites.remove(locator);
    }
}

VTResult VTTemplateStore::write(QStandardItemModel* model, const TemplateInfo& info, const QString& path)
{
    // A server's entry is no file: what it would answer later must not be
    // told as a refusal now.
    if (answersLater(path))
        return VTResult::refused(tr("%1 is no file.").arg(displayName(path)));
    // The user chose to write over whatever the file holds; a file's folder
    // tells before it returns.
    VTResult result;
    storeEntry(model, info, path, versionOf(path), [&result](const VTResult& outcome) { result = outcome; });
    return result;
}

void VTTemplateStore::create(QStandardItemModel* model, const TemplateInfo& info, const QString& locator, Done done)
{
    storeEntry(model, info, locator, QByteArray(), std::move(done));
}

void VTTemplateStore::save(QStandardItemModel* model, const TemplateInfo& info, const QString& locator,
                           const QByteArray& openedVersion, Done done)
{
    // Someone else's save since the editor opened the template would be
    // lost without a word: the location checks the version and writes in
    // one step, so that no save can slip in between. The catalogue follows
    // the entry only once it really holds the edit; otherwise its views
    // would disagree with what is stored.
    storeEntry(model, info, locator, openedVersion, [this, locator, info, done = std::move(done)](const VTResult& outcome) {
        if (outcome.done()) {
            setHeader(locator, info);
            if (m_checked >= 0 && checkedLocator() == locator) {
                emit checkedTemplateSaved();
                renameChecked(info.name);
            }
        }
        done(outcome);
    });
}
