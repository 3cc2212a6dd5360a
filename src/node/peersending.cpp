#include "node/peersending.h"

#include "chain/status.h"
#include "chain/txdb-leveldb.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "net/getdataschedule.h"
#include "net/localaddress.h"
#include "net/peerlist.h"
#include "node/inventorymessages.h"
#include "node/messagedispatch.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/sync.h"
#include "wallet/attachedwallets.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <map>
#include <memory>
#include <vector>

int64_t nLastAddressRebroadcast = 0;

namespace {

uint256 txTrickleSalt GUARDED_BY(cs_main);  // drawn on first use

// Above this a "ping" carries a nonce.
constexpr int PING_NONCE_VERSION = 60000;
constexpr int64_t KEEP_ALIVE_SECONDS = 30 * 60;

// Whether a transaction waits for the trickle peer: unless its salted hash
// ends in two zero bits, and always when the wallet sent it.
bool TransactionWaits(const uint256& hashTx) REQUIRES(cs_main)
{
    if (txTrickleSalt == 0)
        txTrickleSalt = RandomUint256();
    const uint256 hashSalted = hashTx ^ txTrickleSalt;
    const uint256 hashRand = DoubleSha256(hashSalted.begin(), hashSalted.end());
    if ((hashRand.GetLow64() & 3) != 0)
        return true;
    for (CWallet* pwallet : setAttachedWallets) {
        CWalletTx wtx;
        if (pwallet->LookupWalletTx(hashTx, wtx))
            return wtx.fFromWallet;
    }
    return false;
}

// Once a day our address goes to every peer again; from the second time on
// the peers forget which addresses they were sent.
void ReadvertiseAddress() REQUIRES(cs_main)
{
    if (IsInitialSync() || CurrentTime() - nLastAddressRebroadcast <= 24 * 60 * 60)
        return;
    {
        LOCK(cs_vNodes);
        for (CPeer* pnode : vNodes) {
            if (nLastAddressRebroadcast != 0)
                pnode->setKnownAddresses.clear();
            if (!listeningDisabled) {
                CPeerAddress addr = GetLocalAddressFor(&pnode->addr);
                if (addr.IsPubliclyRoutable())
                    pnode->QueueAddress(addr);
            }
        }
    }
    nLastAddressRebroadcast = CurrentTime();
}

void SendAddresses(CPeer* pto) REQUIRES(cs_main)
{
    std::vector<CPeerAddress> vAddr;
    for (const CPeerAddress& addr : pto->vAddressQueue) {
        if (!pto->setKnownAddresses.Insert(addr))
            continue;
        vAddr.push_back(addr);
        if (vAddr.size() >= MAX_SEND_BATCH) {
            pto->SendMessage("addr", vAddr);
            vAddr.clear();
        }
    }
    pto->vAddressQueue.clear();
    if (!vAddr.empty())
        pto->SendMessage("addr", vAddr);
}

// Which of the peer's queued transactions wait for the trickle pass. Asked
// without the peer's cs_inventory: the wallets' cs_wallet comes before it in
// the lock order (a payment queues its inventory holding the wallet's lock).
std::map<uint256, bool> QueuedTransactionsWaiting(CPeer* pto) REQUIRES(cs_main)
{
    std::vector<uint256> vQueued;
    {
        LOCK(pto->cs_inventory);
        for (const CInv& inv : pto->vInventoryQueue)
            if (inv.type == MSG_TX && !pto->setKnownInventory.count(inv))
                vQueued.push_back(inv.hash);
    }
    std::map<uint256, bool> mapWaits;
    for (const uint256& hash : vQueued)
        mapWaits.emplace(hash, TransactionWaits(hash));
    return mapWaits;
}

void SendInventory(CPeer* pto, bool fSendTrickle) REQUIRES(cs_main)
{
    const std::map<uint256, bool> mapWaits = fSendTrickle ? std::map<uint256, bool>() : QueuedTransactionsWaiting(pto);
    std::vector<CInv> vInv;
    {
        LOCK(pto->cs_inventory);
        std::vector<CInv> vWaiting;
        for (const CInv& inv : pto->vInventoryQueue) {
            if (pto->setKnownInventory.count(inv))
                continue;
            if (inv.type == MSG_TX && !fSendTrickle) {
                // One queued since the wallets were asked waits for the next pass.
                const auto it = mapWaits.find(inv.hash);
                if (it == mapWaits.end() || it->second) {
                    vWaiting.push_back(inv);
                    continue;
                }
            }
            if (!pto->setKnownInventory.Insert(inv))
                continue;
            vInv.push_back(inv);
            if (vInv.size() >= MAX_SEND_BATCH) {
                pto->SendMessage("inv", vInv);
                vInv.clear();
            }
        }
        pto->vInventoryQueue.swap(vWaiting);
    }
    if (!vInv.empty())
        pto->SendMessage("inv", vInv);
}

void SendGetData(CPeer* pto) REQUIRES(cs_main)
{
    const int64_t nNow = CurrentTime() * 1000000;
    std::unique_ptr<CTxDB> ptxdb;  // opened when an item is due
    std::vector<CInv> vGetData;
    CInv inv;
    while (pto->mapGetDataSchedule.PopDue(nNow, inv)) {
        if (!ptxdb)
            ptxdb.reset(new CTxDB("r"));
        if (HaveInventory(*ptxdb, inv))
            continue;
        if (fDebugNetOutput)
            WriteLog("sending getdata: %s\n", inv.ToString().c_str());
        vGetData.push_back(inv);
        if (vGetData.size() >= MAX_SEND_BATCH) {
            pto->SendMessage("getdata", vGetData);
            vGetData.clear();
        }
        lastAskedForTime.Set(inv, nNow);
    }
    if (!vGetData.empty())
        pto->SendMessage("getdata", vGetData);
}

}  // namespace

bool SendPeerMessages(CPeer* pto, bool fSendTrickle)
{
    AssertLockHeld(pto->cs_vSend);
    TRY_LOCK(cs_main, lockMain);
    if (!lockMain)
        return true;
    // Nothing before the peer's "version"; a peer that sends bytes but no
    // "version" would otherwise stay, its queues growing, for as long as it
    // keeps sending.
    if (pto->nVersion == 0) {
        if (CurrentTime() - pto->nConnectedTime > HANDSHAKE_SECONDS && !pto->fDisconnectRequested) {
            WriteLog("no version from %s in %lld seconds, disconnecting\n", pto->addrName.c_str(),
                     static_cast<long long>(HANDSHAKE_SECONDS));
            pto->fDisconnectRequested = true;
        }
        return true;
    }

    if (pto->nLastSendTime != 0 && CurrentTime() - pto->nLastSendTime > KEEP_ALIVE_SECONDS &&
        pto->vSend.empty()) {
        if (pto->nVersion > PING_NONCE_VERSION)
            pto->SendMessage("ping", uint64_t(0));
        else
            pto->SendMessage("ping");
    }
    ResendAllWalletTransactions(false);
    ReadvertiseAddress();
    if (fSendTrickle)
        SendAddresses(pto);
    SendInventory(pto, fSendTrickle);
    SendGetData(pto);
    AskTallerPeerIfSyncStalled(pto);
    return true;
}
