#pragma once

#include "TemplateInfo.h"
#include "VTTemplateFolder.h"

#include <QByteArray>
#include <QIcon>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QFileSystemWatcher;
class QStandardItemModel;
struct TemplateReadError;

/// The catalogue of templates that a panel and its manager share: template
/// name → file, file → header, the entries in the order the user meets them,
/// and which entry is the open ("checked") template. It reads and writes the
/// template files and finds its templates in its folder. It knows no widget:
/// views follow it through its signals, so every change goes through the
/// operations here and all views tell the same story.
class VTTemplateStore : public QObject
{
    Q_OBJECT

public:
    /// geometryIcons: the icon of each layer type, for the trees read.
    VTTemplateStore(const QString& folder, const QMap<int, QIcon>& geometryIcons, QObject* parent = nullptr);

    /// Lists the templates of the folder in name order, the first one
    /// checked; a later file takes the name from an earlier one, and every
    /// file keeps its header.
    void scan();
    /// From now on follows the folder: a template file that appears there
    /// is appended (under a free name), one that goes is taken out, and
    /// when the open template's file comes to hold something else than this
    /// store last read or wrote, checkedTemplateChanged tells its views.
    void watch();

    /// Entry names in their order: scanned ones by name, later ones
    /// appended. A name may appear twice when a new file took it over.
    const QStringList& entries() const { return m_entries; }
    /// The checked entry's position in entries(), -1 when there is none.
    int checkedEntry() const { return m_checked; }
    /// Makes an entry the open template; -1: none is.
    void check(int entry);

    /// A new, checked entry at the end.
    void add(const QString& name, const QString& path, const TemplateInfo& header);
    /// Names the checked entry anew, unless an entry already carries the name.
    void renameChecked(const QString& name);
    struct Entry
    {
        QString name;
        QString path;
    };
    /// Takes the checked entry out and checks the entry added last. Returns
    /// that entry, with its file as listed before the removal (an entry may
    /// share its name with the removed one), or nothing when none is left.
    std::optional<Entry> removeChecked();
    /// Replaces the header of a listed file; an unlisted file stays unlisted.
    void setHeader(const QString& path, const TemplateInfo& header);

    /// The file of a name, of the checked entry, and the checked entry's
    /// header; empty when there is none.
    QString pathOf(const QString& name) const { return m_templateFiles.value(name); }
    QString checkedPath() const;
    TemplateInfo checkedHeader() const;
    bool listsFile(const QString& path) const;
    /// The name itself when no template has it, else the first of name1,
    /// name2, … that none has.
    QString freeName(const QString& name) const;

    /// What a template file holds now, to tell later whether someone changed
    /// it: a digest of its content; null when there is no readable file.
    static QByteArray versionOf(const QString& path);
    /// Whether the file holds something else than version, what it held
    /// when it was opened. A file gone since is no change: writing it anew
    /// overwrites nobody's content.
    static bool changedSince(const QString& path, const QByteArray& version);
    /// Who changed the file last and when, as far as the file system tells.
    static QString lastChangeOf(const QString& path);

    /// Reads a template file into a tree; error, when not null, receives why
    /// the file gave no usable header; version, when not null, what the file
    /// held as it was read (taken first, so it is never newer than the tree).
    TemplateInfo read(QStandardItemModel* model, const QString& path, bool checkable,
                      TemplateReadError* error = nullptr, QByteArray* version = nullptr);
    /// The version of the file as this store last read or wrote it; nothing
    /// when it never did.
    std::optional<QByteArray> seenVersion(const QString& path) const;
    /// Writes a tree to a template file, whether listed or not.
    bool write(QStandardItemModel* model, const TemplateInfo& info, const QString& path, QString* error = nullptr);
    /// Writes an edited template opened as openedVersion and brings the
    /// catalogue up to date: the file's header, and when it is the open
    /// template, its views (through checkedTemplateSaved) and its name. A
    /// file changed since it was opened is left alone.
    bool save(QStandardItemModel* model, const TemplateInfo& info, const QString& path,
              const QByteArray& openedVersion, QString* error = nullptr);

    const VTTemplateFolder& folder() const { return m_folder; }
    QIcon geometryIcon(int type) const { return m_geometryIcons.value(type); }

    const QMap<QString, QString>& templateFiles() const { return m_templateFiles; }
    const QMap<QString, TemplateInfo>& templateInfos() const { return m_templateInfos; }

signals:
    /// A new entry at the end, checked.
    void entryAdded(int entry);
    /// A new entry at the end that someone else put into the folder; the
    /// checked entry stays.
    void entryAppeared(int entry);
    /// The entry is gone; checkedEntry() tells which one is checked now.
    void entryRemoved(int entry);
    void entryRenamed(int entry, const QString& name);
    /// The open template's file now holds other content.
    void checkedTemplateSaved();
    /// Someone else changed the open template's file.
    void checkedTemplateChanged();

private:
    Q_DISABLE_COPY(VTTemplateStore)

    void followFolder();
    void followCheckedFile();
    void watchCheckedFile();
    void removeEntry(int entry);

    VTTemplateFolder m_folder;
    QMap<int, QIcon> m_geometryIcons;
    QStringList m_entries;
    int m_checked = -1;
    QMap<QString, QString> m_templateFiles;
    QMap<QString, TemplateInfo> m_templateInfos;
    QMap<QString, QByteArray> m_seenVersions;
    // Files taken out of the list by Delete stay in the folder; following
    // the folder must not bring them back.
    QSet<QString> m_dismissed;
    QFileSystemWatcher* m_watcher = nullptr;
};
