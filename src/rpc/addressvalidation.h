// The commands that tell a client whether an address or a public key is well
// formed and what the main wallet holds for it: validateaddress and
// validatepubkey. They change nothing.
#ifndef QUORVELLA_RPC_ADDRESSVALIDATION_H
#define QUORVELLA_RPC_ADDRESSVALIDATION_H

#include "crypto/keyid.h"
#include "rpc/commandtable.h"
#include "rpc/json.h"

#include <vector>

class CKeyStore;

// What a key store holds for a destination, as members for a reply: none
// for no destination; "isscript" false, "pubkey" (hex) and "iscompressed"
// for a key id; "isscript" true, "script" (the redeem script's kind), "hex",
// "addresses" and, for multisig only, "sigsrequired" for a script id. A key
// or script the store lacks reads as empty.
class AddressDescriber
{
public:
    explicit AddressDescriber(const CKeyStore& keystoreIn) : keystore(keystoreIn) {}

    CJsonObject operator()(const CNoDestination&) const { return CJsonObject(); }
    CJsonObject operator()(const CKeyID& keyId) const { return DescribeKeyId(keyId); }
    CJsonObject operator()(const CScriptID& scriptId) const { return DescribeScriptId(scriptId); }

    CJsonObject DescribeKeyId(const CKeyID& keyId) const;
    CJsonObject DescribeScriptId(const CScriptID& scriptId) const;

private:
    const CKeyStore& keystore;
};

// validateaddress <address>: "isvalid", then for a valid address of this
// network "address" (encoded again), "ismine", what the wallet holds when
// mine, and "account" when the address book has it.
CJsonValue RpcValidateAddress(const CJsonArray& params, bool fHelp);
// validatepubkey <hex> (a second parameter is ignored): valid for any 33 or
// 65 bytes; then "address" of its key id, "ismine", "iscompressed", what the
// wallet holds when mine (a second "iscompressed", the stored key's) and
// "account".
CJsonValue RpcValidatePubKey(const CJsonArray& params, bool fHelp);

std::vector<CRpcNamedHandler> AddressValidationRpcHandlers();

#endif  // QUORVELLA_RPC_ADDRESSVALIDATION_H
