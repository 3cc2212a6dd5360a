/*
 * Checks the size, bit layout and matching of a Bloom filter, and how it picks out transactions.
 * The tests insert byte strings, hashes or out-points and then ask Contains, or
 * IsRelevantAndUpdate for a whole transaction. That second call can also change the filter:
 * depending on the update mode, a matched output's out-point is added, so a later spend of it
 * matches too. Tweaks are fixed, which makes the outcome of every lookup repeatable even though
 * such a filter may give false positives.
 */
#include "net/bloomfilter.h"

#include "crypto/hash.h"
#include "primitives/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> valtype;

valtype Bytes(const std::string& str) { return valtype(str.begin(), str.end()); }

// The output under test sits at index 1, behind one that carries no data, so an out-point recorded
// with the wrong index would not match the later spend.
CTransaction PayingTo(const CScript& scriptPubKey)
{
    CTransaction tx;
    tx.vin.push_back(CTxIn(uint256(77), 0, CScript() << valtype(71, 0x30)));
    tx.vout.push_back(CTxOut(5, CScript() << OP_RETURN));
    tx.vout.push_back(CTxOut(10, scriptPubKey));
    return tx;
}

// Apart from the out-point, this holds just the fixed signature bytes and an output without data,
// so a filter watching a key can match it only through an out-point added earlier.
CTransaction Spending(const COutPoint& outpoint)
{
    CTransaction tx;
    tx.vin.push_back(CTxIn(outpoint.hash, outpoint.n, CScript() << valtype(71, 0x30)));
    tx.vout.push_back(CTxOut(9, CScript() << OP_1));
    return tx;
}

}  // namespace

TEST(BloomFilter, Sizing)
{
    // The bit count is -n x ln(rate) / (ln 2)^2, capped at 288,000 and cut down to whole bytes.
    // The hash count is then taken from the bytes really allocated, with integer division first.
    // For 10 elements at 0.01: 95 bits give 11 bytes, 88 / 10 = 8, and 8 x ln 2 = 5.5 becomes 5.
    const struct {
        unsigned int nElements;
        double dRate;
        size_t nBytes;
        unsigned int nHashCount;
    } cases[] = {
        {1000, 0.0001, 2396, 13},      // 19,170 bits; 2396 x 8 / 1000 = 19, x ln 2 = 13.17
        {100000, 0.0001, 36000, 1},    // 1,917,011 bits asked; 288,000 / 100,000 = 2, x ln 2 = 1.39
        {10, 0.01, 11, 5},             // 95 bits
        {1, 0.5, 0, 0},                // 1.44 bits: no byte
        {1000000, 0.0001, 36000, 0},   // 288,000 / 1,000,000 = 0
        {10, 0.0, 36000, 50},          // the largest array; 28,800 x ln 2 capped at 50
        {10, -0.5, 36000, 50},
        {0, 0.01, 0, 0},               // no elements: no division by zero
        {10, 1.0, 0, 0},               // a rate of 1 or more asks for no bits
        {10, 2.0, 0, 0},
        {10, std::nan(""), 0, 0},
        {4000000000u, 1e-300, 36000, 0},  // far more bits than an unsigned holds
    };
    for (const auto& c : cases) {
        const BloomFilter filter(c.nElements, c.dRate, 0, BLOOM_UPDATE_ALL);
        EXPECT_EQ(filter.Bits().size(), c.nBytes) << c.nElements << " at " << c.dRate;
        EXPECT_EQ(filter.HashCount(), c.nHashCount) << c.nElements << " at " << c.dRate;
        EXPECT_TRUE(filter.IsWithinSizeConstraints());
        EXPECT_TRUE(std::all_of(filter.Bits().begin(), filter.Bits().end(), [](unsigned char b) { return b == 0; }));
    }
}

TEST(BloomFilter, BitsOfAStringFollowTheSeededHashes)
{
    // 88 bits and 5 hash functions; the tweak makes the seeds wrap.
    const unsigned int nTweak = 0x0badf00d;
    BloomFilter filter(10, 0.01, nTweak, BLOOM_UPDATE_NONE);
    const valtype vKey = Bytes("quorvella");
    filter.Insert(vKey);

    // A set, because two hash functions may pick the same bit. The seeds go down from the tweak in
    // unsigned arithmetic: i = 2 still leaves 49,774,391, and i = 3 passes below zero and wraps to
    // a large value.
    std::set<unsigned int> setExpected;
    for (unsigned int i = 0; i < 5; i++)
        setExpected.insert(MurmurHash3(nTweak - i * 73087083u, vKey) % 88);
    // Bits are numbered from the low end of each byte: bit 13 is in byte 1 under the mask 0x20.
    std::set<unsigned int> setSet;
    for (unsigned int n = 0; n < 88; n++)
        if (filter.Bits()[n / 8] & (1 << (n % 8)))
            setSet.insert(n);
    EXPECT_EQ(setSet, setExpected);
}

TEST(BloomFilter, InsertAndContains)
{
    BloomFilter filter(1000, 0.0001, 5, BLOOM_UPDATE_NONE);
    // The empty string is a key like others: absent from a new filter, found once it has been
    // inserted.
    EXPECT_FALSE(filter.Contains(valtype()));
    const uint256 hash = SerializeHash(std::string("a transaction"));
    // Four different index bytes make the byte order visible; an index such as 0 would read the
    // same both ways, and the check with 0x04030201 below would be pointless.
    const COutPoint outpoint(SerializeHash(std::string("a spent one")), 0x01020304);
    filter.Insert(Bytes("alpha"));
    filter.Insert(valtype());
    filter.Insert(hash);
    filter.Insert(outpoint);

    EXPECT_TRUE(filter.Contains(Bytes("alpha")));
    EXPECT_TRUE(filter.Contains(valtype()));
    EXPECT_FALSE(filter.Contains(Bytes("alphb")));
    EXPECT_FALSE(filter.Contains(Bytes("beta")));
    // A hash is its 32 bytes; an out-point is the hash, then the index
    // little-endian.
    EXPECT_TRUE(filter.Contains(valtype(hash.begin(), hash.end())));
    valtype vOutPoint(outpoint.hash.begin(), outpoint.hash.end());
    for (unsigned char b : {0x04, 0x03, 0x02, 0x01})
        vOutPoint.push_back(b);
    EXPECT_TRUE(filter.Contains(vOutPoint));
    EXPECT_TRUE(filter.Contains(outpoint));
    EXPECT_FALSE(filter.Contains(COutPoint(outpoint.hash, 0x04030201)));

    // The tweak moves every bit: the same inserts in another filter differ.
    BloomFilter other(1000, 0.0001, 6, BLOOM_UPDATE_NONE);
    other.Insert(Bytes("alpha"));
    other.Insert(valtype());
    other.Insert(hash);
    other.Insert(outpoint);
    EXPECT_NE(other.Bits(), filter.Bits());
}

TEST(BloomFilter, FullAndEmptyStates)
{
    BloomFilter full(10, 0.01, 0, BLOOM_UPDATE_ALL);
    // Inserts until all 88 bits are set. The limit of 100,000 ends the loop if some bit is never
    // reached, and the checks after it can then fail instead of the test hanging.
    for (unsigned int n = 0; n < 100000 && !std::all_of(full.Bits().begin(), full.Bits().end(),
                                                         [](unsigned char b) { return b == 0xff; });
         n++)
        full.Insert(Bytes(std::to_string(n)));
    full.UpdateEmptyFull();
    EXPECT_TRUE(full.Contains(Bytes("never inserted")));
    const CTransaction tx = PayingTo(CScript() << OP_1);
    // Nothing from this transaction was inserted on purpose; a full filter reports all
    // transactions as relevant.
    EXPECT_TRUE(full.IsRelevantAndUpdate(tx, tx.GetHash()));

    // No hash functions over a non-empty array: everything matches until the
    // bits are checked, nothing after, and an insert ends that.
    BloomFilter empty(1000000, 0.0001, 0, BLOOM_UPDATE_ALL);
    EXPECT_TRUE(empty.Contains(Bytes("x")));
    empty.UpdateEmptyFull();
    EXPECT_FALSE(empty.Contains(Bytes("x")));
    EXPECT_FALSE(empty.IsRelevantAndUpdate(tx, tx.GetHash()));
    // With no hash functions the insert sets no bit, yet it must still clear the empty state, or
    // the filter would go on rejecting everything.
    empty.Insert(Bytes("y"));
    EXPECT_TRUE(empty.Contains(Bytes("x")));

    // An empty array is both; full wins.
    BloomFilter none(1, 0.5, 0, BLOOM_UPDATE_ALL);
    none.UpdateEmptyFull();
    EXPECT_TRUE(none.Contains(Bytes("x")));
    EXPECT_TRUE(none.IsRelevantAndUpdate(tx, tx.GetHash()));
}

TEST(BloomFilter, RelevanceAndUpdateModes)
{
    const valtype vchKeyHash(20, 0x5a);
    const valtype vchPubKey(33, 0x02);
    const CScript scriptKeyHash = CScript() << OP_DUP << OP_HASH160 << vchKeyHash << OP_EQUALVERIFY << OP_CHECKSIG;
    const CScript scriptPubKey = CScript() << vchPubKey << OP_CHECKSIG;
    const CScript scriptMultisig = CScript() << OP_1 << vchPubKey << valtype(33, 0x03) << OP_2 << OP_CHECKMULTISIG;
    // A push of 33 bytes with only 20 behind it, the key hash among them.
    CScript scriptTruncated;
    // Appended as raw bytes because the << operator would write a length that fits the data, and
    // the script would no longer be cut short.
    scriptTruncated.push_back(33);
    scriptTruncated.insert(scriptTruncated.end(), vchKeyHash.begin(), vchKeyHash.end());

    const struct {
        const char* pszName;
        CScript scriptPubKey;
        valtype vchWatched;
        uint8_t nFlags;
        bool fRelevant;
        // Tells whether the first match added the out-point. The pubkey-only mode does so for the
        // pubkey and multisig outputs but not for the key hash one, although that output is
        // relevant as well.
        bool fSpendRelevant;  // a later spend of the matching output
    } cases[] = {
        {"key hash, add all", scriptKeyHash, vchKeyHash, BLOOM_UPDATE_ALL, true, true},
        {"key hash, add none", scriptKeyHash, vchKeyHash, BLOOM_UPDATE_NONE, true, false},
        {"key hash, add pubkey only", scriptKeyHash, vchKeyHash, BLOOM_UPDATE_P2PUBKEY_ONLY, true, false},
        {"pubkey, add pubkey only", scriptPubKey, vchPubKey, BLOOM_UPDATE_P2PUBKEY_ONLY, true, true},
        {"multisig, add pubkey only", scriptMultisig, vchPubKey, BLOOM_UPDATE_P2PUBKEY_ONLY, true, true},
        {"mode from the two low bits", scriptKeyHash, vchKeyHash, 0xfc | BLOOM_UPDATE_ALL, true, true},
        {"mode 3 adds nothing", scriptPubKey, vchPubKey, BLOOM_UPDATE_MASK, true, false},
        {"truncated first push", scriptTruncated, vchKeyHash, BLOOM_UPDATE_ALL, false, false},
        {"other data", scriptKeyHash, valtype(20, 0x5b), BLOOM_UPDATE_ALL, false, false},
    };
    for (const auto& c : cases) {
        // Each case needs a new filter, since a match can insert an out-point that would spill
        // into the next case.
        BloomFilter filter(100, 0.000001, 3, c.nFlags);
        filter.Insert(c.vchWatched);
        const CTransaction tx = PayingTo(c.scriptPubKey);
        EXPECT_EQ(filter.IsRelevantAndUpdate(tx, tx.GetHash()), c.fRelevant) << c.pszName;
        // The order matters: the payment has to be examined first, as that call is what may teach
        // the filter this out-point.
        const CTransaction spend = Spending(COutPoint(tx.GetHash(), 1));
        EXPECT_EQ(filter.IsRelevantAndUpdate(spend, spend.GetHash()), c.fSpendRelevant) << c.pszName;
    }
}

TEST(BloomFilter, RelevanceThroughHashAndInputs)
{
    const CTransaction tx = PayingTo(CScript() << OP_1);
    const uint256 hash = tx.GetHash();

    BloomFilter byHash(100, 0.000001, 0, BLOOM_UPDATE_ALL);
    byHash.Insert(hash);
    EXPECT_TRUE(byHash.IsRelevantAndUpdate(tx, hash));
    // Only the hash given counts, not one computed here.
    EXPECT_FALSE(byHash.IsRelevantAndUpdate(tx, uint256(1)));

    BloomFilter byOutPoint(100, 0.000001, 0, BLOOM_UPDATE_ALL);
    byOutPoint.Insert(tx.vin[0].prevout);
    EXPECT_TRUE(byOutPoint.IsRelevantAndUpdate(tx, hash));

    BloomFilter bySignature(100, 0.000001, 0, BLOOM_UPDATE_ALL);
    // These are the bytes PayingTo pushes in its input script, so data in inputs is matched as
    // well as data in outputs.
    bySignature.Insert(valtype(71, 0x30));
    EXPECT_TRUE(bySignature.IsRelevantAndUpdate(tx, hash));

    BloomFilter unrelated(100, 0.000001, 0, BLOOM_UPDATE_ALL);
    unrelated.Insert(Bytes("unrelated"));
    EXPECT_FALSE(unrelated.IsRelevantAndUpdate(tx, hash));
}
