// The RPC console with its executor thread on the node's command table
// (test handlers): replies and errors as rows of the message view, the
// history and its browsing, the keys sent on to the command line, the
// welcome text, and the information tab on a client model.
#include "qt/rpcconsole.h"

#include "chain/nodestatus.h"
#include "chain/nodestatusfeed.h"
#include "net/peerlist.h"
#include "qt/clientmodel.h"
#include "rpc/jsonrpc.h"
#include "test/chain/chainfixture.h"
#include "test/rpc/rpcfixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

static void RegisterArtworkResources()
{
    Q_INIT_RESOURCE(quorvella);
}

namespace {

CJsonValue ReturnNumber(const CJsonArray&, bool) { return 42; }
CJsonValue ReturnMarkup(const CJsonArray&, bool) { return std::string("a <b>bold</b> & c\nsecond line"); }
CJsonValue ReturnObject(const CJsonArray& params, bool)
{
    return CJsonObject{{"words", CJsonValue(params)}};
}
CJsonValue ThrowInvalid(const CJsonArray&, bool) { throw MakeRpcError(-5, "Invalid Quorvella address"); }

class RPCConsoleTest : public ::testing::Test
{
protected:
    CRpcHandlersRestorer handlers;
    std::unique_ptr<RPCConsole> console;
    QLineEdit* line = nullptr;
    QTextEdit* messages = nullptr;

    void SetUp() override
    {
        RegisterArtworkResources();
        rpcMethodTable.SetHandlers({{"getblockcount", ReturnNumber},
                                    {"help", ReturnMarkup},
                                    {"validateaddress", ThrowInvalid},
                                    {"getinfo", ReturnObject}});
        console.reset(new RPCConsole);
        line = console->findChild<QLineEdit*>("lineEdit");
        messages = console->findChild<QTextEdit*>("messagesWidget");
        ASSERT_TRUE(line && messages);
    }
    void TearDown() override
    {
        console.reset();
        // The executor thread ends on its own; its deletion is queued here.
        QTest::qWait(500);
    }

    void Enter(const QString& text)
    {
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
    }
    // The message view's text, one row a line (time, message).
    QString Shown() const { return messages->toPlainText(); }
    // Waits for the executor's answer to reach the view.
    bool WaitFor(const QString& text) const
    {
        return QTest::qWaitFor([&] { return Shown().contains(text); }, 10000);
    }
    // Browses and returns what the command line shows.
    QString Key(Qt::Key key)
    {
        QTest::keyClick(line, key);
        return line->text();
    }
};

}  // namespace

TEST_F(RPCConsoleTest, RepliesAndErrorsBecomeRows)
{
    EXPECT_TRUE(Shown().contains("Welcome to the Quorvella RPC console."));
    EXPECT_TRUE(Shown().contains("Type help for an overview of available commands."));

    Enter("getblockcount");
    EXPECT_TRUE(line->text().isEmpty());
    ASSERT_TRUE(WaitFor("42"));
    EXPECT_TRUE(messages->toHtml().contains("cmd-request"));

    // Replies are plain text: markup shows literally, line breaks stay.
    Enter("help");
    ASSERT_TRUE(WaitFor("second line"));
    EXPECT_TRUE(Shown().contains("a <b>bold</b> & c\nsecond line"));

    Enter("getinfo 'two words' 3");
    ASSERT_TRUE(WaitFor("\"words\""));
    // pretty JSON, a member or element a line (the view collapses the
    // indentation)
    EXPECT_TRUE(Shown().contains("{\n\"words\": [\n\"two words\",\n\"3\"\n]\n}"));

    Enter("validateaddress x");
    ASSERT_TRUE(WaitFor("Invalid Quorvella address (code -5)"));
    Enter("nosuchcommand");
    ASSERT_TRUE(WaitFor("Method not found (code -32601)"));
    Enter("getblockcount \"open");
    ASSERT_TRUE(WaitFor("Parse error: unbalanced ' or \""));
    EXPECT_TRUE(messages->toHtml().contains("cmd-error"));
}

TEST_F(RPCConsoleTest, EmptyAndBlankLines)
{
    const QString before = Shown();
    Enter("");
    EXPECT_EQ(Shown(), before) << "an empty line does nothing";
    EXPECT_EQ(Key(Qt::Key_Up), "") << "and enters no history";

    // A line of blanks is echoed and kept, and has no reply; the next
    // command's reply is the first to come.
    Enter("   ");
    Enter("getblockcount");
    ASSERT_TRUE(WaitFor("42"));
    EXPECT_EQ(Key(Qt::Key_Up), "getblockcount");
    EXPECT_EQ(Key(Qt::Key_Up), "   ");
}

TEST_F(RPCConsoleTest, HistoryBrowsing)
{
    for (const char* psz : {"a", "b", "c"})
        Enter(psz);
    const struct {
        Qt::Key key;
        const char* pszShown;
    } steps[] = {
        {Qt::Key_Up, "c"},   {Qt::Key_Up, "b"},  {Qt::Key_Down, "c"}, {Qt::Key_Down, ""},
        {Qt::Key_Down, ""},  {Qt::Key_Up, "c"},  {Qt::Key_Up, "b"},   {Qt::Key_Up, "a"},
        {Qt::Key_Up, "a"},   {Qt::Key_Down, "b"},
    };
    for (const auto& s : steps)
        EXPECT_EQ(Key(s.key), s.pszShown);

    // Entering while browsing at b drops b and c; repeats are kept.
    Enter("d");
    Enter("d");
    EXPECT_EQ(Key(Qt::Key_Up), "d");
    EXPECT_EQ(Key(Qt::Key_Up), "d");
    EXPECT_EQ(Key(Qt::Key_Up), "a");
    EXPECT_EQ(Key(Qt::Key_Up), "a");

    // The clear button (Ctrl+L) clears the view but keeps the history.
    auto* clear = console->findChild<QPushButton*>("clearButton");
    EXPECT_EQ(clear->shortcut(), QKeySequence("Ctrl+L"));
    clear->click();
    EXPECT_FALSE(Shown().contains("d\n")) << Shown().toStdString();
    EXPECT_TRUE(Shown().contains("Welcome to the Quorvella RPC console."));
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Key(Qt::Key_Up), "d");
}

TEST_F(RPCConsoleTest, HistoryKeepsTheLast50)
{
    for (int i = 1; i <= 51; i++)
        Enter("cmd" + QString::number(i));
    QString oldest;
    for (int i = 0; i < 60; i++)
        oldest = Key(Qt::Key_Up);
    EXPECT_EQ(oldest, "cmd2");
}

TEST_F(RPCConsoleTest, KeysInTheMessageViewGoToTheCommandLine)
{
    console->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(console.get()));
    auto* tabs = console->findChild<QTabWidget*>("tabWidget");
    tabs->setCurrentWidget(console->findChild<QWidget*>("tab_console"));
    EXPECT_EQ(QApplication::focusWidget(), line);

    messages->setFocus();
    QTest::keyClick(messages, 'x');
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), "x");
    EXPECT_EQ(QApplication::focusWidget(), line);

    messages->setFocus();
    QTest::keyClick(messages, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), "x") << "Tab is not sent on";

    QApplication::clipboard()->setText("getinfo");
    messages->setFocus();
    QTest::keyClick(messages, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), "xgetinfo");
}

class RPCConsoleInfoTest : public ChainStateTest
{
protected:
    MedianWindow<int> peerHeightWindowSaved = peerHeightWindow;

    void SetUp() override
    {
        ChainStateTest::SetUp();
        InstallNodeStatusFeeds();
    }
    void TearDown() override
    {
        {
            LOCK(cs_main);
            peerHeightWindow = peerHeightWindowSaved;
        }
        RefreshNodeStatus();
        ChainStateTest::TearDown();
    }
};

TEST_F(RPCConsoleInfoTest, InformationTab)
{
    RPCConsole console;
    auto text = [&](const char* pszName) { return console.findChild<QLabel*>(pszName)->text(); };
    EXPECT_TRUE(text("openSSLVersion").startsWith("OpenSSL 3.")) << text("openSSLVersion").toStdString();
    EXPECT_EQ(text("clientName"), "N/A");

    ClientModel model(nullptr);
    console.attachClientModel(&model);
    EXPECT_EQ(text("clientVersion"), model.fullVersionText());
    EXPECT_EQ(text("clientName"), model.nodeNameText());
    EXPECT_EQ(text("buildDate"), model.buildDateText());
    EXPECT_EQ(text("startupTime"), model.startupTimeText());
    EXPECT_EQ(text("numberOfConnections"), QString::number(model.connectionCount()));
    EXPECT_EQ(text("numberOfBlocks"), QString::number(model.blockCount()));
    EXPECT_EQ(text("totalBlocks"), "N/A") << "no peer reported its height";
    EXPECT_EQ(text("lastBlockTime"), model.lastBlockTime().toString(Qt::TextDate));
    EXPECT_EQ(console.findChild<QCheckBox*>("isTestNet")->isChecked(), model.runsTestNet());

    {
        LOCK(cs_main);
        for (int i = 0; i < 5; i++)
            peerHeightWindow.Add(1234);
    }
    RefreshNodeStatus();
    console.setNumBlocks(7, 99);
    EXPECT_EQ(text("numberOfBlocks"), "7");
    EXPECT_EQ(text("totalBlocks"), QString::number(model.peerBlockCount()));
    console.setNumConnections(12);
    EXPECT_EQ(text("numberOfConnections"), "12");
}
