// The MNG container of an animation made of PNG frames: the MNG signature,
// MHDR (size, speed, counts), TERM (play again without end), FRAM (clear to
// the background before each frame, so transparent frames do not pile up),
// each frame as a PNG datastream without its signature, and MEND.
#ifndef QUORVELLA_QT_RES_MNGWRITER_H
#define QUORVELLA_QT_RES_MNGWRITER_H

#include <QByteArray>
#include <QImage>

#include <vector>

namespace artwork {

// The animation of the frames (all of one size, at least one), each shown
// for one tick of ticksPerSecond. Empty when a frame cannot be encoded.
QByteArray EncodeMng(const std::vector<QImage>& frames, int ticksPerSecond);

}  // namespace artwork

#endif  // QUORVELLA_QT_RES_MNGWRITER_H
