#pragma once

#include "TemplateInfo.h"
#include "VTCatalogueLocation.h"

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlError;
class QSqlQuery;

/// One row of the templates table as a listing gives it: its header columns,
/// never its content.
struct VTPgEntry
{
    QString name;
    TemplateInfo header;
    QByteArray version;
    QString savedBy;
    QDateTime savedAt;
    /// Why the row is no usable template; empty when it is one.
    QString skipped;
};

struct VTPgStyleLibrary
{
    QString name;
    QByteArray version;
};

/// What a look at the catalogue found: every row, or only those asked for.
struct VTPgListing
{
    /// Refused or unreachable: nothing else here holds.
    VTResult result;
    bool whole = false;
    QList<VTPgEntry> entries;
    /// Rows asked for by name that are gone.
    QStringList gone;
    /// Rows in the table now.
    qint64 total = 0;
    bool librariesListed = false;
    QList<VTPgStyleLibrary> libraries;
    /// Empty when the role may write, else why not, for the user.
    QString whyReadOnly;
};
Q_DECLARE_METATYPE(VTPgListing)
Q_DECLARE_METATYPE(VTCatalogueLocation::Outcome)

/// A catalogue's connection and everything said over it, on a thread of its
/// own (a Qt SQL connection belongs to the thread that made it): every call
/// may wait on the server as long as the server makes it.
class VTPgWorker : public QObject
{
    Q_OBJECT

public:
    /// The layout of the tables this code reads and writes.
    static constexpr int SchemaVersion = 2;

    /// Asks the user for a user name and password (blocking the calling
    /// thread); false when the user declines. message: why it asks.
    using Credentials = std::function<bool(const QString& message, QString* user, QString* password)>;

    VTPgWorker(const QString& sqlName, const QString& label, const QString& schema,
               const QMap<QString, QString>& options, Credentials credentials);
    ~VTPgWorker() override;

    /// Connects, brings a catalogue of the previous layout to this one when
    /// the role may, and listens to the catalogue's channel. Empty, or why
    /// the server cannot be reached.
    QString open();
    bool isOpen() const { return m_open; }
    /// Whether the user declined to give a password (the last open()).
    bool declined() const { return m_declined; }
    QString role() const { return m_role; }
    /// The layout the catalogue has: 0 before its tables are made.
    int schemaVersion() const { return m_schemaVersion; }

    /// Every row (names empty, since < 0), or the named rows and those
    /// saved after since; nothing, with error set, when it cannot be read.
    VTPgListing list(const QStringList& names, qint64 since, bool libraries);
    VTCatalogueLocation::Outcome load(const QString& table, const QString& name);
    VTCatalogueLocation::Outcome store(const QString& name, const QByteArray& content, const TemplateInfo& header,
                                       const QByteArray& expected);
    VTCatalogueLocation::Outcome remove(const QString& name, const QByteArray& expected);
    VTCatalogueLocation::Outcome saveStyleLibrary(const QString& name, const QByteArray& content,
                                                  const QByteArray& expected);
    /// Whether the server still answers; when it does not, lost() tells.
    bool ping();
    /// A server setting as this connection's session holds it.
    QString setting(const QString& name);

    static QString templatesTable();
    static QString librariesTable();

signals:
    /// A job's result (see VTPgCatalogue).
    void answered(quint64 job, const QVariant& result);
    /// Whether the user is being asked for credentials now: no deadline runs
    /// meanwhile.
    void asking(bool now);
    /// Something was said on the catalogue's channel.
    void notified(const QString& payload);
    /// The connection broke; why, for the user.
    void lost(const QString& reason);

private:
    struct Row;
    QString table(const QString& name) const;
    QString connectOnce();
    void readSchemaVersion();
    void migrate();
    void listen();
    bool tablesExist(QSqlQuery& query, bool* exist);
    bool createTables(QSqlQuery& query);
    QString whyReadOnly();
    VTCatalogueLocation::Outcome write(const Row& row, const QByteArray& expected);
    VTCatalogueLocation::Outcome writeInTransaction(QSqlQuery& query, const Row& row, const QByteArray& expected);
    VTCatalogueLocation::Outcome insertRow(QSqlQuery& query, const Row& row);
    VTCatalogueLocation::Outcome refusal(const QSqlError& error);
    VTCatalogueLocation::Outcome conflict(const QString& table, const QString& name);
    VTCatalogueLocation::Outcome unreachable(const QString& reason) const;
    VTPgEntry vetted(const QSqlQuery& row);
    VTResult listLibraries(VTPgListing* listing);
    /// After a failed statement: whether the connection itself is gone
    /// (then lost() has told).
    bool checkConnection();
    void logFailure(const QString& what, const QSqlError& error) const;

    QString m_sqlName;
    QString m_label;
    QString m_schema;
    QMap<QString, QString> m_options;
    Credentials m_credentials;
    QString m_role;
    bool m_open = false;
    bool m_lost = false;
    bool m_declined = false;
    int m_schemaVersion = 0;
};
