/*
 * Serves the account commands from three sources: the address book's labels, the wallet's
 * transactions and the accounting entries in the wallet database. An account is no more than a
 * label, so its balance is worked out on request, and a move writes a pair of entries that
 * listaccounts later adds in. The handlers assert the wallet lock rather than take it, and the two
 * that count confirmations assert cs_main as well, so the caller must hold these locks beforehand.
 */
#include "rpc/walletaccounts.h"

#include "chain/main.h"
#include "common/base58.h"
#include "rpc/jsonrpc.h"
#include "rpc/params.h"
#include "rpc/wallethelpers.h"
#include "script/destination.h"
#include "support/clock.h"
#include "wallet/accountentry.h"
#include "wallet/ismine.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletread.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every address-book destination labelled exactly with the account.
std::set<CDestination> AddressesOfAccount(const CWallet& wallet, const std::string& strAccount)
    REQUIRES(wallet.cs_wallet)
{
    // The set drops repeats and lets GetReceivedByAccount test an output with one lookup.
    const std::vector<CDestination> vAddresses = AddressesWithLabel(wallet, strAccount);
    return std::set<CDestination>(vAddresses.begin(), vAddresses.end());
}

CJsonValue ListAccounts(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("listaccounts [minconf=1]\n"
                                 "Returns Object that has account names as keys, account balances as values.");
    AssertLockHeld(cs_main);
    RequireAccountsApi();
    const int nMinDepth = !params.empty() ? params[0].GetInt() : 1;
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);

    std::map<std::string, int64_t> mapBalances;
    // The wallet's own addresses seed their labels with zero, so an account that has seen no
    // transaction is still listed.
    for (const CAddressBookEntry& entry : ReadAddressBook(wallet)) {
        if (entry.fMine)
            mapBalances[entry.strLabel] = 0;
    }
    for (const auto& item : wallet.mapWallet) {
        const CWalletTx& wtx = item.second;
        const int nDepth = wtx.ChainDepth();
        // A transaction of negative depth counts neither as spent nor as received.
        if (nDepth < 0)
            continue;
        DestinationAmounts listReceived, listSent;
        int64_t nFee;
        std::string strSentAccount;
        wtx.GetAmounts(listReceived, listSent, nFee, strSentAccount);
        // Debits count at once, credits only from nMinDepth on. With minconf 1, 10 received at
        // depth 3 and a payment of 4 with a fee of 1 at depth 0 give 10 - 4 - 1 = 5. The reference
        // stays valid while other accounts are inserted because std::map does not move its
        // elements.
        int64_t& nSentBalance = mapBalances[strSentAccount];
        nSentBalance -= nFee;
        for (const auto& sent : listSent)
            nSentBalance -= sent.second;
        // Outputs that have yet to mature are left out of the credits even when the depth is
        // enough.
        if (nDepth < nMinDepth || wtx.BlocksToMaturity() != 0)
            continue;
        for (const auto& received : listReceived)
            mapBalances[AddressLabel(wallet, received.first)] += received.second;
    }
    // Entries written by move have no confirmations, so minconf does not apply to them. Each such
    // pair sums to zero: it shifts balances between accounts and leaves their total alone.
    for (const auto& ledger : CWalletDB(wallet.strFileName).SumAccountCreditDebitOfAll())
        mapBalances[ledger.first] += ledger.second;

    CJsonObject result;
    for (const auto& balance : mapBalances)
        result.emplace_back(balance.first, AmountToJson(balance.second));
    return result;
}

CJsonValue GetReceivedByAccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("getreceivedbyaccount <account> [minconf=1]\n"
                                 "Returns the total amount received by addresses with <account> in transactions "
                                 "with at least [minconf] confirmations.");
    AssertLockHeld(cs_main);
    RequireAccountsApi();
    const int nMinDepth = params.size() > 1 ? params[1].GetInt() : 1;
    const std::string strAccount = AccountFromJson(params[0]);
    const CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    const std::set<CDestination> setAddresses = AddressesOfAccount(wallet, strAccount);

    // The address book can hold addresses that are not the wallet's under the same label, so an
    // output must both belong to the wallet and pay a labelled address. A script that yields no
    // destination is not counted.
    const int64_t nAmount = SumReceived(nMinDepth, [&](const CTxOut& txout) {
        CDestination dest;
        return ScriptToDestination(txout.scriptPubKey, dest) && IsMineDestination(wallet, dest) &&
               setAddresses.count(dest) != 0;
    });
    return AmountToJson(nAmount);
}

CJsonValue GetAccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getaccount <Vantimeraddress>\n"
                                 "Returns the account associated with the given address.");
    const CBase58Address address(params[0].GetStr());
    if (!address.IsValid())
        throw MakeRpcError(RPC_INVALID_ITEM, "Invalid Quorvella address");
    const CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    return AddressLabel(wallet, address.Destination());
}

CJsonValue Move(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 3 || params.size() > 5)
        throw std::runtime_error("move <fromaccount> <toaccount> <amount> [minconf=1] [comment]\n"
                                 "Move from one account in your wallet to another.");
    RequireAccountsApi();
    const std::string strFrom = AccountFromJson(params[0]);
    const std::string strTo = AccountFromJson(params[1]);
    const int64_t nAmount = AmountFromJson(params[2]);
    if (params.size() > 3)
        params[3].GetInt();  // read for its type only
    const std::string strComment = params.size() > 4 ? params[4].GetStr() : std::string();

    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    CWalletDB walletdb(wallet.strFileName);
    if (!walletdb.TxnBegin())
        throw MakeRpcError(RPC_DATABASE_FAILURE, "database error");
    // Read once, so that both entries carry the same time.
    const int64_t nNow = NetworkTime();
    // Called twice with the sign and the names swapped: moving 5 from "a" to "b" writes -5 for "a"
    // naming "b", then +5 for "b" naming "a". NextOrderPosition gets the same database handle, so
    // its write goes through the handle that has the transaction open.
    const auto write = [&](const std::string& strAccount, int64_t nEntryAmount, const std::string& strOther)
                           REQUIRES(wallet.cs_wallet) {
        CAccountLedgerEntry entry;
        entry.strAccountName = strAccount;
        entry.nAmount = nEntryAmount;
        entry.nEntryTime = nNow;
        entry.strCounterpartAccount = strOther;
        entry.strMemo = strComment;
        entry.nOrderPosition = wallet.NextOrderPosition(&walletdb);
        return walletdb.WriteAccountLedgerEntry(entry);
    };
    // Both entries or neither: a refused write aborts the pair (the handle
    // aborts its open transaction when it closes).
    const bool fWritten = write(strFrom, -nAmount, strTo) && write(strTo, nAmount, strFrom);
    // Neither entry is stored until the commit succeeds, so a failed commit is reported just like
    // a refused write.
    if (!fWritten || !walletdb.TxnCommit())
        throw MakeRpcError(RPC_DATABASE_FAILURE, "database error");
    return true;
}

}  // namespace

std::vector<CRpcNamedHandler> WalletAccountRpcHandlers()
{
    return {
        {"listaccounts", ListAccounts},
        {"getreceivedbyaccount", GetReceivedByAccount},
        {"getaccount", GetAccount},
        {"move", Move},
    };
}
