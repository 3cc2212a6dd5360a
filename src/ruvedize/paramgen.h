// Derivation of the prime-order groups and of a whole ZcParams from an RSA
// modulus. All values come from seeds (seededprime.h), so the same modulus,
// auxiliary text and security level always give the same parameter set.
//
// A group follows the pattern of the FIPS 186-3 domain parameters: a
// provable prime order q, a modulus p = 2·t·q·p0 + 1 proven prime with the
// help of a second prime p0, and generators from seeded hashes tagged "ggen".
#ifndef QUORVELLA_RUVEDIZE_PARAMGEN_H
#define QUORVELLA_RUVEDIZE_PARAMGEN_H

#include "crypto/bignum.h"
#include "ruvedize/params.h"
#include "support/uint256.h"

#include <cstdint>
#include <string>

// Modulus and order lengths of the coin group for a security level: 80 gives
// 1024/256, 81 to 112 give 2048/256, 113 to 128 give 3072/320. Throws when
// the level is outside 80 to 128 or pBits exceeds nMaxModulusBits.
void ZcGroupSizes(uint32_t nMaxModulusBits, uint32_t securityLevel, uint32_t& pBits,
                  uint32_t& qBits);

// A prime order of qBits bits and a prime modulus of (normally) pBits bits,
// with the seeds the generator search continues from.
void ZcPrimeGroupModulus(const uint256& seed, uint32_t pBits, uint32_t qBits, CBigNum& modulus,
                         CBigNum& groupOrder, uint256& pSeed, uint256& qSeed);

// The generator number index (at most 255) of the subgroup of order
// groupOrder modulo modulus.
CBigNum ZcFindGenerator(const uint256& seed, const uint256& pSeed, const uint256& qSeed,
                        const CBigNum& modulus, const CBigNum& groupOrder, uint32_t index);

// A validated group from seed; throws "Group parameters are not valid" when a
// check fails.
ZcIntegerGroupParams ZcDeriveGroup(const uint256& seed, uint32_t pBits, uint32_t qBits);

// A validated group of the given prime order, with modulus 2i·order + 1 for
// the smallest i that gives a prime.
ZcIntegerGroupParams ZcGroupFromOrder(const CBigNum& groupOrder);

// Fills every derived field of params from N (at least 1023 bits); both
// initialised flags are false unless it returns normally.
void ZcDeriveParams(ZcParams& params, const CBigNum& N, const std::string& aux,
                    uint32_t securityLevel);

#endif  // QUORVELLA_RUVEDIZE_PARAMGEN_H
