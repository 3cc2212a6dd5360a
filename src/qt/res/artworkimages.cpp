/*
 * Paints the larger pictures in code, with no image files to load. The splash and about pictures
 * are laid out in real pixels with a painter of their own, while the spinner frames go through
 * Canvas and use its 64-unit grid. DrawEmblem and the palette from artworkshapes give them all the
 * same look, and each function returns finished images that no painter is still working on.
 */
#include "qt/res/artworkimages.h"

#include "qt/res/artworkshapes.h"

#include <QFont>
#include <QLinearGradient>

#include <cmath>

namespace artwork {
namespace {

constexpr int SPINNER_FRAMES = 12;
constexpr int SPINNER_PIXELS = 16;

QFont NameFont(int pixels, bool bold)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

QImage DrawSplash()
{
    QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(0x0E, 0x2A, 0x38));
    sky.setColorAt(1, TEAL_DARK);
    p.fillRect(image.rect(), sky);

    // Faint rings around the emblem.
    p.setBrush(Qt::NoBrush);
    // The radii run from 92 to 158 and the alpha falls from 18 to 6, so the rings fade outwards.
    // Their centre, 120 by 130, is also the centre of the emblem's rectangle; move one and the
    // other must follow.
    for (int i = 1; i <= 4; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 22 - i * 4), 2));
        p.drawEllipse(QPointF(120, 130), 70 + i * 22, 70 + i * 22);
    }
    DrawEmblem(p, QRectF(50, 60, 140, 140), TEAL);

    p.setPen(Qt::white);
    p.setFont(NameFont(46, true));
    p.drawText(QRectF(210, 88, 260, 60), Qt::AlignLeft | Qt::AlignVCenter, "Quorvella");
    p.setPen(GOLD);
    p.setFont(NameFont(16, false));
    p.drawText(QRectF(214, 146, 260, 26), Qt::AlignLeft | Qt::AlignVCenter, "VORTA proof-of-stake wallet");
    p.setPen(QPen(GOLD, 2));
    p.drawLine(QPointF(214, 144), QPointF(440, 144));
    p.end();
    return image;
}

QImage DrawAbout()
{
    QImage image(200, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, TEAL_DARK);
    sky.setColorAt(1, QColor(0x0E, 0x2A, 0x38));
    p.fillRect(image.rect(), sky);
    DrawEmblem(p, QRectF(30, 50, 140, 140), TEAL);

    p.setPen(Qt::white);
    p.setFont(NameFont(30, true));
    p.drawText(QRectF(0, 206, 200, 40), Qt::AlignCenter, "Quorvella");
    p.setPen(GOLD);
    p.setFont(NameFont(13, false));
    p.drawText(QRectF(0, 244, 200, 20), Qt::AlignCenter, "VORTA");
    p.end();
    return image;
}

std::vector<QImage> DrawSpinnerFrames()
{
    // Eight dots on a ring; the bright head and its fading tail go round
    // once in all frames.
    constexpr int DOTS = 8;
    std::vector<QImage> frames;
    for (int frame = 0; frame < SPINNER_FRAMES; ++frame) {
        Canvas canvas(SPINNER_PIXELS, SPINNER_PIXELS);
        QPainter& p = canvas.painter();
        p.setPen(Qt::NoPen);
        // The head moves 30 degrees a frame while the dots stand 45 apart. A thirteenth frame
        // would equal the first, so the loop closes without a jump.
        const double head = 2 * M_PI * frame / SPINNER_FRAMES;
        for (int dot = 0; dot < DOTS; ++dot) {
            // Adding two full turns keeps fmod's argument positive, since its result takes the
            // sign of that argument. In frame 3 the head is at 90 degrees: the dot at 0 is 0.25
            // behind and gets alpha 0.675, while the dot at 135 is 0.875 behind and stops at the
            // floor of 0.2.
            const double angle = 2 * M_PI * dot / DOTS;
            // How far behind the head this dot is, 0 to 1 of a turn.
            double behind = std::fmod(head - angle + 4 * M_PI, 2 * M_PI) / (2 * M_PI);
            QColor colour = TEAL;
            colour.setAlphaF(std::max(0.2, 1.0 - behind * 1.3));
            p.setBrush(colour);
            // Sine for x and minus cosine for y put angle 0 at the top and turn clockwise, as y
            // grows downwards.
            const QPointF centre(32 + 22 * std::sin(angle), 32 - 22 * std::cos(angle));
            p.drawEllipse(centre, 8, 8);
        }
        frames.push_back(canvas.finish());
    }
    return frames;
}

}  // namespace artwork
