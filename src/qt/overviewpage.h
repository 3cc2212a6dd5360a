// OverviewPage: the main window's first page. The wallet's five balances
// (spendable, stake, unconfirmed, immature, total) in the chosen display
// unit, and the three newest transactions painted by TxViewDelegate; a click
// on one is passed on as an index of the transaction table model. Two red
// "(out of sync)" notices show while the chain is catching up.
#ifndef QUORVELLA_QT_OVERVIEWPAGE_H
#define QUORVELLA_QT_OVERVIEWPAGE_H

#include <QModelIndex>
#include <QWidget>

class TransactionFilterProxy;
class TxViewDelegate;
class WalletModel;

namespace Ui {
class OverviewPageForm;
}

class OverviewPage : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewPage(QWidget* parent = nullptr);
    ~OverviewPage() override;

    // Not owned; null leaves the page without data.
    void attachModel(WalletModel* model);
    // Shows or hides both "(out of sync)" notices.
    void toggleStaleNotice(bool show);

signals:
    void transactionClicked(const QModelIndex& index);

public slots:
    void setBalance(qint64 balance, qint64 stake, qint64 unconfirmedBalance, qint64 immatureBalance);
    void updateDisplayUnit();
    void handleTransactionClicked(const QModelIndex& index);

private:
    Ui::OverviewPageForm* ui;
    WalletModel* model;
    qint64 currentBalance;
    qint64 currentStake;
    qint64 currentUnconfirmedBalance;
    qint64 currentImmatureBalance;
    TxViewDelegate* txdelegate;
    TransactionFilterProxy* filter;
};

#endif  // QUORVELLA_QT_OVERVIEWPAGE_H
