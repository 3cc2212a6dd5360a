#include "node/messageframing.h"

#include "test/node/fakepeer.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<char> Concat(std::vector<std::vector<char>> vParts)
{
    std::vector<char> vAll;
    for (const auto& v : vParts)
        vAll.insert(vAll.end(), v.begin(), v.end());
    return vAll;
}

std::vector<char> Ping(uint64_t nNonce)
{
    return FramedMessage("ping", Payload(PEER_PROTOCOL_NUMBER, nNonce));
}

// The nonces of the "pong" answers taken from the peer.
std::vector<uint64_t> Pongs(CFakePeer& fake)
{
    std::vector<uint64_t> vNonces;
    for (CSentMessage& msg : fake.TakeSent()) {
        EXPECT_EQ(msg.strCommand, "pong");
        uint64_t nNonce = 0;
        msg.payload >> nNonce;
        vNonces.push_back(nNonce);
    }
    return vNonces;
}

class MessageFramingTest : public MessageHandlingTest
{
};

}  // namespace

TEST_F(MessageFramingTest, WholeMessagesInOrderAndSplitOnesWhenComplete)
{
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();

    // Two in one receive: both, in order.
    fake.ReceiveBytes(Concat({Ping(1), Ping(2)}));
    EXPECT_TRUE(fake.Process());
    EXPECT_EQ(Pongs(fake), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(fake.RecvSize(), 0u);

    // Split after the header and inside the payload: nothing until the end
    // has come, the header kept meanwhile.
    std::vector<char> vPing = Ping(3);
    for (size_t nCut : {size_t(10), size_t(24), size_t(28)}) {
        fake.ReceiveBytes(std::vector<char>(vPing.begin(), vPing.begin() + nCut));
        fake.Process();
        EXPECT_TRUE(Pongs(fake).empty()) << nCut;
        EXPECT_EQ(fake.RecvSize(), nCut);
        fake.ReceiveBytes(std::vector<char>(vPing.begin() + nCut, vPing.end()));
        fake.Process();
        EXPECT_EQ(Pongs(fake), std::vector<uint64_t>{3}) << nCut;
    }
}

TEST_F(MessageFramingTest, GarbageBadHeadersAndChecksumsDropOnlyThemselves)
{
    std::vector<char> vGarbage(30, 'x');
    std::vector<char> vBadCommand = Ping(9);
    vBadCommand[5] = '\x01';  // not printable
    std::vector<char> vBadChecksum = FramedMessage("ping", Payload(PEER_PROTOCOL_NUMBER, uint64_t(8)));
    vBadChecksum[20] ^= 1;
    // A payload that hides a whole message: read as bytes again after its
    // own checksum fails.
    std::vector<char> vInner = Ping(7);
    std::vector<char> vHiding = FramedMessage("ping", CDataStream(vInner.begin(), vInner.end(), STREAM_NETWORK, 0));
    vHiding[20] ^= 1;

    const struct {
        const char* pszName;
        std::vector<char> vBytes;
        std::vector<uint64_t> vPongs;
        size_t nLeft;        // unread bytes afterwards
        const char* pszLog;  // a line of the log
    } cases[] = {
        {"garbage only", vGarbage, {}, 24, "PROCESSMESSAGE MESSAGESTART NOT FOUND"},
        {"garbage before", Concat({vGarbage, Ping(1)}), {1}, 0, "PROCESSMESSAGE SKIPPED 30 BYTES"},
        {"bad command", Concat({vBadCommand, Ping(2)}), {2}, 0, "PROCESSMESSAGE: ERRORS IN HEADER"},
        {"bad checksum", Concat({vBadChecksum, Ping(3)}), {3}, 0, "CHECKSUM ERROR"},
        {"message inside", vHiding, {7}, 0, "CHECKSUM ERROR"},
    };
    for (const auto& c : cases) {
        CFakePeer fake("203.0.113.7", true);
        fake.CompleteHandshake();
        CLogTail log;
        fake.ReceiveBytes(c.vBytes);
        EXPECT_TRUE(fake.Process());
        EXPECT_EQ(Pongs(fake), c.vPongs) << c.pszName;
        EXPECT_EQ(fake.RecvSize(), c.nLeft) << c.pszName;
        EXPECT_NE(log.Text().find(c.pszLog), std::string::npos) << c.pszName << ": " << log.Text();
        EXPECT_EQ(fake.peer.nBanScore, 0) << c.pszName;
    }
}

TEST_F(MessageFramingTest, ShortPayloadFailsAloneAndIsLogged)
{
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    CLogTail log;
    // A nonce of four bytes, then a whole "ping": the first cannot read into
    // the second.
    fake.ReceiveBytes(Concat({FramedMessage("ping", Payload(PEER_PROTOCOL_NUMBER, uint32_t(5))), Ping(6)}));
    fake.Process();
    EXPECT_EQ(Pongs(fake), std::vector<uint64_t>{6});
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("ProcessMessages(ping, 4 bytes) : Exception 'CDataStream::read() : end of data' caught, "
                          "normally caused by a message being shorter than its stated length"),
              std::string::npos)
        << strLog;
    EXPECT_NE(strLog.find("ProcessMessage(ping, 4 bytes) FAILED"), std::string::npos) << strLog;
}

TEST_F(MessageFramingTest, FullSendBufferHoldsBackTheRest)
{
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();

    // "-maxsendbuffer" 0: not one message is read.
    mapOptions["-maxsendbuffer"] = "0";
    LoadRunTimeSettings();
    fake.ReceiveBytes(Concat({Ping(1), Ping(2)}));
    fake.Process();
    EXPECT_TRUE(Pongs(fake).empty());
    EXPECT_EQ(fake.RecvSize(), 2 * Ping(1).size());

    // A limit of 1000 bytes: the answers stop the reading once they reach it,
    // and the rest waits for the next call after the send.
    mapOptions["-maxsendbuffer"] = "1";
    LoadRunTimeSettings();
    std::vector<char> vMany;
    for (uint64_t n = 0; n < 100; n++)
        vMany = Concat({vMany, Ping(n)});
    fake.ReceiveBytes(vMany);
    fake.Process();
    std::vector<uint64_t> vFirst = Pongs(fake);
    EXPECT_EQ(vFirst.size(), 32u);  // answers of 32 bytes: the 32nd reaches 1000
    EXPECT_GT(fake.RecvSize(), 0u);
    while (fake.RecvSize() != 0) {
        fake.Process();
        std::vector<uint64_t> vNext = Pongs(fake);
        ASSERT_FALSE(vNext.empty());
        vFirst.insert(vFirst.end(), vNext.begin(), vNext.end());
    }
    EXPECT_EQ(vFirst.size(), 102u);
    EXPECT_EQ(vFirst[2], 0u);
    EXPECT_EQ(vFirst.back(), 99u);
}

// The socket loop erases what it has sent from the send stream under
// cs_vSend while the message loop reads: the read of the stream's size
// before each message takes that lock too (ThreadSanitizer, which runs
// these tests, reports the race otherwise).
TEST_F(MessageFramingTest, SendStreamSizeIsReadUnderTheSendLock)
{
    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    std::atomic<bool> fStop{false};
    std::thread sender([&] {
        while (!fStop) {
            LOCK(fake.peer.cs_vSend);
            fake.peer.vSend.erase(fake.peer.vSend.begin(), fake.peer.vSend.end());
        }
    });
    for (uint64_t n = 0; n < 200; n++) {
        fake.ReceiveBytes(Ping(n));
        fake.Process();
    }
    fStop = true;
    sender.join();
    EXPECT_EQ(fake.RecvSize(), 0u);
}

// One message of nested headers, each claiming the rest of the buffer with a
// wrong checksum: every failed checksum has the rest searched again, which
// would cost hashing quadratic in the message's size and a log line per
// header. The peer is given up after MAX_CHECKSUM_FAILURES.
TEST_F(MessageFramingTest, RepeatedChecksumFailuresDisconnectThePeerUnread)
{
    const size_t nHeaders = 2000;
    std::vector<char> vNested;
    for (size_t i = 0; i < nHeaders; i++) {
        CMessageHeader header("ping", static_cast<uint32_t>(CMessageHeader::HEADER_SIZE * (nHeaders - i - 1)));
        header.nChecksum = 0xdeadbeef;
        CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
        ss << header;
        vNested.insert(vNested.end(), ss.begin(), ss.end());
    }

    CFakePeer fake("203.0.113.7", true);
    fake.CompleteHandshake();
    CLogTail log;
    fake.ReceiveBytes(Concat({vNested, Ping(1)}));
    EXPECT_TRUE(fake.Process());
    EXPECT_TRUE(fake.peer.fDisconnectRequested);
    EXPECT_EQ(fake.RecvSize(), 0u);
    EXPECT_TRUE(Pongs(fake).empty());
    const std::string strLog = log.Text();
    size_t nChecksumLines = 0;
    for (size_t nPos = strLog.find("CHECKSUM ERROR"); nPos != std::string::npos;
         nPos = strLog.find("CHECKSUM ERROR", nPos + 1))
        nChecksumLines++;
    EXPECT_EQ(nChecksumLines, size_t(MAX_CHECKSUM_FAILURES));
    EXPECT_NE(strLog.find("disconnecting peer 203.0.113.7:3530 after 3 checksum errors\n"), std::string::npos)
        << strLog;
    EXPECT_EQ(fake.peer.nBanScore, 0);

    // Nothing more of it is read.
    fake.ReceiveBytes(Ping(2));
    fake.Process();
    EXPECT_TRUE(Pongs(fake).empty());
}

// Malformed bytes cost no points and keep the connection, so their log lines
// are bounded per peer: CPeer::FRAMING_LOG_LINES a minute, and the first
// line of a later minute tells how many were held back.
TEST_F(MessageFramingTest, FramingLogLinesAreBoundedPerPeer)
{
    std::vector<char> vBadCommand = Ping(9);
    vBadCommand[5] = '\x01';
    std::vector<char> vBadHeaders;
    for (int i = 0; i < 1000; i++)
        vBadHeaders.insert(vBadHeaders.end(), vBadCommand.begin(), vBadCommand.begin() + CMessageHeader::HEADER_SIZE);

    CFakePeer fake("203.0.113.7", true);
    CFakePeer other("203.0.113.8", true);
    fake.CompleteHandshake();
    other.CompleteHandshake();
    const auto count = [](const std::string& str, const std::string& strPart) {
        size_t n = 0;
        for (size_t nPos = str.find(strPart); nPos != std::string::npos; nPos = str.find(strPart, nPos + 1))
            n++;
        return n;
    };
    {
        CLogTail log;
        fake.ReceiveBytes(Concat({vBadHeaders, Ping(1)}));
        fake.Process();
        EXPECT_EQ(Pongs(fake), std::vector<uint64_t>{1});  // still served
        EXPECT_EQ(count(log.Text(), "ERRORS IN HEADER"), size_t(CPeer::FRAMING_LOG_LINES));
        // Another peer's lines are its own.
        other.ReceiveBytes(vBadHeaders);
        other.Process();
        EXPECT_EQ(count(log.Text(), "ERRORS IN HEADER"), size_t(2 * CPeer::FRAMING_LOG_LINES));
    }
    {
        CLogTail log;
        fake.ReceiveBytes(vBadHeaders);
        fake.Process();
        EXPECT_EQ(log.Text(), "");
    }
    SetFixedTime(CurrentTime() + CPeer::FRAMING_LOG_PERIOD_SECONDS);
    CLogTail log;
    fake.ReceiveBytes(vBadHeaders);
    fake.Process();
    EXPECT_EQ(count(log.Text(), "ERRORS IN HEADER"), size_t(CPeer::FRAMING_LOG_LINES));
    EXPECT_EQ(log.Text().find("1990 framing error lines of peer 203.0.113.7:3530 suppressed\n"), 0u) << log.Text();
    EXPECT_FALSE(fake.peer.fDisconnectRequested);
}
