/*
 * Signs transaction inputs, verifies them and merges partly signed signature scripts. Signing goes
 * from SignInput through SignInputScript, which computes the hash, to SignScriptTemplate, which
 * builds what the output's template needs with keys from the key store. The result then goes
 * through VerifyScriptPair, so success means that the input verifies, not merely that signatures
 * were made. Merging runs two signature scripts into stacks and rebuilds one script from them by
 * template. Nothing is kept here between calls; signing writes straight into the input of txTo.
 */
#include "script/sign.h"

#include "primitives/transaction.h"
#include "script/interpreter.h"
#include "script/keystore.h"
#include "support/assert.h"

#include <cstring>
#include <set>

// Walks the script opcode by opcode; an empty script passes, and one that ReadOp cannot decode
// does not.
bool HasPushesOnly(const CScript& script)
{
    CScript::const_iterator pc = script.begin();
    Opcode opcode;
    while (pc != script.end()) {
        if (!script.ReadOp(pc, opcode))
            return false;
        if (opcode > OP_16)
            return false;
    }
    return true;
}

namespace {

typedef std::vector<unsigned char> valtype;

}  // namespace

bool VerifyScriptPair(const CScript& scriptSig, const CScript& scriptPubKey,
                      const CTransaction& txTo, unsigned int nIn, int nHashType)
{
    std::vector<valtype> stack;
    if (!RunScript(stack, scriptSig, txTo, nIn, nHashType))
        return false;
    // Kept because the output script's run takes the pushed redeem script off the stack; the copy
    // still has it on top of its arguments.
    std::vector<valtype> stackCopy = stack;
    if (!RunScript(stack, scriptPubKey, txTo, nIn, nHashType))
        return false;
    if (stack.empty() || !StackValueToBool(stack.back()))
        return false;

    if (!scriptPubKey.IsScriptHashTemplate())
        return true;
    // The runs above only matched the redeem script against its hash. It is the last value pushed,
    // and the signature script may contain nothing but pushes.
    if (!HasPushesOnly(scriptSig) || stackCopy.empty())
        return false;
    const valtype vchRedeemScript = stackCopy.back();
    CScript redeemScript(vchRedeemScript.begin(), vchRedeemScript.end());
    stackCopy.pop_back();
    if (!RunScript(stackCopy, redeemScript, txTo, nIn, nHashType))
        return false;
    return !stackCopy.empty() && StackValueToBool(stackCopy.back());
}

bool VerifySignature(const CTransaction& txFrom, const CTransaction& txTo, unsigned int nIn,
                     int nHashType)
{
    ALWAYS_ASSERT(nIn < txTo.vin.size());
    const CTxIn& txin = txTo.vin[nIn];
    // Keeps the vout access below in range. A txFrom that does not fit the input is a plain false,
    // while nIn out of range is asserted.
    if (txin.prevout.n >= txFrom.vout.size())
        return false;
    if (txin.prevout.hash != txFrom.GetHash())
        return false;
    return VerifyScriptPair(txin.scriptSig, txFrom.vout[txin.prevout.n].scriptPubKey, txTo, nIn,
                           nHashType);
}

// Appends to scriptSig only after the signing has succeeded, so a false result leaves it as it
// was; SignMultisig relies on this when it tries key after key.
bool SignWithKey(const CKeyID& keyId, const CKeyStore& keystore, const uint256& hash,
                 int nHashType, CScript& scriptSig)
{
    CKey key;
    if (!keystore.LookupKey(keyId, key))
        return false;
    valtype vchSig;
    if (!key.SignDer(hash, vchSig))
        return false;
    // The hash type becomes the signature's last byte: ALL with ANYONECANPAY, 1 | 0x80, is
    // appended as 0x81.
    vchSig.push_back(static_cast<unsigned char>(nHashType));
    scriptSig << vchSig;
    return true;
}

// The items are the required count, the keys, then a last item the loop leaves out: 2-of-3 has
// five, and i runs from 1 to 3. Keys the store lacks are passed over, and signatures come out in
// key order, which the multisig check needs. With too few keys the result is false, but the
// signatures made stay in scriptSig for a later merge.
bool SignMultisig(const ScriptTemplateItems& vItems, const CKeyStore& keystore,
                  const uint256& hash, int nHashType, CScript& scriptSig)
{
    if (vItems.empty() || vItems.front().empty())
        return false;
    int nRequired = vItems.front()[0];
    int nSigned = 0;
    for (size_t i = 1; i + 1 < vItems.size() && nSigned < nRequired; i++) {
        if (SignWithKey(KeyIdOfPubKey(vItems[i]), keystore, hash, nHashType, scriptSig))
            nSigned++;
    }
    return nSigned == nRequired;
}

bool SignScriptTemplate(const CKeyStore& keystore, const CScript& scriptPubKey,
                        const uint256& hash, int nHashType, CScript& scriptSigOut,
                        ScriptTemplateType& typeOut)
{
    scriptSigOut.clear();
    ScriptTemplateItems vItems;
    if (!MatchScriptTemplate(scriptPubKey, typeOut, vItems))
        return false;

    switch (typeOut) {
    case TEMPLATE_PUBKEY:
        return SignWithKey(KeyIdOfPubKey(vItems[0]), keystore, hash, nHashType, scriptSigOut);
    case TEMPLATE_PUBKEYHASH: {
        CKeyID keyId = IdFromBytes<CKeyID>(vItems[0]);
        if (!SignWithKey(keyId, keystore, hash, nHashType, scriptSigOut))
            return false;
        CPublicKey pubKey;
        keystore.LookupPubKey(keyId, pubKey);
        scriptSigOut << pubKey;
        return true;
    }
    case TEMPLATE_SCRIPTHASH:
        // Gives back the redeem script itself, not a push of it; SignInputScript goes on from
        // there, so true here does not yet mean signed.
        return keystore.LookupRedeemScript(IdFromBytes<CScriptID>(vItems[0]), scriptSigOut);
    case TEMPLATE_MULTISIG:
        // A multisig check takes one value more off the stack than it uses; this push supplies it.
        scriptSigOut << OP_0;
        return SignMultisig(vItems, keystore, hash, nHashType, scriptSigOut);
    default:
        return false;
    }
}

// Once the input is found signable its scriptSig is replaced, even when the result is false, so a
// partial multisig stays there to be merged.
bool SignInputScript(const CKeyStore& keystore, const CScript& scriptPubKey, CTransaction& txTo,
                     unsigned int nIn, int nHashType)
{
    // Where the signature hash is the constant 1 instead of a digest of the
    // transaction, a signature would be good for any such input anywhere.
    if (!IsSignableInput(txTo, nIn, nHashType))
        return false;
    CTxIn& txin = txTo.vin[nIn];

    uint256 hash = SignatureHash(scriptPubKey, txTo, nIn, nHashType);
    ScriptTemplateType type;
    if (!SignScriptTemplate(keystore, scriptPubKey, hash, nHashType, txin.scriptSig, type))
        return false;

    if (type == TEMPLATE_SCRIPTHASH) {
        // scriptSig holds the redeem script: solve that in its place.
        CScript redeemScript = txin.scriptSig;
        // Signatures inside a script hash sign the redeem script as script code, so the hash made
        // over scriptPubKey does not serve here.
        uint256 hashRedeem = SignatureHash(redeemScript, txTo, nIn, nHashType);
        ScriptTemplateType typeRedeem;
        // This call clears scriptSig first, hence the copy above. A redeem script that is itself a
        // script hash counts as unsolved.
        bool fSolved = SignScriptTemplate(keystore, redeemScript, hashRedeem, nHashType,
                                          txin.scriptSig, typeRedeem) &&
                       typeRedeem != TEMPLATE_SCRIPTHASH;
        // Pushed last so that it ends on top of the stack, and before the failure return so that
        // partial signatures keep their script.
        txin.scriptSig << valtype(redeemScript.begin(), redeemScript.end());
        if (!fSolved)
            return false;
    }

    return VerifyScriptPair(txin.scriptSig, scriptPubKey, txTo, nIn, 0);
}

bool SignInput(const CKeyStore& keystore, const CTransaction& txFrom, CTransaction& txTo,
               unsigned int nIn, int nHashType)
{
    if (nIn >= txTo.vin.size())
        return false;
    const CTxIn& txin = txTo.vin[nIn];
    ALWAYS_ASSERT(txin.prevout.n < txFrom.vout.size());
    ALWAYS_ASSERT(txin.prevout.hash == txFrom.GetHash());
    return SignInputScript(keystore, txFrom.vout[txin.prevout.n].scriptPubKey, txTo, nIn,
                           nHashType);
}

// Pushes the bottom value first, which keeps the stack's order when the result is run.
CScript ScriptFromStack(const std::vector<valtype>& stack)
{
    CScript script;
    for (const valtype& value : stack)
        script << value;
    return script;
}

CScript MergeScriptSigs(const CScript& scriptPubKey, const CTransaction& txTo, unsigned int nIn,
                        const CScript& scriptSig1, const CScript& scriptSig2)
{
    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    MatchScriptTemplate(scriptPubKey, type, vItems);

    // Only the pushed values matter; a run that fails leaves them as they are.
    CTransaction txEmpty;
    std::vector<valtype> stack1, stack2;
    RunScript(stack1, scriptSig1, txEmpty, 0, 0);
    RunScript(stack2, scriptSig2, txEmpty, 0, 0);

    return MergeSignatureStacks(scriptPubKey, txTo, nIn, type, vItems, stack1, stack2);
}

namespace {

// OP_0, then the valid signatures found in either stack in the order of
// their keys, at most m, then OP_0 for each one still missing.
CScript MergeMultisigStacks(const CScript& scriptPubKey, const CTransaction& txTo,
                            unsigned int nIn, const ScriptTemplateItems& vItems,
                            const std::vector<valtype>& stack1,
                            const std::vector<valtype>& stack2)
{
    // As a set, a signature present in both stacks is tried once. Empty values are the leading
    // OP_0 or stand for missing signatures.
    std::set<valtype> setSigs;
    for (const valtype& v : stack1) {
        if (!v.empty())
            setSigs.insert(v);
    }
    for (const valtype& v : stack2) {
        if (!v.empty())
            setSigs.insert(v);
    }

    size_t nRequired = vItems.empty() || vItems.front().empty() ? 0 : vItems.front()[0];
    size_t nPubKeys = vItems.size() >= 2 ? vItems.size() - 2 : 0;
    std::vector<valtype> vSigOfKey(nPubKeys);  // empty: no signature yet
    // The stacks do not say whose a signature is, so each goes to the first free key it verifies
    // for; a value that fits none is dropped.
    for (const valtype& vchSig : setSigs) {
        for (size_t i = 0; i < nPubKeys; i++) {
            if (!vSigOfKey[i].empty())
                continue;
            if (CheckScriptSignature(vchSig, vItems[i + 1], scriptPubKey, txTo, nIn, 0)) {
                vSigOfKey[i] = vchSig;
                break;
            }
        }
    }

    CScript result;
    result << OP_0;
    size_t nHave = 0;
    // Going by key restores the key order. For 2-of-3 signed by keys 3 and 1 this gives OP_0,
    // signature 1, signature 3; with key 3 alone, OP_0, signature 3, OP_0.
    for (size_t i = 0; i < nPubKeys && nHave < nRequired; i++) {
        if (!vSigOfKey[i].empty()) {
            result << vSigOfKey[i];
            nHave++;
        }
    }
    for (; nHave < nRequired; nHave++)
        result << OP_0;
    return result;
}

}  // namespace

CScript MergeSignatureStacks(const CScript& scriptPubKey, const CTransaction& txTo,
                             unsigned int nIn, ScriptTemplateType type,
                             const ScriptTemplateItems& vItems, std::vector<valtype> stack1,
                             std::vector<valtype> stack2)
{
    switch (type) {
    case TEMPLATE_NONSTANDARD:
        // The longer stack wins, and stack1 on a tie.
        return ScriptFromStack(stack1.size() >= stack2.size() ? stack1 : stack2);
    case TEMPLATE_PUBKEY:
    case TEMPLATE_PUBKEYHASH:
        // The signature is the bottom value here; an empty one means that stack1 is not signed
        // yet.
        if (stack1.empty() || stack1.front().empty())
            return ScriptFromStack(stack2);
        return ScriptFromStack(stack1);
    case TEMPLATE_SCRIPTHASH: {
        if (stack1.empty() || stack1.back().empty())
            return ScriptFromStack(stack2);
        if (stack2.empty() || stack2.back().empty())
            return ScriptFromStack(stack1);
        const valtype vchRedeemScript = stack1.back();
        CScript redeemScript(vchRedeemScript.begin(), vchRedeemScript.end());
        ScriptTemplateType typeRedeem;
        ScriptTemplateItems vItemsRedeem;
        MatchScriptTemplate(redeemScript, typeRedeem, vItemsRedeem);
        stack1.pop_back();
        stack2.pop_back();
        // The redeem script is passed as the script code its signatures were made over. Each level
        // takes a value off both stacks, so the recursion ends.
        CScript result = MergeSignatureStacks(redeemScript, txTo, nIn, typeRedeem, vItemsRedeem,
                                              stack1, stack2);
        result << vchRedeemScript;
        return result;
    }
    case TEMPLATE_MULTISIG:
        return MergeMultisigStacks(scriptPubKey, txTo, nIn, vItems, stack1, stack2);
    }
    return CScript();
}
