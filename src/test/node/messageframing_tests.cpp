#include "node/messageframing.h"

#include "test/node/fakepeer.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <string>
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
    fake.ReceiveBytes(Concat({Ping(1), Ping(2)}));
    fake.Process();
    EXPECT_TRUE(Pongs(fake).empty());
    EXPECT_EQ(fake.RecvSize(), 2 * Ping(1).size());

    // A limit of 1000 bytes: the answers stop the reading once they reach it,
    // and the rest waits for the next call after the send.
    mapOptions["-maxsendbuffer"] = "1";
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
