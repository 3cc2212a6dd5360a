/*
 * Checks that a broadcast transaction is kept as serialized bytes under its inventory entry, is
 * queued for the peer that does not know it yet, and is dropped when its time is over. Old entries
 * go in the course of a later relay call, so the test moves the fixed clock and then relays
 * something else.
 */
#include "net/relaycache.h"

#include "net/peerlist.h"
#include "support/clock.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

namespace {

class RelayCacheTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The list holds pointers to peers on the test's stack, which are gone by now.
        vNodes.clear();
        mapRelay.clear();
        relayExpiryQueue.clear();
        SetFixedTime(0);
    }
};

}  // namespace

TEST_F(RelayCacheTest, BroadcastKeepsTheBytesAndAnnounces)
{
    SetFixedTime(1700000000);
    CPeer a("a"), b("b");
    vNodes = {&a, &b};
    CTransaction tx;
    tx.vout.resize(1);
    const uint256 hash = tx.GetHash();
    b.AddKnownInventory(CInv(MSG_TX, hash));

    BroadcastTransaction(tx, hash);
    ASSERT_EQ(a.vInventoryQueue.size(), 1u);
    EXPECT_EQ(a.vInventoryQueue[0], CInv(MSG_TX, hash));
    EXPECT_TRUE(b.vInventoryQueue.empty());
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << tx;
    ASSERT_EQ(mapRelay.count(CInv(MSG_TX, hash)), 1u);
    EXPECT_EQ(mapRelay.at(CInv(MSG_TX, hash)).str(), ss.str());

    // A second relay keeps the first bytes; the first expiry removes them
    // although a second expiry follows.
    CDataStream ssOther(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssOther << uint32_t(1);
    CacheAndRelayInventory(hash, ssOther);
    EXPECT_EQ(mapRelay.at(CInv(MSG_TX, hash)).str(), ss.str());
    EXPECT_EQ(relayExpiryQueue.size(), 2u);
    // Kept for the whole 900 seconds, gone after.
    SetFixedTime(1700000000 + 900);
    CacheAndRelayInventory(FilledHash(0x06), ssOther);
    EXPECT_EQ(mapRelay.count(CInv(MSG_TX, hash)), 1u);
    SetFixedTime(1700000000 + 901);
    CacheAndRelayInventory(FilledHash(0x07), ssOther);
    EXPECT_EQ(mapRelay.count(CInv(MSG_TX, hash)), 0u);
    // Left are 0x06 and 0x07, relayed at 900 and 901 seconds.
    EXPECT_EQ(mapRelay.size(), 2u);
}
