#pragma once

#include "VTCatalogueLocation.h"
#include "VTTemplateFolder.h"

#include <memory>

class QFileSystemWatcher;
class QTimer;
class VTBackgroundThread;

/// Takes a folder's snapshot on the folder's own thread.
class VTFolderPoller : public QObject
{
    Q_OBJECT

signals:
    void taken(const QByteArray& snapshot);
};

/// A folder of template files as a catalogue location: the file's absolute
/// path is its locator and a digest of its content its version.
class VTFolderLocation : public VTCatalogueLocation
{
    Q_OBJECT

public:
    explicit VTFolderLocation(const QString& path, QObject* parent = nullptr);
    ~VTFolderLocation() override;

    const VTTemplateFolder& folder() const { return m_folder; }

    QString label() const override;
    QString shortLabel() const override;
    QString key() const override;
    bool owns(const QString& locator) const override;
    QString displayName(const QString& locator) const override;
    std::optional<QList<Found>> scan() override;
    bool stillThere(const QString& locator) const override;
    bool holdsFiles() const override { return true; }
    Outcome load(const QString& locator) override;
    QByteArray versionOf(const QString& locator) override;
    QString lastChangeOf(const QString& locator) override;
    void store(const QString& locator, const QByteArray& content, const TemplateInfo& header,
               const QByteArray& expected, Done done) override;
    void remove(const QString& locator, const QByteArray& expected, Done done) override;
    /// Writes any file as store() writes an entry of the folder: the
    /// catalogue's one way to put a template on disk, also for a file of no
    /// location (an export).
    static Outcome storeFile(const QString& path, const QByteArray& content, const QByteArray& expected);
    QString whyReadOnly() override;
    QString newTemplateName() override;
    QString freeEntryName(const QString& wanted) override;
    QString newLocator(const QString& name) const override;
    void watch() override;

    /// Besides the file system's notices, compares the folder's file names,
    /// sizes and times every intervalMs and tells of a difference: a
    /// network file system's notices miss other machines' changes. watch()
    /// does so by itself, every NetworkPollMs, on such a file system.
    void pollEvery(int intervalMs);
    static constexpr int NetworkPollMs = 10000;
    /// Whether the folder lies on NFS, SMB or CIFS, whose changes made on
    /// other machines inotify does not see.
    static bool onNetworkFileSystem(const QString& path);

    /// A digest of what a file holds; null when there is no readable file.
    static QByteArray fileVersion(const QString& path);
    /// Who changed a file last and when, as far as the file system tells.
    static QString fileLastChange(const QString& path);

private:
    void followFolder();
    static Outcome storeNew(const QString& locator, const QByteArray& content);
    static QByteArray snapshot(const QString& path);
    void takeSnapshot();
    void onSnapshot(const QByteArray& now);

    VTTemplateFolder m_folder;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_poll = nullptr;
    std::unique_ptr<VTBackgroundThread> m_pollThread;
    VTFolderPoller* m_poller = nullptr;
    bool m_snapshotPending = false;
    QByteArray m_lastSnapshot;
};
