// The panel's activation, driven as a user drives it, over whichever host
// library this executable is linked with. Built once per host.

#include "HostFixture.h"
#include "PanelDriver.h"
#ifdef VT_TEST_HOST_QGIS
#include "QgisHostFixture.h"
#endif

#include "VTControlSymbolicMapping.h"
#include "VTMapCanvas.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace hosttest;

namespace {

// Text of the catch-all category. Expected renderer value lists put it first, ahead of the class
// codes.
const QString kOther = QStringLiteral("<all other values>");

QByteArray field(const char* name, const char* value)
{
    // Every field element gets fieldType 4, and its alias repeats its name.
    return QByteArray("<field fieldName=\"") + name + "\" fieldAliasName=\"" + name + "\" value=\"" + value
           + "\" fieldType=\"4\"/>";
}

QByteArray feature(const char* code, const char* name, int type, const char* dataset, const char* renderField,
                   const QByteArray& fields, const QByteArray& children = QByteArray())
{
    // Fields are nested inside <fields>. Child features are appended after it, which is how a
    // group (type 0) holds its classes.
    return QByteArray("<feature code=\"") + code + "\" name=\"" + name + "\" type=\"" + QByteArray::number(type)
           + "\" datasetName=\"" + dataset + "\" renderField=\"" + renderField + "\"><fields>" + fields
           + "</fields>" + children + "</feature>";
}

QByteArray catalogue()
{
    // Template "Hosts" is tied to symbol library "Symbols". Groups have no dataset. River names
    // dataset "Points" with type 3, the same dataset as Well but another type. Canal and Ditch
    // name "Rivers" and "RIVERS", which differ only in case. Spring has no NAME field, and Lake
    // lists NAME twice.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><template name=\"Hosts\" symbolDb=\"Symbols\">")
           + feature("1000", "Points", 0, "", "", "",
                     feature("1101", "Well", 1, "Points", "CODE", field("CODE", "1101") + field("NAME", "well"))
                         + feature("1102", "Spring", 1, "Points", "CODE", field("CODE", "1102")))
           + feature("2000", "Lines", 0, "", "", "",
                     feature("2101", "River", 3, "Points", "CODE", field("CODE", "2101"))
                         + feature("2102", "Canal", 3, "Rivers", "CODE", field("CODE", "2102"))
                         + feature("2103", "Ditch", 3, "RIVERS", "CODE", field("CODE", "2103")))
           + feature("3000", "Areas", 0, "", "", "",
                     feature("3101", "Lake", 4, "Water", "CODE",
                             field("CODE", "3101") + field("NAME", "first") + field("NAME", "second")))
           + "</template>";
}

} // namespace

class tst_ActivationHosts : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
#ifdef VT_TEST_HOST_QGIS
        // The QGIS build constructs its own fixture type. Every other build takes whatever
        // makeHostFixture links in.
        m_host = std::make_unique<QgisHostFixture>();
#else
        m_host = makeHostFixture();
#endif
        // The catalogue file and the symbol library are put in place before the panel is
        // constructed further down.
        QFile file(QDir(m_host->templateFolder()).filePath(QStringLiteral("Hosts.xml")));
        QVERIFY(QDir().mkpath(m_host->templateFolder()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(catalogue());
        file.close();
        // Each symbol is named after a class code. Its style type 0, 1 or 2 pairs with the point,
        // line and area classes (types 1, 3, 4).
        m_host->addLibrary(QStringLiteral("Symbols"),
                           {{0, "1101", Qt::red}, {0, "1102", Qt::blue}, {1, "2101", Qt::green},
                            {1, "2102", Qt::darkBlue}, {1, "2103", Qt::cyan}, {2, "3101", Qt::yellow}});
        m_panel = std::make_unique<VTControlSymbolicMapping>(m_host->provider(), nullptr);
        m_panel->resize(300, 700);
        m_panel->show();
        // Waits for the window to be exposed and expands every group, so nested class rows are
        // laid out on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        tree()->expandAll();
    }

    void cleanup()
    {
        // The panel was built on the host's provider, so it is destroyed first.
        m_panel.reset();
        m_host.reset();
    }

    void groupWithoutDatasetChangesNothing()
    {
        // A group row names no dataset. Activating it must add no layer and leave the tool off.
        activate("1000[Points]");
        QCOMPARE(m_host->layerNames(), QStringList());
        QVERIFY(!m_host->toolActive());
    }

    void firstActivationCreatesTheClassLayer()
    {
        // The redraw count is taken before activation, so the later check only passes if the
        // activation itself asked for a redraw.
        const int redraws = m_host->canvas()->redrawRequestCount();
        activate("1101[Well]");
        QCOMPARE(m_host->layerNames(), QStringList{"Points"});
        QCOMPARE(m_host->currentLayerName(), QStringLiteral("Points"));
        QCOMPARE(m_host->fieldNames("Points"), (QStringList{"CODE", "NAME"}));
        const RendererView renderer = m_host->renderer("Points");
        QVERIFY(renderer.categorized);
        QCOMPARE(renderer.field, QStringLiteral("CODE"));
        QCOMPARE(renderer.values, (QStringList{kOther, "1101"}));
        QVERIFY(m_host->toolActive());
        // CODE and NAME come from the catalogue's fields for Well, not from the layer's features.
        QCOMPARE(m_host->toolValues(), (QMap<QString, QString>{{"CODE", "1101"}, {"NAME", "well"}}));
        QVERIFY(m_host->canvas()->redrawRequestCount() > redraws);
        QVERIFY(!m_host->canvas()->cursor().pixmap().isNull());
    }

    void repeatedActivationChangesNothing()
    {
        activate("1101[Well]");
        const int redraws = m_host->canvas()->redrawRequestCount();
        // A second activation of the same class must add no layer, no category and no redraw; the
        // count is compared exactly.
        activate("1101[Well]");
        QCOMPARE(m_host->layerNames(), QStringList{"Points"});
        QCOMPARE(m_host->renderer("Points").values, (QStringList{kOther, "1101"}));
        QCOMPARE(m_host->canvas()->redrawRequestCount(), redraws);
        QVERIFY(m_host->toolActive());

        // Another class of the same layer only adds its own category.
        activate("1102[Spring]");
        QCOMPARE(m_host->layerNames(), QStringList{"Points"});
        QCOMPARE(m_host->renderer("Points").values, (QStringList{kOther, "1101", "1102"}));
        QCOMPARE(m_host->toolValues().value("CODE"), QStringLiteral("1102"));
    }

    void sameDatasetOfAnotherTypeGetsItsOwnLayer()
    {
        activate("1101[Well]");
        // Well (type 1) and River (type 3) share dataset "Points". Each gets its own layer, so
        // both are named "Points", and each renderer holds only the catch-all plus one code.
        activate("2101[River]");
        QCOMPARE(m_host->layerNames(), (QStringList{"Points", "Points"}));
        QCOMPARE(m_host->renderer("Points").values.size(), 2);
    }

    void existingLayerIsFoundByItsDatasetNotItsName()
    {
        // Codes mix a padded duplicate, an empty and a blank value, and 9999, which has no symbol.
        // Expected values keep only trimmed codes that have a symbol, once each: 2102 and " 2102 "
        // collapse into one, and 9999 and the blanks are dropped.
        m_host->addDatasetLayer("Rivers", "My rivers", 3, {"2102", " 2102 ", "", "   ", "9999", "2101"});
        activate("2102[Canal]");
        QCOMPARE(m_host->layerNames(), QStringList{"My rivers"});
        QCOMPARE(m_host->currentLayerName(), QStringLiteral("My rivers"));
        // Trimmed values with a symbol, once each: in feature order where the
        // host walks the layer, in the order of QGIS's own "Classify" where
        // QGIS asks the layer's store.
#ifdef VT_TEST_HOST_QGIS
        QCOMPARE(m_host->renderer("My rivers").values, (QStringList{kOther, "2101", "2102"}));
#else
        QCOMPARE(m_host->renderer("My rivers").values, (QStringList{kOther, "2102", "2101"}));
#endif

        activate("2103[Ditch]");
        // Ditch names "RIVERS". A host that ignores case reuses "My rivers"; the reference host
        // creates a new "RIVERS" layer and makes it current.
        if (m_host->findsDatasetsIgnoringCase()) {
            QCOMPARE(m_host->layerNames(), QStringList{"My rivers"});
            QCOMPARE(m_host->currentLayerName(), QStringLiteral("My rivers"));
        } else {
            QCOMPARE(m_host->layerNames().size(), 2);
            QVERIFY(m_host->layerNames().contains("RIVERS"));
            QCOMPARE(m_host->currentLayerName(), QStringLiteral("RIVERS"));
        }
    }

    // The panel takes the first layer the host gives; a user means the one
    // seen first in the layer list.
    void ofTwoLayersOnOneDatasetTheTopOneIsTaken()
    {
        m_host->addDatasetLayer("Rivers", "Lower", 3, {"2102"});
        m_host->addDatasetLayer("Rivers", "Upper", 3, {"2102"});
        // The later-added layer is listed first, and activation must pick that one and leave the
        // other without a categorized renderer.
        QCOMPARE(m_host->layerNames(), (QStringList{"Upper", "Lower"}));
        activate("2102[Canal]");
        QCOMPARE(m_host->currentLayerName(), QStringLiteral("Upper"));
        QCOMPARE(m_host->renderer("Upper").values, (QStringList{kOther, "2102"}));
        QVERIFY(!m_host->renderer("Lower").categorized);
    }

    void rendererOnAnotherFieldIsRebuiltButKeepsItsField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values");
        // Different field: the renderer is rebuilt with the catch-all and the class code, and the
        // old "x" category is dropped. Same field in other case: the "x" category stays, 2102 is
        // appended, and no catch-all is added. In both rows the field text stays as the test set
        // it.
        QTest::newRow("another field") << "NAME" << QStringList{kOther, "2102"};
        QTest::newRow("same field, other case") << "code" << QStringList{"x", "2102"};
    }

    void rendererOnAnotherFieldIsRebuiltButKeepsItsField()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        m_host->addDatasetLayer("Rivers", "Rivers", 3, {"2102"});
        m_host->setCategorizedRenderer("Rivers", field, "x");
        activate("2102[Canal]");
        const RendererView renderer = m_host->renderer("Rivers");
        QCOMPARE(renderer.field, field);
        QCOMPARE(renderer.values, values);
    }

    void laterFieldOfTheSameNameWins()
    {
        // Lake's catalogue lists NAME as "first" and then "second". The tool carries the later
        // one.
        activate("3101[Lake]");
        QCOMPARE(m_host->toolValues(), (QMap<QString, QString>{{"CODE", "3101"}, {"NAME", "second"}}));
    }

    void hidingThePanelSwitchesTheToolOff()
    {
        activate("1101[Well]");
        QVERIFY(m_host->toolActive());
        // Only hiding the panel must be enough to take the host's tool off the canvas.
        m_panel->hide();
        QVERIFY(!m_host->toolActive());
    }

private:
    // Finds the panel's tree by its object name "treeView".
    QTreeView* tree() const { return m_panel->findChild<QTreeView*>(QStringLiteral("treeView")); }

    // Fails the running test with the class text as the message when activateClass reports false.
    void activate(const QString& text) { QVERIFY2(hosttest::activateClass(*m_panel, text), qPrintable(text)); }

    std::unique_ptr<HostFixture> m_host;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
};

#ifdef VT_TEST_HOST_QGIS
// Under QGIS, runQgisTest starts QgsApplication with its private profile around the test object,
// in place of QTEST_MAIN.
int main(int argc, char** argv)
{
    tst_ActivationHosts test;
    return hosttest::runQgisTest(argc, argv, &test);
}
#else
QTEST_MAIN(tst_ActivationHosts)
#endif

#include "tst_activation_hosts.moc"
