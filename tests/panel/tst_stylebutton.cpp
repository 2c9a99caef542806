/*
 * Tests VTStyleButton, a push button that paints a style preview above a code. The tests check
 * what it stores and adds to Qt's meta-object, its minimum size, its flat look with a hover
 * colour, the place and scale of the preview, and the position of the code text. The last test
 * checks how many references it keeps on its style. The anonymous helpers build a one-colour fill
 * style and measure where blue (text) pixels fall in a grabbed image.
 */
#include "VTStyleButton.h"
#include "VTSymbolUtils.h"

#include <QFontMetrics>
#include <QImage>
#include <QTest>

using VTObjects::GXRefPtr;
using VTObjects::GXStyle;

namespace {

GXRefPtr<GXStyle> redFill()
{
    GXRefPtr<GXStyle> style(new GXStyle(GXStyle::ST_FILL, L"R"));
    // Fill and outline get the same value, so every opaque preview pixel has one colour. The frame
    // check later treats red at least 250 with green at most 10 as preview.
    style->SetColor(0xffff0000u);
    style->SetOutlineColor(0xffff0000u);
    return style;
}

// Loose thresholds accept anti-aliased text edges but reject the red preview and the hover colour
// 215,226,243, whose red of 215 is above 90.
bool isBlue(QRgb pixel) { return qBlue(pixel) > 180 && qRed(pixel) < 90 && qGreen(pixel) < 90; }

// Horizontal extent of the blue pixels in the rows of the code strip.
QPair<int, int> blueColumns(const QImage& image, int fromRow)
{
    // Starting left at the width and right at -1 means an image without blue returns right == -1,
    // which the tests read as "no text drawn".
    int left = image.width();
    int right = -1;
    for (int y = fromRow; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isBlue(image.pixel(x, y))) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return {left, right};
}

} // namespace

class tst_StyleButton : public QObject
{
    Q_OBJECT

private slots:
    void carriesCodeAndStyleWithoutOwnMetaMembers()
    {
        const GXRefPtr<GXStyle> style = redFill();
        VTStyleButton button("P01", style, nullptr);
        QCOMPARE(button.code(), QString("P01"));
        QCOMPARE(button.style().get(), style.get());
        // qt_metacast answers for its own class name and for QPushButton, so it is a Q_OBJECT
        // subclass of QPushButton.
        QVERIFY(button.qt_metacast("VTStyleButton"));
        QVERIFY(button.qt_metacast("QPushButton"));
        QVERIFY(button.text().isEmpty());
        QVERIFY(button.icon().isNull());
        QVERIFY(button.objectName().isEmpty());
        QVERIFY(button.toolTip().isEmpty());
        const QMetaObject* meta = button.metaObject();
        QCOMPARE(QString(meta->className()), QString("VTStyleButton"));
        // Count equal to offset means the class declares no methods, signals, slots or properties
        // of its own beyond what it inherits.
        QCOMPARE(meta->methodCount(), meta->methodOffset());
        QCOMPARE(meta->propertyCount(), meta->propertyOffset());
    }

    void minimumSizeFitsTheCodeInTheDefaultFont_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QString("A1");
        QTest::newRow("long") << QString("WWW-2019-000017");
    }
    // The parent's 4-point font must not shrink the button: width is the default QFont advance of
    // the code plus 10, height is 40. For the empty row that gives 0 + 10 = 10.
    void minimumSizeFitsTheCodeInTheDefaultFont()
    {
        QFETCH(QString, code);
        QWidget parent;
        QFont tiny = parent.font();
        tiny.setPointSize(4);
        parent.setFont(tiny);
        VTStyleButton button(code, redFill(), &parent);
        const int expected = QFontMetrics(QFont()).horizontalAdvance(code) + 10;
        QCOMPARE(button.minimumSize(), QSize(expected, 40));
        if (code.isEmpty())
            QCOMPARE(button.minimumWidth(), 10);
        // QWidget::resize is bounded by the minimum size, so asking for 1x1 leaves the button at
        // the minimum computed above.
        button.resize(1, 1);
        QCOMPARE(button.size(), QSize(expected, 40));
    }

    void flatHandCursorAndHoverColour()
    {
        QWidget window;
        window.resize(200, 100);
        auto* button = new VTStyleButton("C", redFill(), &window);
        button->setGeometry(10, 10, 60, 50);
        QCOMPARE(button->styleSheet(),
                 QString("QPushButton{border: 0px;} QPushButton:hover{background-color:rgba(215,226,243,255);}"));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor hover(215, 226, 243);

        // The pointer is first put in the window's far corner, outside the button, so the next
        // move produces an enter and the hover state.
        QTest::mouseMove(&window, QPoint(190, 90));
        QTest::mouseMove(button, QPoint(30, 30));
        QTRY_VERIFY(button->underMouse());
        const QImage hovered = button->grab().toImage();
        QCOMPARE(QColor(hovered.pixel(1, 1)), hover);
        QCOMPARE(QColor(hovered.pixel(button->width() - 2, button->height() - 2)), hover);
        // No frame: the edge has the colour of the inside.
        QCOMPARE(hovered.pixel(0, 0), hovered.pixel(1, 1));

        QTest::mouseMove(&window, QPoint(190, 90));
        QTRY_VERIFY(!button->underMouse());
        const QImage plain = button->grab().toImage();
        QVERIFY(QColor(plain.pixel(1, 1)) != hover);
        QCOMPARE(plain.pixel(0, 0), plain.pixel(1, 1));
        // The point 195,95 lies outside the button (it covers 10..69 by 10..59), so the unhovered
        // button shows the window's own background.
        QCOMPARE(plain.pixel(0, 0), window.grab().toImage().pixel(195, 95));
    }

    void paintsTheHostPreviewUnscaledInItsFrame_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("minimum") << QSize(40, 40);
        QTest::newRow("wide") << QSize(97, 52);
    }
    // The preview is built for the button size less 8 by 15 and must appear at offset 4,2 pixel
    // for pixel. For 97x52 that is an 89x37 preview in columns 4..92 and rows 2..38.
    void paintsTheHostPreviewUnscaledInItsFrame()
    {
        QFETCH(QSize, size);
        const GXRefPtr<GXStyle> style = redFill();
        VTStyleButton button("", style, nullptr);
        button.resize(size);
        const QImage shown = button.grab().toImage();
        const QImage preview =
            VTSymbolUtils::symbolPreviewPixmap(style.get(), QSize(size.width() - 8, size.height() - 15)).toImage();
        int compared = 0;
        for (int y = 0; y < preview.height(); ++y) {
            for (int x = 0; x < preview.width(); ++x) {
                // Only fully opaque preview pixels are compared, since partly transparent ones
                // blend with whatever lies behind them in the button.
                if (qAlpha(preview.pixel(x, y)) != 255)
                    continue;
                QCOMPARE(QColor(shown.pixel(x + 4, y + 2)), QColor(preview.pixel(x, y)));
                ++compared;
            }
        }
        // This guards against a preview with no opaque pixel, which would let the loop pass
        // without comparing anything.
        QVERIFY(compared > 0);
        // Nothing of the preview outside the 4/2/4/13 frame.
        for (int x = 0; x < size.width(); ++x)
            QVERIFY(qRed(shown.pixel(x, 1)) < 250 || qGreen(shown.pixel(x, 1)) > 10);
    }

    void codeIsCentredInBlueUnderThePreview()
    {
        const QString code = "HL77";
        VTStyleButton button(code, redFill(), nullptr);
        button.resize(120, 50);
        const QImage shown = button.grab().toImage();
        const int textWidth = QFontMetrics(QFont()).horizontalAdvance(code);
        // With the default font the code is centred horizontally. The allowed range of left - 1 to
        // left + 3 leaves room for glyph side bearings.
        const int left = (120 - textWidth) / 2;
        const QPair<int, int> columns = blueColumns(shown, 0);
        QVERIFY2(columns.second >= 0, "no blue text");
        QVERIFY2(columns.first >= left - 1 && columns.first <= left + 3, qPrintable(QString::number(columns.first)));
        QVERIFY(columns.second <= left + textWidth + 1);
        // Nothing blue above the tallest glyph standing on the baseline H - 1.
        const int top = 50 - 1 - QFontMetrics(QFont()).ascent();
        QCOMPARE(blueColumns(shown.copy(0, 0, 120, top), 0).second, -1);
        // The centring check only means something if the code fits with at least 5 pixels each
        // side, half the 10 added to the minimum width.
        QVERIFY(left >= 5);
    }

    void emptyCodeDrawsNoText()
    {
        VTStyleButton button("", redFill(), nullptr);
        button.resize(button.minimumSize());
        // A button at its minimum size for an empty code draws no blue pixel, so right stays -1.
        QCOMPARE(blueColumns(button.grab().toImage(), 0).second, -1);
    }

    void holdsExactlyOneReferenceOnItsStyle()
    {
        const long stylesBefore = GXStyle::InstanceCount();
        {
            const GXRefPtr<GXStyle> style = redFill();
            // The local GXRefPtr holds the only reference, and the button adds exactly one.
            QCOMPARE(style->GetRefCount(), 1L);
            {
                VTStyleButton button("X", style, nullptr);
                QCOMPARE(style->GetRefCount(), 2L);
                button.resize(50, 50);
                button.grab();
                // Painting through grab() leaves the count unchanged, so drawing takes no lasting
                // reference.
                QCOMPARE(style->GetRefCount(), 2L);
                // style() returns a GXRefPtr, and that temporary adds a third reference while this
                // expression runs.
                QCOMPARE(button.style()->GetRefCount(), 3L);
            }
            QCOMPARE(style->GetRefCount(), 1L);
        }
        // Back to the earlier instance count means the style was destroyed when its last pointer
        // went.
        QCOMPARE(GXStyle::InstanceCount(), stylesBefore);
    }
};

QTEST_MAIN(tst_StyleButton)
#include "tst_stylebutton.moc"
