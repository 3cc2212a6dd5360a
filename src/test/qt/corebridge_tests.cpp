/*
 * Emits the core's uiSignals, from the GUI thread or from a second one, and checks what reaches
 * the main window, the splash screen, the log and standard error. The fixture connects the bridges
 * once; a test picks the receiver by setting activeMainWindow or activeSplash. Emissions that
 * block until the GUI thread has handled them go through RunOnOtherThread, which keeps events
 * flowing meanwhile, while a queued one can come from a plain thread that is joined at once.
 * CModalAnswer answers the message boxes and records them for comparison.
 */
#include "qt/corebridge.h"

#include "common/uisignals.h"
#include "node/nodestate.h"
#include "qt/guithread.h"
#include "qt/norvanegui.h"
#include "test/qt/modalanswer.h"
#include "test/testlog.h"
#include "wallet/payment.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QSplashScreen>
#include <QStackedWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Runs the GUI thread's events until the function, run on a thread of its
// own, has returned.
template <typename Fn>
void RunOnOtherThread(Fn fn)
{
    std::atomic<bool> fDone{false};
    std::thread thread([&] {
        fn();
        fDone = true;
    });
    // Joining straight away would deadlock when fn makes a blocking queued call: the worker would
    // wait for a slot that can run only in this thread's event processing.
    while (!fDone)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.join();
}

// A main window that records the calls of its three slots.
class CRecordingWindow : public QObject
{
    Q_OBJECT

public:
    // strText is "title: message" for error, the fee in decimal digits for askFee and the URI
    // itself for handleURI. fModal carries information for error alone; the other slots store
    // false.
    struct Call {
        QString strSlot;
        QString strText;
        bool fModal;
        bool fOnGuiThread;
    };
    // Has no lock: the worker reads it only after a blocking emission has returned, when the
    // slot's push_back is complete.
    std::vector<Call> calls;

public slots:
    void error(const QString& title, const QString& message, bool modal)
    {
        calls.push_back({"error", title + ": " + message, modal, OnGuiThread()});
    }
    void askFee(qint64 nFeeRequired, bool* payFee)
    {
        calls.push_back({"askFee", QString::number(nFeeRequired), false, OnGuiThread()});
        *payFee = true;
    }
    void handleURI(const QString& strURI) { calls.push_back({"handleURI", strURI, false, OnGuiThread()}); }

private:
    // Called inside the slots, so it reports the thread a slot really ran on. The application
    // object belongs to the GUI thread.
    static bool OnGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
};

// The bridges are connected once for the test program; each test sets the
// window and puts the fee settings back.
class CoreBridgeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // gtest runs this function again for each round of --gtest_repeat; the flag keeps
        // ConnectGuiBridges to one run per process.
        static std::once_flag onceConnected;
        std::call_once(onceConnected, ConnectGuiBridges);
    }
    void SetUp() override
    {
        nFeeSaved = nTransactionFee;
        fDaemonSaved = fDaemonMode;
        fDaemonMode = false;
    }
    void TearDown() override
    {
        // The windows and the splash are locals of the test bodies and already destroyed here.
        // Tests that expect no receiver rely on starting with null.
        activeMainWindow = nullptr;
        activeSplash = nullptr;
        nTransactionFee = nFeeSaved;
        fDaemonMode = fDaemonSaved;
    }

private:
    int64_t nFeeSaved;
    bool fDaemonSaved;
};

// Must match the box's text exactly, double spaces included; %1 takes the formatted amount.
const char* const pszFeeQuestion =
    "This transaction is over the size limit.  You can still send it for a fee of %1, which goes to the nodes that "
    "process your transaction and helps to support the network.  Do you want to pay the fee?";

}  // namespace

// The cases pin the rule: with a window and outside daemon mode, a question appears when the fee
// is at least 10000000 and also greater than nTransactionFee. Otherwise the answer is yes without
// a box.
TEST_F(CoreBridgeTest, FeeRuleAsksOnlyAboveBothThresholds)
{
    struct Case {
        int64_t nFee;
        int64_t nConfiguredFee;
        bool fDaemon;
        QMessageBox::StandardButton answer;  // NoButton: no question expected
        bool fExpected;
        const char* pszFeeText;  // in the question
    };
    // With 0 configured, 9999999 passes silently and 10000000 asks. With 25000000 configured, an
    // equal fee passes and 25000001 asks, shown as 0.25000001 because 100000000 units make one
    // VORTA. The extremes of int64_t check that comparing and formatting don't overflow.
    const Case cases[] = {
        {9999999, 0, false, QMessageBox::NoButton, true, nullptr},
        {-1, 0, false, QMessageBox::NoButton, true, nullptr},
        {INT64_MIN, 0, false, QMessageBox::NoButton, true, nullptr},
        {10000000, 0, false, QMessageBox::Yes, true, "0.10 VORTA"},
        {10000000, 0, false, QMessageBox::Cancel, false, "0.10 VORTA"},
        {10000000, 10000000, false, QMessageBox::NoButton, true, nullptr},
        {25000000, 25000000, false, QMessageBox::NoButton, true, nullptr},
        {25000001, 25000000, false, QMessageBox::Yes, true, "0.25000001 VORTA"},
        {INT64_MAX, 25000000, false, QMessageBox::Cancel, false, "92233720368.54775807 VORTA"},
        {INT64_MAX, 0, true, QMessageBox::NoButton, true, nullptr},
    };
    NorvaneGUI window;
    activeMainWindow = &window;
    for (const Case& c : cases) {
        nTransactionFee = c.nConfiguredFee;
        fDaemonMode = c.fDaemon;
        // Made anew for each case, so boxes holds this case's questions alone.
        CModalAnswer answer({c.answer});
        EXPECT_EQ(uiSignals.ConfirmFee(c.nFee, "Sending..."), c.fExpected) << c.nFee;
        if (c.answer == QMessageBox::NoButton) {
            EXPECT_TRUE(answer.boxes.empty()) << c.nFee;
        } else {
            ASSERT_EQ(answer.boxes.size(), 1u) << c.nFee;
            EXPECT_EQ(answer.boxes[0].title, "Confirm transaction fee");
            EXPECT_EQ(answer.boxes[0].text, QString(pszFeeQuestion).arg(c.pszFeeText));
        }
    }

    // Without a main window: no, whatever the fee.
    activeMainWindow = nullptr;
    // With a window, daemon mode accepted even INT64_MAX in the last case above. A no here shows
    // that the missing window outweighs it.
    fDaemonMode = true;
    CModalAnswer answer({QMessageBox::Yes});
    for (int64_t nFee : {int64_t(0), int64_t(9999999), INT64_MAX})
        EXPECT_FALSE(uiSignals.ConfirmFee(nFee, "")) << nFee;
    EXPECT_TRUE(answer.boxes.empty());
}

TEST_F(CoreBridgeTest, FeeQuestionFromAnotherThreadWaitsForTheAnswer)
{
    NorvaneGUI window;
    activeMainWindow = &window;
    nTransactionFee = 0;
    std::atomic<bool> fAnswered{false};
    bool fThreadWaitedForTheBox = false;
    CModalAnswer answer({QMessageBox::Yes, QMessageBox::Cancel});
    // Runs while a box is up, and the second box overwrites the first one's result. As fAnswered
    // is set only after both calls, true means the worker was still held in ConfirmFee at the last
    // box.
    answer.onBox = [&](const CModalAnswer::Box&) { fThreadWaitedForTheBox = !fAnswered; };
    // Each starts as the opposite of the expected answer, so a result that was never written fails
    // the test.
    bool fFirst = false, fSecond = true;
    RunOnOtherThread([&] {
        fFirst = uiSignals.ConfirmFee(20000000, "");
        fSecond = uiSignals.ConfirmFee(20000000, "");
        fAnswered = true;
    });
    EXPECT_EQ(answer.boxes.size(), 2u);
    EXPECT_TRUE(fThreadWaitedForTheBox);
    EXPECT_TRUE(fFirst);
    EXPECT_FALSE(fSecond);
}

TEST_F(CoreBridgeTest, MessagesModalBlockingAndPlainQueued)
{
    CRecordingWindow window;
    activeMainWindow = &window;

    // On the GUI thread a modal message is a direct call, a plain one queued.
    uiSignals.ShowMessage("direct", "Quorvella", MSG_ERROR);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].strText, "Quorvella: direct");
    EXPECT_TRUE(window.calls[0].fModal);
    uiSignals.ShowMessage("queued", "Caption", MSG_WARNING_NOTICE);
    EXPECT_EQ(window.calls.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[1].strText, "Caption: queued");
    EXPECT_FALSE(window.calls[1].fModal);

    // From another thread the modal one has run when the emission returns;
    // each slot runs on the GUI thread.
    size_t nCallsAfterModal = 0;
    window.calls.clear();
    RunOnOtherThread([&] {
        uiSignals.ShowMessage("Ünïcode", "Quorvella", MSG_WARNING);
        // Read on the worker right after the emission: a count of 1 shows that the slot had
        // already finished, not merely been posted.
        nCallsAfterModal = window.calls.size();
        uiSignals.ShowMessage("later", "Quorvella", 0);
    });
    // The plain message may still be queued when the worker is done, because RunOnOtherThread
    // stops as soon as it sees fDone. This delivers it before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(nCallsAfterModal, 1u);
    ASSERT_EQ(window.calls.size(), 2u);
    // Fails if the bridge reads the bytes as Latin-1, where Ü and ï would each turn into two
    // characters.
    EXPECT_EQ(window.calls[0].strText, QString::fromUtf8("Quorvella: Ünïcode"));
    for (const auto& call : window.calls)
        EXPECT_TRUE(call.fOnGuiThread);

    // Payment URIs wait for the window too.
    window.calls.clear();
    size_t nCallsAfterUri = 0;
    RunOnOtherThread([&] {
        uiSignals.PaymentUriReceived("Quorvella:mxAddress?amount=1");
        nCallsAfterUri = window.calls.size();
    });
    EXPECT_EQ(nCallsAfterUri, 1u);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].strSlot, "handleURI");
    EXPECT_EQ(window.calls[0].strText, "Quorvella:mxAddress?amount=1");
    EXPECT_TRUE(window.calls[0].fOnGuiThread);
}

TEST_F(CoreBridgeTest, WithoutWindowMessagesGoToLogAndStandardErrorAndUrisAreDropped)
{
    CLogTail log;
    CCaptureFd captureStderr(2);
    uiSignals.ShowMessage("Error loading wallet.dat", "Quorvella", MSG_ERROR);
    uiSignals.ShowMessage("not modal", "Note", 0);
    uiSignals.PaymentUriReceived("Quorvella:dropped");
    const std::string strErr = captureStderr.Finish();
    const char* pszLines = "Quorvella: Error loading wallet.dat\nNote: not modal\n";
    // Comparing the whole text also proves that the dropped URI left no line of its own.
    EXPECT_EQ(strErr, pszLines);
    EXPECT_EQ(log.Text(), pszLines);
}

TEST_F(CoreBridgeTest, MainWindowShowsModalErrorsAndTakesUris)
{
    NorvaneGUI window;
    activeMainWindow = &window;
    CModalAnswer answer;
    uiSignals.ShowMessage("Cannot obtain a lock on data directory", "Quorvella", MSG_ERROR);
    ASSERT_EQ(answer.boxes.size(), 1u);
    EXPECT_EQ(answer.boxes[0].title, "Quorvella");
    EXPECT_EQ(answer.boxes[0].text, "Cannot obtain a lock on data directory");

    auto* pages = window.findChild<QStackedWidget*>("centralWidget");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget()->objectName(), "overviewPage");
    // Emitted on the GUI thread, so the page has changed by the time the emission returns and no
    // processEvents is needed. The label holds raw angle brackets, which must not stop the URI
    // from being taken.
    uiSignals.PaymentUriReceived("Quorvella:oGxhKThW3DCNmHiV5Y9CiCSqUPHGzatDvp?label=a<b>");
    EXPECT_EQ(pages->currentWidget()->objectName(), "sendCoinsPage");
}

TEST_F(CoreBridgeTest, StartupMessagesReachTheSplashOnlyWhileOneIsShown)
{
    QPixmap pixmap(200, 100);
    pixmap.fill(Qt::black);
    QSplashScreen splash(pixmap);
    uiSignals.StartupMessage("Loading block index...");
    EXPECT_TRUE(splash.message().isEmpty());
    splash.show();
    // The bridge finds the splash through this pointer. It was null for the first message, which
    // therefore left the splash text empty.
    activeSplash = &splash;
    uiSignals.StartupMessage("Loading wallet...");
    EXPECT_EQ(splash.message(), "Loading wallet...");
}

TEST_F(CoreBridgeTest, QuitRequestIsQueuedFromAnyThread)
{
    // The application's own loop (a quit ends every loop until the next one of
    // the application starts); not ended by the quit request, it ends with 2.
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    safety.start(5000);
    // Not delivered before the loop runs.
    std::thread([] { uiSignals.QuitRequested(); }).join();
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(CoreBridgeTest, ConnectionTypeBlocksOnlyOffTheGuiThread)
{
    EXPECT_EQ(GUIUtil::guiThreadConnectionType(), Qt::DirectConnection);
    // Matches neither expected type, so a value that was never assigned can't pass.
    Qt::ConnectionType other = Qt::AutoConnection;
    std::thread([&] { other = GUIUtil::guiThreadConnectionType(); }).join();
    EXPECT_EQ(other, Qt::BlockingQueuedConnection);
}

#include "corebridge_tests.moc"
