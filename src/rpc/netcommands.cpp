/*
 * Reports on the connected peers, and signs an alert and passes it to them. The two queries read
 * vNodes under cs_vNodes; getpeerinfo only copies under the lock and builds its JSON afterwards.
 * sendalert fills the alert, serializes it, signs those bytes, has this node process the result
 * and relays it only if it was accepted. Where both locks are taken, cs_main comes before
 * cs_vNodes, an order new code must keep to avoid a deadlock.
 */
#include "rpc/netcommands.h"

#include "chain/nodestatusfeed.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "net/alert.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"
#include "support/util.h"

#include <stdexcept>
#include <string>

namespace {

CJsonValue GetConnectionCount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getconnectioncount\n"
                                 "Returns the number of connections to other nodes.");
    LOCK(cs_vNodes);
    return uint64_t(vNodes.size());
}

CJsonValue GetPeerInfo(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getpeerinfo\n"
                                 "Returns data about each connected network node.");
    // Copies outlive the lock; the peer pointers are not used once it is released.
    std::vector<CPeerStats> vStats;
    {
        // The handshake fields are under cs_main (the dispatcher holds it).
        LOCK2(cs_main, cs_vNodes);
        for (const CPeer* pnode : vNodes) {
            vStats.emplace_back();
            pnode->CopyStats(vStats.back());
        }
    }
    CJsonArray vPeers;
    for (const CPeerStats& stats : vStats) {
        // The service bits are padded to at least eight hex digits: 1 becomes "00000001", and a
        // wider value keeps all its digits.
        vPeers.emplace_back(CJsonObject{
            {"addr", stats.addrName},
            {"services", FormatText("%08llx", (unsigned long long)stats.nServices)},
            {"lastsend", stats.nLastSend},
            {"lastrecv", stats.nLastRecv},
            {"conntime", stats.nTimeConnected},
            {"version", stats.nVersion},
            {"subver", stats.strSubVer},
            {"inbound", stats.fInbound},
            {"startingheight", stats.nStartingHeight},
            {"banscore", stats.nMisbehavior},
        });
    }
    return vPeers;
}

CJsonValue SendAlert(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 6)
        throw std::runtime_error(
            "sendalert <message> <privatekey> <minver> <maxver> <priority> <id> [cancelupto]\n"
            "<message> is the alert text message\n"
            "<privatekey> is hex string of alert master private key\n"
            "<minver> is the minimum applicable internal client version\n"
            "<maxver> is the maximum applicable internal client version\n"
            "<priority> is integer priority number\n"
            "<id> is the alert id\n"
            "[cancelupto] cancels all alert id's up to this number\n"
            "Returns true or false.");
    CAlert alert;
    alert.strStatusBar = params[0].GetStr();
    alert.nMinVer = params[2].GetInt();
    alert.nMaxVer = params[3].GetInt();
    alert.nPriority = params[4].GetInt();
    alert.nID = params[5].GetInt();
    // When the parameter is left out, nCancel keeps the value CAlert was constructed with.
    if (params.size() > 6)
        alert.nCancel = params[6].GetInt();
    alert.nVersion = PEER_PROTOCOL_NUMBER;
    alert.nRelayUntil = NetworkTime() + 7884000;   // 91.25 days
    alert.nExpiration = NetworkTime() + 31536000;  // 365 days

    // Every content field must be set before this point: the signature covers these bytes, so a
    // later change would not be in the signed message. The cast limits the stream to the
    // CAlertContent part.
    CDataStream ssContent(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssContent << static_cast<const CAlertContent&>(alert);
    alert.vchMsg.assign(ssContent.begin(), ssContent.end());

    {
        // A key that does not load shows as a signature that cannot be made.
        CKey key;
        const CPrivKey vchPrivKey = HexToLockedBytes(params[1].GetStr().c_str());
        key.ImportDerPrivKey(vchPrivKey);
        // The signature is made over the double SHA-256 of vchMsg and stored in vchSig. The key
        // objects go out of scope right after this, before the alert is processed or relayed.
        if (!key.SignDer(DoubleSha256(alert.vchMsg.begin(), alert.vchMsg.end()), alert.vchSig))
            throw std::runtime_error("Unable to sign alert, check private key?\n");
    }
    const bool fAccepted = alert.ProcessReceived(true);
    // Runs before the result is tested, so the status is refreshed for a rejected alert too.
    RefreshNodeStatus();
    if (!fAccepted)
        throw std::runtime_error("Failed to process alert.\n");
    {
        LOCK2(cs_main, cs_vNodes);
        for (CPeer* pnode : vNodes)
            (void)alert.RelayToPeer(*pnode);  // not every peer is due the alert
    }

    CJsonObject result{
        {"strStatusBar", alert.strStatusBar},
        {"nVersion", alert.nVersion},
        {"nMinVer", alert.nMinVer},
        {"nMaxVer", alert.nMaxVer},
        {"nPriority", alert.nPriority},
        {"nID", alert.nID},
    };
    // A zero or negative nCancel is left out of the reply, though it is still part of the signed
    // content.
    if (alert.nCancel > 0)
        result.emplace_back("nCancel", alert.nCancel);
    return result;
}

}  // namespace

// The handlers are local to this file, so a new command becomes reachable only through a row here.
std::vector<CRpcNamedHandler> NetworkRpcHandlers()
{
    return {
        {"getconnectioncount", GetConnectionCount},
        {"getpeerinfo", GetPeerInfo},
        {"sendalert", SendAlert},
    };
}
