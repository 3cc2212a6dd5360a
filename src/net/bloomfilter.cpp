/*
 * Keeps a set as a bit array: an insertion sets one bit per hash function and a lookup asks for
 * those same bits, so both must agree on the bit positions and on how an object becomes bytes. The
 * typed overloads reduce to byte strings, and the transaction test is built on these lookups. The
 * full and empty flags are shortcuts past the bits; UpdateEmptyFull recomputes them from the
 * array, while an insertion only clears the empty one.
 */
#include "net/bloomfilter.h"

#include "crypto/hash.h"
#include "script/destination.h"
#include "support/serialize.h"

#include <algorithm>
#include <cmath>

namespace {

// ln(2)^2 and ln(2).
const double LN2SQUARED = 0.4804530139182014246671025263266649717305529515945455;
const double LN2 = 0.6931471805599453094172321214581765680755001343602552;

std::vector<unsigned char> OutPointBytes(const COutPoint& outpoint)
{
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << outpoint;
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

}  // namespace

BloomFilter::BloomFilter(unsigned int nElements, double dRate, unsigned int nTweak, uint8_t nFlags)
    : fFull(false), fEmpty(false), nHashCount(0), nTweakSeed(nTweak), nUpdateFlags(nFlags)
{
    // Negated so that a rate that is not a number also returns here; with no hash functions the
    // lookup loop rejects nothing.
    if (nElements == 0 || !(dRate < 1))
        return;
    // Compared before the truncation: a tiny rate asks for more bits than
    // an unsigned holds.
    const double dBits = dRate > 0 ? -1 / LN2SQUARED * nElements * std::log(dRate) : HUGE_VAL;
    // Whole bytes, rounded down: 3 elements at rate 0.01 ask for about 28.8 bits, cut to 28 and
    // then to 3 bytes.
    const unsigned int nBytes =
        dBits > MAX_FILTER_BYTES * 8 ? MAX_FILTER_BYTES : static_cast<unsigned int>(dBits) / 8;
    vchBits.assign(nBytes, 0);
    // Integer division comes first: 24 bits for 3 elements give 8, times LN2 is 5.5, so 5
    // functions. With more elements than bits the count is 0.
    nHashCount = std::min(static_cast<unsigned int>(nBytes * 8 / nElements * LN2), MAX_HASH_FUNCS);
}

unsigned int BloomFilter::Position(unsigned int nHashNum, const std::vector<unsigned char>& vKey) const
{
    const uint32_t nSeed = nHashNum * 0xFBA4C795u + nTweakSeed;
    // The modulo needs a non-empty array; the callers' loops ensure that, since an empty array
    // goes with nHashCount 0.
    return MurmurHash3(nSeed, vKey) % (vchBits.size() * 8);
}

void BloomFilter::Insert(const std::vector<unsigned char>& vKey)
{
    if (fFull)
        return;
    for (unsigned int i = 0; i < nHashCount; i++) {
        const unsigned int nIndex = Position(i, vKey);
        // Bit 19, for example, is bit 3 of byte 2.
        vchBits[nIndex >> 3] |= 1 << (nIndex & 7);
    }
    // Left set, the flag would make Contains miss the string just added.
    fEmpty = false;
}

void BloomFilter::Insert(const uint256& hash)
{
    Insert(std::vector<unsigned char>(hash.begin(), hash.end()));
}

void BloomFilter::Insert(const COutPoint& outpoint)
{
    Insert(OutPointBytes(outpoint));
}

bool BloomFilter::Contains(const std::vector<unsigned char>& vKey) const
{
    if (fFull)
        return true;
    if (fEmpty)
        return false;
    for (unsigned int i = 0; i < nHashCount; i++) {
        const unsigned int nIndex = Position(i, vKey);
        if (!(vchBits[nIndex >> 3] & (1 << (nIndex & 7))))
            return false;
    }
    return true;
}

bool BloomFilter::Contains(const uint256& hash) const
{
    return Contains(std::vector<unsigned char>(hash.begin(), hash.end()));
}

bool BloomFilter::Contains(const COutPoint& outpoint) const
{
    return Contains(OutPointBytes(outpoint));
}

bool BloomFilter::IsWithinSizeConstraints() const
{
    return vchBits.size() <= MAX_FILTER_BYTES && nHashCount <= MAX_HASH_FUNCS;
}

void BloomFilter::UpdateEmptyFull()
{
    fFull = std::all_of(vchBits.begin(), vchBits.end(), [](unsigned char c) { return c == 0xff; });
    fEmpty = std::all_of(vchBits.begin(), vchBits.end(), [](unsigned char c) { return c == 0; });
}

bool BloomFilter::ContainsPushOf(const CScript& script) const
{
    CScript::const_iterator pc = script.begin();
    Opcode opcode;
    std::vector<unsigned char> vchData;
    while (pc < script.end()) {
        if (!script.ReadOp(pc, opcode, vchData))
            return false;
        if (!vchData.empty() && Contains(vchData))
            return true;
    }
    return false;
}

bool BloomFilter::IsRelevantAndUpdate(const CTransaction& tx, const uint256& hash)
{
    if (fFull)
        return true;
    if (fEmpty)
        return false;

    bool fFound = Contains(hash);
    // A match does not end the loop, because each matching output may have its own out-point to
    // add.
    for (uint32_t i = 0; i < tx.vout.size(); i++) {
        const CScript& scriptPubKey = tx.vout[i].scriptPubKey;
        if (!ContainsPushOf(scriptPubKey))
            continue;
        fFound = true;
        const unsigned int nMode = nUpdateFlags & BLOOM_UPDATE_MASK;
        if (nMode == BLOOM_UPDATE_ALL) {
            Insert(COutPoint(hash, i));
        } else if (nMode == BLOOM_UPDATE_P2PUBKEY_ONLY) {
            ScriptTemplateType type;
            ScriptTemplateItems vItems;
            if (MatchScriptTemplate(scriptPubKey, type, vItems) &&
                (type == TEMPLATE_PUBKEY || type == TEMPLATE_MULTISIG))
                Insert(COutPoint(hash, i));
        }
    }
    // Inputs add nothing to the filter, so they are tested only when nothing has matched yet.
    if (fFound)
        return true;

    for (const CTxIn& txin : tx.vin) {
        if (Contains(txin.prevout) || ContainsPushOf(txin.scriptSig))
            return true;
    }
    return false;
}
