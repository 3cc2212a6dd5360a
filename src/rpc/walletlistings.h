// The commands that list what the wallet received and did and describe its
// transactions: listreceivedbyaddress, listreceivedbyaccount,
// listtransactions (paged from the newest back), listsinceblock,
// gettransaction and listaddressgroupings.
#ifndef QUORVELLA_RPC_WALLETLISTINGS_H
#define QUORVELLA_RPC_WALLETLISTINGS_H

#include "common/chainlock.h"
#include "rpc/commandtable.h"

#include <vector>

// The received totals of listreceivedbyaddress ([minconf=1]
// [includeempty=false]): one entry per address-book entry, or with
// fByAccounts one per label, summed over its addresses, in label order.
// Coin generations and coinstakes are not counted.
CJsonValue ListReceived(const CJsonArray& params, bool fByAccounts) REQUIRES(cs_main);

std::vector<CRpcNamedHandler> WalletListingRpcHandlers();

#endif  // QUORVELLA_RPC_WALLETLISTINGS_H
