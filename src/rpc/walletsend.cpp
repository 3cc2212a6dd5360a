/*
 * Carries out the commands that send coins from the wallet. Each one checks its addresses and
 * amounts and notes the comments in a fresh CWalletTx before it looks at the wallet's lock and
 * funds, so a malformed request fails before the wallet is asked for anything. SendToAddress and
 * SendFrom pass a single payment to SendOne, while SendMany collects recipients and runs the build
 * and commit steps itself. SendFrom and SendMany also name a sending account and require its
 * balance to cover the amount.
 */
#include "rpc/walletsend.h"

#include "common/base58.h"
#include "primitives/amount.h"
#include "primitives/script.h"
#include "rpc/jsonrpc.h"
#include "rpc/params.h"
#include "rpc/wallethelpers.h"
#include "wallet/keypool.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// A valid address of the current network, else -5 with the message.
CBase58Address RecipientParam(const std::string& strAddress, const std::string& strMessage)
{
    const CBase58Address address(strAddress);
    if (!address.IsValid())
        throw MakeRpcError(RPC_INVALID_ITEM, strMessage);
    return address;
}

// Stores the comment parameter at position n under the key, unless it is
// absent, null or empty.
void StoreComment(const CJsonArray& params, size_t n, const char* pszKey, CWalletTx& wtx)
{
    // The length is tested before the element is read, so callers can name optional positions
    // without checking the count themselves. A null lets a caller skip "comment" and still give
    // "to".
    if (params.size() <= n || params[n].IsNull())
        return;
    const std::string& strComment = params[n].GetStr();
    if (!strComment.empty())
        wtx.mapAttributes[pszKey] = strComment;
}

// The wallet's send of one payment: its id, or -4 with the wallet's reason.
std::string SendOne(const CDestination& dest, int64_t nAmount, CWalletTx& wtx)
{
    // An empty string from the wallet means success. The id is read from wtx only after that,
    // since wtx is the object handed to the wallet for this send.
    const std::string strError = MainWallet().SendToDestination(dest, nAmount, wtx, false);
    if (!strError.empty())
        throw MakeRpcError(RPC_WALLET_FAILURE, strError);
    return wtx.GetHash().ToHex();
}

// -6 unless the account's balance at minconf covers the amount.
void RequireAccountFunds(const std::string& strAccount, int nMinDepth, int64_t nAmount) REQUIRES(cs_main)
{
    // A balance equal to the amount passes. The fee is not part of this comparison.
    if (GetAccountBalance(strAccount, nMinDepth) < nAmount)
        throw MakeRpcError(RPC_NOT_ENOUGH_FUNDS, "Account has insufficient funds");
}

CJsonValue SendToAddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 2 || params.size() > 4)
        throw std::runtime_error("sendtoaddress <Vantimeraddress> <amount> [comment] [comment-to]\n"
                                 "<amount> is a real and is rounded to the nearest 0.000001" +
                                 HelpRequiringPassphrase());
    const CBase58Address address = RecipientParam(params[0].GetStr(), "Invalid Quorvella address");
    const int64_t nAmount = AmountFromJson(params[1]);
    CWalletTx wtx;
    StoreComment(params, 2, "comment", wtx);
    StoreComment(params, 3, "to", wtx);
    // The staking-only state is the wallet's own send to refuse.
    if (MainWallet().IsLocked())
        throw MakeRpcError(RPC_UNLOCK_NEEDED, "Error: Please enter the wallet passphrase with walletpassphrase first.");
    return SendOne(address.Destination(), nAmount, wtx);
}

CJsonValue SendFrom(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 3 || params.size() > 6)
        throw std::runtime_error(
            "sendfrom <fromaccount> <toVantimeraddress> <amount> [minconf=1] [comment] [comment-to]\n"
            "<amount> is a real and is rounded to the nearest 0.000001" +
            HelpRequiringPassphrase());
    AssertLockHeld(cs_main);
    const std::string strAccount = AccountFromJson(params[0]);
    const CBase58Address address = RecipientParam(params[1].GetStr(), "Invalid Quorvella address");
    const int64_t nAmount = AmountFromJson(params[2]);
    const int nMinDepth = params.size() > 3 ? params[3].GetInt() : 1;
    CWalletTx wtx;
    wtx.strSendingAccount = strAccount;
    StoreComment(params, 4, "comment", wtx);
    StoreComment(params, 5, "to", wtx);
    // The lock state is checked before the account's balance, so a locked wallet is reported as
    // such even when the funds would not suffice either.
    EnsureWalletUnlocked();
    RequireAccountFunds(strAccount, nMinDepth, nAmount);
    return SendOne(address.Destination(), nAmount, wtx);
}

CJsonValue SendMany(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 2 || params.size() > 4)
        throw std::runtime_error("sendmany <fromaccount> {address:amount,...} [minconf=1] [comment]\n"
                                 "amounts are double-precision floating point numbers" +
                                 HelpRequiringPassphrase());
    AssertLockHeld(cs_main);
    const std::string strAccount = AccountFromJson(params[0]);
    const CJsonObject sendTo = params[1].GetObj();
    const int nMinDepth = params.size() > 2 ? params[2].GetInt() : 1;
    CWalletTx wtx;
    wtx.strSendingAccount = strAccount;
    StoreComment(params, 3, "comment", wtx);

    // Each member whole (address, repetition, amount) before the next.
    std::set<CDestination> setSeen;
    CWallet::RecipientList vecSend;
    int64_t nTotal = 0;
    for (const CJsonMember& member : sendTo) {
        const CBase58Address address = RecipientParam(member.first, "Invalid Quorvella address: " + member.first);
        // Repetition is judged by destination, not by the text of the member name. insert returns
        // false in second when the destination is already in the set, which rejects the whole
        // request before anything is built.
        if (!setSeen.insert(address.Destination()).second)
            throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter, duplicated address: " + member.first);
        CScript scriptPubKey;
        scriptPubKey.AssignDestination(address.Destination());
        const int64_t nAmount = AmountFromJson(member.second);
        // A total beyond the money range is one no balance covers.
        if (!AddMoney(nTotal, nAmount))
            nTotal = MAX_MONEY + 1;
        vecSend.emplace_back(scriptPubKey, nAmount);
    }

    EnsureWalletUnlocked();
    RequireAccountFunds(strAccount, nMinDepth, nTotal);

    CWallet& wallet = MainWallet();
    // The same reserve key goes to BuildTransaction and then to CommitTransaction, so it has to
    // live until both are done.
    CReserveKey reservekey(&wallet);
    int64_t nFeeRequired = 0;
    if (!wallet.BuildTransaction(vecSend, wtx, reservekey, nFeeRequired)) {
        // nFeeRequired, passed to the build, helps to tell the two failures apart. With a total of
        // 10, a fee of 1 and a trusted balance of 10, 11 exceeds 10 and the funds are reported as
        // insufficient; with a balance of 20 the cause lies elsewhere and the general error is
        // given.
        if (nTotal + nFeeRequired > wallet.SumTrustedBalance())
            throw MakeRpcError(RPC_NOT_ENOUGH_FUNDS, "Insufficient funds");
        throw MakeRpcError(RPC_WALLET_FAILURE, "Transaction creation failed");
    }
    // A built transaction is not yet sent: the id is returned only when the commit has succeeded
    // as well.
    if (!wallet.CommitTransaction(wtx, reservekey))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Transaction commit failed");
    return wtx.GetHash().ToHex();
}

}  // namespace

std::vector<CRpcNamedHandler> WalletSendRpcHandlers()
{
    // As in the usage texts, these names are what the caller types; a change here needs the same
    // change there.
    return {
        {"sendtoaddress", SendToAddress},
        {"sendfrom", SendFrom},
        {"sendmany", SendMany},
    };
}
