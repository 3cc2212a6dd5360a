// The GUI's larger pictures: the splash screen (":/images/splash"), the
// about box's picture (":/images/about") and the frames of the spinner that
// the status bar shows while the chain catches up.
#ifndef QUORVELLA_QT_RES_ARTWORKIMAGES_H
#define QUORVELLA_QT_RES_ARTWORKIMAGES_H

#include <QImage>

#include <vector>

namespace artwork {

// 480 by 300 pixels, dark, with room at the bottom for the start-up
// messages, which are written over it in gold.
QImage DrawSplash();
// 200 by 300 pixels.
QImage DrawAbout();
// The spinner's frames, 16 by 16 pixels each, one turn in all.
std::vector<QImage> DrawSpinnerFrames();

}  // namespace artwork

#endif  // QUORVELLA_QT_RES_ARTWORKIMAGES_H
