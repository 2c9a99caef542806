#include "VTPgWorker.h"

#include "VTLogging.h"
#include "VTTemplateXml.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using Outcome = VTCatalogueLocation::Outcome;

// Bounds of a connection unless its settings name their own. The client's
// deadline ends the user's wait whatever happens; these make the server and
// libpq give up too, so that a connection stuck behind a lock or on a dead
// peer is freed (connect_timeout), a server gone silent is noticed
// (keepalives_*), and a statement waiting on a lock ends.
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
const QString PermissionDenied = QStringLiteral("42501");
const QString TransactionAborted = QStringLiteral("25P02");
// A version is never handed out twice for one name, not even after the row
// was deleted and made anew: a stale save must not land on the new row. The
// clock in microseconds gives a new row a version above any its name had
// before, and a save takes the larger of that and one more.
const QString ClockVersion = QStringLiteral("(extract(epoch from clock_timestamp()) * 1000000)::bigint");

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

// A text[] literal of the names, each quoted, so that no name can end the
// array early.
QString textArray(const QStringList& names)
{
    QStringList elements;
    for (QString name : names) {
        name.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        elements << QLatin1Char('"') + name + QLatin1Char('"');
    }
    return QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}');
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

bool needsPassword(const QString& error)
{
    return error.contains(QLatin1String("no password supplied"))
        || error.contains(QLatin1String("password authentication failed"));
}

} // namespace

struct VTPgWorker::Row
{
    QString table;
    QString name;
    // The table's columns besides name, version, saved_by and saved_at.
    QList<QPair<QString, QVariant>> values;
};

VTPgWorker::VTPgWorker(const QString& sqlName, const QString& label, const QString& schema,
                       const QMap<QString, QString>& options, Credentials credentials)
    : m_sqlName(sqlName), m_label(label), m_schema(schema), m_options(options), m_credentials(std::move(credentials))
{
}

VTPgWorker::~VTPgWorker()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_sqlName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_sqlName);
}

QString VTPgWorker::templatesTable() { return QStringLiteral("templates"); }
QString VTPgWorker::librariesTable() { return QStringLiteral("style_libraries"); }

QString VTPgWorker::table(const QString& name) const { return quoted(m_schema) + QLatin1Char('.') + name; }

void VTPgWorker::logFailure(const QString& what, const QSqlError& error) const
{
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Catalogue %1: %2: %3").arg(m_label, what, error.text());
}

QString VTPgWorker::open()
{
    QString error = connectOnce();
    // As QGIS's own provider does: ask, and ask again after a wrong password,
    // until the user declines.
    for (int attempt = 0; !error.isEmpty() && needsPassword(error) && m_credentials && attempt < 3; ++attempt) {
        QString user = m_options.value(QStringLiteral("user"));
        QString password;
        emit asking(true);
        const bool given = m_credentials(error, &user, &password);
        emit asking(false);
        if (!given) {
            m_declined = true;
            return tr("the password for the catalogue %1 was not given").arg(m_label);
        }
        m_options.insert(QStringLiteral("user"), user);
        m_options.insert(QStringLiteral("password"), password);
        error = connectOnce();
    }
    if (!error.isEmpty())
        return error;
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    if (!query.exec(QStringLiteral("SELECT current_user")) || !query.next())
        return query.lastError().text();
    m_role = query.value(0).toString();
    m_open = true;
    readSchemaVersion();
    if (m_schemaVersion == 1)
        migrate();
    listen();
    return QString();
}

QString VTPgWorker::connectOnce()
{
    QSqlDatabase db = QSqlDatabase::contains(m_sqlName) ? QSqlDatabase::database(m_sqlName, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_sqlName);
    if (!db.isValid())
        return QStringLiteral("Qt's PostgreSQL driver (QPSQL) is not installed");
    QStringList rest;
    for (auto option = m_options.cbegin(); option != m_options.cend(); ++option) {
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
        if (!m_options.contains(option.first))
            rest << option.first + QLatin1Char('=') + connectValue(option.second);
    }
    // The driver turns every ';' into a space and hands the rest to libpq,
    // which reads a quoted value with its spaces as one.
    db.setConnectOptions(rest.join(QLatin1Char(';')));
    // The driver's message names host, port and user at most, never the
    // password.
    if (!db.open())
        return db.lastError().text().trimmed();
    return QString();
}

void VTPgWorker::readSchemaVersion()
{
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    query.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
    query.addBindValue(table(QStringLiteral("catalogue_schema")));
    if (!query.exec() || !query.next() || !query.value(0).toBool()) {
        m_schemaVersion = 0;
        return;
    }
    if (query.exec(QStringLiteral("SELECT max(version) FROM %1").arg(table(QStringLiteral("catalogue_schema"))))
        && query.next())
        m_schemaVersion = query.value(0).toInt();
}

namespace {

// What makes a catalogue of the first layout one of the second, in one
// transaction: the checksum and the version kept by triggers, notices that
// name the entry and its version, an index to find what changed since.
QStringList upgradeStatements(const QString& s)
{
    const QString t = s + QStringLiteral(".templates");
    const QString l = s + QStringLiteral(".style_libraries");
    return {
        // Dropping what a new catalogue never had is no news for the log.
        QStringLiteral("SET LOCAL client_min_messages = warning"),
        QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS header_stale boolean NOT NULL DEFAULT false").arg(t),
        QStringLiteral("UPDATE %1 SET header_stale = true WHERE content_md5 IS DISTINCT FROM md5(content)").arg(t),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1.keep_version() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "IF TG_OP = 'UPDATE' AND NEW.version <= OLD.version THEN NEW.version := greatest(OLD.version "
                       "+ 1, %2); END IF; RETURN NEW; END$$")
            .arg(s, ClockVersion),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1.keep_checksum() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "NEW.header_stale := NEW.content_md5 IS DISTINCT FROM md5(NEW.content); NEW.content_md5 := "
                       "md5(NEW.content); IF TG_OP = 'UPDATE' AND NEW.version <= OLD.version THEN NEW.version := "
                       "greatest(OLD.version + 1, %2); END IF; RETURN NEW; END$$")
            .arg(s, ClockVersion),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1.notify_change() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN PERFORM pg_notify(TG_TABLE_SCHEMA, TG_TABLE_NAME); RETURN NULL; END$$")
            .arg(s),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1.notify_entry() RETURNS trigger LANGUAGE plpgsql AS $$DECLARE "
                       "entry text := CASE WHEN TG_OP = 'DELETE' THEN OLD.name ELSE NEW.name END; version text := "
                       "CASE WHEN TG_OP = 'DELETE' THEN 'gone' ELSE NEW.version::text END; BEGIN PERFORM "
                       "pg_notify(TG_TABLE_SCHEMA, CASE WHEN octet_length(entry) < 7000 THEN TG_TABLE_NAME || ':' || "
                       "version || ':' || entry ELSE TG_TABLE_NAME END); RETURN NULL; END$$")
            .arg(s),
        QStringLiteral("DROP TRIGGER IF EXISTS templates_changed ON %1").arg(t),
        QStringLiteral("DROP TRIGGER IF EXISTS style_libraries_changed ON %1").arg(l),
        QStringLiteral("CREATE TRIGGER templates_checksum BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW EXECUTE "
                       "FUNCTION %2.keep_checksum()")
            .arg(t, s),
        QStringLiteral("CREATE TRIGGER style_libraries_version BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION "
                       "%2.keep_version()")
            .arg(l, s),
        QStringLiteral("CREATE TRIGGER templates_changed AFTER INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW "
                       "EXECUTE FUNCTION %2.notify_entry()")
            .arg(t, s),
        QStringLiteral("CREATE TRIGGER style_libraries_changed AFTER INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW "
                       "EXECUTE FUNCTION %2.notify_entry()")
            .arg(l, s),
        QStringLiteral("CREATE TRIGGER templates_truncated AFTER TRUNCATE ON %1 FOR EACH STATEMENT EXECUTE "
                       "FUNCTION %2.notify_change()")
            .arg(t, s),
        QStringLiteral("CREATE TRIGGER style_libraries_truncated AFTER TRUNCATE ON %1 FOR EACH STATEMENT EXECUTE "
                       "FUNCTION %2.notify_change()")
            .arg(l, s),
        QStringLiteral("CREATE INDEX IF NOT EXISTS templates_version ON %1 (version)").arg(t),
        QStringLiteral("UPDATE %1.catalogue_schema SET version = 2").arg(s),
    };
}

} // namespace

// The first role that may change the tables brings them to this layout; one
// that may not reads them as they are.
void VTPgWorker::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_sqlName, false);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT pg_has_role(tableowner, 'USAGE') FROM pg_tables WHERE schemaname = ? AND "
                                 "tablename = 'templates'"));
    query.addBindValue(m_schema);
    if (!query.exec() || !query.next() || !query.value(0).toBool())
        return;
    if (!db.transaction())
        return;
    bool done = true;
    query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"));
    query.addBindValue(QStringLiteral("vtcsm catalogue ") + m_schema);
    done = query.exec();
    // Someone else may have brought it up to date while this one waited.
    if (done && query.exec(QStringLiteral("SELECT max(version) FROM %1").arg(table(QStringLiteral("catalogue_schema"))))
        && query.next() && query.value(0).toInt() == 1) {
        const QStringList statements = upgradeStatements(quoted(m_schema));
        for (const QString& statement : statements) {
            if (!(done = query.exec(statement)))
                break;
        }
    }
    if (done && db.commit()) {
        m_schemaVersion = SchemaVersion;
        qCInfo(vtcsmLog).noquote() << QStringLiteral("Catalogue %1 now has layout version %2")
                                          .arg(m_label)
                                          .arg(SchemaVersion);
        return;
    }
    logFailure(QStringLiteral("its tables cannot be brought to layout version 2"), query.lastError());
    db.rollback();
}

void VTPgWorker::listen()
{
    // Such a catalogue is read when the panel starts or reloads only.
    if (!listenable(m_schema)) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Catalogue %1 is not followed live: its schema name is not plain ASCII without "
                              "quotes and dots")
                   .arg(m_label);
        return;
    }
    QSqlDriver* driver = QSqlDatabase::database(m_sqlName, false).driver();
    if (!driver->subscribeToNotification(m_schema)) {
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Catalogue %1 is not followed live: %2").arg(m_label, driver->lastError().text());
        return;
    }
    connect(driver,
            qOverload<const QString&, QSqlDriver::NotificationSource, const QVariant&>(&QSqlDriver::notification),
            this, [this](const QString& channel, QSqlDriver::NotificationSource, const QVariant& payload) {
                if (channel == m_schema)
                    emit notified(payload.toString());
            });
}

bool VTPgWorker::checkConnection()
{
    if (m_lost)
        return true;
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    // A failed statement aborts its transaction, where the probe fails too:
    // a server that says so still answers.
    if (query.exec(QStringLiteral("SELECT 1")) || query.lastError().nativeErrorCode() == TransactionAborted)
        return false;
    m_lost = true;
    m_open = false;
    // Once the driver has closed a broken connection it only says that it is
    // not open, with no words.
    const QString reason = query.lastError().text().trimmed();
    emit lost(reason.isEmpty() ? tr("the connection to the server was closed") : reason);
    return true;
}

bool VTPgWorker::ping()
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    return query.exec(QStringLiteral("SELECT 1")) || !checkConnection();
}

QString VTPgWorker::setting(const QString& name)
{
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    query.prepare(QStringLiteral("SELECT current_setting(?)"));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return query.lastError().text();
    return query.value(0).toString();
}

bool VTPgWorker::tablesExist(QSqlQuery& query, bool* exist)
{
    query.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
    query.addBindValue(table(templatesTable()));
    if (!query.exec() || !query.next())
        return false;
    *exist = query.value(0).toBool();
    return true;
}

VTPgListing VTPgWorker::list(const QStringList& names, qint64 since, bool libraries)
{
    VTPgListing listing;
    listing.whole = since < 0;
    if (!m_open) {
        listing.result = VTResult::unreachable(tr("The catalogue %1 is not connected.").arg(m_label));
        return listing;
    }
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    bool exist = false;
    if (!tablesExist(query, &exist)) {
        listing.result = VTResult::refused(query.lastError().text().trimmed());
        checkConnection();
        return listing;
    }
    if (exist) {
        // The header's fields are kept in columns on every save, so that a
        // start over thousands of templates fetches no template; only a row
        // whose content was changed behind this code's back is read whole.
        // Before the tables were brought to layout 2 that takes a checksum
        // of every row.
        const QString stale = m_schemaVersion >= 2 ? QStringLiteral("header_stale")
                                                   : QStringLiteral("md5(content) IS DISTINCT FROM content_md5");
        const QString columns =
            QStringLiteral("name, template_name, symbol_db, %1, octet_length(content) > %2, version, saved_by, "
                           "saved_at")
                .arg(stale)
                .arg(EntrySizeLimit);
        if (listing.whole) {
            query.prepare(QStringLiteral("SELECT %1, 0 FROM %2 ORDER BY name").arg(columns, table(templatesTable())));
        } else {
            // One statement whatever was noticed: the rows named and those
            // saved since, and how many rows there are, to see removals no
            // notice named.
            query.prepare(QStringLiteral("SELECT %1, c.total FROM (SELECT count(*) AS total FROM %2) c LEFT JOIN "
                                         "(SELECT * FROM %2 WHERE name = ANY(?::text[]) OR version > ?) r ON true")
                              .arg(columns, table(templatesTable())));
            query.addBindValue(textArray(names));
            query.addBindValue(since);
        }
        if (!query.exec()) {
            listing.result = VTResult::refused(query.lastError().text().trimmed());
            logFailure(QStringLiteral("the templates cannot be listed"), query.lastError());
            checkConnection();
            return listing;
        }
        QSet<QString> found;
        while (query.next()) {
            listing.total = listing.whole ? listing.total + 1 : query.value(8).toLongLong();
            if (query.value(0).isNull())
                continue;
            listing.entries.append(vetted(query));
            found.insert(listing.entries.last().name);
        }
        for (const QString& name : names) {
            if (!found.contains(name))
                listing.gone << name;
        }
    } else {
        listing.gone = names;
    }
    if (libraries)
        listing.result = listLibraries(&listing);
    if (listing.whole)
        listing.whyReadOnly = whyReadOnly();
    return listing;
}

VTResult VTPgWorker::listLibraries(VTPgListing* listing)
{
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    bool exist = false;
    if (!tablesExist(query, &exist)
        || (exist && !query.exec(QStringLiteral("SELECT name, version FROM %1 ORDER BY name").arg(table(librariesTable()))))) {
        const QString reason = query.lastError().text().trimmed();
        checkConnection();
        return VTResult::refused(reason);
    }
    listing->librariesListed = true;
    while (exist && query.next())
        listing->libraries.append(VTPgStyleLibrary{query.value(0).toString(), versionText(query.value(1))});
    return VTResult();
}

VTPgEntry VTPgWorker::vetted(const QSqlQuery& row)
{
    VTPgEntry entry;
    entry.name = row.value(0).toString();
    entry.header = TemplateInfo{row.value(1).toString(), row.value(2).toString()};
    entry.version = versionText(row.value(5));
    entry.savedBy = row.value(6).toString();
    entry.savedAt = row.value(7).toDateTime();
    if (row.value(4).toBool()) {
        entry.skipped = QStringLiteral("it is larger than %1 bytes").arg(EntrySizeLimit);
    } else if (row.value(3).toBool()) {
        const Outcome loaded = load(templatesTable(), entry.name);
        TemplateReadError error;
        entry.header = loaded.done() ? readTemplateHeaderData(loaded.content, &error) : TemplateInfo();
        if (entry.header.name.isEmpty())
            entry.skipped = loaded.done() ? error.toString() : loaded.reason;
    } else if (entry.header.name.isEmpty()) {
        entry.skipped = QStringLiteral("it has no name");
    }
    if (!entry.skipped.isEmpty())
        qCWarning(vtcsmLog).noquote()
            << QStringLiteral("Catalogue %1 skips template \"%2\": %3").arg(m_label, entry.name, entry.skipped);
    return entry;
}

Outcome VTPgWorker::unreachable(const QString& reason) const
{
    return Outcome::failed(Outcome::Unreachable, tr("The catalogue %1 cannot be reached: %2").arg(m_label, reason));
}

Outcome VTPgWorker::load(const QString& tableName, const QString& name)
{
    if (!m_open)
        return unreachable(tr("not connected"));
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    // The server leaves a value over the limit behind; asking for it and
    // checking its size here would already have fetched it whole.
    query.prepare(QStringLiteral("SELECT CASE WHEN octet_length(content) <= ? THEN content END, version, "
                                 "octet_length(content) FROM %1 WHERE name = ?")
                      .arg(table(tableName)));
    query.addBindValue(EntrySizeLimit);
    query.addBindValue(name);
    if (!query.exec()) {
        const QString reason = query.lastError().text().trimmed();
        return checkConnection() ? unreachable(reason) : Outcome::failed(Outcome::Refused, reason);
    }
    if (!query.next())
        return Outcome::failed(Outcome::Refused, tr("there is no entry \"%1\"").arg(name));
    if (query.value(2).toLongLong() > EntrySizeLimit)
        return Outcome::failed(Outcome::Refused, tr("it is larger than %1 bytes").arg(EntrySizeLimit));
    return Outcome::written(versionText(query.value(1)), query.value(0).toString().toUtf8());
}

Outcome VTPgWorker::store(const QString& name, const QByteArray& content, const TemplateInfo& header,
                          const QByteArray& expected)
{
    Row row{templatesTable(), name, {}};
    row.values = {{QStringLiteral("template_name"), text(header.name)},
                  {QStringLiteral("symbol_db"), text(header.symbolDb)},
                  {QStringLiteral("content"), text(QString::fromUtf8(content))},
                  {QStringLiteral("content_md5"), md5Of(content)}};
    return write(row, expected);
}

Outcome VTPgWorker::saveStyleLibrary(const QString& name, const QByteArray& content, const QByteArray& expected)
{
    return write(Row{librariesTable(), name, {{QStringLiteral("content"), text(QString::fromUtf8(content))}}},
                 expected);
}

Outcome VTPgWorker::refusal(const QSqlError& error)
{
    logFailure(QStringLiteral("the change is refused"), error);
    if (checkConnection())
        return unreachable(error.text().trimmed());
    if (error.nativeErrorCode() == PermissionDenied)
        return Outcome::failed(Outcome::Refused,
                               tr("The role \"%1\" may only read the catalogue %2.").arg(m_role, m_label));
    return Outcome::failed(Outcome::Refused,
                           tr("The catalogue %1 refused the change: %2").arg(m_label, error.databaseText()));
}

Outcome VTPgWorker::conflict(const QString& tableName, const QString& name)
{
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    query.prepare(QStringLiteral("SELECT saved_by, saved_at, version FROM %1 WHERE name = ?").arg(table(tableName)));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return Outcome::failed(Outcome::Conflict, tableName == librariesTable()
                                                      ? tr("The style library has been removed.")
                                                      : tr("The template has been removed."));
    const QString when = QLocale().toString(query.value(1).toDateTime().toLocalTime(), QLocale::ShortFormat);
    return Outcome::failed(Outcome::Conflict, tr("Last changed %1 by %2.").arg(when, query.value(0).toString()),
                           versionText(query.value(2)));
}

Outcome VTPgWorker::write(const Row& row, const QByteArray& expected)
{
    if (!m_open)
        return unreachable(tr("not connected"));
    if (m_schemaVersion > SchemaVersion)
        return Outcome::failed(Outcome::Refused, whyReadOnly());
    QSqlDatabase db = QSqlDatabase::database(m_sqlName, false);
    // All of it or nothing: a refused or conflicting save leaves no half
    // written row and no half made table behind.
    if (!db.transaction())
        return refusal(db.lastError());
    QSqlQuery query(db);
    const Outcome outcome = writeInTransaction(query, row, expected);
    if (outcome.kind == Outcome::Done && db.commit())
        return outcome;
    const QSqlError error = db.lastError();
    db.rollback();
    if (outcome.kind == Outcome::Conflict)
        return conflict(row.table, row.name);
    return outcome.kind == Outcome::Done ? refusal(error) : outcome;
}

Outcome VTPgWorker::writeInTransaction(QSqlQuery& query, const Row& row, const QByteArray& expected)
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
            return Outcome::written(versionText(query.value(0)));
        // An entry gone since it was read is no one's lost work: it is
        // written anew below.
    }
    return insertRow(query, row);
}

// A name someone else took meanwhile is as much a conflict as a newer version.
Outcome VTPgWorker::insertRow(QSqlQuery& query, const Row& row)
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
        return Outcome::written(versionText(query.value(0)));
    return Outcome::failed(Outcome::Conflict, QString());
}

// The tables are made in the saving transaction, under a lock, so that two
// first saves at once make them once and a refused one makes nothing.
bool VTPgWorker::createTables(QSqlQuery& query)
{
    query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?)), to_regnamespace(?) IS NULL, "
                                 "to_regclass(?) IS NULL"));
    query.addBindValue(QStringLiteral("vtcsm catalogue ") + m_schema);
    query.addBindValue(quoted(m_schema));
    query.addBindValue(table(templatesTable()));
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
        << QStringLiteral("INSERT INTO %1.catalogue_schema (version) VALUES (1)").arg(s)
        << QStringLiteral("CREATE TABLE %1.templates (name text PRIMARY KEY, template_name text NOT "
                          "NULL, symbol_db text NOT NULL DEFAULT '', content text NOT NULL, content_md5 text NOT "
                          "NULL, version bigint NOT NULL, saved_by text NOT NULL, saved_at timestamptz NOT NULL)")
               .arg(s)
        << QStringLiteral("CREATE TABLE %1.style_libraries (name text PRIMARY KEY, content text NOT "
                          "NULL, version bigint NOT NULL, saved_by text NOT NULL, saved_at timestamptz NOT NULL)")
               .arg(s);
    // The first layout's tables, brought to this one as any catalogue of
    // that layout is: one way to the same tables.
    statements << upgradeStatements(s);
    for (const QString& statement : qAsConst(statements)) {
        if (!query.exec(statement))
            return false;
    }
    m_schemaVersion = SchemaVersion;
    return true;
}

Outcome VTPgWorker::remove(const QString& name, const QByteArray& expected)
{
    if (!m_open)
        return unreachable(tr("not connected"));
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE name = ? AND version = ?").arg(table(templatesTable())));
    query.addBindValue(name);
    query.addBindValue(expected.toLongLong());
    if (!query.exec())
        return refusal(query.lastError());
    if (query.numRowsAffected() == 1)
        return Outcome::written(QByteArray());
    const Outcome now = conflict(templatesTable(), name);
    // Gone already: what the user wanted.
    return now.version.isNull() ? Outcome::written(QByteArray()) : now;
}

QString VTPgWorker::whyReadOnly()
{
    if (m_schemaVersion > SchemaVersion)
        return tr("The catalogue %1 has a newer layout (version %2) than this plug-in knows (version %3); it is "
                  "only read.")
            .arg(m_label)
            .arg(m_schemaVersion)
            .arg(SchemaVersion);
    // Asked up front, so that New and Delete tell why before the user works.
    QSqlQuery query(QSqlDatabase::database(m_sqlName, false));
    query.prepare(QStringLiteral(
        "SELECT CASE WHEN to_regclass(?) IS NULL THEN has_database_privilege(current_database(), 'CREATE') "
        "OR (to_regnamespace(?) IS NOT NULL AND has_schema_privilege(?, 'CREATE')) "
        "ELSE has_table_privilege(?, 'INSERT') AND has_table_privilege(?, 'UPDATE') "
        "AND has_table_privilege(?, 'DELETE') END"));
    const QString templates = table(templatesTable());
    for (const QString& value : {templates, quoted(m_schema), quoted(m_schema), templates, templates, templates})
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        logFailure(QStringLiteral("its privileges cannot be read"), query.lastError());
        return tr("The catalogue %1 refused the change: %2").arg(m_label, query.lastError().databaseText());
    }
    if (query.value(0).toBool())
        return QString();
    return tr("The role \"%1\" may only read the catalogue %2.").arg(m_role, m_label);
}
