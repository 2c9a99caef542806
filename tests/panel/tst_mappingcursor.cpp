/*
 * Checks the cursor the panel sets on the host's map canvas when a class is activated. The image
 * is twice the text block's width and height, with a black cross at its centre and the class code
 * in blue and the name in red above and to the right of it. Each test appends a class item that
 * has a dataset to the panel model and decides whether it becomes current. It then calls the
 * panel's double-click slot by name and inspects the canvas cursor's pixmap pixel by pixel. Extent
 * and the colour tests locate where each pen's pixels ended up, including antialiased edges.
 */
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTSymbolicFeature.h"

#include <QFontMetrics>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// Starts inverted, so the first matching pixel sets all four bounds; right stays -1 only when
// nothing matched.
struct Extent
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool isEmpty() const { return right < 0; }
};

// Where the pixels of one pen colour lie (antialiased text included).
Extent extentOf(const QImage& image, bool (*matches)(QRgb))
{
    // A full-image scan that grows a bounding box around every matching pixel.
    Extent e;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!matches(image.pixel(x, y)))
                continue;
            e.left = qMin(e.left, x);
            e.right = qMax(e.right, x);
            e.top = qMin(e.top, y);
            e.bottom = qMax(e.bottom, y);
        }
    }
    return e;
}

// The blue channel must dominate and any alpha above zero counts, so faint antialiased edge pixels
// are included.
bool isBlue(QRgb p) { return qAlpha(p) > 0 && qBlue(p) > qRed(p) && qBlue(p) > qGreen(p); }
bool isRed(QRgb p) { return qAlpha(p) > 0 && qRed(p) > qBlue(p) && qRed(p) > qGreen(p); }
// Only fully opaque pure black matches, so the cross strokes must be drawn solidly rather than
// blended.
bool isOpaqueBlack(QRgb p) { return qAlpha(p) == 255 && qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0; }

// A text that measures exactly `width` pixels in the font, or an empty one.
QString textOfWidth(const QFontMetrics& metrics, int width)
{
    // Tries zero to eleven wide '0' glyphs, each with zero to twenty-nine narrow 'i' glyphs, and
    // returns the first combination whose advance is exactly `width`.
    for (int wide = 0; wide < 12; ++wide) {
        for (int narrow = 0; narrow < 30; ++narrow) {
            const QString text = QString(wide, QChar('0')) + QString(narrow, QChar('i'));
            if (metrics.horizontalAdvance(text) == width)
                return text;
        }
    }
    return QString();
}

} // namespace

class tst_MappingCursor : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<testsupport::TemplateFolder>();
        m_env = std::make_unique<testsupport::HostEnvironment>();
        // The panel gets this host so that activation has a canvas on which to set its cursor.
        m_host = std::make_unique<testsupport::TestHost>();
        m_panel = std::make_unique<VTControlSymbolicMapping>(m_host.get(), nullptr);
        m_tree = m_panel->findChild<QTreeView*>("treeView");
    }
    void cleanup()
    {
        m_panel.reset();
        m_host.reset();
        m_env.reset();
        m_folder.reset();
    }

    void sizeAndCrossFollowTheCurrentItemsFont_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("name wider") << "P1" << "Survey point" << 15;
        QTest::newRow("code wider") << "2019-000017-XYZ" << "Well" << 12;
        QTest::newRow("equal texts") << "Road" << "Road" << 20;
        QTest::newRow("large font") << "L" << "Lake shore" << 31;
    }
    void sizeAndCrossFollowTheCurrentItemsFont()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, pixelSize);
        // An unrelated row is appended first, so the class sits in row 1 rather than row 0.
        auto* other = new QStandardItem("other");
        QStandardItem* item = classItem(code, name);
        QFont font("DejaVu Sans");
        font.setPixelSize(pixelSize);
        item->setFont(font);
        model()->appendRow(other);
        model()->appendRow(item);
        m_tree->setCurrentIndex(item->index());

        const QFontMetrics metrics(font);
        // Width is the wider of the two texts plus 5. For example, a 40 px code and a 60 px name
        // give w = 65.
        const int w = qMax(metrics.horizontalAdvance(code), metrics.horizontalAdvance(name)) + 5;
        // Two text lines with a 5 px gap; at a 15 px line height this gives h = 35.
        const int h = metrics.height() + 5 + metrics.height();
        const QImage image = activationCursor(item);
        // The image is 2w by 2h, which puts the cross centre exactly at (w, h).
        QCOMPARE(image.size(), QSize(2 * w, 2 * h));

        // Both arms must be solid for at least 9 px on each side of the centre.
        for (int d = -9; d <= 9; ++d) {
            QVERIFY(isOpaqueBlack(image.pixel(w + d, h)));
            QVERIFY(isOpaqueBlack(image.pixel(w, h + d)));
        }
        // 12 px out must already be transparent, which bounds the arm length.
        QCOMPARE(qAlpha(image.pixel(w + 12, h)), 0);
        QCOMPARE(qAlpha(image.pixel(w, h + 12)), 0);
        // The lower half and the left half hold nothing but the cross.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Arms are taken as 10 px on each side of the centre, matching the checks above.
                const bool onCross = (y == h && qAbs(x - w) <= 10) || (x == w && qAbs(y - h) <= 10);
                if ((y > h || x < w) && !onCross)
                    QCOMPARE(qAlpha(image.pixel(x, y)), 0);
            }
        }

        // Code in blue on the baseline hc, name in red on the baseline H - 5,
        // both starting 5 pixels right of the vertical stroke.
        const Extent blue = extentOf(image, isBlue);
        const Extent red = extentOf(image, isRed);
        QVERIFY(!blue.isEmpty() && !red.isEmpty());
        // The left bounds allow one pixel before w + 5 and three after it, to allow for glyph side
        // bearings.
        QVERIFY(blue.left >= w + 5 - 1 && blue.left <= w + 5 + 3);
        QVERIFY(red.left >= w + 5 - 1 && red.left <= w + 5 + 3);
        // The code's baseline is one line height down, so its glyphs may extend at most a descent
        // below that and an ascent above it.
        QVERIFY(blue.bottom <= metrics.height() + metrics.descent());
        QVERIFY(blue.top >= metrics.height() - metrics.ascent() - 1);
        QVERIFY(red.bottom <= h - 5 + metrics.descent());
        QVERIFY(red.top >= h - 5 - metrics.ascent() - 1);
        // Neither text may be cut off at the image's right edge.
        QVERIFY(blue.right < image.width() && red.right < image.width());
    }

    void aFortyPixelCodeAndSixtyPixelNameInAFifteenPixelFontGive130By70()
    {
        QFont font("DejaVu Sans");
        // Steps the pixel size from 8 up to 19 until the font's line height is 15, and stops at
        // the first match.
        for (int pixelSize = 8; pixelSize < 20 && QFontMetrics(font).height() != 15; ++pixelSize)
            font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        if (metrics.height() != 15)
            QSKIP("no font size 15 pixels high");
        // Texts that measure exactly 40 and 60 px, giving w = 60 + 5 = 65 and h = 15 + 5 + 15 =
        // 35.
        const QString code = textOfWidth(metrics, 40);
        const QString name = textOfWidth(metrics, 60);
        if (code.isEmpty() || name.isEmpty())
            QSKIP("no texts of 40 and 60 pixels in this font");

        QStandardItem* item = classItem(code, name);
        item->setFont(font);
        model()->appendRow(item);
        m_tree->setCurrentIndex(item->index());
        const QImage image = activationCursor(item);
        // 2 × 65 = 130 and 2 × 35 = 70.
        QCOMPARE(image.size(), QSize(130, 70));
        // The centre lies at (65, 35), and the points 10 px out in each direction must be solid.
        QVERIFY(isOpaqueBlack(image.pixel(65, 35)));
        QVERIFY(isOpaqueBlack(image.pixel(55, 35)) && isOpaqueBlack(image.pixel(75, 35)));
        QVERIFY(isOpaqueBlack(image.pixel(65, 25)) && isOpaqueBlack(image.pixel(65, 45)));
        const Extent blue = extentOf(image, isBlue);
        const Extent red = extentOf(image, isRed);
        // Text starts at 65 + 5 = 70, with the same tolerance as above. The code's baseline is at
        // 15 and the name's at 35 − 5 = 30, below the code.
        QVERIFY(blue.left >= 69 && blue.left <= 73 && blue.bottom <= 15 + metrics.descent());
        QVERIFY(red.left >= 69 && red.left <= 73 && red.bottom <= 30 + metrics.descent() && red.top > 15);
    }

    void emptyTextsGiveATenPixelWideImageThatCutsTheCross()
    {
        QStandardItem* item = classItem(QString(), QString());
        // The item's display text is "x", while the feature's code and name stay empty, and those
        // are what get measured.
        item->setText("x");
        QFont font("DejaVu Sans");
        font.setPixelSize(14);
        item->setFont(font);
        model()->appendRow(item);
        m_tree->setCurrentIndex(item->index());
        // The height still counts two lines, even though there is no text to draw.
        const int h = 2 * QFontMetrics(font).height() + 5;
        const QImage image = activationCursor(item);
        // The width is 2 × (0 + 5) = 10, so the 10 px cross arms are clipped at the image edges,
        // and pixels 0 and 9 on the centre row are black.
        QCOMPARE(image.size(), QSize(10, 2 * h));
        QVERIFY(isOpaqueBlack(image.pixel(0, h)));
        QVERIFY(isOpaqueBlack(image.pixel(9, h)));
        QVERIFY(extentOf(image, isBlue).isEmpty());
        QVERIFY(extentOf(image, isRed).isEmpty());
    }

    void withoutCurrentItemTheTreeFontIsUsed()
    {
        QFont font("DejaVu Sans");
        font.setPixelSize(25);
        // The tree font is 25 px and the item font is 8 px, so the size shows which of the two was
        // measured.
        m_tree->setFont(font);
        QStandardItem* item = classItem("C", "Name");
        QFont itemFont("DejaVu Sans");
        itemFont.setPixelSize(8);
        item->setFont(itemFont);
        model()->appendRow(item);
        // No current item has been set, so the tree font has to be used.
        QVERIFY(!m_tree->currentIndex().isValid());
        const QFontMetrics metrics(font);
        // "Name" is wider than "C", so it decides the width.
        const QSize expected(2 * (metrics.horizontalAdvance("Name") + 5), 2 * (2 * metrics.height() + 5));
        QCOMPARE(activationCursor(item).size(), expected);
    }

private:
    QStandardItemModel* model() const { return PanelAccess(m_panel.get()).model(); }

    // A class the activation gets as far as the cursor with: it has a dataset.
    static QStandardItem* classItem(const QString& code, const QString& name)
    {
        // The display text comes from featureItemText, and the feature itself is stored on the
        // item with setFeatureOf.
        auto* item = new QStandardItem(featureItemText(code, name));
        VTSymbolicFeature feature;
        feature.code = code;
        feature.name = name;
        feature.datasetName = "Marks";
        // Type 1, together with a dataset, is what lets the activation reach the cursor.
        feature.type = 1;
        setFeatureOf(item, feature);
        return item;
    }

    // The cursor the map canvas shows once the class is activated.
    QImage activationCursor(QStandardItem* item)
    {
        // The slot is private, so it is reached through the meta-object. In the same thread the
        // call is synchronous, which lets the cursor be read right afterwards.
        QMetaObject::invokeMethod(m_panel.get(), "onTreeViewDoubleClicked", Q_ARG(QModelIndex, item->index()));
        // Reads the cursor's pixmap back from the host's canvas as an image for pixel checks.
        return m_host->m_canvas->cursor().pixmap().toImage();
    }

    std::unique_ptr<testsupport::TemplateFolder> m_folder;
    std::unique_ptr<testsupport::HostEnvironment> m_env;
    std::unique_ptr<testsupport::TestHost> m_host;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    QTreeView* m_tree = nullptr;
};

QTEST_MAIN(tst_MappingCursor)
#include "tst_mappingcursor.moc"
