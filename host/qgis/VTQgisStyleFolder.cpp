#include "VTQgisStyleFolder.h"

#include "VTQgisObjects.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace VTObjects;

namespace {

// Every "*.xml" entry, whatever it is, so that a folder or a pipe of that
// name is named in the log as skipped at its first use rather than passed
// over in silence.
QFileInfoList styleLibraryFiles(const QString& folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*.xml")},
                                      QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

/// What tells a file's content changed without reading it; a write that
/// keeps both is still heard by the watcher.
struct Stamp
{
    qint64 size = -1;
    QDateTime modified;

    bool operator==(const Stamp& other) const { return size == other.size && modified == other.modified; }
};

struct Entry
{
    QString path;
    Stamp stamp;
    GXRefPtr<GXQgisStyleDB> library;
};

Stamp stampOf(const QFileInfo& file) { return {file.size(), file.lastModified()}; }

const Entry* find(const std::vector<Entry>& entries, const QString& path)
{
    const auto it = std::find_if(entries.cbegin(), entries.cend(),
                                 [&path](const Entry& entry) { return entry.path == path; });
    return it == entries.cend() ? nullptr : &*it;
}

// GXStyleSystem keeps its libraries in load order, so the folder's are laid
// out again in file name order; a library refused earlier stays a skipped
// file with its reason.
void install(const std::vector<Entry>& entries, const std::vector<Entry>& before)
{
    const std::vector<GXRefPtr<GXStyleDB>> loaded = GXStyleSystem::instance.GetStyleDBs();
    const auto skipped = GXStyleSystem::instance.GetSkippedStyleDBs();
    GXStyleSystem::instance.RemoveAllStyleDBs();
    for (const Entry& entry : entries) {
        if (!entry.library->isRead() || entry.library->IsReadable()) {
            GXStyleSystem::instance.AddStyleDB(entry.library.get());
            continue;
        }
        for (const auto& [file, reason] : skipped) {
            if (file.toQString() == entry.path)
                GXStyleSystem::instance.AddSkippedStyleDB(file, reason);
        }
    }
    const auto ofFolder = [&before](const GXStyleDB* library) {
        return std::any_of(before.cbegin(), before.cend(),
                           [library](const Entry& entry) { return entry.library.get() == library; });
    };
    for (const GXRefPtr<GXStyleDB>& library : loaded) {
        if (library && !ofFolder(library.get()))
            GXStyleSystem::instance.AddStyleDB(library.get());
    }
    for (const auto& [file, reason] : skipped) {
        if (!find(before, file.toQString()))
            GXStyleSystem::instance.AddSkippedStyleDB(file, reason);
    }
}

} // namespace

struct VTQgisStyleFolder::Private
{
    QString folder;
    /// In file name order.
    std::vector<Entry> entries;
    /// Files the watcher saw written since the last refresh.
    QSet<QString> written;
    QFileSystemWatcher watcher;
    QTimer quiet;
};

VTQgisStyleFolder::VTQgisStyleFolder(QObject* parent) : QObject(parent), d(new Private)
{
    d->quiet.setSingleShot(true);
    d->quiet.setInterval(QuietMs);
    connect(&d->quiet, &QTimer::timeout, this, &VTQgisStyleFolder::refresh);
    connect(&d->watcher, &QFileSystemWatcher::directoryChanged, &d->quiet, qOverload<>(&QTimer::start));
    connect(&d->watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        d->written.insert(path);
        d->quiet.start();
    });
}

VTQgisStyleFolder::~VTQgisStyleFolder() = default;

QString VTQgisStyleFolder::folder() const { return d->folder; }

int VTQgisStyleFolder::follow(const QString& folder)
{
    d->quiet.stop();
    if (!d->watcher.directories().isEmpty())
        d->watcher.removePaths(d->watcher.directories());
    d->entries.clear();
    d->written.clear();
    d->folder = folder;
    GXStyleSystem::instance.RemoveAllStyleDBs();
    d->watcher.addPath(folder);
    refresh();
    return int(d->entries.size());
}

// Names only, as at the start: a new or changed file is checked and read
// when its library is first asked for, and one refused then joins the
// skipped files.
void VTQgisStyleFolder::refresh()
{
    d->quiet.stop();
    std::vector<Entry> before;
    before.swap(d->entries);
    bool changed = false;
    for (const QFileInfo& file : styleLibraryFiles(d->folder)) {
        Entry entry{file.absoluteFilePath(), stampOf(file), nullptr};
        const Entry* known = find(before, entry.path);
        if (known && known->stamp == entry.stamp && !d->written.contains(entry.path)) {
            entry.library = known->library;
        } else {
            entry.library = GXQgisStyleDB::fromXml(entry.path, GXString(file.completeBaseName()));
            changed = true;
        }
        d->entries.push_back(entry);
    }
    d->written.clear();
    changed = changed || d->entries.size() != before.size();
    watchFiles();
    if (!changed)
        return;
    install(d->entries, before);
    emit librariesChanged();
}

// A file replaced by renaming another over it is a new file to the
// watcher, so the files are watched afresh each time.
void VTQgisStyleFolder::watchFiles()
{
    if (!d->watcher.files().isEmpty())
        d->watcher.removePaths(d->watcher.files());
    QStringList files;
    for (const Entry& entry : d->entries)
        files << entry.path;
    if (!files.isEmpty())
        d->watcher.addPaths(files);
}
