/*
 * Checks VTSymbolUtils::symbolPreviewPixmap. A 60x30 preview of each symbol kind must show the
 * symbol's colour at its centre, keep a transparent corner and leave the style's own size
 * unchanged, even for a point of size 500 that is larger than the preview. A null style with a
 * size that is not positive is expected to give a 1x1 transparent image.
 */
#include "VTSymbolUtils.h"

#include <QPainter>
#include <QTest>

using namespace VTObjects;

// The palette's previews and the canvas draw through the same code, so a
// symbol looks the same in both places.
class tst_SymbolPreview : public QObject
{
    Q_OBJECT

private slots:
    void previewShowsTheSymbolsColour_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("pattern");
        QTest::newRow("point") << int(GXStyle::ST_POINT) << 10.0 << 1;
        QTest::newRow("point larger than the preview") << int(GXStyle::ST_POINT) << 500.0 << 0;
        QTest::newRow("line") << int(GXStyle::ST_LINE) << 4.0 << 0;
        QTest::newRow("solid area") << int(GXStyle::ST_FILL) << 1.0 << 0;
    }
    void previewShowsTheSymbolsColour()
    {
        QFETCH(int, type);
        QFETCH(double, size);
        QFETCH(int, pattern);
        GXRefPtr<GXStyle> style(new GXStyle(static_cast<GXStyle::StyleType>(type), L"s"));
        style->SetColor(0xff1f5fd6u);
        style->SetSize(size);
        style->SetPattern(pattern);
        const QImage preview = VTSymbolUtils::symbolPreviewPixmap(style.get(), QSize(60, 30)).toImage();
        QCOMPARE(preview.size(), QSize(60, 30));
        QCOMPARE(QColor(preview.pixel(30, 15)), QColor(0x1f, 0x5f, 0xd6));
        QCOMPARE(qAlpha(preview.pixel(0, 0)), 0);
        // The 500-unit point must be fitted only while drawing the preview, not by changing the
        // style.
        QCOMPARE(style->GetSize(), size);
    }

    void aNullStyleGivesATransparentPreview()
    {
        const QImage preview = VTSymbolUtils::symbolPreviewPixmap(nullptr, QSize(0, -4)).toImage();
        QCOMPARE(preview.size(), QSize(1, 1));
        QCOMPARE(qAlpha(preview.pixel(0, 0)), 0);
    }
};

QTEST_MAIN(tst_SymbolPreview)
#include "tst_symbolpreview.moc"
