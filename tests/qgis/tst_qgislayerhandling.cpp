// What an activation does to the user's QGIS layer: the user's style is
// kept beside the panel's, a layer that cannot take features or lacks the
// render field is refused at once, and the scratch-layer warning offers a
// way out.

#include "PanelDriver.h"
#include "QgisHostFixture.h"

#include "VTControlSymbolicMapping.h"
#include "VTQgisHost.h"
#include "VTQgisObjects.h"

#include <qgsabstractdatabaseproviderconnection.h>
#include <qgscategorizedsymbolrenderer.h>
#include <qgsmapcanvas.h>
#include <qgsmaplayerstylemanager.h>
#include <qgsmarkersymbol.h>
#include <qgsmessagebar.h>
#include <qgsmessagebaritem.h>
#include <qgsmessageviewer.h>
#include <qgsproject.h>
#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>
#include <qgssinglesymbolrenderer.h>
#include <qgsvectorlayer.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <unistd.h>

using namespace hosttest;

namespace {

const QString kMapping = QStringLiteral("Symbolic mapping");

// Class 1101 on the dataset; class 1102 on "Springs".
QByteArray catalogue(const char* dataset, const char* renderField = "CODE")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><template name=\"Layers\" symbolDb=\"Symbols\">"
                      "<feature code=\"1101\" name=\"Well\" type=\"1\" datasetName=\"")
           + dataset + "\" renderField=\"" + renderField
           + "\"><fields><field fieldName=\"CODE\" fieldAliasName=\"\" value=\"1101\" fieldType=\"4\"/>"
             "</fields></feature>"
             "<feature code=\"1102\" name=\"Spring\" type=\"1\" datasetName=\"Springs\" renderField=\"CODE\">"
             "<fields><field fieldName=\"CODE\" fieldAliasName=\"\" value=\"1102\" fieldType=\"4\"/></fields>"
             "</feature></template>";
}

QgsFeatureRenderer* singleSymbol(const QColor& color)
{
    return new QgsSingleSymbolRenderer(QgsMarkerSymbol::createSimple({{QStringLiteral("color"), color.name()}}));
}

QgsFeatureRenderer* categorizedOnName()
{
    return new QgsCategorizedSymbolRenderer(
        QStringLiteral("NAME"),
        {QgsRendererCategory(QStringLiteral("mine"), QgsMarkerSymbol::createSimple({}), QStringLiteral("mine"))});
}

// What the user's style draws, in words a comparison can hold.
QString describe(const QgsFeatureRenderer* renderer)
{
    if (!renderer)
        return QString();
    if (renderer->type() == QLatin1String("singleSymbol"))
        return QStringLiteral("single ")
               + static_cast<const QgsSingleSymbolRenderer*>(renderer)->symbol()->color().name();
    if (renderer->type() == QLatin1String("categorizedSymbol")) {
        const auto* categorized = static_cast<const QgsCategorizedSymbolRenderer*>(renderer);
        QStringList values;
        for (const QgsRendererCategory& category : categorized->categories())
            values << category.value().toString();
        return QStringLiteral("categorized %1: %2").arg(categorized->classAttribute(), values.join(QLatin1Char(',')));
    }
    return renderer->type();
}

// The layer's styles, the current one first, as its Styles menu lists them.
QStringList styleNames(QgsMapLayer& layer)
{
    QStringList names = layer.styleManager()->styles();
    const QString current = layer.styleManager()->currentStyle();
    names.removeAll(current);
    names.prepend(current);
    return names;
}

} // namespace

class tst_QgisLayerHandling : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_host = std::make_unique<QgisHostFixture>();
        m_host->addLibrary(QStringLiteral("Symbols"), {{0, "1101", Qt::red}, {0, "1102", Qt::blue}});
    }
    void cleanup()
    {
        m_panel.reset();
        m_host.reset();
    }

    void theUsersStyleIsKeptBesideThePanels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("single symbol") << "single";
        QTest::newRow("categorized on another field") << "categorized";
    }

    void theUsersStyleIsKeptBesideThePanels()
    {
        QFETCH(QString, kind);
        m_host->addDatasetLayer(QStringLiteral("Wells"), QStringLiteral("Wells"), 1, {"1102"});
        QgsVectorLayer* layer = m_host->layerNamed(QStringLiteral("Wells"));
        layer->setRenderer(kind == QLatin1String("single") ? singleSymbol(QColor(10, 200, 30)) : categorizedOnName());
        const QString users = describe(layer->renderer());
        const QString usersStyle = layer->styleManager()->currentStyle();
        openPanel(catalogue("Wells"));

        activate();
        QgsMapLayerStyleManager* styles = layer->styleManager();
        QCOMPARE(styleNames(*layer), (QStringList{kMapping, usersStyle}));
        QCOMPARE(styles->currentStyle(), kMapping);
        QVERIFY(m_host->renderer(QStringLiteral("Wells")).categorized);

        // The layer's Styles menu switches back to what the user had.
        QVERIFY(styles->setCurrentStyle(usersStyle));
        QCOMPARE(describe(layer->renderer()), users);

        // The next activation draws in the panel's style again, and leaves the
        // user's alone.
        activate();
        QCOMPARE(styleNames(*layer), (QStringList{kMapping, usersStyle}));
        QCOMPARE(styles->currentStyle(), kMapping);
        QCOMPARE(m_host->renderer(QStringLiteral("Wells")).values,
                 (QStringList{"<all other values>", "1102", "1101"}));
        QVERIFY(m_host->toolActive());
        QVERIFY(styles->setCurrentStyle(usersStyle));
        QCOMPARE(describe(layer->renderer()), users);
    }

    void aSavedProjectKeepsBothStyles()
    {
        m_host->addDatasetLayer(QStringLiteral("Wells"), QStringLiteral("Wells"), 1, {"1101"});
        m_host->layerNamed(QStringLiteral("Wells"))->setRenderer(singleSymbol(QColor(10, 200, 30)));
        openPanel(catalogue("Wells"));
        activate();
        m_panel.reset();
        const QString file = QDir(m_host->dir()).filePath(QStringLiteral("wells.qgz"));
        QVERIFY(QgsProject::instance()->write(file));

        QgsProject::instance()->clear();
        QVERIFY(QgsProject::instance()->read(file));
        QgsVectorLayer* layer = m_host->layerNamed(QStringLiteral("Wells"));
        QVERIFY(layer);
        QgsMapLayerStyleManager* styles = layer->styleManager();
        QCOMPARE(styleNames(*layer), (QStringList{kMapping, QStringLiteral("default")}));
        QCOMPARE(styles->currentStyle(), kMapping);
        QCOMPARE(describe(layer->renderer()), QStringLiteral("categorized \"CODE\": ,1101"));
        QVERIFY(styles->setCurrentStyle(QStringLiteral("default")));
        QCOMPARE(describe(layer->renderer()), QStringLiteral("single #0ac81e"));
    }

    void aLayerThatCannotTakeFeaturesIsRefusedAtTheActivation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only in the project") << "readonly" << "it is set read-only in the project";
        QTest::newRow("read-only GeoPackage") << "file" << "could only be opened for reading";
        QTest::newRow("provider without AddFeatures") << "csv" << "its data provider (delimitedtext) cannot add features";
    }

    void aLayerThatCannotTakeFeaturesIsRefusedAtTheActivation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path;
        auto unlock = qScopeGuard([&path]() {
            if (!path.isEmpty() && geteuid() == 0)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        });
        QgsVectorLayer* layer = nullptr;
        if (kind == QLatin1String("csv")) {
            const QString csv = QDir(m_host->dir()).filePath(QStringLiteral("Wells.csv"));
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("CODE,x,y\n1101,1,1\n");
            file.close();
            layer = new QgsVectorLayer(
                QStringLiteral("file://%1?type=csv&xField=x&yField=y&crs=EPSG:3857").arg(csv), QStringLiteral("Wells"),
                QStringLiteral("delimitedtext"));
        } else {
            const QString gpkg =
                m_host->writeGeoPackage(QStringLiteral("Wells.gpkg"), QStringLiteral("Wells"), 1, {"1101"});
            if (kind == QLatin1String("file")) {
                path = gpkg;
                QVERIFY2(makeReadOnly(path), "the GeoPackage could not be made read-only");
            }
            layer = new QgsVectorLayer(gpkg, QStringLiteral("Wells"), QStringLiteral("ogr"));
            if (kind == QLatin1String("readonly"))
                layer->setReadOnly(true);
        }
        QVERIFY(layer->isValid());
        QgsProject::instance()->addMapLayer(layer);
        layer->setRenderer(singleSymbol(Qt::darkGreen));
        openPanel(catalogue("Wells"));
        // A tool left on for another class is not left to capture under it.
        m_host->addDatasetLayer(QStringLiteral("Springs"), QStringLiteral("Springs"), 1, {});
        activate(QStringLiteral("1102[Spring]"));
        QVERIFY(m_host->toolActive());

        LibraryLog log;
        QSignalSpy failed(m_panel.get(), &VTControlSymbolicMapping::failed);
        activate();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<VTControlSymbolicMapping::Failure>(),
                 VTControlSymbolicMapping::Failure::ClassNotActivated);
        QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("1101[Well]"));
        const QString shown = failed.at(0).at(3).toString();
        QVERIFY2(shown.startsWith(QStringLiteral("layer \"Wells\" cannot take new features: ")) && shown.contains(reason),
                 qPrintable(shown));
        QCOMPARE(log.linesWith({QStringLiteral("1101[Well]"), reason}).size(), 1);
        QVERIFY(!m_host->toolActive());
        QCOMPARE(describe(layer->renderer()), QStringLiteral("single #008000"));
        QCOMPARE(styleNames(*layer), QStringList{QStringLiteral("default")});
    }

    void aRenderFieldTheLayerLacksIsRefused()
    {
        m_host->addDatasetLayer(QStringLiteral("Wells"), QStringLiteral("Wells"), 1, {"1101"});
        openPanel(catalogue("Wells", "KIND"));
        QSignalSpy failed(m_panel.get(), &VTControlSymbolicMapping::failed);
        activate();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(3).toString(),
                 QStringLiteral("layer \"Wells\" has no field \"KIND\", the class's render field"));
        QVERIFY(!m_host->toolActive());
        QVERIFY(!m_host->renderer(QStringLiteral("Wells")).categorized);
    }

    // The scratch-layer warning is a line in the bar; its details are one
    // click away, and the dataset's table comes from a saved connection.
    void theScratchLayerWarningOffersTheSavedTable()
    {
        const QString store =
            m_host->writeGeoPackage(QStringLiteral("store.gpkg"), QStringLiteral("Wells"), 1, {"1101", "1102"});
        QgsProviderMetadata* ogr = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("ogr"));
        std::unique_ptr<QgsAbstractProviderConnection> connection(ogr->createConnection(store, {}));
        ogr->saveConnection(connection.get(), QStringLiteral("Team store"));
        auto forget = qScopeGuard([ogr]() { ogr->deleteConnection(QStringLiteral("Team store")); });
        QgsMessageBar bar;
        m_host->host()->setMessageBar(&bar);
        openPanel(catalogue("Wells"));

        activate();
        QVERIFY(m_host->layerNamed(QStringLiteral("Wells")));
        QCOMPARE(m_host->layerNamed(QStringLiteral("Wells"))->providerType(), QStringLiteral("memory"));
        QgsMessageBarItem* item = bar.currentItem();
        QVERIFY(item);
        QCOMPARE(item->objectName(), QStringLiteral("scratchLayerMessage"));
        QCOMPARE(item->text(), QStringLiteral("1101[Well] captures into scratch layer \"Wells\", which QGIS does not keep."));
        QVERIFY(item->widget());

        auto* more = item->widget()->findChild<QToolButton*>(QStringLiteral("scratchLayerMoreInfo"));
        QVERIFY(more);
        QTest::mouseClick(more, Qt::LeftButton);
        QgsMessageViewer* viewer = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QgsMessageViewer*>(widget); found && found->isVisible())
                viewer = found;
        }
        QVERIFY(viewer);
        auto* browser = viewer->findChild<QTextBrowser*>();
        QVERIFY(browser);
        QVERIFY2(browser->toPlainText().contains(QStringLiteral("lost when QGIS closes")),
                 qPrintable(browser->toPlainText()));
        viewer->close();

        auto* add = item->widget()->findChild<QToolButton*>(QStringLiteral("scratchLayerAddSavedTable"));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(QgsProject::instance()->mapLayersByName(QStringLiteral("Wells")).size(), 2);
        // The warning made way for the answer.
        QCOMPARE(bar.items().size(), 1);
        QVERIFY(bar.currentItem());
        QVERIFY2(bar.currentItem()->text().contains(QStringLiteral("Team store")), qPrintable(bar.currentItem()->text()));

        // The table is the class's layer from now on.
        activate();
        auto* current = qobject_cast<QgsVectorLayer*>(m_host->qgisCanvas()->currentLayer());
        QVERIFY(current);
        QCOMPARE(current->providerType(), QStringLiteral("ogr"));
        QCOMPARE(m_host->renderer(QStringLiteral("Wells")).categorized, true);
        QVERIFY(m_host->toolActive());
    }

    void aSavedConnectionWithoutTheTableSaysSo()
    {
        const QString store =
            m_host->writeGeoPackage(QStringLiteral("store.gpkg"), QStringLiteral("Springs"), 1, {"1102"});
        QgsProviderMetadata* ogr = QgsProviderRegistry::instance()->providerMetadata(QStringLiteral("ogr"));
        std::unique_ptr<QgsAbstractProviderConnection> connection(ogr->createConnection(store, {}));
        ogr->saveConnection(connection.get(), QStringLiteral("Team store"));
        auto forget = qScopeGuard([ogr]() { ogr->deleteConnection(QStringLiteral("Team store")); });
        QgsMessageBar bar;
        m_host->host()->setMessageBar(&bar);
        openPanel(catalogue("Wells"));
        activate();
        QgsMessageBarItem* warning = bar.currentItem();
        QVERIFY(warning && warning->widget());
        auto* add = warning->widget()->findChild<QToolButton*>(QStringLiteral("scratchLayerAddSavedTable"));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(bar.items().size(), 2);
        QCOMPARE(bar.currentItem()->text(),
                 QStringLiteral("Table \"Wells\" not added: no saved connection holds a table \"Wells\" with Point "
                                "geometry."));
        // The user may save the right connection and ask again.
        QVERIFY(add->isEnabled());
        QCOMPARE(QgsProject::instance()->mapLayersByName(QStringLiteral("Wells")).size(), 1);
    }

    void withoutSavedConnectionsOnlyTheDetailsAreOffered()
    {
        QgsMessageBar bar;
        m_host->host()->setMessageBar(&bar);
        openPanel(catalogue("Wells"));
        activate();
        QgsMessageBarItem* item = bar.currentItem();
        QVERIFY(item && item->widget());
        QVERIFY(item->widget()->findChild<QToolButton*>(QStringLiteral("scratchLayerMoreInfo")));
        QVERIFY(!item->widget()->findChild<QToolButton*>(QStringLiteral("scratchLayerAddSavedTable")));
    }

private:
    // As root, permissions do not stop writes: the file is made immutable.
    static bool makeReadOnly(const QString& path)
    {
        if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
            return false;
        if (geteuid() == 0 && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
            return false;
        QFile probe(path);
        return !probe.open(QIODevice::ReadWrite);
    }

    void openPanel(const QByteArray& content)
    {
        m_panel = hosttest::openPanel(*m_host, "Layers.xml", content);
        QVERIFY(m_panel);
    }

    void activate(const QString& text = QStringLiteral("1101[Well]"))
    {
        QVERIFY2(hosttest::activateClass(*m_panel, text), qPrintable(text));
    }

    std::unique_ptr<QgisHostFixture> m_host;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
};

int main(int argc, char** argv)
{
    tst_QgisLayerHandling test;
    return hosttest::runQgisTest(argc, argv, &test);
}

#include "tst_qgislayerhandling.moc"
