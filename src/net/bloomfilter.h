// A bloom filter of byte strings: a compact set that may answer "contained"
// for a string never inserted (at about the false-positive rate it was sized
// for) but never misses one that was, with the test of whether a
// transaction concerns a peer's filter. Its sizing, hash seeds and update
// modes are those of the connection bloom filters of BIP 37; nothing in the
// protocol loads one yet.
#ifndef QUORVELLA_NET_BLOOMFILTER_H
#define QUORVELLA_NET_BLOOMFILTER_H

#include "primitives/transaction.h"
#include "support/uint256.h"

#include <cstdint>
#include <vector>

// Update modes of IsRelevantAndUpdate (the two low bits of the flags): add
// nothing, add the out-point of every matching output, or only of matching
// pay-to-public-key and multisig outputs.
enum BloomUpdateMode : uint8_t {
    BLOOM_UPDATE_NONE = 0,
    BLOOM_UPDATE_ALL = 1,
    BLOOM_UPDATE_P2PUBKEY_ONLY = 2,
    BLOOM_UPDATE_MASK = 3,
};

class BloomFilter
{
public:
    static constexpr unsigned int MAX_FILTER_BYTES = 36000;
    static constexpr unsigned int MAX_HASH_FUNCS = 50;

    // Sized for nElements strings at the false-positive rate dRate: the
    // bits of the ideal size (at most 288,000) and the ideal number of hash
    // functions for the bytes taken (at most 50). With no elements, or a
    // rate of 1 or more (or not a number), the array is empty and there are
    // no hash functions, so everything matches; a rate of 0 or less takes
    // the largest array.
    BloomFilter(unsigned int nElements, double dRate, unsigned int nTweak, uint8_t nFlags);

    // Sets the string's bits (nothing once the filter is full).
    void Insert(const std::vector<unsigned char>& vKey);
    void Insert(const uint256& hash);
    // The out-point's network form: the hash, then the index little-endian.
    void Insert(const COutPoint& outpoint);

    // True when every bit of the string is set (always when full, never
    // when empty).
    bool Contains(const std::vector<unsigned char>& vKey) const;
    bool Contains(const uint256& hash) const;
    bool Contains(const COutPoint& outpoint) const;

    // At most MAX_FILTER_BYTES bytes and MAX_HASH_FUNCS hash functions.
    bool IsWithinSizeConstraints() const;

    // Marks the filter full when every byte is 0xff and empty when every
    // byte is 0 (an empty array is both).
    void UpdateEmptyFull();

    // True when the filter contains the transaction's hash, a data push of
    // one of its output scripts, one of the out-points it spends or a data
    // push of one of its signature scripts. A matching output's out-point
    // is added as the update mode asks, so that later spends of it match.
    bool IsRelevantAndUpdate(const CTransaction& tx, const uint256& hash);

    const std::vector<unsigned char>& Bits() const { return vchBits; }
    unsigned int HashCount() const { return nHashCount; }

private:
    std::vector<unsigned char> vchBits;
    bool fFull;
    bool fEmpty;
    unsigned int nHashCount;
    unsigned int nTweakSeed;
    uint8_t nUpdateFlags;

    // The bit of hash function nHashNum for the string.
    unsigned int Position(unsigned int nHashNum, const std::vector<unsigned char>& vKey) const;
    // The first non-empty data push of the script that the filter
    // contains; the walk ends at a push that runs past the end.
    bool ContainsPushOf(const CScript& script) const;
};

#endif  // QUORVELLA_NET_BLOOMFILTER_H
