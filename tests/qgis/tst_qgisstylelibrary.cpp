// QGIS style libraries as the QGIS host keeps them: known by name when QGIS
// starts, each file read when one of its symbols is first asked for, each
// symbol the one QGIS's own import of the file gives.

#include "VTObjects.h"
#include "VTQgisHost.h"
#include "VTQgisObjects.h"

#include <qgsapplication.h>
#include <qgsfillsymbol.h>
#include <qgslinesymbol.h>
#include <qgslinesymbollayer.h>
#include <qgsmarkersymbol.h>
#include <qgsproject.h>
#include <qgsreadwritecontext.h>
#include <qgsstyle.h>
#include <qgssymbollayerutils.h>
#include <qgsvectorlayer.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace VTObjects;

namespace {

QgsSymbol* marker(const QColor& color)
{
    // Simple marker whose colour is given as the colour's hex name.
    return QgsMarkerSymbol::createSimple({{QStringLiteral("color"), color.name()}});
}

QString xmlOf(const QString& name, QgsSymbol* symbol)
{
    // Symbols are compared through this serialized XML text rather than object by object.
    QDomDocument document;
    document.appendChild(QgsSymbolLayerUtils::saveSymbol(name, symbol, document, QgsReadWriteContext()));
    return document.toString();
}

/// What QGIS's Style Manager exports: symbols of every type, one holding a
/// marker symbol of its own, names XML must escape.
QByteArray exported(const QString& path)
{
    QgsStyle style;
    // The in-memory database means nothing is written to a profile; the export is then read back
    // as bytes.
    style.createMemoryDatabase();
    style.addSymbol(QStringLiteral("A"), marker(Qt::red), true);
    style.addSymbol(QStringLiteral("B"), QgsLineSymbol::createSimple({{QStringLiteral("color"), "#00ff00"}}), true);
    style.addSymbol(QStringLiteral("C"), QgsFillSymbol::createSimple({{QStringLiteral("color"), "#0000ff"}}), true);
    // A marker line layer, so this line symbol holds a marker symbol of its own.
    auto* dotted = new QgsLineSymbol({new QgsMarkerLineSymbolLayer()});
    // The &, < and quote characters force escaping in the exported XML.
    style.addSymbol(QStringLiteral("D & <\"dotted\">"), dotted, true);
    style.exportXml(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

/// Written by hand: another encoding, a symbol tag in a comment, a name
/// given twice (QGIS keeps the last), and a second <symbols> QGIS ignores.
QByteArray handWritten()
{
    // %1 sits inside an XML comment, so "ghost" is not a real symbol, and "second" sits in the
    // <symbols> element QGIS ignores. Both are asked for and must be missing.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE qgis_style>\n"
                                        "<qgis_style version=\"2\">\n<!-- %1 -->\n<symbols>\n%2\n%3\n%4\n</symbols>\n"
                                        "<symbols>%5</symbols>\n</qgis_style>\n")
                             .arg(xmlOf(QStringLiteral("ghost"), marker(Qt::gray)),
                                  xmlOf(QStringLiteral("Straße"), marker(Qt::cyan)),
                                  xmlOf(QStringLiteral("twice"), marker(Qt::red)),
                                  xmlOf(QStringLiteral("twice"),
                                        QgsLineSymbol::createSimple({{QStringLiteral("color"), "#123456"}})),
                                  xmlOf(QStringLiteral("second"), marker(Qt::black)));
    // Latin-1 matches the declared encoding, so "ß" becomes a single byte.
    return text.toLatin1();
}

// Returns the path so a data row can write its file inline. If the open fails, nothing is written.
QString write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

} // namespace

class tst_QgisStyleLibrary : public QObject
{
    Q_OBJECT

private slots:
    void symbolsAreTheOnesQgisImports_data()
    {
        QTest::addColumn<QString>("path");
        // Names beyond QGIS's own list, which the library must not have either.
        QTest::addColumn<QStringList>("alsoAsked");
        const QString exportedPath = m_dir.filePath(QStringLiteral("exported.xml"));
        exported(exportedPath);
        QTest::newRow("exported by QGIS") << exportedPath << QStringList{"absent"};
        QTest::newRow("written by hand") << write(m_dir.filePath(QStringLiteral("hand.xml")), handWritten())
                                         << QStringList{"ghost", "second"};
    }

    void symbolsAreTheOnesQgisImports()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, alsoAsked);
        QgsStyle qgis;
        QVERIFY(qgis.createMemoryDatabase());
        QVERIFY(qgis.importXml(path));
        const GXRefPtr<GXQgisStyleDB> library = GXQgisStyleDB::fromXml(path, GXString(L"Library"));
        QCOMPARE(library->GetStyleCount(), qgis.symbolCount());
        // For every name QGIS imported, plus the extra ones, and for each of the three types: the
        // library must find the symbol exactly when QGIS has it with that type, and the two must
        // serialize alike.
        for (const QString& name : qgis.symbolNames() + alsoAsked) {
            for (int type : {GXStyle::ST_POINT, GXStyle::ST_LINE, GXStyle::ST_FILL}) {
                const QgsSymbol* expected = qgis.symbolRef(name);
                // False for names QGIS lacks, since expected is then null.
                const bool ofType = expected && GXQgisStyle::styleTypeOf(*expected) == type;
                const auto* found = dynamic_cast<GXQgisStyle*>(library->FindStyle(type, GXString(name)).get());
                QVERIFY2(bool(found) == ofType, qPrintable(QStringLiteral("%1 of type %2").arg(name).arg(type)));
                if (found)
                    QCOMPARE(xmlOf(name, found->symbol()), xmlOf(name, const_cast<QgsSymbol*>(expected)));
            }
        }
    }

    void librariesAreReadWhenASymbolIsFirstAskedFor()
    {
        const QString folder = m_dir.filePath(QStringLiteral("styles"));
        QVERIFY(QDir().mkpath(folder));
        exported(QDir(folder).filePath(QStringLiteral("Symbols.xml")));
        // One file in the folder gives a count of 1, but only its name is known until a symbol is
        // asked for.
        VTQgisHost host(QgsProject::instance(), nullptr, nullptr);
        QCOMPARE(host.loadStyleLibraries(folder), 1);
        const std::vector<GXRefPtr<GXStyleDB>> libraries = GXStyleSystem::instance.GetStyleDBs();
        QCOMPARE(libraries.size(), std::size_t(1));
        const auto* library = dynamic_cast<GXQgisStyleDB*>(libraries.front().get());
        QVERIFY(library);
        QCOMPARE(library->GetName().toQString(), QStringLiteral("Symbols"));
        // Unread after registration; the one lookup below reads it.
        QVERIFY(!library->isRead());
        QVERIFY(library->FindStyle(GXStyle::ST_POINT, GXString(L"A")));
        QVERIFY(library->isRead());
    }

    void unreadableLibraryGivesNoSymbolsAndSaysWhy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        const QString truncated = m_dir.filePath(QStringLiteral("truncated.xml"));
        // The first 1500 bytes of a real export.
        write(truncated, exported(truncated).left(1500));
        QTest::newRow("not XML") << write(m_dir.filePath(QStringLiteral("text.xml")), "no style here")
                                 << "Start tag expected";
        QTest::newRow("truncated") << truncated << "Premature end of document";
        QTest::newRow("another root") << write(m_dir.filePath(QStringLiteral("qgis.xml")), "<qgis version='3'/>")
                                      << "the root element is \"qgis\", not \"qgis_style\"";
        QTest::newRow("unknown version")
            << write(m_dir.filePath(QStringLiteral("nine.xml")), "<qgis_style version=\"9\"/>")
            << "QGIS cannot read it: Unknown style file version: 9";
        // Never created.
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("gone.xml")) << "No such file or directory";
        const QString pipe = m_dir.filePath(QStringLiteral("pipe.xml"));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QTest::newRow("a pipe, whose reading would block") << pipe << "it is a named pipe, not a regular file";
        const QString huge = m_dir.filePath(QStringLiteral("huge.xml"));
        QFile file(huge);
        // qint64(300) << 20 is 314572800 bytes, 300 MiB, reached by resizing without writing.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(300) << 20));
        // Only "more than" is matched, since this row does not spell out the limit.
        QTest::newRow("huge") << huge << "more than";
    }

    void unreadableLibraryGivesNoSymbolsAndSaysWhy()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const GXRefPtr<GXQgisStyleDB> library = GXQgisStyleDB::fromXml(path, GXString(L"Broken"));
        // Escaped because the native path may hold regex metacharacters.
        const QString named = QRegularExpression::escape(QDir::toNativeSeparators(path));
        // Must be set before FindStyle emits the warning. QtTest fails the test if the expected
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Style library \"%1\" is skipped: .*").arg(named)
                                                + QRegularExpression::escape(reason)));
        QVERIFY(!library->FindStyle(GXStyle::ST_POINT, GXString(L"A")));
        QVERIFY(!library->IsReadable());
        QCOMPARE(library->GetStyleCount(), 0);
    }

    // Symbols are parsed from the bytes the check passed, kept since: a file
    // changed after its library was read, even into one the check would
    // refuse, reaches no parser.
    void symbolsComeFromTheBytesChecked()
    {
        const QString path = m_dir.filePath(QStringLiteral("changing.xml"));
        exported(path);
        const GXRefPtr<GXQgisStyleDB> library = GXQgisStyleDB::fromXml(path, GXString(L"Changing"));
        QVERIFY(library->FindStyle(GXStyle::ST_POINT, GXString(L"A")));
        // Overwritten with 40000 unclosed <symbols> tags, a file the check would refuse.
        write(path, "<qgis_style version=\"2\">" + QByteArray("<symbols>").repeated(40000));
        const auto* line = dynamic_cast<GXQgisStyle*>(library->FindStyle(GXStyle::ST_LINE, GXString(L"B")).get());
        QVERIFY(line);
        // B still has the green of the first, checked bytes.
        QCOMPARE(line->symbol()->color(), QColor(0, 255, 0));
    }

private:
    // One temporary folder for the whole test object; the data functions put their files in it.
    QTemporaryDir m_dir;
};

int main(int argc, char** argv)
{
    // A temporary profile keeps QGIS settings out of the user's own profile.
    QTemporaryDir profile;
    int result = 0;
    {
        QgsApplication app(argc, argv, true, profile.path());
        QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
        QgsApplication::initQgis();
        tst_QgisStyleLibrary test;
        result = QTest::qExec(&test, argc, argv);
        QgsApplication::exitQgis();
    }
    return result;
}

#include "tst_qgisstylelibrary.moc"
