#include "ManagerAccess.h"
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTMappingCursor.h"
#include "VTStyleButton.h"
#include "VTSymbolUtils.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>

using namespace VTObjects;

namespace {

const QByteArray sampleTemplate = R"(<template name="Roads" symbolDb="Symbols">
 <feature code="4000" name="Transport">
  <feature code="4102" name="Main road" type="3" datasetName="TransportLine" renderField="CODE">
   <fields><field fieldName="CODE" value="4102" fieldType="4"/></fields>
  </feature>
  <feature code="4301" name="Bridge" type="1"/>
  <feature code="4401" name="Station" type="4"/>
 </feature>
</template>
)";

// Both sides premultiplied, as a pixmap holds its pixels: turning them back
// to straight alpha would magnify rounding in semi-transparent pixels.
QImage premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The largest difference of one channel between two pictures, compared
// premultiplied; -1 when their sizes differ (a null picture included).
int channelDistance(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return -1;
    const QImage left = premultiplied(a);
    const QImage right = premultiplied(b);
    int distance = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            distance = std::max({distance, std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                 std::abs(qBlue(l[x]) - qBlue(r[x])), std::abs(qAlpha(l[x]) - qAlpha(r[x]))});
        }
    }
    return distance;
}

// Qt converts a pixmap's pixels on their way in and out, and how it rounds
// depends on the processor's instructions: one unit per channel is rounding,
// anything more is another picture.
bool samePicture(const QImage& a, const QImage& b)
{
    const int distance = channelDistance(a, b);
    return distance >= 0 && distance <= 1;
}

QString doubleDensityName(const QString& resource)
{
    QString picture = resource;
    return picture.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
}

// Why the icon, shown at size, does not bring the double-density picture of
// the resource; empty when it does.
QString doubleDensityProblem(const QIcon& icon, const QString& resource, int size)
{
    const QPixmap shown = icon.pixmap(QSize(size, size));
    if (shown.devicePixelRatio() != 2.0 || shown.size() != QSize(2 * size, 2 * size))
        return QStringLiteral("%1 shows %2 x %3 pixels at ratio %4")
            .arg(resource).arg(shown.width()).arg(shown.height()).arg(shown.devicePixelRatio());
    const QString picture = doubleDensityName(resource);
    if (!samePicture(shown.toImage(), QImage(picture)))
        return QStringLiteral("%1 does not show %2 (channels differ by up to %3)")
            .arg(resource, picture).arg(channelDistance(shown.toImage(), QImage(picture)));
    return QString();
}

// Whether the picture is the small one blown up, the way Qt would scale it.
bool blownUp(const QImage& picture, const QImage& small)
{
    const QSize twice = small.size() * 2;
    return samePicture(picture, small.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation))
           || samePicture(picture, small.scaled(twice, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

/// On a screen of twice the density (QT_SCALE_FACTOR=2, set by main), icons,
/// symbol previews and the mapping cursor carry pictures of twice the pixels.
class tst_HighDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }
    void init()
    {
        m_folder = std::make_unique<testsupport::TemplateFolder>();
        m_env = std::make_unique<testsupport::HostEnvironment>();
        m_host = std::make_unique<testsupport::TestHost>();
        m_folder->write("Roads.xml", sampleTemplate);
    }
    void cleanup()
    {
        m_host.reset();
        m_env.reset();
        m_folder.reset();
    }

    void everyIconHasAPictureDrawnAtTwiceTheSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        for (const char* name : {"addtemplate", "childnode", "delete", "down", "export", "import", "insertnode",
                                 "node", "openfile", "template", "up"})
            QTest::newRow(name) << name << 24;
        for (const char* name : {"close", "line", "open", "parentnode", "point", "polygon"})
            QTest::newRow(name) << name << 16;
    }
    void everyIconHasAPictureDrawnAtTwiceTheSize()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        const QString resource = QStringLiteral(":/icon/%1.png").arg(name);
        QVERIFY2(doubleDensityProblem(QIcon(resource), resource, size).isEmpty(),
                 qPrintable(doubleDensityProblem(QIcon(resource), resource, size)));
        // Drawn again, not blown up from the small picture.
        QVERIFY(!blownUp(QImage(doubleDensityName(resource)), QImage(resource)));
    }

    // The comparison above forgives the rounding of one machine against
    // another, and nothing a missing or scaled picture would show.
    void doubleDensityComparisonForgivesRoundingOnly()
    {
        const QImage picture(QStringLiteral(":/icon/delete@2x.png"));
        QImage rounded = premultiplied(picture);
        int changed = 0;
        for (int y = 0; y < rounded.height(); ++y) {
            for (int x = 0; x < rounded.width(); ++x) {
                const QRgb p = rounded.pixel(x, y);
                if (qAlpha(p) == 0 || qAlpha(p) == 255 || qRed(p) == 0)
                    continue;
                rounded.setPixel(x, y, qRgba(qRed(p) - 1, qGreen(p), qBlue(p), qAlpha(p)));
                ++changed;
            }
        }
        QVERIFY(changed > 0);
        QVERIFY(samePicture(rounded, picture));

        const QImage small(QStringLiteral(":/icon/delete.png"));
        QVERIFY(blownUp(small.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), small));
        QVERIFY(!samePicture(small.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), picture));
        QVERIFY(!samePicture(QImage(QStringLiteral(":/icon/missing@2x.png")), picture));

        // An icon without its double-density picture is shown small or scaled.
        QTemporaryDir folder;
        const QString alone = folder.filePath(QStringLiteral("delete.png"));
        QVERIFY(QFile::copy(QStringLiteral(":/icon/delete.png"), alone));
        QVERIFY(!doubleDensityProblem(QIcon(alone), QStringLiteral(":/icon/delete.png"), 24).isEmpty());
    }

    void panelAndManagerShowTheDoubleDensityIcons()
    {
        VTControlSymbolicMapping panel(m_host.get(), nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QStandardItemModel* tree = PanelAccess(&panel).model();
        const QStandardItem* group = tree->item(0);
        QVERIFY(group && group->rowCount() == 3);
        PanelManager manager(testsupport::TemplateFolder::path() + "/Roads.xml", &panel);
        VTSymbolicManagerTestAccess access(&manager);
        const QList<std::tuple<QIcon, QString, int>> shown{
            {panel.findChild<QToolButton*>("toolButton")->icon(), ":/icon/template.png", 24},
            {group->icon(), ":/icon/parentnode.png", 16},
            {group->child(0)->icon(), ":/icon/line.png", 16},
            {group->child(1)->icon(), ":/icon/point.png", 16},
            {group->child(2)->icon(), ":/icon/polygon.png", 16},
            {access.action("actionNew_root_node")->icon(), ":/icon/node.png", 24},
            {access.action("actionExport_template")->icon(), ":/icon/export.png", 24},
            {access.sectionButton("feature")->icon(), ":/icon/open.png", 16}};
        for (const auto& [icon, resource, size] : shown)
            QVERIFY2(doubleDensityProblem(icon, resource, size).isEmpty(),
                     qPrintable(doubleDensityProblem(icon, resource, size)));
    }

    void stylePreviewIsDrawnWithThePixelsOfTheScreen()
    {
        GXRefPtr<GXStyle> style(new GXStyle(GXStyle::ST_FILL, L"R"));
        style->SetColor(0xffff0000u);
        style->SetOutlineColor(0xffff0000u);
        VTStyleButton button("", style, nullptr);
        button.resize(60, 50);
        const QImage shown = button.grab().toImage();
        QCOMPARE(shown.size(), QSize(120, 100));
        // The host's preview for the screen's pixels, drawn where the frame is.
        const QImage preview = VTSymbolUtils::symbolPreviewPixmap(style.get(), QSize(52, 35) * 2).toImage();
        int compared = 0;
        for (int y = 0; y < preview.height(); ++y) {
            for (int x = 0; x < preview.width(); ++x) {
                if (qAlpha(preview.pixel(x, y)) != 255)
                    continue;
                QCOMPARE(QColor(shown.pixel(x + 8, y + 4)), QColor(preview.pixel(x, y)));
                ++compared;
            }
        }
        QVERIFY(compared > 0);
    }

    void mappingCursorIsDrawnWithThePixelsOfTheCanvas()
    {
        VTControlSymbolicMapping panel(m_host.get(), nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto* tree = panel.findChild<QTreeView*>("treeView");
        tree->expandAll();
        const QModelIndex road = tree->model()->index(0, 0, tree->model()->index(0, 0));
        const QPoint row = tree->visualRect(road).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row);

        const QPixmap cursor = m_host->m_canvas->cursor().pixmap();
        const QFont font = PanelAccess(&panel).model()->itemFromIndex(road)->font();
        QCOMPARE(cursor.devicePixelRatio(), 2.0);
        QCOMPARE(cursor.size(), drawMappingCursor(font, "4102", "Main road", 1.0).size() * 2);
        QCOMPARE(cursor.toImage(), drawMappingCursor(font, "4102", "Main road", 2.0).toImage());
        // Drawn with the finer pixels, not blown up: some pairs of
        // neighbouring pixels differ inside a 2 x 2 block.
        const QImage image = cursor.toImage();
        bool finer = false;
        for (int y = 0; y + 1 < image.height() && !finer; y += 2) {
            for (int x = 0; x + 1 < image.width() && !finer; x += 2)
                finer = image.pixel(x, y) != image.pixel(x + 1, y) || image.pixel(x, y) != image.pixel(x, y + 1);
        }
        QVERIFY(finer);
    }

private:
    std::unique_ptr<testsupport::TemplateFolder> m_folder;
    std::unique_ptr<testsupport::HostEnvironment> m_env;
    std::unique_ptr<testsupport::TestHost> m_host;
};

int main(int argc, char** argv)
{
    // A screen of twice the density, whatever the machine has; hosts set the
    // attribute so that icons bring their "@2x" pictures.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    tst_HighDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"
