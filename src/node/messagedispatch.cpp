#include "node/messagedispatch.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/nodestatusfeed.h"
#include "chain/status.h"
#include "chain/synccheckpoint.h"
#include "common/shutdown.h"
#include "common/timedata.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "crypto/random.h"
#include "net/alert.h"
#include "net/localaddress.h"
#include "net/netsettings.h"
#include "net/peer.h"
#include "net/peeraddresstable.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "node/inventorymessages.h"
#include "node/messagestatus.h"
#include "node/nodesettings.h"
#include "node/nodestate.h"
#include "primitives/script.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

std::map<CService, CPublicKey> mapReplyKeyByPeer;

namespace {

// The handlers' own state, guarded by cs_main like all message handling.
uint256 addrRelaySalt;          // drawn on first use
int nStartupBlockRequests = 0;  // initial "getblocks" sent after handshakes

// Below this an address in a network stream has no time, and "addr" of such
// a peer is heard only while the table is small.
constexpr int ADDR_TIME_VERSION = ADDR_TIME_PROTOCOL_NUMBER;
// From this version on "ping" carries a nonce and is answered.
constexpr int PING_NONCE_VERSION = 60000;

// A number that tells the connected peers apart while they are connected.
uint32_t PeerIdentity(const CPeer* pnode)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pnode));
}

// Whether the peer may be asked for the chain: a full peer, not a one-shot,
// and not of the versions that cannot answer "getblocks" from the start.
bool MayAskForBlocks(const CPeer* pfrom) REQUIRES(cs_main)
{
    return !pfrom->fClientPeer && !pfrom->fOneShot && !(pfrom->nVersion >= 60002 && pfrom->nVersion <= 60005);
}

// "getblocks" from our best block, remembered as the peer's sync request.
void AskForBlocks(CPeer* pfrom) REQUIRES(cs_main)
{
    pfrom->nSyncRequestTime = CurrentTime();
    SendGetBlocks(*pfrom, pBestEntry, uint256());
}

bool CommandIsOneOf(const std::string& strCommand, std::initializer_list<const char*> commands)
{
    for (const char* psz : commands)
        if (strCommand == psz)
            return true;
    return false;
}

// The handshake from our side. Nothing of the peer's "version" is kept until
// all of it was read: a message cut short disconnects the peer and leaves it
// without a version. False when the peer's version is too old.
bool ReceiveVersion(CPeer* pfrom, CDataStream& vRecv, bool& fSkipRefresh) REQUIRES(cs_main)
{
    CVersionPayload version;
    try {
        vRecv >> version;
    } catch (const std::ios_base::failure&) {
        pfrom->fDisconnectRequested = true;
        throw;
    }
    if (version.nVersion < MIN_PEER_PROTOCOL_NUMBER) {
        WriteLog("partner %s using obsolete version %i; disconnecting\n", pfrom->addr.ToString().c_str(),
                 version.nVersion);
        pfrom->fDisconnectRequested = true;
        return false;
    }
    pfrom->nVersion = version.nVersion == 10300 ? 300 : version.nVersion;
    pfrom->nServices = version.nServices;
    pfrom->strSubVer = version.strSubVer;
    pfrom->nStartingHeight = version.nStartingHeight;

    if (pfrom->fInbound && version.addrYou.IsPubliclyRoutable()) {
        pfrom->addrLocal = version.addrYou;
        (void)MarkLocalAddressSeen(version.addrYou);  // only a recorded address gains
    }
    if (version.nNonce == localVersionNonce && version.nNonce > 1) {
        WriteLog("connected to self at %s, disconnecting\n", pfrom->addr.ToString().c_str());
        pfrom->fDisconnectRequested = true;
        fSkipRefresh = true;
        return true;
    }
    if (version.addrMe.IsPubliclyRoutable() && version.addrYou.IsPubliclyRoutable())
        addressSeenByPeer = version.addrYou;
    if (pfrom->fInbound)
        pfrom->SendVersion();
    pfrom->fClientPeer = (pfrom->nServices & 1) == 0;
    if (NodeSettings().fSyncTime) {
        std::array<unsigned char, 16> vchAddress;
        std::copy(pfrom->addr.begin(), pfrom->addr.end(), vchAddress.begin());
        AddPeerTimeSample(vchAddress, version.nTime);
    }

    pfrom->SendMessage("verack");
    {
        LOCK(pfrom->cs_vSend);
        pfrom->vSend.nVersion = std::min(pfrom->nVersion, PEER_PROTOCOL_NUMBER);
    }

    if (pfrom->fInbound) {
        // An inbound peer that tells its own address truly is worth keeping.
        if (static_cast<const CNetAddr&>(version.addrMe) == static_cast<const CNetAddr&>(pfrom->addr)) {
            peerAddressTable.Add(version.addrMe, version.addrMe);
            peerAddressTable.Good(version.addrMe, NetworkTime());
        }
    } else {
        if (!listeningDisabled && !IsInitialSync()) {
            CPeerAddress addrOurs = GetLocalAddressFor(&pfrom->addr);
            if (addrOurs.IsPubliclyRoutable())
                pfrom->QueueAddress(addrOurs);
        }
        if (pfrom->fOneShot || pfrom->nVersion >= ADDR_TIME_VERSION || peerAddressTable.Size() < 1000) {
            pfrom->SendMessage("getaddr");
            pfrom->fAwaitingAddrReply = true;
        }
        peerAddressTable.Good(pfrom->addr, NetworkTime());
    }

    bool fFewPeers;
    {
        LOCK(cs_vNodes);
        fFewPeers = vNodes.size() <= 1;
    }
    if (MayAskForBlocks(pfrom) && pfrom->nStartingHeight > nBestHeight - 144 &&
        (nStartupBlockRequests < 1 || fFewPeers)) {
        nStartupBlockRequests++;
        AskForBlocks(pfrom);
    }

    {
        LOCK(cs_mapAlerts);
        for (const auto& item : mapAlerts)
            (void)item.second.RelayToPeer(*pfrom);  // not every alert is due the peer
    }
    {
        LOCK(Checkpoints::cs_hashSyncCheckpoint);
        if (Checkpoints::lastCheckpointMessage.hashCheckpoint != 0)
            Checkpoints::lastCheckpointMessage.RelayTo(pfrom);
    }

    pfrom->fHandshakeDone = true;
    WriteLog("receive version message: version %d, blocks=%d, us=%s, them=%s, peer=%s\n", pfrom->nVersion,
             pfrom->nStartingHeight, version.addrYou.ToString().c_str(), version.addrMe.ToString().c_str(),
             pfrom->addr.ToString().c_str());
    peerHeightWindow.Add(pfrom->nStartingHeight);
    RefreshNodeStatus();
    if (!IsInitialSync())
        Checkpoints::RequestPendingCheckpointBlock(pfrom);
    return true;
}

// Queues a fresh address to the one or two connected peers (two when we can
// reach it) that its salted hash picks for the day.
void RelayAddress(const CPeerAddress& addr, bool fReachable) REQUIRES(cs_main)
{
    if (addrRelaySalt == 0)
        addrRelaySalt = RandomUint256();
    const uint64_t hashAddr = addr.GetShortHash();
    const uint64_t nDay = (static_cast<uint64_t>(CurrentTime()) + hashAddr) / 86400;
    const uint256 hashMixed = addrRelaySalt ^ uint256((hashAddr << 32) ^ nDay);
    const uint256 hashRand = DoubleSha256(hashMixed.begin(), hashMixed.end());

    LOCK(cs_vNodes);
    std::vector<std::pair<uint256, CPeer*>> vKeyed;
    for (CPeer* pnode : vNodes) {
        if (pnode->nVersion < ADDR_TIME_VERSION)
            continue;
        const uint256 hashPeer = hashRand ^ uint256(PeerIdentity(pnode));
        vKeyed.emplace_back(DoubleSha256(hashPeer.begin(), hashPeer.end()), pnode);
    }
    std::stable_sort(vKeyed.begin(), vKeyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t nRelayTo = std::min<size_t>(fReachable ? 2 : 1, vKeyed.size());
    for (size_t i = 0; i < nRelayTo; i++)
        vKeyed[i].second->QueueAddress(addr);
}

// Refused, for 20 points, when the message holds too many addresses.
CMessageStatus ReceiveAddr(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    std::vector<CPeerAddress> vAddr;
    vRecv >> vAddr;
    // An old peer is only heard while the table is being seeded.
    if (pfrom->nVersion < ADDR_TIME_VERSION && peerAddressTable.Size() > 1000)
        return CMessageStatus::Done();
    if (vAddr.size() > MAX_ADDR_MESSAGE_ENTRIES)
        return CMessageStatus::Refused(20, FormatText("message addr size() = %zu", vAddr.size()));

    const int64_t nNow = NetworkTime();
    const int64_t nSince = nNow - 10 * 60;
    std::vector<CPeerAddress> vAddrOk;
    for (CPeerAddress& addr : vAddr) {
        if (fShuttingDown)
            return CMessageStatus::Done();
        if (addr.nTime <= 100000000 || addr.nTime > nNow + 10 * 60)
            addr.nTime = static_cast<uint32_t>(nNow - 5 * 24 * 60 * 60);
        pfrom->setKnownAddresses.Insert(addr);
        const bool fReachable = IsAddressReachable(addr);
        if (addr.nTime > nSince && !pfrom->fAwaitingAddrReply && vAddr.size() <= 10 && addr.IsPubliclyRoutable())
            RelayAddress(addr, fReachable);
        if (fReachable)
            vAddrOk.push_back(addr);
    }
    peerAddressTable.Add(vAddrOk, pfrom->addr, 2 * 60 * 60);
    if (vAddr.size() < MAX_ADDR_MESSAGE_ENTRIES)
        pfrom->fAwaitingAddrReply = false;
    if (pfrom->fOneShot)
        pfrom->fDisconnectRequested = true;
    return CMessageStatus::Done();
}

void ReceiveGetAddr(CPeer* pfrom) REQUIRES(cs_main)
{
    const int64_t nCutOff = CurrentTime() - int64_t(nAddrLifespan) * 86400;
    pfrom->vAddressQueue.clear();
    for (const CPeerAddress& addr : peerAddressTable.GetAddr())
        if (int64_t(addr.nTime) > nCutOff)
            pfrom->QueueAddress(addr);
}

// The key handed to the peer's address and port; false when none can be had
// (no wallet, a locked one with an empty pool and no default key, or
// MAX_REPLY_KEYS given).
bool ReplyKeyFor(const CService& addr, CPublicKey& keyOut) REQUIRES(cs_main)
{
    auto it = mapReplyKeyByPeer.find(addr);
    if (it != mapReplyKeyByPeer.end()) {
        keyOut = it->second;
        return true;
    }
    if (mainWallet == nullptr || mapReplyKeyByPeer.size() >= MAX_REPLY_KEYS)
        return false;
    CPublicKey key;
    if (!mainWallet->TakeKeyFromPool(key, true) || !key.IsValid())
        return false;
    mapReplyKeyByPeer[addr] = key;
    keyOut = key;
    return true;
}

void ReceiveCheckOrder(CPeer* pfrom, CDataStream& vRecv) REQUIRES(cs_main)
{
    uint256 hashReply;
    vRecv >> hashReply;
    CPublicKey key;
    if (NodeSettings().fAllowReceiveByIp) {
        CWalletTx order;  // read, and otherwise unused
        vRecv >> order;
        if (ReplyKeyFor(pfrom->addr, key)) {
            CScript scriptPubKey;
            scriptPubKey << key << OP_CHECKSIG;
            pfrom->SendMessage("reply", hashReply, int32_t(0), scriptPubKey);
            return;
        }
    }
    pfrom->SendMessage("reply", hashReply, int32_t(2), std::string());
}

void ReceiveReply(CPeer* pfrom, CDataStream& vRecv)
{
    uint256 hashReply;
    vRecv >> hashReply;
    CRequestTracker tracker;
    {
        LOCK(pfrom->cs_mapRequests);
        auto it = pfrom->mapRequests.find(hashReply);
        if (it != pfrom->mapRequests.end()) {
            tracker = it->second;
            pfrom->mapRequests.erase(it);
        }
    }
    if (!tracker.IsNull())
        tracker.fn(tracker.param1, vRecv);
}

// The one place where a handler's status reaches the sender: its points go
// to CPeer::Misbehaving (which bans and disconnects at "-banscore"), then a
// refusal's text is logged. False for a refused message.
bool ApplyMessageStatus(CPeer* pfrom, const CMessageStatus& status) REQUIRES(cs_main)
{
    if (status.Penalty() != 0)
        pfrom->Misbehaving(status.Penalty());
    if (!status.Error().empty())
        return LogError("%s", status.Error().c_str());
    return !status.IsRefused();
}

}  // namespace

void AskTallerPeerIfSyncStalled(CPeer* pto)
{
    if (!pto->fHandshakeDone || pto->nSyncRequestTime != 0 || !MayAskForBlocks(pto) ||
        pto->nStartingHeight <= nBestHeight)
        return;
    const int64_t nNow = CurrentTime();
    {
        LOCK(cs_vNodes);
        for (const CPeer* pnode : vNodes) {
            if (pnode->nSyncRequestTime == 0 || pnode->fDisconnectRequested || pnode->nStartingHeight <= nBestHeight)
                continue;
            if (nNow - std::max(pnode->nSyncRequestTime, pnode->nLastBlockTime) < SYNC_STALL_SECONDS)
                return;
        }
    }
    WriteLog("asking %s for blocks: it reported height %d, ours is %d\n", pto->addrName.c_str(),
             pto->nStartingHeight, nBestHeight);
    AskForBlocks(pto);
}

bool ProcessMessage(CPeer* pfrom, const std::string& strCommand, CDataStream& vRecv)
{
    RandAddSeed();
    if (fDebugOutput)
        WriteLog("received: %s (%zu bytes)\n", strCommand.c_str(), vRecv.size());
    if (NetSettings().fDropMessagesTest && RandomBelow(NetSettings().nDropMessagesTest) == 0) {
        WriteLog("dropmessagestest DROPPING RECV MESSAGE\n");
        return true;
    }
    if ((strCommand == "version") != (pfrom->nVersion == 0))
        return ApplyMessageStatus(pfrom, CMessageStatus::Refused(1));  // out of the handshake's order

    bool fSkipRefresh = false;
    CMessageStatus status = CMessageStatus::Done();
    if (strCommand == "version") {
        if (!ReceiveVersion(pfrom, vRecv, fSkipRefresh))
            return false;
    } else if (strCommand == "verack") {
        LOCK(pfrom->cs_vRecv);
        pfrom->vRecv.nVersion = std::min(pfrom->nVersion, PEER_PROTOCOL_NUMBER);
    } else if (strCommand == "addr") {
        status = ReceiveAddr(pfrom, vRecv);
    } else if (strCommand == "getaddr") {
        ReceiveGetAddr(pfrom);
    } else if (strCommand == "checkorder") {
        ReceiveCheckOrder(pfrom, vRecv);
    } else if (strCommand == "reply") {
        ReceiveReply(pfrom, vRecv);
    } else if (strCommand == "ping") {
        if (pfrom->nVersion > PING_NONCE_VERSION) {
            uint64_t nNonce = 0;
            vRecv >> nNonce;
            pfrom->SendMessage("pong", nNonce);
        }
    } else if (CommandIsOneOf(strCommand, {"inv", "getdata", "getblocks", "checkpoint", "getheaders", "tx",
                                           "block", "mempool", "alert"})) {
        status = ProcessInventoryMessage(pfrom, strCommand, vRecv);
    }
    // Any other command ("pong" among them) is ignored.
    if (!ApplyMessageStatus(pfrom, status))
        return false;

    // A handler that stopped for the shutdown did not run to its end.
    if (!fSkipRefresh && !fShuttingDown && pfrom->fDialedOut &&
        CommandIsOneOf(strCommand, {"version", "addr", "inv", "getdata", "ping"}))
        MarkAddressConnected(pfrom->addr);
    return true;
}
