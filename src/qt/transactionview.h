// TransactionView: the wallet's transaction history page. A row of filters
// (date choice, type choice, address or label search, minimum amount), a
// row for a custom date range shown with "Range...", and the sortable table
// of the transactions behind a TransactionFilterProxy. Its context menu
// copies a row's address, label, amount or id, edits the label of its
// address and shows its details; the export writes the filtered rows as CSV.
// Built in code; the filters act once a model is attached.
#ifndef QUORVELLA_QT_TRANSACTIONVIEW_H
#define QUORVELLA_QT_TRANSACTIONVIEW_H

#include <QDate>
#include <QDateTime>
#include <QModelIndex>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLineEdit;
class QMenu;
class QTableView;
class TransactionFilterProxy;
class WalletModel;

class TransactionView : public QWidget
{
    Q_OBJECT

public:
    explicit TransactionView(QWidget* parent = nullptr);
    ~TransactionView() override;

    // Not owned; null leaves the view without rows.
    void attachModel(WalletModel* model);

    // The item data of the date choices.
    enum DateChoice {
        All = 0,
        Today = 1,
        ThisWeek = 2,
        ThisMonth = 3,
        LastMonth = 4,
        ThisYear = 5,
        Range = 6,
    };

    // The dates a choice other than Range keeps, with today's date given:
    // from and to, both inclusive, as the proxy takes them. False for Range
    // and unknown values (from and to untouched).
    static bool datesOfChoice(int choice, const QDate& today, QDateTime* from, QDateTime* to);

signals:
    // A double click on the table, with the proxy's index.
    void doubleClicked(const QModelIndex& index);

public slots:
    void contextualMenu(const QPoint& point);
    void dateRangeChanged();
    void showDetails();
    void copyAddress();
    void editLabel();
    void copyLabel();
    void copyAmount();
    void copyTxID();
    void chooseDate(int index);
    void chooseType(int index);
    void changedPrefix(const QString& prefix);
    void changedAmount(const QString& amount);
    void exportClicked();
    // An index of the transaction table model: its row is made current and
    // visible.
    void focusTransaction(const QModelIndex& index);

private:
    WalletModel* model;
    TransactionFilterProxy* transactionProxyModel;
    QTableView* transactionView;
    QComboBox* dateWidget;
    QComboBox* typeWidget;
    QLineEdit* addressWidget;
    QLineEdit* amountWidget;
    QMenu* contextMenu;
    QFrame* dateRangeWidget;
    QDateTimeEdit* dateFrom;
    QDateTimeEdit* dateTo;

    QWidget* createDateRangeWidget();
};

#endif  // QUORVELLA_QT_TRANSACTIONVIEW_H
