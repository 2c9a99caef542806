// Draws the tool-bar and tree icons of the symbolic mapping panel.
// Usage: generate_icons <output directory>
// Every icon is painted with QPainter (antialiased) on a transparent
// ARGB32 image and written as PNG, so the set can be rebuilt at any time;
// each also as "name@2x.png", drawn at twice the resolution.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QDir>
#include <QString>
#include <cstdio>
#include <functional>

namespace {

const QColor kBlue(0x2f, 0x6f, 0xd0);      // structure
const QColor kBlueLight(0xd6, 0xe4, 0xf8); // structure fill
const QColor kGreen(0x2e, 0x9d, 0x4f);     // add
const QColor kRed(0xd0, 0x3a, 0x2f);       // delete
const QColor kOutline(0x44, 0x48, 0x4e);   // dark grey outlines
const QColor kPaper(0xfc, 0xfc, 0xfc);     // document fill
const QColor kLines(0x8a, 0x90, 0x98);     // text lines on documents
const QColor kFolder(0xe8, 0xb8, 0x4a);    // folder body
const QColor kFolderDark(0xb8, 0x86, 0x1e);

QPen pen(const QColor &c, qreal w)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Sheet of paper with a folded top-right corner.
void drawDocument(QPainter &p, qreal x, qreal y, qreal w, qreal h)
{
    const qreal fold = 5;
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - fold, y);
    path.lineTo(x + w, y + fold);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    p.setPen(pen(kOutline, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    QPainterPath corner;
    corner.moveTo(x + w - fold, y);
    corner.lineTo(x + w - fold, y + fold);
    corner.lineTo(x + w, y + fold);
    p.setBrush(Qt::NoBrush);
    p.drawPath(corner);
}

// Horizontal text lines inside a document.
void drawTextLines(QPainter &p, qreal x, qreal y, qreal len, int count, qreal step)
{
    p.setPen(pen(kLines, 1));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + i * step), QPointF(x + len, y + i * step));
}

// Bold green plus on a white halo so it reads over any background.
void drawPlus(QPainter &p, QPointF c, qreal r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r + 1.5, r + 1.5);
    p.setBrush(kGreen);
    p.drawEllipse(c, r + 0.5, r + 0.5);
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(QPointF(c.x() - r + 1.5, c.y()), QPointF(c.x() + r - 1.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r + 1.5), QPointF(c.x(), c.y() + r - 1.5));
}

// Arrow with a filled triangular head pointing from 'from' to 'to'.
void drawArrow(QPainter &p, QPointF from, QPointF to, const QColor &c, qreal width, qreal head)
{
    QLineF line(from, to);
    QLineF unit = line.unitVector();
    QPointF d(unit.dx(), unit.dy());
    QPointF n(-d.y(), d.x());
    QPointF base = to - d * head;
    p.setPen(pen(c, width));
    p.drawLine(from, base + d * 0.5);
    QPolygonF tri;
    tri << to << base + n * (head * 0.8) << base - n * (head * 0.8);
    p.setPen(pen(c, 1));
    p.setBrush(c);
    p.drawPolygon(tri);
}

// Rounded node box of the symbol tree.
void drawNode(QPainter &p, QRectF r, const QColor &fill = kBlueLight)
{
    p.setPen(pen(kBlue, 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 1.5, 1.5);
}

// One image of the icon at a scale: the drawing is the same, in the same
// coordinates, on an image scale times as many pixels wide and high.
bool saveScaled(const QString &path, int size, int scale, const std::function<void(QPainter &)> &draw)
{
    QImage img(size * scale, size * scale, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(scale, scale);
        draw(p);
    }
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), img.width(), img.height());
    return true;
}

// Writes name and its "@2x" variant, which Qt loads in its place on screens
// of twice the pixel density.
bool save(const QString &dir, const QString &name, int size,
          const std::function<void(QPainter &)> &draw)
{
    const QString base = QDir(dir).filePath(name.left(name.lastIndexOf(QLatin1Char('.'))));
    return saveScaled(base + QStringLiteral(".png"), size, 1, draw)
        && saveScaled(base + QStringLiteral("@2x.png"), size, 2, draw);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    bool ok = true;

    // ---------- 24 x 24 tool-bar icons ----------

    ok &= save(out, "addtemplate.png", 24, [](QPainter &p) {
        drawDocument(p, 3.5, 2.5, 13, 17);
        drawTextLines(p, 6, 9, 8, 3, 3);
        drawPlus(p, QPointF(17, 17), 5);
    });

    ok &= save(out, "childnode.png", 24, [](QPainter &p) {
        p.setPen(pen(kOutline, 1.2));
        p.setBrush(Qt::NoBrush);
        QPainterPath link;
        link.moveTo(7.5, 10);
        link.lineTo(7.5, 17.5);
        link.lineTo(12, 17.5);
        p.drawPath(link);
        drawNode(p, QRectF(2.5, 2.5, 10, 7.5));
        drawNode(p, QRectF(12.5, 13.5, 9, 8), kBlue);
    });

    ok &= save(out, "delete.png", 24, [](QPainter &p) {
        p.setPen(pen(QColor(0x8e, 0x22, 0x1b), 5.2));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        p.setPen(pen(kRed, 3.6));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });

    ok &= save(out, "down.png", 24, [](QPainter &p) {
        drawArrow(p, QPointF(12, 3.5), QPointF(12, 20.5), kBlue, 3.2, 7.5);
    });

    ok &= save(out, "up.png", 24, [](QPainter &p) {
        drawArrow(p, QPointF(12, 20.5), QPointF(12, 3.5), kBlue, 3.2, 7.5);
    });

    ok &= save(out, "export.png", 24, [](QPainter &p) {
        drawDocument(p, 2.5, 2.5, 13, 19);
        drawTextLines(p, 5, 8, 7, 4, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(9, 10, 15, 7), 3, 3);
        drawArrow(p, QPointF(10.5, 13.5), QPointF(22.5, 13.5), kGreen, 2.6, 5);
    });

    ok &= save(out, "import.png", 24, [](QPainter &p) {
        drawDocument(p, 8.5, 2.5, 13, 19);
        drawTextLines(p, 14, 8, 5, 4, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, 10, 15, 7), 3, 3);
        drawArrow(p, QPointF(1.5, 13.5), QPointF(13.5, 13.5), kBlue, 2.6, 5);
    });

    ok &= save(out, "insertnode.png", 24, [](QPainter &p) {
        // insertion marker: a bar with a caret pointing down at the node
        p.setPen(pen(kGreen, 2));
        p.drawLine(QPointF(3, 10.5), QPointF(21, 10.5));
        drawPlus(p, QPointF(12, 5.5), 4);
        drawNode(p, QRectF(4.5, 13.5, 15, 8));
    });

    ok &= save(out, "node.png", 24, [](QPainter &p) {
        drawNode(p, QRectF(2.5, 5.5, 15, 12));
        p.setPen(pen(kBlue, 1));
        p.drawLine(QPointF(5.5, 9.5), QPointF(12.5, 9.5));
        p.drawLine(QPointF(5.5, 13.5), QPointF(10.5, 13.5));
        drawPlus(p, QPointF(18, 17.5), 4.5);
    });

    ok &= save(out, "openfile.png", 24, [](QPainter &p) {
        // back of the folder with its tab
        QPainterPath back;
        back.moveTo(2.5, 19.5);
        back.lineTo(2.5, 4.5);
        back.lineTo(8.5, 4.5);
        back.lineTo(10.5, 6.5);
        back.lineTo(18.5, 6.5);
        back.lineTo(18.5, 10);
        p.setPen(pen(kFolderDark, 1));
        p.setBrush(kFolderDark.lighter(140));
        p.drawPath(back);
        // sheet peeking out
        p.setPen(pen(kOutline, 0.8));
        p.setBrush(kPaper);
        p.drawRect(QRectF(5.5, 8.5, 12, 8));
        // open front flap, slanted
        QPolygonF front;
        front << QPointF(2.5, 19.5) << QPointF(6.5, 10.5) << QPointF(22.5, 10.5)
              << QPointF(18.5, 19.5);
        p.setPen(pen(kFolderDark, 1));
        p.setBrush(kFolder);
        p.drawPolygon(front);
    });

    ok &= save(out, "template.png", 24, [](QPainter &p) {
        drawDocument(p, 3.5, 1.5, 17, 21);
        // catalogue rows: a symbol swatch followed by a label line
        const qreal rows[3] = {7.5, 12.5, 17.5};
        // point symbol
        p.setPen(pen(kOutline, 0.8));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(7.5, rows[0]), 1.8, 1.8);
        // line symbol
        p.setPen(pen(kBlue, 1.6));
        p.drawLine(QPointF(5.5, rows[1] + 1.2), QPointF(9.5, rows[1] - 1.2));
        // area symbol
        p.setPen(pen(kOutline, 0.8));
        p.setBrush(kGreen);
        p.drawRect(QRectF(5.8, rows[2] - 1.7, 3.4, 3.4));
        p.setPen(pen(kLines, 1.2));
        for (qreal y : rows)
            p.drawLine(QPointF(11.5, y), QPointF(17.5, y));
    });

    // ---------- 16 x 16 tree icons ----------

    ok &= save(out, "close.png", 16, [](QPainter &p) {
        QPolygonF tri;
        tri << QPointF(5, 3.5) << QPointF(12, 8) << QPointF(5, 12.5);
        p.setPen(pen(kOutline, 1));
        p.setBrush(kOutline);
        p.drawPolygon(tri);
    });

    ok &= save(out, "open.png", 16, [](QPainter &p) {
        QPolygonF tri;
        tri << QPointF(3.5, 5) << QPointF(12.5, 5) << QPointF(8, 12);
        p.setPen(pen(kOutline, 1));
        p.setBrush(kOutline);
        p.drawPolygon(tri);
    });

    ok &= save(out, "line.png", 16, [](QPainter &p) {
        QPolygonF pl;
        pl << QPointF(1.5, 12.5) << QPointF(5.5, 5) << QPointF(10, 10.5) << QPointF(14.5, 3);
        p.setPen(pen(kBlue, 2.2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(pl);
        // vertices
        p.setPen(Qt::NoPen);
        p.setBrush(kOutline);
        for (const QPointF &v : pl)
            p.drawEllipse(v, 1.3, 1.3);
    });

    ok &= save(out, "parentnode.png", 16, [](QPainter &p) {
        QPainterPath folder;
        folder.moveTo(1.5, 13.5);
        folder.lineTo(1.5, 3.5);
        folder.lineTo(6, 3.5);
        folder.lineTo(7.5, 5);
        folder.lineTo(14.5, 5);
        folder.lineTo(14.5, 13.5);
        folder.closeSubpath();
        p.setPen(pen(kFolderDark, 1));
        p.setBrush(kFolder);
        p.drawPath(folder);
        p.setPen(pen(kFolderDark, 1));
        p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
    });

    ok &= save(out, "point.png", 16, [](QPainter &p) {
        p.setPen(pen(QColor(0x8e, 0x22, 0x1b), 1.2));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(8, 8), 4.8, 4.8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(6.6, 6.6), 1.4, 1.4);
    });

    ok &= save(out, "polygon.png", 16, [](QPainter &p) {
        QPolygonF poly;
        poly << QPointF(2, 6) << QPointF(8, 1.8) << QPointF(14, 5) << QPointF(12.5, 13.8)
             << QPointF(4, 13);
        p.setPen(pen(QColor(0x1f, 0x6b, 0x35), 1.3));
        p.setBrush(QColor(0x2e, 0x9d, 0x4f, 150));
        p.drawPolygon(poly);
    });

    return ok ? 0 : 1;
}
