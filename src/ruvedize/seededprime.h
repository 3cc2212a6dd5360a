// Seeded hashing and provable primes: the deterministic randomness behind the
// parameter derivation. Every function here is a pure function of its inputs.
//
// A seed is a uint256; seed + n is 256-bit addition that wraps. Hash inputs
// go through a CDoubleShaWriter: a uint256 as its 32 bytes, a text as a
// compact size and its bytes (so the separator "||" is 02 7C 7C), a uint32 as
// four little-endian bytes, a number as a compact size and its byte-vector
// form. A hash becomes a number as its 32 bytes read little-endian.
#ifndef QUORVELLA_RUVEDIZE_SEEDEDPRIME_H
#define QUORVELLA_RUVEDIZE_SEEDEDPRIME_H

#include "crypto/bignum.h"
#include "support/uint256.h"

#include <cstdint>
#include <string>

// SHA-256 of SHA-256 of the 32 bytes of x.
uint256 ZcRehash(const uint256& x);

// The hash of N || securityLevel || aux || label.
uint256 ZcLabelSeed(const CBigNum& N, const std::string& aux, uint32_t securityLevel,
                    const std::string& label);

// The hash of seed || pSeed || qSeed || label || index || count.
uint256 ZcGeneratorSeed(const uint256& seed, const uint256& pSeed, const uint256& qSeed,
                        const std::string& label, uint32_t index, uint32_t count);

// A number of exactly nBits bits (nBits >= 2) from the rehashes of seed,
// seed + 1, ...; nIterations receives the number of hashes used.
CBigNum ZcSeededInteger(uint32_t nBits, const uint256& seed, uint32_t& nIterations);

// OpenSSL's primality test with its default number of rounds.
bool ZcSmallPrimeTest(uint32_t nCandidate);

// A prime of exactly nBits bits, proven by the Shawe-Taylor construction
// from seed. outSeed receives the seed to continue with, nCounter the number
// of candidates since the deepest level. Throws RuvedizeException for
// nBits < 2 or when a search runs out of attempts.
CBigNum ZcSeededPrime(uint32_t nBits, const uint256& seed, uint256& outSeed, uint32_t& nCounter);

// seed + n, wrapping modulo 2^256.
uint256 ZcSeedPlus(const uint256& seed, uint32_t n);

#endif  // QUORVELLA_RUVEDIZE_SEEDEDPRIME_H
