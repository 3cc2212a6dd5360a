// secp256k1 signing and public-key derivation on libsecp256k1, for the keys
// whose secret lies in 1 .. n - 1 (n the group order); CKey keeps its
// OpenSSL signers for the rest and as the tests' reference.
//
// Signatures take their nonce from the secret and the hash as RFC 6979 says
// (HMAC-SHA256), so the same key and hash give the same signature; s is
// always at most n / 2. The library's context for these calls is made once
// per process, on first use, and blinded with random bytes before any
// secret meets it; afterwards it is only read, so any number of threads may
// sign at once.
//
// Secrets are 32 bytes big-endian; hashes are used in their stored byte
// order, as CKey signs them; public points are 64 bytes, X then Y.
#ifndef QUORVELLA_CRYPTO_ECSIGN_H
#define QUORVELLA_CRYPTO_ECSIGN_H

#include "crypto/ecverify.h"
#include "support/uint256.h"

#include <vector>

// Whether the secret is a valid private key: not 0 and below n.
bool IsSigningSecret(const unsigned char* pchSecret32);

// The public point of a valid secret: secret times the generator.
bool DerivePublicPoint(const unsigned char* pchSecret32, PublicPointXY& point);

// A DER signature of the hash by a valid secret.
bool SignDerWithSecret(const unsigned char* pchSecret32, const uint256& hash, std::vector<unsigned char>& vchSig);

// A signature of the hash by a valid secret as r and s, 32 bytes each,
// big-endian, and the recovery id (0 to 3) that gives the public point back
// (RecoverPublicPoint in crypto/ecverify.h).
bool SignRecoverableWithSecret(const unsigned char* pchSecret32, const uint256& hash, unsigned char* pchSig64,
                               int& nRecId);

#endif  // QUORVELLA_CRYPTO_ECSIGN_H
