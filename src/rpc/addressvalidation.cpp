/*
 * Parses an address or a public key and builds a JSON reply that grows with what is known about
 * it. Malformed input ends the reply after "isvalid"; otherwise both commands reduce the input to
 * a destination, ask whether the main wallet owns it, and append the key or script details only if
 * it does. The address book label is looked up even for destinations that are not the wallet's
 * own.
 */
#include "rpc/addressvalidation.h"

#include "common/base58.h"
#include "crypto/key.h"
#include "node/nodestate.h"
#include "primitives/script.h"
#include "script/destination.h"
#include "script/keystore.h"
#include "support/uint256.h"
#include "support/util.h"
#include "wallet/ismine.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"

#include <stdexcept>
#include <string>
#include <variant>

CJsonObject AddressDescriber::DescribeKeyId(const CKeyID& keyId) const
{
    CPublicKey pubKey;
    // The lookup result is not tested: for a missing key pubKey stays empty, giving an empty
    // "pubkey" and "iscompressed" false. A compressed key has 33 bytes, an uncompressed one 65.
    keystore.LookupPubKey(keyId, pubKey);
    return {{"isscript", false}, {"pubkey", BytesToHex(pubKey.Raw())}, {"iscompressed", pubKey.size() == 33}};
}

CJsonObject AddressDescriber::DescribeScriptId(const CScriptID& scriptId) const
{
    CJsonObject obj{{"isscript", true}};
    CScript redeemScript;
    keystore.LookupRedeemScript(scriptId, redeemScript);
    ScriptTemplateType type;
    std::vector<CDestination> vDest;
    int nRequired = 0;
    ScriptToDestinations(redeemScript, type, vDest, nRequired);
    CJsonArray vAddresses;
    for (const CDestination& dest : vDest)
        vAddresses.push_back(CBase58Address(dest).ToText());
    obj.emplace_back("script", OutputTypeName(type));
    obj.emplace_back("hex", BytesToHex(redeemScript.begin(), redeemScript.end()));
    obj.emplace_back("addresses", std::move(vAddresses));
    // For a 2-of-3 multisig script this adds 2, the signatures needed, beside the three key
    // addresses listed above.
    if (type == TEMPLATE_MULTISIG)
        obj.emplace_back("sigsrequired", nRequired);
    return obj;
}

namespace {

// What the main wallet holds for a destination of its own.
void AppendDescription(CJsonObject& obj, const CDestination& dest)
{
    // std::visit picks the describer's overload by the kind of destination. Members are appended
    // without looking for an existing name, so a name already in obj can occur twice.
    for (CJsonMember& member : std::visit(AddressDescriber(*mainWallet), dest))
        obj.push_back(std::move(member));
}

// "account" when the address book names the destination, even with an
// empty label.
void AppendAccount(CJsonObject& obj, const CDestination& dest)
{
    // Both commands end up here for valid input and neither takes cs_wallet itself, so they must
    // be entered with it held.
    AssertLockHeld(mainWallet->cs_wallet);
    std::string strLabel;
    if (FindAddressLabel(*mainWallet, dest, strLabel))
        obj.emplace_back("account", strLabel);
}

}  // namespace

CJsonValue RpcValidateAddress(const CJsonArray& params, bool fHelp)
{
    // Help and a wrong parameter count share one path: the usage text travels as the exception's
    // message.
    if (fHelp || params.size() != 1)
        throw std::runtime_error("validateaddress <Vantimeraddress>\n"
                                 "Return information about <Vantimeraddress>.");
    const CBase58Address address(params[0].GetStr());
    CJsonObject obj{{"isvalid", address.IsValid()}};
    if (!address.IsValid())
        return obj;
    const CDestination dest = address.Destination();
    const bool fMine = IsMineDestination(*mainWallet, dest);
    obj.emplace_back("address", address.ToText());
    obj.emplace_back("ismine", fMine);
    if (fMine)
        AppendDescription(obj, dest);
    AppendAccount(obj, dest);
    return obj;
}

CJsonValue RpcValidatePubKey(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("validatepubkey <Vantimerpubkey>\n"
                                 "Return information about <Vantimerpubkey>.");
    const CPublicKey pubKey(HexToBytes(params[0].GetStr()));
    CJsonObject obj{{"isvalid", pubKey.IsValid()}};
    if (!pubKey.IsValid())
        return obj;
    // A public key is looked up by its key id, so the address reported is the one that pays to
    // this key's hash, never a script address.
    const CDestination dest = pubKey.ComputeKeyId();
    const bool fMine = IsMineDestination(*mainWallet, dest);
    obj.emplace_back("address", CBase58Address(dest).ToText());
    obj.emplace_back("ismine", fMine);
    // Describes the key as submitted, by its length, whether or not the wallet holds it.
    obj.emplace_back("iscompressed", pubKey.size() == 33);
    if (fMine)
        AppendDescription(obj, dest);
    AppendAccount(obj, dest);
    return obj;
}

std::vector<CRpcNamedHandler> AddressValidationRpcHandlers()
{
    // Binds each command name to its function; a further command in this group needs its own row
    // here.
    return {
        {"validateaddress", RpcValidateAddress},
        {"validatepubkey", RpcValidatePubKey},
    };
}
