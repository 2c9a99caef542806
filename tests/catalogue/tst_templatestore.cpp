/*
 * Exercises the template store and a folder location directly on a temporary folder holding a.xml
 * (Rivers) and b.xml (Roads), written afresh by init before each test because every test of the
 * object shares one folder. The tests check the store's listing and checked entry, its refusal to
 * save over a file changed since it was read, and a polled folder's change notices.
 */
#include "VTFolderLocation.h"
#include "VTTemplateStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the path on success and an empty string when the file cannot be opened; write errors are
// not checked.
QString writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(content);
    return path;
}

QByteArray templateXml(const QByteArray& name, const QByteArray& feature)
{
    return "<template name=\"" + name + "\" symbolDb=\"Lib\"><feature code=\"0100_1\" name=\"" + feature
           + "\"/></template>\n";
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The catalogue without any widget: what a panel and a manager rely on.
class tst_TemplateStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_roads = writeFile(m_dir.filePath("b.xml"), templateXml("Roads", "road"));
        // Truncate makes each test start from these exact contents even after a previous test
        // rewrote the files.
        m_rivers = writeFile(m_dir.filePath("a.xml"), templateXml("Rivers", "river"));
    }

    void scanListsTheFolderByNameWithTheFirstOpen()
    {
        VTTemplateStore store(m_dir.path(), {});
        store.scan();
        QCOMPARE(store.entries(), (QStringList{"Rivers", "Roads"}));
        // The checked entry starts at 0, the first entry in the listing, which is a.xml.
        QCOMPARE(store.checkedEntry(), 0);
        QCOMPARE(store.checkedLocator(), m_rivers);
        QCOMPARE(store.checkedHeader().symbolDb, QString("Lib"));
    }

    void saveRefusesAFileChangedSinceItWasOpened()
    {
        VTTemplateStore store(m_dir.path(), {});
        store.scan();
        QSignalSpy reopened(&store, &VTTemplateStore::checkedTemplateSaved);
        QStandardItemModel model;
        QByteArray opened;
        // The version of the bytes read is stored in opened and passed to each save below.
        QCOMPARE(store.read(&model, m_rivers, false, nullptr, &opened).name, QString("Rivers"));

        const QByteArray colleagues = templateXml("Rivers", "canal");
        // Writing behind the store's back makes the version in opened stale.
        writeFile(m_rivers, colleagues);
        // A folder's file is written before save returns, as the user's
        // own folder always was.
        std::optional<VTResult> told;
        store.save(&model, TemplateInfo{"Rivers", "Lib"}, m_rivers, opened, [&told](const VTResult& r) { told = r; });
        QVERIFY(told);
        QCOMPARE(told->kind, VTResult::Conflict);
        QVERIFY2(told->reason.contains("changed"), qPrintable(told->reason));
        // The refused save left the other writer's bytes in place and sent no saved signal.
        QCOMPARE(contentOf(m_rivers), colleagues);
        QCOMPARE(reopened.count(), 0);

        // Read again, the same edit goes through and the open template's views hear of it.
        store.read(&model, m_rivers, false, nullptr, &opened);
        told.reset();
        store.save(&model, TemplateInfo{"Canals", "Lib"}, m_rivers, opened, [&told](const VTResult& r) { told = r; });
        QVERIFY(told && told->done());
        QCOMPARE(reopened.count(), 1);
        // Renaming the header to Canals renames the listed entry; the file keeps its locator.
        QCOMPARE(store.entries(), (QStringList{"Canals", "Roads"}));
        // After a save the store's recorded version is the file's version on disk.
        QCOMPARE(store.seenVersion(m_rivers), std::optional<QByteArray>(VTTemplateStore::versionOf(m_rivers)));
    }

    // On a network share the file system's notices miss other machines'
    // saves; the slow look at names, sizes and times does not.
    void aPolledFolderTellsOfChangesWithoutTheFileSystemsNotices()
    {
        VTFolderLocation folder(m_dir.path());
        QSignalSpy changed(&folder, &VTCatalogueLocation::changed);
        // Polls every 20 ms; with nothing changed, 100 ms of polling must report nothing.
        folder.pollEvery(20);
        QTest::qWait(100);
        QCOMPARE(changed.count(), 0);
        writeFile(m_dir.filePath("c.xml"), templateXml("Canals", "canal"));
        QTRY_COMPARE(changed.count(), 1);
        // The new content is longer, so the file's size changes as well as its contents.
        writeFile(m_roads, templateXml("Roads", "a longer road"));
        QTRY_COMPARE(changed.count(), 2);
        // The temporary folder is local.
        QVERIFY(!VTFolderLocation::onNetworkFileSystem(m_dir.path()));
    }

private:
    QTemporaryDir m_dir;
    QString m_roads;
    QString m_rivers;
};

QTEST_MAIN(tst_TemplateStore)
#include "tst_templatestore.moc"
