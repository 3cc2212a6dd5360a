/*
 * Lists the wallet's spendable outputs, grouped by address or flat, and lets the user tick those a
 * payment shall use. rebuildView fills the list from CoinControlModel; each tick passes through
 * viewItemChanged into the static sharedSelection, and refreshLabels then recomputes size, fee,
 * priority and change from that selection and recipientAmounts. Transaction id, output index and
 * padded sort keys live in hidden columns of the rows, so the slots work from the row alone. A
 * disabled list widget serves as the sign of a bulk change, during which the labels are not
 * refreshed.
 */
#include "qt/coincontroldialog.h"

#include "qt/addresstablemodel.h"
#include "qt/coincontrolmodel.h"
#include "qt/norvaneunits.h"
#include "qt/optionsmodel.h"
#include "qt/walletmodel.h"
#include "qt/forms/ui_coincontroldialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <cstdint>

// Static, so one selection serves every dialog and outlives them all. Ticks are written to it at
// once: leaving the dialog by another way than OK takes none of them back.
CManualCoinSelection* CoinControlDialog::sharedSelection = CoinControlModel::makeSharedSelection();
// The payment amounts refreshLabels works with: their number enters the size estimate, their sum
// the change.
QList<qint64> CoinControlDialog::recipientAmounts;

namespace {

// An output row carries its 64-digit transaction id; address rows none.
bool IsOutputRow(const QTreeWidgetItem* item)
{
    return item->text(CoinControlDialog::TxIdColumn).length() == 64;
}

// The text of a value label up to its first blank: the number of an amount.
QString NumberPart(const QLabel* label)
{
    const QString text = label->text();
    const int blank = text.indexOf(' ');
    return blank < 0 ? text : text.left(blank);
}

// Rows are sorted as text, so numbers are padded to equal width: "10" sorts before "9", but " 9"
// before "10". The fraction is cut off, so priorities that differ only behind the point sort as
// equal.
QString PriorityKey(double priority)
{
    return CoinControlDialog::padLeft(QString::number(static_cast<int64_t>(priority)), 20, " ");
}

// The address book's label of the address; empty when none or without
// an address book model.
QString BookLabel(const WalletModel& model, const QString& address)
{
    AddressTableModel* book = model.addressBookModel();
    return book ? book->labelOf(address) : QString();
}

QString AmountKey(qint64 amount) { return CoinControlDialog::padLeft(QString::number(amount), 15, " "); }

}  // namespace

CoinControlDialog::CoinControlDialog(QWidget* parent)
    : QDialog(parent),
      ui(new Ui::CoinControlDialogForm),
      sortColumn(AmountKeyColumn),
      sortOrder(Qt::DescendingOrder),
      contextMenu(new QMenu)
{
    ui->setupUi(this);

    contextMenu->addAction(tr("Copy address"), this, &CoinControlDialog::copyAddress);
    contextMenu->addAction(tr("Copy label"), this, &CoinControlDialog::copyLabel);
    contextMenu->addAction(tr("Copy amount"), this, &CoinControlDialog::copyAmount);
    copyTxIdAction = contextMenu->addAction(tr("Copy transaction ID"), this, &CoinControlDialog::copyTransactionHash);
    connect(ui->treeWidget, &QWidget::customContextMenuRequested, this, &CoinControlDialog::showMenu);

    // The texts are only marked for translation here; tr translates them in the loop below. Each
    // row ties one summary label to the slot that copies it.
    const struct {
        const char* text;
        void (CoinControlDialog::*slot)();
        QLabel* label;
    } actions[] = {
        {QT_TR_NOOP("Copy quantity"), &CoinControlDialog::clipboardQuantity, ui->labelCoinControlQuantity},
        {QT_TR_NOOP("Copy amount"), &CoinControlDialog::clipboardAmount, ui->labelCoinControlAmount},
        {QT_TR_NOOP("Copy fee"), &CoinControlDialog::clipboardFee, ui->labelCoinControlFee},
        {QT_TR_NOOP("Copy after fee"), &CoinControlDialog::clipboardAfterFee, ui->labelCoinControlAfterFee},
        {QT_TR_NOOP("Copy bytes"), &CoinControlDialog::clipboardBytes, ui->labelCoinControlBytes},
        {QT_TR_NOOP("Copy priority"), &CoinControlDialog::clipboardPriority, ui->labelCoinControlPriority},
        {QT_TR_NOOP("Copy low output"), &CoinControlDialog::clipboardLowOutput, ui->labelCoinControlLowOutput},
        {QT_TR_NOOP("Copy change"), &CoinControlDialog::clipboardChange, ui->labelCoinControlChange},
    };
    for (const auto& item : actions) {
        auto* action = new QAction(tr(item.text), this);
        connect(action, &QAction::triggered, this, item.slot);
        item.label->addAction(action);
    }

    connect(ui->radioTreeMode, &QRadioButton::toggled, this, &CoinControlDialog::radioTreeMode);
    connect(ui->radioListMode, &QRadioButton::toggled, this, &CoinControlDialog::radioListMode);
    connect(ui->treeWidget, &QTreeWidget::itemChanged, this, &CoinControlDialog::viewItemChanged);
    ui->treeWidget->header()->setSectionsClickable(true);
    connect(ui->treeWidget->header(), &QHeaderView::sectionClicked, this, &CoinControlDialog::headerSectionClicked);
    connect(ui->buttonBox, &QDialogButtonBox::clicked, this, &CoinControlDialog::buttonBoxClicked);
    connect(ui->pushButtonSelectAll, &QPushButton::clicked, this, &CoinControlDialog::buttonSelectAllClicked);

    // Indexed by column number, so the widths must stand in the order of the columns and reach as
    // far as PriorityColumn.
    const int widths[] = {84, 100, 170, 290, 110, 100, 100};
    for (int column = CheckColumn; column <= PriorityColumn; ++column)
        ui->treeWidget->setColumnWidth(column, widths[column]);
    for (int column = TxIdColumn; column <= PriorityKeyColumn; ++column)
        ui->treeWidget->setColumnHidden(column, true);
    sortByColumn(AmountKeyColumn, Qt::DescendingOrder);
}

CoinControlDialog::~CoinControlDialog() = default;

void CoinControlDialog::attachModel(WalletModel* modelIn)
{
    model = modelIn;
    // rebuildView dereferences the model, so it must not run without one. The labels follow the
    // rebuild because filling the rows can itself drop coins from the selection.
    if (model && model->optionsRef() && model->addressBookModel()) {
        rebuildView();
        refreshLabels(model, this);
    }
}

// Pads only: text already as long as width, or longer, comes back whole.
QString CoinControlDialog::padLeft(const QString& text, int width, const QString& pad)
{
    QString padded = text;
    while (padded.length() < width)
        padded = pad + padded;
    return padded;
}

// The limits are tested from the top down and are exclusive: exactly 576000 is "low-medium",
// anything above it "medium". refreshLabels uses the same 576000 for its red mark, so the two must
// change together.
QString CoinControlDialog::priorityWord(double priority)
{
    if (priority > 5760000000.0)
        return tr("highest");
    if (priority > 576000000.0)
        return tr("high");
    if (priority > 57600000.0)
        return tr("medium-high");
    if (priority > 576000.0)
        return tr("medium");
    if (priority > 5760.0)
        return tr("low-medium");
    if (priority > 58.0)
        return tr("low");
    return tr("lowest");
}

// The chosen column is remembered so that rebuildView can sort again in the same way. Amount and
// priority sort by their hidden key columns, but the arrow has to appear over the visible column
// beside them.
void CoinControlDialog::sortByColumn(int column, Qt::SortOrder order)
{
    sortColumn = column;
    sortOrder = order;
    ui->treeWidget->sortItems(column, order);
    int shown = column;
    if (column == AmountKeyColumn)
        shown = AmountColumn;
    else if (column == PriorityKeyColumn)
        shown = PriorityColumn;
    ui->treeWidget->header()->setSortIndicator(shown, order);
}

void CoinControlDialog::headerSectionClicked(int section)
{
    if (section == CheckColumn) {
        // The check boxes do not sort: the indicator goes back.
        sortByColumn(sortColumn, sortOrder);
        return;
    }
    // Translated before the comparison below, since sortColumn holds the key column for amounts
    // and priorities.
    int column = section;
    if (column == AmountColumn)
        column = AmountKeyColumn;
    else if (column == PriorityColumn)
        column = PriorityKeyColumn;
    Qt::SortOrder order;
    // A second click on the same column reverses the order. A newly chosen column starts with the
    // largest or latest on top for dates, confirmations, amounts and priorities, and with A to Z
    // for text. As the dialog opens sorted by descending amount, the first click on the amount
    // header gives ascending order.
    if (column == sortColumn)
        order = sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else if (column == DateColumn || column == ConfirmationsColumn || column == AmountKeyColumn ||
             column == PriorityKeyColumn)
        order = Qt::DescendingOrder;
    else
        order = Qt::AscendingOrder;
    sortByColumn(column, order);
}

// Discards all rows and builds them anew, taking the ticks from sharedSelection rather than from
// the old rows, which is why switching between tree and list keeps them. Needs a model.
void CoinControlDialog::rebuildView()
{
    const bool treeMode = ui->radioTreeMode->isChecked();
    QTreeWidget* list = ui->treeWidget;
    list->clear();
    // Every setCheckState below emits itemChanged. While the list is disabled, viewItemChanged
    // still updates the selection but skips refreshLabels, which would otherwise run again for
    // every ticked row.
    list->setEnabled(false);
    list->setAlternatingRowColors(!treeMode);
    const int unit = model->optionsRef() ? model->optionsRef()->chosenUnit() : 0;
    const Qt::ItemFlags outputFlags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

    const QMap<QString, QList<CoinRow>> coins = CoinControlModel::coinsByAddress(*model);
    for (auto group = coins.cbegin(); group != coins.cend(); ++group) {
        const QString& groupAddress = group.key();
        QString groupLabel = BookLabel(*model, groupAddress);
        if (groupLabel.isEmpty())
            groupLabel = tr("(no label)");

        // In tree mode an address row becomes the parent of its outputs; in list mode it stays
        // null and the outputs are top-level rows.
        QTreeWidgetItem* addressRow = nullptr;
        if (treeMode) {
            addressRow = new QTreeWidgetItem(list);
            // With auto-tristate the address row shows the combined state of its outputs, and
            // ticking it ticks them all.
            addressRow->setFlags(outputFlags | Qt::ItemIsAutoTristate);
            addressRow->setCheckState(CheckColumn, Qt::Unchecked);
            for (int column = 0; column < list->columnCount(); ++column)
                addressRow->setBackground(column, QColor(248, 247, 246));
            addressRow->setText(LabelColumn, groupLabel);
            addressRow->setText(AddressColumn, groupAddress);
        }

        qint64 sum = 0;
        int count = 0;
        int groupInputBytes = 0;
        double groupPrioritySum = 0;
        for (const CoinRow& coin : group.value()) {
            sum += coin.value;
            ++count;
            auto* row = treeMode ? new QTreeWidgetItem(addressRow) : new QTreeWidgetItem(list);
            row->setFlags(outputFlags);
            // Must come before the transaction id is written. This call already reaches
            // viewItemChanged, which ignores the row while it has no id; with the id in place, the
            // unticked state would remove the coin from sharedSelection before it is looked up
            // below.
            row->setCheckState(CheckColumn, Qt::Unchecked);

            // In tree mode the address is left out where it equals the parent's; menuRowText
            // relies on that and fetches it from the parent.
            if (!treeMode || coin.address != groupAddress)
                row->setText(AddressColumn, coin.address);
            // An output grouped under an address other than its own is presented as change from
            // the group's address.
            if (coin.address != groupAddress) {
                row->setToolTip(LabelColumn, tr("change from %1 (%2)").arg(groupLabel, groupAddress));
                row->setText(LabelColumn, tr("(change)"));
            } else if (!treeMode) {
                QString label = BookLabel(*model, coin.address);
                row->setText(LabelColumn, label.isEmpty() ? tr("(no label)") : label);
            }

            row->setText(AmountColumn, NorvaneUnits::formatAmount(unit, coin.value));
            row->setText(AmountKeyColumn, AmountKey(coin.value));
            row->setText(DateColumn, QDateTime::fromSecsSinceEpoch(coin.time, Qt::UTC).toString("yy-MM-dd hh:mm"));
            // The row loses its enabled flag, so the user cannot tick it. If the coin is still in
            // the selection, the setCheckState at the end of the loop is turned back by
            // viewItemChanged, which also deselects it.
            if (coin.immatureStake) {
                row->setBackground(ConfirmationsColumn, Qt::red);
                row->setFlags(row->flags() & ~Qt::ItemIsEnabled);
            }
            // Padded for the same reason as the keys: this visible column is itself sorted as
            // text.
            row->setText(ConfirmationsColumn, padLeft(QString::number(coin.depth), 8, " "));

            // Value per byte, weighted with depth + 1. The 78 matches the 68 + 10 bytes that
            // refreshLabels adds for up to one recipient. A coin of 100000000 with 148 input bytes
            // at depth 144 gives 100000000 / 226 * 145, about 64159292, hence "medium-high".
            const double priority = (double(coin.value) / (coin.inputBytes + 78)) * (coin.depth + 1);
            row->setText(PriorityColumn, priorityWord(priority));
            row->setText(PriorityKeyColumn, PriorityKey(priority));
            groupInputBytes += coin.inputBytes;
            groupPrioritySum += double(coin.value) * (coin.depth + 1);

            // Id and index have to be in place before the tick below, because viewItemChanged
            // reads both from the row.
            row->setText(TxIdColumn, coin.txid);
            row->setText(OutputIndexColumn, QString::number(coin.index));
            if (CoinControlModel::isSelected(*sharedSelection, coin.txid, coin.index))
                row->setCheckState(CheckColumn, Qt::Checked);
        }

        if (treeMode) {
            // The priority of spending the whole group in one transaction, not the sum of its
            // rows, as the 78 bytes count once. Two coins like the one in the example above give
            // 29000000000 / 374, about 77540107.
            const double groupPriority = groupPrioritySum / (groupInputBytes + 78);
            addressRow->setText(CheckColumn, "(" + QString::number(count) + ")");
            addressRow->setText(AmountColumn, NorvaneUnits::formatAmount(unit, sum));
            addressRow->setText(AmountKeyColumn, AmountKey(sum));
            addressRow->setText(PriorityColumn, priorityWord(groupPriority));
            addressRow->setText(PriorityKeyColumn, PriorityKey(groupPriority));
        }
    }

    // Opens only the groups of which a part is ticked, where the address row alone does not tell
    // which outputs are chosen.
    if (treeMode)
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->checkState(CheckColumn) == Qt::PartiallyChecked)
                list->topLevelItem(i)->setExpanded(true);

    sortByColumn(sortColumn, sortOrder);
    // Enabled last, so that no change made above refreshes the labels; attachModel does that
    // itself afterwards.
    list->setEnabled(true);
}

// Called for changes by the user and by code alike. Address rows are passed over, since their
// outputs report their own changes.
void CoinControlDialog::viewItemChanged(QTreeWidgetItem* item, int column)
{
    if (column != CheckColumn || !IsOutputRow(item))
        return;
    const QString txid = item->text(TxIdColumn);
    const unsigned int index = item->text(OutputIndexColumn).toUInt();
    // The last branch catches a disabled output that was ticked through its address row or by
    // rebuildView. Unticking it calls this method again, and that inner call takes the first
    // branch and deselects the coin.
    if (item->checkState(CheckColumn) == Qt::Unchecked)
        CoinControlModel::deselect(*sharedSelection, txid, index);
    else if (item->flags() & Qt::ItemIsEnabled)
        CoinControlModel::select(*sharedSelection, txid, index);
    else
        item->setCheckState(CheckColumn, Qt::Unchecked);
    if (ui->treeWidget->isEnabled())
        refreshLabels(model, this);
}

// Works as a switch: if any top-level row is ticked, even partly, everything is unticked,
// otherwise everything is ticked. In tree mode the top-level rows are addresses, which hand the
// state down to their outputs.
void CoinControlDialog::buttonSelectAllClicked()
{
    QTreeWidget* list = ui->treeWidget;
    Qt::CheckState target = Qt::Checked;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(CheckColumn) != Qt::Unchecked) {
            target = Qt::Unchecked;
            break;
        }
    // Keeps viewItemChanged from refreshing the labels once per output; a single refresh follows
    // at the end.
    list->setEnabled(false);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(CheckColumn) != target)
            list->topLevelItem(i)->setCheckState(CheckColumn, target);
    list->setEnabled(true);
    refreshLabels(model, this);
}

// Switching modes toggles both radio buttons. Only the one that becomes checked rebuilds, so the
// list is built once per switch.
void CoinControlDialog::radioTreeMode(bool checked)
{
    if (checked && model)
        rebuildView();
}

void CoinControlDialog::radioListMode(bool checked)
{
    if (checked && model)
        rebuildView();
}

// Only records the result: the selection was already updated tick by tick.
void CoinControlDialog::buttonBoxClicked(QAbstractButton* button)
{
    if (ui->buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole)
        done(QDialog::Accepted);
}

void CoinControlDialog::showMenu(const QPoint& point)
{
    QTreeWidgetItem* item = ui->treeWidget->itemAt(point);
    if (!item)
        return;
    // Set before exec, which returns only after the menu has closed; the copy slots run meanwhile
    // and read it.
    contextMenuItem = item;
    copyTxIdAction->setEnabled(IsOutputRow(item));
    contextMenu->exec(QCursor::pos());
}

// Falls back to the address row where an output row leaves a cell blank in tree mode, so copying
// its label or address gives what the group shows.
QString CoinControlDialog::menuRowText(int column) const
{
    if (!contextMenuItem)
        return QString();
    const QString text = contextMenuItem->text(column);
    if (text.isEmpty() && ui->radioTreeMode->isChecked() && contextMenuItem->parent())
        return contextMenuItem->parent()->text(column);
    return text;
}

// Needs no fallback to the parent, as address rows and output rows both carry an amount.
void CoinControlDialog::copyAmount()
{
    if (contextMenuItem)
        QApplication::clipboard()->setText(contextMenuItem->text(AmountColumn));
}

void CoinControlDialog::copyLabel() { QApplication::clipboard()->setText(menuRowText(LabelColumn)); }

void CoinControlDialog::copyAddress() { QApplication::clipboard()->setText(menuRowText(AddressColumn)); }

void CoinControlDialog::copyTransactionHash()
{
    if (contextMenuItem)
        QApplication::clipboard()->setText(contextMenuItem->text(TxIdColumn));
}

void CoinControlDialog::clipboardQuantity()
{
    QApplication::clipboard()->setText(ui->labelCoinControlQuantity->text());
}

// Cut at the first blank so that the number is copied without its unit.
void CoinControlDialog::clipboardAmount() { QApplication::clipboard()->setText(NumberPart(ui->labelCoinControlAmount)); }

void CoinControlDialog::clipboardFee() { QApplication::clipboard()->setText(NumberPart(ui->labelCoinControlFee)); }

void CoinControlDialog::clipboardAfterFee()
{
    QApplication::clipboard()->setText(NumberPart(ui->labelCoinControlAfterFee));
}

// Copied as displayed, including the leading "~" of an estimate such as "~226".
void CoinControlDialog::clipboardBytes() { QApplication::clipboard()->setText(ui->labelCoinControlBytes->text()); }

void CoinControlDialog::clipboardPriority()
{
    QApplication::clipboard()->setText(ui->labelCoinControlPriority->text());
}

void CoinControlDialog::clipboardLowOutput()
{
    QApplication::clipboard()->setText(ui->labelCoinControlLowOutput->text());
}

void CoinControlDialog::clipboardChange() { QApplication::clipboard()->setText(NumberPart(ui->labelCoinControlChange)); }

// Works on labels it looks up by name in the given dialog rather than through ui, so it suits any
// dialog with labels of these names. Nothing is cached: every call adds up the selected coins
// afresh.
void CoinControlDialog::refreshLabels(WalletModel* model, QWidget* dialog)
{
    if (!model)
        return;

    qint64 payAmount = 0;
    bool lowOutput = false;
    for (const qint64 amount : recipientAmounts) {
        payAmount += amount;
        // Amounts from 1 to 999999 count as low; 0, a recipient without an amount yet, does not.
        if (amount > 0 && amount < 1000000)
            lowOutput = true;
    }

    int quantity = 0;
    qint64 amount = 0;
    uint32_t inputBytes = 0;
    double prioritySum = 0;
    for (const CoinRow& coin : CoinControlModel::selectedCoins(*model, *sharedSelection)) {
        ++quantity;
        amount += coin.value;
        prioritySum += double(coin.value) * (coin.depth + 1);
        inputBytes += uint32_t(coin.inputBytes);
    }

    uint32_t bytes = 0;
    double priority = 0;
    QString word;
    qint64 fee = 0;
    qint64 afterFee = 0;
    qint64 change = 0;
    // Without a selected coin all figures stay 0 and the priority word empty, even when there is
    // something to pay.
    if (quantity > 0) {
        const uint32_t n = uint32_t(recipientAmounts.size());
        // Estimates 34 bytes per output, counting one for change besides the recipients, plus 10
        // fixed bytes. No recipient is treated like one, 68 bytes in both cases. With 148 input
        // bytes and one recipient this gives 148 + 68 + 10 = 226.
        bytes = inputBytes + (n > 0 ? (n + 1) * 34 : 68) + 10;
        priority = prioritySum / bytes;
        word = priorityWord(priority);
        // The set fee is charged for each thousand bytes begun: 226 bytes count once, 1000 already
        // twice. The result is raised to the minimum fee for this size where that is higher.
        const qint64 feeBySetting = CoinControlModel::feeSetting() * qint64(bytes / 1000 + 1);
        fee = qMax(feeBySetting, CoinControlModel::minimumFee(bytes));
        if (payAmount > 0) {
            // May become negative, which means the coins do not cover payment and fee; the last
            // lines of this method turn that into the insufficient-funds notice.
            change = amount - fee - payAmount;
            // With nothing left over there is no change output, so its 34 bytes come off the size
            // shown. Priority and fee keep the values worked out with it.
            if (change == 0)
                bytes -= 34;
        }
        afterFee = qMax<qint64>(amount - fee, 0);
    }

    // All the labels fetched here are used without a null test, so the dialog must contain each of
    // them under exactly this object name; only labelCoinControlInsuffFunds may be absent.
    const auto find = [dialog](const char* name) { return dialog->findChild<QLabel*>(name); };
    QLabel* quantityLabel = find("labelCoinControlQuantity");
    QLabel* amountLabel = find("labelCoinControlAmount");
    QLabel* feeLabel = find("labelCoinControlFee");
    QLabel* afterFeeLabel = find("labelCoinControlAfterFee");
    QLabel* bytesLabel = find("labelCoinControlBytes");
    QLabel* priorityLabel = find("labelCoinControlPriority");
    QLabel* lowOutputLabel = find("labelCoinControlLowOutput");
    QLabel* changeLabel = find("labelCoinControlChange");
    QLabel* bytesCaption = find("labelCoinControlBytesText");
    QLabel* priorityCaption = find("labelCoinControlPriorityText");
    QLabel* lowOutputCaption = find("labelCoinControlLowOutputText");
    QLabel* changeCaption = find("labelCoinControlChangeText");

    // Low output and change mean nothing until there is an amount to pay, so both are greyed out
    // with their captions.
    const bool paying = payAmount > 0;
    lowOutputCaption->setEnabled(paying);
    lowOutputLabel->setEnabled(paying);
    changeCaption->setEnabled(paying);
    changeLabel->setEnabled(paying);

    const int unit = model->optionsRef() ? model->optionsRef()->chosenUnit() : 0;
    quantityLabel->setText(QString::number(quantity));
    amountLabel->setText(NorvaneUnits::formatAmountLabelled(unit, amount));
    feeLabel->setText(NorvaneUnits::formatAmountLabelled(unit, fee));
    afterFeeLabel->setText(NorvaneUnits::formatAmountLabelled(unit, afterFee));
    bytesLabel->setText(bytes > 0 ? "~" + QString::number(bytes) : QString("0"));
    priorityLabel->setText(word);
    lowOutputLabel->setText(lowOutput ? tr("yes") : tr("no"));
    changeLabel->setText(NorvaneUnits::formatAmountLabelled(unit, change));

    const QString red = "color:red;";
    bytesLabel->setStyleSheet(bytes >= 10000 ? red : QString());
    priorityLabel->setStyleSheet(priority <= 576000 ? red : QString());
    lowOutputLabel->setStyleSheet(lowOutput ? red : QString());
    // Marks the same range as the low-output test above. Zero means there is no change output, and
    // a negative value is reported by the insufficient-funds label instead.
    changeLabel->setStyleSheet(change >= 1 && change <= 999999 ? red : QString());

    // 1000000 is the bound of both low-amount checks, written in the chosen unit so that the
    // tooltips agree with the figures beside them.
    const QString cent = NorvaneUnits::formatAmountLabelled(unit, 1000000);
    bytesLabel->setToolTip(tr("This label turns red, if the transaction size is bigger than 10000 bytes.\n\n This "
                              "means a fee of at least %1 per kb is required.\n\n Can vary +/- 1 Byte per input.")
                               .arg(cent));
    priorityLabel->setToolTip(tr("Transactions with higher priority get more likely into a block.\n\nThis label "
                                 "turns red, if the priority is smaller than \"medium\".\n\n This means a fee of at "
                                 "least %1 per kb is required.")
                                  .arg(cent));
    lowOutputLabel->setToolTip(tr("This label turns red, if any recipient receives an amount smaller than %1.\n\n "
                                  "This means a fee of at least %2 is required. \n\n Amounts below 0.546 times the "
                                  "minimum relay fee are shown as DUST.")
                                   .arg(cent, cent));
    changeLabel->setToolTip(tr("This label turns red, if the change is smaller than %1.\n\n This means a fee of at "
                               "least %2 is required.")
                                .arg(cent, cent));
    bytesCaption->setToolTip(bytesLabel->toolTip());
    priorityCaption->setToolTip(priorityLabel->toolTip());
    lowOutputCaption->setToolTip(lowOutputLabel->toolTip());
    changeCaption->setToolTip(changeLabel->toolTip());

    if (QLabel* insufficient = find("labelCoinControlInsuffFunds"))
        insufficient->setVisible(change < 0);
}
