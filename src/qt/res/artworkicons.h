// The GUI's icons, each drawn under the name by which the GUI loads it from
// ":/icons/": status bar (connect_0..4, synced, lock_closed, lock_open,
// staking_on, staking_off), transaction states (transaction_0..5,
// transaction_confirmed, transaction_conflicted) and kinds (tx_mined,
// tx_input, tx_output, tx_inout), actions, buttons, the program's own icon
// and the overview page's background picture.
#ifndef QUORVELLA_QT_RES_ARTWORKICONS_H
#define QUORVELLA_QT_RES_ARTWORKICONS_H

#include <QImage>
#include <QString>

#include <vector>

namespace artwork {

struct NamedImage {
    QString name;
    QImage image;
};

// Every icon, in a fixed order.
std::vector<NamedImage> DrawIcons();

}  // namespace artwork

#endif  // QUORVELLA_QT_RES_ARTWORKICONS_H
