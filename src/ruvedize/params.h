// The Ruvedize parameter set.
//
// Everything the library computes rests on one ZcParams, derived
// deterministically from an RSA modulus N and a security level (paramgen.h).
// Accumulators, coins, commitments, proofs and spends keep plain pointers to
// a ZcParams or to one of its parts, so the set must outlive all of them.
//
// The records are never stored or sent. They enter challenge hashes in the
// hashed form written by Serialize below: a flag as one byte, a uint32 as four
// little-endian bytes, a number as a compact size and its byte-vector form.
#ifndef QUORVELLA_RUVEDIZE_PARAMS_H
#define QUORVELLA_RUVEDIZE_PARAMS_H

#include "crypto/bignum.h"
#include "ruvedize/exception.h"

#include <cstdint>

// A subgroup of prime order groupOrder (q) in the multiplicative group modulo
// the prime modulus (p), with two generators.
class ZcIntegerGroupParams
{
public:
    // Never set by the library: false, and hashed as 00, in every derived group.
    bool initialised = false;
    CBigNum g;
    CBigNum h;
    CBigNum modulus;
    CBigNum groupOrder;

    // g^k mod modulus for a uniformly random k below groupOrder.
    CBigNum RandomElement() const;
};

// The accumulator modulo N and the groups of the accumulator proof.
class ZcAccumulatorParams
{
public:
    bool initialised = false;
    CBigNum modulus;       // N
    CBigNum base;          // 31^2 mod N, the start of every accumulator
    CBigNum minCoinValue;  // public coins lie strictly between these two
    CBigNum maxCoinValue;
    ZcIntegerGroupParams internalGroup;  // commitments of the accumulator proof
    ZcIntegerGroupParams qrnGroup;       // g and h only: quadratic residues modulo N
    uint32_t slackBitsA = 0;
    uint32_t slackBitsB = 0;
};

class ZcParams
{
public:
    bool initialised = false;
    ZcAccumulatorParams accumulatorParams;
    ZcIntegerGroupParams coinGroup;
    ZcIntegerGroupParams serialGroup;  // its order is coinGroup.modulus
    uint32_t proofRounds = 0;          // the security level
    uint32_t securityBits = 0;         // the security level; only hashed

    ZcParams() = default;
    // Derives the whole set from N at securityLevel (80 to 128) with
    // ZcDeriveParams (paramgen.cpp); throws RuvedizeException when N or the
    // level does not fit.
    ZcParams(const CBigNum& N, uint32_t securityLevel);
};

// The hashed forms. There is no reading counterpart.
template <typename Stream>
void Serialize(Stream& s, const ZcIntegerGroupParams& group)
{
    Serialize(s, group.initialised);
    Serialize(s, group.g);
    Serialize(s, group.h);
    Serialize(s, group.modulus);
    Serialize(s, group.groupOrder);
}

// The two coin bounds come after the two groups.
template <typename Stream>
void Serialize(Stream& s, const ZcAccumulatorParams& params)
{
    Serialize(s, params.initialised);
    Serialize(s, params.modulus);
    Serialize(s, params.base);
    Serialize(s, params.internalGroup);
    Serialize(s, params.qrnGroup);
    Serialize(s, params.minCoinValue);
    Serialize(s, params.maxCoinValue);
    Serialize(s, params.slackBitsA);
    Serialize(s, params.slackBitsB);
}

template <typename Stream>
void Serialize(Stream& s, const ZcParams& params)
{
    Serialize(s, params.initialised);
    Serialize(s, params.accumulatorParams);
    Serialize(s, params.coinGroup);
    Serialize(s, params.serialGroup);
    Serialize(s, params.proofRounds);
    Serialize(s, params.securityBits);
}

#endif  // QUORVELLA_RUVEDIZE_PARAMS_H
