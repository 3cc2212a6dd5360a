// MainWindowStandIn: the plain window the GUI entry shows until the real
// main window exists. It offers what the entry and the bridges use of a
// main window: the slots error, askFee and handleURI, and the attach
// operations of the client and wallet models (which it only stores; null
// is accepted). Closing it, or its "E&xit" action, ends the event loop.
#ifndef QUORVELLA_QT_MAINWINDOWSTANDIN_H
#define QUORVELLA_QT_MAINWINDOWSTANDIN_H

#include <QMainWindow>
#include <QString>

class ClientModel;
class QLabel;
class WalletModel;

class MainWindowStandIn : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindowStandIn(QWidget* parent = nullptr);

    // The models; not owned.
    void attachClientModel(ClientModel* model);
    void attachWalletModel(WalletModel* model);

public slots:
    // A message of the core: modal, a critical box with an Ok button; else a
    // box that does not block.
    void error(const QString& title, const QString& message, bool modal);
    // The fee question: *payFee is whether the user answered Yes.
    void askFee(qint64 nFeeRequired, bool* payFee);
    // A payment URI: shown in the window; its address and amount in the
    // window's title.
    void handleURI(const QString& strURI);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ClientModel* clientModel = nullptr;
    WalletModel* walletModel = nullptr;
    QLabel* uriLabel;
};

#endif  // QUORVELLA_QT_MAINWINDOWSTANDIN_H
