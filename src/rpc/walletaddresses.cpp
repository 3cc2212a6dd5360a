/*
 * Hands out receiving addresses, labels them by account and adds pay-to-script-hash addresses to
 * the wallet. New keys come from the key pool through NewLabelledKey, and both script commands end
 * in AddLabelledRedeemScript. The handlers read their parameters first and change the wallet
 * afterwards, so a malformed request leaves it as it was. A refused write of a label or script is
 * thrown as RPC_WALLET_FAILURE.
 */
#include "rpc/walletaddresses.h"

#include "chain/main.h"
#include "common/base58.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "primitives/script.h"
#include "rpc/jsonrpc.h"
#include "rpc/params.h"
#include "rpc/wallethelpers.h"
#include "support/log.h"
#include "support/util.h"
#include "wallet/ismine.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A valid address of the current network, else -5.
CBase58Address AddressParam(const CJsonValue& value)
{
    const CBase58Address address(value.GetStr());
    if (!address.IsValid())
        throw MakeRpcError(RPC_INVALID_ITEM, "Invalid Quorvella address");
    return address;
}

// The optional account parameter at position n; the default account "".
std::string OptionalAccount(const CJsonArray& params, size_t n)
{
    // AccountFromJson sees only a name that was given; the default skips it.
    return params.size() > n ? AccountFromJson(params[n]) : std::string();
}

// A new pool key labelled with the account (getnewaddress, getnewpubkey).
CPublicKey NewLabelledKey(const std::string& strAccount)
{
    CWallet& wallet = MainWallet();
    // A locked wallet skips the top-up but can still hand out keys already in the pool, until
    // TakeKeyFromPool fails and the call ends with RPC_KEYPOOL_EMPTY.
    if (!wallet.IsLocked())
        wallet.TopUpKeyPool(0);
    CPublicKey pubKey;
    if (!wallet.TakeKeyFromPool(pubKey, false))
        throw MakeRpcError(RPC_KEYPOOL_EMPTY, "Error: Keypool ran out, please call keypoolrefill first");
    // The label is stored before the key is returned, so the caller gets no key that is missing
    // from its account.
    if (!wallet.SetAddressLabel(pubKey.ComputeKeyId(), strAccount))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error: the wallet file could not be written");
    return pubKey;
}

CJsonValue GetNewPubKey(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("getnewpubkey [account]\n"
                                 "Returns new public key for coinbase generation.");
    // Gives the public key itself in hex, where getnewaddress gives the address made from the
    // key's id.
    return BytesToHex(NewLabelledKey(OptionalAccount(params, 0)).Raw());
}

CJsonValue GetNewAddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error(
            "getnewaddress [account]\n"
            "Returns a new Quorvella address for receiving payments.  If [account] is specified (recommended), it is "
            "added to the address book so payments received with the address will be credited to [account].");
    return CBase58Address(NewLabelledKey(OptionalAccount(params, 0)).ComputeKeyId()).ToText();
}

CJsonValue GetAccountAddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getaccountaddress <account>\n"
                                 "Returns the current Quorvella address for receiving payments to this account.");
    // With false the helper returns the account's current address; SetAccount passes true to get a
    // fresh one.
    return GetAccountReceiveAddress(AccountFromJson(params[0]), false).ToText();
}

CJsonValue SetAccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("setaccount <Vantimeraddress> <account>\n"
                                 "Sets the account associated with the given address.");
    const CBase58Address address = AddressParam(params[0]);
    // Without the second parameter the address goes to the default account.
    const std::string strAccount = OptionalAccount(params, 1);
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    std::string strOldAccount;
    // This has to come before SetAddressLabel, which replaces the old label. Suppose an address is
    // the current one of "shop" and is now given to "home": "shop" gets a new current address
    // first, so getaccountaddress for "shop" no longer returns the one given away. An address
    // without a label skips the step.
    if (FindAddressLabel(wallet, address.Destination(), strOldAccount)) {
        // The old account gets a fresh current address when this was it.
        if (GetAccountReceiveAddress(strOldAccount, false) == address)
            GetAccountReceiveAddress(strOldAccount, true);
    }
    if (!wallet.SetAddressLabel(address.Destination(), strAccount))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error: the wallet file could not be written");
    return CJsonValue();
}

CJsonValue GetAddressesByAccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getaddressesbyaccount <account>\n"
                                 "Returns the list of addresses for the given account.");
    const std::string strAccount = AccountFromJson(params[0]);
    const CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    CJsonArray vAddresses;
    // An account without addresses gives an empty array, not an error.
    for (const CDestination& dest : AddressesWithLabel(wallet, strAccount))
        vAddresses.emplace_back(CBase58Address(dest).ToText());
    return vAddresses;
}

// Stores the redeem script, labels its id with the account; its address.
std::string AddLabelledRedeemScript(const CScript& script, const std::string& strAccount)
{
    CWallet& wallet = MainWallet();
    // The id is the hash of the script's bytes, so the same script leads to the same address each
    // time. The script goes in before its label: if the label write fails, the call throws with
    // the script already added.
    const CScriptID scriptId(Hash160(script.begin(), script.end()));
    if (!wallet.AddRedeemScript(script))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error: the wallet file could not be written");
    if (!wallet.SetAddressLabel(scriptId, strAccount))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error: the wallet file could not be written");
    return CBase58Address(scriptId).ToText();
}

// One key of addmultisigaddress: an address of a key the wallet holds, or
// a public key in hex.
CKey MultisigKeyParam(const std::string& strKey)
{
    CWallet& wallet = MainWallet();
    const CBase58Address address(strKey);
    CPublicKey pubKey;
    // The address form is tried first, and hex only when that fails. An address of a key holds
    // just a hash, so the full public key must be found in the wallet; a script address has no key
    // id and is refused.
    if (address.IsValid()) {
        CKeyID keyId;
        if (!address.KeyId(keyId))
            throw std::runtime_error(FormatText("%s does not refer to a key", strKey.c_str()));
        if (!wallet.LookupPubKey(keyId, pubKey))
            throw std::runtime_error(FormatText("no full public key for address %s", strKey.c_str()));
    } else if (IsHexText(strKey)) {
        pubKey = CPublicKey(HexToBytes(strKey));
    } else {
        throw std::runtime_error(" Invalid public key: " + strKey);
    }
    CKey key;
    // Both forms end here. The CKey receives a public key only, which is all that building the
    // script needs.
    if (!pubKey.IsValid() || !key.ImportPubKey(pubKey))
        throw std::runtime_error(" Invalid public key: " + strKey);
    return key;
}

CJsonValue AddMultisigAddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 2 || params.size() > 3)
        throw std::runtime_error(
            "addmultisigaddress <nrequired> <'[\"key\",\"key\"]'> [account]\n"
            "Add a nrequired-to-sign multisignature address to the wallet\"\n"
            "each key is a Quorvella address or hex-encoded public key\n"
            "If [account] is specified, assign address to [account].");
    const int nRequired = params[0].GetInt();
    const CJsonArray& vKeyParams = params[1].GetArray();
    const std::string strAccount = OptionalAccount(params, 2);
    // This check must precede the size_t cast below, which would turn -1 into a huge count. Asking
    // for 3 signatures with 2 keys passes here and fails the next check, as 2 < 3.
    if (nRequired < 1)
        throw std::runtime_error("a multisignature address must require at least one key to redeem");
    if (vKeyParams.size() < size_t(nRequired))
        throw std::runtime_error(FormatText("not enough keys supplied (got %zu keys, but need at least %d to redeem)",
                                            vKeyParams.size(), nRequired));
    // A multisignature script counts its keys in one small-number opcode.
    if (vKeyParams.size() > 16)
        throw std::runtime_error(
            FormatText("too many keys supplied (got %zu keys, but at most 16 fit a multisignature address)",
                       vKeyParams.size()));
    std::vector<CKey> vKeys;
    // A bad key throws here, before the wallet is changed.
    for (const CJsonValue& keyParam : vKeyParams)
        vKeys.push_back(MultisigKeyParam(keyParam.GetStr()));
    CScript script;
    if (!script.AssignMultisig(nRequired, vKeys))
        throw std::runtime_error("the keys make no multisignature script");
    return AddLabelledRedeemScript(script, strAccount);
}

CJsonValue AddRedeemScript(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("addredeemscript <redeemScript> [account]\n"
                                 "Add a P2SH address with a specified redeemScript to the wallet.\n"
                                 "If [account] is specified, assign address to [account].");
    const std::string strAccount = OptionalAccount(params, 1);
    // The decoded bytes become the script unchanged, since their hash decides the address.
    const std::vector<unsigned char> vchScript = ParseHexParam(params[0], "redeemScript");
    return AddLabelledRedeemScript(CScript(vchScript.begin(), vchScript.end()), strAccount);
}

CJsonValue GetReceivedByAddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("getreceivedbyaddress <Vantimeraddress> [minconf=1]\n"
                                 "Returns the total amount received by <Vantimeraddress> in transactions with at "
                                 "least [minconf] confirmations.");
    AssertLockHeld(cs_main);
    const CBase58Address address = AddressParam(params[0]);
    CScript scriptPubKey;
    // Builds the script that pays this address. Outputs are compared with it whole, so one that
    // reaches the same key through another form of script is not counted.
    scriptPubKey.AssignDestination(address.Destination());
    CWallet& wallet = MainWallet();
    // An address that is not the wallet's own gives zero rather than an error, and minconf is then
    // not read.
    if (!IsMine(wallet, scriptPubKey))
        return 0.0;
    const int nMinDepth = params.size() > 1 ? params[1].GetInt() : 1;
    const int64_t nAmount =
        SumReceived(nMinDepth, [&](const CTxOut& txout) { return txout.scriptPubKey == scriptPubKey; });
    return AmountToJson(nAmount);
}

}  // namespace

// The handlers have internal linkage, so other code reaches them through this table.
std::vector<CRpcNamedHandler> WalletAddressRpcHandlers()
{
    return {
        {"getnewpubkey", GetNewPubKey},
        {"getnewaddress", GetNewAddress},
        {"getaccountaddress", GetAccountAddress},
        {"setaccount", SetAccount},
        {"getaddressesbyaccount", GetAddressesByAccount},
        {"addmultisigaddress", AddMultisigAddress},
        {"addredeemscript", AddRedeemScript},
        {"getreceivedbyaddress", GetReceivedByAddress},
    };
}
