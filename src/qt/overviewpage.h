// OverviewPage: the wallet's first page (balances and the latest
// transactions). For now a blank page with the members the main window
// uses; the page itself comes later.
#ifndef QUORVELLA_QT_OVERVIEWPAGE_H
#define QUORVELLA_QT_OVERVIEWPAGE_H

#include <QModelIndex>
#include <QWidget>

class WalletModel;

class OverviewPage : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewPage(QWidget* parent = nullptr);

    // Not owned; null accepted.
    void attachModel(WalletModel* model);

public slots:
    // Shows or hides the notice that the balances may be out of date.
    void toggleStaleNotice(bool show);

signals:
    // An index of the transaction table model.
    void transactionClicked(const QModelIndex& index);

private:
    WalletModel* model = nullptr;
};

#endif  // QUORVELLA_QT_OVERVIEWPAGE_H
