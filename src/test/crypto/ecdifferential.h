// Public-key import, DER verification and compact recovery run through both
// engines (libsecp256k1 and the OpenSSL reference), with everything that each
// leaves observable, for the differential test and fuzz target to compare.
#ifndef QUORVELLA_TEST_CRYPTO_ECDIFFERENTIAL_H
#define QUORVELLA_TEST_CRYPTO_ECDIFFERENTIAL_H

#include "crypto/key.h"
#include "support/uint256.h"

#include <string>
#include <vector>

namespace ecdiff {

struct Outcome {
    bool fLoaded = false;  // imported, or recovered
    bool fEmpty = true;
    std::vector<unsigned char> vchPubKey;
    bool fCompressed = false;
    bool fValid = false;  // the verification verdict (false when not loaded)

    bool operator==(const Outcome& b) const
    {
        return fLoaded == b.fLoaded && fEmpty == b.fEmpty && vchPubKey == b.vchPubKey && fCompressed == b.fCompressed &&
               fValid == b.fValid;
    }
    bool operator!=(const Outcome& b) const { return !(*this == b); }

    std::string ToString() const
    {
        if (!fLoaded)
            return fEmpty ? "(not loaded)" : "(not loaded, not empty)";
        return BytesToHex(vchPubKey) + (fCompressed ? " compressed" : "") + (fValid ? " valid" : " invalid");
    }
};

inline void Describe(const CKey& key, bool fLoaded, Outcome& outcome)
{
    outcome.fLoaded = fLoaded;
    outcome.fEmpty = key.IsEmpty();
    if (fLoaded) {
        outcome.vchPubKey = key.GetPubKey().Raw();
        outcome.fCompressed = key.HasCompressedPubKey();
    }
}

// Imports the public key and verifies the signature of the hash with it.
inline Outcome Verify(const std::vector<unsigned char>& vchPubKey, const uint256& hash,
                      const std::vector<unsigned char>& vchSig, bool fReference)
{
    Outcome outcome;
    CKey key;
    Describe(key, fReference ? key.ImportPubKeyOpenSSL(CPublicKey(vchPubKey)) : key.ImportPubKey(CPublicKey(vchPubKey)),
             outcome);
    if (outcome.fLoaded)
        outcome.fValid = fReference ? key.VerifyDerOpenSSL(hash, vchSig) : key.VerifyDer(hash, vchSig);
    return outcome;
}

// Recovers a public key from the compact signature of the hash.
inline Outcome Recover(const uint256& hash, const std::vector<unsigned char>& vchSig, bool fReference)
{
    Outcome outcome;
    CKey key;
    Describe(key, fReference ? key.RecoverFromCompactOpenSSL(hash, vchSig) : key.RecoverFromCompact(hash, vchSig),
             outcome);
    return outcome;
}

}  // namespace ecdiff

#endif  // QUORVELLA_TEST_CRYPTO_ECDIFFERENTIAL_H
