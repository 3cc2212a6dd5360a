#include "script/destination.h"

#include "crypto/key.h"
#include "primitives/script.h"

#include <cstring>
#include <map>

namespace {

typedef std::vector<unsigned char> valtype;

bool IsPubKeySize(const valtype& vch)
{
    return vch.size() >= 33 && vch.size() <= 120;
}

// The template table, built on first use: kind -> template script.
const std::map<ScriptTemplateType, CScript>& ScriptTemplates()
{
    static const std::map<ScriptTemplateType, CScript> mapTemplates = [] {
        std::map<ScriptTemplateType, CScript> map;
        map[TEMPLATE_PUBKEY] = CScript() << OP_PUBKEY << OP_CHECKSIG;
        map[TEMPLATE_PUBKEYHASH] = CScript() << OP_DUP << OP_HASH160 << OP_PUBKEYHASH
                                             << OP_EQUALVERIFY << OP_CHECKSIG;
        map[TEMPLATE_MULTISIG] = CScript() << OP_SMALLNUMBER << OP_PUBKEYLIST << OP_SMALLNUMBER
                                           << OP_CHECKMULTISIG;
        return map;
    }();
    return mapTemplates;
}

// Walks the script along one template; true when they match, with the
// items read.
bool MatchOneTemplate(const CScript& script, const CScript& tmpl, ScriptTemplateItems& vItems)
{
    CScript::const_iterator pc1 = script.begin(), pc2 = tmpl.begin();
    Opcode opcode1, opcode2;
    valtype vch1, vch2;
    while (true) {
        if (pc1 == script.end() && pc2 == tmpl.end())
            return true;
        if (!script.ReadOp(pc1, opcode1, vch1) || !tmpl.ReadOp(pc2, opcode2, vch2))
            return false;

        if (opcode2 == OP_PUBKEYLIST) {
            while (IsPubKeySize(vch1)) {
                vItems.push_back(vch1);
                if (!script.ReadOp(pc1, opcode1, vch1))
                    break;
            }
            if (!tmpl.ReadOp(pc2, opcode2, vch2))
                return false;
        }

        if (opcode2 == OP_PUBKEY) {
            if (!IsPubKeySize(vch1))
                return false;
            vItems.push_back(vch1);
        } else if (opcode2 == OP_PUBKEYHASH) {
            if (vch1.size() != 20)
                return false;
            vItems.push_back(vch1);
        } else if (opcode2 == OP_SMALLNUMBER) {
            if (opcode1 == OP_0)
                vItems.push_back(valtype(1, 0));
            else if (opcode1 >= OP_1 && opcode1 <= OP_16)
                vItems.push_back(valtype(1, static_cast<unsigned char>(opcode1 - OP_1 + 1)));
            else
                return false;
        } else if (opcode1 != opcode2 || vch1 != vch2) {
            return false;
        }
    }
}

}  // namespace

CKeyID KeyIdOfPubKey(const std::vector<unsigned char>& vchPubKey)
{
    return CPublicKey(vchPubKey).ComputeKeyId();
}

bool MatchScriptTemplate(const CScript& scriptPubKey, ScriptTemplateType& typeOut,
                         ScriptTemplateItems& vItemsOut)
{
    if (scriptPubKey.IsScriptHashTemplate()) {
        typeOut = TEMPLATE_SCRIPTHASH;
        vItemsOut.assign(1, valtype(scriptPubKey.begin() + 2, scriptPubKey.begin() + 22));
        return true;
    }

    for (const auto& entry : ScriptTemplates()) {
        vItemsOut.clear();
        if (!MatchOneTemplate(scriptPubKey, entry.second, vItemsOut))
            continue;
        typeOut = entry.first;
        if (typeOut == TEMPLATE_MULTISIG) {
            unsigned char m = vItemsOut.front()[0];
            unsigned char n = vItemsOut.back()[0];
            if (m < 1 || n < 1 || m > n || vItemsOut.size() != static_cast<size_t>(n) + 2)
                return false;
        }
        return true;
    }

    vItemsOut.clear();
    typeOut = TEMPLATE_NONSTANDARD;
    return false;
}

const char* OutputTypeName(ScriptTemplateType type)
{
    switch (type) {
    case TEMPLATE_NONSTANDARD: return "nonstandard";
    case TEMPLATE_PUBKEY: return "pubkey";
    case TEMPLATE_PUBKEYHASH: return "pubkeyhash";
    case TEMPLATE_SCRIPTHASH: return "scripthash";
    case TEMPLATE_MULTISIG: return "multisig";
    }
    return nullptr;
}

int SignatureScriptItemCount(ScriptTemplateType type, const ScriptTemplateItems& vItems)
{
    switch (type) {
    case TEMPLATE_PUBKEY: return 1;
    case TEMPLATE_PUBKEYHASH: return 2;
    case TEMPLATE_SCRIPTHASH: return 1;
    case TEMPLATE_MULTISIG:
        if (vItems.empty() || vItems.front().empty())
            return -1;
        return vItems.front()[0] + 1;
    default: return -1;
    }
}

bool IsStandardOutputScript(const CScript& scriptPubKey)
{
    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    if (!MatchScriptTemplate(scriptPubKey, type, vItems) || type == TEMPLATE_NONSTANDARD)
        return false;
    if (type == TEMPLATE_MULTISIG) {
        unsigned char m = vItems.front()[0];
        unsigned char n = vItems.back()[0];
        if (m < 1 || n < 1 || m > n || n > 3)
            return false;
    }
    return true;
}

bool ScriptToDestination(const CScript& scriptPubKey, CDestination& destOut)
{
    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    if (!MatchScriptTemplate(scriptPubKey, type, vItems))
        return false;
    switch (type) {
    case TEMPLATE_PUBKEY: destOut = KeyIdOfPubKey(vItems[0]); return true;
    case TEMPLATE_PUBKEYHASH: destOut = IdFromBytes<CKeyID>(vItems[0]); return true;
    case TEMPLATE_SCRIPTHASH: destOut = IdFromBytes<CScriptID>(vItems[0]); return true;
    default: return false;
    }
}

bool ScriptToDestinations(const CScript& scriptPubKey, ScriptTemplateType& typeOut,
                          std::vector<CDestination>& vDestOut, int& nRequiredOut)
{
    vDestOut.clear();
    ScriptTemplateItems vItems;
    if (!MatchScriptTemplate(scriptPubKey, typeOut, vItems))
        return false;
    if (typeOut == TEMPLATE_MULTISIG) {
        nRequiredOut = vItems.front()[0];
        for (size_t i = 1; i + 1 < vItems.size(); i++)
            vDestOut.push_back(KeyIdOfPubKey(vItems[i]));
        return true;
    }
    nRequiredOut = 1;
    CDestination dest;
    if (!ScriptToDestination(scriptPubKey, dest))
        return false;
    vDestOut.push_back(dest);
    return true;
}
