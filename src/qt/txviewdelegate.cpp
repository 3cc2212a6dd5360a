/*
 * Paints a transaction as a two-line list entry: an icon at the left, date and amount on the upper
 * line, the address below. Everything about the transaction is read from the index through the
 * table model's roles; the delegate itself adds only the display unit.
 */
#include "qt/txviewdelegate.h"

#include "qt/guiutil.h"
#include "qt/norvaneunits.h"
#include "qt/transactiontablemodel.h"

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QPainter>

namespace {

const int DECORATION_SIZE = 64;
const int TEXT_SPACE = DECORATION_SIZE + 8;
const int Y_MARGIN = 6;

}  // namespace

void TxViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view uses one painter for many items, so the pen changes must be undone by the restore
    // at the end.
    painter->save();

    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    const QDateTime date = index.data(TransactionTableModel::DateTimeRole).toDateTime();
    const QString address = index.data(Qt::DisplayRole).toString();
    const qint64 amount = index.data(TransactionTableModel::NetAmountRole).toLongLong();
    const bool counted = index.data(TransactionTableModel::CountsForBalanceRole).toBool();
    const QVariant foreground = index.data(Qt::ForegroundRole);

    const QRect& rect = option.rect;
    const QRect decorationRect(rect.topLeft(), QSize(DECORATION_SIZE, DECORATION_SIZE));
    // In a row 64 high each line gets (64 - 12) / 2 = 26, so the amount spans 6 to 32 and the
    // address 32 to 58.
    const int halfHeight = (rect.height() - 2 * Y_MARGIN) / 2;
    const QRect amountRect(rect.left() + TEXT_SPACE, rect.top() + Y_MARGIN, rect.width() - TEXT_SPACE, halfHeight);
    const QRect addressRect(rect.left() + TEXT_SPACE, rect.top() + Y_MARGIN + halfHeight, rect.width() - TEXT_SPACE,
                            halfHeight);
    icon.paint(painter, decorationRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    const QColor textColor = option.palette.color(QPalette::Text);
    QColor addressColor = textColor;
    // Without a colour from the model the variant does not convert, and the palette's text colour
    // stays.
    if (foreground.canConvert<QColor>())
        addressColor = qvariant_cast<QColor>(foreground);
    painter->setPen(addressColor);
    painter->drawText(addressRect, Qt::AlignLeft | Qt::AlignVCenter, address);

    // Red for a negative amount goes before grey for an uncounted one; the brackets below still
    // mark the latter.
    if (amount < 0)
        painter->setPen(QColor(255, 0, 0, 255));
    else if (counted)
        painter->setPen(textColor);
    else
        painter->setPen(QColor(128, 128, 128, 255));
    QString amountText = NorvaneUnits::formatAmountLabelled(unit, amount, true);
    if (!counted)
        amountText = "[" + amountText + "]";
    painter->drawText(amountRect, Qt::AlignRight | Qt::AlignVCenter, amountText);

    painter->setPen(textColor);
    painter->drawText(amountRect, Qt::AlignLeft | Qt::AlignVCenter, GUIUtil::formatDateTime(date));

    painter->restore();
}

QSize TxViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    (void)option;
    (void)index;
    return QSize(DECORATION_SIZE, DECORATION_SIZE);
}
