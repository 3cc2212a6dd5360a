/*
 * Turns raw 32-byte secrets into public points and ECDSA signatures, with each library call going
 * through one shared, blinded context. A caller can test a secret first with IsSigningSecret, yet
 * derivation and both signers also return false by themselves when the library refuses the secret.
 * The three are independent of one another and keep no state between calls.
 */
#include "crypto/ecsign.h"

#include "crypto/random.h"

#include <openssl/crypto.h>

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <cstdlib>
#include <cstring>

namespace {

// Made and blinded on first use, then only read; never freed, so that a
// thread still signing while the process exits keeps a valid context.
const secp256k1_context* SigningContext()
{
    static const secp256k1_context* const ctx = [] {
        // Blinding needs a non-const context, so it is finished here before the const pointer is
        // handed to any caller.
        secp256k1_context* ctxNew = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
        unsigned char seed[32];
        GetRandomBytes(seed, sizeof(seed));
        const int nRandomized = secp256k1_context_randomize(ctxNew, seed);
        OPENSSL_cleanse(seed, sizeof(seed));
        // Without the blinding no secret goes near it.
        if (!nRandomized)
            std::abort();
        return ctxNew;
    }();
    return ctx;
}

}  // namespace

bool IsSigningSecret(const unsigned char* pchSecret32)
{
    return secp256k1_ec_seckey_verify(SigningContext(), pchSecret32) == 1;
}

bool DerivePublicPoint(const unsigned char* pchSecret32, PublicPointXY& point)
{
    const secp256k1_context* ctx = SigningContext();
    secp256k1_pubkey pubkey;
    unsigned char buf[65];
    size_t nSize = sizeof(buf);
    if (!secp256k1_ec_pubkey_create(ctx, &pubkey, pchSecret32) ||
        !secp256k1_ec_pubkey_serialize(ctx, buf, &nSize, &pubkey, SECP256K1_EC_UNCOMPRESSED) || nSize != 65)
        return false;
    // Byte 0 is the 04 tag of the uncompressed form; X and Y are the 64 bytes after it.
    memcpy(point.data(), buf + 1, 64);
    return true;
}

bool SignDerWithSecret(const unsigned char* pchSecret32, const uint256& hash, std::vector<unsigned char>& vchSig)
{
    // Cleared first, so that a failed call leaves an empty signature and not an older one.
    vchSig.clear();
    const secp256k1_context* ctx = SigningContext();
    secp256k1_ecdsa_signature sig;
    // A DER signature needs at most 72 bytes: 2 for the sequence header and twice 2 + 33 for an
    // integer with a leading zero byte.
    unsigned char der[72];
    size_t nSize = sizeof(der);
    if (!secp256k1_ecdsa_sign(ctx, &sig, hash.begin(), pchSecret32, nullptr, nullptr) ||
        !secp256k1_ecdsa_signature_serialize_der(ctx, der, &nSize, &sig))
        return false;
    vchSig.assign(der, der + nSize);
    return true;
}

bool SignRecoverableWithSecret(const unsigned char* pchSecret32, const uint256& hash, unsigned char* pchSig64,
                               int& nRecId)
{
    const secp256k1_context* ctx = SigningContext();
    secp256k1_ecdsa_recoverable_signature sig;
    // When signing fails, the && skips the serialization, and pchSig64 and nRecId keep their
    // former contents.
    return secp256k1_ecdsa_sign_recoverable(ctx, &sig, hash.begin(), pchSecret32, nullptr, nullptr) &&
           secp256k1_ecdsa_recoverable_signature_serialize_compact(ctx, pchSig64, &nRecId, &sig);
}
