/*
 * Implements the raw transaction commands, which pass transactions between them as the hex text
 * made by TxToRawHex. A handler throws its usage text on a help request or a wrong parameter
 * count. A transaction built by RpcCreateRawTransaction has empty input scripts;
 * RpcSignRawTransaction fills them from previous output scripts and keys, and
 * RpcSendRawTransaction submits and announces the result. Handlers that assert cs_main rely on the
 * caller to hold it, and the wallet listing needs the wallet's lock as well.
 */
#include "rpc/rawtransactions.h"

#include "chain/anchoredtx.h"
#include "chain/fetchedinputs.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/base58.h"
#include "crypto/hash.h"
#include "net/relaycache.h"
#include "node/nodestate.h"
#include "primitives/script.h"
#include "rpc/jsonrpc.h"
#include "rpc/params.h"
#include "rpc/txjson.h"
#include "rpc/walletdump.h"
#include "rpc/wallethelpers.h"
#include "script/destination.h"
#include "script/interpreter.h"
#include "script/sign.h"
#include "support/clock.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "support/uint256.h"
#include "support/util.h"
#include "wallet/attachedwallets.h"
#include "wallet/keystore.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"

#include <map>
#include <set>
#include <stdexcept>

std::string TxToRawHex(const CTransaction& tx)
{
    // The same stream type and protocol number as in ReadRawHex, so that hex written here can be
    // read back.
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << tx;
    return BytesToHex(ss.begin(), ss.end());
}

namespace {

// A valid address of this network, else -5 "Invalid Quorvella address: "
// and the text; -8 "Invalid parameter, duplicated address: " and the text
// when setSeen already has it.
CBase58Address NewAddressParam(const std::string& strAddress, std::set<CBase58Address>& setSeen)
{
    CBase58Address address(strAddress);
    if (!address.IsValid())
        throw MakeRpcError(RPC_INVALID_ITEM, "Invalid Quorvella address: " + strAddress);
    // The insertion reports whether the address was new, so one set kept through a caller's loop
    // finds repeats within that command.
    if (!setSeen.insert(address).second)
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter, duplicated address: " + strAddress);
    return address;
}

}  // namespace

// Inputs are checked for their form and not looked up, so one may name a transaction the node does
// not know. The outputs are not compared with what the inputs hold.
CJsonValue RpcCreateRawTransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 2)
        throw std::runtime_error(
            "createrawtransaction [{\"txid\":txid,\"vout\":n},...] {address:amount,...}\n"
            "Create a transaction spending given inputs\n"
            "(array of objects containing transaction id and output number),\n"
            "sending to given address(es).\n"
            "Returns hex-encoded raw transaction.\n"
            "Note that the transaction's inputs are not signed, and\n"
            "it is not stored in the wallet or transmitted to the network.");
    CheckRpcParamTypes(params, {JSON_ARRAY, JSON_OBJ});

    CTransaction tx;
    tx.nVersion = 1;
    tx.nTime = static_cast<uint32_t>(NetworkTime());
    tx.nLockTime = 0;
    for (const CJsonValue& input : params[0].GetArray()) {
        const CJsonObject& obj = input.GetObj();
        const CJsonValue& txid = FindJsonMember(obj, "txid");
        // An absent member reads as null, so this one test covers both a missing key and a wrong
        // kind.
        if (txid.Type() != JSON_STR)
            throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter, missing txid key");
        if (!IsHexText(txid.GetStr()))
            throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter, expected hex txid");
        const CJsonValue& vout = FindJsonMember(obj, "vout");
        if (vout.Type() != JSON_INT)
            throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter, missing vout key");
        const int nOutput = vout.GetInt();
        // Must come before the cast, which would turn -1 into output 4294967295; 0 names the first
        // output and passes.
        if (nOutput < 0)
            throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter, vout must be positive");
        tx.vin.push_back(CTxIn(uint256(txid.GetStr()), static_cast<uint32_t>(nOutput)));
    }

    std::set<CBase58Address> setAddresses;
    for (const CJsonMember& output : params[1].GetObj()) {
        const CBase58Address address = NewAddressParam(output.first, setAddresses);
        CScript scriptPubKey;
        scriptPubKey.AssignDestination(address.Destination());
        tx.vout.push_back(CTxOut(AmountFromJson(output.second), scriptPubKey));
    }
    return TxToRawHex(tx);
}

CJsonValue RpcDecodeRawTransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("decoderawtransaction <hex string>\n"
                                 "Return a JSON object representing the serialized, hex-encoded transaction.");
    AssertLockHeld(cs_main);
    CheckRpcParamTypes(params, {JSON_STR});
    CJsonObject obj;
    // The zero hash stands for no block, as the hex alone does not tell whether one holds the
    // transaction.
    TxToJson(TxFromRawHex(params[0].GetStr()), uint256(), obj);
    return obj;
}

CJsonValue RpcDecodeScript(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("decodescript <hex string>\n"
                                 "Decode a hex-encoded script.");
    CheckRpcParamTypes(params, {JSON_STR});
    CScript script;
    // ParseHexParam refuses empty text, so that case skips it and is decoded as the empty script.
    if (!params[0].GetStr().empty()) {
        const std::vector<unsigned char> vchScript = ParseHexParam(params[0], "argument");
        script = CScript(vchScript.begin(), vchScript.end());
    }
    CJsonObject obj;
    ScriptPubKeyToJson(script, obj, false);
    // The address is made from the hash of the script's exact bytes, whatever kind of script they
    // hold, the empty one included.
    obj.emplace_back("p2sh", CBase58Address(CScriptID(Hash160(script.begin(), script.end()))).ToText());
    return obj;
}

CJsonValue RpcGetRawTransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("getrawtransaction <txid> [verbose=0]\n"
                                 "If verbose=0, returns a string that is\n"
                                 "serialized, hex-encoded data for <txid>.\n"
                                 "If verbose is non-zero, returns an Object\n"
                                 "with information about <txid>.");
    AssertLockHeld(cs_main);
    // Text that is not hex names a hash that is simply not found.
    const uint256 hashTx(params[0].GetStr());
    // Any number but 0 asks for the object, and an omitted one counts as 0. For typed commands the
    // conversion table has already made the word an int.
    const bool fVerbose = params.size() > 1 && params[1].GetInt() != 0;

    CTransaction tx;
    uint256 hashBlock;
    if (!LookupTransaction(hashTx, tx, hashBlock))
        throw MakeRpcError(RPC_INVALID_ITEM, "No information available about transaction");
    const std::string strHex = TxToRawHex(tx);
    if (!fVerbose)
        return strHex;
    CJsonObject obj{{"hex", strHex}};
    TxToJson(tx, hashBlock, obj);
    return obj;
}

CJsonValue RpcSendRawTransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("sendrawtransaction <hex string>\n"
                                 "Submits raw transaction (serialized, hex-encoded) to local node and network.");
    AssertLockHeld(cs_main);
    CheckRpcParamTypes(params, {JSON_STR});
    CTransaction tx = TxFromRawHex(params[0].GetStr());
    const uint256 hashTx = tx.GetHash();

    CTransaction txKnown;
    uint256 hashBlock;
    // A transaction already in a block is refused, one with a zero block hash skips submission and
    // is just sent again, and an unknown one must first enter the pool.
    if (LookupTransaction(hashTx, txKnown, hashBlock)) {
        // A pooled one is announced again.
        if (hashBlock != uint256())
            throw MakeRpcError(RPC_INVALID_ITEM, "transaction already in block " + hashBlock.ToHex());
    } else {
        CTxDB txdb("r");
        if (!SubmitToMemPool(tx, txdb, true, nullptr))
            throw MakeRpcError(RPC_DECODE_FAILURE, "TX rejected");
        // Reached after the pool has accepted the transaction, so a rejected one is neither
        // reported to the wallets here nor broadcast below.
        NotifyWalletsOfTx(tx, nullptr, true, true);
    }
    BroadcastTransaction(tx, hashTx);
    return hashTx.ToHex();
}

CJsonValue RpcListUnspent(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 3)
        throw std::runtime_error("listunspent [minconf=1] [maxconf=9999999]  [\"address\",...]\n"
                                 "Returns array of unspent transaction outputs\n"
                                 "with between minconf and maxconf (inclusive) confirmations.\n"
                                 "Optionally filtered to only include txouts paid to specified addresses.\n"
                                 "Results are an array of Objects, each of which has:\n"
                                 "{txid, vout, scriptPubKey, amount, confirmations}");
    AssertLockHeld(cs_main);
    CheckRpcParamTypes(params, {JSON_INT, JSON_INT, JSON_ARRAY});
    const int nMinDepth = params.size() > 0 ? params[0].GetInt() : 1;
    const int nMaxDepth = params.size() > 1 ? params[1].GetInt() : 9999999;

    // An empty set means no filter, so passing [] lists the same outputs as leaving the argument
    // off.
    std::set<CBase58Address> setAddresses;
    if (params.size() > 2) {
        for (const CJsonValue& address : params[2].GetArray())
            NewAddressParam(address.GetStr(), setAddresses);
    }

    CJsonArray vResults;
    AssertLockHeld(mainWallet->cs_wallet);
    for (const CSpendableOutput& coin : SpendableOutputs(*mainWallet, false)) {
        // Both bounds are inclusive: 1 and 1 keep outputs with exactly one confirmation, and a
        // minimum above the maximum keeps none.
        if (coin.nDepth < nMinDepth || coin.nDepth > nMaxDepth)
            continue;
        const CTxOut& txout = coin.pwtx->vout[coin.i];
        CDestination dest;
        // A script may yield no destination. With a filter such an output is left out; without one
        // it is listed, but has no address or account member.
        const bool fHasDest = ScriptToDestination(txout.scriptPubKey, dest);
        if (!setAddresses.empty() && !(fHasDest && setAddresses.count(CBase58Address(dest))))
            continue;
        CJsonObject obj{{"txid", coin.pwtx->GetHash().ToHex()}, {"vout", coin.i}};
        if (fHasDest) {
            obj.emplace_back("address", CBase58Address(dest).ToText());
            std::string strLabel;
            if (FindAddressLabel(*mainWallet, dest, strLabel))
                obj.emplace_back("account", strLabel);
        }
        obj.emplace_back("scriptPubKey", BytesToHex(txout.scriptPubKey.begin(), txout.scriptPubKey.end()));
        obj.emplace_back("amount", AmountToJson(txout.nValue));
        obj.emplace_back("confirmations", coin.nDepth);
        vResults.push_back(std::move(obj));
    }
    return vResults;
}

namespace {

// The signature-hash type of its name, else -8 "Invalid sighash param".
int SigHashTypeFromName(const std::string& strName)
{
    // Built once, on the first call that gets here. Names must match exactly: "all" and
    // "ANYONECANPAY|ALL" are both refused.
    static const std::map<std::string, int> mapSigHashTypes = {
        {"ALL", HASHTYPE_ALL},
        {"NONE", HASHTYPE_NONE},
        {"SINGLE", HASHTYPE_SINGLE},
        {"ALL|ANYONECANPAY", HASHTYPE_ALL | HASHTYPE_ANYONECANPAY},
        {"NONE|ANYONECANPAY", HASHTYPE_NONE | HASHTYPE_ANYONECANPAY},
        {"SINGLE|ANYONECANPAY", HASHTYPE_SINGLE | HASHTYPE_ANYONECANPAY},
    };
    auto mi = mapSigHashTypes.find(strName);
    if (mi == mapSigHashTypes.end())
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid sighash param");
    return mi->second;
}

// Adds to mapPrevOut the output script of each input of tx that the index
// or the memory pool knows; an unknown one is left out.
void FetchPreviousOutputs(const CTransaction& tx, std::map<COutPoint, CScript>& mapPrevOut) REQUIRES(cs_main)
{
    CTxDB txdb("r");
    for (const CTxIn& txin : tx.vin) {
        // Each input is fetched through a transaction of its own, so that an unknown one cannot
        // keep the others from being found. The call's result is dropped, because the lookup below
        // shows whether this input was found.
        CTransaction txOne;
        txOne.vin.push_back(txin);
        FetchedInputs inputs;
        bool fMalformed;
        (void)FetchInputs(txOne, txdb, PendingIndexMap(), false, false, inputs, fMalformed);
        auto mi = inputs.find(txin.prevout.hash);
        // An out-point may name an output its transaction does not have: n = 2 with two outputs is
        // out of range and counts as unknown.
        if (mi != inputs.end() && txin.prevout.n < mi->second.second.vout.size())
            mapPrevOut[txin.prevout] = mi->second.second.vout[txin.prevout.n].scriptPubKey;
    }
}

// Adds the caller's previous outputs; one that repeats an out-point with
// another script is refused.
void AddGivenPreviousOutputs(const CJsonArray& vPrevOuts, std::map<COutPoint, CScript>& mapPrevOut)
{
    for (const CJsonValue& prevOut : vPrevOuts) {
        if (prevOut.Type() != JSON_OBJ)
            throw MakeRpcError(RPC_DECODE_FAILURE, "expected object with {\"txid'\",\"vout\",\"scriptPubKey\"}");
        const CJsonObject& obj = prevOut.GetObj();
        // Throws -3 for a missing member or one of the wrong kind, so the getters below meet the
        // kinds they expect.
        CheckRpcObjectTypes(obj, {{"txid", JSON_STR}, {"vout", JSON_INT}, {"scriptPubKey", JSON_STR}});
        const std::string strTxid = FindJsonMember(obj, "txid").GetStr();
        if (!IsHexText(strTxid))
            throw MakeRpcError(RPC_DECODE_FAILURE, "txid must be hexadecimal");
        const int nOutput = FindJsonMember(obj, "vout").GetInt();
        if (nOutput < 0)
            throw MakeRpcError(RPC_DECODE_FAILURE, "vout must be positive");
        const std::string strScript = FindJsonMember(obj, "scriptPubKey").GetStr();
        if (!IsHexText(strScript))
            throw MakeRpcError(RPC_DECODE_FAILURE, "scriptPubKey must be hexadecimal");
        const std::vector<unsigned char> vchScript = HexToBytes(strScript);
        const CScript scriptPubKey(vchScript.begin(), vchScript.end());

        const COutPoint outpoint(uint256(strTxid), static_cast<uint32_t>(nOutput));
        // What is already in the map wins: a script fetched from the index or pool cannot be
        // replaced, and among the caller's items the first one stands. Repeating the same script
        // is accepted.
        auto mi = mapPrevOut.find(outpoint);
        if (mi == mapPrevOut.end())
            mapPrevOut[outpoint] = scriptPubKey;
        else if (mi->second != scriptPubKey)
            throw MakeRpcError(RPC_DECODE_FAILURE, "Previous output scriptPubKey mismatch:\n" + mi->second.ToString() +
                                                       "\nvs:\n" + scriptPubKey.ToString());
    }
}

}  // namespace

CJsonValue RpcSignRawTransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 4)
        throw std::runtime_error(
            "signrawtransaction <hex string> [{\"txid\":txid,\"vout\":n,\"scriptPubKey\":hex},...] "
            "[<privatekey1>,...] [sighashtype=\"ALL\"]\n"
            "Sign inputs for raw transaction (serialized, hex-encoded).\n"
            "Second optional argument (may be null) is an array of previous transaction outputs that\n"
            "this transaction depends on but may not yet be in the blockchain.\n"
            "Third optional argument (may be null) is an array of base58-encoded private\n"
            "keys that, if given, will be the only keys used to sign the transaction.\n"
            "Fourth optional argument is a string that is one of six values; ALL, NONE, SINGLE or\n"
            "ALL|ANYONECANPAY, NONE|ANYONECANPAY, SINGLE|ANYONECANPAY.\n"
            "Returns json object with keys:\n"
            "  hex : raw transaction with signature(s) (hex-encoded string)\n"
            "  complete : 1 if transaction has a complete set of signature (0 if not)" +
            HelpRequiringPassphrase());
    AssertLockHeld(cs_main);
    // Nulls pass at every position here, so that an argument in the middle can be skipped; a null
    // first one then fails in GetStr below.
    CheckRpcParamTypes(params, {JSON_STR, JSON_ARRAY, JSON_ARRAY, JSON_STR}, true);

    // Every copy of the transaction, one after another.
    const std::vector<unsigned char> vchData = HexToBytes(params[0].GetStr());
    CDataStream ssData(vchData.begin(), vchData.end(), STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    std::vector<CTransaction> vCopies;
    // The hex may hold several copies joined together, such as one from each co-signer. Reading
    // goes on until no byte is left, so a tail that is not a whole transaction throws, while
    // ReadRawHex leaves such bytes unread.
    while (!ssData.empty()) {
        CTransaction tx;
        try {
            ssData >> tx;
        } catch (const std::exception&) {
            throw MakeRpcError(RPC_DECODE_FAILURE, "TX decode failed");
        }
        vCopies.push_back(tx);
    }
    if (vCopies.empty())
        throw MakeRpcError(RPC_DECODE_FAILURE, "Missing transaction");
    // The first copy supplies everything but the signatures: inputs and outputs that differ in
    // later copies are ignored. This has to be a separate object, because the loop below clears
    // its input scripts while vCopies[0] keeps the originals for merging.
    CTransaction txMerged = vCopies[0];

    std::map<COutPoint, CScript> mapPrevOut;
    // Runs before the caller's outputs are added, so that a given script is compared with the one
    // the node knows.
    FetchPreviousOutputs(txMerged, mapPrevOut);
    if (params.size() > 1 && !params[1].IsNull())
        AddGivenPreviousOutputs(params[1].GetArray(), mapPrevOut);

    // With keys given, they are the only ones used.
    CBasicKeyStore givenKeys;
    const CKeyStore* pKeyStore = &givenKeys;
    // An empty array still counts as given: there are no keys to sign with, the wallet is not
    // consulted, and the command merges and verifies what the copies hold.
    if (params.size() > 2 && !params[2].IsNull()) {
        for (const CJsonValue& secret : params[2].GetArray()) {
            CKey key;
            if (!KeyFromSecretText(secret.GetStr(), key))
                throw MakeRpcError(RPC_INVALID_ITEM, "Invalid private key");
            givenKeys.AddKey(key);
        }
    } else {
        EnsureWalletUnlocked();
        pKeyStore = &MainWallet();
    }

    const int nHashType =
        params.size() > 3 && !params[3].IsNull() ? SigHashTypeFromName(params[3].GetStr()) : HASHTYPE_ALL;
    // The mask takes the ANYONECANPAY flag off, so SINGLE and SINGLE|ANYONECANPAY both count.
    const bool fSingle = (nHashType & ~HASHTYPE_ANYONECANPAY) == HASHTYPE_SINGLE;

    bool fComplete = true;
    for (unsigned int i = 0; i < txMerged.vin.size(); i++) {
        CTxIn& txin = txMerged.vin[i];
        auto mi = mapPrevOut.find(txin.prevout);
        // Without the previous script there is nothing to sign or verify against. This input keeps
        // the first copy's script, and the remaining inputs are still worked on.
        if (mi == mapPrevOut.end()) {
            fComplete = false;
            continue;
        }
        const CScript& scriptPrevOut = mi->second;
        // Signing starts from an empty script; signatures the input already had come back through
        // the merge below.
        txin.scriptSig.clear();
        // SINGLE covers the output with the input's own index: with 3 inputs and 2 outputs, input
        // 2 has none and is not signed, though its existing signatures are still merged.
        if (!fSingle || i < txMerged.vout.size())
            (void)SignInputScript(*pKeyStore, scriptPrevOut, txMerged, i, nHashType);
        // A copy without this input has nothing to add to it.
        for (const CTransaction& txCopy : vCopies) {
            // Each merge builds on the last: for a script needing 2 signatures, a copy with the
            // first and a copy with the second together give both.
            if (i < txCopy.vin.size())
                txin.scriptSig = MergeScriptSigs(scriptPrevOut, txMerged, i, txin.scriptSig, txCopy.vin[i].scriptSig);
        }
        // Completeness is judged by running the final scripts, not by whether signing worked, so
        // signatures that came from the copies count too. A failed input does not stop the loop,
        // and the partly signed hex is still returned for the next signer.
        if (!VerifyScriptPair(txin.scriptSig, scriptPrevOut, txMerged, i, 0))
            fComplete = false;
    }
    return CJsonObject{{"hex", TxToRawHex(txMerged)}, {"complete", fComplete}};
}

// The conversion table in rpc/paramconvert.cpp repeats some of these names, so renaming a command
// here means renaming its rows there, or its words stay strings.
std::vector<CRpcNamedHandler> RawTransactionRpcHandlers()
{
    return {
        {"createrawtransaction", RpcCreateRawTransaction},
        {"decoderawtransaction", RpcDecodeRawTransaction},
        {"decodescript", RpcDecodeScript},
        {"getrawtransaction", RpcGetRawTransaction},
        {"signrawtransaction", RpcSignRawTransaction},
        {"sendrawtransaction", RpcSendRawTransaction},
        {"listunspent", RpcListUnspent},
    };
}
