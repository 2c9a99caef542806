// What hostile files in the user's profile folders do to the QGIS host and
// the panel over it: each is skipped with a reason naming it, nothing waits
// on it, and the good files beside it still load. CTest's time limit turns a
// freeze into a failure.

#include "QgisHostFixture.h"

#include "VTControlSymbolicMapping.h"
#include "VTObjects.h"
#include "VTQgisHost.h"
#include "VTQgisStyleFolder.h"
#include "VTStyleLibraryXml.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

using namespace VTObjects;
using namespace hosttest;

namespace {

const QByteArray StyleHead = "<!DOCTYPE qgis_style>\n<qgis_style version=\"2\">";

QByteArray fillSymbol(const char* name, const char* layerClass)
{
    // Red fill symbol with one layer of the given class; passing a class QGIS does not know, such
    // as "NoSuchLayer", gives a symbol QGIS cannot fully build.
    return QByteArray("<symbol name=\"") + name + "\" type=\"fill\" alpha=\"1\"><layer class=\"" + layerClass
           + "\" pass=\"0\" locked=\"0\" enabled=\"1\"><prop k=\"color\" v=\"255,0,0,255\"/></layer></symbol>";
}

// For a depth of 40000 this gives 40000 opening <symbols> tags, then 40000 closing ones, inside a
// proper root: the file is well-formed, and its only fault is its depth, which the expected
// reasons say passes 256 levels.
QByteArray nested(int depth)
{
    return StyleHead + QByteArray("<symbols>").repeated(depth) + QByteArray("</symbols>").repeated(depth)
           + "</qgis_style>";
}

void write(const QString& path, const QByteArray& content)
{
    // QVERIFY returns from this helper only: a failed open is recorded as a failure, but the
    // calling test goes on. The file is closed when QFile leaves scope.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A named pipe with nothing ever writing to it: opening it for reading
// would wait for good.
QString makePipe(const QString& path)
{
    // A failure only gives a warning. The path is returned either way, so a call can sit inside
    // QFile::link.
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        qWarning("mkfifo %s failed", qPrintable(path));
    return path;
}

// Puts the path in quotes with native separators, the form in which the host's log lines name
// files.
QString logged(const QString& path) { return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"'); }

GXRefPtr<GXStyleDB> libraryNamed(const QString& name)
{
    // Linear search by name. It returns null when no registered library has that name, which is
    // how the tests see that a skipped library has been dropped.
    for (const GXRefPtr<GXStyleDB>& library : GXStyleSystem::instance.GetStyleDBs()) {
        if (library && library->GetName().toQString() == name)
            return library;
    }
    return nullptr;
}

QByteArray libraryOf(const QByteArray& symbols)
{
    return StyleHead + "<symbols>" + symbols + "</symbols></qgis_style>";
}

QStringList skippedFiles()
{
    QStringList files;
    // Keeps only the file or source names and drops the reasons, in the order GetSkippedStyleDBs
    // gives them.
    for (const auto& [file, reason] : GXStyleSystem::instance.GetSkippedStyleDBs())
        files << file.toQString();
    return files;
}

} // namespace

class tst_QgisProfileFolders : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each test and each data row, so every row gets a new host fixture and a new
        // log capture.
        m_host = std::make_unique<QgisHostFixture>();
        m_log = std::make_unique<LibraryLog>();
    }
    void cleanup()
    {
        // Tears down in reverse order of use: the panel, built from the host's provider, goes
        // first, then the log, then the host.
        m_panel.reset();
        m_log.reset();
        m_host.reset();
    }

    void hostileStyleLibraryIsSkippedAndTheRestLoad_data()
    {
        // Each row gives the content, how to place it ("kind") and a fragment the logged skip
        // reason must contain. Rows that are not "file" carry empty content and are placed by kind
        // alone.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QByteArray none;
        QTest::newRow("nested 40,000 levels") << nested(40000) << "file" << "nest deeper than 256 levels";
        // The head, an opening <symbols> and one symbol, cut to their first 120 bytes, stop
        // partway through the symbol with no closing tags.
        QTest::newRow("truncated") << (StyleHead + "<symbols>" + fillSymbol("1", "SimpleFill")).left(120) << "file"
                                   << "Premature end of document";
        // Entity a is 1000 characters and b is 1000 references to a, so each &b; expands to
        // 1,000,000 characters, and the five in the name to 5,000,000.
        QTest::newRow("entity bomb")
            << QByteArray("<!DOCTYPE qgis_style [<!ENTITY a \"" + QByteArray(1000, 'a') + "\">"
                          + "<!ENTITY b \"" + QByteArray("&a;").repeated(1000) + "\">]>"
                          + "<qgis_style version=\"2\"><symbols><symbol name=\"&b;&b;&b;&b;&b;\"/></symbols>"
                          + "</qgis_style>")
            << "file" << "references to entities";
        QTest::newRow("another root") << QByteArray("<template name=\"T\"/>") << "file" << "not \"qgis_style\"";
        // Well-formed and with the right root, so this row can only fail when QGIS itself reads
        // the file.
        QTest::newRow("QGIS cannot read it") << QByteArray("<!DOCTYPE qgis_style>\n<qgis_style version=\"7\"/>")
                                             << "file" << "QGIS cannot read it: Unknown style file version: 7";
        // placeHostileFile gives this row its size by resizing, so no content is needed.
        QTest::newRow("larger than the limit") << none << "sparse" << "more than the 67108864";
        QTest::newRow("named pipe") << none << "pipe" << "it is a named pipe, not a regular file";
        // The link itself is a regular directory entry; the reason must come from the pipe it
        // points to.
        QTest::newRow("link to a named pipe") << none << "link to pipe" << "it is a named pipe, not a regular file";
        QTest::newRow("folder") << none << "folder" << "it is a folder, not a regular file";
    }

    void hostileStyleLibraryIsSkippedAndTheRestLoad()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QDir styles(VTQgisHost::styleFolder());
        const QString path = styles.filePath("Bad.xml");
        // Bad.xml is placed before the good library is added, so both sit in the style folder
        // together.
        placeHostileFile(path, content, kind);

        m_host->addLibrary("Symbols", {{2, "3101", Qt::red}});
        // QGIS's start takes the libraries' names only; the files are judged
        // when a palette or an activation first asks them for a symbol.
        QCOMPARE(int(GXStyleSystem::instance.GetStyleDBs().size()), 2);
        // Nothing has been read yet, so nothing is skipped or logged yet.
        QVERIFY(skippedFiles().isEmpty());
        QVERIFY(m_log->linesWith({"Style library "}).isEmpty());
        // A lookup in each library forces its read. That read is where the bad file is judged and
        // taken out of the list.
        for (const GXRefPtr<GXStyleDB>& library : GXStyleSystem::instance.GetStyleDBs())
            library->FindStyle(GXStyle::ST_FILL, L"3101");

        // Copied after the reads: only "Symbols" is left.
        const std::vector<GXRefPtr<GXStyleDB>> loaded = GXStyleSystem::instance.GetStyleDBs();
        QCOMPARE(int(loaded.size()), 1);
        QCOMPARE(loaded.front()->GetName().toQString(), QStringLiteral("Symbols"));
        QVERIFY(loaded.front()->FindStyle(GXStyle::ST_FILL, L"3101"));
        QCOMPARE(skippedFiles(), QStringList{path});
        const QStringList lines = m_log->linesWith({"Style library " + logged(path) + " is skipped: ", reason});
        // Exactly one line must hold both the prefix and the reason; a file judged twice would log
        // twice. On failure the whole log is printed.
        QVERIFY2(lines.size() == 1, qPrintable(m_log->lines().join('\n')));
    }

    // Named when the library is first used, whether or not they are asked for.
    void symbolsQgisCannotMakeAreNamed()
    {
        const QString path = QDir(VTQgisHost::styleFolder()).filePath("Mixed.xml");
        // Symbol 9997 keeps its SimpleFill layer and gains a layer of an unknown class, so it can
        // only be half built.
        const QByteArray half = fillSymbol("9997", "SimpleFill").replace(
            "</symbol>", "<layer class=\"NoSuchLayer\" pass=\"0\" locked=\"0\" enabled=\"1\"/></symbol>");
        // Four symbols: 1101 is good, 9999 has only an unknown layer class, 9998 has no layers at
        // all, and 9997 is the half one above.
        write(path, StyleHead + "<symbols>" + fillSymbol("1101", "SimpleFill") + fillSymbol("9999", "NoSuchLayer")
                        + "<symbol name=\"9998\" type=\"fill\" alpha=\"1\"/>" + half + "</symbols></qgis_style>");
        // Returns 1, the one library registered by name; nothing is parsed yet.
        QCOMPARE(m_host->host()->loadStyleLibraries(VTQgisHost::styleFolder()), 1);
        const GXRefPtr<GXStyleDB> library = GXStyleSystem::instance.GetStyleDBs().front();
        // Asking for the good symbol reads the whole file, which is why the three faulty ones are
        // named although none of them is asked for.
        QVERIFY(library->FindStyle(GXStyle::ST_FILL, L"1101"));
        // 9999 and 9998 are skipped outright; 9997 is kept but reported as lacking the layers of
        // the unknown class.
        const QStringList expected[] = {
            {"Symbol \"9999\" of style library " + logged(path) + " is skipped: ", "\"NoSuchLayer\""},
            {"Symbol \"9998\" of style library " + logged(path) + " is skipped: QGIS cannot make a symbol of it"},
            {"Symbol \"9997\" of style library " + logged(path) + " lacks its symbol layers of classes",
             "\"NoSuchLayer\""}};
        for (const QStringList& parts : expected)
            QVERIFY2(m_log->linesWith(parts).size() == 1, qPrintable(m_log->lines().join('\n')));
        QVERIFY(!library->FindStyle(GXStyle::ST_FILL, L"9999"));
        QVERIFY(!library->FindStyle(GXStyle::ST_FILL, L"9998"));
        // The half symbol is still offered, built from its one good layer.
        QVERIFY(library->FindStyle(GXStyle::ST_FILL, L"9997"));
        // Three "Symbol" lines in all, and none mentions the good symbol.
        QCOMPARE(m_log->linesWith({"Symbol \""}).size(), 3);
        QVERIFY(m_log->linesWith({"\"1101\""}).isEmpty());
    }

    void emptyPaletteNamesTheLibraryAndTheSkippedFiles()
    {
        // The bad file is named Symbols.xml, so the template's symbolDb="Symbols" points at a
        // library that gets skipped.
        const QString bad = QDir(VTQgisHost::styleFolder()).filePath("Symbols.xml");
        write(bad, nested(40000));
        m_host->host()->loadStyleLibraries(VTQgisHost::styleFolder());
        openPanel("<?xml version=\"1.0\" encoding=\"UTF-8\"?><template name=\"Qgis\" symbolDb=\"Symbols\">"
                  "<feature code=\"1\" name=\"Areas\" type=\"4\"><feature code=\"3101\" name=\"Lake\" type=\"4\"/>"
                  "</feature></template>");
        auto* tree = m_panel->findChild<QTreeView*>("treeView");
        // Selecting the first row, "Areas", makes the palette ask for symbols; that triggers the
        // read and the refusal.
        tree->setCurrentIndex(tree->model()->index(0, 0));
        // One line must name the feature, the missing library, and the skipped file with its
        // reason.
        const QStringList lines = m_log->linesWith({"Symbol palette of \"1[Areas]\" stays empty: ",
                                                    "no symbol library named \"Symbols\"",
                                                    logged(bad) + " (elements nest deeper than 256 levels"});
        QVERIFY2(lines.size() == 1, qPrintable(m_log->lines().join('\n')));
    }

    // While QGIS runs, the style folder is followed: files added, changed and
    // removed are taken up without a restart, and the open palette shows it.
    void styleFolderIsFollowed()
    {
        const QString path = QDir(VTQgisHost::styleFolder()).filePath("Added.xml");
        m_host->addLibrary("Symbols", {{2, "3101", Qt::red}});
        const GXRefPtr<GXStyleDB> symbols = libraryNamed("Symbols");
        QVERIFY(symbols->FindStyle(GXStyle::ST_FILL, L"3101"));
        // The template's symbolDb "Added" names a library that does not exist yet.
        openPanel("<template name=\"Qgis\" symbolDb=\"Added\"><feature code=\"1\" name=\"Areas\" type=\"4\">"
                  "<feature code=\"4101\" name=\"Lake\" type=\"4\"/></feature></template>");
        auto* tree = m_panel->findChild<QTreeView*>("treeView");
        tree->setCurrentIndex(tree->model()->index(0, 0));
        const auto* area = m_panel->findChild<QScrollArea*>("scrollArea");
        // With no such library the palette has no symbol buttons.
        QVERIFY(area->findChildren<QAbstractButton*>().isEmpty());
        // The spy counts folder changes; the connection makes the panel reload its palette on each
        // one.
        QSignalSpy changed(m_host->host()->styleLibraries(), &VTQgisStyleFolder::librariesChanged);
        connect(m_host->host()->styleLibraries(), &VTQgisStyleFolder::librariesChanged, m_panel.get(),
                &VTControlSymbolicMapping::reloadPalette);

        // Adding the file is the first change.
        write(path, libraryOf(fillSymbol("4101", "SimpleFill")));
        // QTRY_COMPARE runs the event loop until the change is reported or the default timeout
        // ends.
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(libraryNamed("Added")->FindStyle(GXStyle::ST_FILL, L"4101"));
        // The reloaded palette shows one button, for 4101.
        QTRY_COMPARE(area->findChildren<QAbstractButton*>().size(), 1);
        // The library that did not change keeps what it has read.
        QCOMPARE(libraryNamed("Symbols").get(), symbols.get());

        // Rewriting the file so it nests too deep is the second change.
        write(path, nested(40000));
        QTRY_COMPARE(changed.count(), 2);
        // The palette asked the new file for its symbols and it was refused.
        QCOMPARE(area->findChildren<QAbstractButton*>().size(), 0);
        // The new file is refused when the palette reads it, so the library is dropped and is
        // listed as skipped.
        QVERIFY(!libraryNamed("Added"));
        QCOMPARE(skippedFiles(), QStringList{path});
        QCOMPARE(m_log->linesWith({"Style library " + logged(path) + " is skipped: ", "nest deeper"}).size(), 1);

        // Removing the file is the third change: its skip entry goes with it, and "Symbols" is
        // still the same object.
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE(changed.count(), 3);
        QVERIFY(!libraryNamed("Added"));
        QVERIFY(skippedFiles().isEmpty());
        QCOMPARE(libraryNamed("Symbols").get(), symbols.get());
    }

    // A library kept elsewhere comes through a loader, called on first need,
    // and passes the same check as a file; it outlives changes of the folder.
    void loadedLibraryIsCheckedOnFirstNeed()
    {
        // The folder is empty here, so no file libraries are registered.
        QCOMPARE(m_host->host()->loadStyleLibraries(VTQgisHost::styleFolder()), 0);
        // Counts calls to the loader of "Kept", to show that it runs lazily and only once.
        int calls = 0;
        m_host->host()->addStyleLibrary("Kept", [&calls](QString*) {
            ++calls;
            return libraryOf(fillSymbol("5101", "SimpleFill"));
        });
        // A loader reports failure by setting *error and returning empty bytes. The third
        // argument, "db:Unreachable", is the name the skip list and the log use.
        const auto unreachable = [](QString* error) {
            *error = "the server is down";
            return QByteArray();
        };
        m_host->host()->addStyleLibrary("Unreachable", unreachable, "db:Unreachable");
        // With no third argument, the skip list and the log name this library "Deep".
        m_host->host()->addStyleLibrary("Deep", [](QString*) { return nested(40000); });
        QCOMPARE(calls, 0);
        // A file is added and the folder refreshed by hand after the loaders are registered; the
        // loaded libraries must survive that refresh.
        write(QDir(VTQgisHost::styleFolder()).filePath("Later.xml"), libraryOf(fillSymbol("5102", "SimpleFill")));
        m_host->host()->styleLibraries()->refresh();

        QVERIFY(libraryNamed("Kept")->FindStyle(GXStyle::ST_FILL, L"5101"));
        QVERIFY(libraryNamed("Later")->FindStyle(GXStyle::ST_FILL, L"5102"));
        // One call in all, despite the refresh and the lookup.
        QCOMPARE(calls, 1);
        // Each name is looked up while still unread, so it is still listed; FindStyle is what runs
        // the failing load and drops it.
        for (const char* name : {"Unreachable", "Deep"})
            QVERIFY(!libraryNamed(name)->FindStyle(GXStyle::ST_FILL, L"5101"));
        // Loaded libraries that fail show up in the skip list under their given names, beside any
        // files.
        QCOMPARE(skippedFiles(), (QStringList{"db:Unreachable", "Deep"}));
        QCOMPARE(m_log->linesWith({"Style library \"db:Unreachable\" is skipped: it cannot be loaded: the server is "
                                   "down"}).size(), 1);
        QCOMPARE(m_log->linesWith({"Style library \"Deep\" is skipped: ", "nest deeper"}).size(), 1);
    }

    void templateScanSkipsWhatIsNotARegularFile()
    {
        const QDir folder(m_host->templateFolder());
        // The pipe lies outside the template folder, and only a link to it sits inside.
        const QString pipe = makePipe(QDir(m_host->dir()).filePath("pipe"));
        QVERIFY(QFile::link(pipe, folder.filePath("a_link.xml")));
        makePipe(folder.filePath("b_pipe.xml"));
        // A folder whose name ends in .xml, so the name alone does not rule it out.
        QVERIFY(folder.mkdir("c_folder.xml"));
        openPanel("<template name=\"Good\" symbolDb=\"\"><feature code=\"1\" name=\"One\" type=\"1\"/></template>");

        const QStandardItemModel* model = m_panel->findChild<QStandardItemModel*>();
        // The good template still loads beside the three bad entries.
        QCOMPARE(model->item(0)->text(), QStringLiteral("1[One]"));
        // The link is reported as a named pipe because its target is what gets judged.
        const QStringList expected{"a_link.xml\": it is a named pipe", "b_pipe.xml\": it is a named pipe",
                                   "c_folder.xml\": it is a folder"};
        for (const QString& part : expected)
            QVERIFY2(m_log->linesWith({"Template folder scan skips ", part}).size() == 1,
                     qPrintable(m_log->lines().join('\n')));
    }

private:
    void placeHostileFile(const QString& path, const QByteArray& content, const QString& kind)
    {
        if (kind == QLatin1String("file")) {
            write(path, content);
        } else if (kind == QLatin1String("sparse")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing extends the empty file to one byte past StyleLibrarySizeLimit without
            // writing content, so the size check alone has to reject it.
            QVERIFY(file.resize(StyleLibrarySizeLimit + 1));
        } else if (kind == QLatin1String("pipe")) {
            makePipe(path);
        } else if (kind == QLatin1String("link to pipe")) {
            QVERIFY(QFile::link(makePipe(QDir(m_host->dir()).filePath("pipe")), path));
        } else {
            // The "folder" kind, and any other kind, makes a directory at the path.
            QVERIFY(QDir().mkdir(path));
        }
    }

    void openPanel(const QByteArray& content)
    {
        // Every test's template goes into Good.xml in the template folder, and then the panel is
        // created over the host's provider.
        write(QDir(m_host->templateFolder()).filePath("Good.xml"), content);
        m_panel = std::make_unique<VTControlSymbolicMapping>(m_host->provider(), nullptr);
        m_panel->show();
    }

    std::unique_ptr<QgisHostFixture> m_host;
    std::unique_ptr<LibraryLog> m_log;
    // Null until openPanel runs; cleanup resets it before the host it depends on.
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
};

int main(int argc, char** argv)
{
    tst_QgisProfileFolders test;
    return hosttest::runQgisTest(argc, argv, &test);
}

#include "tst_qgisprofilefolders.moc"
