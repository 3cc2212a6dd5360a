/*
 * Turns wallet transactions and accounting entries into the JSON that the listing commands return.
 * ListTransactionsToJson is the hub: it walks the rows WalletTxRows derives from one transaction
 * and builds an object per row, taking the address from AddDestinationToJson, the category from
 * CategoryOf and, for long entries, the chain and time members from WalletTxToJson.
 * AccountingEntryToJson covers the moves between accounts. Members are appended in the order of
 * the code, so moving a line changes the order of the output.
 */
#include "rpc/walletjson.h"

#include "chain/blockindex.h"
#include "common/base58.h"
#include "rpc/params.h"
#include "support/assert.h"
#include "wallet/accountentry.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"
#include "wallet/wallettx.h"

#include <utility>

void AddDestinationToJson(CJsonObject& out, const CDestination& dest)
{
    CBase58Address address;
    if (AddressFromDestination(address, dest))
        out.emplace_back("address", address.ToText());
}

void WalletTxToJson(const CWalletTx& wtx, CJsonObject& out)
{
    const CBlockIndexEntry* pindex = nullptr;
    const int nDepth = wtx.ChainDepth(pindex);
    out.emplace_back("confirmations", nDepth);
    if (wtx.IsCoinBase() || wtx.IsCoinStake())
        out.emplace_back("generated", true);
    // ChainDepth receives pindex to fill in, and only a positive depth is taken to mean that it
    // points to a block. Depths 0 and -1 skip these members, so pindex is not dereferenced for
    // them.
    if (nDepth > 0) {
        out.emplace_back("blockhash", wtx.hashBlock.ToHex());
        out.emplace_back("blockindex", wtx.nIndexInBlock);
        out.emplace_back("blocktime", pindex->GetBlockTime());
    }
    out.emplace_back("txid", wtx.GetHash().ToHex());
    out.emplace_back("time", int64_t(wtx.GetEffectiveTime()));
    out.emplace_back("timereceived", wtx.nReceivedTime);
    for (const auto& attribute : wtx.mapAttributes)
        out.emplace_back(attribute.first, attribute.second);
}

namespace {

const char* CategoryOf(WalletTxRowKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a new row
    // kind that has no name here.
    switch (kind) {
    case WalletTxRowKind::Send:
        return "send";
    case WalletTxRowKind::Receive:
        return "receive";
    case WalletTxRowKind::Generate:
        return "generate";
    case WalletTxRowKind::Immature:
        return "immature";
    case WalletTxRowKind::Orphan:
        return "orphan";
    }
    ALWAYS_ASSERT(false);
    return "";
}

}  // namespace

void ListTransactionsToJson(const CWalletTx& wtx, const std::string& strAccount, int nMinDepth, bool fLong,
                            CJsonArray& out)
{
    const CWallet& wallet = *wtx.pwallet;
    AssertLockHeld(wallet.cs_wallet);
    for (const CWalletTxRow& row : WalletTxRows(wallet, wtx, strAccount, nMinDepth)) {
        CJsonObject entry{{"account", row.strAccount}};
        AddDestinationToJson(entry, row.dest);
        entry.emplace_back("category", CategoryOf(row.kind));
        entry.emplace_back("amount", AmountToJson(row.nAmount));
        // The sign is turned for the output: a row fee of 5 units is written as -5. Rows of other
        // kinds get no fee member.
        if (row.kind == WalletTxRowKind::Send)
            entry.emplace_back("fee", AmountToJson(-row.nFee));
        if (fLong)
            WalletTxToJson(wtx, entry);
        out.emplace_back(std::move(entry));
    }
}

void AccountingEntryToJson(const CAccountLedgerEntry& entry, const std::string& strAccount, CJsonArray& out)
{
    if (strAccount != "*" && strAccount != entry.strAccountName)
        return;
    out.emplace_back(CJsonObject{
        {"account", entry.strAccountName},
        {"category", "move"},
        {"time", entry.nEntryTime},
        {"amount", AmountToJson(entry.nAmount)},
        {"otheraccount", entry.strCounterpartAccount},
        {"comment", entry.strMemo},
    });
}
