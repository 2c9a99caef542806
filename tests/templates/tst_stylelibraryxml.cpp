// The check a style library passes before QGIS's document parser sees it.
#include "VTStyleLibraryXml.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Document type and root start that every document here begins with; callers append the body and
// the closing root tag.
const QByteArray Head = "<!DOCTYPE qgis_style>\n<qgis_style version=\"2\">";

// A document whose elements nest depth levels, the root counting as 1.
QByteArray nestedTo(int depth)
{
    // The root is level 1, so depth - 1 open tags follow it; nestedTo(3) gives
    // <qgis_style><x><x></x></x></qgis_style> after the document type.
    return Head + QByteArray("<x>").repeated(depth - 1) + QByteArray("</x>").repeated(depth - 1) + "</qgis_style>";
}

} // namespace

class tst_StyleLibraryXml : public QObject
{
    Q_OBJECT

private slots:
    void symbolsAndTheirLayerClassesAreFound()
    {
        // The symbol "@4102@0" sits inside a layer of 4102, so its SimpleMarker class is credited
        // to 4102 and it is not listed on its own. The second MarkerLine adds no duplicate, an
        // unknown class is kept, and the colour ramps are not reported.
        const StyleLibraryCheck check = checkStyleLibrary(
            Head
            + "<symbols><symbol name=\"4102\" type=\"line\"><layer class=\"MarkerLine\"><symbol name=\"@4102@0\">"
              "<layer class=\"SimpleMarker\"/></symbol></layer><layer class=\"MarkerLine\"/></symbol>"
              "<symbol name=\"9\" type=\"fill\"><layer class=\"NoSuchLayer\"/></symbol></symbols>"
              "<colorramps><colorramp name=\"r\"/></colorramps></qgis_style>");
        QVERIFY2(check.passed(), qPrintable(check.reason));
        QCOMPARE(check.symbols.size(), 2);
        QCOMPARE(check.symbols.at(0).name, QStringLiteral("4102"));
        QCOMPARE(check.symbols.at(0).layerClasses, (QStringList{"MarkerLine", "SimpleMarker"}));
        QCOMPARE(check.symbols.at(1).name, QStringLiteral("9"));
        QCOMPARE(check.symbols.at(1).layerClasses, QStringList{"NoSuchLayer"});
    }

    // Names are read as QGIS's parser reads them: references expanded, line
    // breaks and tabs in values made spaces; also when the file is proven
    // plain in the quick pass.
    void namesAreReadAsTheParserReadsThem()
    {
        // &amp; becomes & and the &#10; reference stays a line break, but the raw CR LF and the
        // tab each become one space; &#x46; in the class gives the F of SimpleFill.
        const StyleLibraryCheck check = checkStyleLibrary(
            Head + "<symbols><symbol name=\"x &amp;&#10;y\r\nz\tw\" type=\"fill\"><layer class=\"Simple&#x46;ill\"/>"
                   "</symbol></symbols></qgis_style>");
        QVERIFY2(check.passed(), qPrintable(check.reason));
        QCOMPARE(check.symbols.size(), 1);
        QCOMPARE(check.symbols.at(0).name, QStringLiteral("x &\ny z w"));
        QCOMPARE(check.symbols.at(0).layerClasses, QStringList{"SimpleFill"});
    }

    void refusalSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Exactly StyleLibraryDepthLimit levels must pass and hand back the input bytes unchanged.
        // One level more is refused, and the message gives the limit as 256 along with the place.
        QTest::newRow("deepest allowed") << nestedTo(StyleLibraryDepthLimit) << QString();
        QTest::newRow("one level deeper") << nestedTo(StyleLibraryDepthLimit + 1)
                                          << "elements nest deeper than 256 levels (line 2, column";
        QTest::newRow("truncated") << Head + "<symbols><symbol name=\"1\"" << "Premature end of document";
        QTest::newRow("another root") << QByteArray("<template/>") << "the root element is \"template\"";
        QTest::newRow("declaration after the document type")
            << QByteArray("<!DOCTYPE qgis_style>\n<?xml version=\"1.0\"?><qgis_style/>")
            << "XML declaration not at start of document";
        // A 4096-character entity referenced 1100 times would add 4,505,600 characters, so the
        // check refuses it.
        QTest::newRow("entity bomb")
            << QByteArray("<!DOCTYPE qgis_style [<!ENTITY a \"" + QByteArray(4096, 'a') + "\">]><qgis_style v=\""
                          + QByteArray("&a;").repeated(1100) + "\"/>")
            << "references to entities of its document type would add more than";
        QTest::newRow("parameter entity")
            << QByteArray("<!DOCTYPE qgis_style [<!ENTITY % p \"x\">]><qgis_style/>") << "references to entities";
        // One byte over StyleLibrarySizeLimit, which the message gives as 67108864 bytes, is
        // refused.
        QTest::newRow("too large") << QByteArray(int(StyleLibrarySizeLimit) + 1, ' ')
                                   << "more than the 67108864 a style library may hold";
    }

    void refusalSaysWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const StyleLibraryCheck check = checkStyleLibrary(content);
        // An empty expected reason marks a row that must pass. Refused rows must contain the
        // reason and return neither bytes nor symbols.
        if (reason.isEmpty()) {
            QVERIFY2(check.passed(), qPrintable(check.reason));
            QCOMPARE(check.bytes, content);
            return;
        }
        QVERIFY2(check.reason.contains(reason), qPrintable(check.reason));
        QVERIFY(check.bytes.isEmpty());
        QVERIFY(check.symbols.isEmpty());
    }

    void fileIsCheckedLikeItsBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Lib.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 300 levels exceed the depth limit; reading the file must give exactly the reason the
        // same bytes give.
        file.write(nestedTo(300));
        file.close();
        QCOMPARE(checkStyleLibraryFile(path).reason, checkStyleLibrary(nestedTo(300)).reason);
        // Growing the file by 10 bytes past the limit gives a reason that names its actual size:
        // 67108864 + 10 = 67108874.
        QVERIFY(file.resize(StyleLibrarySizeLimit + 10));
        QVERIFY(checkStyleLibraryFile(path).reason.contains("67108874 bytes"));
        // A missing file reports that it cannot be opened, followed by the system's message.
        QCOMPARE(checkStyleLibraryFile(dir.filePath("absent.xml")).reason,
                 QStringLiteral("cannot be opened: No such file or directory"));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_StyleLibraryXml)

#include "tst_stylelibraryxml.moc"
