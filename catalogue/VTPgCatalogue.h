#pragma once

#include "VTCatalogueLocation.h"
#include "VTPgWorker.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariant>

#include <functional>
#include <memory>

class QTimer;
class VTBackgroundThread;

/// Templates and style libraries kept in tables of a PostgreSQL schema (see
/// docs/catalogue-schema.md), reached through Qt's "QPSQL" driver on a
/// connection of its own. Every entry has a version raised by each save and
/// records who saved it and when; the tables tell every listener of a change
/// (LISTEN/NOTIFY), so that all panels follow without a restart.
///
/// The connection lives on a thread of its own: the GUI thread never waits
/// on the server. What the catalogue holds (names, headers, versions, who
/// saved last, the style libraries' names, whether the role may write) is
/// kept here as last listed and answered at once; a load, a save or a
/// removal waits for its answer with the window kept painting and the
/// user's input held back, never longer than the deadline, and then ends as
/// unreachable. A lost connection is made again in the background.
class VTPgCatalogue : public VTCatalogueLocation
{
    Q_OBJECT

public:
    /// The version of the tables' layout this code reads and writes.
    static constexpr int SchemaVersion = VTPgWorker::SchemaVersion;
    static constexpr int DefaultDeadlineMs = 10000;
    static QString locatorPrefix() { return QStringLiteral("postgresql:"); }

    /// The connection's libpq keywords, made when first needed (a password
    /// among them is only handed to the driver); empty with error set when
    /// they cannot be had.
    using Options = std::function<QMap<QString, QString>(QString* error)>;
    using Credentials = VTPgWorker::Credentials;

    /// connection: the host's name of the connection; schema: empty for
    /// vtDefaultSchema(). Connects when start() is first called.
    VTPgCatalogue(const QString& connection, Options options, const QString& schema,
                  Credentials credentials = {}, QObject* parent = nullptr);
    /// Connects at once, with these keywords.
    VTPgCatalogue(const QString& connection, const QMap<QString, QString>& options, const QString& schema,
                  QObject* parent = nullptr);
    ~VTPgCatalogue() override;

    /// Starts connecting, unless it did already.
    void start();
    /// How long an operation may wait for the server before it ends as
    /// unreachable.
    void setDeadline(int milliseconds);
    int deadline() const { return m_deadlineMs; }
    /// Whether the catalogue was listed since it last connected.
    bool listed() const { return m_listed; }
    QString schema() const { return m_schema; }
    /// The layout version the catalogue's tables have (0: none yet).
    int schemaVersion() const { return m_schemaVersion; }

    QString label() const override;
    QString key() const override;
    bool owns(const QString& locator) const override;
    QString displayName(const QString& locator) const override;
    std::optional<QList<Found>> scan() override;
    Outcome load(const QString& locator) override;
    bool answersLater() const override { return true; }
    void loadLater(const QString& locator, Done done) override;
    QByteArray versionOf(const QString& locator) override;
    QString lastChangeOf(const QString& locator) override;
    void store(const QString& locator, const QByteArray& content, const TemplateInfo& header,
               const QByteArray& expected, Done done) override;
    bool removesEntries() const override { return true; }
    void remove(const QString& locator, const QByteArray& expected, Done done) override;
    QString whyReadOnly() override;
    QString newTemplateName() override;
    QString freeEntryName(const QString& wanted) override;
    QString newLocator(const QString& name) const override;
    void watch() override;
    bool reachable() const override { return m_state != State::Unreachable; }
    QString unreachableReason() const override;
    QDateTime unreachableSince() const override;

    /// The entry name of one of this location's locators.
    QString entryName(const QString& locator) const;

    using StyleLibrary = VTPgStyleLibrary;
    /// The style libraries by name, without their content, as last listed;
    /// nothing when they were not listed (yet, or since the connection went).
    std::optional<QList<StyleLibrary>> styleLibraries() const;
    /// One style library's QGIS style XML and version, or why it cannot be
    /// had (none of that name, a server that does not answer).
    Outcome styleLibrary(const QString& name);
    /// Whether styleLibrary(name) answers without asking the server.
    bool styleLibraryAtHand(const QString& name) const;
    /// Saves a style library if it still holds expected (null: only when
    /// there is none of that name yet).
    Outcome saveStyleLibrary(const QString& name, const QByteArray& content, const QByteArray& expected);

    /// A server setting as the catalogue's session holds it (for a look at
    /// the connection's bounds).
    QString serverSetting(const QString& name);

signals:
    /// A style library came, went or changed, or the libraries were listed
    /// again after the connection was made anew.
    void styleLibrariesChanged();

private:
    enum class State
    {
        Idle,
        Connecting,
        Open,
        Unreachable,
    };
    using Work = std::function<QVariant(VTPgWorker&)>;
    using Then = std::function<void(const std::optional<QVariant>&)>;
    struct Pending
    {
        Then then;
        QTimer* deadline;
    };

    void connectNow();
    void onOpened(const std::optional<QVariant>& result);
    void becomeUnreachable(const QString& reason);
    void submit(Work work, Then then);
    std::optional<QVariant> await(Work work);
    Outcome awaitOutcome(Work work);
    void answerLater(Work work, std::function<void(const Outcome&)> then);
    static Work loading(const QString& table, const QString& name);
    bool isListedLibrary(const QString& name, const QByteArray& version) const;
    void fetchStyleLibraries();
    void onAnswered(quint64 job, const QVariant& result);
    void onDeadline(quint64 job);
    void onNotified(const QString& payload);
    void reread();
    void listWhole();
    void apply(const VTPgListing& listing);
    QString notReachedReason() const;

    QString m_connection;
    QString m_schema;
    QString m_prefix;
    Options m_options;
    Credentials m_credentials;
    int m_deadlineMs = DefaultDeadlineMs;

    State m_state = State::Idle;
    QString m_reason;
    QDateTime m_since;
    int m_backoffMs = 1000;
    // Whether a failure to connect is tried again by itself.
    bool m_retrying = true;
    bool m_closing = false;
    QTimer* m_retry;
    QTimer* m_heartbeat;
    std::unique_ptr<VTBackgroundThread> m_thread;
    VTPgWorker* m_worker = nullptr;
    quint64 m_lastJob = 0;
    QHash<quint64, Pending> m_pending;
    bool m_askingUser = false;

    // The catalogue as last listed.
    bool m_listed = false;
    QString m_role;
    int m_schemaVersion = 0;
    QMap<QString, VTPgEntry> m_rows;
    qint64 m_newestVersion = 0;
    QString m_whyReadOnly;
    bool m_librariesListed = false;
    QList<StyleLibrary> m_libraries;
    // The libraries' documents as fetched beside the listing, by name.
    QHash<QString, Outcome> m_fetchedLibraries;
    QSet<QString> m_fetchingLibraries;

    // Notices heard and not yet read again, combined into one look.
    QTimer* m_burst;
    QSet<QString> m_noticed;
    bool m_noticedUnnamed = false;
    bool m_noticedLibraries = false;
    bool m_rereading = false;
};
