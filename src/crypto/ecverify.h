// secp256k1 ECDSA verification, public-key decoding and public-key recovery
// on libsecp256k1, giving for every input the verdict of the OpenSSL code
// they replace (CKey keeps that code as its *OpenSSL members, the reference
// the tests hold these functions to). Each place where the library on its
// own would answer otherwise is handled, and says so, in ecverify.cpp.
//
// The library's context is made once per process, on first use, as a
// function-local static (whose initialisation C++ makes thread-safe). It is
// only ever passed as a const pointer afterwards, to calls that read it, and
// is never freed; so any number of threads may call these functions at once,
// until the process ends.
//
// Public points travel as 64 bytes: X, then Y, 32 bytes each, big-endian.
#ifndef QUORVELLA_CRYPTO_ECVERIFY_H
#define QUORVELLA_CRYPTO_ECVERIFY_H

#include "support/uint256.h"

#include <array>
#include <cstddef>
#include <vector>

typedef std::array<unsigned char, 64> PublicPointXY;

// Decodes a public key in SEC 1 octet form: 33 bytes 02 or 03 then X, 65
// bytes 04 then X and Y, or the hybrid 65-byte forms 06 and 07, whose tag
// must match Y's parity. The coordinates must lie below the field prime and
// the point on the curve. The point at infinity (the one byte 00) is no
// public key and is refused.
bool ParsePublicPoint(const unsigned char* pch, size_t nSize, PublicPointXY& point);

// Whether vchSig is an ECDSA signature (r, s) of the hash by the point. The
// bytes must be exactly the DER encoding of a sequence of two integers, each
// in 1 .. n - 1 (n the group order); a high s is accepted. The hash is read
// as a big-endian number of any value.
bool VerifyDerSignature(const PublicPointXY& point, const uint256& hash, const std::vector<unsigned char>& vchSig);

// The point Q for which the signature (r, s), 64 bytes big-endian, signs the
// hash, with the recovery id 0 to 3: R has x = r + (id / 2) * n and the y
// parity id % 2, and Q = (s * R - e * G) / r modulo n. False when no such R
// exists, r is 0 modulo n, or Q is the point at infinity.
bool RecoverPublicPoint(const uint256& hash, const unsigned char* pchSig64, int nRecId, PublicPointXY& point);

#endif  // QUORVELLA_CRYPTO_ECVERIFY_H
