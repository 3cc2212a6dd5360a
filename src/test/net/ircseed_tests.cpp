/*
 * Runs the IRC seeding code against scripted servers on loopback. Single functions read from a
 * CIrcPair, whose text is sent in full before the call; ThreadIRCSeedBody runs on the test's own
 * thread against a CIrcStandIn, which plays its scripts on a second one. The fixture swaps the
 * process-wide endpoint and sleep hook and puts them back afterwards. A thread body that got as
 * far as connecting ends through fShuttingDown, set either by CountSleep or by the last script.
 */
#include "net/ircseed.h"

#include "common/datadir.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "net/ircaddress.h"
#include "net/localaddress.h"
#include "net/netsettings.h"
#include "net/peeraddresstable.h"
#include "test/net/loopback.h"
#include "test/net/nodetables.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// One connection to the stand-in server, seen from the server.
class CIrcConnection
{
public:
    explicit CIrcConnection(SOCKET hSocketIn) : hSocket(hSocketIn) {}

    void Send(const std::string& str) { EXPECT_TRUE(SendAllBytes(hSocket, str.data(), str.size(), 10000)); }
    // The next line the node sent (without its carriage return), waited
    // for up to 10 s; "<closed>" when the node closed first.
    std::string Line()
    {
        std::string strLine;
        char c;
        // Bytes gathered before a close are dropped: a line counts only once its carriage return
        // arrives. A wait of 10 s without data ends the loop too and gives the same "<closed>".
        while (WaitForSocket(hSocket, SOCKET_WAIT_READ, 10000) == SOCKET_READY && SocketRecv(hSocket, &c, 1) == 1) {
            if (c == '\r')
                return strLine;
            strLine += c;
        }
        return "<closed>";
    }
    // Reads until the node closes.
    void UntilClosed()
    {
        while (Line() != "<closed>") {
        }
    }

private:
    // Borrowed: CIrcStandIn closes the socket once the script returns, so a script must not keep
    // the connection beyond its own run.
    SOCKET hSocket;
};

// An IRC server on 127.0.0.1 that runs one script per connection, in order,
// on a thread of its own, and stops listening after the last one.
class CIrcStandIn
{
public:
    typedef std::function<void(CIrcConnection&)> Script;

    explicit CIrcStandIn(std::vector<Script> vScriptsIn) : vScripts(std::move(vScriptsIn))
    {
        thread = std::thread([this] {
            for (size_t i = 0; i < vScripts.size(); i++) {
                SOCKET hSocket = listener.Accept();
                if (hSocket == INVALID_SOCKET)
                    break;
                // No connection after the last one is even accepted.
                if (i + 1 == vScripts.size())
                    listener.Close();
                EXPECT_TRUE(SetSocketNonBlocking(hSocket, false));
                CIrcConnection connection(hSocket);
                // The last script runs with the listener already closed, so a node that it lets go
                // finds its next connect refused instead of waiting in the backlog.
                vScripts[i](connection);
                CloseSocket(hSocket);
            }
            listener.Close();
        });
    }
    ~CIrcStandIn() { Join(); }
    void Join()
    {
        if (thread.joinable())
            thread.join();
    }
    unsigned short Port() const { return listener.service.GetPort(); }

private:
    CLoopbackListener listener;
    std::vector<Script> vScripts;
    std::thread thread;
};

// The pair's server end sends the text and ends its sending side.
struct CIrcPair {
    explicit CIrcPair(const std::string& strSent)
    {
        ConnectedPair(hClient, hServer);
        EXPECT_TRUE(SendAllBytes(hServer, strSent.data(), strSent.size(), 10000));
        // Ending only the sending side gives the node the text and then the end of the stream, so
        // a reader that finds no match returns instead of waiting; Sent() can still read what it
        // wrote.
        shutdown(hServer, SHUT_WR);
    }
    ~CIrcPair()
    {
        CloseSocket(hClient);
        CloseSocket(hServer);
    }
    // What the client end sent, once it has closed its side.
    std::string Sent()
    {
        // Without this the loop below would wait for more, as recv gives 0 only after the other
        // side has ended its sending. Call Sent() last: the client end can send nothing
        // afterwards.
        shutdown(hClient, SHUT_WR);
        std::string str;
        char buf[512];
        ssize_t n;
        while ((n = SocketRecv(hServer, buf, sizeof(buf))) > 0)
            str.append(buf, static_cast<size_t>(n));
        return str;
    }
    SOCKET hClient = INVALID_SOCKET;
    SOCKET hServer = INVALID_SOCKET;
};

std::atomic<int> nSleptMs{0};
std::atomic<int> nShutdownAfterMs{0};
// The thread's sleeps take no time; they are added up, and shutdown begins
// once they reach nShutdownAfterMs (when set).
void CountSleep(int nMilliseconds)
{
    nSleptMs += nMilliseconds;
    if (nShutdownAfterMs > 0 && nSleptMs >= nShutdownAfterMs)
        fShuttingDown = true;
}

class IrcSeedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedEndpoint = ircServerEndpoint;
        pfnIrcSleepMs = CountSleep;
        nSleptMs = 0;
        nShutdownAfterMs = 0;
        fTestNet = false;
    }
    void TearDown() override
    {
        ircServerEndpoint = savedEndpoint;
        pfnIrcSleepMs = savedSleep;
        fShuttingDown = false;
        mapOptions.clear();
        LoadNetSettingsFromOptions();
        ResetLocalAddresses();
        ResetPeerAddressTable();
    }

    CIrcServerEndpoint savedEndpoint;
    // Initialised when the fixture is built, before SetUp installs CountSleep, so it holds the
    // function that was in place.
    void (*savedSleep)(int) = pfnIrcSleepMs;
};

std::string Nick(const char* pszService) { return EncodeIrcAddress(CService(pszService)); }

}  // namespace

TEST_F(IrcSeedTest, PingIsAnsweredUnloggedAndSkipped)
{
    // The first call answers both PINGs and returns "PINGER x", which only begins with the same
    // letters. Each answer keeps the rest of its PING: "PING :irc.test" becomes "PONG :irc.test",
    // a bare "PING" becomes "PONG".
    CIrcPair pair("PING :irc.test\r\nPING\r\nPINGER x\r\n:irc.test NOTICE me :hi\r\n");
    CLogTail log;
    std::string strLine;
    ASSERT_TRUE(IrcReceiveLine(pair.hClient, strLine));
    EXPECT_EQ(strLine, "PINGER x");
    ASSERT_TRUE(IrcReceiveLine(pair.hClient, strLine));
    EXPECT_EQ(strLine, ":irc.test NOTICE me :hi");
    EXPECT_FALSE(IrcReceiveLine(pair.hClient, strLine));
    EXPECT_EQ(pair.Sent(), "PONG :irc.test\rPONG\r");
    EXPECT_EQ(log.Text().find("IRC SENDING: PONG"), std::string::npos);
}

TEST_F(IrcSeedTest, UserhostReplyGivesOnlyNumericAddresses)
{
    struct Case {
        const char* pszReply;
        const char* pszAddress;  // null: no address
    } cases[] = {
        {":irc.test 302 me :me=+~u@198.51.100.30\r\n", "198.51.100.30"},
        {":irc.test 001 me :welcome\r\n:irc.test 302 me :me=+u@a@2001:470::1\r\n", "2001:470::1"},
        {":irc.test 302 me :me=+~u@10.1.2.3\r\n", "10.1.2.3"},
        // A name is not looked up, wherever it would lead.
        {":irc.test 302 me :me=+~u@localhost\r\n", nullptr},
        {":irc.test 302 me :me=+~u.host.test\r\n", nullptr},
        {":irc.test 302 me\r\n", nullptr},
        {":irc.test 303 me :me=+~u@198.51.100.30\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszReply);
        CIrcPair pair(c.pszReply);
        CNetAddr addr;
        EXPECT_EQ(GetIPFromIRC(pair.hClient, "me", addr), c.pszAddress != nullptr);
        if (c.pszAddress != nullptr) {
            EXPECT_EQ(addr, CNetAddr(c.pszAddress));
        }
        EXPECT_EQ(pair.Sent(), "USERHOST me\r");
    }
}

TEST_F(IrcSeedTest, ThreadStaysOutWithoutIrcOrWhereItCannotHelp)
{
    struct Case {
        const char* pszName;
        std::function<void()> setUp;
    } cases[] = {
        {"default options", [] {}},
        {"IPv4 limited",
         [] {
             mapOptions["-irc"] = "1";
             SetNetworkLimited(NET_IPV4);
         }},
        {"-connect without listening",
         [] {
             mapOptions["-irc"] = "1";
             mapOptions["-connect"] = "198.51.100.1";
             listeningDisabled = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        c.setUp();
        LoadNetSettingsFromOptions();
        CLogTail log;
        ThreadIRCSeedBody();
        // ThreadIRCSeedBody logs "ThreadIRCSeed started" when it goes ahead, as the next test
        // checks, so an empty log shows that it returned before that.
        EXPECT_EQ(log.Text(), "");
        // Called by hand to drop one case's settings before the next. SetUp is not run again, so
        // later cases have the saved sleep function in place, and TearDown must bear being
        // repeated when the test ends.
        TearDown();
    }
}

TEST_F(IrcSeedTest, FailuresWaitLongerEachTime)
{
    mapOptions["-irc"] = "1";
    LoadNetSettingsFromOptions();
    // The first connection closes without a greeting; then nothing listens.
    CIrcStandIn server({[](CIrcConnection&) {}});
    ircServerEndpoint = {"", "127.0.0.1", server.Port()};
    // One second more than the first wait of 71 s, so shutdown falls in the second wait, after its
    // length has been logged but long before its 138 s are over.
    nShutdownAfterMs = (71 + 1) * 1000;
    CLogTail log;
    ThreadIRCSeedBody();
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("ThreadIRCSeed started\n"), std::string::npos);
    EXPECT_NE(strLog.find("IRC waiting 71 seconds to reconnect\n"), std::string::npos);
    EXPECT_NE(strLog.find("IRC connect failed\nIRC waiting 138 seconds to reconnect\n"), std::string::npos);
    // The exact sum, 71 s plus 1 s, shows that a wait is slept in pieces and that nothing more is
    // slept once shutdown has begun.
    EXPECT_EQ(nSleptMs, 72000);
}

TEST_F(IrcSeedTest, SessionRegistersLearnsItsAddressAndTakesNamesFromTheChannel)
{
    mapOptions["-irc"] = "1";
    LoadNetSettingsFromOptions();
    discoveryEnabled = true;
    const int port = GetP2PListenPort();
    ASSERT_TRUE(AddLocal(CService(CNetAddr("198.51.100.10"), port), SCORE_INTERFACE));
    const std::string strOwnName = EncodeIrcAddress(CService(CNetAddr("198.51.100.10"), port));

    std::vector<std::string> vNicks;
    std::vector<std::string> vSession;  // what the node sent once registered
    // Line() gives "NICK " and the name, so substr(5) leaves the name to refuse in the 433 reply;
    // the USER line after it is read and dropped. UntilClosed leaves it to the node to hang up.
    const auto collision = [&vNicks](CIrcConnection& conn) {
        conn.Send("NOTICE AUTH :*** Found your hostname\r\n");
        vNicks.push_back(conn.Line());
        conn.Line();
        conn.Send(":irc.test 433 * " + vNicks.back().substr(5) + " :Nickname is already in use\r\n");
        conn.UntilClosed();
    };
    const std::string strLong = ":" + Nick("198.51.100.50:3530") + "!x@h JOIN :#" + std::string(900, 'c') + "\r\n";
    const auto session = [&](CIrcConnection& conn) {
        conn.Send("NOTICE AUTH :*** Couldn't look up your hostname\r\n");
        vNicks.push_back(conn.Line());
        vSession.push_back(conn.Line());
        conn.Send(":irc.test 001 me :Welcome\r\n:irc.test 004 irc.test x\r\n");
        vSession.push_back(conn.Line());
        conn.Send(":irc.test 302 me :me=+~u@198.51.100.30\r\n");
        for (int i = 0; i < 3; i++)
            vSession.push_back(conn.Line());
        conn.Send("PING :irc.test\r\n");
        vSession.push_back(conn.Line());
        conn.Send(":irc.test 352 me #Quorvella00 ~u host irc.test " + Nick("1.2.3.4:3530") + " H :0 x\r\n");
        conn.Send(":" + Nick("198.51.100.40:3530") + "!~u@host JOIN :#Quorvella00\r\n");
        // One word short: the name is the eighth word of a 352 reply and this line has seven, so
        // only the first 352 line counts as "IRC got who".
        conn.Send(":irc.test 352 me #Quorvella00 ~u host irc.test\r\n");
        conn.Send(": JOIN :#Quorvella00\r\n");
        conn.Send(strLong);
        conn.Send(":u0000!x@h JOIN :#Quorvella00\r\n");
        conn.Send(":xyz!x@h JOIN :#Quorvella00\r\n");
        // A barrier: lines are handled in order, so the PONG to this one shows that the node is
        // done with those above. Setting fShuttingDown sooner could end reading with some of them
        // still waiting.
        conn.Send("PING :sync\r\n");
        vSession.push_back(conn.Line());
        fShuttingDown = true;
    };
    CIrcStandIn server({collision, collision, collision, session});
    ircServerEndpoint = {"", "127.0.0.1", server.Port()};

    CLogTail log;
    ThreadIRCSeedBody();
    // The scripts fill vNicks and vSession on the server's thread, so both are read only once it
    // has ended.
    server.Join();
    const std::string strLog = log.Text();

    ASSERT_EQ(vNicks.size(), 4u);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(vNicks[i], "NICK " + strOwnName);
    // Three collisions in a row: a random name.
    ASSERT_GT(vNicks[3].size(), 6u);
    EXPECT_EQ(vNicks[3].substr(0, 6), "NICK x");
    const std::string strRandom = vNicks[3].substr(5);
    // The search begins at index 6, after "NICK x", and would also find nothing in an empty rest;
    // the length check above rules that out.
    EXPECT_EQ(vNicks[3].find_first_not_of("0123456789", 6), std::string::npos);
    EXPECT_EQ(CountOf(strLog, "IRC name already in use\nIRC waiting 10 seconds to reconnect\n"), 3u);

    const std::string strLearnedName = EncodeIrcAddress(CService(CNetAddr("198.51.100.30"), port));
    EXPECT_EQ(vSession, (std::vector<std::string>{"USER " + strRandom + " 8 * : " + strRandom,
                                                  "USERHOST " + strRandom, "NICK " + strLearnedName,
                                                  "JOIN #Quorvella00", "WHO #Quorvella00", "PONG :irc.test",
                                                  "PONG :sync"}));
    EXPECT_EQ(LocalScoreOf(CNetAddr("198.51.100.30")), SCORE_IRC);

    EXPECT_EQ(CountOf(strLog, "IRC got who\n"), 1u);
    // Five JOIN lines were sent and two are passed over. The name u0000 accounts for the one
    // failed decode, as 0 is not a Base58 digit.
    EXPECT_EQ(CountOf(strLog, "IRC got join\n"), 3u);
    EXPECT_NE(strLog.find("IRC got new address: 1.2.3.4:3530\n"), std::string::npos);
    EXPECT_NE(strLog.find("IRC got new address: 198.51.100.40:3530\n"), std::string::npos);
    EXPECT_EQ(CountOf(strLog, "IRC decode failed\n"), 1u);
    EXPECT_EQ(peerAddressTable.Size(), 2);
    EXPECT_EQ(strLog.find("IRC SENDING: PONG"), std::string::npos);
}
