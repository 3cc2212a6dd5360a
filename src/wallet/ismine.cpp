/*
 * Decides whether a key store can spend a script, and gathers the ids of the store's keys in it.
 * Both paths match the script to a template, test the key ids found and, for a script hash, run
 * the same steps on the stored redeem script. They differ on a partly known multisig script:
 * collection keeps the held ids, while the ownership test refuses the script.
 */
#include "wallet/ismine.h"

#include "crypto/key.h"
#include "primitives/script.h"
#include "script/destination.h"
#include "script/keystore.h"

#include <variant>

namespace {

// The store's keys that a script involves, following stored redeem scripts.
class ScriptKeyCollector
{
public:
    ScriptKeyCollector(const CKeyStore& keystoreIn, std::vector<CKeyID>& vKeyIdsIn)
        : keystore(keystoreIn), vKeyIds(vKeyIdsIn)
    {
    }

    void Process(const CScript& script)
    {
        ScriptTemplateType type;
        std::vector<CDestination> vDest;
        int nRequired;
        // A script that yields no destinations ends its own branch only; ids already appended
        // stay.
        if (!ScriptToDestinations(script, type, vDest, nRequired))
            return;
        for (const CDestination& dest : vDest) {
            if (const CKeyID* pKeyId = std::get_if<CKeyID>(&dest)) {
                if (keystore.ContainsKey(*pKeyId))
                    vKeyIds.push_back(*pKeyId);
            } else if (const CScriptID* pScriptId = std::get_if<CScriptID>(&dest)) {
                CScript redeemScript;
                if (keystore.LookupRedeemScript(*pScriptId, redeemScript))
                    Process(redeemScript);
            }
        }
    }

private:
    const CKeyStore& keystore;
    std::vector<CKeyID>& vKeyIds;
};

}  // namespace

unsigned int CountKnownKeys(const std::vector<std::vector<unsigned char>>& vPubKeys,
                            const CKeyStore& keystore)
{
    unsigned int nKnown = 0;
    for (const std::vector<unsigned char>& vchPubKey : vPubKeys) {
        // Counts positions, not distinct keys: a key listed twice adds two, so the comparison with
        // the list's size in IsMine still holds.
        if (keystore.ContainsKey(KeyIdOfPubKey(vchPubKey)))
            nKnown++;
    }
    return nKnown;
}

bool IsMine(const CKeyStore& keystore, const CScript& scriptPubKey)
{
    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    if (!MatchScriptTemplate(scriptPubKey, type, vItems))
        return false;
    if (type == TEMPLATE_MULTISIG) {
        // The first and last items are not keys: a 2-of-3 script matches as five items, and items
        // 1 to 3 are kept. Two held keys then give 2 against 3 and false, though two signatures
        // would do.
        std::vector<std::vector<unsigned char>> vPubKeys(vItems.begin() + 1, vItems.end() - 1);
        return CountKnownKeys(vPubKeys, keystore) == vPubKeys.size();
    }
    // Pubkey, pubkeyhash or scripthash: the one destination.
    CDestination dest;
    if (!ScriptToDestination(scriptPubKey, dest))
        return false;
    if (const CKeyID* pKeyId = std::get_if<CKeyID>(&dest))
        return keystore.ContainsKey(*pKeyId);
    CScript redeemScript;
    // std::get throws on any alternative but a script id; key ids have returned above.
    if (!keystore.LookupRedeemScript(std::get<CScriptID>(dest), redeemScript))
        return false;
    return IsMine(keystore, redeemScript);
}

bool IsMineDestination(const CKeyStore& keystore, const CDestination& dest)
{
    if (const CKeyID* pKeyId = std::get_if<CKeyID>(&dest))
        return keystore.ContainsKey(*pKeyId);
    if (const CScriptID* pScriptId = std::get_if<CScriptID>(&dest))
        return keystore.ContainsRedeemScript(*pScriptId);
    return false;
}

void CollectScriptKeyIds(const CKeyStore& keystore, const CScript& script,
                         std::vector<CKeyID>& vKeyIdsOut)
{
    ScriptKeyCollector(keystore, vKeyIdsOut).Process(script);
}
