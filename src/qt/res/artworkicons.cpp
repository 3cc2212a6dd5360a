/*
 * Paints the program's icons and one background picture with QPainter. DrawIcons pairs each name
 * with a drawing, and Draw runs that drawing on a fresh canvas and returns the finished image. The
 * icon drawings share a square of 64 units centred on (32, 32), independent of the size in pixels.
 * Later shapes cover earlier ones, so the order of calls within a drawing is part of the picture.
 * Pen and brush stay set on the painter, so a drawing sets what it needs before each shape; the
 * helpers that move or turn the painter save and restore it.
 */
#include "qt/res/artworkicons.h"

#include "qt/res/artworkshapes.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace artwork {
namespace {

constexpr int ICON_PIXELS = 128;

using Drawing = std::function<void(QPainter&)>;

// The painter comes from the canvas, so the drawing must be complete before finish() yields the
// image.
QImage Draw(const Drawing& drawing, int width = ICON_PIXELS, int height = ICON_PIXELS)
{
    Canvas canvas(width, height);
    drawing(canvas.painter());
    return canvas.finish();
}

// Only sets brush and pen for the shapes drawn next. A width of 0 has to become NoPen, because Qt
// draws a pen of width 0 as a line one pixel wide.
void Fill(QPainter& p, const QBrush& brush, const QColor& outline, qreal width = 3)
{
    p.setBrush(brush);
    if (width > 0)
        p.setPen(QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
}

// A bold arrow along the x axis from x0 to the tip x1 at height y, turned
// about its tail by angle degrees.
void Arrow(QPainter& p, QPointF tail, qreal length, qreal angle, const QColor& colour, qreal shaft = 10,
           qreal head = 26)
{
    // Also keeps the caller's pen and brush, which Fill changes below.
    p.save();
    p.translate(tail);
    // Positive angles turn clockwise on screen because y grows downwards: 90 points the arrow
    // down, -90 up.
    p.rotate(angle);
    // The shaft gets what the head leaves: length 52 with head 34 gives a head 27.2 long and a
    // shaft of 24.8. A length below head * 0.8 would fold the shape over itself.
    const qreal headLength = head * 0.8;
    QPolygonF shape;
    shape << QPointF(0, -shaft / 2) << QPointF(length - headLength, -shaft / 2)
          << QPointF(length - headLength, -head / 2) << QPointF(length, 0)
          << QPointF(length - headLength, head / 2) << QPointF(length - headLength, shaft / 2)
          << QPointF(0, shaft / 2);
    Fill(p, colour, colour.darker(140), 2);
    p.drawPolygon(shape);
    p.restore();
}

// A sheet of paper with a folded corner.
void Sheet(QPainter& p, const QRectF& r, int lines)
{
    QPainterPath sheet;
    const qreal fold = 9;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    Fill(p, PAPER, INK);
    p.drawPath(sheet);
    p.setPen(QPen(GREY, 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < lines; ++i) {
        // Lines are 7 units apart and stop 5 units above the lower edge, however many were asked
        // for. On a sheet from 17 to 55 the fourth line falls at 17 + 12 + 21 = 50, exactly the
        // limit, and is still drawn.
        const qreal y = r.top() + 12 + i * 7;
        if (y > r.bottom() - 5)
            break;
        p.drawLine(QPointF(r.left() + 6, y), QPointF(r.right() - 6, y));
    }
}

void SignalBars(QPainter& p, int lit)
{
    const qreal heights[] = {14, 24, 35, 48};
    for (int i = 0; i < 4; ++i) {
        // The bars share the lower edge 58 and begin at x 6, 20, 34 and 48. The first lit ones are
        // teal: 0 leaves all four grey, 4 lights them all.
        const QRectF bar(6 + i * 14, 58 - heights[i], 10, heights[i]);
        if (i < lit)
            Fill(p, TEAL, TEAL_DARK, 2);
        else
            Fill(p, GREY_LIGHT, GREY, 2);
        p.drawRoundedRect(bar, 2, 2);
    }
}

void Padlock(QPainter& p, bool closed)
{
    QPainterPath shackle;
    if (closed) {
        shackle.moveTo(20, 30);
        shackle.lineTo(20, 20);
        // Starts at the left end of the circle (180 degrees) and sweeps clockwise over the top, as
        // negative angles do, to (44, 20).
        shackle.arcTo(QRectF(20, 8, 24, 24), 180, -180);
        shackle.lineTo(44, 30);
    } else {
        shackle.moveTo(44, 30);
        shackle.lineTo(44, 14);
        shackle.arcTo(QRectF(20, 2, 24, 24), 0, 180);
        // The left leg ends at 19, well above the body's upper edge at 28, which makes the lock
        // look open; the right leg still reaches into the body.
        shackle.lineTo(20, 19);
    }
    p.setBrush(Qt::NoBrush);
    // The same path is stroked twice, wide and dark, then narrow and light, which leaves a dark
    // rim on both sides.
    p.setPen(RoundPen(INK, 6));
    p.drawPath(shackle);
    p.setPen(RoundPen(GREY_LIGHT, 2.5));
    p.drawPath(shackle);

    // Painted after the shackle so that the body hides the ends of its legs.
    QLinearGradient body(0, 28, 0, 60);
    body.setColorAt(0, GOLD.lighter(120));
    body.setColorAt(1, GOLD.darker(115));
    Fill(p, body, INK);
    p.drawRoundedRect(QRectF(11, 28, 42, 31), 5, 5);
    Fill(p, INK, INK, 0);
    p.drawEllipse(QPointF(32, 40), 4.5, 4.5);
    p.drawRect(QRectF(30, 41, 4, 10));
}

void CoinStack(QPainter& p, const QColor& coin)
{
    for (int i = 0; i < 3; ++i) {
        // From the bottom coin upwards (48, 37, 26), so that each coin covers part of the one
        // below.
        const qreal y = 48 - i * 11;
        Fill(p, coin.darker(118), INK, 2.5);
        QPainterPath side;
        side.moveTo(10, y);
        side.lineTo(10, y + 7);
        // The half ellipse runs from the left edge through its lowest point to the right edge,
        // giving the rim the same curve as the top face.
        side.arcTo(QRectF(10, y + 1, 40, 12), 180, 180);
        side.lineTo(50, y);
        side.closeSubpath();
        p.drawPath(side);
        Fill(p, coin, INK, 2.5);
        p.drawEllipse(QRectF(10, y - 6, 40, 12));
    }
}

void Clock(QPainter& p, int sixths)
{
    const QRectF face(6, 6, 52, 52);
    Fill(p, PAPER, INK, 4);
    p.drawEllipse(face);
    if (sixths > 0) {
        Fill(p, TEAL_LIGHT, TEAL, 0);
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. 90 *
        // 16 is therefore twelve o'clock, and the negative span runs clockwise: sixths 2 covers
        // 120 degrees, up to four o'clock.
        p.drawPie(face.adjusted(5, 5, -5, -5), 90 * 16, -sixths * 60 * 16);
    }
    // The hands: twelve and four o'clock.
    p.setPen(RoundPen(INK, 4));
    p.drawLine(QPointF(32, 32), QPointF(32, 16));
    p.drawLine(QPointF(32, 32), QPointF(42, 38));
    Fill(p, INK, INK, 0);
    p.drawEllipse(QPointF(32, 32), 3, 3);
}

void CheckMark(QPainter& p, const QColor& colour, qreal width)
{
    QPainterPath tick;
    tick.moveTo(14, 33);
    tick.lineTo(27, 46);
    tick.lineTo(51, 18);
    // Without this a brush left by an earlier shape would fill the open tick as a triangle.
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(colour, width));
    p.drawPath(tick);
}

void Gear(QPainter& p)
{
    QPainterPath gear;
    gear.addEllipse(QPointF(32, 32), 19, 19);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // The tooth is built about the origin and reaches inwards to radius 14, inside the wheel's
        // 19, so that the union leaves no gap.
        tooth.addRoundedRect(QRectF(-5.5, -28, 11, 14), 2, 2);
        QTransform turn;
        turn.translate(32, 32);
        // The calls apply to a point in reverse: the tooth is first turned about the origin, then
        // moved to the centre.
        turn.rotate(i * 45);
        gear = gear.united(turn.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(32, 32), 8, 8);
    // Cutting the hole out of the path, rather than painting over it, leaves the background
    // visible through it.
    gear = gear.subtracted(hole);
    Fill(p, GREY, INK, 3);
    p.drawPath(gear);
}

void Key(QPainter& p, const QColor& colour)
{
    p.save();
    // Turns the upright key 45 degrees clockwise about the centre of the icon, so its bow ends up
    // at the upper right.
    p.translate(32, 32);
    p.rotate(45);
    p.translate(-32, -32);
    QPainterPath key;
    key.addEllipse(QPointF(32, 14), 11, 11);
    key.addRect(QRectF(28.5, 22, 7, 36));
    key.addRect(QRectF(35, 44, 8, 5));
    key.addRect(QRectF(35, 52, 10, 5));
    // The parts overlap, and the default odd-even rule would turn the overlaps into holes. With
    // winding fill, simplified() merges them into one outline without inner lines.
    key.setFillRule(Qt::WindingFill);
    QPainterPath outline = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(32, 11), 4, 4);
    outline = outline.subtracted(hole);
    Fill(p, colour, INK, 3);
    p.drawPath(outline);
    p.restore();
}

void Pencil(QPainter& p)
{
    p.save();
    // From here the origin is the icon's centre: the eraser lies at negative y and the tip at
    // positive y, which the turn brings to the lower left.
    p.translate(32, 32);
    p.rotate(45);
    Fill(p, GOLD, INK, 3);
    p.drawRect(QRectF(-7, -22, 14, 34));
    Fill(p, RED, INK, 3);
    p.drawRoundedRect(QRectF(-7, -29, 14, 8), 2, 2);
    Fill(p, PAPER, INK, 3);
    QPolygonF tip;
    tip << QPointF(-7, 12) << QPointF(7, 12) << QPointF(0, 27);
    p.drawPolygon(tip);
    Fill(p, INK, INK, 0);
    QPolygonF point;
    // The lead follows the slopes of the tip: at 21.5 the tip is 7 * 5.5 / 15, about 2.6, wide on
    // either side.
    point << QPointF(-2.6, 21.5) << QPointF(2.6, 21.5) << QPointF(0, 27);
    p.drawPolygon(point);
    p.restore();
}

void Cross(QPainter& p, const QColor& colour)
{
    // Both dark strokes come before both bright ones; stroke by stroke, the second dark one would
    // cut across the first bright one. Widths 14 and 9 leave a rim of 2.5 units.
    p.setPen(RoundPen(colour.darker(130), 14));
    p.drawLine(QPointF(16, 16), QPointF(48, 48));
    p.drawLine(QPointF(48, 16), QPointF(16, 48));
    p.setPen(RoundPen(colour, 9));
    p.drawLine(QPointF(16, 16), QPointF(48, 48));
    p.drawLine(QPointF(48, 16), QPointF(16, 48));
}

void Plus(QPainter& p, const QColor& colour)
{
    // Drawn in the same order as in Cross, so that the rim does not show where the bars meet.
    p.setPen(RoundPen(colour.darker(130), 14));
    p.drawLine(QPointF(32, 12), QPointF(32, 52));
    p.drawLine(QPointF(12, 32), QPointF(52, 32));
    p.setPen(RoundPen(colour, 9));
    p.drawLine(QPointF(32, 12), QPointF(32, 52));
    p.drawLine(QPointF(12, 32), QPointF(52, 32));
}

// A fixed pattern of a 21-module symbol with its three finder squares.
void QrPattern(QPainter& p)
{
    Fill(p, Qt::white, INK, 2);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 3, 3);
    // 21 modules fill 48 units, so from the origin 8 the pattern ends at 56 and keeps 4 units from
    // the frame on each side.
    const qreal module = 48.0 / 21;
    const QPointF origin(8, 8);
    auto cell = [&](int x, int y) {
        // The extra 0.05 makes neighbouring cells overlap slightly, which hides hairline seams
        // between them.
        p.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module + 0.05, module + 0.05));
    };
    auto inFinder = [](int x, int y) {
        // Each corner area is 8 cells wide, one more than a finder square, so the cells around the
        // squares stay light. On the right, column 13 is this gap and 14 to 20 are the square.
        const bool left = x < 8, right = x > 12, top = y < 8, bottom = y > 12;
        return (left && top) || (right && top) || (left && bottom);
    };
    Fill(p, INK, INK, 0);
    for (const QPoint corner : {QPoint(0, 0), QPoint(14, 0), QPoint(0, 14)}) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                const bool ringCell = x == 0 || y == 0 || x == 6 || y == 6;
                const bool centre = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                if (ringCell || centre)
                    cell(corner.x() + x, corner.y() + y);
            }
        }
    }
    // A fixed start makes the picture the same on every run. The generator advances for every
    // cell, also those inside the finder areas, so moving these three steps behind a condition
    // would change the pattern.
    quint32 bits = 0x9E3779B9u;
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            bits ^= bits << 13;
            bits ^= bits >> 17;
            bits ^= bits << 5;
            // Two low bits that are both zero darken about one cell in four.
            if (!inFinder(x, y) && (bits & 3) == 0)
                cell(x, y);
            else if (!inFinder(x, y) && (x == 6 || y == 6) && (x + y) % 2 == 0)
                cell(x, y);
        }
    }
}

void Terminal(QPainter& p)
{
    Fill(p, INK, INK, 2);
    p.drawRoundedRect(QRectF(5, 9, 54, 46), 5, 5);
    Fill(p, TEAL, TEAL, 0);
    p.drawRoundedRect(QRectF(7, 11, 50, 8), 3, 3);
    QPainterPath prompt;
    prompt.moveTo(14, 29);
    prompt.lineTo(23, 36);
    prompt.lineTo(14, 43);
    // Keeps the prompt an open angle; the brush of the title bar would fill it.
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(GREEN.lighter(140), 4.5));
    p.drawPath(prompt);
    p.setPen(RoundPen(PAPER, 4.5));
    p.drawLine(QPointF(29, 44), QPointF(44, 44));
}

void House(QPainter& p)
{
    Fill(p, PAPER, INK);
    p.drawRect(QRectF(14, 30, 36, 26));
    Fill(p, TEAL, TEAL_DARK);
    QPolygonF roof;
    roof << QPointF(6, 33) << QPointF(32, 8) << QPointF(58, 33);
    p.drawPolygon(roof);
    Fill(p, GOLD, INK);
    p.drawRect(QRectF(27, 40, 10, 16));
}

void ListRows(QPainter& p)
{
    const QColor marks[] = {GREEN, RED, GREEN};
    for (int i = 0; i < 3; ++i) {
        const qreal y = 8 + i * 17;
        Fill(p, PAPER, INK, 2.5);
        p.drawRoundedRect(QRectF(6, y, 52, 14), 3, 3);
        Fill(p, marks[i], marks[i].darker(130), 1.5);
        p.drawEllipse(QPointF(14, y + 7), 4, 4);
        p.setPen(QPen(GREY, 3, Qt::SolidLine, Qt::RoundCap));
        // The lines get shorter from row to row, ending at 50, 44 and 38, so they look like
        // entries of different length.
        p.drawLine(QPointF(23, y + 7), QPointF(50 - i * 6, y + 7));
    }
}

void Book(QPainter& p)
{
    // The pages, shifted right and down against the cover painted next, show only as a strip at
    // its edges.
    Fill(p, PAPER, INK, 2.5);
    p.drawRoundedRect(QRectF(14, 8, 42, 50), 3, 3);
    Fill(p, TEAL, TEAL_DARK, 3);
    p.drawRoundedRect(QRectF(10, 6, 42, 50), 4, 4);
    Fill(p, TEAL_DARK, TEAL_DARK, 0);
    p.drawRect(QRectF(11.5, 7.5, 7, 47));
    // Someone on the cover.
    Fill(p, PAPER, PAPER, 0);
    p.drawEllipse(QPointF(35, 23), 6.5, 6.5);
    QPainterPath shoulders;
    shoulders.moveTo(23, 44);
    // With ends at 44 and both control points at 32 the curve peaks at 35, which leaves space
    // below the head, whose lower edge is at 29.5.
    shoulders.cubicTo(23, 32, 47, 32, 47, 44);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

void Power(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(RED, 7));
    // Starts at 60 degrees and runs 300 clockwise to 120, leaving a gap of 60 degrees centred at
    // the top for the bar.
    p.drawArc(QRectF(12, 14, 40, 40), 60 * 16, -300 * 16);
    p.drawLine(QPointF(32, 8), QPointF(32, 32));
}

void Floppy(QPainter& p)
{
    QPainterPath body;
    body.moveTo(8, 8);
    body.lineTo(48, 8);
    body.lineTo(56, 16);
    body.lineTo(56, 56);
    body.lineTo(8, 56);
    body.closeSubpath();
    Fill(p, TEAL, TEAL_DARK, 3);
    p.drawPath(body);
    Fill(p, GREY_LIGHT, INK, 2);
    p.drawRect(QRectF(18, 9.5, 26, 15));
    Fill(p, TEAL_DARK, TEAL_DARK, 0);
    p.drawRect(QRectF(35, 12, 6, 10));
    Fill(p, PAPER, INK, 2);
    p.drawRect(QRectF(15, 33, 34, 21));
    p.setPen(QPen(GREY, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 40), QPointF(44, 40));
    p.drawLine(QPointF(20, 47), QPointF(40, 47));
}

void Copy(QPainter& p)
{
    // The rear sheet gets no text lines, as the front one covers much of it.
    Sheet(p, QRectF(8, 6, 30, 38), 0);
    Sheet(p, QRectF(24, 20, 32, 40), 4);
}

void Clipboard(QPainter& p)
{
    Fill(p, GOLD.darker(110), INK);
    p.drawRoundedRect(QRectF(10, 9, 44, 51), 4, 4);
    Sheet(p, QRectF(16, 17, 32, 38), 4);
    Fill(p, GREY, INK, 2.5);
    p.drawRoundedRect(QRectF(22, 4, 20, 10), 3, 3);
}

void Export(QPainter& p)
{
    Sheet(p, QRectF(6, 6, 34, 50), 5);
    // The arrow starts on the sheet at 24 and ends at 60, beyond the sheet's right edge at 40.
    Arrow(p, QPointF(24, 38), 36, 0, TEAL, 9, 22);
}

void Inbox(QPainter& p)
{
    // The tip reaches y 40, level with the open top of the tray.
    Arrow(p, QPointF(32, 4), 36, 90, GREEN, 11, 26);
    QPainterPath tray;
    tray.moveTo(6, 40);
    tray.lineTo(6, 58);
    tray.lineTo(58, 58);
    tray.lineTo(58, 40);
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(INK, 5));
    p.drawPath(tray);
}

void Warning(QPainter& p)
{
    QPolygonF triangle;
    triangle << QPointF(32, 5) << QPointF(60, 56) << QPointF(4, 56);
    Fill(p, RED, RED.darker(140), 3);
    p.drawPolygon(triangle);
    p.setPen(RoundPen(Qt::white, 6));
    p.drawLine(QPointF(32, 22), QPointF(32, 38));
    // A single point drawn with the pen of width 6 makes the dot of the exclamation mark.
    p.drawPoint(QPointF(32, 48));
}

void MintedCoin(QPainter& p)
{
    Fill(p, GOLD, INK, 3);
    p.drawEllipse(QPointF(28, 36), 22, 22);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(GOLD.darker(130), 2.5));
    p.drawEllipse(QPointF(28, 36), 15, 15);
    p.setPen(RoundPen(GOLD.darker(140), 4));
    p.drawLine(QPointF(28, 28), QPointF(28, 44));
    p.drawLine(QPointF(20, 36), QPointF(36, 36));
    // The sparkle of a new coin.
    QPainterPath star;
    const QPointF c(50, 13);
    star.moveTo(c + QPointF(0, -10));
    // With c itself as control point each side bends inwards, passing 2.5 units from c in both
    // directions, which gives four slender points.
    star.quadTo(c, c + QPointF(10, 0));
    star.quadTo(c, c + QPointF(0, 10));
    star.quadTo(c, c + QPointF(-10, 0));
    star.quadTo(c, c + QPointF(0, -10));
    Fill(p, TEAL_LIGHT, TEAL, 1.5);
    p.drawPath(star);
}

void Baseline(QPainter& p)
{
    p.setPen(RoundPen(INK, 5));
    p.drawLine(QPointF(10, 57), QPointF(54, 57));
}

void Badge(QPainter& p, const QColor& colour)
{
    // The white outline sets the badge apart from the coins it overlaps.
    Fill(p, colour, Qt::white, 3);
    p.drawEllipse(QPointF(51, 13), 10, 10);
}

void OverviewBackground(QPainter& p)
{
    // The canvas is 320 by 160 pixels: 128 by 64 grid units.
    p.setOpacity(0.22);
    DrawEmblem(p, QRectF(4, 4, 56, 56), TEAL);
    p.setOpacity(0.30);
    QFont font("DejaVu Sans");
    font.setBold(true);
    // Font sizes are in grid units as well: 9 units make 22.5 pixels at 2.5 pixels to the unit.
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(TEAL_DARK);
    p.drawText(QRectF(64, 18, 64, 16), Qt::AlignLeft | Qt::AlignVCenter, "Quorvella");
    font.setBold(false);
    font.setPixelSize(5);
    p.setFont(font);
    p.drawText(QRectF(64.5, 33, 64, 10), Qt::AlignLeft | Qt::AlignVCenter, "proof-of-stake");
}

}  // namespace

std::vector<NamedImage> DrawIcons()
{
    std::vector<NamedImage> icons;
    // Draws at once and copies the name, so a temporary string from qPrintable needs to live only
    // until the call returns.
    auto add = [&icons](const char* name, const Drawing& drawing) {
        icons.push_back({QString::fromLatin1(name), Draw(drawing)});
    };

    for (int lit = 0; lit <= 4; ++lit)
        add(qPrintable(QString("connect_%1").arg(lit)), [lit](QPainter& p) { SignalBars(p, lit); });
    add("synced", [](QPainter& p) {
        Fill(p, GREEN, GREEN.darker(135), 3);
        p.drawEllipse(QPointF(32, 32), 27, 27);
        CheckMark(p, Qt::white, 8);
    });
    add("lock_closed", [](QPainter& p) { Padlock(p, true); });
    add("lock_open", [](QPainter& p) { Padlock(p, false); });
    add("staking_on", [](QPainter& p) {
        CoinStack(p, GOLD);
        Badge(p, GREEN);
        // The white strokes form an upward arrow inside the badge, so the state does not rest on
        // colour alone; staking_off shows a bar instead.
        p.setPen(RoundPen(Qt::white, 3.5));
        p.drawLine(QPointF(51, 19), QPointF(51, 8));
        p.drawLine(QPointF(46, 12), QPointF(51, 7));
        p.drawLine(QPointF(56, 12), QPointF(51, 7));
    });
    add("staking_off", [](QPainter& p) {
        CoinStack(p, GREY_LIGHT);
        Badge(p, GREY);
        p.setPen(RoundPen(Qt::white, 3.5));
        p.drawLine(QPointF(46, 13), QPointF(56, 13));
    });

    // transaction_0 has an empty face and transaction_5 one filled to 300 degrees; the full circle
    // is replaced by the tick of transaction_confirmed.
    for (int sixths = 0; sixths <= 5; ++sixths)
        add(qPrintable(QString("transaction_%1").arg(sixths)), [sixths](QPainter& p) { Clock(p, sixths); });
    add("transaction_confirmed", [](QPainter& p) {
        // The wide dark tick must come first to remain as a rim around the bright one.
        CheckMark(p, GREEN.darker(140), 13);
        CheckMark(p, GREEN, 8);
    });
    add("transaction_conflicted", Warning);
    add("tx_mined", MintedCoin);
    add("tx_input", [](QPainter& p) {
        Arrow(p, QPointF(32, 4), 46, 90, GREEN);
        Baseline(p);
    });
    add("tx_output", [](QPainter& p) {
        Arrow(p, QPointF(32, 52), 48, -90, RED);
        Baseline(p);
    });
    add("tx_inout", [](QPainter& p) {
        // Both arrows span 6 to 52: the left one starts at the bottom and points up, the right one
        // starts at the top and points down.
        Arrow(p, QPointF(20, 52), 46, -90, BLUE, 8, 20);
        Arrow(p, QPointF(44, 6), 46, 90, BLUE, 8, 20);
        Baseline(p);
    });

    add("overview", House);
    add("send", [](QPainter& p) { Arrow(p, QPointF(8, 32), 52, 0, TEAL, 14, 34); });
    add("receiving_addresses", Inbox);
    add("history", ListRows);
    add("address-book", Book);
    add("quit", Power);
    add("options", Gear);
    add("filesave", Floppy);
    add("key", [](QPainter& p) { Key(p, GOLD); });
    add("edit", Pencil);
    add("editcopy", Copy);
    add("editpaste", Clipboard);
    add("export", Export);
    add("debugwindow", Terminal);
    add("add", [](QPainter& p) { Plus(p, GREEN); });
    add("remove", [](QPainter& p) { Cross(p, RED); });
    add("qrcode", QrPattern);

    // The testnet variants repeat the shapes of the normal ones and differ only in colour.
    add("norvane", [](QPainter& p) { DrawEmblem(p, QRectF(2, 2, 60, 60), TEAL); });
    add("norvane_testnet", [](QPainter& p) { DrawEmblem(p, QRectF(2, 2, 60, 60), ORANGE); });
    add("toolbar", [](QPainter& p) { DrawEmblem(p, QRectF(0, 0, 64, 64), TEAL, false); });
    add("toolbar_testnet", [](QPainter& p) { DrawEmblem(p, QRectF(0, 0, 64, 64), ORANGE, false); });

    // Bypasses add, which draws at the default square size; this picture is twice as wide as it is
    // high.
    icons.push_back({"drmbg", Draw(OverviewBackground, 320, 160)});
    return icons;
}

}  // namespace artwork
