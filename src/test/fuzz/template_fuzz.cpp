// Output scripts from arbitrary bytes against the standard templates. What
// matches rebuilds, from its kind and items alone, a script that matches the
// same way, and the very same bytes when the script's pushes are in their
// shortest form; the destinations, the signature count and the standardness
// verdict follow from the items as the templates say.
#include "crypto/hash.h"
#include "primitives/script.h"
#include "script/destination.h"
#include "test/fuzz/fuzz.h"

#include <algorithm>

namespace {

// OP_0 does not sit just below OP_1, so zero needs its own case; 3 gives OP_1 + 2, which is OP_3.
Opcode SmallNumberOpcode(unsigned char n)
{
    return n == 0 ? OP_0 : Opcode(OP_1 + n - 1);
}

// Uses nothing but the kind and items, so anything the matcher failed to record shows up as a
// difference. For multisig the first item is the required count, the last the key count, and the
// keys lie between.
CScript Rebuilt(ScriptTemplateType type, const ScriptTemplateItems& vItems)
{
    CScript script;
    switch (type) {
    case TEMPLATE_PUBKEY:
        script << vItems[0] << OP_CHECKSIG;
        break;
    case TEMPLATE_PUBKEYHASH:
        script << OP_DUP << OP_HASH160 << vItems[0] << OP_EQUALVERIFY << OP_CHECKSIG;
        break;
    case TEMPLATE_SCRIPTHASH:
        script << OP_HASH160 << vItems[0] << OP_EQUAL;
        break;
    case TEMPLATE_MULTISIG:
        script << SmallNumberOpcode(vItems.front()[0]);
        for (size_t i = 1; i + 1 < vItems.size(); i++)
            script << vItems[i];
        script << SmallNumberOpcode(vItems.back()[0]) << OP_CHECKMULTISIG;
        break;
    // Reached only if a match reports a kind without a template here; a new kind needs a case.
    default:
        FUZZ_CHECK(false);
    }
    return script;
}

// The range takes in both the 33-byte compressed and the 65-byte uncompressed form of a key.
bool IsKeySize(const std::vector<unsigned char>& vch)
{
    return vch.size() >= 33 && vch.size() <= 120;
}

// Copies whatever it is given, so the input must be exactly 20 bytes; callers check that first.
Digest160 DigestOf(const std::vector<unsigned char>& vch20)
{
    Digest160 id;
    std::copy(vch20.begin(), vch20.end(), id.begin());
    return id;
}

// A bare key and a hash of that key lead to the same destination, the key's ID.
CKeyID KeyIdOf(const std::vector<unsigned char>& vchKey)
{
    return CKeyID(Hash160(vchKey.begin(), vchKey.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CScript script(data, data + size);
    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    const bool fMatch = MatchScriptTemplate(script, type, vItems);
    CDestination dest;
    const bool fDestination = ScriptToDestination(script, dest);
    std::vector<CDestination> vDest;
    ScriptTemplateType typeAll;
    // Not a possible count, so a match that left it unset would fail the checks below.
    int nRequired = -1;
    const bool fDestinations = ScriptToDestinations(script, typeAll, vDest, nRequired);
    FUZZ_CHECK(typeAll == type && fDestinations == fMatch);
    FUZZ_CHECK(OutputTypeName(type) != nullptr);

    if (!fMatch) {
        FUZZ_CHECK(!fDestination && !IsStandardOutputScript(script));
        // A failed match may still report multisig, with items left behind, so only the other
        // failures must be nonstandard and empty.
        if (type != TEMPLATE_MULTISIG)
            FUZZ_CHECK(type == TEMPLATE_NONSTANDARD && vItems.empty());
        return 0;
    }

    // The items have the shapes of their kind.
    unsigned int nKeys = 0;
    // In each check the size tests come first, so && stops before an item that is not there is
    // indexed.
    switch (type) {
    case TEMPLATE_PUBKEY:
        FUZZ_CHECK(vItems.size() == 1 && IsKeySize(vItems[0]));
        FUZZ_CHECK(fDestination && dest == CDestination(KeyIdOf(vItems[0])));
        break;
    case TEMPLATE_PUBKEYHASH:
        FUZZ_CHECK(vItems.size() == 1 && vItems[0].size() == 20);
        FUZZ_CHECK(fDestination && dest == CDestination(CKeyID(DigestOf(vItems[0]))));
        break;
    case TEMPLATE_SCRIPTHASH:
        FUZZ_CHECK(vItems.size() == 1 && vItems[0].size() == 20);
        // One byte of OP_HASH160 and one of push length come before the hash, which so fills bytes
        // 2 to 21.
        FUZZ_CHECK(std::vector<unsigned char>(script.begin() + 2, script.begin() + 22) == vItems[0]);
        FUZZ_CHECK(fDestination && dest == CDestination(CScriptID(DigestOf(vItems[0]))));
        break;
    case TEMPLATE_MULTISIG:
        FUZZ_CHECK(vItems.size() >= 3 && vItems.front().size() == 1 && vItems.back().size() == 1);
        // The two counts at the ends are not keys: five items mean three keys. Key item i
        // corresponds to destination i - 1.
        nKeys = unsigned(vItems.size() - 2);
        FUZZ_CHECK(vItems.back()[0] == nKeys && vItems.front()[0] >= 1 && vItems.front()[0] <= nKeys);
        for (size_t i = 1; i + 1 < vItems.size(); i++)
            FUZZ_CHECK(IsKeySize(vItems[i]) && vDest[i - 1] == CDestination(KeyIdOf(vItems[i])));
        // Several keys have no single destination, so ScriptToDestination must refuse what
        // ScriptToDestinations lists.
        FUZZ_CHECK(!fDestination && nRequired == vItems.front()[0] && vDest.size() == nKeys);
        break;
    default:
        FUZZ_CHECK(false);
    }
    if (type != TEMPLATE_MULTISIG)
        FUZZ_CHECK(nRequired == 1 && vDest.size() == 1 && vDest[0] == dest);
    FUZZ_CHECK(IsStandardOutputScript(script) == (type != TEMPLATE_MULTISIG || nKeys <= 3));
    // A key hash takes a signature and a key. Multisig takes its signatures plus the extra item
    // OP_CHECKMULTISIG pops, so 2 of 3 needs 3 items.
    FUZZ_CHECK(SignatureScriptItemCount(type, vItems) ==
               (type == TEMPLATE_PUBKEYHASH ? 2 : type == TEMPLATE_MULTISIG ? vItems.front()[0] + 1 : 1));

    const CScript scriptRebuilt = Rebuilt(type, vItems);
    ScriptTemplateType typeRebuilt;
    ScriptTemplateItems vItemsRebuilt;
    FUZZ_CHECK(MatchScriptTemplate(scriptRebuilt, typeRebuilt, vItemsRebuilt));
    FUZZ_CHECK(typeRebuilt == type && vItemsRebuilt == vItems);
    FUZZ_CHECK(scriptRebuilt.HasMinimalPushes());
    // A push may use a longer opcode than its data needs and still match. Such a script rebuilds
    // to different bytes, so equality is asked only of minimal ones.
    if (script.HasMinimalPushes())
        FUZZ_CHECK(scriptRebuilt == script);
    // A bare key is left out because its destination is only the key's ID, which pays to the hash
    // and not to the key itself; multisig has no single destination.
    if (type == TEMPLATE_PUBKEYHASH || type == TEMPLATE_SCRIPTHASH) {
        CScript scriptPaying;
        scriptPaying.AssignDestination(dest);
        FUZZ_CHECK(scriptPaying == scriptRebuilt);
    }
    return 0;
}
