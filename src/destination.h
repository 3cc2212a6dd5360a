// What an output pays to, and the standard output scripts: matching a script
// against the standard forms, the destinations it pays to, and whether a key
// store can spend it. The scripts themselves are built by
// CScript::AssignDestination and CScript::AssignMultisig (script.h).
#ifndef QUORVELLA_DESTINATION_H
#define QUORVELLA_DESTINATION_H

#include "key.h"
#include "uint256.h"

#include <variant>
#include <vector>

// The id of a redeem script: RIPEMD-160 of SHA-256 of its bytes, 20 bytes in
// digest order, and nothing else.
class CScriptID : public Digest160
{
public:
    CScriptID() {}
    explicit CScriptID(const Digest160& digest) : Digest160(digest) {}
};

// No destination: carries nothing, and no address is built from it. All
// empty destinations are equal.
class CNoDestination
{
public:
    friend bool operator==(const CNoDestination&, const CNoDestination&) { return true; }
    friend bool operator!=(const CNoDestination&, const CNoDestination&) { return false; }
    friend bool operator<(const CNoDestination&, const CNoDestination&) { return false; }
};

// One of: no destination (index 0), a key id (1), a script id (2). Ordered
// by alternative first, then by the id.
typedef std::variant<CNoDestination, CKeyID, CScriptID> CDestination;

class CKeyStore;
class CScript;

// The kinds of standard output script.
enum ScriptTemplateType {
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

// Whether the store alone can spend the output: it holds the key of a pubkey
// or pubkeyhash script, every key of a multisig script, or the redeem script
// of a scripthash script that is itself ours. The store's lock is taken in
// each store call, not across the test.
bool IsMine(const CKeyStore& keystore, const CScript& scriptPubKey);
// A key id whose key the store holds, or a script id whose redeem script it
// holds (the script itself is not examined); never the empty destination.
bool IsMineDestination(const CKeyStore& keystore, const CDestination& dest);

// How many of the public keys (as bytes) have their key held by the store.
unsigned int CountKnownKeys(const std::vector<std::vector<unsigned char>>& vPubKeys,
                            const CKeyStore& keystore);

// Appends to vKeyIdsOut every key id of the script whose key the store
// holds, in script order, following the redeem scripts it holds (an id can
// appear more than once).
void CollectScriptKeyIds(const CKeyStore& keystore, const CScript& script,
                         std::vector<CKeyID>& vKeyIdsOut);

#endif  // QUORVELLA_DESTINATION_H
