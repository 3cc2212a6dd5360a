/*
 * Drives the wallet's main window through its actions, slots and events, and compares what it
 * shows with tables of expected values. The fixtures build a fresh window over an empty chain
 * state or over a wallet of a built chain; the tests attach the models themselves and find
 * actions, pages and labels by object name. Models outlive the window and are detached before
 * either goes. News from the node or a model can arrive through queued calls, so tests run the
 * event loop before they look. Options, alerts, peers and the main wallet are global to the
 * process, hence the saving and restoring around the tests.
 */
#include "qt/norvanegui.h"

#include "chain/nodestatusfeed.h"
#include "common/base58.h"
#include "common/options.h"
#include "common/uisignals.h"
#include "net/alert.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "node/nodestate.h"
#include "qt/addressbookpage.h"
#include "qt/askpassphrasedialog.h"
#include "qt/clientmodel.h"
#include "qt/notificator.h"
#include "qt/optionsmodel.h"
#include "qt/rpcconsole.h"
#include "qt/stakingestimate.h"
#include "qt/transactiontablemodel.h"
#include "qt/transactionview.h"
#include "qt/walletmodel.h"
#include "support/allocators.h"
#include "support/clock.h"
#include "test/qt/modalanswer.h"
#include "test/chain/chainfixture.h"
#include "test/wallet/walletchain.h"
#include "wallet/stakeminer.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMovie>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window, with its drop handler reachable: the application delivers
// drops only while a drag of its own runs.
class DropWindow : public NorvaneGUI
{
public:
    using NorvaneGUI::dropEvent;
};

// The window with a client model on an empty chain state, over which a
// test builds the chain it needs; the model is attached by the tests that
// need it.
template <typename Base>
class WindowTest : public Base
{
protected:
    // Copied when the fixture is constructed, before SetUp runs, so a test may change options
    // freely and TearDown can put back the full map.
    const std::map<std::string, std::string> mapOptionsSaved = mapOptions;
    std::unique_ptr<ClientModel> clientModel;
    // Declared after the client model, so that even plain member destruction, which runs in
    // reverse order, would take the window down first.
    std::unique_ptr<DropWindow> window;

    // The base comes first because the rest stands on its chain state. The window is built last
    // and gets no model here, so a test can look at it in its bare state or change the node before
    // it attaches one.
    void SetUp() override
    {
        Base::SetUp();
        InstallNodeStatusFeeds();
        clientModel.reset(new ClientModel(nullptr));
        window.reset(new DropWindow);
    }
    // Undoes SetUp in reverse: the window lets go of the client model and is destroyed before it,
    // so it never holds a pointer to a dead model. The global alerts, peer count, node status and
    // options are then put back while the base's state still stands.
    void TearDown() override
    {
        // The window is already gone when the wallet fixture's TearDown has run first; the same
        // check covers a SetUp that stopped early.
        if (window)
            window->attachClientModel(nullptr);
        window.reset();
        clientModel.reset();
        {
            // The inner block keeps the lock to the clearing alone; it is released before the
            // signal and the status refresh below.
            LOCK(cs_mapAlerts);
            mapAlerts.clear();
        }
        // The peer count goes back to zero before the refresh, so that the next test's client
        // model does not start from this test's peers.
        uiSignals.PeerCountChanged(0);
        RefreshNodeStatus();
        mapOptions = mapOptionsSaved;
        Base::TearDown();
    }

    // A missing action is reported by name but does not stop the test: the result is null, and a
    // caller that uses it at once would crash just after the message. Loops over names that want a
    // clean stop assert on the result.
    QAction* Action(const char* pszName) const
    {
        auto* action = window->findChild<QAction*>(pszName);
        EXPECT_NE(action, nullptr) << pszName;
        return action;
    }
    // Finds a widget by type and object name together, so a widget of the right name but another
    // class counts as missing. Null is returned after the failure is recorded, as with Action.
    template <typename T>
    T* Child(const char* pszName) const
    {
        T* child = window->findChild<T*>(pszName);
        EXPECT_NE(child, nullptr) << pszName;
        return child;
    }
    // The socket loop's peer count, through the node status and the client
    // model's queued slot.
    static void ConnectPeers(int nCount)
    {
        uiSignals.PeerCountChanged(nCount);
        // The client model takes the count in a queued slot; without this pass of the event loop
        // the window would still show the old number.
        QCoreApplication::processEvents();
    }
    // Pages are told apart by object name, so the tests do not depend on their index in the stack.
    QString CurrentPage() const { return Child<QStackedWidget>("centralWidget")->currentWidget()->objectName(); }
    // The action names of a menu or tool bar, "-" for a separator.
    static std::vector<std::string> Names(const QList<QAction*>& actions)
    {
        // The order of the list is kept and separators are included, so one comparison covers the
        // contents, the order and the grouping of a menu.
        std::vector<std::string> v;
        for (QAction* action : actions)
            v.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
        return v;
    }
    // Whether the label shows the icon's 16 by 16 picture.
    static bool Shows(const QLabel* label, const char* pszIcon)
    {
        // A label without a picture gives a null pixmap and counts as not showing the icon.
        // Pixmaps have no comparison of their own, so both sides are turned into images and
        // compared pixel by pixel.
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        return !shown.isNull() && shown.toImage() == QIcon(pszIcon).pixmap(16, 16).toImage();
    }
    // Calls the handler directly with a hand-made event. Every drop of URLs is expected to be
    // accepted, even one in which no URL is a usable payment request.
    void DropUrls(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts from "not accepted", so that the check after the call can only pass if the
        // handler accepted the drop itself.
        drop.setAccepted(false);
        window->dropEvent(&drop);
        EXPECT_TRUE(drop.isAccepted());
    }
};

using NorvaneGUITest = WindowTest<ChainStateTest>;

// The window over a wallet of a built chain (unencrypted, two blocks'
// coins) with its wallet model.
class NorvaneGUIWalletTest : public WindowTest<WalletChainTest>
{
protected:
    // Made after the window in SetUp, yet it must outlive it; the TearDown below sees to that
    // order.
    std::unique_ptr<WalletModel> walletModel;

    void SetUp() override
    {
        WindowTest<WalletChainTest>::SetUp();
        walletModel.reset(new WalletModel(pwallet.get(), nullptr));
    }
    // The wallet model works on the base's wallet, so it has to go before the base is torn down,
    // and the window before the model. The window is null by the time the common TearDown runs,
    // which then skips the detaching of the client model and only destroys it.
    void TearDown() override
    {
        if (window)
            window->attachWalletModel(nullptr);
        window.reset();
        walletModel.reset();
        WindowTest<WalletChainTest>::TearDown();
    }
    // Attaches both models, the client model first. Tests call it themselves so that they can
    // check the window before and after.
    void AttachModels()
    {
        window->attachClientModel(clientModel.get());
        window->attachWalletModel(walletModel.get());
    }
};

// A request the window accepts, with an amount and a label. The URI tests hand it over and drop
// it; the drag test offers it once as a URL and once as plain text.
const char* const pszGoodUri = "Quorvella:oGxhKThW3DCNmHiV5Y9CiCSqUPHGzatDvp?amount=1.5&label=x";

// Compares complete lists, so an action added, removed or moved fails here until the expected list
// is changed with it. No model is attached: the layout has to be complete from the constructor on.
TEST_F(NorvaneGUITest, MenusToolBarsAndTrayMenuHoldTheirActionsInOrder)
{
    EXPECT_EQ(window->windowTitle(), "Quorvella - Wallet");
    EXPECT_EQ(window->size(), QSize(850, 550));
    EXPECT_TRUE(window->acceptDrops());

    // Collects each menu's entries along with its title, in menu bar order, so that the two
    // comparisons below also catch a menu in the wrong place.
    std::vector<std::vector<std::string>> menus;
    std::vector<std::string> titles;
    for (QAction* menuAction : window->menuBar()->actions()) {
        titles.push_back(menuAction->text().toStdString());
        menus.push_back(Names(menuAction->menu()->actions()));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Settings", "&Help"}));
    EXPECT_EQ(menus, (std::vector<std::vector<std::string>>{
                         {"backupWalletAction", "exportAction", "signMessageAction", "verifyMessageAction", "-",
                          "quitAction"},
                         {"encryptWalletAction", "changePassphraseAction", "unlockWalletAction", "lockWalletAction",
                          "-", "optionsAction"},
                         {"openRPCConsoleAction", "-", "aboutAction", "aboutQtAction"}}));

    const QList<QToolBar*> bars = window->findChildren<QToolBar*>();
    // An assertion rather than an expectation, because the checks below index both bars.
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0]->windowTitle(), "Tabs toolbar");
    EXPECT_EQ(Names(bars[0]->actions()), (std::vector<std::string>{"overviewAction", "sendCoinsAction",
                                                                   "receiveCoinsAction", "historyAction",
                                                                   "addressBookAction"}));
    EXPECT_EQ(bars[1]->windowTitle(), "Actions toolbar");
    EXPECT_EQ(Names(bars[1]->actions()), (std::vector<std::string>{"exportAction"}));
    for (QToolBar* bar : bars)
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    EXPECT_EQ(Names(Child<QMenu>("trayIconMenu")->actions()),
              (std::vector<std::string>{"toggleHideAction", "-", "sendCoinsAction", "receiveCoinsAction", "-",
                                        "signMessageAction", "verifyMessageAction", "-", "optionsAction",
                                        "openRPCConsoleAction", "-", "quitAction"}));

    // Texts, tool tips, shortcuts and roles that the user meets.
    struct Case {
        const char* pszName;
        // The "&" marks the keyboard mnemonic and is part of the text compared, so a changed
        // mnemonic fails as well.
        const char* pszText;
        const char* pszToolTip;  // the text less "&" and "..." when there is none
        const char* pszShortcut;
    };
    const Case cases[] = {
        {"overviewAction", "&Overview", "Show general overview of wallet", "Alt+1"},
        {"sendCoinsAction", "&Send coins", "Send coins to a Quorvella address", "Alt+2"},
        {"receiveCoinsAction", "&Receive coins", "Show the list of addresses for receiving payments", "Alt+3"},
        {"historyAction", "&Transactions", "Browse transaction history", "Alt+4"},
        {"addressBookAction", "&Address Book", "Edit the list of stored addresses and labels", "Alt+5"},
        {"quitAction", "E&xit", "Quit application", "Ctrl+Q"},
        {"aboutAction", "&About Quorvella", "Show information about Quorvella", ""},
        {"aboutQtAction", "About &Qt", "Show information about Qt", ""},
        {"optionsAction", "&Options...", "Modify configuration options for Quorvella", ""},
        {"toggleHideAction", "&Show / Hide", "Show / Hide", ""},
        {"encryptWalletAction", "&Encrypt Wallet...", "Encrypt or decrypt wallet", ""},
        {"backupWalletAction", "&Backup Wallet...", "Backup wallet to another location", ""},
        {"changePassphraseAction", "&Change Passphrase...", "Change the passphrase used for wallet encryption", ""},
        {"unlockWalletAction", "&Unlock Wallet...", "Unlock wallet", ""},
        {"lockWalletAction", "&Lock Wallet", "Lock wallet", ""},
        {"signMessageAction", "Sign &message...", "Sign message", ""},
        {"verifyMessageAction", "&Verify message...", "Verify message", ""},
        {"exportAction", "&Export...", "Export the data in the current tab to a file", ""},
        {"openRPCConsoleAction", "&Debug window", "Open debugging and diagnostic console", ""},
    };
    // Each row stops the test if its action is missing, before the pointer is used; the other
    // checks go on, so one run reports all the wrong texts.
    for (const Case& c : cases) {
        QAction* action = Action(c.pszName);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.pszText);
        EXPECT_EQ(action->toolTip(), c.pszToolTip) << c.pszName;
        EXPECT_EQ(action->shortcut().toString(), c.pszShortcut) << c.pszName;
        EXPECT_FALSE(action->icon().isNull()) << c.pszName;
    }
    // The roles let the platform move these entries where its users expect them, such as into the
    // application menu on macOS.
    EXPECT_EQ(Action("quitAction")->menuRole(), QAction::QuitRole);
    EXPECT_EQ(Action("aboutAction")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(Action("aboutQtAction")->menuRole(), QAction::AboutQtRole);
    EXPECT_EQ(Action("optionsAction")->menuRole(), QAction::PreferencesRole);
    EXPECT_TRUE(Action("encryptWalletAction")->isCheckable());
    // The five tabs are one exclusive group.
    Action("historyAction")->trigger();
    // Adds one for each checked tab. After the click on the history tab the sum has to be 1: a sum
    // of 2 would mean that the tab checked earlier had stayed on beside it.
    int nChecked = 0;
    for (const char* pszTab :
         {"overviewAction", "sendCoinsAction", "receiveCoinsAction", "historyAction", "addressBookAction"})
        nChecked += Action(pszTab)->isChecked();
    EXPECT_EQ(nChecked, 1);
    EXPECT_TRUE(Action("historyAction")->isChecked());
}

// Which actions can be used before the models come and after, on a wallet
// without encryption.
TEST_F(NorvaneGUIWalletTest, ActionStatesBeforeAndAfterTheModelsAttach)
{
    // The same rows are checked twice, first against the "before" pair with no model attached,
    // then against the "after" pair with both.
    struct Case {
        const char* pszName;
        bool fEnabledBefore, fVisibleBefore;
        bool fEnabledAfter, fVisibleAfter;
    };
    // The rows that change are those that depend on encryption. On an unencrypted wallet there is
    // no passphrase to change, so that action goes grey but stays in the menu, while unlock and
    // lock disappear. Before the models come the window knows nothing of the wallet and leaves all
    // three usable.
    const Case cases[] = {
        {"overviewAction", true, true, true, true},
        {"sendCoinsAction", true, true, true, true},
        {"receiveCoinsAction", true, true, true, true},
        {"historyAction", true, true, true, true},
        {"addressBookAction", true, true, true, true},
        {"quitAction", true, true, true, true},
        {"aboutAction", true, true, true, true},
        {"aboutQtAction", true, true, true, true},
        {"optionsAction", true, true, true, true},
        {"toggleHideAction", true, true, true, true},
        {"encryptWalletAction", true, true, true, true},
        {"backupWalletAction", true, true, true, true},
        {"changePassphraseAction", true, true, false, true},
        // Hidden actions count as disabled.
        {"unlockWalletAction", true, true, false, false},
        {"lockWalletAction", true, true, false, false},
        {"signMessageAction", true, true, true, true},
        {"verifyMessageAction", true, true, true, true},
        {"exportAction", false, true, false, true},  // the overview has nothing to export
        {"openRPCConsoleAction", true, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Action(c.pszName)->isEnabled(), c.fEnabledBefore) << c.pszName;
        EXPECT_EQ(Action(c.pszName)->isVisible(), c.fVisibleBefore) << c.pszName;
    }
    AttachModels();
    for (const Case& c : cases) {
        EXPECT_EQ(Action(c.pszName)->isEnabled(), c.fEnabledAfter) << c.pszName;
        EXPECT_EQ(Action(c.pszName)->isVisible(), c.fVisibleAfter) << c.pszName;
    }
    // The check mark mirrors the wallet's state, and this wallet is not encrypted.
    EXPECT_FALSE(Action("encryptWalletAction")->isChecked());
    // The network's mark is added to the title when the client model is attached; a bare window
    // has the plain title on either network. The expected text follows whichever network the
    // fixture runs on.
    EXPECT_EQ(window->windowTitle(), fTestNet ? "Quorvella - Wallet [testnet]" : "Quorvella - Wallet");
}

// Each tab shows its page; the export action follows the page, bound to the
// page's own export and to nothing else.
TEST_F(NorvaneGUITest, TabsSwitchPagesAndRebindTheExportAction)
{
    // The exporter is named apart from the page because the two can differ: the history page
    // exports through the transaction view inside it, while the address pages export themselves.
    struct Case {
        const char* pszAction;
        const char* pszPage;
        const char* pszExporter;  // null: export disabled
    };
    // The order matters, since each row starts from the page of the row before. The first three go
    // from one exporting page to the next, so an old binding left behind would show. The last row
    // comes back to an exporting page after two without export, so the action must be enabled and
    // bound anew.
    const Case cases[] = {
        {"historyAction", "transactionsPage", "transactionView"},
        {"addressBookAction", "addressBookPage", "addressBookPage"},
        {"receiveCoinsAction", "receiveCoinsPage", "receiveCoinsPage"},
        {"sendCoinsAction", "sendCoinsPage", nullptr},
        {"overviewAction", "overviewPage", nullptr},
        {"receiveCoinsAction", "receiveCoinsPage", "receiveCoinsPage"},
    };
    EXPECT_EQ(CurrentPage(), "overviewPage");
    QAction* exportAction = Action("exportAction");
    for (const Case& c : cases) {
        Action(c.pszAction)->trigger();
        EXPECT_EQ(CurrentPage(), c.pszPage);
        EXPECT_TRUE(Action(c.pszAction)->isChecked());
        EXPECT_EQ(exportAction->isEnabled(), c.pszExporter != nullptr) << c.pszAction;
        // The export action has exactly the one receiver: disconnecting
        // every other page finds nothing, the page itself is found.
        for (const char* pszPage : {"transactionView", "addressBookPage", "receiveCoinsPage"}) {
            // Looks the page up as a plain object, since the three names belong to two different
            // classes; the casts below sort them out.
            QObject* page = window->findChild<QObject*>(pszPage);
            ASSERT_NE(page, nullptr);
            // True for one of the three names at most, and for none of them on the send and
            // overview pages, where the exporter is null.
            const bool fBound = c.pszExporter && std::string(pszPage) == c.pszExporter;
            bool fWasBound;
            // Qt offers no public list of an action's receivers, but disconnect returns whether it
            // found a connection. That makes it a probe: true means that a click would have
            // reached this page.
            if (auto* view = qobject_cast<TransactionView*>(page)) {
                fWasBound = QObject::disconnect(exportAction, &QAction::triggered, view, &TransactionView::exportClicked);
                // The probe removed the binding, so it is made again. Otherwise the next row would
                // start from a window whose export action had already lost its receiver.
                if (fWasBound)
                    QObject::connect(exportAction, &QAction::triggered, view, &TransactionView::exportClicked);
            } else {
                auto* book = qobject_cast<AddressBookPage*>(page);
                ASSERT_NE(book, nullptr);
                // Serves both the address book and the receive page: they are two objects of one
                // class, and the receiver argument keeps them apart.
                fWasBound = QObject::disconnect(exportAction, &QAction::triggered, book, &AddressBookPage::exportClicked);
                if (fWasBound)
                    QObject::connect(exportAction, &QAction::triggered, book, &AddressBookPage::exportClicked);
            }
            EXPECT_EQ(fWasBound, fBound) << c.pszAction << " " << pszPage;
        }
    }
}

TEST_F(NorvaneGUITest, DebugWindowActionBringsTheConsoleToTheFront)
{
    auto* console = Child<RPCConsole>("rpcConsole");
    ASSERT_NE(console, nullptr);
    // The toolkit counts a dialog active while its parent is: the test asks
    // which window has the focus.
    const auto focused = [](QWidget* widget) {
        // Focus is granted by the window system some time after the request. The wait runs the
        // event loop and asks again until the window is active, or gives up after a time limit and
        // returns false.
        return QTest::qWaitFor([widget] { return QApplication::activeWindow() == widget; });
    };
    window->show();
    // The main window must really have the focus first, or the console's gain below would prove
    // nothing.
    ASSERT_TRUE(focused(window.get()));
    Action("openRPCConsoleAction")->trigger();
    EXPECT_TRUE(focused(console));
    // The user goes back to the main window and opens the console again:
    // it is shown already, and yet it takes the focus.
    window->activateWindow();
    ASSERT_TRUE(focused(window.get()));
    Action("openRPCConsoleAction")->trigger();
    EXPECT_TRUE(focused(console));
    // Both windows are hidden so that neither keeps the focus or stays on screen for later tests.
    console->hide();
    window->hide();
}

TEST_F(NorvaneGUITest, ErrorsAndTheFeeQuestionAskWithTheirTexts)
{
    // The answers are used in the order in which the boxes open: two notices, then the two fee
    // questions. The object has to be in place before the first box, since a modal box otherwise
    // waits for a user.
    CModalAnswer answer({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Cancel});
    window->error("Quorvella", "Error loading wallet.dat", true);
    // Not modal: a critical notice, which without a tray is a box too.
    window->error("Warning", "Disk space is low!", false);
    // Starts as false so that Yes has to set it. The second question then starts from true, so
    // Cancel has to write false and not merely leave the variable alone.
    bool fPay = false;
    // Fees are given in the smallest unit, 100,000,000 to the coin. 10000000 is shown as 0.10,
    // trimmed to two decimals, while 250000001 is shown as 2.50000001 because its last digit
    // counts.
    window->askFee(10000000, &fPay);
    EXPECT_TRUE(fPay);
    window->askFee(250000001, &fPay);
    EXPECT_FALSE(fPay);

    const QString strQuestion = "This transaction is over the size limit.  You can still send it for a fee of %1, "
                                "which goes to the nodes that process your transaction and helps to support the "
                                "network.  Do you want to pay the fee?";
    // Asserted before the boxes are indexed; a box that did not open would otherwise be read past
    // the end.
    ASSERT_EQ(answer.boxes.size(), 4u);
    EXPECT_EQ(answer.boxes[0].title, "Quorvella");
    EXPECT_EQ(answer.boxes[0].text, "Error loading wallet.dat");
    EXPECT_EQ(answer.boxes[1].title, "Warning");
    EXPECT_EQ(answer.boxes[1].text, "Disk space is low!");
    EXPECT_EQ(answer.boxes[2].title, "Confirm transaction fee");
    EXPECT_EQ(answer.boxes[2].text, strQuestion.arg("0.10 VORTA"));
    EXPECT_EQ(answer.boxes[3].text, strQuestion.arg("2.50000001 VORTA"));
}

// A payment URI, handed over or dropped, opens the send page; anything else
// leaves the window as it was (the warning notice needs a tray).
TEST_F(NorvaneGUITest, PaymentUrisOpenTheSendPage)
{
    struct Case {
        std::vector<const char*> vUris;  // one: handleURI; several: a drop
        bool fSendPage;
    };
    // The address "mx1" is refused even with the readable amount 2, an amount alone does not help,
    // and an unknown "req-" parameter makes a request unusable. A good address passes with or
    // without "//". In a drop of several, one usable URI is enough: the row with a web address
    // first and a broken request last still opens the send page.
    const Case cases[] = {
        {{"http://example.com/invoice"}, false},
        {{"Quorvella:mx1?amount=abc"}, false},
        {{"Quorvella:mx1?amount=2"}, false},
        {{"Quorvella:mx1?req-expires=1"}, false},
        {{pszGoodUri}, true},
        {{"Quorvella://oGxhKThW3DCNmHiV5Y9CiCSqUPHGzatDvp?amount=2"}, true},
        {{"file:///tmp/wallet.dat"}, false},
        {{"http://example.com/a", pszGoodUri, "Quorvella:mx1?amount=-"}, true},
        {{"http://example.com/a", "Quorvella:mx1?amount=x"}, false},
    };
    // Single URIs go through both ways in; a row with several can only be dropped, as handleURI
    // takes one.
    for (bool fDrop : {false, true}) {
        for (const Case& c : cases) {
            if (!fDrop && c.vUris.size() > 1)
                continue;
            // A row that succeeded left the send page open, so each row goes back to the overview;
            // otherwise a refused URI after it would seem to have been accepted.
            window->gotoOverviewPage();
            window->show();
            // Minimised on purpose, so that the check below can see whether the window was brought
            // back.
            window->showMinimized();
            if (fDrop) {
                QList<QUrl> urls;
                for (const char* pszUri : c.vUris)
                    urls.push_back(QUrl(pszUri));
                DropUrls(urls);
            } else {
                window->handleURI(c.vUris[0]);
            }
            // A dropped URL is a QUrl, which writes the host part of a
            // "scheme://" form in lower case: the address does not survive.
            const bool fLowerCased = fDrop && QString(c.vUris[0]).startsWith("Quorvella://");
            EXPECT_EQ(CurrentPage(), c.fSendPage && !fLowerCased ? "sendCoinsPage" : "overviewPage") << c.vUris[0];
            // A URI taken by the window handed over brings it back.
            if (!fDrop) {
                // A refused URI must not pull the window up either: it stays minimised exactly
                // when the row does not open the send page.
                EXPECT_EQ(window->isMinimized(), !c.fSendPage) << c.vUris[0];
            }
        }
    }
}

TEST_F(NorvaneGUITest, DraggedUrlsAreAcceptedOtherDataIsNot)
{
    QMimeData urls;
    urls.setUrls({QUrl(pszGoodUri)});
    QDragEnterEvent withUrls(QPoint(5, 5), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
    // As with the drop, the event starts unaccepted, so acceptance can only come from the window.
    withUrls.setAccepted(false);
    // Sent through the event system, which reaches the protected drag handler without the help of
    // the test's subclass.
    QCoreApplication::sendEvent(window.get(), &withUrls);
    EXPECT_TRUE(withUrls.isAccepted());

    QMimeData text;
    // The same request as plain text: the kind of data decides, not what it says.
    text.setText(pszGoodUri);
    QDragEnterEvent withText(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    withText.setAccepted(false);
    QCoreApplication::sendEvent(window.get(), &withText);
    EXPECT_FALSE(withText.isAccepted());
}

// The encrypt action is checked by its click; a cancelled dialog turns it
// off again. Without a wallet model no dialog opens.
TEST_F(NorvaneGUIWalletTest, EncryptActionReturnsToOffWhenTheDialogIsCancelled)
{
    int nDialogs = 0;
    // The callback receives dialogs other than message boxes and plays the user who cancels.
    // Without it the passphrase dialog would wait for input.
    CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
        EXPECT_NE(qobject_cast<AskPassphraseDialog*>(dialog), nullptr);
        nDialogs++;
        dialog->reject();
    });
    QAction* encrypt = Action("encryptWalletAction");
    // The window has no wallet model yet, so the click must come to nothing.
    encrypt->trigger();
    EXPECT_EQ(nDialogs, 0);

    AttachModels();
    // Attaching the model set the check mark from the wallet's real state. It has to be off here,
    // so that the next click turns it on and the cancelled dialog has something to undo.
    ASSERT_FALSE(encrypt->isChecked());
    encrypt->trigger();
    EXPECT_EQ(nDialogs, 1);
    EXPECT_FALSE(encrypt->isChecked());
    EXPECT_TRUE(encrypt->isEnabled());
    // Cancelling is silent: no warning or confirmation follows the dialog.
    EXPECT_TRUE(answer.boxes.empty());
}

TEST_F(NorvaneGUIWalletTest, UnlockAsksOnlyForALockedWalletAndLockNeedsNoDialog)
{
    int nDialogs = 0;
    // Each dialog is counted and cancelled, so no dialog ever unlocks the wallet; the test changes
    // its state through the model.
    CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
        nDialogs++;
        dialog->reject();
    });
    AttachModels();
    // The wallet is not encrypted yet, so there is nothing to unlock and no dialog may open.
    window->unlockWallet();
    EXPECT_EQ(nDialogs, 0);
    // Encrypting leaves the wallet locked, as the assertion on the lock state confirms.
    ASSERT_TRUE(walletModel->setEncrypted(true, "secret"));
    // Lets the change of state reach the window, which then shows the unlock action.
    QCoreApplication::processEvents();
    ASSERT_EQ(walletModel->lockState(), EncryptedLocked);
    EXPECT_TRUE(Action("unlockWalletAction")->isVisible());
    Action("unlockWalletAction")->trigger();
    EXPECT_EQ(nDialogs, 1);
    // The model's request for a full unlock.
    emit walletModel->requireUnlock();
    // The first dialog was cancelled, so the wallet is still locked and the model's request opens
    // a second one.
    EXPECT_EQ(nDialogs, 2);

    // Unlocked past the window, so the dialog count stays at 2 and the lock action has to appear
    // from the model's news alone.
    ASSERT_TRUE(walletModel->setLocked(false, "secret"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Action("lockWalletAction")->isVisible());
    Action("lockWalletAction")->trigger();
    QCoreApplication::processEvents();
    // Locking needs no passphrase: the state changes at once, the lock action goes away, and the
    // count below shows that no dialog was involved.
    EXPECT_EQ(walletModel->lockState(), EncryptedLocked);
    EXPECT_FALSE(Action("lockWalletAction")->isVisible());
    EXPECT_EQ(nDialogs, 2);
}

TEST_F(NorvaneGUITest, EncryptionStatusSetsIconAndActions)
{
    // The statuses are given to the window directly, without a wallet model, which allows values
    // that no wallet would report.
    struct Case {
        int nStatus;
        bool fIconShown;
        const char* pszIcon;  // null: not checked
        const char* pszToolTip;
        bool fEncryptChecked, fEncryptEnabled, fChangeEnabled, fUnlockVisible, fLockVisible;
    };
    // The rows run in order on one window, and the later ones depend on it. After "unlocked", the
    // unknown values 3 and -1 have to leave icon, tool tip and actions exactly as they were. The
    // last row hides the icon and frees the encrypt action, while the tool tip still reads
    // "unlocked" from the second row.
    const Case cases[] = {
        {EncryptedLocked, true, ":/icons/lock_closed", "Wallet is <b>encrypted</b> and currently <b>locked</b>",
         true, false, true, true, false},
        {EncryptedUnlocked, true, ":/icons/lock_open",
         "Wallet is <b>encrypted</b> and currently <b>unlocked</b>", true, false, true, false, true},
        // Other values change nothing.
        {3, true, ":/icons/lock_open", "Wallet is <b>encrypted</b> and currently <b>unlocked</b>", true, false,
         true, false, true},
        {-1, true, ":/icons/lock_open", "Wallet is <b>encrypted</b> and currently <b>unlocked</b>", true, false,
         true, false, true},
        // The tool tip stays as it was.
        {NoEncryption, false, nullptr, "Wallet is <b>encrypted</b> and currently <b>unlocked</b>", false, true,
         false, false, false},
    };
    // A child widget counts as visible only when its window is shown; without this each row that
    // expects the icon would fail.
    window->show();
    auto* icon = Child<QLabel>("labelEncryptionIcon");
    for (const Case& c : cases) {
        window->setEncryptionStatus(c.nStatus);
        EXPECT_EQ(icon->isVisible(), c.fIconShown) << c.nStatus;
        if (c.pszIcon) {
            EXPECT_TRUE(Shows(icon, c.pszIcon)) << c.nStatus;
        }
        EXPECT_EQ(icon->toolTip(), c.pszToolTip) << c.nStatus;
        EXPECT_EQ(Action("encryptWalletAction")->isChecked(), c.fEncryptChecked) << c.nStatus;
        EXPECT_EQ(Action("encryptWalletAction")->isEnabled(), c.fEncryptEnabled) << c.nStatus;
        EXPECT_EQ(Action("changePassphraseAction")->isEnabled(), c.fChangeEnabled) << c.nStatus;
        EXPECT_EQ(Action("unlockWalletAction")->isVisible(), c.fUnlockVisible) << c.nStatus;
        EXPECT_EQ(Action("lockWalletAction")->isVisible(), c.fLockVisible) << c.nStatus;
    }
}

TEST_F(NorvaneGUITest, ConnectionsIconFollowsTheCount)
{
    struct Case {
        int nCount;
        const char* pszIcon;
    };
    // The counts sit on the edges of the bands: none, 1 to 3, 4 to 6, 7 to 9, and 10 or more. So 3
    // still shows the first step and 4 the second, and 125 shows no more than 10 does.
    const Case cases[] = {{0, ":/icons/connect_0"}, {1, ":/icons/connect_1"},  {3, ":/icons/connect_1"},
                          {4, ":/icons/connect_2"}, {6, ":/icons/connect_2"},  {7, ":/icons/connect_3"},
                          {9, ":/icons/connect_3"}, {10, ":/icons/connect_4"}, {125, ":/icons/connect_4"}};
    auto* icon = Child<QLabel>("labelConnectionsIcon");
    for (const Case& c : cases) {
        window->setNumConnections(c.nCount);
        EXPECT_TRUE(Shows(icon, c.pszIcon)) << c.nCount;
        EXPECT_EQ(icon->toolTip(), QString("%1 active connection(s) to Quorvella network").arg(c.nCount));
    }
    // The icons differ from one another.
    EXPECT_NE(QIcon(":/icons/connect_0").pixmap(16, 16).toImage(), QIcon(":/icons/connect_4").pixmap(16, 16).toImage());
    // The client model's count and its changes reach the icon.
    ConnectPeers(4);
    // Four peers were counted before the model is attached, so the window has to ask for the
    // present number now and cannot rely on a later change.
    window->attachClientModel(clientModel.get());
    EXPECT_TRUE(Shows(icon, ":/icons/connect_2"));
    // The other way in: with the model attached, a change of the count has to reach the icon by
    // itself.
    ConnectPeers(0);
    EXPECT_TRUE(Shows(icon, ":/icons/connect_0"));
}

// The progress widgets and the blocks icon for the chain's state: peers'
// height, the best block's age and the status-bar warning.
TEST_F(NorvaneGUITest, BlocksStatusSyncingAndSynced)
{
    // The block counts go straight to setNumBlocks and have nothing to do with the length of the
    // chain that is built, which only supplies the age of the best block.
    struct Case {
        int nConnections;
        int nCount, nTotal;
        int64_t nAge;               // of the best block, in seconds
        const char* pszWarning;     // an alert's status-bar text, or null
        bool fLabelShown, fBarShown;
        const char* pszLabel;       // the label's text while shown
        bool fSynced;
        const char* pszToolTip;     // the blocks icon's, less the age line
        const char* pszAge;         // the age line, or null
    };
    // Being synced takes both a count that has reached the total and a best block younger than 90
    // minutes: an age of 5399 passes, 5400 does not. Ages are rounded down to the largest whole
    // unit, so 5399 seconds read as 1 hour, 86399 as 23 hours and 200000 as 2 days. A count above
    // the total, 1001 of 1000, is treated as complete. Without peers the progress widgets stay
    // hidden even at half the total.
    const Case cases[] = {
        {0, 500, 1000, 100, nullptr, false, false, "", false, nullptr, nullptr},
        {1, 500, 1000, 100, nullptr, true, true, "Synchronizing with network...", false,
         "<nobr>Catching up...<br>Downloaded 500 of 1000 blocks of transaction history (50.00% done).", "1 minute(s) ago"},
        {1, 1, 3, 100, nullptr, true, true, "Synchronizing with network...", false,
         "<nobr>Catching up...<br>Downloaded 1 of 3 blocks of transaction history (33.33% done).", "1 minute(s) ago"},
        {2, 1000, 1000, 5399, nullptr, false, false, "", true,
         "<nobr>Up to date.<br>Downloaded 1000 blocks of transaction history.", "1 hour(s) ago"},
        {2, 1000, 1000, 5400, nullptr, false, false, "", false,
         "<nobr>Catching up...<br>Downloaded 1000 blocks of transaction history.", "1 hour(s) ago"},
        {2, 1000, 1000, 59, nullptr, false, false, "", true,
         "<nobr>Up to date.<br>Downloaded 1000 blocks of transaction history.", "59 second(s) ago"},
        {2, 1000, 1000, 60, nullptr, false, false, "", true,
         "<nobr>Up to date.<br>Downloaded 1000 blocks of transaction history.", "1 minute(s) ago"},
        {2, 1000, 1000, 3599, nullptr, false, false, "", true,
         "<nobr>Up to date.<br>Downloaded 1000 blocks of transaction history.", "59 minute(s) ago"},
        {2, 1000, 1000, 86399, nullptr, false, false, "", false,
         "<nobr>Catching up...<br>Downloaded 1000 blocks of transaction history.", "23 hour(s) ago"},
        {2, 1000, 1000, 86400, nullptr, false, false, "", false,
         "<nobr>Catching up...<br>Downloaded 1000 blocks of transaction history.", "1 day(s) ago"},
        {2, 1000, 1000, 0, nullptr, false, false, "", true,
         "<nobr>Up to date.<br>Downloaded 1000 blocks of transaction history.", nullptr},
        {2, 1001, 1000, 30, nullptr, false, false, "", true,
         "<nobr>Up to date.<br>Downloaded 1001 blocks of transaction history.", "30 second(s) ago"},
        {2, 1000, 1000, 200000, nullptr, false, false, "", false,
         "<nobr>Catching up...<br>Downloaded 1000 blocks of transaction history.", "2 day(s) ago"},
        // A best block from the future has no age.
        {2, 1000, 1000, -600, nullptr, false, false, "", true,
         "<nobr>Up to date.<br>Downloaded 1000 blocks of transaction history.", nullptr},
        // A warning takes the label, even while syncing.
        {3, 500, 1000, 100, "Upgrade now", true, false, "Upgrade now", false,
         "<nobr>Catching up...<br>Downloaded 500 of 1000 blocks of transaction history (50.00% done).", "1 minute(s) ago"},
        {3, 1000, 1000, 100, "Upgrade now", true, false, "Upgrade now", true,
         "<nobr>Up to date.<br>Downloaded 1000 blocks of transaction history.", "1 minute(s) ago"},
    };
    window->show();
    window->attachClientModel(clientModel.get());
    auto* label = Child<QLabel>("progressBarLabel");
    auto* bar = Child<QProgressBar>("progressBar");
    auto* icon = Child<QLabel>("labelBlocksIcon");
    for (const Case& c : cases) {
        const int64_t nNow = 1798390800;
        // The clock is fixed, so an age such as 59 or 5399 seconds cannot slip over its limit
        // while the row runs.
        SetFixedTime(nNow);
        // Each row starts from an empty chain; blocks of the row before would otherwise give it
        // another best block.
        ResetChainState();
        // The last two arguments of the list are the times of the two blocks. With an age of 100
        // the tip is 100 seconds old and its parent 160; with -600 the tip lies ten minutes ahead
        // of the clock.
        MakeChain(2, true, nullptr, 1000, {nNow - c.nAge - 60, nNow - c.nAge});
        {
            LOCK(cs_mapAlerts);
            // Cleared in every row, so that the alert of one row does not carry over into the
            // next.
            mapAlerts.clear();
            if (c.pszWarning) {
                CAlert alert;
                // The alert has to be in force to reach the status bar: it expires an hour from
                // now on the network's clock, and its version range below runs from 0 up to this
                // program's own.
                alert.nExpiration = NetworkTime() + 3600;
                alert.nMinVer = 0;
                alert.nMaxVer = PEER_PROTOCOL_NUMBER;
                alert.nPriority = 5000;
                alert.strStatusBar = c.pszWarning;
                mapAlerts[uint256(77)] = alert;
            }
        }
        // Comes after the chain and the alerts are in place, so that the status the window works
        // from describes this row. The peer count follows, and the block counts go in last.
        RefreshNodeStatus();
        ConnectPeers(c.nConnections);
        window->setNumBlocks(c.nCount, c.nTotal);

        const std::string strCase = std::to_string(c.nCount) + "/" + std::to_string(c.nTotal) + " age " +
                                    std::to_string(c.nAge);
        EXPECT_EQ(label->isVisible(), c.fLabelShown) << strCase;
        EXPECT_EQ(bar->isVisible(), c.fBarShown) << strCase;
        // The text of a hidden label is of no interest and may be left over from an earlier row.
        if (c.fLabelShown) {
            EXPECT_EQ(label->text(), c.pszLabel) << strCase;
        }
        if (c.fBarShown) {
            // The bar counts in blocks, not per cent: at 500 of 1000 it reads "~500 block(s)
            // remaining" with the value 500 and the maximum 1000.
            EXPECT_EQ(bar->format(), QString("~%1 block(s) remaining").arg(c.nTotal - c.nCount)) << strCase;
            EXPECT_EQ(bar->maximum(), c.nTotal);
            EXPECT_EQ(bar->value(), c.nCount);
        }
        // The row without peers says nothing about the tool tip or the icon, so both are left
        // unchecked there.
        if (!c.pszToolTip)
            continue;
        // Put together as the window does it: the state line, then the age line if there is an
        // age, then the closing tag. The icon, the label and the bar all have to carry the same
        // text.
        QString strToolTip = c.pszToolTip;
        if (c.pszAge)
            strToolTip += QString("<br>Last received block was generated %1.").arg(c.pszAge);
        strToolTip += "</nobr>";
        EXPECT_EQ(icon->toolTip(), strToolTip) << strCase;
        EXPECT_EQ(label->toolTip(), strToolTip) << strCase;
        EXPECT_EQ(bar->toolTip(), strToolTip) << strCase;
        if (c.fSynced) {
            EXPECT_TRUE(Shows(icon, ":/icons/synced")) << strCase;
        } else {
            // A label holds either a picture or a movie. While catching up it has to hold the
            // window's own spinner, and that has to be running; a stopped one would look like a
            // still icon.
            EXPECT_EQ(icon->movie(), window->findChild<QMovie*>()) << strCase;
            EXPECT_EQ(icon->movie()->state(), QMovie::Running) << strCase;
        }
    }
}

// The wallet's expected time to a reward: the whole product is divided,
// and a quotient beyond 32 bits shows as the largest 32-bit number.
TEST(StakingEstimateTest, ProductDoesNotWrap)
{
    // The expected time is spacing times network weight divided by the wallet's weight, rounded
    // down.
    struct Case {
        uint32_t nSpacing;
        uint64_t nNetworkWeight, nWeight;
        uint32_t nExpected;
    };
    constexpr uint64_t nMax64 = std::numeric_limits<uint64_t>::max();
    constexpr uint32_t nMax32 = std::numeric_limits<uint32_t>::max();
    // 60 * 1439985 / 1000 is 86399.1 and gives 86399; 60 * 999 / 1000 is 59.94 and gives 59. A
    // wallet without weight gives 0 instead of a division by zero. The last two rows stand on
    // either side of the cap: one quotient is a single unit above the largest 32-bit number and is
    // cut to it, the other is exactly that number.
    const Case cases[] = {
        {60, 1000, 1000, 60},
        {60, 1439985, 1000, 86399},
        {60, 1440000, 1000, 86400},
        {60, 999, 1000, 59},
        {60, 5, 0, 0},
        // 60 * 2^60 wraps 64 bits: modulo 2^64 it would be 2^62 * 15 mod 2^64.
        {60, uint64_t(1) << 60, uint64_t(1) << 40, 60u << 20},
        {60, nMax64, nMax64, 60},
        {60, nMax64, 1, nMax32},
        {60, uint64_t(nMax32) * 2, 60, nMax32},
        {60, uint64_t(nMax32) + 1, 60, nMax32},
        {60, uint64_t(nMax32), 60, nMax32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpectedStakeSeconds(c.nSpacing, c.nNetworkWeight, c.nWeight), c.nExpected)
            << c.nNetworkWeight << "/" << c.nWeight;
}

// Why the wallet does not stake, most urgent reason first, and the staking
// tool tip once it does.
TEST_F(NorvaneGUIWalletTest, StakingIconTellsWhyItDoesNotStake)
{
    // The wallet that stakes and the span of its last search are globals, not part of the fixture,
    // so the test saves them and puts them back itself.
    CWallet* const pwalletSaved = mainWallet;
    const int64_t nSpanSaved = nLastStakeSearchSpan;
    auto* icon = Child<QLabel>("labelStakingIcon");
    // Built before the node: no wallet, no peers.
    EXPECT_TRUE(Shows(icon, ":/icons/staking_off"));
    EXPECT_EQ(icon->toolTip(), "Not staking because wallet is offline");
    EXPECT_NE(window->findChild<QTimer*>("timerStakingIcon"), nullptr);
    // In milliseconds: the icon is refreshed every 30 seconds. The test does not wait for that but
    // calls the update itself.
    EXPECT_EQ(window->findChild<QTimer*>("timerStakingIcon")->interval(), 30000);

    mainWallet = pwallet.get();
    ASSERT_TRUE(walletModel->setEncrypted(true, "secret"));
    // Encrypting has locked the wallet, and there are still no peers. Both reasons hold, and the
    // lock has to win.
    window->updateStakingIcon();
    EXPECT_EQ(icon->toolTip(), "Not staking because wallet is locked");

    ASSERT_TRUE(walletModel->setLocked(false, "secret"));
    // With the lock out of the way the next reason comes through, the missing peers.
    window->updateStakingIcon();
    EXPECT_EQ(icon->toolTip(), "Not staking because wallet is offline");

    CPeer peer("peer");
    {
        LOCK(cs_vNodes);
        // The list holds a plain pointer to a peer on this function's stack, so it has to be
        // emptied again before the function returns.
        vNodes.push_back(&peer);
    }
    window->updateStakingIcon();
    // Kept for the check further down, which needs to know what the icon said before the chain was
    // busy.
    const QString strOnline = icon->toolTip();
    // The built chain is old: the node counts as catching up, else the
    // wallet's young coins do not stake yet.
    EXPECT_TRUE(strOnline == "Not staking because wallet is syncing" ||
                strOnline == "Not staking because you don't have mature coins")
        << strOnline.toStdString();
    EXPECT_TRUE(Shows(icon, ":/icons/staking_off"));

    // The chain busy on another thread: the icon keeps what it shows
    // rather than wait.
    ASSERT_TRUE(walletModel->setLocked(true, LockedString()));
    {
        // The wallet has just been locked, so an update that got through would change the text to
        // "locked". A text that stays the same is therefore proof that the update gave up on the
        // busy chain.
        std::mutex csHandshake;
        std::condition_variable condHandshake;
        bool fLocked = false, fDone = false;
        // Takes the chain's lock, reports that it has it, and keeps it until told to let go.
        // Waiting on the condition releases only the handshake mutex; the chain's lock stays held
        // all the while.
        std::thread holder([&] {
            LOCK(cs_main);
            std::unique_lock<std::mutex> lock(csHandshake);
            fLocked = true;
            condHandshake.notify_all();
            // The limit keeps a mistake from hanging the run. Were the update to wait for the
            // chain, the holder would let go after 20 seconds and the comparison below would fail.
            condHandshake.wait_for(lock, std::chrono::seconds(20), [&] { return fDone; });
        });
        {
            std::unique_lock<std::mutex> lock(csHandshake);
            // Waits for the flag and not just the signal, so it makes no difference if the holder
            // was faster and has signalled already.
            condHandshake.wait(lock, [&] { return fLocked; });
        }
        window->updateStakingIcon();
        EXPECT_EQ(icon->toolTip(), strOnline);
        {
            std::lock_guard<std::mutex> lock(csHandshake);
            fDone = true;
        }
        condHandshake.notify_all();
        // The thread refers to the mutex, the condition and the flags of this block, so it must
        // have ended before they go out of scope.
        holder.join();
    }
    // The same call with the chain free again: now the lock set before the handshake shows.
    window->updateStakingIcon();
    EXPECT_EQ(icon->toolTip(), "Not staking because wallet is locked");

    {
        LOCK(cs_vNodes);
        // Takes the stack's peer out of the global list while it still exists.
        vNodes.clear();
    }
    mainWallet = pwalletSaved;
    nLastStakeSearchSpan = nSpanSaved;
}

TEST_F(NorvaneGUITest, NoStakingTimerWhenStakingIsOff)
{
    // The option is read when a window is built. The fixture's own window came before this line,
    // so a second one is made here; TearDown restores the option.
    mapOptions["-staking"] = "0";
    NorvaneGUI off;
    EXPECT_EQ(off.findChild<QTimer*>("timerStakingIcon"), nullptr);
    auto* icon = off.findChild<QLabel*>("labelStakingIcon");
    ASSERT_NE(icon, nullptr);
    // The label is still there but stays empty, with neither a picture nor a reason, since the
    // user has turned staking off.
    EXPECT_TRUE(icon->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(icon->toolTip().isEmpty());
}

// What closing and minimising do under the two tray options: closing ends
// the event loop only with neither; minimising hides the window only with
// "minimise to tray".
TEST(NorvaneGUITrayTest, TrayOptionsDecideWhatClosingAndMinimisingDo)
{
    // Settings are stored under these two names. The name used here is the test's own, so the rows
    // below can clear and write settings apart from those of the other programs.
    QCoreApplication::setOrganizationName("Quorvella");
    QCoreApplication::setApplicationName("Quorvella-qt-tests-window");
    // As in the program: the last window closed ends nothing by itself.
    const bool fQuitOnCloseSaved = QGuiApplication::quitOnLastWindowClosed();
    // Qt would otherwise end the event loop as soon as the window closed, and a row that is not
    // meant to quit could not be told from one that is.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    struct Case {
        bool fMinimizeToTray, fMinimizeOnClose;
        bool fCloseQuits, fMinimiseHides;
    };
    const Case cases[] = {
        {false, false, true, false},
        {true, false, false, true},
        {false, true, false, false},
        {true, true, false, true},
    };
    for (const Case& c : cases) {
        const std::string strCase = std::to_string(c.fMinimizeToTray) + std::to_string(c.fMinimizeOnClose);
        {
            // Written and closed in a block of its own, before the options model is built and
            // reads its values. Clearing first keeps the row before from showing through.
            QSettings settings;
            settings.clear();
            settings.setValue("fMinimizeToTray", c.fMinimizeToTray);
            settings.setValue("fMinimizeOnClose", c.fMinimizeOnClose);
        }
        // The window is declared last and so destroyed first in each turn, ahead of the models it
        // was given.
        OptionsModel options;
        ClientModel clientModel(&options);
        NorvaneGUI window;
        window.attachClientModel(&clientModel);

        window.show();
        window.showMinimized();
        // Run twice, so that work which the first pass queues, such as hiding the window after its
        // change of state, gets its turn as well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.isHidden(), c.fMinimiseHides) << strCase;

        // Brings the window back from the task bar or the tray, so that the closing is tested from
        // an ordinary visible window.
        window.showNormal();
        // The close is put off until the event loop runs, since a request to quit made before exec
        // has nothing to end. Both timers belong to the window: if the loop ends early with 0, the
        // second one dies with the window and cannot end the next row's loop.
        QTimer::singleShot(0, &window, [&] { window.close(); });
        // The loop ends by the window's quit (0) or, without one, here (2).
        QTimer::singleShot(300, &window, [] { QCoreApplication::exit(2); });
        EXPECT_EQ(QApplication::exec(), c.fCloseQuits ? 0 : 2) << strCase;
        // Closed or sent to the tray, the window is gone from the screen in every row; only the
        // end of the loop differs.
        EXPECT_FALSE(window.isVisible()) << strCase;
        window.attachClientModel(nullptr);
    }
    // Leaves no stored settings behind, whichever row ran last.
    QSettings().clear();
    QGuiApplication::setQuitOnLastWindowClosed(fQuitOnCloseSaved);
}

}  // namespace

// A new row of the history is announced as an information notice: a
// receipt with a plus sign, a payment as sent (its fee included), each with
// the row's date, type and address (in brackets without a label); nothing
// while blocks are downloaded.
TEST_F(NorvaneGUIWalletTest, NewHistoryRowsAreAnnouncedUnlessBlocksAreDownloading)
{
    AttachModels();
    auto* notificator = window->findChild<Notificator*>();
    ASSERT_NE(notificator, nullptr);
    // Records every notice from here on with its arguments: the kind, the title and the text, in
    // that order. The test reads the notices there and needs no tray.
    QSignalSpy notices(notificator, &Notificator::noticeGiven);
    TransactionTableModel* history = walletModel->historyModel();
    ASSERT_NE(history, nullptr);
    // Reads the date from the history table as it is displayed, so the expected notice does not
    // depend on the machine's time zone or date format. A row's id only begins with the
    // transaction's hash, hence the search by prefix. Without a matching row a failure is recorded
    // and the date is empty.
    auto dateOf = [&](const CTransaction& tx) {
        for (int row = 0; row < history->rowCount(); ++row) {
            const QModelIndex index = history->index(row, TransactionTableModel::DateColumn);
            if (index.data(TransactionTableModel::RowIdRole).toString().startsWith(QString::fromStdString(
                    tx.GetHash().ToHex())))
                return index.data().toString();
        }
        ADD_FAILURE() << "no row of " << tx.GetHash().ToHex();
        return QString();
    };
    // Neither address has a label, so both notices have to show them in brackets.
    const QString strOwn = QString::fromStdString(CBase58Address(KeyIdOf(keyWallet)).ToText());
    const QString strBuilder = QString::fromStdString(CBase58Address(KeyIdOf(builder->key)).ToText());

    // Up to date: the clock at the tip's time.
    SetFixedTime(vBlocks.back().nTime);
    const CTransaction txPaid = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPaid));
    // The wallet's news reaches the history table and the window by way of the event loop.
    QCoreApplication::processEvents();
    // The exact count also catches a receipt that is announced twice. It is an assertion because
    // the next lines read the first entry.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toInt(), int(Notificator::Information));
    EXPECT_EQ(notices[0][1].toString(), "Incoming transaction");
    EXPECT_EQ(notices[0][2].toString().toStdString(),
              ("Date: " + dateOf(txPaid) + "\nAmount: +5.00 VORTA\nType: Received with\nAddress: (" + strOwn + ")\n")
                  .toStdString());

    // Sends 1 coin out of the 5 just received. The notice has to say -1.10: the payment and the
    // 0.10 fee, without the change that comes back to the wallet.
    const CTransaction txSpent = SpendFromWallet(txPaid, 0, 1 * nCoin);
    ASSERT_TRUE(Admit(txSpent));
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1][1].toString(), "Sent transaction");
    EXPECT_EQ(notices[1][2].toString().toStdString(),
              ("Date: " + dateOf(txSpent) + "\nAmount: -1.10 VORTA\nType: Sent to\nAddress: (" + strBuilder + ")\n")
                  .toStdString());

    // A new tip days older than the clock, just seen: downloading.
    SetFixedTime(int64_t(vBlocks.back().nTime) + 10 * 86400);
    // Puts both transactions into a block. Confirming rows that are already in the history must
    // not announce them again, which the final count of notices covers too.
    Confirm({txPaid, txSpent});
    QCoreApplication::processEvents();
    // Made certain first: if the node were not downloading, the silence checked below would mean
    // nothing.
    ASSERT_TRUE(clientModel->isDownloadingBlocks());
    const int nRows = history->rowCount();
    ASSERT_TRUE(Admit(PayWallet(vBlocks[1].vtx[0], 0, 2 * nCoin)));
    QCoreApplication::processEvents();
    // The payment did arrive as a new row, so the unchanged number of notices is due to the
    // download and not to a payment that never reached the history.
    EXPECT_EQ(history->rowCount(), nRows + 1);
    EXPECT_EQ(notices.size(), 2);
    SetFixedTime(0);
}
