// The catalogue's locations through what every location offers, without a
// panel: one table of cases, run against a folder and against a schema of a
// throwaway PostgreSQL cluster (tools/pgcluster.sh, started by CTest).
#include "PgClusterAccess.h"
#include "LocationCalls.h"
#include "VTFolderLocation.h"
#include "VTPgCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <unistd.h>

using Outcome = VTCatalogueLocation::Outcome;
using pgtest::clusterPort;
using pgtest::psql;

namespace {

// Created afresh in initTestCase and dropped with its sessions in cleanupTestCase; each test uses
// its own schema inside it.
const QString Database = QStringLiteral("locations");
// Roles are the cluster's, shared with the panels' tests: names of our own.
const QString Colleague = QStringLiteral("location_colleague");
const QString Reader = QStringLiteral("location_reader");

// The exact bytes matter: loads are compared with them byte for byte, so a location must hand back
// content unchanged.
QByteArray templateXml(const QByteArray& name, const QByteArray& feature)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"" + name
           + "\" symbolDb=\"\"><feature code=\"0100_1\" name=\"" + feature + "\" type=\"1\"/></template>\n";
}

// What a scan lists once the location can be read (a database location
// first lists itself in the background).
QList<VTCatalogueLocation::Found> scanned(VTCatalogueLocation& location)
{
    // scan() gives nothing until the location can be read, so it is polled for up to ten seconds.
    std::optional<QList<VTCatalogueLocation::Found>> found;
    if (!QTest::qWaitFor([&] { return (found = location.scan()).has_value(); }, 10000))
        qWarning("%s cannot be read", qPrintable(location.label()));
    // After a timeout the list is empty, so the comparisons that follow fail instead of
    // dereferencing a missing value.
    return found.value_or(QList<VTCatalogueLocation::Found>());
}

QStringList namesOf(const QList<VTCatalogueLocation::Found>& found)
{
    QStringList names;
    for (const VTCatalogueLocation::Found& entry : found)
        names << entry.header.name;
    return names;
}

} // namespace

class tst_CatalogueLocations : public QObject
{
    Q_OBJECT

private slots:
    // Leftovers of an aborted run are dropped first; with (force) ends sessions that would block
    // the drop. The colleague is a superuser so it can write into any schema, while the reader
    // gets only what a test grants it.
    void initTestCase()
    {
        QVERIFY2(!clusterPort().isEmpty(), "no PostgreSQL cluster: run the test through ctest");
        psql("postgres", "drop database if exists " + Database + " with (force)");
        QVERIFY(pgtest::psqlRan("drop role if exists " + Colleague + "; drop role if exists " + Reader));
        QCOMPARE(psql("postgres", "create database " + Database), QStringList());
        QVERIFY(pgtest::psqlRan("create role " + Colleague + " login superuser; create role " + Reader + " login"));
    }
    // Results are not checked here; a failure only leaves objects that the next initTestCase
    // drops.
    void cleanupTestCase()
    {
        psql("postgres", "drop database if exists " + Database + " with (force)");
        pgtest::psqlRan("drop role if exists " + Colleague + "; drop role if exists " + Reader);
    }
    void init()
    {
        // A fresh folder per test, so the folder kind never sees a previous test's entries.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // The counter makes a new schema per test within the same database, so each database
        // location starts with no tables. The name contains spaces, which is why the grants below
        // quote it.
        m_schema = QStringLiteral("team catalogue %1").arg(++m_count);
    }
    void cleanup()
    {
        // Write permission (and, as root, the immutable flag) must be restored before the folder
        // is destroyed, or it cannot be removed.
        setFolderWritable(true);
        m_folder.reset();
    }

    void scanListsTheEntriesInNameOrderWithTheirHeaders_data() { kinds(); }
    void scanListsTheEntriesInNameOrderWithTheirHeaders()
    {
        QFETCH(QString, kind);
        QVERIFY(seed(kind));
        const auto location = open(kind);
        const QList<VTCatalogueLocation::Found> found = scanned(*location);
        // seed stores b before a, yet a (Rivers) is listed first. With anotherWritersStoreIsTold
        // listing a, b, c as Rivers, Roads, Canals, the order follows the locators, not the
        // headers.
        QCOMPARE(namesOf(found), (QStringList{"Rivers", "Roads"}));
        QCOMPARE(found.at(0).locator, location->newLocator("a"));
        QCOMPARE(found.at(1).locator, location->newLocator("b"));
        for (const VTCatalogueLocation::Found& entry : found)
            QVERIFY(location->owns(entry.locator));
        // A locator made by a location of the other kind is not owned, even for the same name "a".
        QVERIFY(!location->owns(open(kind == "folder" ? "postgresql" : "folder")->newLocator("a")));
        QVERIFY(location->whyReadOnly().isEmpty());
    }

    void loadGivesTheContentAndItsVersion_data() { kinds(); }
    void loadGivesTheContentAndItsVersion()
    {
        QFETCH(QString, kind);
        QVERIFY(seed(kind));
        const auto location = open(kind);
        scanned(*location);
        const Outcome loaded = location->load(location->newLocator("a"));
        QVERIFY2(loaded.done(), qPrintable(loaded.reason));
        QCOMPARE(loaded.content, templateXml("Rivers", "river"));
        QVERIFY(!loaded.version.isNull());
        QCOMPARE(location->versionOf(location->newLocator("a")), loaded.version);

        // An entry that was never stored is refused with a reason, not treated as empty, and has a
        // null version.
        const Outcome missing = location->load(location->newLocator("none"));
        QCOMPARE(missing.kind, Outcome::Refused);
        QVERIFY(!missing.reason.isEmpty());
        QVERIFY(location->versionOf(location->newLocator("none")).isNull());
    }

    // A save goes through only onto what its writer read; anyone else's
    // save since is refused as a conflict that says who made it.
    void storeWritesOnlyOverTheVersionItExpects_data() { kinds(); }
    void storeWritesOnlyOverTheVersionItExpects()
    {
        QFETCH(QString, kind);
        QVERIFY(seed(kind));
        const auto mine = open(kind);
        const auto colleagues = open(kind, Colleague);
        scanned(*mine);
        const QString rivers = mine->newLocator("a");
        // The version read here is what the first store must expect for its write to go through.
        const QByteArray read = mine->load(rivers).version;

        const Outcome written = storeNow(*mine, rivers, templateXml("Rivers", "canal"), {"Rivers", ""}, read);
        QVERIFY2(written.done(), qPrintable(written.reason));
        QVERIFY(!written.version.isNull() && written.version != read);
        QCOMPARE(mine->load(rivers).content, templateXml("Rivers", "canal"));
        QCOMPARE(mine->load(rivers).version, written.version);

        // The colleague writes over the version it read itself, which is the one mine just wrote.
        const Outcome theirs = storeNow(*colleagues, rivers, templateXml("Rivers", "brook"), {"Rivers", ""},
                                                 colleagues->load(rivers).version);
        QVERIFY2(theirs.done(), qPrintable(theirs.reason));
        // mine still expects its own earlier write, which the colleague's store has replaced, so
        // it is a conflict whose reason names the colleague's role or the file's owner.
        const Outcome stale = storeNow(*mine, rivers, templateXml("Rivers", "lake"), {"Rivers", ""}, written.version);
        QCOMPARE(stale.kind, Outcome::Conflict);
        QVERIFY2(stale.reason.contains("by " + writerName(kind, rivers)), qPrintable(stale.reason));
        // A new entry never takes over one of its name.
        QCOMPARE(storeNow(*mine, rivers, templateXml("Rivers", "pond"), {"Rivers", ""}, QByteArray()).kind,
                 Outcome::Conflict);
        // Neither refused store changed the content: the colleague's write is what remains.
        QCOMPARE(mine->load(rivers).content, templateXml("Rivers", "brook"));

        // An empty expected version over a free name creates the entry; on the database kind it
        // goes into the tables seed created.
        const Outcome made = storeNow(*mine, mine->newLocator("c"), templateXml("Canals", "canal"), {"Canals", ""},
                                         QByteArray());
        QVERIFY2(made.done(), qPrintable(made.reason));
        QCOMPARE(mine->load(mine->newLocator("c")).content, templateXml("Canals", "canal"));
    }

    void aReadOnlyLocationRefusesAStoreAndSaysWhy_data() { kinds(); }
    void aReadOnlyLocationRefusesAStoreAndSaysWhy()
    {
        QFETCH(QString, kind);
        QVERIFY(seed(kind));
        // A folder is made read-only for its owner. The reader role gets only usage and select, so
        // a database location sees the entries but cannot write them.
        if (kind == "folder")
            QVERIFY(setFolderWritable(false));
        else
            QCOMPARE(psql(Database, QString("grant usage on schema \"%1\" to %2; grant select on all tables in "
                                            "schema \"%1\" to %2")
                                        .arg(m_schema, Reader)),
                     QStringList());
        const auto location = open(kind, Reader);
        scanned(*location);
        QVERIFY(!location->whyReadOnly().isEmpty());
        const QString rivers = location->newLocator("a");
        const Outcome loaded = location->load(rivers);
        QVERIFY2(loaded.done(), qPrintable(loaded.reason));

        const Outcome refused = storeNow(*location, rivers, templateXml("Rivers", "canal"), {"Rivers", ""},
                                                loaded.version);
        QCOMPARE(refused.kind, Outcome::Refused);
        QVERIFY(!refused.reason.isEmpty());
        const Outcome made = storeNow(*location, location->newLocator("c"), templateXml("Canals", "canal"),
                                             {"Canals", ""}, QByteArray());
        // Creating a new entry is refused as well, not only overwriting one.
        QCOMPARE(made.kind, Outcome::Refused);
        QVERIFY(!made.reason.isEmpty());
        QCOMPARE(location->load(rivers).content, templateXml("Rivers", "river"));
        // After both refusals the listing and the content are as seeded.
        QCOMPARE(namesOf(scanned(*location)), (QStringList{"Rivers", "Roads"}));
    }

    // A database entry goes for everyone, and only as it was read; a file is
    // the user's and stays, only its listing goes.
    void removeTakesTheEntryAsTheLocationKeepsIt_data() { kinds(); }
    void removeTakesTheEntryAsTheLocationKeepsIt()
    {
        QFETCH(QString, kind);
        QVERIFY(seed(kind));
        const auto location = open(kind);
        scanned(*location);
        const QString rivers = location->newLocator("a");
        const QByteArray read = location->load(rivers).version;
        // Only a location that removes entries checks the expected version: "1" is not the version
        // read, so the removal is a conflict that reports the current version.
        if (location->removesEntries()) {
            const Outcome stale = removeNow(*location, rivers, "1");
            QCOMPARE(stale.kind, Outcome::Conflict);
            QCOMPARE(stale.version, read);
        }
        const Outcome removed = removeNow(*location, rivers, read);
        QVERIFY2(removed.done(), qPrintable(removed.reason));
        // A removed database entry loses its version; a file keeps its version because only its
        // listing goes.
        QCOMPARE(location->versionOf(rivers).isNull(), location->removesEntries());
        QCOMPARE(namesOf(scanned(*location)),
                 location->removesEntries() ? QStringList{"Roads"} : (QStringList{"Rivers", "Roads"}));
        // A file's entry can still be loaded after removal, since the file stays on disk.
        QCOMPARE(location->load(rivers).done(), !location->removesEntries());
    }

    // The answer comes on the location's own thread; a location that waits
    // on a server lets its caller go on meanwhile.
    void loadLaterTellsOnTheGuiThread_data() { kinds(); }
    void loadLaterTellsOnTheGuiThread()
    {
        QFETCH(QString, kind);
        QVERIFY(seed(kind));
        const auto location = open(kind);
        scanned(*location);
        std::optional<Outcome> told;
        QThread* toldOn = nullptr;
        location->loadLater(location->newLocator("b"), [&](const Outcome& outcome) {
            told = outcome;
            toldOn = QThread::currentThread();
        });
        // A location that does not answer later calls back before loadLater returns; one that does
        // answers only while events are processed in QTRY_VERIFY.
        QCOMPARE(told.has_value(), !location->answersLater());
        QTRY_VERIFY(told.has_value());
        QCOMPARE(toldOn, QCoreApplication::instance()->thread());
        QVERIFY2(told->done(), qPrintable(told->reason));
        QCOMPARE(told->content, templateXml("Roads", "road"));
        QCOMPARE(told->version, location->versionOf(location->newLocator("b")));
    }

    void anotherWritersStoreIsTold_data() { kinds(); }
    void anotherWritersStoreIsTold()
    {
        QFETCH(QString, kind);
        QVERIFY(seed(kind));
        const auto location = open(kind);
        scanned(*location);
        // Watching starts before the colleague's location exists, so the change must come from
        // outside this instance.
        location->watch();
        QSignalSpy changed(location.get(), &VTCatalogueLocation::changed);
        const auto colleagues = open(kind, Colleague);
        scanned(*colleagues);
        const Outcome made = storeNow(*colleagues, colleagues->newLocator("c"), templateXml("Canals", "canal"),
                                               {"Canals", ""}, QByteArray());
        QVERIFY2(made.done(), qPrintable(made.reason));
        // At least one notice is required; a location may send several for one store.
        QTRY_VERIFY(changed.count() >= 1);
        QCOMPARE(namesOf(scanned(*location)), (QStringList{"Rivers", "Roads", "Canals"}));
        // The version seen through the watching location equals the one the colleague's store
        // returned.
        QCOMPARE(location->versionOf(location->newLocator("c")), made.version);
    }

private:
    // Each data-driven test runs once with the folder kind and once with the PostgreSQL kind.
    static void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    // A location of that kind as the role sees it; a folder's roles are all
    // the same user, whom the folder's permissions tell what he may.
    std::unique_ptr<VTCatalogueLocation> open(const QString& kind, const QString& role = QStringLiteral("postgres"))
    {
        // The role is ignored for a folder, so every caller gets an equal view of m_folder.
        if (kind == QLatin1String("folder"))
            return std::make_unique<VTFolderLocation>(m_folder->path());
        // Connects to the local cluster on the port CTest provides, as the given role, to this
        // test's schema.
        return std::make_unique<VTPgCatalogue>(
            "team", QMap<QString, QString>{{"host", "127.0.0.1"}, {"port", clusterPort()}, {"dbname", Database},
                                           {"user", role}},
            m_schema);
    }

    // "a" holds Rivers, "b" Roads, stored through a location of that kind
    // (the first store makes a catalogue's tables).
    bool seed(const QString& kind)
    {
        // Stores go through a location of its own kind, which is released when seeding ends.
        const auto location = open(kind);
        const auto store = [&location](const QString& name, const QByteArray& header, const QByteArray& feature) {
            const Outcome stored = storeNow(*location, location->newLocator(name), templateXml(header, feature),
                                                   {QString::fromLatin1(header), ""}, QByteArray());
            if (!stored.done())
                qWarning("seeding %s failed: %s", qPrintable(name), qPrintable(stored.reason));
            return stored.done();
        };
        // The && stops at the first failed store, whose reason has already been logged.
        return store("b", "Roads", "road") && store("a", "Rivers", "river");
    }

    // Who a conflict names as the last writer: a file's owner, a
    // database entry's role.
    static QString writerName(const QString& kind, const QString& locator)
    {
        // For a folder the locator is a file path, whose owner is the running user.
        return kind == QLatin1String("folder") ? QFileInfo(locator).owner() : Colleague;
    }

    // As root, permissions stop no writes: the folder is made immutable too
    // (last, since an immutable folder's permissions stay as they are).
    bool setFolderWritable(bool writable)
    {
        // Returns true when the folder is gone, so cleanup needs no check.
        if (!m_folder)
            return true;
        const QString path = m_folder->path();
        const bool root = geteuid() == 0;
        // Making it writable lifts the immutable flag first, since permissions cannot be changed
        // on an immutable folder.
        if (writable && root && QProcess::execute("chattr", {"-i", path}) != 0)
            return false;
        // Read and search stay in both directions; only the owner's write bit changes.
        QFile::Permissions permissions = QFile::ReadOwner | QFile::ExeOwner;
        if (writable)
            permissions |= QFile::WriteOwner;
        if (!QFile::setPermissions(path, permissions))
            return false;
        // Making it read-only as root sets the immutable flag last, once the permissions are
        // already in place.
        return writable || !root || QProcess::execute("chattr", {"+i", path}) == 0;
    }

    // Only grows, so schema names within one run never repeat.
    int m_count = 0;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_schema;
};

QTEST_MAIN(tst_CatalogueLocations)
#include "tst_cataloguelocations.moc"
