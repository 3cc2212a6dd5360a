// NorvaneGUI: the application's main window. It holds the five pages
// (overview, history, sending and receiving addresses, send) in a stack
// switched by a group of tab actions, the menu bar, two tool bars, the tray
// icon with its menu, and the status bar: a progress label and bar for the
// synchronisation and four icons for the wallet's lock, staking, the
// connections and the blocks. The core-to-GUI bridges call error, askFee
// and handleURI; the GUI entry attaches the client and wallet models after
// the node started and detaches them (null) after the event loop.
//
// Everything runs on the GUI thread.
#ifndef QUORVELLA_QT_NORVANEGUI_H
#define QUORVELLA_QT_NORVANEGUI_H

#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <QSystemTrayIcon>

class AddressBookPage;
class ClientModel;
class Notificator;
class OverviewPage;
class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QMovie;
class QProgressBar;
class QStackedWidget;
class QTimer;
class RPCConsole;
class SendCoinsDialog;
class SignVerifyMessageDialog;
class TransactionView;
class WalletModel;

class NorvaneGUI : public QMainWindow
{
    Q_OBJECT

public:
    explicit NorvaneGUI(QWidget* parent = nullptr);
    // Hides the tray icon first.
    ~NorvaneGUI() override;

    // Not owned. A null model only clears the pointer.
    void attachClientModel(ClientModel* model);
    void attachWalletModel(WalletModel* model);

protected:
    // Without a tray option (minimise to tray, minimise on close) closing
    // the window ends the program; with one it goes on in the tray.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    // Every dropped URL is offered to the send page as a payment URI.
    void dropEvent(QDropEvent* event) override;
    // Minimising with "minimise to tray" hides the window.
    void changeEvent(QEvent* event) override;

public slots:
    // The status bar.
    void setNumConnections(int count);
    // nTotalBlocks: the height the peers report.
    void setNumBlocks(int count, int nTotalBlocks);
    // A WalletLockState; other values change nothing.
    void setEncryptionStatus(int status);

    // A message: modal, a critical box; else a critical notice.
    void error(const QString& title, const QString& message, bool modal);
    // The fee question; *payFee = the answer was Yes.
    void askFee(qint64 nFeeRequired, bool* payFee);
    // A payment URI for the send page; a warning notice when it is none.
    void handleURI(const QString& strURI);

    void gotoOverviewPage();
    void gotoHistoryPage();
    void gotoAddressBookPage();
    void gotoReceiveCoinsPage();
    void gotoSendCoinsPage();
    // The sign or verify tab of the message dialog, the address preset
    // when one is given.
    void gotoSignMessageTab(const QString& addr);
    void gotoSignMessageTab();
    void gotoVerifyMessageTab(const QString& addr);
    void gotoVerifyMessageTab();

    void optionsClicked();
    void aboutClicked();
    // A plain click shows or hides the window.
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    // Announces the first inserted row of the transaction table.
    void incomingTransaction(const QModelIndex& parent, int start, int end);

    // status: encrypt when true, decrypt when false.
    void encryptWallet(bool status);
    void backupWallet();
    void changePassphrase();
    // Only for a locked wallet: for staking only from the unlock action,
    // fully when the wallet model asks.
    void unlockWallet();
    void lockWallet();

    // Brings a hidden, minimised or covered window to the front; hides a
    // visible one when fToggleHidden.
    void showNormalIfMinimized(bool fToggleHidden);
    void showNormalIfMinimized();
    void toggleHidden();
    void updateStakingIcon();

private:
    void createActions();
    void createMenuBar();
    void createToolBars();
    void createTrayIcon();
    void createPages();
    void createStatusBar();
    // Disconnects the export action, then binds it to a page's export (or
    // disables it without one).
    void bindExportAction(QObject* page);
    void warnUnusableUri();

    ClientModel* clientModel = nullptr;
    WalletModel* walletModel = nullptr;

    QStackedWidget* centralWidget;
    OverviewPage* overviewPage;
    QWidget* transactionsPage;
    TransactionView* transactionView;
    AddressBookPage* addressBookPage;
    AddressBookPage* receiveCoinsPage;
    SendCoinsDialog* sendCoinsPage;
    SignVerifyMessageDialog* signVerifyMessageDialog;
    RPCConsole* rpcConsole;

    QSystemTrayIcon* trayIcon;
    QMenu* trayIconMenu;
    Notificator* notificator;

    QLabel* labelEncryptionIcon;
    QLabel* labelStakingIcon;
    QLabel* labelConnectionsIcon;
    QLabel* labelBlocksIcon;
    QLabel* progressBarLabel;
    QProgressBar* progressBar;
    QMovie* syncIconMovie;

    QActionGroup* tabGroup;
    QAction* overviewAction;
    QAction* sendCoinsAction;
    QAction* receiveCoinsAction;
    QAction* historyAction;
    QAction* addressBookAction;
    QAction* quitAction;
    QAction* aboutAction;
    QAction* aboutQtAction;
    QAction* optionsAction;
    QAction* toggleHideAction;
    QAction* encryptWalletAction;
    QAction* backupWalletAction;
    QAction* changePassphraseAction;
    QAction* unlockWalletAction;
    QAction* lockWalletAction;
    QAction* signMessageAction;
    QAction* verifyMessageAction;
    QAction* exportAction;
    QAction* openRPCConsoleAction;
};

#endif  // QUORVELLA_QT_NORVANEGUI_H
