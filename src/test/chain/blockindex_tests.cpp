/*
 * Checks the block index against answers reached by another route: bytes written out by hand, a
 * Node script, small tables and plain parent-by-parent walks. The record and trust tests stand
 * alone, while the chain tests build linked entries with MakeChain and query them by height, kind,
 * step count or locator. Where a fork takes over, a test cuts the old pnextBest links, joins the
 * new branch and then calls SetBest, so that links and best entry agree before a lookup. Some
 * tests also change shared state, such as the clock, fUseFastIndex and nBestHeight.
 */
#include "chain/blockindex.h"

#include "chain/main.h"
#include "common/netparams.h"
#include "net/peer.h"
#include "support/clock.h"
#include "support/serialize.h"
#include "support/util.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"
#include "test/xcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a run of equal bytes in hex: strByte is the two digits of one byte, so Repeat("11", 32)
// gives the 64 digits of a filled hash. A count of zero or less gives an empty string.
std::string Repeat(const std::string& strByte, int n)
{
    std::string str;
    for (int i = 0; i < n; i++)
        str += strByte;
    return str;
}

// A record with a distinct value in every stored field.
CBlockIndexRecord SampleRecord(bool fProofOfStake)
{
    CBlockIndexRecord record;
    record.hashNext = FilledHash(0x11);
    record.nFile = 1;
    // The bytes within this number all differ, so a wrong byte order shows in the hex: it must
    // come out as 78563412.
    record.nBlockPos = 0x12345678;
    record.nHeight = 0x00010203;
    record.nMint = 0x0102030405060708LL;
    // A negative amount shows that the sign survives storage: -2 is stored as fe followed by seven
    // ff bytes.
    record.nMoneySupply = -2;
    record.nFlags = fProofOfStake ? (ENTRY_PROOF_OF_STAKE | ENTRY_STAKE_MODIFIER) : ENTRY_STAKE_ENTROPY;
    record.nStakeModifier = 0xa1a2a3a4a5a6a7a8ULL;
    // These three are set for a stake record alone because the proof-of-work form leaves them out;
    // nStakeModifier, above, is stored in both forms.
    if (fProofOfStake) {
        record.prevoutStake = COutPoint(FilledHash(0x55), 7);
        record.nStakeTime = 0x61626364;
        record.hashProof = FilledHash(0x66);
    }
    record.nVersion = 6;
    record.hashPrev = FilledHash(0x22);
    record.hashMerkleRoot = FilledHash(0x33);
    record.nTime = 0x5a5b5c5d;
    record.nBits = 0x1e0fffff;
    record.nNonce = 0xdeadbeef;
    record.blockHash = FilledHash(0x44);
    return record;
}

// Serializes the record with the same stream type and version that the read-back below uses, so
// both directions are held to one stored form.
std::string DiskHex(const CBlockIndexRecord& record)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << record;
    return BytesToHex(ss.begin(), ss.end());
}

}  // namespace

TEST(BlockIndexRecord, StoredFormByHand)
{
    // The part common to both kinds, with integers in little-endian order. It takes 4 + 32 + 4 + 4
    // + 4 + 8 + 8 = 64 bytes and ends just before the flags.
    const std::string strHead = "40420f00" + Repeat("11", 32) + "01000000" "78563412" "03020100"
                                "0807060504030201" "feffffffffffffff";
    const std::string strTail = "06000000" + Repeat("22", 32) + Repeat("33", 32) + "5d5c5b5a" "ffff0f1e"
                                "efbeadde" + Repeat("44", 32);
    // Flags and modifier add 12 bytes between the 64 of the head and the 112 of the tail, giving
    // 188. The stake form also puts 32 + 4 + 4 + 32 = 72 bytes of stake fields after the modifier,
    // giving 260.
    const std::string strWork = strHead + "02000000" "a8a7a6a5a4a3a2a1" + strTail;
    const std::string strStake = strHead + "05000000" "a8a7a6a5a4a3a2a1" + Repeat("55", 32) + "07000000" +
                                 "64636261" + Repeat("66", 32) + strTail;
    ASSERT_EQ(strWork.size(), 2u * 188);
    ASSERT_EQ(strStake.size(), 2u * 260);

    EXPECT_EQ(DiskHex(SampleRecord(false)), strWork);
    EXPECT_EQ(DiskHex(SampleRecord(true)), strStake);

    // Read back, every stored field returns; a proof-of-work record clears
    // the stake fields whatever they held.
    for (bool fStake : {false, true}) {
        std::vector<unsigned char> vch = HexToBytes(fStake ? strStake : strWork);
        CDataStream ss(vch.begin(), vch.end(), STREAM_DISK, CLIENT_NUMBER);
        CBlockIndexRecord record;
        // Stale values go in before the read: a read that merely skipped the missing stake fields
        // would leave them behind and fail the checks on the proof-of-work form.
        record.prevoutStake = COutPoint(FilledHash(0x99), 1);
        record.nStakeTime = 5;
        record.hashProof = FilledHash(0x98);
        ss >> record;
        // An empty stream shows that the read took exactly the bytes the write produced, with none
        // left for a following record.
        EXPECT_TRUE(ss.empty());
        EXPECT_EQ(DiskHex(record), fStake ? strStake : strWork);
        if (!fStake) {
            EXPECT_TRUE(record.prevoutStake.IsNull());
            EXPECT_EQ(record.nStakeTime, 0u);
            EXPECT_EQ(record.hashProof, uint256());
        }
    }
}

TEST(BlockIndexEntry, TrustOfCompactTargets)
{
    // Trust is 2^256 / (target + 1), rounded down. For 0x03000001 the target is 1, so the trust is
    // 2^255; for 0x2100ffff the target is 0xffff * 2^240 and the quotient falls to 1. Targets that
    // are zero, negative or too large give 0.
    struct Case {
        uint32_t nBits;
        const char* pszTrust;  // hex
    } cases[] = {
        {0x1d00ffff, "100010001"},  // 2^256 / (0xffff * 2^208 + 1)
        {0x1e0fffff, "100001"},
        {0x1f00ffff, "10001"},
        {0x2100ffff, "1"},
        {0x03000001, "8000000000000000000000000000000000000000000000000000000000000000"},
        {0x22ffffff, "0"},  // a target above 2^256
        {0x00000000, "0"},  // zero
        {0x04800000, "0"},  // negative zero
        {0x04923456, "0"},  // negative
    };
    for (const Case& c : cases) {
        CBlockIndexEntry entry;
        entry.nBits = c.nBits;
        EXPECT_EQ(entry.ComputeTrust(), uint256(std::string(c.pszTrust))) << std::hex << c.nBits;
    }
}

TEST(BlockIndexEntry, TrustAgreesWithBigIntArithmetic)
{
    XCHECK_REQUIRE_NODE();
    // Every size byte up to 0x22, mantissas with and without the sign bit.
    std::vector<uint32_t> vBits;
    // A fixed seed makes the mantissas the same on each run, so a failure can be repeated.
    uint32_t nState = 12345;
    for (uint32_t nSize = 0; nSize <= 0x22; nSize++) {
        for (int i = 0; i < 8; i++) {
            nState = nState * 1103515245u + 12345u;
            // The shift leaves 24 bits, which fill the mantissa and its sign bit without touching
            // the size byte.
            vBits.push_back((nSize << 24) | (nState >> 8));
        }
        // The largest and smallest positive mantissas are added by hand, as the generator may miss
        // them. With the eight generated ones this gives 10 values for each of 35 sizes, 350 in
        // all.
        vBits.push_back((nSize << 24) | 0x7fffff);
        vBits.push_back((nSize << 24) | 0x000001);
    }
    std::vector<std::string> vRequests, vAnswers;
    for (uint32_t nBits : vBits) {
        // Eight hex digits and the terminator; the zero padding keeps small sizes at full width.
        char sz[9];
        snprintf(sz, sizeof(sz), "%08x", nBits);
        vRequests.push_back(sz);
    }
    ASSERT_TRUE(xcheck::RunNode("trust.mjs", vRequests, vAnswers));
    // Answers are matched to requests by position, so a missing one must stop the test before the
    // loop indexes past the end.
    ASSERT_EQ(vAnswers.size(), vBits.size());
    for (size_t i = 0; i < vBits.size(); i++) {
        CBlockIndexEntry entry;
        entry.nBits = vBits[i];
        EXPECT_EQ(entry.ComputeTrust().ToHex(), vAnswers[i]) << vRequests[i];
    }
}

// Adds nothing to ChainStateTest; it gives the tests below a suite name of their own.
class BlockIndexChain : public ChainStateTest
{
};

TEST_F(BlockIndexChain, MedianTimePast)
{
    // The median covers an entry's own time and up to ten before it, sorted, taking index n / 2.
    // For v[11] that is 1 2 3 4 6 7 8 9 10 11 100, where index 5 holds 7.
    std::vector<CBlockIndexEntry*> v = MakeChain(12, true, nullptr, 1000, {5, 1, 9, 3, 7, 11, 2, 8, 4, 10, 6, 100});
    EXPECT_EQ(v[0]->GetMedianTimePast(), 5);   // the genesis: its own time
    EXPECT_EQ(v[1]->GetMedianTimePast(), 5);   // the later of 5 and 1
    EXPECT_EQ(v[3]->GetMedianTimePast(), 5);   // 1 3 5 9: the upper middle
    EXPECT_EQ(v[10]->GetMedianTimePast(), 6);  // all eleven times
    EXPECT_EQ(v[11]->GetMedianTimePast(), 7);  // heights 1 to 11; the genesis drops out
}

TEST_F(BlockIndexChain, LookupByHeight)
{
    std::vector<CBlockIndexEntry*> v = MakeChain(101);
    // The order jumps between both ends and the midpoint, so that successive lookups begin from
    // near and distant previous results; the repeated 63 asks for the previous result itself.
    for (int nHeight : {0, 100, 1, 49, 50, 51, 99, 37, 63, 63})
        EXPECT_EQ(FindBlockIndexEntryByHeight(nHeight), v[nHeight]) << nHeight;

    // Near the previous result the walk starts there: with the genesis cut
    // off from its successor, height 41 (nearer the genesis than the best
    // entry) is reached from the cached 40.
    EXPECT_EQ(FindBlockIndexEntryByHeight(40), v[40]);
    v[0]->pnextBest = nullptr;
    EXPECT_EQ(FindBlockIndexEntryByHeight(41), v[41]);
    v[0]->pnextBest = v[1];
}

TEST_F(BlockIndexChain, LookupAfterReorganisationSeesTheNewBranch)
{
    std::vector<CBlockIndexEntry*> a = MakeChain(11);
    // Makes a[8] the previous result, which the switch below then takes off the best chain. Both
    // tips have height 10, so comparing best heights would not reveal that it is stale.
    EXPECT_EQ(FindBlockIndexEntryByHeight(8), a[8]);

    // Starts at height 6 on top of a[5], so b[2] is the new entry at height 8.
    std::vector<CBlockIndexEntry*> b = MakeChain(5, false, a[5], 2000);
    for (int i = 5; i < 10; i++)
        a[i]->pnextBest = nullptr;
    a[5]->pnextBest = b[0];
    for (int i = 0; i < 4; i++)
        b[i]->pnextBest = b[i + 1];
    SetBest(b[4]);

    EXPECT_EQ(FindBlockIndexEntryByHeight(8), b[2]);
    EXPECT_FALSE(a[8]->IsInMainChain());
    EXPECT_TRUE(b[2]->IsInMainChain());
    // The tip has no pnextBest, so it counts as in the main chain by being the best entry; a[8]
    // has neither and does not.
    EXPECT_TRUE(b[4]->IsInMainChain());
    EXPECT_TRUE(a[5]->IsInMainChain());
}

TEST_F(BlockIndexChain, LastEntryOfKind)
{
    std::vector<CBlockIndexEntry*> v = MakeChain(6);
    v[2]->nFlags = ENTRY_PROOF_OF_STAKE;
    v[4]->nFlags = ENTRY_PROOF_OF_STAKE;
    // The search includes the starting entry and goes back through parents. If it runs out, it
    // returns the entry without a parent even when that is of the other kind, so callers must
    // check what they get.
    EXPECT_EQ(FindLastIndexEntryOfKind(v[5], true), v[4]);
    EXPECT_EQ(FindLastIndexEntryOfKind(v[4], true), v[4]);
    EXPECT_EQ(FindLastIndexEntryOfKind(v[3], true), v[2]);
    EXPECT_EQ(FindLastIndexEntryOfKind(v[1], true), v[0]);  // no parent: the walk ends there
    EXPECT_EQ(FindLastIndexEntryOfKind(v[4], false), v[3]);
    EXPECT_EQ(FindLastIndexEntryOfKind(nullptr, false), nullptr);
}

TEST_F(BlockIndexChain, LocatorHeights)
{
    std::vector<CBlockIndexEntry*> v = MakeChain(31);
    // The first eleven entries are consecutive, then the gap doubles. From 30 the walk lists 30
    // down to 20, then goes back 1, 2, 4 and 8 to 19, 17, 13 and 5; the next 16 would pass the
    // genesis.
    struct Case {
        int nFrom;  // -1: no entry
        std::vector<int> vHeights;  // then the genesis hash
    } cases[] = {
        {-1, {}},
        {0, {0}},
        {5, {5, 4, 3, 2, 1, 0}},
        {11, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {30, {30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 17, 13, 5}},
    };
    for (const Case& c : cases) {
        CChainLocator locator(c.nFrom < 0 ? nullptr : v[c.nFrom]);
        std::vector<uint256> vExpected;
        for (int nHeight : c.vHeights)
            vExpected.push_back(v[nHeight]->GetBlockHash());
        // The genesis hash closes the list even when the walk has already listed height 0, or when
        // there is no entry at all.
        vExpected.push_back(GenesisHash());
        EXPECT_EQ(locator.vHave, vExpected) << c.nFrom;
    }

    // The stored form: the stream version, then the hashes.
    CChainLocator locator(v[1]);
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << locator;
    // Three hashes: heights 1 and 0, then the closing genesis hash. The single byte is their
    // count, and the hash form below drops the 4-byte version.
    EXPECT_EQ(ss.size(), 4u + 1 + 3 * 32);
    EXPECT_EQ(SerializedSize(locator, STREAM_HASH, CLIENT_NUMBER), 1u + 3 * 32);
}

TEST_F(BlockIndexChain, SkipWalksAgreeWithTheParentWalk)
{
    // A chain of 300 and a longer fork from its height 150 that becomes the
    // best chain, linked parents first as the index does.
    std::vector<CBlockIndexEntry*> a = MakeChain(300);
    std::vector<CBlockIndexEntry*> b = MakeChain(200, false, a[150], 5000);
    for (CBlockIndexEntry* pentry : a)
        LinkSkipEntry(pentry);
    for (CBlockIndexEntry* pentry : b)
        LinkSkipEntry(pentry);
    // This also clears the link out of a[150], so it has to run before that entry is joined to the
    // fork.
    for (int i = 151; i < 300; i++)
        a[i - 1]->pnextBest = nullptr;
    a[150]->pnextBest = b[0];
    for (size_t i = 0; i + 1 < b.size(); i++)
        b[i]->pnextBest = b[i + 1];
    SetBest(b.back());

    // A skip leads to the height with its lowest set bit cleared: 96 is 64 + 32 and goes to 64,
    // 200 is 128 + 64 + 8 and goes to 192. The genesis has nowhere to go.
    EXPECT_EQ(a[0]->pskip, nullptr);
    EXPECT_EQ(a[1]->pskip, a[0]);
    EXPECT_EQ(a[96]->pskip, a[64]);
    EXPECT_EQ(a[256]->pskip, a[0]);
    EXPECT_EQ(b[49]->pskip, b[41]);  // height 200 to 192
    EXPECT_EQ(b[9]->pskip, a[128]);   // height 160, across the fork

    // The counts sit around the fork and the genesis. From b[199], at height 350, 199 steps end on
    // b[0], 200 on a[150], 350 on the genesis and 351 beyond it. The huge count does not fit in 32
    // bits, and the negative one must also match the plain walk.
    struct Case {
        const CBlockIndexEntry* pentry;
        int64_t nSteps;
    } cases[] = {
        {a[299], 0},    {a[299], 1},   {a[299], 43},  {a[299], 149}, {a[299], 150}, {a[299], 299},
        {a[299], 300},  {a[299], 301}, {a[299], 1LL << 40},          {a[256], 1},   {a[256], 255},
        {a[255], 254},  {b[199], 1},   {b[199], 199}, {b[199], 200}, {b[199], 201}, {b[199], 350},
        {b[199], 351},  {b[0], 1},     {b[0], 151},   {b[0], 152},   {a[0], 1},     {b[199], -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepBackEntries(c.pentry, c.nSteps), SlowStepBack(c.pentry, c.nSteps))
            << c.pentry->nHeight << " " << c.nSteps;
    for (const std::vector<CBlockIndexEntry*>* pv : {&a, &b})
        for (const CBlockIndexEntry* pentry : *pv)
            ASSERT_EQ(CChainLocator(pentry).vHave, SlowLocator(pentry)) << pentry->nHeight;

    // Where a height breaks the count, that entry and all above it keep no
    // skip and walk through pprev: the walk still counts parents.
    std::vector<CBlockIndexEntry*> c = MakeChain(40, false, a[20], 9000);
    // Raises c[10] from height 31 to 36 while its parent stays at 30, so from here on a difference
    // in heights no longer equals a number of parents.
    c[10]->nHeight += 5;
    for (size_t i = 11; i < c.size(); i++)
        c[i]->nHeight = c[i - 1]->nHeight + 1;
    for (CBlockIndexEntry* pentry : c)
        LinkSkipEntry(pentry);
    EXPECT_NE(c[9]->pskip, nullptr);
    EXPECT_EQ(c[10]->pskip, nullptr);
    EXPECT_EQ(c[39]->pskip, nullptr);
    for (const CBlockIndexEntry* pentry : c)
        EXPECT_EQ(CChainLocator(pentry).vHave, SlowLocator(pentry)) << pentry->nHeight;
    // Counting parents leads to c[4]. Subtracting 35 from the height, 65, would give 30 and so
    // c[9], the wrong entry.
    EXPECT_EQ(StepBackEntries(c[39], 35), SlowStepBack(c[39], 35));
}

TEST_F(BlockIndexChain, LocatorFindsItsBestChainEntry)
{
    std::vector<CBlockIndexEntry*> a = MakeChain(8);
    std::vector<CBlockIndexEntry*> b = MakeChain(3, false, a[4], 2000);
    CChainLocator locator;
    // Listed in order of preference: an unknown hash, two known entries off the best chain, then
    // the first that is on it. With no such hash the search falls back to the genesis.
    locator.vHave = {FilledHash(0xee), b[2]->GetBlockHash(), b[0]->GetBlockHash(), a[3]->GetBlockHash()};
    EXPECT_EQ(locator.FindBestChainEntry(), a[3]);
    locator.vHave = {FilledHash(0xee)};
    EXPECT_EQ(locator.FindBestChainEntry(), a[0]);
}

TEST_F(BlockIndexChain, FastIndexRehashesYoungBlocks)
{
    const int64_t nNow = 2000000000;
    SetFixedTime(nNow);
    // Differs from the header's real hash, so the result tells whether the cached value was used
    // or the hash was computed again.
    const uint256 hashCached = FilledHash(0x77);
    struct Case {
        bool fFastIndex;
        int64_t nAge;
        bool fCacheSet;
        bool fCachedResult;
    } cases[] = {
        {true, 86401, true, true},
        {true, 86400, true, false},  // exactly a day old: not older than a day
        {true, 10, true, false},
        {true, 86401, false, false},  // nothing cached
        {false, 86401, true, false},
    };
    for (const Case& c : cases) {
        fUseFastIndex = c.fFastIndex;
        CBlockIndexRecord record = SampleRecord(false);
        record.nTime = static_cast<uint32_t>(nNow - c.nAge);
        record.blockHash = c.fCacheSet ? hashCached : uint256();

        // The expected hash is computed independently from the same six header fields that the
        // record holds.
        CBlock header;
        header.nVersion = record.nVersion;
        header.hashPrevBlock = record.hashPrev;
        header.hashMerkleRoot = record.hashMerkleRoot;
        header.nTime = record.nTime;
        header.nBits = record.nBits;
        header.nNonce = record.nNonce;
        uint256 hashExpected = c.fCachedResult ? hashCached : header.GetHash();

        EXPECT_EQ(record.GetBlockHash(), hashExpected) << c.nAge << " " << c.fFastIndex;
        // A recomputed hash is also stored back in the record, replacing the cached value.
        EXPECT_EQ(record.blockHash, hashExpected);
    }
}

TEST_F(BlockIndexChain, EntryFromBlockAndBackToItsHeader)
{
    std::vector<CBlockIndexEntry*> v = MakeChain(2);
    CBlock block;
    block.hashPrevBlock = v[1]->GetBlockHash();
    block.hashMerkleRoot = FilledHash(0x31);
    block.nTime = 1500000000;
    block.nBits = 0x1e0fffff;
    block.nNonce = 77;
    CTransaction coinbase;
    coinbase.vin.resize(1);
    coinbase.vout.resize(1);
    CTransaction coinstake;
    coinstake.nTime = 1499999999;
    coinstake.vin.push_back(CTxIn(FilledHash(0x42), 3));
    // The first output stays empty and just the second gets a value, which with the real input
    // marks this transaction as a coinstake.
    coinstake.vout.resize(2);
    coinstake.vout[1].nValue = 5;
    block.vtx = {coinbase, coinstake};

    CBlockIndexEntry* pentry = InsertBlockIndexEntry(block.GetHash());
    *pentry = CBlockIndexEntry(1, 8, block);
    // The assignment replaced the whole entry, including its hash pointer, so it is pointed again
    // at the key held by the map.
    pentry->phashBlock = &mapBlockIndex.find(block.GetHash())->first;
    pentry->pprev = v[1];
    EXPECT_TRUE(pentry->IsProofOfStake());
    EXPECT_EQ(pentry->prevoutStake, COutPoint(FilledHash(0x42), 3));
    EXPECT_EQ(pentry->nStakeTime, 1499999999u);
    EXPECT_EQ(pentry->nFile, 1u);
    EXPECT_EQ(pentry->nBlockPos, 8u);
    // The constructor is given no parent, so the height stays 0 although v[1] is at height 1;
    // whoever links the entry has to set it.
    EXPECT_EQ(pentry->nHeight, 0);

    CBlock header = pentry->GetBlockHeader();
    EXPECT_EQ(header.GetHash(), block.GetHash());
    EXPECT_TRUE(header.vtx.empty());

    // Without its second transaction the same block is proof-of-work, and no stake outpoint is
    // recorded.
    block.vtx.pop_back();
    EXPECT_TRUE(CBlockIndexEntry(1, 8, block).IsProofOfWork());
    EXPECT_TRUE(CBlockIndexEntry(1, 8, block).prevoutStake.IsNull());
}

TEST_F(BlockIndexChain, GetBlocksCarriesTheLocator)
{
    std::vector<CBlockIndexEntry*> v = MakeChain(3);
    CPeer peer("peer");
    SendGetBlocks(peer, v[2], uint256());
    CDataStream ssPayload(STREAM_NETWORK, 209);
    ssPayload << CChainLocator(v[2]) << uint256();
    // The send buffer holds a message header before the payload, so the comparison starts after
    // it.
    const size_t nMessage = CMessageHeader::HEADER_SIZE + ssPayload.size();
    ASSERT_EQ(peer.vSend.size(), nMessage);
    EXPECT_EQ(std::string(peer.vSend.begin() + CMessageHeader::HEADER_SIZE, peer.vSend.end()), ssPayload.str());
    SendGetBlocks(peer, v[2], uint256());  // the same request again: not sent
    EXPECT_EQ(peer.vSend.size(), nMessage);
    // A different starting entry makes this a new request, so it is sent. Its locator holds just
    // the genesis hash: 4 bytes of version, 1 of count, 32 of hash, then 32 for the stop hash.
    SendGetBlocks(peer, nullptr, uint256());
    EXPECT_EQ(peer.vSend.size(), nMessage + CMessageHeader::HEADER_SIZE + 4 + 1 + 32 + 32);
}

// A transaction's finality at height 0 is judged at the best chain's height.
TEST(ChainState, FinalityAtHeightZeroReadsTheBestHeight)
{
    // No fixture resets the global here, so it is saved and put back. The checks use EXPECT, which
    // lets a failing test still reach the restore.
    const int32_t nSavedHeight = nBestHeight;
    CTransaction tx;
    tx.nLockTime = 1000;
    // The sequence number 7 is below the maximum, so the lock time counts. It must be less than
    // the height: 1000 is final at 1001 but not at 1000.
    tx.vin.push_back(CTxIn(FilledHash(1), 0, CScript(), 7));
    nBestHeight = 1001;
    EXPECT_TRUE(tx.IsFinal());
    EXPECT_TRUE(tx.IsFinal(0, 1));
    nBestHeight = 1000;
    EXPECT_FALSE(tx.IsFinal());
    // A height given is taken as it is.
    EXPECT_TRUE(tx.IsFinal(1001));
    nBestHeight = nSavedHeight;
}
