/*
 * Joins the wallet's pages, menus, tray icon and status bar into the main window and routes
 * signals between them and the models. The constructor builds everything without a model; the two
 * attach methods then hand the models to the pages, show the current state and connect to later
 * changes. The page methods switch the central stack, check the matching tab and point the one
 * export action at the visible page. Status slots turn counts and lock states into icons and tool
 * tips. Showing, hiding and closing depend on the window's state and the user's tray options.
 */
#include "qt/norvanegui.h"

#include "qt/aboutdialog.h"
#include "qt/addressbookpage.h"
#include "qt/askpassphrasedialog.h"
#include "qt/clientmodel.h"
#include "qt/corebridge.h"
#include "qt/guiutil.h"
#include "qt/norvaneunits.h"
#include "qt/notificator.h"
#include "qt/optionsdialog.h"
#include "qt/optionsmodel.h"
#include "qt/overviewpage.h"
#include "qt/rpcconsole.h"
#include "qt/sendcoinsdialog.h"
#include "qt/signverifymessagedialog.h"
#include "qt/stakingestimate.h"
#include "qt/transactiontablemodel.h"
#include "qt/transactionview.h"
#include "qt/walletmodel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMovie>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The status icons' size.
constexpr int STATUSBAR_ICONSIZE = 16;
// How long a notice stays.
constexpr int NOTICE_MILLIS = 10000;
// The staking icon's refresh.
constexpr int STAKING_REFRESH_MILLIS = 30000;
// A chain whose last block is younger than this is up to date.
constexpr qint64 UP_TO_DATE_SECONDS = 5400;

}  // namespace

NorvaneGUI::NorvaneGUI(QWidget* parent) : QMainWindow(parent)
{
    resize(850, 550);
    setWindowTitle(tr("Quorvella") + " - " + tr("Wallet"));
    QApplication::setWindowIcon(QIcon(":icons/norvane"));
    setWindowIcon(QIcon(":icons/norvane"));
    setAcceptDrops(true);

    // The order matters: the menus, tool bars and tray menu take actions that createActions makes.
    // The pages must exist before the connections below, and the first page is selected last, when
    // the stack and the export action are there.
    createActions();
    createMenuBar();
    createToolBars();
    createTrayIcon();
    createPages();
    createStatusBar();

    // Slots run in the order they were connected, so the history page is in front before the
    // transaction is focused on it.
    connect(overviewPage, &OverviewPage::transactionClicked, this, &NorvaneGUI::gotoHistoryPage);
    connect(overviewPage, &OverviewPage::transactionClicked, transactionView, &TransactionView::focusTransaction);
    connect(transactionView, &TransactionView::doubleClicked, transactionView, &TransactionView::showDetails);

    rpcConsole = new RPCConsole(this);
    rpcConsole->setObjectName("rpcConsole");
    // Opened again while it is already shown, the console may lie behind
    // other windows: it comes to the front with the keyboard focus.
    connect(openRPCConsoleAction, &QAction::triggered, rpcConsole, [this] {
        rpcConsole->show();
        rpcConsole->raise();
        rpcConsole->activateWindow();
    });

    // The address book holds other people's addresses, whose messages one verifies; the receiving
    // page holds one's own, with which one signs.
    connect(addressBookPage, &AddressBookPage::verifyMessage, this,
            qOverload<const QString&>(&NorvaneGUI::gotoVerifyMessageTab));
    connect(receiveCoinsPage, &AddressBookPage::signMessage, this,
            qOverload<const QString&>(&NorvaneGUI::gotoSignMessageTab));

    gotoOverviewPage();
}

NorvaneGUI::~NorvaneGUI()
{
    // Takes the icon out of the tray before the rest of the window is torn down.
    trayIcon->hide();
}

void NorvaneGUI::createActions()
{
    // An action group is exclusive by default, so checking one tab unchecks the one before.
    tabGroup = new QActionGroup(this);
    const auto makeAction = [this](const char* name, const QString& icon, const QString& text,
                                   const QString& toolTip) {
        auto* action = new QAction(QIcon(icon), text, this);
        action->setObjectName(name);
        // Without a tool tip of its own an action shows its text, so an empty one is not set.
        if (!toolTip.isEmpty())
            action->setToolTip(toolTip);
        return action;
    };
    const auto makeTab = [&](const char* name, const QString& icon, const QString& text, const QString& toolTip,
                             int key) {
        QAction* action = makeAction(name, icon, text, toolTip);
        action->setCheckable(true);
        action->setShortcut(QKeySequence(Qt::ALT + key));
        tabGroup->addAction(action);
        // Connected before the page's own slot, so the window is brought up first and the page is
        // switched second. That matters for the send and receive actions, which the tray menu
        // offers while the window may be hidden.
        connect(action, &QAction::triggered, this, qOverload<>(&NorvaneGUI::showNormalIfMinimized));
        return action;
    };

    overviewAction = makeTab("overviewAction", ":/icons/overview", tr("&Overview"),
                             tr("Show general overview of wallet"), Qt::Key_1);
    connect(overviewAction, &QAction::triggered, this, &NorvaneGUI::gotoOverviewPage);
    sendCoinsAction = makeTab("sendCoinsAction", ":/icons/send", tr("&Send coins"),
                              tr("Send coins to a Quorvella address"), Qt::Key_2);
    connect(sendCoinsAction, &QAction::triggered, this, &NorvaneGUI::gotoSendCoinsPage);
    receiveCoinsAction = makeTab("receiveCoinsAction", ":/icons/receiving_addresses", tr("&Receive coins"),
                                 tr("Show the list of addresses for receiving payments"), Qt::Key_3);
    connect(receiveCoinsAction, &QAction::triggered, this, &NorvaneGUI::gotoReceiveCoinsPage);
    historyAction = makeTab("historyAction", ":/icons/history", tr("&Transactions"), tr("Browse transaction history"),
                            Qt::Key_4);
    connect(historyAction, &QAction::triggered, this, &NorvaneGUI::gotoHistoryPage);
    addressBookAction = makeTab("addressBookAction", ":/icons/address-book", tr("&Address Book"),
                                tr("Edit the list of stored addresses and labels"), Qt::Key_5);
    connect(addressBookAction, &QAction::triggered, this, &NorvaneGUI::gotoAddressBookPage);

    quitAction = makeAction("quitAction", ":/icons/quit", tr("E&xit"), tr("Quit application"));
    quitAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
    quitAction->setMenuRole(QAction::QuitRole);
    connect(quitAction, &QAction::triggered, qApp, &QApplication::quit);
    aboutAction = makeAction("aboutAction", ":/icons/norvane", tr("&About Quorvella"),
                             tr("Show information about Quorvella"));
    aboutAction->setMenuRole(QAction::AboutRole);
    connect(aboutAction, &QAction::triggered, this, &NorvaneGUI::aboutClicked);
    // Qt 5 keeps its logo under this name.
    aboutQtAction = makeAction("aboutQtAction", ":/qt-project.org/qmessagebox/images/qtlogo-64.png",
                               tr("About &Qt"), tr("Show information about Qt"));
    aboutQtAction->setMenuRole(QAction::AboutQtRole);
    connect(aboutQtAction, &QAction::triggered, qApp, &QApplication::aboutQt);
    optionsAction = makeAction("optionsAction", ":/icons/options", tr("&Options..."),
                               tr("Modify configuration options for Quorvella"));
    optionsAction->setMenuRole(QAction::PreferencesRole);
    connect(optionsAction, &QAction::triggered, this, &NorvaneGUI::optionsClicked);
    toggleHideAction = makeAction("toggleHideAction", ":/icons/norvane", tr("&Show / Hide"), QString());
    connect(toggleHideAction, &QAction::triggered, this, &NorvaneGUI::toggleHidden);
    encryptWalletAction = makeAction("encryptWalletAction", ":/icons/lock_closed", tr("&Encrypt Wallet..."),
                                     tr("Encrypt or decrypt wallet"));
    // Being checkable, the action passes its new check state on as the status argument of
    // encryptWallet.
    encryptWalletAction->setCheckable(true);
    connect(encryptWalletAction, &QAction::triggered, this, &NorvaneGUI::encryptWallet);
    backupWalletAction = makeAction("backupWalletAction", ":/icons/filesave", tr("&Backup Wallet..."),
                                    tr("Backup wallet to another location"));
    connect(backupWalletAction, &QAction::triggered, this, &NorvaneGUI::backupWallet);
    changePassphraseAction = makeAction("changePassphraseAction", ":/icons/key", tr("&Change Passphrase..."),
                                        tr("Change the passphrase used for wallet encryption"));
    connect(changePassphraseAction, &QAction::triggered, this, &NorvaneGUI::changePassphrase);
    unlockWalletAction = makeAction("unlockWalletAction", ":/icons/lock_open", tr("&Unlock Wallet..."),
                                    tr("Unlock wallet"));
    connect(unlockWalletAction, &QAction::triggered, this, &NorvaneGUI::unlockWallet);
    lockWalletAction = makeAction("lockWalletAction", ":/icons/lock_closed", tr("&Lock Wallet"), tr("Lock wallet"));
    connect(lockWalletAction, &QAction::triggered, this, &NorvaneGUI::lockWallet);
    signMessageAction = makeAction("signMessageAction", ":/icons/edit", tr("Sign &message..."), QString());
    connect(signMessageAction, &QAction::triggered, this, qOverload<>(&NorvaneGUI::gotoSignMessageTab));
    verifyMessageAction = makeAction("verifyMessageAction", ":/icons/transaction_0", tr("&Verify message..."),
                                     QString());
    connect(verifyMessageAction, &QAction::triggered, this, qOverload<>(&NorvaneGUI::gotoVerifyMessageTab));
    // No receiver is connected here: bindExportAction does that anew at each change of page.
    exportAction = makeAction("exportAction", ":/icons/export", tr("&Export..."),
                              tr("Export the data in the current tab to a file"));
    openRPCConsoleAction = makeAction("openRPCConsoleAction", ":/icons/debugwindow", tr("&Debug window"),
                                      tr("Open debugging and diagnostic console"));
}

void NorvaneGUI::createMenuBar()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("fileMenu");
    file->addAction(backupWalletAction);
    file->addAction(exportAction);
    file->addAction(signMessageAction);
    file->addAction(verifyMessageAction);
    file->addSeparator();
    file->addAction(quitAction);

    QMenu* settings = menuBar()->addMenu(tr("&Settings"));
    settings->setObjectName("settingsMenu");
    settings->addAction(encryptWalletAction);
    settings->addAction(changePassphraseAction);
    settings->addAction(unlockWalletAction);
    settings->addAction(lockWalletAction);
    settings->addSeparator();
    settings->addAction(optionsAction);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName("helpMenu");
    help->addAction(openRPCConsoleAction);
    help->addSeparator();
    help->addAction(aboutAction);
    help->addAction(aboutQtAction);
}

void NorvaneGUI::createToolBars()
{
    QToolBar* tabs = addToolBar(tr("Tabs toolbar"));
    tabs->setObjectName("tabsToolbar");
    tabs->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tabs->addAction(overviewAction);
    tabs->addAction(sendCoinsAction);
    tabs->addAction(receiveCoinsAction);
    tabs->addAction(historyAction);
    tabs->addAction(addressBookAction);

    QToolBar* actions = addToolBar(tr("Actions toolbar"));
    actions->setObjectName("actionsToolbar");
    actions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actions->addAction(exportAction);
}

void NorvaneGUI::createTrayIcon()
{
    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setObjectName("trayIcon");
    trayIcon->setToolTip(tr("Quorvella client"));
    trayIcon->setIcon(QIcon(":/icons/toolbar"));
    connect(trayIcon, &QSystemTrayIcon::activated, this, &NorvaneGUI::trayIconActivated);
    trayIcon->show();

    trayIconMenu = new QMenu(this);
    trayIconMenu->setObjectName("trayIconMenu");
    trayIcon->setContextMenu(trayIconMenu);
    // The tray menu shares its actions with the menu bar and the tool bar, so enabling, hiding or
    // renaming one of them takes effect in each place at once.
    trayIconMenu->addAction(toggleHideAction);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(sendCoinsAction);
    trayIconMenu->addAction(receiveCoinsAction);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(signMessageAction);
    trayIconMenu->addAction(verifyMessageAction);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(optionsAction);
    trayIconMenu->addAction(openRPCConsoleAction);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(quitAction);

    // Comes after the tray icon because it is handed the icon.
    notificator = new Notificator(QApplication::applicationName(), trayIcon, this);
}

void NorvaneGUI::createPages()
{
    // Pages made without a parent get one when the stack takes them in below, and are then deleted
    // with it.
    overviewPage = new OverviewPage();
    overviewPage->setObjectName("overviewPage");

    transactionsPage = new QWidget(this);
    transactionsPage->setObjectName("transactionsPage");
    auto* layout = new QVBoxLayout(transactionsPage);
    // The view sits in a page of its own: the stack switches to transactionsPage, while export and
    // focus calls go to transactionView.
    transactionView = new TransactionView(this);
    transactionView->setObjectName("transactionView");
    layout->addWidget(transactionView);

    addressBookPage = new AddressBookPage(AddressBookPage::ManageMode, AddressBookPage::SendingAddressesTab);
    addressBookPage->setObjectName("addressBookPage");
    receiveCoinsPage = new AddressBookPage(AddressBookPage::ManageMode, AddressBookPage::ReceivingAddressesTab);
    receiveCoinsPage->setObjectName("receiveCoinsPage");
    sendCoinsPage = new SendCoinsDialog(this);
    sendCoinsPage->setObjectName("sendCoinsPage");
    // Not part of the stack: the sign and verify tabs open as a separate dialog above whichever
    // page is shown.
    signVerifyMessageDialog = new SignVerifyMessageDialog(this);
    signVerifyMessageDialog->setObjectName("signVerifyMessageDialog");

    centralWidget = new QStackedWidget(this);
    centralWidget->setObjectName("centralWidget");
    centralWidget->addWidget(overviewPage);
    centralWidget->addWidget(transactionsPage);
    centralWidget->addWidget(addressBookPage);
    centralWidget->addWidget(receiveCoinsPage);
    centralWidget->addWidget(sendCoinsPage);
    setCentralWidget(centralWidget);
}

void NorvaneGUI::createStatusBar()
{
    auto* frameBlocks = new QFrame();
    frameBlocks->setObjectName("frameBlocks");
    frameBlocks->setContentsMargins(0, 0, 0, 0);
    frameBlocks->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* frameBlocksLayout = new QHBoxLayout(frameBlocks);
    frameBlocksLayout->setContentsMargins(3, 0, 3, 0);
    frameBlocksLayout->setSpacing(3);
    const auto makeIcon = [frameBlocks](const char* name) {
        auto* label = new QLabel(frameBlocks);
        label->setObjectName(name);
        return label;
    };
    labelEncryptionIcon = makeIcon("labelEncryptionIcon");
    labelStakingIcon = makeIcon("labelStakingIcon");
    labelConnectionsIcon = makeIcon("labelConnectionsIcon");
    labelBlocksIcon = makeIcon("labelBlocksIcon");
    frameBlocksLayout->addStretch();
    frameBlocksLayout->addWidget(labelEncryptionIcon);
    frameBlocksLayout->addStretch();
    frameBlocksLayout->addWidget(labelStakingIcon);
    frameBlocksLayout->addStretch();
    frameBlocksLayout->addWidget(labelConnectionsIcon);
    frameBlocksLayout->addStretch();
    frameBlocksLayout->addWidget(labelBlocksIcon);
    frameBlocksLayout->addStretch();

    // With staking switched off there is no timer, and the staking label stays empty.
    if (OptionFlag("-staking", true)) {
        auto* timerStakingIcon = new QTimer(labelStakingIcon);
        timerStakingIcon->setObjectName("timerStakingIcon");
        connect(timerStakingIcon, &QTimer::timeout, this, &NorvaneGUI::updateStakingIcon);
        timerStakingIcon->start(STAKING_REFRESH_MILLIS);
        // Called once by hand, or the icon would stay blank until the first timeout after 30
        // seconds.
        updateStakingIcon();
    }

    progressBarLabel = new QLabel();
    progressBarLabel->setObjectName("progressBarLabel");
    progressBarLabel->setVisible(false);
    progressBar = new QProgressBar();
    progressBar->setObjectName("progressBar");
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setVisible(false);
    const QString styleName = QApplication::style()->metaObject()->className();
    // Only these two Windows styles get the hand-made look; under others the bar is drawn by the
    // style itself.
    if (styleName == "QWindowsStyle" || styleName == "QWindowsXPStyle") {
        progressBar->setStyleSheet(
            "QProgressBar { background-color: #e8e8e8; border: 1px solid grey; border-radius: 7px; padding: 1px; "
            "text-align: center; } QProgressBar::chunk { background: QLinearGradient(x1: 0, y1: 0, x2: 1, y2: 0, "
            "stop: 0 #FF8000, stop: 1 orange); border-radius: 7px; margin: 0px; }");
    }
    // The label and the bar are ordinary status bar widgets, which a temporary message may hide;
    // the icons are permanent and stay visible at the far end.
    statusBar()->addWidget(progressBarLabel);
    statusBar()->addWidget(progressBar);
    statusBar()->addPermanentWidget(frameBlocks);

    syncIconMovie = new QMovie(":/movies/update_spinner", "mng", this);
}

// Needs the finished window, as it passes the model on to the console and both address pages. Null
// only clears the pointer, which the slots test before use. A second call with the same model
// would double its connections and, on the test network, append the mark to the title again.
void NorvaneGUI::attachClientModel(ClientModel* model)
{
    clientModel = model;
    if (!model)
        return;
    if (model->runsTestNet()) {
        setWindowTitle(windowTitle() + " " + tr("[testnet]"));
        QApplication::setWindowIcon(QIcon(":icons/norvane_testnet"));
        setWindowIcon(QIcon(":icons/norvane_testnet"));
        trayIcon->setToolTip(tr("Quorvella client") + " " + tr("[testnet]"));
        trayIcon->setIcon(QIcon(":/icons/toolbar_testnet"));
        toggleHideAction->setIcon(QIcon(":/icons/toolbar_testnet"));
        aboutAction->setIcon(QIcon(":/icons/toolbar_testnet"));
    }

    // Each value is shown once by hand before its signal is connected, since a signal reports only
    // later changes. clientModel is already set at this point, as setNumBlocks reads it.
    setNumConnections(model->connectionCount());
    connect(model, &ClientModel::numConnectionsChanged, this, &NorvaneGUI::setNumConnections);
    setNumBlocks(model->blockCount(), model->peerBlockCount());
    connect(model, &ClientModel::numBlocksChanged, this, &NorvaneGUI::setNumBlocks);
    connect(model, &ClientModel::error, this, &NorvaneGUI::error);

    rpcConsole->attachClientModel(model);
    addressBookPage->attachOptionsModel(model->optionsRef());
    receiveCoinsPage->attachOptionsModel(model->optionsRef());
}

// Hands the wallet to each page that works on it, then follows its lock state, new history rows
// and unlock requests. Null stops after clearing the pointer, without detaching the pages.
void NorvaneGUI::attachWalletModel(WalletModel* model)
{
    walletModel = model;
    if (!model)
        return;
    connect(model, &WalletModel::error, this, &NorvaneGUI::error);

    transactionView->attachModel(model);
    overviewPage->attachModel(model);
    addressBookPage->attachModel(model->addressBookModel());
    receiveCoinsPage->attachModel(model->addressBookModel());
    sendCoinsPage->attachModel(model);
    signVerifyMessageDialog->attachModel(model);

    // Sets the lock icon and the wallet actions for the state at start; later states arrive
    // through the signal.
    setEncryptionStatus(model->lockState());
    connect(model, &WalletModel::encryptionStatusChanged, this, &NorvaneGUI::setEncryptionStatus);

    if (TransactionTableModel* history = model->historyModel())
        connect(history, &QAbstractItemModel::rowsInserted, this, &NorvaneGUI::incomingTransaction);

    // The same slot serves the menu action; it tells the two apart by the sender.
    connect(model, &WalletModel::requireUnlock, this, &NorvaneGUI::unlockWallet);
}

// Makes the export action serve one page at a time. Null, for a page with nothing to export,
// disables it.
void NorvaneGUI::bindExportAction(QObject* page)
{
    // Drops every receiver of the action's triggered signal, including any connected elsewhere.
    // Without this, one click would also export the pages visited before.
    disconnect(exportAction, &QAction::triggered, nullptr, nullptr);
    exportAction->setEnabled(page != nullptr);
    if (auto* view = qobject_cast<TransactionView*>(page))
        connect(exportAction, &QAction::triggered, view, &TransactionView::exportClicked);
    else if (auto* book = qobject_cast<AddressBookPage*>(page))
        connect(exportAction, &QAction::triggered, book, &AddressBookPage::exportClicked);
}

// The page methods also run without a click on their tab, as after a payment URI, so each checks
// its tab itself. setChecked does not emit triggered, so this does not call the method again.
void NorvaneGUI::gotoOverviewPage()
{
    overviewAction->setChecked(true);
    centralWidget->setCurrentWidget(overviewPage);
    bindExportAction(nullptr);
}

void NorvaneGUI::gotoHistoryPage()
{
    historyAction->setChecked(true);
    centralWidget->setCurrentWidget(transactionsPage);
    bindExportAction(transactionView);
}

void NorvaneGUI::gotoAddressBookPage()
{
    addressBookAction->setChecked(true);
    centralWidget->setCurrentWidget(addressBookPage);
    bindExportAction(addressBookPage);
}

void NorvaneGUI::gotoReceiveCoinsPage()
{
    receiveCoinsAction->setChecked(true);
    centralWidget->setCurrentWidget(receiveCoinsPage);
    bindExportAction(receiveCoinsPage);
}

void NorvaneGUI::gotoSendCoinsPage()
{
    sendCoinsAction->setChecked(true);
    centralWidget->setCurrentWidget(sendCoinsPage);
    // The send page has no export, so the action is disabled while it is shown.
    bindExportAction(nullptr);
}

void NorvaneGUI::gotoSignMessageTab(const QString& addr)
{
    signVerifyMessageDialog->openSignTab(true);
    // An empty address, as the menu action passes it, leaves the dialog's address field as it is.
    if (!addr.isEmpty())
        signVerifyMessageDialog->presetSignAddress(addr);
}

void NorvaneGUI::gotoSignMessageTab()
{
    gotoSignMessageTab(QString());
}

void NorvaneGUI::gotoVerifyMessageTab(const QString& addr)
{
    signVerifyMessageDialog->openVerifyTab(true);
    if (!addr.isEmpty())
        signVerifyMessageDialog->presetVerifyAddress(addr);
}

void NorvaneGUI::gotoVerifyMessageTab()
{
    gotoVerifyMessageTab(QString());
}

void NorvaneGUI::setNumConnections(int count)
{
    QString icon;
    // Picks one of five icons by steps of three: 0, 1 to 3, 4 to 6, 7 to 9, and the last for 10 or
    // more. With 5 connections the icon is connect_2.
    if (count == 0)
        icon = ":/icons/connect_0";
    else if (count >= 1 && count <= 3)
        icon = ":/icons/connect_1";
    else if (count >= 4 && count <= 6)
        icon = ":/icons/connect_2";
    else if (count >= 7 && count <= 9)
        icon = ":/icons/connect_3";
    else
        icon = ":/icons/connect_4";
    labelConnectionsIcon->setPixmap(QIcon(icon).pixmap(STATUSBAR_ICONSIZE, STATUSBAR_ICONSIZE));
    labelConnectionsIcon->setToolTip(tr("%n active connection(s) to Quorvella network", "", count));
}

// Shows how far the chain has come, as a progress bar, an icon and a shared tool tip. count is the
// local height and nTotalBlocks the peers' figure. Two questions are answered separately: whether
// blocks are missing, which drives the bar, and whether the last block is also recent, which
// drives the icon and the overview's stale notice.
void NorvaneGUI::setNumBlocks(int count, int nTotalBlocks)
{
    // Without connections there is nothing to compare with: the bar disappears, while the icon and
    // the tool tips keep what they last showed.
    if (!clientModel || clientModel->connectionCount() == 0) {
        progressBarLabel->setVisible(false);
        progressBar->setVisible(false);
        return;
    }

    const QString strStatusBarWarnings = clientModel->warningText();
    QString tooltip;
    // With 500 of 2000 blocks the bar stands at 500 of 2000 and reads 1500 remaining, and the tool
    // tip says 25.00% done: 500 / (2000 * 0.01). A count of 0 or more below the total means the
    // total is above 0, so the division is defined.
    if (count < nTotalBlocks) {
        // Single precision, as the tool tip has always shown it.
        const float nPercentageDone = static_cast<float>(count) / (static_cast<float>(nTotalBlocks) * 0.01f);
        if (strStatusBarWarnings.isEmpty()) {
            progressBarLabel->setText(tr("Synchronizing with network..."));
            progressBarLabel->setVisible(true);
            progressBar->setFormat(tr("~%n block(s) remaining", "", nTotalBlocks - count));
            progressBar->setMaximum(nTotalBlocks);
            progressBar->setValue(count);
            progressBar->setVisible(true);
        }
        tooltip = tr("Downloaded %1 of %2 blocks of transaction history (%3% done).")
                      .arg(count)
                      .arg(nTotalBlocks)
                      .arg(QString::number(nPercentageDone, 'f', 2));
    } else {
        if (strStatusBarWarnings.isEmpty())
            progressBarLabel->setVisible(false);
        progressBar->setVisible(false);
        tooltip = tr("Downloaded %1 blocks of transaction history.").arg(count);
    }
    // A warning takes the label over and hides the bar, whether or not blocks are missing. The
    // tool tip still carries the progress.
    if (!strStatusBarWarnings.isEmpty()) {
        progressBarLabel->setText(strStatusBarWarnings);
        progressBarLabel->setVisible(true);
        progressBar->setVisible(false);
    }

    // The block's age by the node's clock. A block stamped now or in the future gives 0 or less,
    // and then no age is shown.
    const qint64 secs = NodeClockSeconds() - clientModel->lastBlockTime().toSecsSinceEpoch();
    QString text;
    if (secs <= 0)
        text = QString();
    else if (secs < 60)
        text = tr("%n second(s) ago", "", static_cast<int>(secs));
    else if (secs < 60 * 60)
        text = tr("%n minute(s) ago", "", static_cast<int>(secs / 60));
    else if (secs < 24 * 60 * 60)
        text = tr("%n hour(s) ago", "", static_cast<int>(secs / (60 * 60)));
    else
        text = tr("%n day(s) ago", "", static_cast<int>(secs / (24 * 60 * 60)));

    // Both conditions are needed. A full count with a last block 5400 seconds old or older still
    // shows as catching up, as does a recent block while the peers are ahead.
    if (secs < UP_TO_DATE_SECONDS && count >= nTotalBlocks) {
        tooltip = tr("Up to date") + ".<br>" + tooltip;
        // The pixmap replaces the movie in the label, so the movie is stopped and does not go on
        // running unseen.
        syncIconMovie->stop();
        labelBlocksIcon->setPixmap(QIcon(":/icons/synced").pixmap(STATUSBAR_ICONSIZE, STATUSBAR_ICONSIZE));
        overviewPage->toggleStaleNotice(false);
    } else {
        tooltip = tr("Catching up...") + "<br>" + tooltip;
        labelBlocksIcon->setMovie(syncIconMovie);
        syncIconMovie->start();
        overviewPage->toggleStaleNotice(true);
    }
    if (!text.isEmpty())
        tooltip += "<br>" + tr("Last received block was generated %1.").arg(text);

    // The tool tip is rich text; this keeps Qt from wrapping it anywhere but at the explicit
    // breaks.
    tooltip = "<nobr>" + tooltip + "</nobr>";
    labelBlocksIcon->setToolTip(tooltip);
    progressBarLabel->setToolTip(tooltip);
    progressBar->setToolTip(tooltip);
}

// Brings the lock icon and the wallet actions in line with one state. Unlock and lock are never
// visible together, and encrypting is enabled only for a wallet without encryption. setChecked
// does not emit triggered, so no dialog opens from here. An unknown status changes nothing.
void NorvaneGUI::setEncryptionStatus(int status)
{
    switch (status) {
    case NoEncryption:
        labelEncryptionIcon->hide();
        encryptWalletAction->setChecked(false);
        changePassphraseAction->setEnabled(false);
        unlockWalletAction->setVisible(false);
        lockWalletAction->setVisible(false);
        encryptWalletAction->setEnabled(true);
        break;
    case EncryptedLocked:
        labelEncryptionIcon->show();
        labelEncryptionIcon->setPixmap(QIcon(":/icons/lock_closed").pixmap(STATUSBAR_ICONSIZE, STATUSBAR_ICONSIZE));
        labelEncryptionIcon->setToolTip(tr("Wallet is <b>encrypted</b> and currently <b>locked</b>"));
        encryptWalletAction->setChecked(true);
        changePassphraseAction->setEnabled(true);
        unlockWalletAction->setVisible(true);
        lockWalletAction->setVisible(false);
        encryptWalletAction->setEnabled(false);
        break;
    case EncryptedUnlocked:
        labelEncryptionIcon->show();
        labelEncryptionIcon->setPixmap(QIcon(":/icons/lock_open").pixmap(STATUSBAR_ICONSIZE, STATUSBAR_ICONSIZE));
        labelEncryptionIcon->setToolTip(tr("Wallet is <b>encrypted</b> and currently <b>unlocked</b>"));
        encryptWalletAction->setChecked(true);
        changePassphraseAction->setEnabled(true);
        unlockWalletAction->setVisible(false);
        lockWalletAction->setVisible(true);
        encryptWalletAction->setEnabled(false);
        break;
    default:
        break;
    }
}

// Runs at start and then at each timeout. The green path needs both an active search and some
// weight; otherwise the icon is off and the tool tip names one reason.
void NorvaneGUI::updateStakingIcon()
{
    StakingState state;
    // The chain is busy: the icon keeps what it shows until the next round.
    if (!ReadStakingState(state))
        return;

    if (state.fSearching && state.nWeight != 0) {
        // The estimate is in seconds and shown in its largest whole unit: 7200 gives 2 hours, and
        // so does 10000.
        const uint32_t nEstimate = ExpectedStakeSeconds(state.nTargetSpacing, state.nNetworkWeight, state.nWeight);
        QString text;
        if (nEstimate < 60)
            text = tr("%n second(s)", "", static_cast<int>(nEstimate));
        else if (nEstimate < 60 * 60)
            text = tr("%n minute(s)", "", static_cast<int>(nEstimate / 60));
        else if (nEstimate < 24 * 60 * 60)
            text = tr("%n hour(s)", "", static_cast<int>(nEstimate / (60 * 60)));
        else
            text = tr("%n day(s)", "", static_cast<int>(nEstimate / (24 * 60 * 60)));
        labelStakingIcon->setPixmap(QIcon(":/icons/staking_on").pixmap(STATUSBAR_ICONSIZE, STATUSBAR_ICONSIZE));
        labelStakingIcon->setToolTip(
            tr("Staking.<br>Your weight is %1<br>Network weight is %2<br>Expected time to earn reward is %3")
                .arg(QString::number(state.nWeight), QString::number(state.nNetworkWeight), text));
        return;
    }

    labelStakingIcon->setPixmap(QIcon(":/icons/staking_off").pixmap(STATUSBAR_ICONSIZE, STATUSBAR_ICONSIZE));
    // The first reason that holds wins, so a locked wallet is reported as locked even when it is
    // also offline. A search without weight ends at the missing mature coins.
    if (state.fWalletLocked)
        labelStakingIcon->setToolTip(tr("Not staking because wallet is locked"));
    else if (state.fOffline)
        labelStakingIcon->setToolTip(tr("Not staking because wallet is offline"));
    else if (state.fSyncing)
        labelStakingIcon->setToolTip(tr("Not staking because wallet is syncing"));
    else if (state.nWeight == 0)
        labelStakingIcon->setToolTip(tr("Not staking because you don't have mature coins"));
    else
        labelStakingIcon->setToolTip(tr("Not staking"));
}

// A modal message blocks until the user confirms it; any other goes out as a notice and the call
// returns at once.
void NorvaneGUI::error(const QString& title, const QString& message, bool modal)
{
    if (modal)
        QMessageBox::critical(this, title, message, QMessageBox::Ok, QMessageBox::Ok);
    else
        notificator->notify(Notificator::Critical, title, message, QIcon(), NOTICE_MILLIS);
}

// Blocks until the user answers and only then writes the result, so payFee must be non-null and
// remain valid that long. Anything but Yes counts as a refusal.
void NorvaneGUI::askFee(qint64 nFeeRequired, bool* payFee)
{
    const QString strMessage =
        tr("This transaction is over the size limit.  You can still send it for a fee of %1, which goes to the "
           "nodes that process your transaction and helps to support the network.  Do you want to pay the fee?")
            .arg(NorvaneUnits::formatAmountLabelled(0, nFeeRequired));
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Confirm transaction fee"), strMessage, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
    *payFee = answer == QMessageBox::Yes;
}

void NorvaneGUI::warnUnusableUri()
{
    notificator->notify(Notificator::Warning, tr("URI handling"),
                        tr("URI can not be parsed! This can be caused by an invalid Quorvella address or malformed "
                           "URI parameters."),
                        QIcon(), NOTICE_MILLIS);
}

void NorvaneGUI::handleURI(const QString& strURI)
{
    // The send page takes the payment in first. Only when it accepts does the window come forward
    // and the page change; a refused URI leaves both as they are and raises a notice.
    if (sendCoinsPage->takePaymentUri(strURI)) {
        showNormalIfMinimized(false);
        gotoSendCoinsPage();
    } else {
        warnUnusableUri();
    }
}

void NorvaneGUI::optionsClicked()
{
    // Without options there is nothing to edit, so the action does nothing until a client model
    // with options is attached.
    if (!clientModel || !clientModel->optionsRef())
        return;
    OptionsDialog dlg;
    dlg.attachModel(clientModel->optionsRef());
    dlg.exec();
}

void NorvaneGUI::aboutClicked()
{
    AboutDialog dlg;
    dlg.attachClientModel(clientModel);
    dlg.exec();
}

void NorvaneGUI::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a plain click toggles the window; the other activation reasons, such as a double click
    // or the context menu, are ignored here.
    if (reason == QSystemTrayIcon::Trigger)
        toggleHideAction->trigger();
}

// Receives each insertion into the history and gives one notice for it, about the row start; the
// last row of the range is not used.
void NorvaneGUI::incomingTransaction(const QModelIndex& parent, int start, int)
{
    if (!walletModel || !clientModel)
        return;
    TransactionTableModel* ttm = walletModel->historyModel();
    if (!ttm)
        return;
    // The edit role delivers the amount as a number, where the display role is meant for text. Its
    // sign picks the title below: a negative amount was sent, 0 and above came in.
    const qint64 amount =
        ttm->index(start, TransactionTableModel::AmountColumn, parent).data(Qt::EditRole).toLongLong();
    // No notices while the chain is being downloaded.
    if (clientModel->isDownloadingBlocks())
        return;
    const QString date = ttm->index(start, TransactionTableModel::DateColumn, parent).data().toString();
    const QString type = ttm->index(start, TransactionTableModel::TypeColumn, parent).data().toString();
    const QModelIndex addressIndex = ttm->index(start, TransactionTableModel::AddressColumn, parent);
    const QString address = addressIndex.data().toString();
    const QIcon icon = qvariant_cast<QIcon>(addressIndex.data(Qt::DecorationRole));
    // Falls back to unit 0 when the wallet has no options.
    const int unit = walletModel->optionsRef() ? walletModel->optionsRef()->chosenUnit() : 0;
    // The four texts are filled in by a single arg call. Chained calls would search text already
    // inserted, so a "%" and a digit in an address label could be taken for a place marker.
    notificator->notify(Notificator::Information, amount < 0 ? tr("Sent transaction") : tr("Incoming transaction"),
                        tr("Date: %1\nAmount: %2\nType: %3\nAddress: %4\n")
                            .arg(date, NorvaneUnits::formatAmountLabelled(unit, amount, true), type, address),
                        icon, NOTICE_MILLIS);
}

// status is the check state the click has just set, before anything has happened to the wallet.
// The lock state is therefore read again after the dialog, whatever its outcome.
void NorvaneGUI::encryptWallet(bool status)
{
    if (!walletModel)
        return;
    AskPassphraseDialog dlg(status ? Encrypt : Decrypt, this);
    dlg.attachModel(walletModel);
    dlg.exec();
    // A cancelled dialog turns the action off again.
    setEncryptionStatus(walletModel->lockState());
}

void NorvaneGUI::backupWallet()
{
    const QString saveDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString filename = QFileDialog::getSaveFileName(this, tr("Backup Wallet"), saveDir,
                                                          tr("Wallet Data (*.dat)"));
    // An empty name means the dialog was cancelled, which is no failure and gets no message.
    if (filename.isEmpty())
        return;
    // A missing wallet model ends in the same warning as a failed copy.
    if (!walletModel || !walletModel->backupTo(filename)) {
        QMessageBox::warning(this, tr("Backup Failed"),
                             tr("There was an error trying to save the wallet data to the new location."));
    }
}

void NorvaneGUI::changePassphrase()
{
    AskPassphraseDialog dlg(ChangePassphrase, this);
    dlg.attachModel(walletModel);
    dlg.exec();
}

void NorvaneGUI::unlockWallet()
{
    // A request is dropped unless the wallet is encrypted and locked, so one that arrives late,
    // after the wallet was unlocked, opens no second dialog.
    if (!walletModel || walletModel->lockState() != EncryptedLocked)
        return;
    // From the menu action the dialog unlocks for staking; from the wallet's requireUnlock signal
    // it unlocks in full. sender() is set only while a signal is being delivered, so a direct call
    // also gets the plain Unlock mode.
    AskPassphraseDialog dlg(sender() == unlockWalletAction ? UnlockForStaking : Unlock, this);
    dlg.attachModel(walletModel);
    dlg.exec();
}

void NorvaneGUI::lockWallet()
{
    if (!walletModel)
        return;
    (void)walletModel->setLocked(true, LockedString());
}

// Handles one obstacle per call, in this order: hidden, minimized, covered. Each of these ends
// with the window active. Only a window that is already in full view reaches the last branch,
// where it is hidden if fToggleHidden is set and otherwise left alone. One click on the tray icon
// thus brings a covered window forward, and the next one hides it.
void NorvaneGUI::showNormalIfMinimized(bool fToggleHidden)
{
    if (isHidden()) {
        show();
    } else if (isMinimized()) {
        showNormal();
    } else if (GUIUtil::isWidgetCovered(this)) {
        raise();
    } else {
        if (fToggleHidden)
            hide();
        return;
    }
    activateWindow();
}

void NorvaneGUI::showNormalIfMinimized()
{
    showNormalIfMinimized(false);
}

void NorvaneGUI::toggleHidden()
{
    showNormalIfMinimized(true);
}

void NorvaneGUI::closeEvent(QCloseEvent* event)
{
    // Quits unless the user chose to keep the program in the tray or to minimize on close. A
    // client model without options counts as neither, so it quits. Without a client model no quit
    // is requested here.
    if (clientModel) {
        OptionsModel* options = clientModel->optionsRef();
        if (!options || (!options->hidesToTray() && !options->closeMinimizes()))
            QCoreApplication::quit();
    }
    QMainWindow::closeEvent(event);
}

void NorvaneGUI::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // Only a change of the window state matters, and only while the tray option is on; other
    // change events have had their handling in the base class.
    if (e->type() != QEvent::WindowStateChange || !clientModel || !clientModel->optionsRef() ||
        !clientModel->optionsRef()->hidesToTray())
        return;
    auto* wsevt = static_cast<QWindowStateChangeEvent*>(e);
    // Compares old and new state, so that just the step into the minimized state counts and not a
    // further change while minimized.
    if (!(wsevt->oldState() & Qt::WindowMinimized) && isMinimized()) {
        // The zero timer hides the window after this event has been dealt with, and not in the
        // middle of the state change.
        QTimer::singleShot(0, this, &QWidget::hide);
        e->ignore();
    }
}

void NorvaneGUI::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts anything that carries URLs; whether one is a payment URI is found out at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void NorvaneGUI::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        int nValidUrisFound = 0;
        // Each URL is offered to the send page, and one success is enough: of three URLs with one
        // payment URI the page opens and no warning appears. The warning comes once, and only when
        // none was taken.
        for (const QUrl& uri : event->mimeData()->urls()) {
            if (sendCoinsPage->takePaymentUri(uri.toString()))
                ++nValidUrisFound;
        }
        if (nValidUrisFound > 0)
            gotoSendCoinsPage();
        else
            warnUnusableUri();
    }
    event->acceptProposedAction();
}
