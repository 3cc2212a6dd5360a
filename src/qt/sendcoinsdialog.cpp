/*
 * Runs the form for sending coins: a list of recipient entries, the balance and the coin control
 * panel. Pressing send collects the entries, asks for confirmation, unlocks the wallet and passes
 * the payment to the wallet model, whose status decides between an emptied form and a warning. The
 * coin selection and the list of amounts are static members of CoinControlDialog, so they are
 * shared with that dialog and outlive it. Whatever changes the entries, the options or the
 * selection ends in coinControlUpdateLabels, which brings the panel up to date. The wallet model
 * may be null, and the slots that use it check for that.
 */
#include "qt/sendcoinsdialog.h"

#include "qt/addresstablemodel.h"
#include "qt/coincontroldialog.h"
#include "qt/coincontrolmodel.h"
#include "qt/guiutil.h"
#include "qt/norvaneunits.h"
#include "qt/optionsmodel.h"
#include "qt/paymenturi.h"
#include "qt/sendcoinsentry.h"
#include "qt/walletmodel.h"
#include "qt/forms/ui_sendcoinsdialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>

namespace {

// An amount label's number without its unit: the text before the first
// blank.
QString NumberPart(const QLabel* label)
{
    const QString text = label->text();
    const int blank = text.indexOf(' ');
    // "12.50 ABC" gives "12.50"; a text without a blank is returned whole.
    return blank < 0 ? text : text.left(blank);
}

}  // namespace

SendCoinsDialog::SendCoinsDialog(QWidget* parent) : QDialog(parent), ui(new Ui::SendCoinsDialogForm)
{
    ui->setupUi(this);
    ui->lineEditCoinControlChange->setPlaceholderText(tr("Enter a Quorvella address") + " (" + tr("e.g.") +
                                                      " oHPgDzSKBwNbzsu82ZwByHogz7LZsgh9Ce)");
    // The form starts with one entry, and clear() puts one back, so there is always a place to
    // type.
    addEntry();
    connect(ui->addButton, &QPushButton::clicked, this, &SendCoinsDialog::addEntry);
    connect(ui->clearButton, &QPushButton::clicked, this, &SendCoinsDialog::clear);
    ui->lineEditCoinControlChange->setFont(GUIUtil::fixedPitchFont());
    connect(ui->pushButtonCoinControl, &QPushButton::clicked, this, &SendCoinsDialog::coinControlButtonClicked);
    connect(ui->checkBoxCoinControlChange, &QCheckBox::stateChanged, this,
            &SendCoinsDialog::coinControlChangeChecked);
    // textEdited reports the user's typing only, not text set by the program.
    connect(ui->lineEditCoinControlChange, &QLineEdit::textEdited, this, &SendCoinsDialog::coinControlChangeEdited);

    // One copy action for each figure of the panel. QT_TR_NOOP only marks the text for
    // translation; tr() in the loop looks it up at run time.
    const struct {
        const char* text;
        void (SendCoinsDialog::*slot)();
        QLabel* label;
    } actions[] = {
        {QT_TR_NOOP("Copy quantity"), &SendCoinsDialog::coinControlClipboardQuantity, ui->labelCoinControlQuantity},
        {QT_TR_NOOP("Copy amount"), &SendCoinsDialog::coinControlClipboardAmount, ui->labelCoinControlAmount},
        {QT_TR_NOOP("Copy fee"), &SendCoinsDialog::coinControlClipboardFee, ui->labelCoinControlFee},
        {QT_TR_NOOP("Copy after fee"), &SendCoinsDialog::coinControlClipboardAfterFee, ui->labelCoinControlAfterFee},
        {QT_TR_NOOP("Copy bytes"), &SendCoinsDialog::coinControlClipboardBytes, ui->labelCoinControlBytes},
        {QT_TR_NOOP("Copy priority"), &SendCoinsDialog::coinControlClipboardPriority, ui->labelCoinControlPriority},
        {QT_TR_NOOP("Copy low output"), &SendCoinsDialog::coinControlClipboardLowOutput,
         ui->labelCoinControlLowOutput},
        {QT_TR_NOOP("Copy change"), &SendCoinsDialog::coinControlClipboardChange, ui->labelCoinControlChange},
    };
    for (const auto& item : actions) {
        // The dialog is the action's parent and so deletes it, because addAction on a widget takes
        // no ownership.
        auto* action = new QAction(tr(item.text), this);
        connect(action, &QAction::triggered, this, item.slot);
        item.label->addAction(action);
    }
    // Set last, when the form and its first entry are complete; from here on offerRecipient lets
    // recipients through.
    acceptsNewRecipients = true;
}

SendCoinsDialog::~SendCoinsDialog() = default;

void SendCoinsDialog::attachModel(WalletModel* model)
{
    walletModel = model;
    // Entries made before the model arrived get it here; later ones get it in addEntry. A null
    // model is passed on to them too, before the early return.
    for (int i = 0; i < ui->entries->count(); ++i)
        if (auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget()))
            entry->attachModel(model);
    if (!model || !model->optionsRef())
        return;
    // The signals report changes only, so the present balance, the panel's visibility and its
    // labels are also set directly in this method.
    setBalance(model->spendableBalance(), model->stakeBalance(), model->pendingBalance(), model->maturingBalance());
    connect(model, &WalletModel::balanceChanged, this, &SendCoinsDialog::setBalance);
    OptionsModel* options = model->optionsRef();
    connect(options, &OptionsModel::displayUnitChanged, this, &SendCoinsDialog::updateDisplayUnit);
    connect(options, &OptionsModel::displayUnitChanged, this, &SendCoinsDialog::coinControlUpdateLabels);
    connect(options, &OptionsModel::coinControlFeaturesChanged, this, &SendCoinsDialog::coinControlFeatureChanged);
    connect(options, &OptionsModel::transactionFeeChanged, this, &SendCoinsDialog::coinControlUpdateLabels);
    ui->frameCoinControl->setVisible(options->coinControlEnabled());
    coinControlUpdateLabels();
}

// The constructor does not connect this slot by hand. Its name has the form that Qt's
// connectSlotsByName looks for, so it must stay in step with the button's object name.
void SendCoinsDialog::on_sendButton_clicked()
{
    if (!walletModel)
        return;
    QList<PaymentRecipient> recipients;
    bool valid = true;
    for (int i = 0; i < ui->entries->count(); ++i) {
        auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget());
        if (!entry)
            continue;
        // The loop goes on after a bad entry, so checkInput runs on every one of them, but a
        // single failure stops the whole payment.
        if (entry->checkInput())
            recipients.append(entry->recipient());
        else
            valid = false;
    }
    if (!valid || recipients.isEmpty())
        return;

    QStringList lines;
    // The message is shown as HTML, so the label, which is free text, is escaped. Amounts here use
    // unit 0 whatever unit the user has chosen for display.
    for (const PaymentRecipient& recipient : recipients)
        lines.append(tr("<b>%1</b> to %2 (%3)")
                         .arg(NorvaneUnits::formatAmountLabelled(0, recipient.amount),
                              GUIUtil::htmlSafe(recipient.label), recipient.address));

    // The question box runs its own event loop, in which a payment URI may arrive. The flag keeps
    // it from changing the form after the recipients were collected, and every way out below must
    // set it again.
    acceptsNewRecipients = false;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Confirm send coins"), tr("Are you sure you want to send %1?").arg(lines.join(tr(" and "))),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Yes) {
        acceptsNewRecipients = true;
        return;
    }

    // The guard lives until the slot returns, so it is still held while sendPayment runs.
    const WalletUnlockGuard unlock(walletModel->acquireUnlock());
    if (!unlock.isValid()) {
        acceptsNewRecipients = true;
        return;
    }

    // With coin control off the wallet gets no selection at all, even if the shared one still
    // holds something.
    const SendResult result = walletModel->sendPayment(recipients, coinControlOn() ? CoinControlDialog::sharedSelection
                                                                                   : nullptr);
    switch (result.status) {
    case Sent:
        // Only a sent payment empties the form; after any other status the entries stay for
        // correction. accept() already refreshes the panel, but with the spent selection still in
        // place, hence the second refresh once it is cleared.
        accept();
        CoinControlModel::clearSelection(*CoinControlDialog::sharedSelection);
        coinControlUpdateLabels();
        break;
    case BadAmount:
        warn(tr("The amount to pay must be larger than 0."));
        break;
    case BadAddress:
        warn(tr("The recipient address is not valid, please recheck."));
        break;
    case OverBalance:
        warn(tr("The amount exceeds your balance."));
        break;
    case OverBalanceWithFee:
        warn(tr("The total exceeds your balance when the %1 transaction fee is included.")
                 .arg(NorvaneUnits::formatAmountLabelled(0, result.fee)));
        break;
    case RepeatedAddress:
        warn(tr("Duplicate address found, can only send to each address once per send operation."));
        break;
    case BuildFailed:
        warn(tr("Error: Transaction creation failed."));
        break;
    case CommitRejected:
        warn(tr("Error: The transaction was rejected. This might happen if some of the coins in your wallet were "
                "already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not "
                "marked as spent here."));
        break;
    // No message for this status; the form just stays as it was.
    case Cancelled:
        break;
    }
    acceptsNewRecipients = true;
}

void SendCoinsDialog::warn(const QString& message)
{
    // Returns only when the user closes the box, so during a warning in the send slot new
    // recipients are still turned away.
    QMessageBox::warning(this, tr("Send Coins"), message, QMessageBox::Ok, QMessageBox::Ok);
}

bool SendCoinsDialog::coinControlOn() const
{
    return walletModel && walletModel->optionsRef() && walletModel->optionsRef()->coinControlEnabled();
}

void SendCoinsDialog::clear()
{
    // takeAt hands over the layout item and returns null when none is left. Deleting an item does
    // not delete its widget, so both are deleted, the widget first because it is reached through
    // the item.
    while (QLayoutItem* item = ui->entries->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    addEntry();
    updateRemoveEnabled();
    ui->sendButton->setDefault(true);
}

// Both replace QDialog's versions, which would hide the dialog. Here Escape or a finished payment
// only empties the form.
void SendCoinsDialog::reject() { clear(); }

void SendCoinsDialog::accept() { clear(); }

SendCoinsEntry* SendCoinsDialog::addEntry()
{
    auto* entry = new SendCoinsEntry(this);
    entry->attachModel(walletModel);
    ui->entries->addWidget(entry);
    connect(entry, &SendCoinsEntry::removeEntry, this, &SendCoinsDialog::removeEntry);
    connect(entry, &SendCoinsEntry::payAmountChanged, this, &SendCoinsDialog::coinControlUpdateLabels);
    updateRemoveEnabled();
    entry->clear();
    entry->focusAddress();
    ui->scrollAreaWidgetContents->resize(ui->scrollAreaWidgetContents->sizeHint());
    // The scroll bar's maximum grows only when the pending layout events have run; without this
    // the view would stop short of the new entry. Other waiting events run here as well, so the
    // entry is fully set up beforehand.
    QCoreApplication::processEvents();
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    if (bar)
        bar->setValue(bar->maximum());
    return entry;
}

void SendCoinsDialog::updateRemoveEnabled()
{
    // The last remaining entry cannot be removed. Adding and removing both end here, so the tab
    // order and the panel's labels follow each change in the number of entries.
    const bool enabled = ui->entries->count() > 1;
    for (int i = 0; i < ui->entries->count(); ++i)
        if (auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget()))
            entry->setRemoveEnabled(enabled);
    (void)chainTabOrder(nullptr);
    coinControlUpdateLabels();
}

void SendCoinsDialog::removeEntry(SendCoinsEntry* entry)
{
    // Qt takes a deleted widget out of its layout, so the count read next no longer includes this
    // entry.
    delete entry;
    updateRemoveEnabled();
}

QWidget* SendCoinsDialog::chainTabOrder(QWidget* prev)
{
    // Each entry is linked behind prev and returns the widget from which the next one goes on. Two
    // entries give: first entry, second entry, add button, send button. A null prev means that
    // nothing comes before the first entry.
    for (int i = 0; i < ui->entries->count(); ++i)
        if (auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget()))
            prev = entry->chainTabOrder(prev);
    if (prev)
        setTabOrder(prev, ui->addButton);
    setTabOrder(ui->addButton, ui->sendButton);
    return ui->sendButton;
}

// Only the spendable balance is shown; the other three parameters are there to match the
// balanceChanged signal, and updateDisplayUnit can therefore pass zeros for them.
void SendCoinsDialog::setBalance(qint64 balance, qint64, qint64, qint64)
{
    if (walletModel && walletModel->optionsRef())
        ui->labelBalance->setText(
            NorvaneUnits::formatAmountLabelled(walletModel->optionsRef()->chosenUnit(), balance));
}

void SendCoinsDialog::updateDisplayUnit()
{
    if (walletModel)
        setBalance(walletModel->spendableBalance(), 0, 0, 0);
}

void SendCoinsDialog::fillRecipient(const PaymentRecipient& recipient)
{
    SendCoinsEntry* entry = nullptr;
    // A single untouched entry is filled in place. With two or more entries a new one is added,
    // even if some of them are empty.
    if (ui->entries->count() == 1) {
        auto* only = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(0)->widget());
        if (only && only->isEmpty())
            entry = only;
    }
    if (!entry)
        entry = addEntry();
    entry->fillFrom(recipient);
}

void SendCoinsDialog::offerRecipient(const PaymentRecipient& recipient)
{
    // While a payment is being confirmed or sent, the recipient is dropped, not kept for later.
    if (acceptsNewRecipients)
        fillRecipient(recipient);
}

// True means that the URI could be read and its address is valid; offerRecipient may still have
// dropped the recipient.
bool SendCoinsDialog::takePaymentUri(const QString& uri)
{
    PaymentRecipient recipient;
    if (!GUIUtil::parsePaymentUriText(uri, &recipient))
        return false;
    if (!WalletModel::isValidAddress(recipient.address))
        return false;
    offerRecipient(recipient);
    return true;
}

void SendCoinsDialog::coinControlFeatureChanged(bool enabled)
{
    ui->frameCoinControl->setVisible(enabled);
    // Switching the feature off also resets the shared selection, which would otherwise live on
    // behind the hidden panel.
    if (!enabled && walletModel)
        CoinControlModel::reset(*CoinControlDialog::sharedSelection);
}

void SendCoinsDialog::coinControlButtonClicked()
{
    CoinControlDialog dialog;
    dialog.attachModel(walletModel);
    // exec returns when the dialog is closed, and the selection may have changed by then.
    dialog.exec();
    coinControlUpdateLabels();
}

void SendCoinsDialog::coinControlChangeChecked(int state)
{
    // Unticking sets an empty change address but leaves the typed text in the field, so ticking
    // again brings it back into use.
    if (walletModel)
        CoinControlModel::setChangeAddress(*CoinControlDialog::sharedSelection,
                                           state == Qt::Checked ? ui->lineEditCoinControlChange->text() : QString());
    ui->lineEditCoinControlChange->setEnabled(state == Qt::Checked);
    ui->labelCoinControlChangeLabel->setEnabled(state == Qt::Checked);
}

void SendCoinsDialog::coinControlChangeEdited(const QString& text)
{
    if (!walletModel)
        return;
    // The text is stored as typed, on every edit; the checks below only choose what the label
    // says.
    CoinControlModel::setChangeAddress(*CoinControlDialog::sharedSelection, text);
    QLabel* label = ui->labelCoinControlChangeLabel;
    // Black first, so that the red of an earlier warning does not stay on a text that is now good.
    label->setStyleSheet("QLabel{color:black;}");
    if (text.isEmpty()) {
        label->setText(QString());
    } else if (!walletModel->isValidAddress(text)) {
        label->setStyleSheet("QLabel{color:red;}");
        label->setText(tr("WARNING: Invalid Quorvella address"));
    } else {
        // The address book is asked before the wallet's keys: a labelled address shows its label,
        // an unlabelled one of the wallet's own shows "(no label)", and anything else gets the red
        // warning.
        const QString bookLabel = walletModel->addressBookModel()
                                      ? walletModel->addressBookModel()->labelOf(text)
                                      : QString();
        if (!bookLabel.isEmpty()) {
            label->setText(bookLabel);
        } else if (CoinControlModel::isOwnKeyAddress(*walletModel, text)) {
            label->setText(tr("(no label)"));
        } else {
            label->setStyleSheet("QLabel{color:red;}");
            label->setText(tr("WARNING: unknown change address"));
        }
    }
}

void SendCoinsDialog::coinControlUpdateLabels()
{
    if (!coinControlOn())
        return;
    // The list is shared and must be rebuilt from nothing. For entries of 5 and 7 it holds 5, 7;
    // without clear() a second refresh would make it 5, 7, 5, 7.
    CoinControlDialog::recipientAmounts.clear();
    for (int i = 0; i < ui->entries->count(); ++i)
        if (auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget()))
            CoinControlDialog::recipientAmounts.append(entry->recipient().amount);
    // The figures are worked out and shown only for coins picked by hand; otherwise the panel just
    // says that coins are selected automatically.
    if (CoinControlModel::hasSelection(*CoinControlDialog::sharedSelection)) {
        CoinControlDialog::refreshLabels(walletModel, this);
        ui->labelCoinControlAutomaticallySelected->hide();
        ui->widgetCoinControl->show();
    } else {
        ui->labelCoinControlAutomaticallySelected->show();
        ui->widgetCoinControl->hide();
        ui->labelCoinControlInsuffFunds->hide();
    }
}

void SendCoinsDialog::coinControlClipboardQuantity()
{
    QApplication::clipboard()->setText(ui->labelCoinControlQuantity->text());
}

// Amount, fee, after fee and change are copied through NumberPart, without the unit, ready to
// paste into a number field.
void SendCoinsDialog::coinControlClipboardAmount()
{
    QApplication::clipboard()->setText(NumberPart(ui->labelCoinControlAmount));
}

void SendCoinsDialog::coinControlClipboardFee()
{
    QApplication::clipboard()->setText(NumberPart(ui->labelCoinControlFee));
}

void SendCoinsDialog::coinControlClipboardAfterFee()
{
    QApplication::clipboard()->setText(NumberPart(ui->labelCoinControlAfterFee));
}

// Bytes, like quantity, priority and low output, is copied just as the label shows it.
void SendCoinsDialog::coinControlClipboardBytes()
{
    QApplication::clipboard()->setText(ui->labelCoinControlBytes->text());
}

void SendCoinsDialog::coinControlClipboardPriority()
{
    QApplication::clipboard()->setText(ui->labelCoinControlPriority->text());
}

void SendCoinsDialog::coinControlClipboardLowOutput()
{
    QApplication::clipboard()->setText(ui->labelCoinControlLowOutput->text());
}

void SendCoinsDialog::coinControlClipboardChange()
{
    QApplication::clipboard()->setText(NumberPart(ui->labelCoinControlChange));
}
