// CoinControlDialog: the user's hand-picked coins for the next payment. It
// lists every spendable wallet output, grouped under the address it was
// first paid to (tree mode) or flat (list mode), each with a check box that
// adds its out-point to or removes it from the program's one selection,
// sharedSelection. The selection outlives the dialog: the send page reads
// it, sets its change destination and hands it to the payment.
//
// The estimate of such a payment (refreshLabels) is shared by this dialog
// and the send page's coin control frame: it fills the labels it finds by
// object name below the widget it is given, from the selection and the
// recipients' amounts the send page left in recipientAmounts.
//
// Everything here runs on the GUI thread.
#ifndef QUORVELLA_QT_COINCONTROLDIALOG_H
#define QUORVELLA_QT_COINCONTROLDIALOG_H

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class CManualCoinSelection;
class QAbstractButton;
class QAction;
class QMenu;
class QTreeWidgetItem;
class WalletModel;

namespace Ui {
class CoinControlDialogForm;
}

class CoinControlDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CoinControlDialog(QWidget* parent = nullptr);
    ~CoinControlDialog() override;

    // Not owned. With its options and address book models present, fills
    // the list and the estimate.
    void attachModel(WalletModel* model);

    // The estimate of a payment from the selection to recipientAmounts,
    // written into the labels below dialog (nothing without a model).
    static void refreshLabels(WalletModel* model, QWidget* dialog);
    // "highest" ... "lowest" for a priority, translated.
    static QString priorityWord(double priority);
    // The text with pad prepended until it is width characters long.
    static QString padLeft(const QString& text, int width, const QString& pad);

    // The one selection of the program, made before main runs.
    static CManualCoinSelection* sharedSelection;
    // The send page's recipient amounts, in entry order; only the send page
    // writes them.
    static QList<qint64> recipientAmounts;

    enum Column {
        CheckColumn,
        AmountColumn,
        LabelColumn,
        AddressColumn,
        DateColumn,
        ConfirmationsColumn,
        PriorityColumn,
        // hidden, for the program
        TxIdColumn,
        OutputIndexColumn,
        AmountKeyColumn,    // base units padded to 15: sorts as numbers
        PriorityKeyColumn,  // truncated priority padded to 20
    };

    void rebuildView();
    // Sorts by the column and shows the indicator (on the visible column of
    // a key column).
    void sortByColumn(int column, Qt::SortOrder order);

private slots:
    void showMenu(const QPoint& point);
    void copyAmount();
    void copyLabel();
    void copyAddress();
    void copyTransactionHash();
    void clipboardQuantity();
    void clipboardAmount();
    void clipboardFee();
    void clipboardAfterFee();
    void clipboardBytes();
    void clipboardPriority();
    void clipboardLowOutput();
    void clipboardChange();
    void radioTreeMode(bool checked);
    void radioListMode(bool checked);
    void viewItemChanged(QTreeWidgetItem* item, int column);
    void headerSectionClicked(int section);
    void buttonBoxClicked(QAbstractButton* button);
    void buttonSelectAllClicked();

private:
    std::unique_ptr<Ui::CoinControlDialogForm> ui;
    WalletModel* model = nullptr;
    int sortColumn;
    Qt::SortOrder sortOrder;
    std::unique_ptr<QMenu> contextMenu;
    QTreeWidgetItem* contextMenuItem = nullptr;
    QAction* copyTxIdAction;

    // The text of the menu row's column, or in tree mode its parent's when
    // empty.
    QString menuRowText(int column) const;
};

#endif  // QUORVELLA_QT_COINCONTROLDIALOG_H
