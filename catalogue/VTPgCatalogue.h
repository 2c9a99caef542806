#pragma once

#include "VTCatalogueLocation.h"

#include <QMap>
#include <QVariant>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

/// Templates and style libraries kept in tables of a PostgreSQL schema (see
/// docs/catalogue-schema.md), reached through Qt's "QPSQL" driver on a
/// connection of its own. Every entry has a version raised by each save and
/// records who saved it and when; the tables tell every listener of a change
/// (LISTEN/NOTIFY), so that all panels follow without a restart. The tables
/// are made by the first save of a role that may.
class VTPgCatalogue : public VTCatalogueLocation
{
    Q_OBJECT

public:
    /// The version of the tables' layout this code reads and writes.
    static constexpr int SchemaVersion = 1;
    static QString defaultSchema() { return QStringLiteral("symbolic_mapping"); }
    static QString locatorPrefix() { return QStringLiteral("postgresql:"); }

    /// connection: the host's name of the connection; options: its libpq
    /// keywords (a password among them is only handed to the driver);
    /// schema: empty for defaultSchema(). Connects at once; connected()
    /// tells whether that worked.
    VTPgCatalogue(const QString& connection, const QMap<QString, QString>& options, const QString& schema,
                  QObject* parent = nullptr);
    ~VTPgCatalogue() override;

    bool connected() const { return m_connectError.isEmpty(); }
    /// Why the server could not be reached, empty when it could.
    QString connectError() const { return m_connectError; }
    QString schema() const { return m_schema; }

    QString label() const override;
    bool owns(const QString& locator) const override;
    QString displayName(const QString& locator) const override;
    std::optional<QList<Found>> scan() override;
    QByteArray load(const QString& locator, QByteArray* version, QString* error) override;
    QByteArray versionOf(const QString& locator) override;
    QString lastChangeOf(const QString& locator) override;
    Outcome store(const QString& locator, const QByteArray& content, const TemplateInfo& header,
                  const QByteArray& expected) override;
    bool removesEntries() const override { return true; }
    Outcome remove(const QString& locator, const QByteArray& expected) override;
    QString whyReadOnly() override;
    QString newTemplateName() override;
    QString freeEntryName(const QString& wanted) override;
    QString newLocator(const QString& name) const override;
    void watch() override;

    /// The entry name of one of this location's locators.
    QString entryName(const QString& locator) const;

    struct StyleLibrary
    {
        QString name;
        QByteArray version;
    };
    /// The style libraries by name, without their content; nothing, with
    /// error set when not null, when they cannot be read.
    std::optional<QList<StyleLibrary>> styleLibraries(QString* error = nullptr);
    /// One style library's QGIS style XML; null, with error set, when there
    /// is none of that name or it cannot be read.
    QByteArray styleLibrary(const QString& name, QByteArray* version = nullptr, QString* error = nullptr);
    /// Saves a style library if it still holds expected (null: only when
    /// there is none of that name yet).
    Outcome saveStyleLibrary(const QString& name, const QByteArray& content, const QByteArray& expected);

signals:
    /// A style library came, went or changed.
    void styleLibrariesChanged();

private:
    struct Row;
    QSqlDatabase database() const;
    void connectToServer(const QMap<QString, QString>& options);
    QString table(const QString& name) const;
    bool tablesExist(QSqlQuery& query, bool* exist);
    bool createTables(QSqlQuery& query);
    Outcome write(const Row& row, const QByteArray& expected);
    Outcome writeInTransaction(QSqlQuery& query, const Row& row, const QByteArray& expected);
    Outcome insertRow(QSqlQuery& query, const Row& row);
    Outcome refusal(const QSqlError& error) const;
    QString lastChange(const QString& table, const QString& name);
    std::optional<Found> vettedEntry(const QSqlQuery& row);
    QStringList entryNames();
    QByteArray versionIn(const QString& table, const QString& name);
    QByteArray contentIn(const QString& table, const QString& name, QByteArray* version, QString* error);
    void onNotification(const QString& channel, const QVariant& payload);
    void logFailure(const QString& what, const QSqlError& error) const;

    QString m_connection;
    QString m_schema;
    QString m_sqlName;
    QString m_prefix;
    QString m_role;
    QString m_connectError;
    bool m_watching = false;
};
