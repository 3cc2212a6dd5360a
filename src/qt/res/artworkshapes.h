// The shared look of the GUI's artwork: one palette, the emblem, and the
// canvas every picture is drawn on. Pictures are drawn on a grid of 64 by
// 64 units whatever their size in pixels.
#ifndef QUORVELLA_QT_RES_ARTWORKSHAPES_H
#define QUORVELLA_QT_RES_ARTWORKSHAPES_H

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace artwork {

// The palette.
extern const QColor INK;         // outlines, dark marks
extern const QColor TEAL;        // the main colour
extern const QColor TEAL_DARK;
extern const QColor TEAL_LIGHT;
extern const QColor GOLD;        // coins, locks, the emblem's ring
extern const QColor GREEN;       // good news: received, confirmed, added
extern const QColor RED;         // bad news: sent, conflicted, removed
extern const QColor BLUE;        // to oneself
extern const QColor GREY;        // switched off
extern const QColor GREY_LIGHT;
extern const QColor PAPER;       // sheets and faces
extern const QColor ORANGE;      // the test network

// A transparent image of width by height pixels and a painter on it with
// antialiasing, scaled so that the grid of 64 units fills the shorter side.
class Canvas
{
public:
    Canvas(int width, int height);
    QPainter& painter() { return p; }
    // Ends the painting and hands out the image.
    QImage finish();

private:
    QImage image;
    QPainter p;
};

// A pen of the colour and width (in grid units) with round ends.
QPen RoundPen(const QColor& colour, qreal width);

// The emblem: a disc of the given colour with a golden ring and a white
// swirl, a "Q" turning into a vortex, inside the rectangle.
void DrawEmblem(QPainter& p, const QRectF& rect, const QColor& disc, bool ring = true);

}  // namespace artwork

#endif  // QUORVELLA_QT_RES_ARTWORKSHAPES_H
