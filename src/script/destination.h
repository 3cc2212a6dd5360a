// The standard output scripts: matching a script against the standard forms
// and the destinations it pays to. The scripts themselves are built by
// CScript::AssignDestination and CScript::AssignMultisig (primitives/script.h);
// whether a key store can spend one is wallet/ismine.h.
#ifndef QUORVELLA_SCRIPT_DESTINATION_H
#define QUORVELLA_SCRIPT_DESTINATION_H

#include "crypto/keyid.h"

#include <cstring>
#include <vector>

class CScript;

// The kinds of standard output script.
enum ScriptTemplateType : int {
    TEMPLATE_NONSTANDARD = 0,
    TEMPLATE_PUBKEY = 1,
    TEMPLATE_PUBKEYHASH = 2,
    TEMPLATE_SCRIPTHASH = 3,
    TEMPLATE_MULTISIG = 4,
};

// The items an output script carries, by kind: the public key (pubkey), the
// 20-byte key id (pubkeyhash), the 20-byte script id (scripthash), or m as
// one byte, each public key in script order, n as one byte (multisig; m and
// n are the numbers 0..16, not opcodes).
typedef std::vector<std::vector<unsigned char>> ScriptTemplateItems;

// The key id of a public-key item, and the id a 20-byte pubkeyhash or
// scripthash item carries.
CKeyID KeyIdOfPubKey(const std::vector<unsigned char>& vchPubKey);
template <typename Id>
Id IdFromBytes(const std::vector<unsigned char>& vch)
{
    Id id;
    memcpy(id.begin(), vch.data(), id.size());
    return id;
}

// Matches an output script against the standard forms. The script-hash form
// is exactly OP_HASH160, a 20-byte push, OP_EQUAL. A public key is any push
// of 33 to 120 bytes (its bytes are not examined). A multisig script matches
// only when 1 <= m <= n and it carries n keys; otherwise the result is false
// with the kind TEMPLATE_MULTISIG and the items as read. Anything else is
// TEMPLATE_NONSTANDARD with no items, and false.
bool MatchScriptTemplate(const CScript& scriptPubKey, ScriptTemplateType& typeOut,
                         ScriptTemplateItems& vItemsOut);

// "nonstandard", "pubkey", "pubkeyhash", "scripthash", "multisig"; null for
// any other value.
const char* OutputTypeName(ScriptTemplateType type);

// How many values a signature script must push to spend a script of the
// kind: 1, 2, 1 (scripthash, not counting the redeem script's needs), m + 1
// (multisig); -1 for nonstandard or multisig items without m.
int SignatureScriptItemCount(ScriptTemplateType type, const ScriptTemplateItems& vItems);

// A matched standard form; multisig only with 1 <= m <= n <= 3.
bool IsStandardOutputScript(const CScript& scriptPubKey);

// The one destination of a pubkey, pubkeyhash or scripthash script; false
// for anything else (multisig included), leaving destOut unchanged.
bool ScriptToDestination(const CScript& scriptPubKey, CDestination& destOut);

// Every destination of a standard script and the number of signatures the
// spend needs: one key id per public key and m for multisig, else the one
// destination and 1. The kind is reported even when the match fails.
bool ScriptToDestinations(const CScript& scriptPubKey, ScriptTemplateType& typeOut,
                          std::vector<CDestination>& vDestOut, int& nRequiredOut);

#endif  // QUORVELLA_SCRIPT_DESTINATION_H
