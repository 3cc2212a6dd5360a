#include "rpc/netcommands.h"

#include "net/alert.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "support/clock.h"
#include "test/fixtures.h"
#include "test/rpc/rpcfixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Peers of the test's own in the peer list, the alert key a test key; the
// list, the key and the alerts in force put back afterwards.
class NetworkRpcTest : public ::testing::Test
{
protected:
    CRpcHandlersRestorer handlers;
    const CKey keyAlert = KeyFromNumber(79, false);
    const std::string strKeySaved = strAlertPubKey;
    std::vector<CPeer*> vNodesSaved;
    CPeer peerIn{INVALID_SOCKET, CPeerAddress(), "203.0.113.5:3530", true};
    CPeer peerOut{INVALID_SOCKET, CPeerAddress(), "198.51.100.9:3530", false};

    void SetUp() override
    {
        RegisterRpcCommands();
        SetFixedTime(1700000000);
        strAlertPubKey = BytesToHex(PubKeyBytes(keyAlert));
        LOCK(cs_vNodes);
        vNodesSaved = vNodes;
        vNodes.clear();
    }
    void TearDown() override
    {
        {
            LOCK(cs_vNodes);
            vNodes = vNodesSaved;
        }
        strAlertPubKey = strKeySaved;
        LOCK(cs_mapAlerts);
        mapAlerts.clear();
        SetFixedTime(0);
    }
    void AddPeers()
    {
        LOCK(cs_vNodes);
        vNodes = {&peerIn, &peerOut};
    }
    std::string PrivateKeyHex(const CKey& key) const
    {
        const CPrivKey vch = key.GetPrivKey();
        return BytesToHex(vch.begin(), vch.end());
    }
};

TEST_F(NetworkRpcTest, ConnectionsAndPeers)
{
    EXPECT_EQ(RpcResultText("getconnectioncount"), "0");
    EXPECT_EQ(RpcResultText("getpeerinfo"), "[]");
    AddPeers();
    peerOut.nServices = 1;
    peerOut.nLastSendTime = 1700000010;
    peerOut.nLastRecvTime = 1700000020;
    peerOut.nConnectedTime = 1699999000;
    peerOut.nVersion = 60013;
    peerOut.strSubVer = "/Quorvella:1.0.0/";
    peerOut.nStartingHeight = 2999;
    peerOut.nBanScore = 12;
    EXPECT_EQ(RpcResultText("getconnectioncount"), "2");
    // The first before its "version": version 0, no sub-version, height -1.
    EXPECT_EQ(RpcResultText("getpeerinfo"),
              "[{\"addr\":\"203.0.113.5:3530\",\"services\":\"00000000\",\"lastsend\":0,\"lastrecv\":0,\"conntime\":" +
                  std::to_string(peerIn.nConnectedTime) +
                  ",\"version\":0,\"subver\":\"\",\"inbound\":true,\"startingheight\":-1,\"banscore\":0},"
                  "{\"addr\":\"198.51.100.9:3530\",\"services\":\"00000001\",\"lastsend\":1700000010,"
                  "\"lastrecv\":1700000020,\"conntime\":1699999000,\"version\":60013,\"subver\":\"/Quorvella:1.0.0/\","
                  "\"inbound\":false,\"startingheight\":2999,\"banscore\":12}]");
    EXPECT_EQ(RpcResultText("getpeerinfo", {1}),
              "error {\"code\":-1,\"message\":\"getpeerinfo\\nReturns data about each connected network node.\"}");
}

TEST_F(NetworkRpcTest, SendAlert)
{
    AddPeers();
    peerIn.nVersion = peerOut.nVersion = PEER_PROTOCOL_NUMBER;
    const size_t nSendBefore = peerOut.vSend.size();
    EXPECT_EQ(RpcResultText("sendalert", {"upgrade now", PrivateKeyHex(keyAlert), 60000, 70000, 100, 5}),
              "{\"strStatusBar\":\"upgrade now\",\"nVersion\":60013,\"nMinVer\":60000,\"nMaxVer\":70000,"
              "\"nPriority\":100,\"nID\":5}");
    {
        LOCK(cs_mapAlerts);
        ASSERT_EQ(mapAlerts.size(), 1u);
        const CAlert& alert = mapAlerts.begin()->second;
        EXPECT_EQ(alert.strStatusBar, "upgrade now");
        EXPECT_EQ(alert.nRelayUntil, 1700000000 + 7884000);
        EXPECT_EQ(alert.nExpiration, 1700000000 + 31536000);
        EXPECT_TRUE(alert.setCancel.empty() && alert.setSubVer.empty() && alert.strComment.empty());
    }
    // Relayed to every peer.
    EXPECT_GT(peerOut.vSend.size(), nSendBefore);
    EXPECT_GT(peerIn.vSend.size(), nSendBefore);

    // "nCancel" only above 0; more than seven parameters are accepted.
    EXPECT_EQ(RpcResultText("sendalert", {"cancelling", PrivateKeyHex(keyAlert), 0, 70000, 1, 6, 5, "extra"}),
              "{\"strStatusBar\":\"cancelling\",\"nVersion\":60013,\"nMinVer\":0,\"nMaxVer\":70000,\"nPriority\":1,"
              "\"nID\":6,\"nCancel\":5}");
    EXPECT_EQ(RpcResultText("sendalert", {"none", PrivateKeyHex(keyAlert), 0, 70000, 1, 7, 0}).find("nCancel"),
              std::string::npos);

    // A key other than the alert key signs, but its alert is refused.
    EXPECT_EQ(RpcResultText("sendalert", {"forged", PrivateKeyHex(KeyFromNumber(80, false)), 0, 70000, 1, 8}),
              "error {\"code\":-1,\"message\":\"Failed to process alert.\\n\"}");
    EXPECT_EQ(RpcResultText("sendalert", {"nokey", "00ff", 0, 70000, 1, 8}),
              "error {\"code\":-1,\"message\":\"Unable to sign alert, check private key?\\n\"}");
    EXPECT_EQ(RpcResultText("sendalert", {"typed", PrivateKeyHex(keyAlert), "0", 70000, 1, 8}),
              "error {\"code\":-1,\"message\":\"value is type str, expected int\"}");
    EXPECT_EQ(RpcResultText("sendalert", {"few", PrivateKeyHex(keyAlert), 0, 70000, 1})
                  .find("error {\"code\":-1,\"message\":\"sendalert <message> <privatekey> <minver> <maxver>"),
              0u);
    LOCK(cs_mapAlerts);
    EXPECT_EQ(mapAlerts.size(), 2u);  // 5 was cancelled by 6; 7 stays
}
