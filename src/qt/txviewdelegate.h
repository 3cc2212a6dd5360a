// TxViewDelegate: paints one recent transaction of the overview page in a
// 64 x 64 row: the kind icon on the left; beside it, on the upper line the
// date (left) and the signed amount (right: red when negative, grey in
// brackets while it does not count toward the balance), on the lower line
// the address in its row colour.
//
// It reads the rows of the transaction table's address column (or a proxy
// of them): display, decoration and foreground roles, the date, the net
// amount and whether it counts.
#ifndef QUORVELLA_QT_TXVIEWDELEGATE_H
#define QUORVELLA_QT_TXVIEWDELEGATE_H

#include <QAbstractItemDelegate>

class TxViewDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit TxViewDelegate(QObject* parent = nullptr) : QAbstractItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The NorvaneUnits id the amounts are written in.
    int unit = 0;
};

#endif  // QUORVELLA_QT_TXVIEWDELEGATE_H
