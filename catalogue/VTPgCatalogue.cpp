#include "VTPgCatalogue.h"

#include "VTLogging.h"
#include "VTNumbering.h"
#include "VTTemplateXml.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Bounds of a connection unless its settings name their own. The catalogue
// is read on the GUI thread: an unreachable server must not hold the
// panel's start for libpq's default of waiting for ever (connect_timeout),
// a server gone silent must be noticed (keepalives_*), and a statement
// stuck behind a lock or a slow server must give up.
const QList<QPair<QString, QString>> ConnectionDefaults = {
    {QStringLiteral("connect_timeout"), QStringLiteral("5")},
    {QStringLiteral("keepalives_idle"), QStringLiteral("30")},
    {QStringLiteral("keepalives_interval"), QStringLiteral("10")},
    {QStringLiteral("keepalives_count"), QStringLiteral("3")},
    {QStringLiteral("options"), QStringLiteral("-c statement_timeout=30000 -c lock_timeout=10000")},
};
// Entries larger than this are not fetched at all: no real template comes
// near it, and a hostile row must not fill the memory of every panel.
constexpr qint64 EntrySizeLimit = 64 * 1024 * 1024;
const QString TemplatesTable = QStringLiteral("templates");
const QString LibrariesTable = QStringLiteral("style_libraries");
const QString PermissionDenied = QStringLiteral("42501");
// A version is never handed out twice for one name, not even after the row
// was deleted and made anew: a stale save must not land on the new row. The
// clock in microseconds gives a new row a version above any its name had
// before, and a save takes the larger of that and one more.
const QString ClockVersion = QStringLiteral("(extract(epoch from clock_timestamp()) * 1000000)::bigint");

int g_connections = 0;

// Qt's own escapeIdentifier leaves a name that starts and ends with a quote
// as it is and splits one at its dots; a schema name is one identifier.
QString quoted(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A value of a libpq connection string: quoted, with quotes and backslashes
// escaped, so that no value can add a keyword.
QString connectValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// A null QString would be bound as SQL NULL.
QString text(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

QByteArray versionText(const QVariant& version) { return QByteArray::number(version.toLongLong()); }

// Qt's driver sends LISTEN with a name quoted its own way: one that starts or
// ends with a quote goes out as it is (and would run as SQL), one with a dot
// is split, and the channel it hears is decoded as Latin-1, while the server
// keeps the name in UTF-8 and cuts it at 63 bytes. A name of printable ASCII
// without quote or dot, short enough, is sent as one quoted identifier and
// heard back as it was given.
bool listenable(const QString& schema)
{
    if (schema.isEmpty() || schema.size() > 63)
        return false;
    for (const QChar c : schema) {
        if (c < QLatin1Char(' ') || c > QLatin1Char('~') || c == QLatin1Char('"') || c == QLatin1Char('.'))
            return false;
    }
    return true;
}

QString md5Of(const QByteArray& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

} // namespace

struct VTPgCatalogue::Row
{
    QString table;
    QString name;
    // The table's columns besides name, version, saved_by and saved_at.
    QList<QPair<QString, QVariant>> values;
};

VTPgCatalogue::VTPgCatalogue(const QString& connection, const QMap<QString, QString>& options,
                             const QString& schema, QObject* parent)
    : VTCatalogueLocation(parent),
      m_connection(connection),
      m_schema(schema.isEmpty() ? defaultSchema() : schema),
      m_sqlName(QStringLiteral("vtcsm-catalogue-%1").arg(++g_connections))
{
    m_prefix = locatorPrefix() + m_connection + QLatin1Char('/') + m_schema + QLatin1Char('/');
    connectToServer(options);
}

VTPgCatalogue::~VTPgCatalogue()
{
    database().close();
    QSqlDatabase::removeDatabase(m_sqlName);
}

QSqlDatabase VTPgCatalogue::database() const { return QSqlDatabase::database(m_sqlName, false); }

void VTPgCatalogue::connectToServer(const QMap<QString, QString>& options)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_sqlName);
    if (!db.isValid()) {
        m_connectError = QStringLiteral("Qt's PostgreSQL driver (QPSQL) is not installed");
        return;
    }
    QStringList rest;
    for (auto option = options.cbegin(); option != options.cend(); ++option) {
        const QString& key = option.key();
        if (key == QLatin1String("host"))
            db.setHostName(option.value());
        else if (key == QLatin1String("port"))
            db.setPort(option.value().toInt());
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(option.value());
        else if (key == QLatin1String("user"))
            db.setUserName(option.value());
        else if (key == QLatin1String("password"))
            db.setPassword(option.value());
        else
            rest << key + QLatin1Char('=') + connectValue(option.value());
    }
    for (const auto& option : ConnectionDefaults) {
        if (!options.contains(option.first))
            rest << option.first + QLatin1Char('=') + connectValue(option.second);
    }
    // The driver turns every ';' into a space and hands the rest to libpq,
    // which reads a quoted value with its spaces as one.
    db.setConnectOptions(rest.join(QLatin1Char(';')));
    // The driver's message names host, port and user at most, never the
    // password.
    if (!db.open()) {
        m_connectError = db.lastError().text();
        return;
    }
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT current_user")) && query.next())
        m_role = query.value(0).toString();
}

QString VTPgCatalogue::label() const { return m_connection + QStringLiteral(": ") + m_schema; }

bool VTPgCatalogue::owns(const QString& locator) const { return locator.startsWith(m_prefix); }

QString VTPgCatalogue::entryName(const QString& locator) const
{
    return owns(locator) ? locator.mid(m_prefix.size()) : QString();
}

QString VTPgCatalogue::displayName(const QString& locator) const
{
    return QStringLiteral("\"%1\" (%2)").arg(entryName(locator), label());
}

QString VTPgCatalogue::newLocator(const QString& name) const { return m_prefix + name; }

QString VTPgCatalogue::table(const QString& name) const { return quoted(m_schema) + QLatin1Char('.') + name; }

void VTPgCatalogue::logFailure(const QString& what, const QSqlError& error) const
{
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Catalogue %1: %2: %3").arg(label(), what, error.text());
}

bool VTPgCatalogue::tablesExist(QSqlQuery& query, bool* exist)
{
    query.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
    query.addBindValue(table(TemplatesTable));
    if (!query.exec() || !query.next())
        return false;
    *exist = query.value(0).toBool();
    return true;
}

std::optional<QList<VTCatalogueLocation::Found>> VTPgCatalogue::scan()
{
    if (!connected())
        return std::nullopt;
    QSqlQuery query(database());
    bool exist = false;
    if (!tablesExist(query, &exist)) {
        logFailure(QStringLiteral("the templates cannot be listed"), query.lastError());
        return std::nullopt;
    }
    QList<Found> found;
    if (!exist)
        return found;
    // The header's fields are kept in columns on every save, so that a
    // start-up over hundreds of templates fetches no template; only an
    // entry whose content changed behind this code's back is read whole.
    const QString sql = QStringLiteral("SELECT name, template_name, symbol_db, md5(content) = content_md5, "
                                       "octet_length(content) FROM %1 ORDER BY name")
                            .arg(table(TemplatesTable));
    if (!query.exec(sql)) {
        logFailure(QStringLiteral("the templates cannot be listed"), query.lastError());
        return std::nullopt;
    }
    while (query.next()) {
        if (const std::optional<Found> entry = vettedEntry(query))
            found.append(*entry);
    }
    return found;
}

std::optional<VTCatalogueLocation::Found> VTPgCatalogue::vettedEntry(const QSqlQuery& row)
{
    const QString name = row.value(0).toString();
    const QString locator = newLocator(name);
    TemplateInfo header{row.value(1).toString(), row.value(2).toString()};
    QString reason;
    if (row.value(4).toLongLong() > EntrySizeLimit) {
        reason = QStringLiteral("it is larger than %1 bytes").arg(EntrySizeLimit);
    } else if (!row.value(3).toBool()) {
        TemplateReadError error;
        header = readTemplateHeaderData(contentIn(TemplatesTable, name, nullptr, &reason), &error);
        if (header.name.isEmpty() && reason.isEmpty())
            reason = error.toString();
    } else if (header.name.isEmpty()) {
        reason = QStringLiteral("it has no name");
    }
    if (reason.isEmpty())
        return Found{locator, header};
    qCWarning(vtcsmLog).noquote()
        << QStringLiteral("Catalogue %1 skips template \"%2\": %3").arg(label(), name, reason);
    return std::nullopt;
}

QByteArray VTPgCatalogue::contentIn(const QString& tableName, const QString& name, QByteArray* version,
                                    QString* error)
{
    QSqlQuery query(database());
    // The server leaves a value over the limit behind; asking for it and
    // checking its size here would already have fetched it whole.
    query.prepare(QStringLiteral("SELECT CASE WHEN octet_length(content) <= ? THEN content END, version, "
                                 "octet_length(content) FROM %1 WHERE name = ?")
                      .arg(table(tableName)));
    query.addBindValue(EntrySizeLimit);
    query.addBindValue(name);
    QString reason;
    if (!connected())
        reason = m_connectError;
    else if (!query.exec())
        reason = query.lastError().text();
    else if (!query.next())
        reason = QStringLiteral("there is no entry \"%1\"").arg(name);
    else if (query.value(2).toLongLong() > EntrySizeLimit)
        reason = QStringLiteral("it is larger than %1 bytes").arg(EntrySizeLimit);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return QByteArray();
    }
    if (version)
        *version = versionText(query.value(1));
    return query.value(0).toString().toUtf8();
}

QByteArray VTPgCatalogue::load(const QString& locator, QByteArray* version, QString* error)
{
    return contentIn(TemplatesTable, entryName(locator), version, error);
}

QByteArray VTPgCatalogue::versionIn(const QString& tableName, const QString& name)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT version FROM %1 WHERE name = ?").arg(table(tableName)));
    query.addBindValue(name);
    if (!connected() || !query.exec() || !query.next())
        return QByteArray();
    return versionText(query.value(0));
}

QByteArray VTPgCatalogue::versionOf(const QString& locator) { return versionIn(TemplatesTable, entryName(locator)); }

QString VTPgCatalogue::lastChange(const QString& tableName, const QString& name)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT saved_by, saved_at FROM %1 WHERE name = ?").arg(table(tableName)));
    query.addBindValue(name);
    if (!connected() || !query.exec() || !query.next())
        return tableName == LibrariesTable ? tr("The style library has been removed.")
                                           : tr("The template has been removed.");
    const QString when = QLocale().toString(query.value(1).toDateTime().toLocalTime(), QLocale::ShortFormat);
    return tr("Last changed %1 by %2.").arg(when, query.value(0).toString());
}

QString VTPgCatalogue::lastChangeOf(const QString& locator) { return lastChange(TemplatesTable, entryName(locator)); }

VTCatalogueLocation::Outcome VTPgCatalogue::store(const QString& locator, const QByteArray& content,
                                                  const TemplateInfo& header, const QByteArray& expected)
{
    Row row{TemplatesTable, entryName(locator), {}};
    row.values = {{QStringLiteral("template_name"), text(header.name)},
                  {QStringLiteral("symbol_db"), text(header.symbolDb)},
                  {QStringLiteral("content"), text(QString::fromUtf8(content))},
                  {QStringLiteral("content_md5"), md5Of(content)}};
    return write(row, expected);
}

VTCatalogueLocation::Outcome VTPgCatalogue::refusal(const QSqlError& error) const
{
    logFailure(QStringLiteral("the change is refused"), error);
    if (error.nativeErrorCode() == PermissionDenied)
        return Outcome{Outcome::Refused, QByteArray(),
                       tr("The role \"%1\" may only read the catalogue %2.").arg(m_role, label())};
    return Outcome{Outcome::Refused, QByteArray(),
                   tr("The catalogue %1 refused the change: %2").arg(label(), error.databaseText())};
}

VTCatalogueLocation::Outcome VTPgCatalogue::write(const Row& row, const QByteArray& expected)
{
    if (!connected())
        return Outcome{Outcome::Refused, QByteArray(), tr("The catalogue %1 cannot be reached.").arg(label())};
    QSqlDatabase db = database();
    // All of it or nothing: a refused or conflicting save leaves no half
    // written row and no half made table behind.
    if (!db.transaction())
        return refusal(db.lastError());
    QSqlQuery query(db);
    const Outcome outcome = writeInTransaction(query, row, expected);
    if (outcome.kind == Outcome::Written && db.commit())
        return outcome;
    const QSqlError error = db.lastError();
    db.rollback();
    return outcome.kind == Outcome::Written ? refusal(error) : outcome;
}

VTCatalogueLocation::Outcome VTPgCatalogue::writeInTransaction(QSqlQuery& query, const Row& row,
                                                               const QByteArray& expected)
{
    bool exist = false;
    if (!tablesExist(query, &exist) || (!exist && !createTables(query)))
        return refusal(query.lastError());
    if (!expected.isNull()) {
        QStringList assignments;
        for (const auto& value : row.values)
            assignments << value.first + QStringLiteral(" = ?");
        query.prepare(QStringLiteral("UPDATE %1 SET %2, version = greatest(version + 1, %3), saved_by = "
                                     "current_user, saved_at = now() WHERE name = ? AND version = ? RETURNING version")
                          .arg(table(row.table), assignments.join(QStringLiteral(", ")), ClockVersion));
        for (const auto& value : row.values)
            query.addBindValue(value.second);
        query.addBindValue(row.name);
        query.addBindValue(expected.toLongLong());
        if (!query.exec())
            return refusal(query.lastError());
        if (query.next())
            return Outcome{Outcome::Written, versionText(query.value(0)), QString()};
        // An entry gone since it was read is no one's lost work: it is
        // written anew below.
    }
    return insertRow(query, row);
}

// A name someone else took meanwhile is as much a conflict as a newer version.
VTCatalogueLocation::Outcome VTPgCatalogue::insertRow(QSqlQuery& query, const Row& row)
{
    QStringList columns;
    QStringList placeholders;
    for (const auto& value : row.values) {
        columns << value.first;
        placeholders << QStringLiteral("?");
    }
    query.prepare(QStringLiteral("INSERT INTO %1 (name, %2, version, saved_by, saved_at) VALUES (?, %3, %4, "
                                 "current_user, now()) ON CONFLICT (name) DO NOTHING RETURNING version")
                      .arg(table(row.table), columns.join(QStringLiteral(", ")),
                           placeholders.join(QStringLiteral(", ")), ClockVersion));
    query.addBindValue(row.name);
    for (const auto& value : row.values)
        query.addBindValue(value.second);
    if (!query.exec())
        return refusal(query.lastError());
    if (query.next())
        return Outcome{Outcome::Written, versionText(query.value(0)), QString()};
    return Outcome{Outcome::Conflict, QByteArray(), lastChange(row.table, row.name)};
}

// The tables are made in the saving transaction, under a lock, so that two
// first saves at once make them once and a refused one makes nothing.
bool VTPgCatalogue::createTables(QSqlQuery& query)
{
    query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?)), to_regnamespace(?) IS NULL, "
                                 "to_regclass(?) IS NULL"));
    query.addBindValue(QStringLiteral("vtcsm catalogue ") + m_schema);
    query.addBindValue(quoted(m_schema));
    query.addBindValue(table(TemplatesTable));
    if (!query.exec() || !query.next())
        return false;
    const bool noSchema = query.value(1).toBool();
    if (!query.value(2).toBool())
        return true;
    const QString s = quoted(m_schema);
    QStringList statements;
    if (noSchema)
        statements << QStringLiteral("CREATE SCHEMA %1").arg(s);
    statements
        << QStringLiteral("CREATE TABLE %1.catalogue_schema (version integer NOT NULL)").arg(s)
        << QStringLiteral("INSERT INTO %1.catalogue_schema (version) VALUES (%2)").arg(s).arg(SchemaVersion)
        << QStringLiteral("CREATE TABLE %1.templates (name text PRIMARY KEY, template_name text NOT "
                          "NULL, symbol_db text NOT NULL DEFAULT '', content text NOT NULL, content_md5 text NOT "
                          "NULL, version bigint NOT NULL, saved_by text NOT NULL, saved_at timestamptz NOT NULL)")
               .arg(s)
        << QStringLiteral("CREATE TABLE %1.style_libraries (name text PRIMARY KEY, content text NOT "
                          "NULL, version bigint NOT NULL, saved_by text NOT NULL, saved_at timestamptz NOT NULL)")
               .arg(s)
        << QStringLiteral("CREATE OR REPLACE FUNCTION %1.notify_change() RETURNS trigger LANGUAGE plpgsql AS "
                          "$$BEGIN PERFORM pg_notify(TG_TABLE_SCHEMA, TG_TABLE_NAME); RETURN NULL; END$$")
               .arg(s);
    for (const QString& name : {TemplatesTable, LibrariesTable}) {
        statements << QStringLiteral("CREATE TRIGGER %2_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON "
                                     "%1.%2 FOR EACH STATEMENT EXECUTE FUNCTION %1.notify_change()")
                          .arg(s, name);
    }
    for (const QString& statement : qAsConst(statements)) {
        if (!query.exec(statement))
            return false;
    }
    return true;
}

VTCatalogueLocation::Outcome VTPgCatalogue::remove(const QString& locator, const QByteArray& expected)
{
    if (!connected())
        return Outcome{Outcome::Refused, QByteArray(), tr("The catalogue %1 cannot be reached.").arg(label())};
    const QString name = entryName(locator);
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE name = ? AND version = ?").arg(table(TemplatesTable)));
    query.addBindValue(name);
    query.addBindValue(expected.toLongLong());
    if (!query.exec())
        return refusal(query.lastError());
    if (query.numRowsAffected() == 1 || versionOf(locator).isNull())
        return Outcome{Outcome::Written, QByteArray(), QString()};
    return Outcome{Outcome::Conflict, QByteArray(), lastChange(TemplatesTable, name)};
}

QString VTPgCatalogue::whyReadOnly()
{
    if (!connected())
        return tr("The catalogue %1 cannot be reached.").arg(label());
    // Asked up front, so that New and Delete tell why before the user works.
    QSqlQuery query(database());
    query.prepare(QStringLiteral(
        "SELECT CASE WHEN to_regclass(?) IS NULL THEN has_database_privilege(current_database(), 'CREATE') "
        "OR (to_regnamespace(?) IS NOT NULL AND has_schema_privilege(?, 'CREATE')) "
        "ELSE has_table_privilege(?, 'INSERT') AND has_table_privilege(?, 'UPDATE') "
        "AND has_table_privilege(?, 'DELETE') END"));
    const QString templates = table(TemplatesTable);
    for (const QString& value : {templates, quoted(m_schema), quoted(m_schema), templates, templates, templates})
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        logFailure(QStringLiteral("its privileges cannot be read"), query.lastError());
        return tr("The catalogue %1 refused the change: %2").arg(label(), query.lastError().databaseText());
    }
    if (query.value(0).toBool())
        return QString();
    return tr("The role \"%1\" may only read the catalogue %2.").arg(m_role, label());
}

QStringList VTPgCatalogue::entryNames()
{
    QStringList names;
    QSqlQuery query(database());
    bool exist = false;
    if (connected() && tablesExist(query, &exist) && exist
        && query.exec(QStringLiteral("SELECT name FROM %1").arg(table(TemplatesTable)))) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

QString VTPgCatalogue::newTemplateName() { return nextNumberedName(QStringLiteral("new_template"), entryNames()); }

// A menu name says nothing of the rows: a renamed template keeps its row's
// name, which a new entry must never take over.
QString VTPgCatalogue::freeEntryName(const QString& wanted)
{
    const QStringList names = entryNames();
    return firstFreeName(wanted, [&names](const QString& free) { return names.contains(free); });
}

void VTPgCatalogue::watch()
{
    if (m_watching || !connected())
        return;
    QSqlDriver* driver = database().driver();
    // Such a catalogue is read when the panel starts or reloads only.
    if (!listenable(m_schema)) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Catalogue %1 is not followed live: its schema name is not plain ASCII without "
                              "quotes and dots")
                   .arg(label());
        return;
    }
    if (!driver->subscribeToNotification(m_schema)) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Catalogue %1 is not followed live: %2").arg(label(), driver->lastError().text());
        return;
    }
    m_watching = true;
    connect(driver,
            qOverload<const QString&, QSqlDriver::NotificationSource, const QVariant&>(&QSqlDriver::notification),
            this, [this](const QString& channel, QSqlDriver::NotificationSource, const QVariant& payload) {
                onNotification(channel, payload);
            });
}

void VTPgCatalogue::onNotification(const QString& channel, const QVariant& payload)
{
    if (channel != m_schema)
        return;
    if (payload.toString() == LibrariesTable)
        emit styleLibrariesChanged();
    else
        emit changed();
}

std::optional<QList<VTPgCatalogue::StyleLibrary>> VTPgCatalogue::styleLibraries(QString* error)
{
    QList<StyleLibrary> libraries;
    QSqlQuery query(database());
    bool exist = false;
    if (connected() && tablesExist(query, &exist) && !exist)
        return libraries;
    const QString sql = QStringLiteral("SELECT name, version FROM %1 ORDER BY name").arg(table(LibrariesTable));
    if (!connected() || !query.exec(sql)) {
        if (error)
            *error = connected() ? query.lastError().text() : m_connectError;
        return std::nullopt;
    }
    while (query.next())
        libraries.append(StyleLibrary{query.value(0).toString(), versionText(query.value(1))});
    return libraries;
}

QByteArray VTPgCatalogue::styleLibrary(const QString& name, QByteArray* version, QString* error)
{
    return contentIn(LibrariesTable, name, version, error);
}

VTCatalogueLocation::Outcome VTPgCatalogue::saveStyleLibrary(const QString& name, const QByteArray& content,
                                                             const QByteArray& expected)
{
    return write(Row{LibrariesTable, name, {{QStringLiteral("content"), text(QString::fromUtf8(content))}}}, expected);
}
