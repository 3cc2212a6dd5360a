// The message-handling tests' scripted peer: a CPeer without a socket whose
// receive stream the test writes framed messages into and whose send stream
// it reads back as messages, and the fixture that gives every test the
// network and chain state it starts from and puts it back afterwards.
//
//     CFakePeer peer("203.0.113.7", true);  // inbound, in vNodes
//     peer.Receive("version", VersionFrom(60013));
//     peer.Process();
//     EXPECT_EQ(peer.TakeSentCommands(), (std::vector<std::string>{"version", "verack"}));
#ifndef QUORVELLA_TEST_NODE_FAKEPEER_H
#define QUORVELLA_TEST_NODE_FAKEPEER_H

#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "crypto/hash.h"
#include "net/banlist.h"
#include "net/getdataschedule.h"
#include "net/localaddress.h"
#include "net/peer.h"
#include "net/peeraddresstable.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "node/messagedispatch.h"
#include "node/messageframing.h"
#include "node/nodestate.h"
#include "node/peersending.h"
#include "node/startupsteps.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "test/chain/chainfixture.h"
#include "test/net/nodetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// A message as it travels: the header (start bytes, command, size,
// checksum), then the payload.
inline std::vector<char> FramedMessage(const std::string& strCommand, const CDataStream& ssPayload)
{
    CMessageHeader header(strCommand.c_str(), static_cast<uint32_t>(ssPayload.size()));
    uint256 hash = DoubleSha256(ssPayload.begin(), ssPayload.end());
    memcpy(&header.nChecksum, hash.begin(), sizeof(header.nChecksum));
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << header;
    ss.write(ssPayload.begin() == ssPayload.end() ? nullptr : &*ssPayload.begin(), ssPayload.size());
    return std::vector<char>(ss.begin(), ss.end());
}

// The payload of the fields, written at the stream version nVersion.
template <typename... Args>
CDataStream Payload(int nVersion, const Args&... args)
{
    CDataStream ss(STREAM_NETWORK, nVersion);
    ((ss << args), ...);
    return ss;
}

// A "version" from a full node at the version, with the nonce and best
// height, telling us as addrYou and itself as addrMe.
inline CVersionPayload VersionFrom(int nVersion, uint64_t nNonce = 0x1234567890abcdefULL, int nHeight = 0,
                                   const std::string& strAddrMe = "203.0.113.7",
                                   const std::string& strAddrYou = "198.51.100.1")
{
    CVersionPayload version;
    version.nVersion = nVersion;
    version.nServices = 1;
    version.nTime = CurrentTime();
    version.addrYou = CPeerAddress(CService(strAddrYou, 3530));
    version.addrMe = CPeerAddress(CService(strAddrMe, 3530));
    version.nNonce = nNonce;
    version.strSubVer = "/Quorvella:1.0/";
    version.nStartingHeight = nHeight;
    return version;
}

// One message the node wrote to the peer.
struct CSentMessage {
    std::string strCommand;
    CDataStream payload;
};

// The messages written to the peer since the last call, which are taken off
// its send stream, oldest first; a malformed one fails the test.
inline std::vector<CSentMessage> TakeSentMessages(CPeer& peer)
{
    LOCK(peer.cs_vSend);
    std::vector<CSentMessage> vSent;
    CDataStream& ss = peer.vSend;
    while (!ss.empty()) {
        CMessageHeader header;
        ss >> header;
        EXPECT_TRUE(header.IsValid());
        EXPECT_LE(header.nMessageSize, ss.size());
        if (!header.IsValid() || header.nMessageSize > ss.size())
            break;
        CDataStream payload(ss.begin(), ss.begin() + header.nMessageSize, ss.nType, ss.nVersion);
        uint256 hash = DoubleSha256(payload.begin(), payload.end());
        EXPECT_EQ(memcmp(hash.begin(), &header.nChecksum, 4), 0) << header.GetCommand();
        ss.ignore(header.nMessageSize);
        vSent.push_back({header.GetCommand(), payload});
    }
    ss.erase(ss.begin(), ss.end());
    return vSent;
}

class CFakePeer
{
public:
    CPeer peer;

    // A peer at the address and port, inbound or not, in vNodes unless
    // fListed is false. No socket: nothing leaves the process, and an
    // outbound one is not sent our "version" until SendVersion.
    CFakePeer(const std::string& strAddress, bool fInbound, bool fListed = true, int nPort = 3530)
        : peer(INVALID_SOCKET, CPeerAddress(CService(strAddress, nPort)), "", fInbound), fInVNodes(fListed)
    {
        if (fInVNodes) {
            LOCK(cs_vNodes);
            vNodes.push_back(&peer);
        }
    }
    ~CFakePeer()
    {
        if (fInVNodes) {
            LOCK(cs_vNodes);
            vNodes.erase(std::remove(vNodes.begin(), vNodes.end(), &peer), vNodes.end());
        }
    }
    CFakePeer(const CFakePeer&) = delete;
    CFakePeer& operator=(const CFakePeer&) = delete;

    // Appends bytes as the socket loop would.
    void ReceiveBytes(const std::vector<char>& vBytes)
    {
        LOCK(peer.cs_vRecv);
        peer.vRecv.write(vBytes.data(), vBytes.size());
    }
    // Appends one framed message of the payload, or of the fields written at
    // the peer's receive stream version.
    void Receive(const std::string& strCommand, const CDataStream& ssPayload)
    {
        ReceiveBytes(FramedMessage(strCommand, ssPayload));
    }
    template <typename... Args>
    void Receive(const std::string& strCommand, const Args&... args)
    {
        Receive(strCommand, Payload(RecvVersion(), args...));
    }

    // The message loop's two calls.
    bool Process()
    {
        LOCK(peer.cs_vRecv);
        return ProcessMessages(&peer);
    }
    bool SendDue(bool fTrickle)
    {
        LOCK(peer.cs_vSend);
        return SendPeerMessages(&peer, fTrickle);
    }

    // The messages written to the peer since the last call (TakeSentMessages).
    std::vector<CSentMessage> TakeSent() { return TakeSentMessages(peer); }
    std::vector<std::string> TakeSentCommands()
    {
        std::vector<std::string> vCommands;
        for (const CSentMessage& msg : TakeSent())
            vCommands.push_back(msg.strCommand);
        return vCommands;
    }

    // The peer's "version" (and, for an outbound peer, ours first) and
    // "verack" handled, and what we sent meanwhile taken.
    void CompleteHandshake(int nVersion = PEER_PROTOCOL_NUMBER, int nHeight = 0)
    {
        if (!peer.fInbound)
            peer.SendVersion();
        Receive("version", VersionFrom(nVersion, 0x1234567890abcdefULL, nHeight, peer.addr.ToIpString()));
        Receive("verack");
        Process();
        TakeSent();
        EXPECT_TRUE(peer.fHandshakeDone);
    }

    int SendVersion()
    {
        LOCK(peer.cs_vSend);
        return peer.vSend.nVersion;
    }
    int RecvVersion()
    {
        LOCK(peer.cs_vRecv);
        return peer.vRecv.nVersion;
    }
    size_t RecvSize()
    {
        LOCK(peer.cs_vRecv);
        return peer.vRecv.size();
    }

private:
    bool fInVNodes;
};

// Each test starts with an empty chain state (ChainStateTest), no peers, no
// bans, an empty address table, no local address, IPv4 reachable, a fixed
// clock, and the options and handshake globals as they were; all of it is
// put back afterwards. No item was asked for yet, no "checkorder" key handed
// out, our address not re-advertised yet. "-synctime" is off, so that no
// test moves the network clock.
class MessageHandlingTest : public ChainStateTest
{
protected:
    void SetUp() override
    {
        ChainStateTest::SetUp();
        mapOptionsSaved = mapOptions;
        mapOptions["-synctime"] = "0";
        LoadRunTimeSettings();
        SetFixedTime(1700000000);
        nAddrLifespanSaved = nAddrLifespan;
        nAddrLifespan = 7;
        localVersionNonce = 0;
        addressSeenByPeerSaved = addressSeenByPeer;
        peerHeightWindowSaved = peerHeightWindow;
        ResetPeerAddressTable();
        {
            LOCK(cs_mapLocalHost);
            std::copy(std::begin(networkReachable), std::end(networkReachable), reachableSaved);
            mapLocalHostSaved.swap(mapLocalHost);
        }
        SetNetworkReachable(NET_IPV4, true);
        CPeer::ClearBanned();
        ForgetRequests();
        {
            LOCK(cs_main);
            mapReplyKeyByPeerSaved.swap(mapReplyKeyByPeer);
            nLastAddressRebroadcastSaved = nLastAddressRebroadcast;
            nLastAddressRebroadcast = 0;
        }
    }
    void TearDown() override
    {
        {
            LOCK(cs_vNodes);
            EXPECT_TRUE(vNodes.empty());
            vNodes.clear();
        }
        {
            LOCK(cs_mapLocalHost);
            std::copy(std::begin(reachableSaved), std::end(reachableSaved), networkReachable);
            mapLocalHost.swap(mapLocalHostSaved);
            mapLocalHostSaved.clear();
        }
        {
            LOCK(cs_main);
            mapReplyKeyByPeer.swap(mapReplyKeyByPeerSaved);
            mapReplyKeyByPeerSaved.clear();
            nLastAddressRebroadcast = nLastAddressRebroadcastSaved;
        }
        CPeer::ClearBanned();
        ForgetRequests();
        ResetPeerAddressTable();
        peerHeightWindow = peerHeightWindowSaved;
        addressSeenByPeer = addressSeenByPeerSaved;
        localVersionNonce = 0;
        nAddrLifespan = nAddrLifespanSaved;
        mapOptions = mapOptionsSaved;
        LoadRunTimeSettings();
        fShuttingDown = false;
        ChainStateTest::TearDown();
    }

    static void ForgetRequests()
    {
        LOCK(cs_main);
        lastAskedForTime.clear();
        nLastScheduledTime = 0;
    }
private:
    std::map<std::string, std::string> mapOptionsSaved;
    uint32_t nAddrLifespanSaved = 0;
    CPeerAddress addressSeenByPeerSaved;
    MedianWindow<int> peerHeightWindowSaved{5, 0};
    bool reachableSaved[NET_MAX] = {};
    std::map<CNetAddr, LocalAddressInfo> mapLocalHostSaved;
    std::map<CService, CPublicKey> mapReplyKeyByPeerSaved;
    int64_t nLastAddressRebroadcastSaved = 0;
};

#endif  // QUORVELLA_TEST_NODE_FAKEPEER_H
