// Transactions and output scripts as JSON objects, shared by the replies of
// the block, transaction and raw-transaction commands. Both builders append
// their members, in a fixed order, to an object the caller owns, and change
// no state; a repeated name is kept.
#ifndef QUORVELLA_RPC_TXJSON_H
#define QUORVELLA_RPC_TXJSON_H

#include "common/chainlock.h"
#include "rpc/json.h"
#include "support/uint256.h"

class CScript;
class CTransaction;

// "asm", with fIncludeHex "hex", then for a standard script "reqSigs",
// "type" and "addresses" (one address per destination, a key id per public
// key of a multisig script), for any other script only "type":
// "nonstandard".
void ScriptPubKeyToJson(const CScript& scriptPubKey, CJsonObject& out, bool fIncludeHex);

// "txid", "version", "time", "locktime", "vin", "vout"; then, when hashBlock
// is not zero, "blockhash" and, for an indexed block, its depth:
// "confirmations", "time" (the block's) and "blocktime" on the best chain,
// "confirmations" 0 off it. The unsigned 32-bit fields read 0 to 2^32 - 1.
void TxToJson(const CTransaction& tx, const uint256& hashBlock, CJsonObject& out) REQUIRES(cs_main);

#endif  // QUORVELLA_RPC_TXJSON_H
