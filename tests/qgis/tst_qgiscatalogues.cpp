// The further template catalogues and the PostgreSQL connections they name,
// as the QGIS host takes them from QGIS: the user's settings over an
// administrator's global settings file, and the user's saved connections
// with their authentication configurations. The keywords are tried on a
// throwaway cluster that CTest starts (tools/pgcluster.sh), where the
// catalogue's role must give its password.

#include "PgClusterAccess.h"
#include "QgisSandbox.h"

#include "VTApplication.h"
#include "VTControlSymbolicMapping.h"
#include "VTPgCatalogue.h"
#include "VTQgisCatalogues.h"

#include <qgsabstractproviderconnection.h>
#include <qgsapplication.h>
#include <qgsauthconfig.h>
#include <qgsauthmanager.h>
#include <qgscredentials.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#include <qgssettings.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// What an administrator puts into qgis_global_settings.ini, in UTF-8.
const QByteArray AdministratorsPreset = "[symbolicmapping]\n"
                                        "catalogues\\size=2\n"
                                        "catalogues\\1\\kind=folder\n"
                                        "catalogues\\1\\location=/srv/gis/Gewässer\n"
                                        "catalogues\\2\\kind=postgresql\n"
                                        "catalogues\\2\\location=Team database\n"
                                        "catalogues\\2\\schema=symbolic_mapping\n"
                                        "catalogues\\2\\newTemplates=true\n";

const QString Role = QStringLiteral("vt_cataloguer");
// The space and the single quote make both quotings matter: the URI quoting in quotedPassword and
// the doubled quote of the SQL literal in initTestCase. "S3cret" is the fragment the error tests
// search for in errors and log messages.
const QString Password = QStringLiteral("S3cret pass'word");

// The password as a connection URI quotes it.
QString quotedPassword()
{
    // Wraps the password in single quotes and escapes each inner quote with a backslash, as a
    // libpq connection string expects: S3cret pass'word becomes 'S3cret pass\'word'.
    return QLatin1Char('\'') + QString(Password).replace(QLatin1Char('\''), QStringLiteral("\\'")) + QLatin1Char('\'');
}

// Flattens each source to "kind|location|schema|new" so a whole list compares as one QStringList
// in QCOMPARE. A source that takes no new templates ends in an empty field, e.g. a folder at /a
// gives "folder|/a||".
QStringList described(const QList<VTCatalogueSource>& sources)
{
    QStringList lines;
    for (const VTCatalogueSource& source : sources)
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(source.kind == VTCatalogueSource::PostgreSQL ? "postgresql" : "folder", source.location,
                          source.schema, source.receivesNewTemplates ? "new" : "");
    return lines;
}

// QMap iterates in key order, so the lines come sorted by keyword (dbname, host, password, port,
// user). That is why every expected list in savedConnectionGivesLibpqKeywords_data is written
// alphabetically.
QStringList described(const QMap<QString, QString>& keywords)
{
    QStringList lines;
    for (auto it = keywords.cbegin(); it != keywords.cend(); ++it)
        lines << it.key() + QLatin1Char('=') + it.value();
    return lines;
}

// Used both for the cluster's port ("port", empty when no cluster runs) and for its directory
// ("cluster"), which is the prefix of the pg_hba.conf path.
QString clusterFile(const char* name) { return pgtest::clusterFile(QLatin1String(name)); }

// True only when the statement ran; the tests QVERIFY it, so a failing statement stops the test.
bool psql(const QString& sql) { return pgtest::psqlRan(sql); }

// The catalogue's role must give its password; everyone else keeps the
// cluster's trust.
bool requirePasswordOf(const QString& role)
{
    // Opened for reading and writing so that one handle reads the existing rules and then rewrites
    // the whole file.
    QFile hba(clusterFile("cluster") + QStringLiteral("/data/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadWrite))
        return false;
    // The role's rule, as its own pg_hba.conf line.
    const QByteArray rule = "host all " + role.toLatin1() + " 127.0.0.1/32 scram-sha-256\n";
    const QByteArray rules = hba.readAll();
    // pg_hba.conf is matched first to last, so the rule takes effect only ahead of the cluster's
    // trust lines. The startsWith check keeps repeated runs from stacking copies of the rule.
    if (!rules.startsWith(rule)) {
        // Truncates the file, so it ends up holding the rule followed by the old rules, unchanged.
        hba.resize(0);
        hba.write(rule + rules);
    }
    hba.close();
    // The running server re-reads pg_hba.conf only on reload; without it the role would still be
    // let in by trust, and the wrong-password check in savedConnectionGivesLibpqKeywords would
    // fail.
    return psql(QStringLiteral("select pg_reload_conf()"));
}

// Opens Qt's PostgreSQL driver with the keywords, as a catalogue does.
QString openWith(const QMap<QString, QString>& keywords)
{
    // One fixed connection name per call; it is removed again before returning, so the next call
    // can add it afresh.
    const QString name = QStringLiteral("probe");
    QString error;
    {
        // The inner block ensures db and query are destroyed before removeDatabase runs, so the
        // connection is no longer in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(keywords.value(QStringLiteral("host")));
        // A missing port becomes -1, which QSqlDatabase treats as no port set, so the driver's
        // default applies.
        db.setPort(keywords.value(QStringLiteral("port"), QStringLiteral("-1")).toInt());
        db.setDatabaseName(keywords.value(QStringLiteral("dbname")));
        db.setUserName(keywords.value(QStringLiteral("user")));
        db.setPassword(keywords.value(QStringLiteral("password")));
        // An empty returned string means success; otherwise it holds the driver's error text.
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            // Success also requires current_user to equal the requested user, so a connection that
            // lands under another role is not counted as opened.
            QSqlQuery query(QStringLiteral("select current_user"), db);
            if (!query.next() || query.value(0).toString() != keywords.value(QStringLiteral("user")))
                error = QStringLiteral("connected as someone else");
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

void saveConnection(const QString& name, const QString& uri)
{
    // The postgres provider's metadata both builds the connection from the URI and stores it in
    // QGIS's settings, where postgresConnection looks it up by name.
    QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
    // QVERIFY returns only from this helper, so on failure the calling test continues with no
    // connection saved.
    QVERIFY(metadata);
    const std::unique_ptr<QgsAbstractProviderConnection> connection(metadata->createConnection(
        uri, {{QStringLiteral("saveUsername"), true}, {QStringLiteral("savePassword"), true}}));
    metadata->saveConnection(connection.get(), name);
}

// QGIS's credentials prompt, answered as a user would: with the password,
// or with Cancel (no answer given).
class AnsweringCredentials : public QgsCredentials
{
public:
    // Registers this object as QGIS's credentials handler, so QgsCredentials requests from the
    // code under test reach request below for as long as the test keeps the object.
    AnsweringCredentials() { setInstance(this); }
    // A null answer means the user pressed Cancel. Only isNull is checked, so an empty but
    // non-null string is given as the password.
    QString answer;
    // One "realm|message" entry per request; the realm carries the title the catalogue passes,
    // which the tests match by prefix.
    QStringList asked;
    // Starts true and turns false for good once any request comes in on a thread other than the
    // application's, so false means at least one request came from a worker thread.
    bool onGuiThread = true;

protected:
    bool request(const QString& realm, QString& username, QString& password, const QString& message) override
    {
        asked << realm + QLatin1Char('|') + message;
        // Sampled before the Cancel check, so declined requests count too.
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        if (answer.isNull())
            return false;
        username = Role;
        password = answer;
        return true;
    }
    // Master password prompts are always refused; initTestCase sets the master password itself.
    bool requestMasterPassword(QString&, bool) override { return false; }
};

// Filled by collectMessage only while it is installed as the Qt message handler in
// unusableConnectionGivesAnErrorWithoutItsPassword.
QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& message) { g_messages << message; }

} // namespace

class tst_QgisCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An empty port file means the postgis fixture did not start a cluster, so nothing here
        // could connect.
        QVERIFY2(!clusterFile("port").isEmpty(), "no cluster: run through CTest (fixture postgis)");
        // Dropped and recreated so every run starts with the known password. Inside the SQL
        // literal each single quote is doubled.
        QVERIFY(psql(QStringLiteral("drop role if exists %1; create role %1 login password '%2'")
                         .arg(Role, QString(Password).replace(QLatin1Char('\''), QStringLiteral("''")))));
        QVERIFY(requirePasswordOf(Role));
        QgsAuthManager* manager = QgsApplication::authManager();
        QVERIFY(!manager->isDisabled());
        // The auth database must lie under the directory named by QGIS_AUTH_DB_DIR_PATH, where the
        // sandbox places it. canonicalPath resolves links so that the prefix check compares like
        // with like.
        QVERIFY(QgsApplication::qgisAuthDatabaseFilePath().startsWith(
            QDir(qEnvironmentVariable("QGIS_AUTH_DB_DIR_PATH")).canonicalPath()));
        // The auth manager needs a master password before storeAuthenticationConfig can store the
        // Basic config's password. true asks QGIS to verify it.
        QVERIFY(manager->setMasterPassword(QStringLiteral("the test's master password"), true));
        QgsAuthMethodConfig config(QStringLiteral("Basic"));
        config.setName(QStringLiteral("Team database login"));
        config.setConfig(QStringLiteral("username"), Role);
        config.setConfig(QStringLiteral("password"), Password);
        QVERIFY(manager->storeAuthenticationConfig(config));
        // The id is assigned when the config is stored; the "authentication configuration" row
        // puts it into the URI as authcfg.
        m_authcfg = config.id();
    }

    // Removes only the user's symbolicmapping group through plain QSettings. The administrator's
    // global file stays, so each test starts with the preset visible.
    void init() { QSettings().remove(QStringLiteral("symbolicmapping")); }

    void administratorsPresetIsInQgisSettings()
    {
        // QgsSettings falls back to the global settings file that main hands to the sandbox, so
        // the preset's second location is readable with no user keys at all.
        QCOMPARE(QgsSettings().value(QStringLiteral("symbolicmapping/catalogues/2/location")).toString(),
                 QStringLiteral("Team database"));
    }

    void cataloguesAreTheUsersElseTheAdministrators_data()
    {
        QTest::addColumn<QStringList>("userKeys");
        QTest::addColumn<QStringList>("expected");
        // The preset as described gives it: the folder takes no new templates, and the database
        // entry carries its schema and the "new" flag.
        const QStringList preset{"folder|/srv/gis/Gewässer||", "postgresql|Team database|symbolic_mapping|new"};
        QTest::newRow("the administrator's") << QStringList{} << preset;
        QTest::newRow("the user's") << QStringList{"size=1", "1/kind=folder", "1/location=/home/me/tpl",
                                                   "1/newTemplates=true"}
                                    << QStringList{"folder|/home/me/tpl||new"};
        // An explicit size=0 is the user's own empty list, and it hides the administrator's two
        // entries instead of falling back to them.
        QTest::newRow("the user's, empty") << QStringList{"size=0"} << QStringList{};
        // Entry 1 has no kind and becomes a folder whose schema is dropped. Entry 2's kind
        // "PostgreSQL" is accepted in another case, and with no schema it gets symbolic_mapping
        // and no "new" flag.
        QTest::newRow("kind and schema unsaid") << QStringList{"size=2", "1/location=/a", "1/schema=x",
                                                               "2/kind=PostgreSQL", "2/location=Db"}
                                                << QStringList{"folder|/a||", "postgresql|Db|symbolic_mapping|"};
        // Entry 1's unknown kind and entry 2's missing location make both unusable, so only
        // entries 3 and 4 remain, in their order.
        QTest::newRow("unusable entries") << QStringList{"size=4", "1/kind=ftp", "1/location=x", "2/kind=folder",
                                                         "3/location=/b", "4/location=/c"}
                                          << QStringList{"folder|/b||", "folder|/c||"};
        // Both entries ask for new templates, but only the first keeps the flag.
        QTest::newRow("one receiver") << QStringList{"size=2", "1/location=/a", "1/newTemplates=true",
                                                     "2/location=/b", "2/newTemplates=true"}
                                      << QStringList{"folder|/a||new", "folder|/b||"};
        // The huge size must not make the reader walk two billion indices; only the entries
        // actually present, here the first, are returned.
        QTest::newRow("runaway size") << QStringList{"size=2000000000", "1/location=/a"}
                                      << QStringList{"folder|/a||"};
    }

    void cataloguesAreTheUsersElseTheAdministrators()
    {
        QFETCH(QStringList, userKeys);
        QFETCH(QStringList, expected);
        // QgsSettings would leave out a value equal to the administrator's.
        QSettings settings;
        // Each key is split at its first '=': "1/kind=folder" sets
        // symbolicmapping/catalogues/1/kind to folder.
        for (const QString& key : userKeys)
            settings.setValue(QStringLiteral("symbolicmapping/catalogues/") + key.section(QLatin1Char('='), 0, 0),
                              key.section(QLatin1Char('='), 1));
        QCOMPARE(described(VTApplication::symbolicMappingCatalogues()), expected);
    }

    void writtenCataloguesReadBackInOrder()
    {
        // Fields in the order kind, location, schema, receivesNewTemplates, as described reads
        // them.
        const QList<VTCatalogueSource> sources{{VTCatalogueSource::PostgreSQL, "Team database", "maps", false},
                                               {VTCatalogueSource::Folder, "/home/me/tpl", "", true}};
        VTQgisCatalogues::write(sources);
        // Reading back must give the same list in the same order.
        QCOMPARE(described(VTApplication::symbolicMappingCatalogues()), described(sources));
        QgsSettings settings;
        // The stored form is a size, 1-based indices, a lowercase kind and the flag as the string
        // "true".
        QCOMPARE(settings.value(QStringLiteral("symbolicmapping/catalogues/size")).toInt(), 2);
        QCOMPARE(settings.value(QStringLiteral("symbolicmapping/catalogues/1/kind")).toString(),
                 QStringLiteral("postgresql"));
        QCOMPARE(settings.value(QStringLiteral("symbolicmapping/catalogues/2/newTemplates")).toString(),
                 QStringLiteral("true"));
        // An empty write must read back as an empty list, not the administrator's two entries, so
        // it leaves an explicit empty list in the user's settings.
        VTQgisCatalogues::write({});
        QCOMPARE(described(VTApplication::symbolicMappingCatalogues()), QStringList{});
    }

    void savedConnectionGivesLibpqKeywords_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("opens");
        const QString port = clusterFile("port");
        // The keywords a login row must yield, sorted as described sorts them; the password
        // appears unquoted even though the URI quotes it.
        const QStringList login{"dbname=postgres", "host=127.0.0.1", "password=" + Password, "port=" + port,
                                "user=" + Role};
        QTest::newRow("saved password")
            << QStringLiteral("host=127.0.0.1 port=%1 dbname='postgres' user='%2' password=%3")
                   .arg(port, Role, quotedPassword())
            << login << true;
        // Same keywords as the saved password row: the user and password come from the Basic
        // config stored in initTestCase.
        QTest::newRow("authentication configuration")
            << QStringLiteral("host=127.0.0.1 port=%1 dbname='postgres' authcfg=%2").arg(port, m_authcfg) << login
            << true;
        // The expected keywords keep service, sslmode, user and dbname but not the host and port
        // that the URI names. db.example is not the cluster, so no open is tried.
        QTest::newRow("service and ssl")
            << QStringLiteral("service='team' host=db.example port=5433 dbname='gis' user='me' sslmode=require")
            << QStringList{"dbname=gis", "service=team", "sslmode=require", "user=me"} << false;
    }

    void savedConnectionGivesLibpqKeywords()
    {
        QFETCH(QString, uri);
        QFETCH(QStringList, expected);
        QFETCH(bool, opens);
        saveConnection(QStringLiteral("Team database"), uri);
        // Preset to a non-null value, so comparing it with a null QString proves
        // postgresConnection cleared it on success.
        QString error = QStringLiteral("untouched");
        const QMap<QString, QString> keywords = VTApplication::postgresConnection(QStringLiteral("Team database"), &error);
        QCOMPARE(described(keywords), expected);
        QCOMPARE(error, QString());
        if (!opens)
            return;
        QCOMPARE(openWith(keywords), QString());
        // A guessed password must fail. That proves the scram rule is in force, and that the
        // successful open above depended on the password in the keywords.
        QMap<QString, QString> wrong = keywords;
        wrong.insert(QStringLiteral("password"), QStringLiteral("guessed"));
        QVERIFY2(!openWith(wrong).isEmpty(), "the cluster must check the role's password");
    }

    // As QGIS's older dialogs and other QGIS instances change a connection:
    // in the settings, behind the provider's cache.
    void connectionIsTakenAsSavedNow()
    {
        // No port, so only the password keyword matters here.
        saveConnection(QStringLiteral("Team database"),
                       QStringLiteral("host=127.0.0.1 dbname='postgres' user='%1' password='old'").arg(Role));
        QCOMPARE(VTApplication::postgresConnection(QStringLiteral("Team database")).value(QStringLiteral("password")),
                 QStringLiteral("old"));
        // Written straight into QGIS's settings, past the provider. The next lookup must read the
        // settings again and see "new".
        QSettings().setValue(QStringLiteral("PostgreSQL/connections/Team database/password"), QStringLiteral("new"));
        QCOMPARE(VTApplication::postgresConnection(QStringLiteral("Team database")).value(QStringLiteral("password")),
                 QStringLiteral("new"));
    }

    void unusableConnectionGivesAnErrorWithoutItsPassword_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("named");
        // Columns: the connection name, a URI to save first (empty means nothing is saved), and
        // the quoted text the error must contain.
        QTest::newRow("unknown") << "Nobody's database" << QString() << "\"Nobody's database\"";
        QTest::newRow("no name") << QString() << QString() << "\"\"";
        // The URI also carries the real password, so the error about the missing authcfg must name
        // the config and must not echo the password.
        QTest::newRow("authentication configuration missing")
            << "Team database"
            << QStringLiteral("host=127.0.0.1 dbname='postgres' user='%1' password=%2 authcfg=nosuch1")
                   .arg(Role, quotedPassword())
            << "\"nosuch1\"";
    }

    void unusableConnectionGivesAnErrorWithoutItsPassword()
    {
        QFETCH(QString, name);
        QFETCH(QString, uri);
        QFETCH(QString, named);
        if (!uri.isEmpty())
            saveConnection(name, uri);
        g_messages.clear();
        // Captures every Qt message emitted during the lookup, then restores the previous handler
        // before any check can return early.
        const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
        QString error;
        const QMap<QString, QString> keywords = VTApplication::postgresConnection(name, &error);
        qInstallMessageHandler(previous);
        QVERIFY(keywords.isEmpty());
        QVERIFY2(error.contains(named), qPrintable(error));
        // "S3cret" is the start of Password; it must appear neither in the error nor in any logged
        // message.
        QVERIFY(!error.contains(QStringLiteral("S3cret")));
        QVERIFY(!g_messages.join(QLatin1Char('\n')).contains(QStringLiteral("S3cret")));
        // The same lookup without an error pointer must also give an empty map rather than
        // failing.
        QVERIFY(VTApplication::postgresConnection(name).isEmpty());
    }

    // A connection saved without its password asks QGIS's prompt, from the
    // catalogue's own thread, with a title naming the catalogue; Cancel leaves
    // it unreachable with its reason and asks no more until a new connection.
    void aMissingPasswordIsAskedThroughQgisAndCancelIsTheUsers()
    {
        // Saved without a password, so connecting has to ask the credentials prompt.
        saveConnection(QStringLiteral("Team database"),
                       QStringLiteral("host=127.0.0.1 port=%1 dbname='postgres' user='%2'")
                           .arg(clusterFile("port"), Role));
        AnsweringCredentials credentials;
        const auto makeCatalogue = [] {
            const QString title = QStringLiteral("Template catalogue Team database: symbolic_mapping");
            // Connection keywords come from the saved connection on each attempt. The third
            // argument is passed empty, and credentials are asked through QGIS with the
            // catalogue's title.
            return std::make_unique<VTPgCatalogue>(
                QStringLiteral("Team database"),
                [](QString* error) { return VTApplication::postgresConnection(QStringLiteral("Team database"), error); },
                QString(),
                [title](const QString& message, QString* user, QString* password) {
                    return VTApplication::askPostgresCredentials(title, message, user, password);
                });
        };
        {
            auto declined = makeCatalogue();
            declined->start();
            // QTRY_VERIFY keeps the event loop running while the catalogue's own thread connects
            // and then takes Cancel.
            QTRY_VERIFY(!declined->reachable());
            QVERIFY2(declined->unreachableReason().contains("password"), qPrintable(declined->unreachableReason()));
            // Waits 2.5 s so that a retry would have time to ask again; the count must still be
            // one.
            QTest::qWait(2500);
            QVERIFY2(credentials.asked.size() == 1, qPrintable(credentials.asked.join("\n")));
        }
        QVERIFY2(credentials.asked.at(0).startsWith("Template catalogue Team database: symbolic_mapping|"),
                 qPrintable(credentials.asked.at(0)));
        // A new catalogue is a new connection and asks once more; this time it gets the password
        // and lists its templates.
        credentials.answer = Password;
        auto catalogue = makeCatalogue();
        catalogue->start();
        QTRY_VERIFY(catalogue->listed());
        QVERIFY(catalogue->reachable());
        QCOMPARE(credentials.asked.size(), 2);
        // At least one of the two requests came off the application's thread, from the catalogue's
        // thread.
        QVERIFY(!credentials.onGuiThread);
    }

    // QGIS makes the panel before its main window shows: the catalogue may
    // connect then, but asks for the password only once the panel shows; a
    // panel that goes unseen asks nobody.
    void aPanelAsksForAPasswordOnlyOnceItShows()
    {
        saveConnection(QStringLiteral("Team database"),
                       QStringLiteral("host=127.0.0.1 port=%1 dbname='postgres' user='%2'")
                           .arg(clusterFile("port"), Role));
        // One database catalogue with no schema given; the prompt's title still shows
        // symbolic_mapping.
        VTQgisCatalogues::write({{VTCatalogueSource::PostgreSQL, "Team database", "", false}});
        AnsweringCredentials credentials;
        credentials.answer = Password;
        {
            // The panel exists for 1.5 s without being shown and is then destroyed. The extra 500
            // ms afterwards catches any request still under way.
            VTControlSymbolicMapping unseen(nullptr, nullptr);
            QTest::qWait(1500);
        }
        QTest::qWait(500);
        QVERIFY2(credentials.asked.isEmpty(), qPrintable(credentials.asked.join("\n")));

        VTControlSymbolicMapping panel(nullptr, nullptr);
        // Created but not yet shown, the panel must not ask even after 1.5 s.
        QTest::qWait(1500);
        QVERIFY2(credentials.asked.isEmpty(), qPrintable(credentials.asked.join("\n")));
        panel.show();
        // Showing it lets the pending connection ask exactly once.
        QTRY_COMPARE(credentials.asked.size(), 1);
        QVERIFY2(credentials.asked.at(0).startsWith("Template catalogue Team database: symbolic_mapping|"),
                 qPrintable(credentials.asked.at(0)));
        QVERIFY(!credentials.onGuiThread);
        // Leaves the user's list empty for the tests that follow.
        VTQgisCatalogues::write({});
    }

private:
    // Id of the Basic auth config stored in initTestCase.
    QString m_authcfg;
};

int main(int argc, char** argv)
{
    tst_QgisCatalogues test;
    // The sandbox writes AdministratorsPreset as the global settings file before the tests run.
    return qgistest::runInSandbox(argc, argv, &test, AdministratorsPreset);
}

#include "tst_qgiscatalogues.moc"
