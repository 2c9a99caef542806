#pragma once

#include "TemplateInfo.h"
#include "VTCatalogueLocation.h"
#include "VTTemplateFolder.h"
#include "VTTemplateXml.h"

#include <QByteArray>
#include <QIcon>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileSystemWatcher;
class QStandardItemModel;
class VTFolderLocation;

/// The catalogue of templates that a panel and its manager share: template
/// name → locator (a file's path, or where another location keeps it),
/// locator → header, the entries in the order the user meets them, and which
/// entry is the open ("checked") template. It reads and writes the templates
/// and finds them in its own folder and in further locations (a team's
/// folder, a PostgreSQL catalogue), in their order. It knows no widget:
/// views follow it through its signals, so every change goes through the
/// operations here and all views tell the same story.
class VTTemplateStore : public QObject
{
    Q_OBJECT

public:
    /// geometryIcons: the icon of each layer type, for the trees read.
    VTTemplateStore(const QString& folder, const QMap<int, QIcon>& geometryIcons, QObject* parent = nullptr);
    ~VTTemplateStore() override;

    /// Takes a further location after the own folder and those added
    /// before. Before scan(), or followed by a look at it when watching.
    void addLocation(VTCatalogueLocation* location);
    /// Takes a further location and its entries out; the checked entry
    /// moves as at a removal when it was among them.
    void removeLocation(VTCatalogueLocation* location);
    const QList<VTCatalogueLocation*>& locations() const { return m_locations; }
    /// The location that keeps an entry; null for a file of no location
    /// (an imported one).
    VTCatalogueLocation* locationOf(const QString& locator) const;
    /// Where New and Import put templates: the own folder unless a further
    /// location was made to receive them.
    VTCatalogueLocation* receiver() const;
    /// Makes one of the locations (null: the own folder) receive new templates.
    void setReceiver(VTCatalogueLocation* location) { m_receiver = location; }

    /// Lists the templates of every location in name order, the first one
    /// checked. In the own folder a later file takes the name from an
    /// earlier one; a template of a further location whose name is taken
    /// is listed under a free name. Every entry keeps its header.
    void scan();
    /// From now on follows every location: a template that appears there
    /// is appended (under a free name), one that goes is taken out, and
    /// when the open template comes to hold something else than this store
    /// last read or wrote, checkedTemplateChanged tells its views.
    void watch();

    /// Entry names in their order: scanned ones by name, later ones
    /// appended. A name may appear twice when a new file took it over.
    const QStringList& entries() const { return m_entries; }
    /// The checked entry's position in entries(), -1 when there is none.
    int checkedEntry() const { return m_checked; }
    /// Makes an entry the open template; -1: none is.
    void check(int entry);

    /// A new, checked entry at the end.
    void add(const QString& name, const QString& locator, const TemplateInfo& header);
    /// Names the checked entry anew, unless an entry already carries the name.
    void renameChecked(const QString& name);
    struct Entry
    {
        QString name;
        QString locator;
    };
    /// Takes the checked entry out and checks the entry added last. Returns
    /// that entry, with its locator as listed before the removal (an entry
    /// may share its name with the removed one), or nothing when none is left.
    std::optional<Entry> removeChecked();
    /// Replaces the header of a listed entry; an unlisted one stays unlisted.
    void setHeader(const QString& locator, const TemplateInfo& header);

    /// The locator of an entry's name, of the checked entry, and the checked
    /// entry's header; empty when there is none.
    QString entryLocator(const QString& name) const { return m_templateFiles.value(name); }
    QString checkedLocator() const;
    TemplateInfo checkedHeader() const;
    /// Whether an entry has that locator.
    bool lists(const QString& locator) const;
    /// The name itself when no template has it, else the first of name1,
    /// name2, … that none has.
    QString freeName(const QString& name) const;

    /// What a template file holds now, to tell later whether someone changed
    /// it: a digest of its content; null when there is no readable file.
    static QByteArray versionOf(const QString& path);
    /// What an entry of any location (or a file) holds now, as its location
    /// tells; null when there is no such entry.
    QByteArray currentVersion(const QString& locator) const;
    /// Whether the entry holds something else than version, what it held
    /// when it was opened. An entry gone since is no change: writing it anew
    /// overwrites nobody's content.
    bool changedSince(const QString& locator, const QByteArray& version) const;
    /// Who changed the entry last and when, as a sentence for the user.
    QString lastChangeOf(const QString& locator) const;
    /// How messages name an entry: a file's native path, or the entry and
    /// its location.
    QString displayName(const QString& locator) const;
    /// Why the entry's location takes no writes, empty when it does (and
    /// for a file of no location, whose write tells for itself).
    QString whyReadOnly(const QString& locator) const;
    /// What a write, a removal or a look for a new template's place came to.
    using Done = std::function<void(const VTResult&)>;
    /// Where a new template goes: its name and locator in the receiving
    /// location, unless that location takes no writes (refused, with an
    /// empty reason when the host keeps no own folder: no one refused).
    struct NewTemplate
    {
        VTResult result;
        QString name;
        QString locator;
    };
    NewTemplate newTemplate() const;
    /// Removes the stored entry when its location keeps entries rather than
    /// the user's files (a database row, if it still holds expected), and
    /// tells done; Conflict when someone changed it.
    void removeStored(const QString& locator, const QByteArray& expected, Done done);
    /// What a removal of the entry expects it to hold: the version last
    /// read or written here, else the current one.
    QByteArray removalVersion(const QString& locator) const;
    /// The entries' texts for the menu, in their order: each name, followed
    /// by where it comes from (its location's short label) when another
    /// location lists a template of the same name.
    QStringList entryTexts() const;

    /// Reads a template (a file, or an entry of a location) into a tree;
    /// error, when not null, receives why it gave no usable header; version, when not null, what the file
    /// held as it was read (taken first, so it is never newer than the tree).
    TemplateInfo read(QStandardItemModel* model, const QString& locator, bool checkable,
                      TemplateReadError* error = nullptr, QByteArray* version = nullptr);
    /// Whether reading or writing the entry waits on a server: read() would
    /// hold its caller that long, readLater() does not, and save(),
    /// create() and removeStored() tell only after they returned.
    bool answersLater(const QString& locator) const;
    /// Fetches an entry of a location that answersLater() and tells done when
    /// its answer comes; readLoaded() then reads it.
    void readLater(const QString& locator, VTCatalogueLocation::Done done);
    /// Reads what a load of the entry gave, as read() does.
    TemplateInfo readLoaded(QStandardItemModel* model, const QString& locator,
                            const VTCatalogueLocation::Outcome& loaded, bool checkable,
                            TemplateReadError* error = nullptr, QByteArray* version = nullptr);
    /// The version of the file as this store last read or wrote it; nothing
    /// when it never did.
    std::optional<QByteArray> seenVersion(const QString& locator) const;
    /// A read of an entry that gave no template: why, and what the entry held
    /// then (null when its content could not be had at all).
    struct FailedRead
    {
        TemplateReadError error;
        QByteArray version;
    };
    /// The entry's last read here when it failed; nothing when that read
    /// gave a template (if only a nameless one), or a write came after it.
    std::optional<FailedRead> failedRead(const QString& locator) const;
    /// Writes a tree to a template file, listed or not, over what it holds.
    VTResult write(QStandardItemModel* model, const TemplateInfo& info, const QString& path);
    /// Writes a new entry, never over one of that locator, and tells done.
    /// Every write of this store, to a folder or a server, goes the same
    /// way: through the entry's location, which checks what the entry holds
    /// and writes in one step. A location that answers later tells after
    /// the call returned; the tree is taken as it is at the call.
    void create(QStandardItemModel* model, const TemplateInfo& info, const QString& locator, Done done);
    /// Writes an edited template opened as openedVersion and brings the
    /// catalogue up to date before it tells done: the entry's header, and
    /// when it is the open template, its views (through
    /// checkedTemplateSaved) and its name. An entry changed since it was
    /// opened is left alone (Conflict).
    void save(QStandardItemModel* model, const TemplateInfo& info, const QString& locator,
              const QByteArray& openedVersion, Done done);

    const VTTemplateFolder& folder() const;
    QIcon geometryIcon(int type) const { return m_geometryIcons.value(type); }

    const QMap<QString, QString>& templateFiles() const { return m_templateFiles; }
    const QMap<QString, TemplateInfo>& templateInfos() const { return m_templateInfos; }

signals:
    /// A new entry at the end, checked.
    void entryAdded(int entry);
    /// A new entry at the end that someone else put into a location; the
    /// checked entry stays.
    void entryAppeared(int entry);
    /// The entry is gone; checkedEntry() tells which one is checked now.
    void entryRemoved(int entry);
    void entryRenamed(int entry, const QString& name);
    /// The open template's file now holds other content.
    void checkedTemplateSaved();
    /// Someone else changed the open template's file.
    void checkedTemplateChanged();
    /// A location came or went: locations() holds other locations now.
    void locationsChanged();

private:
    Q_DISABLE_COPY(VTTemplateStore)

    void followLocation(VTCatalogueLocation* location);
    void followCheckedFile();
    void watchCheckedFile();
    /// Returns whether the entry was the checked one; tellChecked: whether
    /// checkedTemplateChanged says so now.
    bool removeEntry(int entry, bool tellChecked = true);
    TemplateInfo remember(const QString& locator, const TemplateInfo& info, const TemplateReadError& problem,
                          const QByteArray& opened, TemplateReadError* error, QByteArray* version);
    void listFound(VTCatalogueLocation* location, const QList<VTCatalogueLocation::Found>& found);
    void storeEntry(QStandardItemModel* model, const TemplateInfo& info, const QString& locator,
                    const QByteArray& expected, VTCatalogueLocation::Done done);
    void storeBytes(const QString& locator, const QByteArray& bytes, const TemplateInfo& info,
                    const QByteArray& expected, VTCatalogueLocation::Done done);
    VTCatalogueLocation::Outcome loadedNow(VTCatalogueLocation* location, const QString& locator);
    void settleWrite(const QString& locator, const QByteArray& bytes, const VTCatalogueLocation::Outcome& outcome);
    void startFollowing(VTCatalogueLocation* location);

    VTFolderLocation* m_ownFolder;
    // The own folder first, then the further locations in their order.
    QList<VTCatalogueLocation*> m_locations;
    VTCatalogueLocation* m_receiver = nullptr;
    bool m_watching = false;
    QMap<int, QIcon> m_geometryIcons;
    QStringList m_entries;
    int m_checked = -1;
    QMap<QString, QString> m_templateFiles;
    QMap<QString, TemplateInfo> m_templateInfos;
    QMap<QString, QByteArray> m_seenVersions;
    QMap<QString, FailedRead> m_failedReads;
    // What a write sent that got no answer, by entry: the server may still
    // have taken it.
    QMap<QString, QByteArray> m_unsureWrites;
    // One entry's content as last loaded or written, so that opening it
    // again (the manager on the panel's template) needs no server.
    struct LastLoaded
    {
        QString locator;
        VTCatalogueLocation::Outcome outcome;
    };
    LastLoaded m_lastLoaded;
    // Files taken out of the list by Delete stay in the folder; following
    // the folder must not bring them back.
    QSet<QString> m_dismissed;
    QFileSystemWatcher* m_watcher = nullptr;
    // entryTexts() as last worked out; reset by every change of the entries,
    // their headers or the locations.
    mutable std::optional<QStringList> m_texts;
};
