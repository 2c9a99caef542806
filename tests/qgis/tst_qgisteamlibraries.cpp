// Style libraries kept in a team's PostgreSQL catalogue, in QGIS: the panel
// lends them to the host's style system by name, QGIS reads one when a
// palette first needs it, and a colleague's change reaches an open palette.

#include "PgClusterAccess.h"
#include "QgisHostFixture.h"

#include "VTControlSymbolicMapping.h"
#include "VTObjects.h"
#include "VTQgisObjects.h"

#include <qgsabstractproviderconnection.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace VTObjects;
using namespace hosttest;

namespace {

// The schema the test creates from scratch and names in the catalogue setting; initTestCase and
// the update in the test body both build their SQL from it.
const char* const Schema = "team_libraries";

using pgtest::clusterPort;

// True only when psql exited normally with status zero on the database "postgres"; pgtest::psqlRan
// tells this by comparing against its failure marker.
bool psql(const QString& sql) { return pgtest::psqlRan(sql); }

// Makes a SQL string literal by wrapping the text in single quotes without escaping anything, so
// the text must hold no single quote; the XML from libraryOf uses double quotes only.
QString quoted(const QByteArray& text) { return QLatin1Char('\'') + QString::fromUtf8(text) + QLatin1Char('\''); }

// Builds a version 2 qgis_style document with one SimpleFill fill symbol per code, named by that
// code; {"4101", "4102"} gives two symbols, named 4101 and 4102.
QByteArray libraryOf(const QList<QByteArray>& codes)
{
    QByteArray symbols;
    for (const QByteArray& code : codes)
        symbols += "<symbol name=\"" + code + "\" type=\"fill\" alpha=\"1\"><layer class=\"SimpleFill\" pass=\"0\" "
                   "locked=\"0\" enabled=\"1\"><prop k=\"color\" v=\"0,0,255,255\"/></layer></symbol>";
    return "<!DOCTYPE qgis_style>\n<qgis_style version=\"2\"><symbols>" + symbols + "</symbols></qgis_style>";
}

// Scans the libraries registered with the host's style system for an exact name match and skips
// null entries; it returns null when none is registered, which is how the test tells whether the
// panel has lent or withdrawn the library.
GXRefPtr<GXStyleDB> libraryNamed(const QString& name)
{
    for (const GXRefPtr<GXStyleDB>& library : GXStyleSystem::instance.GetStyleDBs()) {
        if (library && library->GetName().toQString() == name)
            return library;
    }
    return nullptr;
}

} // namespace

class tst_QgisTeamLibraries : public QObject
{
    Q_OBJECT

private slots:
    // Lays out the catalogue as its first save would: a schema version row, the templates and
    // style_libraries tables, and a statement-level trigger that calls pg_notify on a channel
    // named after the schema with the table name as payload. It seeds library 'Team' at version 1
    // with symbol 4101, saves a QGIS PostgreSQL connection named "Team database", and lists it as
    // the first catalogue entry.
    void initTestCase()
    {
        // An empty port means the cluster's port file could not be read, and every step after this
        // needs the server.
        QVERIFY(!clusterPort().isEmpty());
        const QString s = QString::fromLatin1(Schema);
        // As the catalogue's own first save makes them (docs/catalogue-schema.md).
        QVERIFY(psql(QStringLiteral(
            "drop schema if exists %1 cascade; create schema %1;"
            "create table %1.catalogue_schema (version integer not null); insert into %1.catalogue_schema values (1);"
            "create table %1.templates (name text primary key, template_name text not null, symbol_db text not null "
            "default '', content text not null, content_md5 text not null, version bigint not null, saved_by text not "
            "null, saved_at timestamptz not null);"
            "create table %1.style_libraries (name text primary key, content text not null, version bigint not null, "
            "saved_by text not null, saved_at timestamptz not null);"
            "create function %1.notify_change() returns trigger language plpgsql as "
            "$$begin perform pg_notify(TG_TABLE_SCHEMA, TG_TABLE_NAME); return null; end$$;"
            "create trigger style_libraries_changed after insert or update or delete or truncate on "
            "%1.style_libraries for each statement execute function %1.notify_change();"
            "insert into %1.style_libraries values ('Team', %2, 1, 'maintainer', now())")
                         .arg(s, quoted(libraryOf({"4101"})))));
        QgsProviderMetadata* metadata = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("postgres"));
        QVERIFY(metadata);
        const std::unique_ptr<QgsAbstractProviderConnection> connection(metadata->createConnection(
            QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=postgres").arg(clusterPort()),
            {{QStringLiteral("saveUsername"), true}}));
        metadata->saveConnection(connection.get(), QStringLiteral("Team database"));
        QSettings settings;
        // One array entry at index 0, of kind postgresql, names the saved connection and the
        // schema; endArray records the array's size.
        settings.beginWriteArray(QStringLiteral("symbolicmapping/catalogues"));
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("kind"), QStringLiteral("postgresql"));
        settings.setValue(QStringLiteral("location"), QStringLiteral("Team database"));
        settings.setValue(QStringLiteral("schema"), s);
        settings.endArray();
    }
    // Removes the whole symbolicmapping group, catalogue list included, so no other run inherits
    // this catalogue.
    void cleanupTestCase() { QSettings().remove(QStringLiteral("symbolicmapping")); }

    // Follows one database library through its life: it is lent only after the panel shows and
    // lists it, read only when a palette first draws from it, refreshed in the open palette when
    // another writer's update fires the trigger, and withdrawn when the panel goes away.
    void databaseLibraryIsLentReadOnFirstNeedAndFollowed()
    {
        auto host = std::make_unique<QgisHostFixture>();
        // The template draws its palette from library "Team" and groups classes 4101 and 4102
        // under "Areas"; at version 1 the library holds only symbol 4101.
        QFile file(QDir(host->templateFolder()).filePath(QStringLiteral("Team.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<template name=\"Team\" symbolDb=\"Team\"><feature code=\"1\" name=\"Areas\" type=\"4\">"
                   "<feature code=\"4101\" name=\"Lake\" type=\"4\"/><feature code=\"4102\" name=\"Pond\" "
                   "type=\"4\"/></feature></template>");
        file.close();
        auto panel = std::make_unique<VTControlSymbolicMapping>(host->provider(), nullptr);
        // The catalogue connects once the panel shows, and lends its
        // libraries when it has listed them.
        QVERIFY(!libraryNamed("Team"));
        panel->show();
        // The listing runs asynchronously after show, so QTRY_VERIFY processes events until the
        // library is registered or the wait times out.
        QTRY_VERIFY(libraryNamed("Team"));
        // A null result would mean the registered library is not the QGIS-backed kind the
        // catalogue lends.
        const auto* lent = dynamic_cast<const GXQgisStyleDB*>(libraryNamed("Team").get());
        QVERIFY(lent);
        // Listed by name only: nothing of it crossed the wire yet.
        QVERIFY(!lent->isRead());
        auto* tree = panel->findChild<QTreeView*>("treeView");
        // Selecting the first top-level node, "Areas", fills the scroll area; the test expects one
        // button while only 4101 has a symbol, and drawing that button is what makes the library
        // read.
        tree->setCurrentIndex(tree->model()->index(0, 0));
        const auto* area = panel->findChild<QScrollArea*>("scrollArea");
        QTRY_COMPARE(area->findChildren<QAbstractButton*>().size(), 1);
        QVERIFY(lent->isRead());

        // A colleague publishes the library with a second symbol.
        QVERIFY(psql(QStringLiteral("update %1.style_libraries set content = %2, version = 2 where name = 'Team'")
                         .arg(QString::fromLatin1(Schema), quoted(libraryOf({"4101", "4102"})))));
        QTRY_COMPARE(area->findChildren<QAbstractButton*>().size(), 2);
        // Fill symbol 4102 exists only in the version 2 content, so finding it proves the lent
        // library now holds the new content.
        QVERIFY(libraryNamed("Team")->FindStyle(GXStyle::ST_FILL, L"4102"));

        // Destroying the panel must unregister the library it lent.
        panel.reset();
        QVERIFY(!libraryNamed("Team"));
    }
};

// The process's exit status is whatever hosttest::runQgisTest returns for this test object.
int main(int argc, char** argv)
{
    tst_QgisTeamLibraries test;
    return hosttest::runQgisTest(argc, argv, &test);
}

#include "tst_qgisteamlibraries.moc"
