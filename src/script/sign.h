// Signing, merging and verifying transaction inputs.
//
// Verifying an input runs its signature script, then the output script it
// spends on the resulting stack; a script-hash output also runs the redeem
// script that the signature script pushed last. Signing builds a signature
// script for the output from a key store's keys and redeem scripts:
//
//   pubkey       push of the signature
//   pubkeyhash   push of the signature, push of the public key
//   multisig     OP_0, then up to m signatures in the order of their keys
//   scripthash   the signature script of the redeem script, then a push of
//                the redeem script
//
// A signature as pushed is the DER signature followed by the hash-type byte.
// Merging combines two partial signature scripts of one input, as when
// several parties sign one multisig spend.
//
// Nothing here throws for any script; results are plain booleans.
#ifndef QUORVELLA_SCRIPT_SIGN_H
#define QUORVELLA_SCRIPT_SIGN_H

#include "primitives/script.h"
#include "script/destination.h"
#include "support/uint256.h"

#include <vector>

class CKeyStore;
class CTransaction;

// Every operation readable (no truncated push) and none above OP_16: pushes,
// OP_1NEGATE, the reserved 0x50 and the small numbers. A script-hash spend
// and a standard signature script consist of such operations only.
bool HasPushesOnly(const CScript& script);

// Whether scriptSig satisfies scriptPubKey for input nIn of txTo. Every
// verification path passes nHashType 0 (each signature's own hash-type byte
// counts). A script-hash spend must consist of pushes only.
bool VerifyScriptPair(const CScript& scriptSig, const CScript& scriptPubKey,
                      const CTransaction& txTo, unsigned int nIn, int nHashType);

// Whether input nIn of txTo validly spends its output of txFrom; false,
// without running a script, when the input does not refer to txFrom or to
// one of its outputs. nIn must be an input of txTo.
bool VerifySignature(const CTransaction& txFrom, const CTransaction& txTo, unsigned int nIn,
                     int nHashType);

// Pushes the signature of the key keyId over hash, with the hash-type byte,
// onto scriptSig; false, adding nothing, when the store cannot give the key.
bool SignWithKey(const CKeyID& keyId, const CKeyStore& keystore, const uint256& hash,
                 int nHashType, CScript& scriptSig);

// Signs with the keys of multisig items in script order until m signatures
// are made; keys the store lacks are skipped. True when m were made; those
// made stay in scriptSig either way.
bool SignMultisig(const ScriptTemplateItems& vItems, const CKeyStore& keystore,
                  const uint256& hash, int nHashType, CScript& scriptSig);

// The signature script for scriptPubKey over hash, replacing scriptSigOut,
// and the kind of scriptPubKey. For a script-hash output, scriptSigOut gets
// the redeem script itself (not a push), to be solved in turn.
bool SignScriptTemplate(const CKeyStore& keystore, const CScript& scriptPubKey,
                        const uint256& hash, int nHashType, CScript& scriptSigOut,
                        ScriptTemplateType& typeOut);

// Writes the signature script of input nIn of txTo for an output with
// scriptPubKey and reports whether the input now verifies. A partial
// multisig signature stays in the input when the result is false. Refuses
// (false, nothing written) where the signature hash would be the constant 1:
// nIn outside txTo's inputs, or SINGLE without an output at nIn.
bool SignInputScript(const CKeyStore& keystore, const CScript& scriptPubKey, CTransaction& txTo,
                     unsigned int nIn, int nHashType);

// SignInputScript for the output of txFrom that input nIn spends; that input
// must refer to txFrom and to one of its outputs.
bool SignInput(const CKeyStore& keystore, const CTransaction& txFrom, CTransaction& txTo,
               unsigned int nIn, int nHashType);

// One signature script from two partial ones for input nIn of txTo.
CScript MergeScriptSigs(const CScript& scriptPubKey, const CTransaction& txTo, unsigned int nIn,
                        const CScript& scriptSig1, const CScript& scriptSig2);

// The merge on the stacks the two signature scripts leave, for an output
// script of the given kind and items.
CScript MergeSignatureStacks(const CScript& scriptPubKey, const CTransaction& txTo,
                             unsigned int nIn, ScriptTemplateType type,
                             const ScriptTemplateItems& vItems,
                             std::vector<std::vector<unsigned char>> stack1,
                             std::vector<std::vector<unsigned char>> stack2);

// A script pushing every value of the stack, bottom first, each in its
// shortest push form.
CScript ScriptFromStack(const std::vector<std::vector<unsigned char>>& stack);

#endif  // QUORVELLA_SCRIPT_SIGN_H
