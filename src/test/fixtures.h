// Small values the record, script and key tests build their cases from.
#ifndef QUORVELLA_TEST_FIXTURES_H
#define QUORVELLA_TEST_FIXTURES_H

#include "common/netparams.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "crypto/keyid.h"
#include "primitives/script.h"
#include "support/uint256.h"
#include "support/util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The bytes of a test's own hex text, which must be whole hex pairs (or
// empty): a mistyped one fails the test instead of decoding to other bytes.
inline std::vector<unsigned char> HexBytes(const std::string& strHex)
{
    EXPECT_TRUE(strHex.empty() || IsHexText(strHex)) << "not hex: " << strHex;
    return HexToBytes(strHex);
}

// The script whose bytes the hex text gives.
inline CScript ScriptFromHex(const std::string& strHex)
{
    std::vector<unsigned char> v = HexToBytes(strHex);
    return CScript(v.begin(), v.end());
}

// A hash with every byte c.
inline uint256 FilledHash(unsigned char c)
{
    uint256 hash;
    for (unsigned char& b : hash)
        b = c;
    return hash;
}

// The key whose secret is the number n (1 gives the generator point).
inline CKey KeyFromNumber(unsigned char n, bool fCompressed)
{
    CSecretBytes vchSecret(32, 0);
    vchSecret[31] = n;
    CKey key;
    key.SetSecret(vchSecret, fCompressed);
    return key;
}

// The octet form of the key's public key, its key id, and a script's id.
inline std::vector<unsigned char> PubKeyBytes(const CKey& key) { return key.GetPubKey().Raw(); }
inline CKeyID KeyIdOf(const CKey& key) { return key.GetPubKey().ComputeKeyId(); }
inline CScriptID IdOfScript(const CScript& script)
{
    return CScriptID(Hash160(script.begin(), script.end()));
}

// The m-of-n multisig output script of the keys, and the output script paying
// to the destination.
inline CScript MultisigScript(int m, const std::vector<CKey>& vKeys)
{
    CScript script;
    EXPECT_TRUE(script.AssignMultisig(m, vKeys));
    return script;
}
inline CScript PayTo(const CDestination& dest)
{
    CScript script;
    script.AssignDestination(dest);
    return script;
}

// The network's parameters with changes of a test's own (say an easiest
// work limit that every hash meets), in place of the chosen ones while it
// lives.
class CChangedNetParams
{
public:
    CChangedNetParams() : params(NetParams()) { SetNetParamsOverride(&params); }
    ~CChangedNetParams() { SetNetParamsOverride(nullptr); }
    CChangedNetParams(const CChangedNetParams&) = delete;
    CChangedNetParams& operator=(const CChangedNetParams&) = delete;

    CNetworkParams params;
};

#endif  // QUORVELLA_TEST_FIXTURES_H
