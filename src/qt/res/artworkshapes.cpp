/*
 * Holds the palette and the drawing tools shared by the artwork. A Canvas opens its painter on a
 * clear image and scales it, callers draw through painter(), and finish() closes the painter and
 * returns the result. DrawEmblem needs no Canvas: it maps its own 64-unit grid onto the rectangle
 * it is given, so it works on any active painter.
 */
#include "qt/res/artworkshapes.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace artwork {

const QColor INK(0x23, 0x31, 0x3F);
const QColor TEAL(0x1C, 0x7C, 0x8C);
const QColor TEAL_DARK(0x14, 0x4F, 0x60);
const QColor TEAL_LIGHT(0x6C, 0xC3, 0xCE);
const QColor GOLD(0xE2, 0xA7, 0x2E);
const QColor GREEN(0x2F, 0x9E, 0x5A);
const QColor RED(0xC9, 0x45, 0x3B);
const QColor BLUE(0x3A, 0x6F, 0xD1);
const QColor GREY(0x8E, 0x99, 0xA4);
const QColor GREY_LIGHT(0xD3, 0xD9, 0xDE);
const QColor PAPER(0xF7, 0xF9, 0xFA);
const QColor ORANGE(0xD9, 0x78, 0x2D);

Canvas::Canvas(int width, int height) : image(width, height, QImage::Format_ARGB32_Premultiplied)
{
    image.fill(Qt::transparent);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // For 16 by 16 pixels the unit is 0.25, so a length of 8 units covers 2 pixels. With unequal
    // sides the longer one spans more than 64 units.
    const qreal unit = std::min(width, height) / 64.0;
    p.scale(unit, unit);
}

QImage Canvas::finish()
{
    // Nothing can be drawn through painter() after this.
    p.end();
    return image;
}

QPen RoundPen(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void DrawEmblem(QPainter& p, const QRectF& rect, const QColor& disc, bool ring)
{
    p.save();
    p.translate(rect.topLeft());
    p.scale(rect.width() / 64.0, rect.height() / 64.0);

    QRadialGradient shade(QPointF(24, 20), 40);
    shade.setColorAt(0, disc.lighter(135));
    shade.setColorAt(1, disc.darker(115));
    p.setBrush(shade);
    p.setPen(ring ? QPen(GOLD, 4) : QPen(disc.darker(150), 2));
    // Both forms reach 30 units from the centre: 28 plus half of the 4-wide pen, or 29 plus half
    // of the 2-wide one.
    p.drawEllipse(QPointF(32, 32), ring ? 28 : 29, ring ? 28 : 29);

    // The swirl: an open ring that runs out into the tail of a "Q".
    QPainterPath swirl;
    // Qt counts angles anticlockwise from three o'clock, so the arc starts at the lower right,
    // where the tail crosses it, and leaves a gap of 60 degrees. Without arcMoveTo, arcTo would
    // first draw a line from the origin.
    swirl.arcMoveTo(QRectF(18, 18, 28, 28), 315);
    swirl.arcTo(QRectF(18, 18, 28, 28), 315, 300);
    p.setBrush(Qt::NoBrush);
    p.setPen(RoundPen(Qt::white, 6));
    p.drawPath(swirl);
    p.drawLine(QPointF(38, 38), QPointF(47, 47));
    p.setPen(Qt::NoPen);
    p.setBrush(GOLD);
    p.drawEllipse(QPointF(32, 32), 3.5, 3.5);
    p.restore();
}

}  // namespace artwork
