/*
 * Turns a transaction or an output script into members of a JSON object for the RPC replies.
 * TxToJson writes the transaction's own fields, then its inputs and outputs, calling
 * ScriptPubKeyToJson once per output, and last looks the block up in mapBlockIndex to add what
 * depends on the chain. That last part reads the index and nBestHeight, which is why the caller
 * must hold cs_main.
 */
#include "rpc/txjson.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "common/base58.h"
#include "primitives/script.h"
#include "primitives/transaction.h"
#include "rpc/params.h"
#include "script/destination.h"

#include <vector>

void ScriptPubKeyToJson(const CScript& scriptPubKey, CJsonObject& out, bool fIncludeHex)
{
    out.emplace_back("asm", scriptPubKey.ToString());
    if (fIncludeHex)
        out.emplace_back("hex", BytesToHex(scriptPubKey));

    ScriptTemplateType type;
    std::vector<CDestination> vDest;
    int nRequired;
    // The three results are read only after a true return, so the failure branch names
    // TEMPLATE_NONSTANDARD itself. A 1-of-2 multisig script gives "reqSigs" 1 and two addresses.
    if (!ScriptToDestinations(scriptPubKey, type, vDest, nRequired)) {
        out.emplace_back("type", OutputTypeName(TEMPLATE_NONSTANDARD));
        return;
    }
    out.emplace_back("reqSigs", nRequired);
    out.emplace_back("type", OutputTypeName(type));
    CJsonArray vAddresses;
    for (const CDestination& dest : vDest)
        vAddresses.emplace_back(CBase58Address(dest).ToText());
    out.emplace_back("addresses", std::move(vAddresses));
}

void TxToJson(const CTransaction& tx, const uint256& hashBlock, CJsonObject& out)
{
    out.emplace_back("txid", tx.GetHash().ToHex());
    out.emplace_back("version", tx.nVersion);
    out.emplace_back("time", tx.nTime);
    out.emplace_back("locktime", tx.nLockTime);

    CJsonArray vin;
    for (const CTxIn& txin : tx.vin) {
        CJsonObject in;
        // A coinbase input spends no earlier output, so its scriptSig is shown as plain hex,
        // without a txid or vout.
        if (tx.IsCoinBase()) {
            in.emplace_back("coinbase", BytesToHex(txin.scriptSig));
        } else {
            in.emplace_back("txid", txin.prevout.hash.ToHex());
            in.emplace_back("vout", txin.prevout.n);
            in.emplace_back("scriptSig", CJsonObject{{"asm", txin.scriptSig.ToString()},
                                                     {"hex", BytesToHex(txin.scriptSig)}});
        }
        in.emplace_back("sequence", txin.nSequence);
        vin.emplace_back(std::move(in));
    }
    out.emplace_back("vin", std::move(vin));

    CJsonArray vout;
    for (size_t i = 0; i < tx.vout.size(); i++) {
        CJsonObject output{{"value", AmountToJson(tx.vout[i].nValue)}, {"n", uint32_t(i)}};
        CJsonObject script;
        ScriptPubKeyToJson(tx.vout[i].scriptPubKey, script, false);
        output.emplace_back("scriptPubKey", std::move(script));
        vout.emplace_back(std::move(output));
    }
    out.emplace_back("vout", std::move(vout));

    if (hashBlock == 0)
        return;
    out.emplace_back("blockhash", hashBlock.ToHex());
    auto mi = mapBlockIndex.find(hashBlock);
    // A hash missing from the index leaves the reply with "blockhash" but no depth.
    if (mi == mapBlockIndex.end() || !mi->second)
        return;
    const CBlockIndexEntry* pentry = mi->second;
    if (pentry->IsInMainChain()) {
        // The block itself counts as one: with the best height at 100, a block at height 98 gives
        // 100 - 98 + 1 = 3.
        out.emplace_back("confirmations", nBestHeight - pentry->nHeight + 1);
        out.emplace_back("time", pentry->nTime);
        out.emplace_back("blocktime", pentry->nTime);
    } else {
        out.emplace_back("confirmations", 0);
    }
}
