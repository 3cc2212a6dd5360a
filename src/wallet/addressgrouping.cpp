/*
 * Derives two views from the wallet's transactions: which addresses belong together, and how much
 * each own address holds. Grouping first collects raw sets, one per spending transaction and one
 * per own output, then joins those that share an address. The balances come from a separate pass
 * that filters transactions by finality, maturity and depth.
 */
#include "wallet/wallet.h"

#include "script/destination.h"
#include "wallet/ismine.h"

#include <map>

std::set<std::set<CDestination>> CWallet::GroupLinkedAddresses() const
{
    // Addresses spent together, with their transaction's change.
    std::set<std::set<CDestination>> setRawGroups;
    for (const auto& item : mapWallet) {
        const CWalletTx& wtx = item.second;
        // Only the first input is tested to tell whether the wallet made the transaction.
        if (!wtx.vin.empty() && IsMine(wtx.vin[0])) {
            std::set<CDestination> setGroup;
            for (const CTxIn& txin : wtx.vin) {
                auto mi = mapWallet.find(txin.prevout.hash);
                // The address of an input is found through the output it spends, so an input whose
                // previous transaction is not in the wallet adds none.
                if (mi == mapWallet.end() || txin.prevout.n >= mi->second.vout.size())
                    continue;
                CDestination address;
                if (ScriptToDestination(mi->second.vout[txin.prevout.n].scriptPubKey, address))
                    setGroup.insert(address);
            }
            for (const CTxOut& txout : wtx.vout) {
                CDestination address;
                if (IsChangeOutput(txout) && ScriptToDestination(txout.scriptPubKey, address))
                    setGroup.insert(address);
            }
            setRawGroups.insert(setGroup);
        }
        // Each own output also gives a group of one, so an address that has only received still
        // appears in the result.
        for (const CTxOut& txout : wtx.vout) {
            CDestination address;
            if (::IsMine(*this, txout.scriptPubKey) && ScriptToDestination(txout.scriptPubKey, address))
                setRawGroups.insert(std::set<CDestination>{address});
        }
    }

    // Merged transitively: a group that shares an address with earlier ones
    // absorbs them.
    std::set<std::set<CDestination>*> setMerged;
    std::map<CDestination, std::set<CDestination>*> mapGroupOf;
    // For example {A}, {A, B} and {B, C}: the second absorbs the first, the third finds that group
    // through B, and {A, B, C} is left.
    for (const std::set<CDestination>& setRaw : setRawGroups) {
        // A set of pointers, so a group reached through several addresses is merged and deleted
        // once.
        std::set<std::set<CDestination>*> setHits;
        for (const CDestination& address : setRaw) {
            auto mi = mapGroupOf.find(address);
            if (mi != mapGroupOf.end())
                setHits.insert(mi->second);
        }
        std::set<CDestination>* pgroup = new std::set<CDestination>(setRaw);
        for (std::set<CDestination>* phit : setHits) {
            pgroup->insert(phit->begin(), phit->end());
            setMerged.erase(phit);
            delete phit;
        }
        setMerged.insert(pgroup);
        // Covers the absorbed addresses too; otherwise their entries would still point to deleted
        // groups.
        for (const CDestination& address : *pgroup)
            mapGroupOf[address] = pgroup;
    }

    std::set<std::set<CDestination>> setResult;
    for (std::set<CDestination>* pgroup : setMerged) {
        setResult.insert(*pgroup);
        delete pgroup;
    }
    return setResult;
}

std::map<CDestination, int64_t> CWallet::SumBalancesByAddress() const
{
    LOCK(cs_wallet);
    std::map<CDestination, int64_t> mapBalances;
    for (const auto& item : mapWallet) {
        const CWalletTx& wtx = item.second;
        if (!wtx.IsFinal() || !wtx.CountsAsConfirmed())
            continue;
        // Newly generated coins count only once they are mature.
        if ((wtx.IsCoinBase() || wtx.IsCoinStake()) && wtx.BlocksToMaturity() > 0)
            continue;
        // A transaction that spends the wallet's own coins counts without a confirmation; a purely
        // incoming one needs at least one.
        const int nMinDepth = wtx.GetDebit() > 0 ? 0 : 1;
        if (wtx.ChainDepth() < nMinDepth)
            continue;
        for (unsigned int i = 0; i < wtx.vout.size(); i++) {
            CDestination address;
            if (!::IsMine(*this, wtx.vout[i].scriptPubKey) || !ScriptToDestination(wtx.vout[i].scriptPubKey, address))
                continue;
            // A spent output adds 0 but still creates the entry, so an address with a spent 5 and
            // an unspent 3 shows 3, and one with only the 5 shows 0.
            mapBalances[address] += wtx.IsSpent(i) ? 0 : wtx.vout[i].nValue;
        }
    }
    return mapBalances;
}
