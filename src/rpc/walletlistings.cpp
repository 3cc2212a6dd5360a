/*
 * Answers the commands that report on the wallet's history, from received totals to single
 * transactions. Each handler first throws its usage text for a help request, then reads its
 * parameters, walks wallet data under cs_main and cs_wallet, and returns freshly built JSON. The
 * two received-by commands share ListReceived, which tallies outputs per address and then folds
 * the tallies into address-book entries or labels. The transaction commands leave the entries
 * themselves to the builders of walletjson, and decide here which transactions count and in what
 * order they appear.
 */
#include "rpc/walletlistings.h"

#include "chain/anchoredtx.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "common/base58.h"
#include "rpc/jsonrpc.h"
#include "rpc/params.h"
#include "rpc/txjson.h"
#include "rpc/wallethelpers.h"
#include "rpc/walletjson.h"
#include "script/destination.h"
#include "wallet/accountentry.h"
#include "wallet/ismine.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"

#include <algorithm>
#include <climits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What one address or account received, and the depth of its shallowest
// payment (INT_MAX: none).
struct CReceivedTally {
    int64_t nAmount = 0;
    int nConfirmations = INT_MAX;

    // Payments of 5 at depth 10 and 3 at depth 2 leave an amount of 8 and a depth of 2. The
    // INT_MAX start value gives way to any real depth, so the first payment needs no special case.
    void Add(int64_t nValue, int nDepth)
    {
        nAmount += nValue;
        nConfirmations = std::min(nConfirmations, nDepth);
    }
    // Turns the "none" marker into 0 for display. Use it for output only: merging needs the raw
    // nConfirmations.
    int ShownConfirmations() const { return nConfirmations == INT_MAX ? 0 : nConfirmations; }
};

}  // namespace

CJsonValue ListReceived(const CJsonArray& params, bool fByAccounts)
{
    const int nMinDepth = !params.empty() ? params[0].GetInt() : 1;
    const bool fIncludeEmpty = params.size() > 1 ? params[1].GetBool() : false;
    const CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);

    // Works in two passes: the wallet's transactions are tallied by destination first, then the
    // address book decides what is shown. An own address that received coins but has no
    // address-book entry is tallied here and yet appears in no result.
    std::map<CDestination, CReceivedTally> mapTally;
    for (const auto& item : wallet.mapWallet) {
        const CWalletTx& wtx = item.second;
        if (wtx.IsCoinBase() || wtx.IsCoinStake() || !wtx.IsFinal())
            continue;
        // With the default minimum of 1, pooled transactions (depth 0) are left out; a minimum of
        // 0 lets them in, and they then pull the shown confirmations down to 0.
        const int nDepth = wtx.ChainDepth();
        if (nDepth < nMinDepth)
            continue;
        // The tally goes by output, not by transaction: two outputs of one transaction to the same
        // address are both added. Outputs whose script gives no destination, or one that is not
        // the wallet's, are passed over.
        for (const CTxOut& txout : wtx.vout) {
            CDestination dest;
            if (ScriptToDestination(txout.scriptPubKey, dest) && IsMineDestination(wallet, dest))
                mapTally[dest].Add(txout.nValue, nDepth);
        }
    }

    CJsonArray result;
    std::map<std::string, CReceivedTally> mapAccountTally;
    for (const CAddressBookEntry& entry : ReadAddressBook(wallet)) {
        auto it = mapTally.find(entry.dest);
        // Without includeempty a label appears only if at least one of its addresses has a tally,
        // because this skip comes before the label is put into mapAccountTally.
        if (it == mapTally.end() && !fIncludeEmpty)
            continue;
        const CReceivedTally tally = it != mapTally.end() ? it->second : CReceivedTally();
        if (fByAccounts) {
            // The raw depth is passed on, not ShownConfirmations. An empty address then adds 0 and
            // INT_MAX, which changes nothing: merged with an address at 8 and depth 2, the label
            // stays at 8 and 2. A shown depth of 0 would pull the label down to 0 confirmations.
            mapAccountTally[entry.strLabel].Add(tally.nAmount, tally.nConfirmations);
            continue;
        }
        result.emplace_back(CJsonObject{
            {"address", CBase58Address(entry.dest).ToText()},
            {"account", entry.strLabel},
            {"amount", AmountToJson(tally.nAmount)},
            {"confirmations", tally.ShownConfirmations()},
        });
    }
    // Filled only when fByAccounts is set, so this loop adds nothing to a listing by address.
    for (const auto& account : mapAccountTally) {
        result.emplace_back(CJsonObject{
            {"account", account.first},
            {"amount", AmountToJson(account.second.nAmount)},
            {"confirmations", account.second.ShownConfirmations()},
        });
    }
    return result;
}

namespace {

CJsonValue ListReceivedByAddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 2)
        throw std::runtime_error(
            "listreceivedbyaddress [minconf=1] [includeempty=false]\n"
            "[minconf] is the minimum number of confirmations before payments are included.\n"
            "[includeempty] whether to include addresses that haven't received any payments.\n"
            "Returns an array of objects containing:\n"
            "  \"address\" : receiving address\n"
            "  \"account\" : the account of the receiving address\n"
            "  \"amount\" : total amount received by the address\n"
            "  \"confirmations\" : number of confirmations of the most recent transaction included");
    AssertLockHeld(cs_main);
    return ListReceived(params, false);
}

CJsonValue ListReceivedByAccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 2)
        throw std::runtime_error(
            "listreceivedbyaccount [minconf=1] [includeempty=false]\n"
            "[minconf] is the minimum number of confirmations before payments are included.\n"
            "[includeempty] whether to include accounts that haven't received any payments.\n"
            "Returns an array of objects containing:\n"
            "  \"account\" : the account of the receiving addresses\n"
            "  \"amount\" : total amount received by addresses with this account\n"
            "  \"confirmations\" : number of confirmations of the most recent transaction included");
    AssertLockHeld(cs_main);
    RequireAccountsApi();
    return ListReceived(params, true);
}

CJsonValue ListTransactions(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 3)
        throw std::runtime_error("listtransactions [account] [count=10] [from=0]\n"
                                 "Returns up to [count] most recent transactions skipping the first [from] "
                                 "transactions for account [account].");
    AssertLockHeld(cs_main);
    const std::string strAccount = !params.empty() ? params[0].GetStr() : std::string("*");
    const int nCount = params.size() > 1 ? params[1].GetInt() : 10;
    const int nFrom = params.size() > 2 ? params[2].GetInt() : 0;
    // Both signs are checked before the casts to size_t below, where -1 would turn into a huge
    // count.
    if (nCount < 0)
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Negative count");
    if (nFrom < 0)
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Negative from");
    // Both are 32-bit: their sum is not.
    const size_t nWanted = size_t(nCount) + size_t(nFrom);

    std::vector<CAccountLedgerEntry> entries;
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    const CWallet::OrderedHistory history = wallet.BuildOrderedHistory(entries, strAccount);
    CJsonArray newestFirst;
    // Walks the history backwards from its newest item and stops once enough entries exist. The
    // limit counts entries, not transactions: one transaction can add several or none, so the
    // array can end up longer than nWanted. With a count and a from of 0 the loop does not run and
    // the result is empty.
    for (auto it = history.rbegin(); it != history.rend() && newestFirst.size() < nWanted; ++it) {
        if (const CWalletTx* pwtx = it->second.first)
            ListTransactionsToJson(*pwtx, strAccount, 0, true, newestFirst);
        if (const CAccountLedgerEntry* pentry = it->second.second)
            AccountingEntryToJson(*pentry, strAccount, newestFirst);
    }

    // Cuts out the page and turns it oldest first. With count 2 and from 1, nWanted is 3; of the
    // newest-first entries e5, e4, e3 the range runs from rend() - 3 to before rend() - 1, which
    // gives e3, e4. A from beyond the end makes both bounds equal to the size, so the page is
    // empty. Since nWanted is at least nFrom, nBegin cannot pass nEnd.
    const size_t nBegin = std::min(size_t(nFrom), newestFirst.size());
    const size_t nEnd = std::min(nWanted, newestFirst.size());
    return CJsonArray(newestFirst.rend() - nEnd, newestFirst.rend() - nBegin);
}

// The reference block of listsinceblock's hash: the first block of its
// locator on the best chain; the genesis block for an unknown hash.
const CBlockIndexEntry* SinceBlockReference(const uint256& hash) REQUIRES(cs_main)
{
    // Uses find so that asking for an unknown hash adds no empty entry to mapBlockIndex.
    auto mi = mapBlockIndex.find(hash);
    if (mi == mapBlockIndex.end())
        return pGenesisEntry;
    return CChainLocator(mi->second).FindBestChainEntry();
}

CJsonValue ListSinceBlock(const CJsonArray& params, bool fHelp)
{
    if (fHelp)
        throw std::runtime_error("listsinceblock [blockhash] [target-confirmations]\n"
                                 "Get all transactions in blocks since block [blockhash], or all transactions if "
                                 "omitted");
    AssertLockHeld(cs_main);
    int nTarget = 1;
    // -1 stands for no limit and selects every wallet transaction. It cannot be mistaken for a
    // computed limit, which is at least 1 for a reference block no higher than the best one.
    int nDepthLimit = -1;
    if (!params.empty()) {
        const CBlockIndexEntry* pindexReference = SinceBlockReference(uint256(params[0].GetStr()));
        if (params.size() > 1) {
            nTarget = params[1].GetInt();
            if (nTarget < 1)
                throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter");
        }
        // The limit is the depth of the reference block itself. With the best block at 100 and the
        // reference at 97 it is 4, so blocks 98 to 100, at depths 3 to 1, pass the strict
        // comparison below and block 97 does not. Transactions outside the best chain have a depth
        // of 0 or -1 and pass as well.
        if (pindexReference)
            nDepthLimit = nBestHeight - pindexReference->nHeight + 1;
    }

    const CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    CJsonArray transactions;
    for (const auto& item : wallet.mapWallet) {
        const CWalletTx& wtx = item.second;
        if (nDepthLimit == -1 || wtx.ChainDepth() < nDepthLimit)
            ListTransactionsToJson(wtx, "*", 0, true, transactions);
    }

    uint256 hashLast;
    if (nTarget == 1) {
        hashLast = hashBestChain;
    } else {
        // Finds the block that has exactly nTarget confirmations: with the best block at 100 and a
        // target of 6 that is height 95. A target greater than the chain's length gives a negative
        // height, no block matches, and hashLast keeps its initial value. The target affects only
        // "lastblock", not which transactions are listed.
        const int64_t nLastHeight = int64_t(nBestHeight) + 1 - nTarget;
        for (const CBlockIndexEntry* pindex = pBestEntry; pindex; pindex = pindex->pprev) {
            if (pindex->nHeight <= nLastHeight) {
                hashLast = pindex->GetBlockHash();
                break;
            }
        }
    }
    return CJsonObject{{"transactions", transactions}, {"lastblock", hashLast.ToHex()}};
}

CJsonValue GetTransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("gettransaction <txid>\n"
                                 "Get detailed information about <txid>");
    AssertLockHeld(cs_main);
    const uint256 hash(params[0].GetStr());
    const CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    CJsonObject result;

    // The wallet's own record is preferred, since it can give amount, fee and details. Only a
    // transaction the wallet does not hold goes on to the general lookup below, which yields the
    // chain members alone.
    if (const CWalletTx* pwtx = FindWalletTx(wallet, hash)) {
        const CWalletTx& wtx = *pwtx;
        TxToJson(wtx, uint256(), result);
        const int64_t nCredit = wtx.GetCredit();
        const int64_t nDebit = wtx.GetDebit();
        // An own payment's fee, negative like the amount.
        const int64_t nFee = nDebit > 0 ? wtx.GetValueOut() - nDebit : 0;
        // The fee is taken out of the net change, so "amount" is what went to others. With a debit
        // of 100, a credit of 39 from change and outputs of 99 in total, nFee is -1 and the amount
        // is 39 - 100 + 1 = -60.
        result.emplace_back("amount", AmountToJson(nCredit - nDebit - nFee));
        if (nDebit > 0)
            result.emplace_back("fee", AmountToJson(nFee));
        WalletTxToJson(wtx, result);
        CJsonArray details;
        // The short form is enough here: WalletTxToJson has already put the members that hold for
        // the whole transaction into result.
        ListTransactionsToJson(wtx, "*", 0, false, details);
        result.emplace_back("details", details);
        return result;
    }

    CTransaction tx;
    uint256 hashBlock;
    if (!LookupTransaction(hash, tx, hashBlock))
        throw MakeRpcError(RPC_INVALID_ITEM, "No information available about transaction");
    TxToJson(tx, uint256(), result);
    if (hashBlock == 0) {
        result.emplace_back("confirmations", 0);
        return result;
    }
    result.emplace_back("blockhash", hashBlock.ToHex());
    auto bi = mapBlockIndex.find(hashBlock);
    if (bi != mapBlockIndex.end() && bi->second) {
        const CBlockIndexEntry* pindex = bi->second;
        // The block's own height counts as one confirmation: block 98 under a best block at 100
        // gives 3. A block off the main chain gives 0, and one that is missing from the index
        // leaves the member out while "blockhash" stays.
        result.emplace_back("confirmations", pindex->IsInMainChain() ? nBestHeight - pindex->nHeight + 1 : 0);
    }
    return result;
}

// Any parameters are ignored.
CJsonValue ListAddressGroupings(const CJsonArray&, bool fHelp)
{
    if (fHelp)
        throw std::runtime_error("listaddressgroupings\n"
                                 "Lists groups of addresses which have had their common ownership\n"
                                 "made public by common use as inputs or as the resulting change\n"
                                 "in past transactions");
    AssertLockHeld(cs_main);
    const CWallet& wallet = MainWallet();
    // Takes cs_wallet itself, where the other listings here assert that it is already held.
    // Balances and groups are read under the same hold, so they describe one state of the wallet.
    LOCK(wallet.cs_wallet);
    const std::map<CDestination, int64_t> mapBalances = wallet.SumBalancesByAddress();
    CJsonArray groups;
    for (const std::set<CDestination>& grouping : wallet.GroupLinkedAddresses()) {
        CJsonArray group;
        for (const CDestination& dest : grouping) {
            auto bi = mapBalances.find(dest);
            // Addresses are arrays, not objects, so position carries the meaning: address, amount,
            // then the label only if there is one. An address without a balance entry shows 0.
            CJsonArray address{CBase58Address(dest).ToText(), AmountToJson(bi != mapBalances.end() ? bi->second : 0)};
            std::string strLabel;
            if (FindAddressLabel(wallet, dest, strLabel))
                address.emplace_back(strLabel);
            group.emplace_back(address);
        }
        groups.emplace_back(group);
    }
    return groups;
}

}  // namespace

std::vector<CRpcNamedHandler> WalletListingRpcHandlers()
{
    // Each name is also the first word of its handler's usage text, so a renamed command has to
    // change in both places.
    return {
        {"listreceivedbyaddress", ListReceivedByAddress},
        {"listreceivedbyaccount", ListReceivedByAccount},
        {"listtransactions", ListTransactions},
        {"listsinceblock", ListSinceBlock},
        {"gettransaction", GetTransaction},
        {"listaddressgroupings", ListAddressGroupings},
    };
}
