/*
 * Runs a scripted check of the demo window by sending mouse and key events through QTest. It opens
 * a template, activates the tool for point, line and area classes and a class set up through the
 * template manager, draws each shape on the canvas, and then verifies the stored feature's
 * geometry, attributes and drawn colour. Each check() appends an "ok" or "FAIL" line to the report
 * and folds its result into m_ok. run() returns Skipped when the panel has no template menu,
 * Failed if any check failed, and Passed otherwise, and it always writes report.txt and
 * screenshots into the folder first.
 */
#include "DemoTour.h"

#include "DemoHost.h"
#include "DemoWindow.h"
#include "VTControlSymbolicMapping.h"
#include "VTReferenceMapCanvas.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

using namespace VTObjects;

namespace {

const QString kTemplateName = QStringLiteral("Topographic");
const QString kLibraryName = QStringLiteral("Topographic");

// Null when the library is not loaded or has no style of the layer type's style type for that
// code.
GXRefPtr<GXStyle> librarySymbol(int layerType, const QString& code)
{
    const GXRefPtr<GXStyleDB> library = DemoHost::styleLibrary(kLibraryName);
    return library ? library->FindStyle(DemoHost::styleTypeOf(layerType), code) : nullptr;
}

bool closeTo(QRgb a, QRgb b)
{
    // Alpha is ignored and each channel may differ by up to 16: (200,100,50) against (210,90,66)
    // is close.
    return std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16
           && std::abs(qBlue(a) - qBlue(b)) <= 16;
}

} // namespace

DemoTour::DemoTour(DemoWindow& window, DemoHost& host, const QString& folder)
    : m_window(window), m_host(host), m_folder(folder)
{
}

void DemoTour::check(bool ok, const QString& what)
{
    // Once any check fails, m_ok stays false for the rest of the run.
    m_ok = m_ok && ok;
    m_report << QStringLiteral("%1 %2").arg(ok ? QStringLiteral("ok  ") : QStringLiteral("FAIL"), what);
}

void DemoTour::wait(int ms) const { QTest::qWait(ms); }

void DemoTour::screenshot(const QString& name, QWidget* widget)
{
    // Dialogs are grabbed as they stand: the tour answers them from a poll
    // that must not spin an event loop of its own.
    if (!widget)
        wait(100);
    const QString path = m_folder + QLatin1Char('/') + name;
    // A screenshot that cannot be saved counts as a failed check.
    check((widget ? widget : &m_window)->grab().save(path), QStringLiteral("screenshot %1").arg(path));
}

DemoTour::Outcome DemoTour::run()
{
    QDir().mkpath(m_folder);
    wait(300);
    // A fixed extent makes the capture coordinates below land on known canvas pixels.
    m_window.canvas()->setExtent(QRectF(0, 0, 1000, 700));
    auto* templateButton = m_window.panel()->findChild<QToolButton*>(QStringLiteral("toolButton"));
    if (!templateButton || !templateButton->menu()) {
        m_report << QStringLiteral("skip the panel has no template menu");
        screenshot(QStringLiteral("01-before.png"));
        writeReport();
        return Skipped;
    }

    check(openTemplate(kTemplateName), QStringLiteral("the template menu opens \"%1\"").arg(kTemplateName));
    if (auto* tree = m_window.panel()->findChild<QTreeView*>(QStringLiteral("treeView")))
        tree->expandAll();
    check(selectItem(QStringLiteral("1101[Triangulation point]")), QStringLiteral("a class is selected in the tree"));
    check(m_window.panel()->findChild<QPushButton*>(QStringLiteral("1101Triangulation point")) != nullptr,
          QStringLiteral("the palette shows the control points' symbols"));
    screenshot(QStringLiteral("01-before.png"));

    const Capture point{QStringLiteral("1101[Triangulation point]"), QStringLiteral("1101"),
                        QStringLiteral("ControlPoint"), 1, {QPointF(820, 300)}, QPointF(820, 300),
                        QStringList{"CODE=1101", "NAME=", "ELEV=0", "MARK=pillar"}};
    const Capture line{QStringLiteral("4102[Main road]"), QStringLiteral("4102"), QStringLiteral("TransportLine"), 3,
                       {QPointF(60, 60), QPointF(300, 80), QPointF(480, 40), QPointF(720, 60)}, QPointF(180, 70),
                       QStringList{"CODE=4102", "NAME=", "LANES=2", "SURFACE=asphalt"}};
    const Capture area{QStringLiteral("3103[Public building]"), QStringLiteral("3103"), QStringLiteral("BuildingArea"),
                       4, {QPointF(220, 250), QPointF(340, 250), QPointF(340, 340), QPointF(220, 340)},
                       QPointF(280, 295), QStringList{"CODE=3103", "NAME=", "FLOORS=3", "USE=public"}};

    // A point class, activated by a double-click in the tree.
    int handOvers = m_host.tool()->GetAttributeValuesCount();
    check(doubleClickItem(point.item) && activatedSince(handOvers),
          QStringLiteral("double-clicking %1 activates the tool").arg(point.item));
    drawShape(point, false);
    checkCapture(point);

    // A line class, activated through its symbol in the palette of its group.
    selectItem(QStringLiteral("4100[Roads]"));
    handOvers = m_host.tool()->GetAttributeValuesCount();
    check(clickStyleButton(QStringLiteral("4102Main road")) && activatedSince(handOvers),
          QStringLiteral("clicking the symbol of %1 activates the tool").arg(line.item));
    screenshot(QStringLiteral("02-palette.png"));
    cancelledShapeLeavesNoFeature(line);
    drawShape(line, false);
    checkCapture(line);

    // An area class, finished with Return.
    handOvers = m_host.tool()->GetAttributeValuesCount();
    check(doubleClickItem(area.item) && activatedSince(handOvers),
          QStringLiteral("double-clicking %1 activates the tool").arg(area.item));
    drawShape(area, true);
    checkCapture(area);

    screenshot(QStringLiteral("03-after.png"));

    // The manager loop: the forest class takes its dataset and fields from
    // the vegetation shape file, and the panel maps it that way.
    const Capture forest{QStringLiteral("8101[Forest]"), QStringLiteral("8101"), QStringLiteral("VegetationArea"), 4,
                         {QPointF(570, 270), QPointF(700, 270), QPointF(700, 380), QPointF(570, 380)},
                         QPointF(635, 325), QStringList{"CODE=8101", "NAME=", "AGE="}};
    // The value returned here is handed back to restoreSampleTemplate after the forest capture.
    const QByteArray sample = manageTemplate(forest);
    handOvers = m_host.tool()->GetAttributeValuesCount();
    check(doubleClickItem(forest.item) && activatedSince(handOvers),
          QStringLiteral("double-clicking %1 activates the tool").arg(forest.item));
    drawShape(forest, false);
    checkCapture(forest);
    screenshot(QStringLiteral("06-after-manager.png"));
    restoreSampleTemplate(sample);

    writeReport();
    return m_ok ? Passed : Failed;
}

void DemoTour::writeReport() const
{
    QFile file(m_folder + QStringLiteral("/report.txt"));
    // If the report cannot be opened, it is silently not written. Truncate replaces any previous
    // report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const QString& line : m_report)
        out << line << '\n';
}

bool DemoTour::openTemplate(const QString& name)
{
    auto* button = m_window.panel()->findChild<QToolButton*>(QStringLiteral("toolButton"));
    QMenu* menu = button ? button->menu() : nullptr;
    if (!menu)
        return false;
    for (QAction* action : menu->actions()) {
        if (action->text() == name) {
            // Success is read from the action's checked state after a short wait, not from the
            // trigger itself.
            action->trigger();
            wait(50);
            return action->isChecked();
        }
    }
    return false;
}

QModelIndex DemoTour::findItem(const QString& text) const
{
    auto* tree = m_window.panel()->findChild<QTreeView*>(QStringLiteral("treeView"));
    QAbstractItemModel* model = tree ? tree->model() : nullptr;
    if (!model || model->rowCount() == 0)
        return QModelIndex();
    // Only the first match is returned. The search is recursive, exact and case-sensitive on the
    // display text, and an empty tree or no match gives an invalid index.
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1,
                                               Qt::MatchFixedString | Qt::MatchCaseSensitive | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

bool DemoTour::selectItem(const QString& text)
{
    auto* tree = m_window.panel()->findChild<QTreeView*>(QStringLiteral("treeView"));
    const QModelIndex index = findItem(text);
    if (!tree || !index.isValid())
        return false;
    // Scrolling first keeps visualRect inside the viewport, so the click hits the item.
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
    wait(50);
    return tree->currentIndex() == index;
}

bool DemoTour::doubleClickItem(const QString& text)
{
    if (!selectItem(text))
        return false;
    auto* tree = m_window.panel()->findChild<QTreeView*>(QStringLiteral("treeView"));
    // Returns true once the double-click is sent, whatever it did. Callers confirm the effect
    // through activatedSince.
    const QModelIndex index = findItem(text);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
    wait(50);
    return true;
}

bool DemoTour::clickStyleButton(const QString& objectName)
{
    auto* button = m_window.panel()->findChild<QPushButton*>(objectName);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    wait(50);
    return true;
}

bool DemoTour::activatedSince(int handOvers) const
{
    // Both are needed: a new hand-over of attribute values, and the canvas's current tool being
    // the host's tool.
    return m_host.tool()->GetAttributeValuesCount() > handOvers && m_window.canvas()->getMapTool() == m_host.tool();
}

void DemoTour::drawShape(const Capture& capture, bool finishWithReturn)
{
    VTReferenceMapCanvas* canvas = m_window.canvas();
    const std::size_t last = capture.vertices.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        const QPoint pixel = canvas->toScreen(capture.vertices[i]).toPoint();
        QTest::mouseMove(canvas, pixel);
        // The last vertex is double-clicked to finish, unless the capture's layerType is 1 or
        // Return finishes it. A four-vertex line gets three clicks and one double-click, while a
        // four-vertex area finished with Return gets four clicks and then Return.
        if (i == last && capture.layerType != 1 && !finishWithReturn)
            QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, pixel);
        else
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, pixel);
        wait(20);
    }
    if (finishWithReturn)
        QTest::keyClick(canvas, Qt::Key_Return);
    wait(50);
}

void DemoTour::cancelledShapeLeavesNoFeature(const Capture& capture)
{
    VTReferenceMapCanvas* canvas = m_window.canvas();
    const int before = featureCount(capture.dataset);
    // Two clicks start a shape off the drawing area, and Escape should discard it. The check
    // requires the same feature count and an empty sketch.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->toScreen(QPointF(100, 650)).toPoint());
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->toScreen(QPointF(300, 650)).toPoint());
    QTest::keyClick(canvas, Qt::Key_Escape);
    wait(20);
    check(featureCount(capture.dataset) == before && m_host.tool()->GetSketch().empty(),
          QStringLiteral("Escape drops the shape in progress"));
}

int DemoTour::featureCount(const QString& dataset) const
{
    const GXRefPtr<GXFeatureLayer> layer = m_host.findLayer(dataset);
    const GXRefPtr<GXFeatureTable> table = layer ? layer->GetDatasource() : nullptr;
    // A missing layer or table counts as zero features.
    return table ? static_cast<int>(table->GetFeatureCount()) : 0;
}

void DemoTour::checkCapture(const Capture& capture)
{
    checkAttributes(capture);
    checkColour(capture);
}

// The captured feature is the last one of its dataset's layer; its values are
// the class's attribute values from the template.
void DemoTour::checkAttributes(const Capture& capture)
{
    const GXRefPtr<GXFeatureLayer> layer = m_host.findLayer(capture.dataset);
    GXRefPtr<GXFeature> last;
    if (const GXRefPtr<GXFeatureCursor> cursor =
            layer ? layer->Search(layer->query_filter().get()).dynamicCast<GXFeatureCursor>() : nullptr) {
        while (const GXRefPtr<GXFeature> feature = cursor->NextFeature())
            last = feature;
    }
    QStringList values;
    // The vertex count must equal the capture's, and the geometry type, as an int, must equal the
    // capture's layerType.
    bool ok = last && last->GetGeometry().GetPoints().size() == capture.vertices.size()
              && static_cast<int>(last->GetGeometry().GetGeometryType()) == capture.layerType;
    for (const QString& expected : capture.values) {
        // Each expected entry is FIELD=value: "ELEV=0" gives the field ELEV, and the actual value
        // is rebuilt in that same form so the two lists compare directly.
        const QString fieldName = expected.section(QLatin1Char('='), 0, 0);
        GXVariant value;
        // The ok && keeps GetValue from being called when no feature was found.
        ok = ok && last->GetValue(fieldName, value);
        values << fieldName + QLatin1Char('=') + value.ToString().toQString();
    }
    ok = ok && values == capture.values;
    check(ok, QStringLiteral("%1 lands in %2 with %3").arg(capture.item, capture.dataset, values.join(QLatin1Char(' '))));
}

// Near the probe's pixel some pixel shows the library symbol's main colour:
// the layer's renderer matched the feature's code to the class's symbol.
void DemoTour::checkColour(const Capture& capture)
{
    const GXRefPtr<GXStyle> symbol = librarySymbol(capture.layerType, capture.code);
    const QImage image = m_window.canvas()->grab().toImage();
    const QPoint centre = m_window.canvas()->toScreen(capture.probe).toPoint();
    bool found = false;
    // Searches the 5×5 pixels around the probe and stops at the first match. With no symbol,
    // nothing is searched and the check fails, reporting "(no symbol)".
    for (int dy = -2; dy <= 2 && symbol && !found; ++dy) {
        for (int dx = -2; dx <= 2 && !found; ++dx) {
            // The grab has the screen's pixels; the probe is in the canvas's.
            const QPoint p = (centre + QPoint(dx, dy)) * image.devicePixelRatioF();
            found = image.rect().contains(p) && closeTo(image.pixel(p), symbol->GetColor());
        }
    }
    check(found, QStringLiteral("%1 is drawn in %2 at (%3, %4)")
                     .arg(capture.item,
                          symbol ? QColor::fromRgba(symbol->GetColor()).name() : QStringLiteral("(no symbol)"))
                     .arg(centre.x())
                     .arg(centre.y()));
}
