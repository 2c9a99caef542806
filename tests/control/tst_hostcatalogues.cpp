// The host's further catalogues in a template store, without a panel: which
// locations a list of sources makes, what a reload keeps, and the style
// libraries a database catalogue lends to the host. The databases are
// schemas of the throwaway cluster, reached through a connection saved in
// the host's settings. One source, one program per host: the reference
// host takes no library documents, QGIS does.

#include "PgClusterAccess.h"

#include "GXStyle.h"
#include "VTApplication.h"
#include "VTCatalogueLocation.h"
#include "VTHostCatalogues.h"
#include "VTTemplateStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef VT_TEST_HOST_QGIS
#include <qgsabstractproviderconnection.h>
#include <qgsapplication.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#endif

#include <memory>

using VTObjects::GXRefPtr;
using VTObjects::GXStyleDB;
using VTObjects::GXStyleSystem;

namespace {

const QString Connection = QStringLiteral("team");
const QString Schema = QStringLiteral("host catalogues");

// One source as the shorthand of the tables below: "folder NAME" (a folder
// of the test's, "own" for the host's own), "postgresql SCHEMA".
struct Source
{
    QString shorthand;
    bool receives = false;
};

QString argumentOf(const QString& shorthand) { return shorthand.section(QLatin1Char(' '), 1); }

GXRefPtr<GXStyleDB> libraryNamed(const QString& name)
{
    for (const GXRefPtr<GXStyleDB>& library : GXStyleSystem::instance.GetStyleDBs()) {
        if (library && library->GetName().toQString() == name)
            return library;
    }
    return nullptr;
}

QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_log << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

class tst_HostCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!pgtest::clusterPort().isEmpty());
        // As the catalogue's own first save makes them (docs/catalogue-schema.md),
        // with one style library.
        QVERIFY(pgtest::psqlRan(QStringLiteral(
            "drop schema if exists \"%1\" cascade; create schema \"%1\";"
            "create table \"%1\".catalogue_schema (version integer not null);"
            "insert into \"%1\".catalogue_schema values (1);"
            "create table \"%1\".templates (name text primary key, template_name text not null, symbol_db text not "
            "null default '', content text not null, content_md5 text not null, version bigint not null, saved_by "
            "text not null, saved_at timestamptz not null);"
            "create table \"%1\".style_libraries (name text primary key, content text not null, version bigint not "
            "null, saved_by text not null, saved_at timestamptz not null);"
            "insert into \"%1\".style_libraries values ('Team', '<!DOCTYPE qgis_style>\n<qgis_style version=\"2\">"
            "<symbols/></qgis_style>', 1, 'maintainer', now())")
                                        .arg(Schema)));
#ifdef VT_TEST_HOST_QGIS
        QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
        QVERIFY(metadata);
        const std::unique_ptr<QgsAbstractProviderConnection> connection(metadata->createConnection(
            QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=postgres").arg(pgtest::clusterPort()),
            {{QStringLiteral("saveUsername"), true}}));
        metadata->saveConnection(connection.get(), Connection);
#else
        VTApplication::setSettingsFilePath(m_dir.filePath(QStringLiteral("vtgis.ini")));
        std::unique_ptr<QSettings> settings = hostSettings();
        settings->beginGroup(QStringLiteral("PostgreSQL/connections/") + Connection);
        settings->setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        settings->setValue(QStringLiteral("port"), pgtest::clusterPort());
        settings->setValue(QStringLiteral("database"), QStringLiteral("postgres"));
        settings->setValue(QStringLiteral("username"), QStringLiteral("postgres"));
#endif
        // What the host takes no library for is said at the info level.
        QLoggingCategory::setFilterRules(QStringLiteral("vtcsm.info=true"));
        g_previousHandler = qInstallMessageHandler(recordMessage);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previousHandler);
        VTApplication::setSettingsFilePath(QString());
        QDir(VTApplication::symbolicMappingTemplateFolder()).removeRecursively();
    }
    void init()
    {
        for (const QString& folder : {QStringLiteral("a"), QStringLiteral("b")})
            QVERIFY(QDir(m_dir.path()).mkpath(folder));
        QVERIFY(QDir().mkpath(VTApplication::symbolicMappingTemplateFolder()));
        m_store = std::make_unique<VTTemplateStore>(VTApplication::symbolicMappingTemplateFolder(), QMap<int, QIcon>());
        m_catalogues = std::make_unique<VTHostCatalogues>(m_store.get());
        g_log.clear();
    }
    void cleanup()
    {
        m_catalogues.reset();
        m_store.reset();
        hostSettings()->remove(QStringLiteral("symbolicmapping"));
    }

    void sourcesBecomeLocationsInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("locations");
        QTest::addColumn<int>("receiver");
        QTest::newRow("in the user's order")
            << QStringList{"folder b", "postgresql " + Schema, "folder a"}
            << QStringList{"folder own", "folder b", "postgresql " + Schema, "folder a"} << 1;
        // A place named twice, however its path is written, is one location;
        // the own folder is the store's already.
        QTest::newRow("repeats and the own folder skipped")
            << QStringList{"folder a", "folder own", "folder a/", "folder b/../a", "postgresql " + Schema,
                           "postgresql " + Schema, "folder b"}
            << QStringList{"folder own", "folder a", "postgresql " + Schema, "folder b"} << 6;
        QTest::newRow("none") << QStringList() << QStringList{"folder own"} << -1;
    }
    void sourcesBecomeLocationsInTheirOrder()
    {
        QFETCH(QStringList, sources);
        QFETCH(QStringList, locations);
        QFETCH(int, receiver);
        QList<Source> list;
        for (int index = 0; index < sources.size(); ++index)
            list << Source{sources.at(index), index == receiver};
        setSources(list);
        m_catalogues->reload();
        QStringList labels;
        for (const QString& expected : locations)
            labels << labelOf(expected);
        QCOMPARE(labelsNow(), labels);
        // The first source that receives new templates is its location,
        // or the own folder when none does.
        QCOMPARE(m_store->receiver()->label(), labelOf(receiver < 0 ? "folder own" : sources.at(receiver)));
    }

    // A folder that stays keeps its location and entries as they are; a
    // database is connected anew at every reload, as the user's way to try
    // again; a source no longer named takes its location with it.
    void aReloadKeepsTheFoldersThatStayAndMakesEveryDatabaseAnew()
    {
        QFile file(m_dir.filePath(QStringLiteral("a/a.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<template name=\"Alpha\" symbolDb=\"\"><feature code=\"1\" name=\"road\" type=\"3\"/></template>");
        file.close();
        setSources({{"folder a"}, {"folder b"}, {"postgresql " + Schema}});
        m_catalogues->reload();
        m_store->scan();
        m_store->watch();
        QCOMPARE(m_store->entries(), QStringList{"Alpha"});
        const QPointer<VTCatalogueLocation> a = m_store->locations().at(1);
        const QPointer<VTCatalogueLocation> b = m_store->locations().at(2);
        QPointer<VTCatalogueLocation> database = m_store->locations().at(3);

        setSources({{"postgresql " + Schema}, {"folder a"}});
        for (int reload = 0; reload < 2; ++reload) {
            m_catalogues->reload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(labelsNow(), (QStringList{labelOf("folder own"), labelOf("folder a"), labelOf("postgresql " + Schema)}));
            QCOMPARE(m_store->locations().at(1), a.data());
            QVERIFY(!b);
            QVERIFY(!database);
            database = m_store->locations().at(2);
        }
        QCOMPARE(m_store->entries(), QStringList{"Alpha"});
    }

    // Names and versions only: the library's document is read when the
    // host first needs one of its symbols. A host that takes no documents
    // (the reference host) lends nothing and says so.
    void aDatabasesStyleLibrariesAreLentWhileItIsListed()
    {
        QSignalSpy lent(m_catalogues.get(), &VTHostCatalogues::styleLibrariesChanged);
        setSources({{"postgresql " + Schema}});
        m_catalogues->reload();
        QVERIFY(!m_catalogues->started());
        m_catalogues->start();
        QVERIFY(m_catalogues->started());
#ifdef VT_TEST_HOST_QGIS
        QTRY_VERIFY(libraryNamed("Team"));
        const int lendings = lent.count();
        QVERIFY(lendings > 0);
        setSources({});
        m_catalogues->reload();
        QVERIFY(!libraryNamed("Team"));
        QCOMPARE(lent.count(), lendings + 1);

        // Taken back when the catalogues go, too.
        setSources({{"postgresql " + Schema}});
        m_catalogues->reload();
        QTRY_VERIFY(libraryNamed("Team"));
        m_catalogues.reset();
        QVERIFY(!libraryNamed("Team"));
#else
        const QString refusal = QStringLiteral("This host takes no style library from %1: %2").arg(Connection, Schema);
        QTRY_VERIFY(g_log.contains(refusal));
        QVERIFY(!libraryNamed("Team"));
        QCOMPARE(lent.count(), 0);
#endif
    }

private:
    QString folderOf(const QString& name) const
    {
        return name == QLatin1String("own") ? VTApplication::symbolicMappingTemplateFolder() : m_dir.filePath(name);
    }
    QString labelOf(const QString& shorthand) const
    {
        if (shorthand.startsWith(QLatin1String("postgresql ")))
            return Connection + QStringLiteral(": ") + argumentOf(shorthand);
        return QDir::toNativeSeparators(QDir::cleanPath(folderOf(argumentOf(shorthand))));
    }
    QStringList labelsNow() const
    {
        QStringList labels;
        for (const VTCatalogueLocation* location : m_store->locations())
            labels << location->label();
        return labels;
    }
    // Where the host reads its catalogues: QGIS's user settings, the
    // reference host's settings file.
    static std::unique_ptr<QSettings> hostSettings()
    {
#ifdef VT_TEST_HOST_QGIS
        return std::make_unique<QSettings>();
#else
        return std::make_unique<QSettings>(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
#endif
    }
    void setSources(const QList<Source>& sources) const
    {
        std::unique_ptr<QSettings> settings = hostSettings();
        settings->remove(QStringLiteral("symbolicmapping"));
        settings->beginWriteArray(QStringLiteral("symbolicmapping/catalogues"));
        for (int index = 0; index < sources.size(); ++index) {
            settings->setArrayIndex(index);
            const QString shorthand = sources.at(index).shorthand;
            const bool database = shorthand.startsWith(QLatin1String("postgresql "));
            settings->setValue(QStringLiteral("kind"), database ? QStringLiteral("postgresql") : QStringLiteral("folder"));
            settings->setValue(QStringLiteral("location"), database ? Connection : folderOf(argumentOf(shorthand)));
            if (database)
                settings->setValue(QStringLiteral("schema"), argumentOf(shorthand));
            settings->setValue(QStringLiteral("newTemplates"), sources.at(index).receives);
        }
        settings->endArray();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<VTTemplateStore> m_store;
    std::unique_ptr<VTHostCatalogues> m_catalogues;
};

int main(int argc, char** argv)
{
#ifdef VT_TEST_HOST_QGIS
    // Headless, in a profile of its own.
    QTemporaryDir profile;
    int result = 0;
    {
        QgsApplication app(argc, argv, true, profile.path());
        QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
        QgsApplication::initQgis();
        tst_HostCatalogues test;
        result = QTest::qExec(&test, argc, argv);
        QgsApplication::exitQgis();
    }
    return result;
#else
    QGuiApplication app(argc, argv);
    tst_HostCatalogues test;
    return QTest::qExec(&test, argc, argv);
#endif
}

#include "tst_hostcatalogues.moc"
