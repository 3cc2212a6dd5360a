// Getting own transactions to the peers: the unconfirmed ancestors carried
// with a payment, broadcasting with them, the periodic resend, and the peer
// requests seen of a transaction.
#include "wallet/wallet.h"

#include "chain/main.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "crypto/random.h"
#include "net/relaycache.h"
#include "support/assert.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// Ancestors at least this deep are not carried, nor searched beyond.
const int SUPPORT_DEPTH_LIMIT = 3;
// An unforced resend takes transactions stored this long before the best
// block arrived.
const int64_t RESEND_MIN_AGE_SECONDS = 300;
// Unforced resends are this far apart at most, uniformly.
const uint64_t RESEND_SPREAD_SECONDS = 1800;

}  // namespace

// Both times are static, so all wallets of the process share one resend schedule. A nextResendTime
// of 0 means that no unforced call has set it yet.
int64_t CWallet::nextResendTime = 0;
int64_t CWallet::lastResendTime = 0;

void CWalletTx::AddSupportingTransactions(CTxDB& txdb)
{
    vSupportingTxs.clear();
    // A transaction already this deep gets an empty list, because the old one was cleared above.
    if (SetMerkleBranch() < SUPPORT_DEPTH_LIMIT) {
        std::vector<uint256> vWork;
        for (const CTxIn& txin : vin)
            vWork.push_back(txin.prevout.hash);

        ALWAYS_ASSERT(pwallet != nullptr);
        LOCK(pwallet->cs_wallet);
        std::set<uint256> setDone;
        std::map<uint256, const CAnchoredTx*> mapKnown;
        // A breadth-first walk over a list that grows while it is read, hence the index instead of
        // iterators and the hash taken by value: push_back may move the elements. setDone keeps an
        // ancestor reached by two paths from being added twice.
        for (size_t i = 0; i < vWork.size(); i++) {
            const uint256 hash = vWork[i];
            if (!setDone.insert(hash).second)
                continue;
            CAnchoredTx tx;
            auto mi = pwallet->mapWallet.find(hash);
            auto mk = mapKnown.find(hash);
            // The wallet's own entry comes first, then a copy that an earlier wallet entry
            // carried, then the index. The pointers put into mapKnown lead into the vSupportingTxs
            // of those entries and serve the hashes still to come.
            if (mi != pwallet->mapWallet.end()) {
                tx = mi->second;
                for (const CAnchoredTx& txKnown : mi->second.vSupportingTxs)
                    mapKnown[txKnown.GetHash()] = &txKnown;
            } else if (mk != mapKnown.end()) {
                tx = *mk->second;
            } else if (!txdb.ReadTxViaIndex(hash, tx)) {
                WriteLog("ERROR: AddSupportingTransactions() : unsupported transaction\n");
                continue;
            }
            const int nDepth = tx.SetMerkleBranch();
            vSupportingTxs.push_back(tx);
            // The depth only decides whether the search goes on: an ancestor at depth 1 is listed
            // and its inputs queued, one at depth 5 is listed but its inputs are not.
            if (nDepth < SUPPORT_DEPTH_LIMIT) {
                for (const CTxIn& txin : tx.vin)
                    vWork.push_back(txin.prevout.hash);
            }
        }
    }
    // The walk went from the transaction backwards; turning the list makes RelayWithSupporting
    // start with the ancestors found last.
    std::reverse(vSupportingTxs.begin(), vSupportingTxs.end());
}

void CWalletTx::RelayWithSupporting(CTxDB& txdb)
{
    for (const CAnchoredTx& tx : vSupportingTxs) {
        // Coinbases and coinstakes are valid only inside a block, so they are not sent on their
        // own.
        if (tx.IsCoinBase() || tx.IsCoinStake())
            continue;
        const uint256 hash = tx.GetHash();
        if (!txdb.HasTxIndex(hash))
            BroadcastTransaction(tx, hash);
    }
    if (IsCoinBase() || IsCoinStake())
        return;
    const uint256 hash = GetHash();
    if (!txdb.HasTxIndex(hash)) {
        WriteLog("Relaying wtx %s\n", ShortHash(hash, 10).c_str());
        BroadcastTransaction(*this, hash);
    }
}

void CWalletTx::RelayWithSupporting()
{
    CTxDB txdb("r");
    RelayWithSupporting(txdb);
}

void CWallet::ResendWalletTransactions(bool fForce)
{
    if (!fForce) {
        const int64_t nNow = CurrentTime();
        if (nNow < nextResendTime)
            return;
        const bool fFirst = nextResendTime == 0;
        // The next time is set before the later returns, so a call that sends nothing still uses
        // up its turn. At 1000000 with a draw of 600, calls before 1000600 return at once. The
        // very first call only draws this time.
        nextResendTime = nNow + static_cast<int64_t>(RandomBelow(RESEND_SPREAD_SECONDS));
        if (fFirst)
            return;
        // No new best block has come since the last resend, so there was no fresh chance for the
        // transactions to be included.
        if (nBestReceivedTime < lastResendTime)
            return;
        lastResendTime = CurrentTime();
    }
    WriteLog("ResendWalletTransactions()\n");

    CTxDB txdb("r");
    LOCK(cs_wallet);
    // By received time; equal times keep the id order of mapWallet.
    std::multimap<uint32_t, CWalletTx*> mapSorted;
    for (auto& item : mapWallet) {
        CWalletTx& wtx = item.second;
        // The age must exceed the limit: with the best block received at 10000, a transaction
        // received at 9699 is taken and one at 9700 is not.
        if (fForce || nBestReceivedTime - int64_t(wtx.nReceivedTime) > RESEND_MIN_AGE_SECONDS)
            mapSorted.insert(std::make_pair(wtx.nReceivedTime, &wtx));
    }
    for (auto& item : mapSorted) {
        CWalletTx& wtx = *item.second;
        if (CheckTransaction(wtx))
            wtx.RelayWithSupporting(txdb);
        else
            WriteLog("ResendWalletTransactions() : CheckTransaction failed for transaction %s\n",
                     wtx.GetHash().ToHex().c_str());
    }
}

int CWalletTx::CountPeerRequests() const
{
    ALWAYS_ASSERT(pwallet != nullptr);
    LOCK(pwallet->cs_wallet);
    if (IsCoinBase() || IsCoinStake()) {
        if (hashBlock == 0)
            return -1;
        auto mi = pwallet->mapPeerRequestCounts.find(hashBlock);
        return mi != pwallet->mapPeerRequestCounts.end() ? mi->second : -1;
    }
    auto mi = pwallet->mapPeerRequestCounts.find(GetHash());
    if (mi == pwallet->mapPeerRequestCounts.end())
        return -1;
    int nRequests = mi->second;
    // Nobody asked for the transaction itself, yet it is in a block: the requests for that block
    // count instead, or 1 when the block is not tracked. A result of -1 means that no count is
    // known.
    if (nRequests == 0 && hashBlock != 0) {
        auto mb = pwallet->mapPeerRequestCounts.find(hashBlock);
        nRequests = mb != pwallet->mapPeerRequestCounts.end() ? mb->second : 1;
    }
    return nRequests;
}
