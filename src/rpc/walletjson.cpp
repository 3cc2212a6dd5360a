#include "rpc/walletjson.h"

#include "chain/blockindex.h"
#include "common/base58.h"
#include "rpc/params.h"
#include "wallet/accountentry.h"
#include "wallet/wallet.h"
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

void ListTransactionsToJson(const CWalletTx& wtx, const std::string& strAccount, int nMinDepth, bool fLong,
                            CJsonArray& out)
{
    DestinationAmounts listReceived, listSent;
    int64_t nFee;
    std::string strSentAccount;
    wtx.GetAmounts(listReceived, listSent, nFee, strSentAccount);
    const bool fAllAccounts = strAccount == "*";

    if (!wtx.IsCoinStake() && (fAllAccounts || strAccount == strSentAccount)) {
        for (const auto& sent : listSent) {
            CJsonObject entry{{"account", strSentAccount}};
            AddDestinationToJson(entry, sent.first);
            entry.emplace_back("category", "send");
            entry.emplace_back("amount", AmountToJson(-sent.second));
            entry.emplace_back("fee", AmountToJson(-nFee));
            if (fLong)
                WalletTxToJson(wtx, entry);
            out.emplace_back(std::move(entry));
        }
    }

    const int nDepth = wtx.ChainDepth();
    if (listReceived.empty() || nDepth < nMinDepth)
        return;
    const bool fGenerated = wtx.IsCoinBase() || wtx.IsCoinStake();
    const char* pszCategory = !fGenerated                 ? "receive"
                              : nDepth <= 0               ? "orphan"
                              : wtx.BlocksToMaturity() <= 0 ? "generate"
                                                          : "immature";
    AssertLockHeld(wtx.pwallet->cs_wallet);
    for (const auto& received : listReceived) {
        auto mi = wtx.pwallet->mapAddressBook.find(received.first);
        const std::string strLabel = mi != wtx.pwallet->mapAddressBook.end() ? mi->second : std::string();
        if (!fAllAccounts && strAccount != strLabel)
            continue;
        CJsonObject entry{{"account", strLabel}};
        AddDestinationToJson(entry, received.first);
        entry.emplace_back("category", pszCategory);
        // A coinstake's one entry is the stake's net gain.
        entry.emplace_back("amount", AmountToJson(wtx.IsCoinStake() ? -nFee : received.second));
        if (fLong)
            WalletTxToJson(wtx, entry);
        out.emplace_back(std::move(entry));
        if (wtx.IsCoinStake())
            break;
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
