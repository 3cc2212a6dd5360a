#include "net/loopwake.h"

#include "common/netparams.h"
#include "net/peer.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// The bytes of one message as a peer's send stream holds them.
std::string MessageBytes(const char* pszCommand, const std::string& strPayload)
{
    CPeer peer("writer");
    peer.SendMessage(pszCommand, CDataStream(strPayload.data(), strPayload.data() + strPayload.size(),
                                             STREAM_NETWORK, MIN_PEER_PROTOCOL_NUMBER));
    LOCK(peer.cs_vSend);
    return std::string(peer.vSend.begin(), peer.vSend.end());
}

bool Readable(const CPollWake& wake)
{
    struct pollfd pfd = {wake.Descriptor(), POLLIN, 0};
    return poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLIN) != 0;
}

}  // namespace

// Work is a whole message at the read position, or bytes the framing drops;
// a message still arriving is none.
TEST(ReceiveHoldsWork, WholeMessagesAndForeignBytesAreWorkPartsAreNot)
{
    const std::string strPing = MessageBytes("ping", std::string(8, '\x07'));  // 24 + 8 bytes
    const std::string strVerack = MessageBytes("verack", "");                // header only
    ASSERT_EQ(strPing.size(), 32u);
    const std::string strForeign(24, 'x');
    const struct {
        std::string strBytes;
        size_t nConsumed;  // bytes already read off the front
        bool fWork;
    } cases[] = {
        {"", 0, false},
        {strPing.substr(0, 23), 0, false},
        {strPing.substr(0, 24), 0, false},  // the header alone of a payload of 8
        {strPing.substr(0, 31), 0, false},
        {strPing, 0, true},
        {strPing + strPing.substr(0, 5), 0, true},
        {strVerack, 0, true},
        {strForeign.substr(0, 23), 0, false},
        {strForeign, 0, true},
        // What the framing consumed no longer counts.
        {strPing + strPing.substr(0, 30), 32, false},
        {strPing + strPing, 32, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strBytes.size() << " bytes, " << c.nConsumed << " read");
        CDataStream ss(c.strBytes.data(), c.strBytes.data() + c.strBytes.size(), STREAM_NETWORK,
                       MIN_PEER_PROTOCOL_NUMBER);
        ss.ignore(c.nConsumed);
        EXPECT_EQ(ReceiveHoldsWork(ss), c.fWork);
    }
}

TEST(PollWake, ReadableFromSetUntilClear)
{
    CPollWake wake;
    ASSERT_GE(wake.Descriptor(), 0);
    EXPECT_FALSE(Readable(wake));
    wake.Set();
    wake.Set();
    EXPECT_TRUE(Readable(wake));
    wake.Clear();
    EXPECT_FALSE(Readable(wake));
    wake.Clear();  // nothing to clear: no harm
    EXPECT_FALSE(Readable(wake));
}

// A message written into a send stream wakes the socket loop; a message
// cancelled does not. An item queued for announcement wakes the message
// loop; one the peer knows already is not queued and wakes nothing.
TEST(LoopWakes, WrittenMessagesAndQueuedItemsWakeTheirLoop)
{
    CPeer peer("peer");
    socketLoopWake.Clear();
    peer.StartMessage("ping");
    peer.CancelMessage();
    EXPECT_FALSE(Readable(socketLoopWake));
    peer.SendMessage("verack");
    EXPECT_TRUE(Readable(socketLoopWake));
    socketLoopWake.Clear();

    const CInv inv(MSG_BLOCK, uint256(7));
    messageLoopWake.WaitFor(milliseconds(0));
    peer.QueueInventory(inv);
    EXPECT_TRUE(messageLoopWake.WaitFor(milliseconds(0)));
    peer.AddKnownInventory(CInv(MSG_TX, uint256(8)));
    peer.QueueInventory(CInv(MSG_TX, uint256(8)));
    EXPECT_FALSE(messageLoopWake.WaitFor(milliseconds(0)));
    LOCK(peer.cs_inventory);
    EXPECT_EQ(peer.vInventoryQueue, std::vector<CInv>{inv});
}
