// Wallet transactions, their listing entries and accounting entries as
// JSON, shared by the listing and transaction query commands. Each builder
// appends to an object or array the caller owns and changes no state; the
// callers hold cs_main and the wallet's cs_wallet.
#ifndef QUORVELLA_RPC_WALLETJSON_H
#define QUORVELLA_RPC_WALLETJSON_H

#include "common/chainlock.h"
#include "crypto/keyid.h"
#include "rpc/json.h"

#include <string>

class CAccountLedgerEntry;
class CWalletTx;

// "address": the address of a key id or script id; nothing for no
// destination.
void AddDestinationToJson(CJsonObject& out, const CDestination& dest);

// "confirmations" (-1: neither in the best chain nor pooled), "generated"
// (only for a coin generation or coinstake), "blockhash", "blockindex" and
// "blocktime" (only when in the best chain), "txid", "time",
// "timereceived", then the transaction's attributes in key order.
void WalletTxToJson(const CWalletTx& wtx, CJsonObject& out) REQUIRES(cs_main);

// The listing entries of one wallet transaction for the account ("*": every
// account): its sends ("send", unless a coinstake, when the account sent
// it), then, at least nMinDepth deep, its receipts by address-book label
// ("receive", "generate", "immature" or "orphan"; a coinstake gives one
// entry of its net gain). With fLong each entry ends with WalletTxToJson's
// members.
void ListTransactionsToJson(const CWalletTx& wtx, const std::string& strAccount, int nMinDepth, bool fLong,
                            CJsonArray& out) REQUIRES(cs_main);

// The "move" entry of an accounting entry when it is of the account ("*":
// every account).
void AccountingEntryToJson(const CAccountLedgerEntry& entry, const std::string& strAccount, CJsonArray& out);

#endif  // QUORVELLA_RPC_WALLETJSON_H
