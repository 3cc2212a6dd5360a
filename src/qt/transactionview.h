// TransactionView: the transaction history with its filters. For now a
// blank widget with the members the main window uses; the view itself
// comes later.
#ifndef QUORVELLA_QT_TRANSACTIONVIEW_H
#define QUORVELLA_QT_TRANSACTIONVIEW_H

#include <QModelIndex>
#include <QWidget>

class WalletModel;

class TransactionView : public QWidget
{
    Q_OBJECT

public:
    explicit TransactionView(QWidget* parent = nullptr);

    // Not owned; null accepted.
    void attachModel(WalletModel* model);

public slots:
    void showDetails();
    void exportClicked();
    // An index of the transaction table model.
    void focusTransaction(const QModelIndex& index);

signals:
    void doubleClicked(const QModelIndex& index);

private:
    WalletModel* model = nullptr;
};

#endif  // QUORVELLA_QT_TRANSACTIONVIEW_H
