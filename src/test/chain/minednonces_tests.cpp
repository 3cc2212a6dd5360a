/*
 * Checks the nonce table from its file format up to its use in mining. The first tests feed
 * hand-made bytes and entries to CMinedNonceTable and use a header with a very easy target, so
 * that searches end after a few hashes. The last one builds a real test chain and compares the
 * committed table, the builder's nonces and a fresh search with each other.
 */
#include "test/chain/minednonces.h"

#include "common/datadir.h"
#include "crypto/bignum.h"
#include "test/chain/chainbuilder.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

// A target that about half of all nonces meet, so a test finds several
// cheaply.
constexpr uint32_t EASY_BITS = 0x207fffff;

std::string WriteTableFile(const std::string& strBytes)
{
    const std::string strPath = (DataDirectory(false) / "minednonces.dat").string();
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before Load opens it. Each call overwrites the same file.
    std::ofstream(strPath, std::ios::binary) << strBytes;
    return strPath;
}

bool MeetsTarget(const CBlock& block)
{
    CBigNum bnTarget;
    bnTarget.FromCompact(block.nBits);
    return !(block.GetHash() > bnTarget.ToUint256());
}

// The fields are fixed, so each call gives a header with the same key; the mining test relies on
// that to match its entries.
CBlock EasyHeader()
{
    CBlock block;
    block.hashPrevBlock = FilledHash(0x11);
    block.hashMerkleRoot = FilledHash(0x22);
    block.nTime = 1400000000;
    block.nBits = EASY_BITS;
    return block;
}

}  // namespace

TEST(MinedNonceTableTest, ReadsLittleEndianEntriesAndRefusesPartOnes)
{
    CMinedNonceTable table;
    // The explicit length of 12 is needed because the second entry contains zero bytes. Its key,
    // 1, is smaller than the first one's, so the file is out of order and the lookups below also
    // depend on Load sorting it.
    const std::string strTwo = std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x44\x33\x22\x11", 12) +
                               std::string("\x01\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff", 12);
    ASSERT_TRUE(table.Load(WriteTableFile(strTwo)));
    EXPECT_EQ(table.size(), 2u);
    uint32_t nNonce = 0;
    ASSERT_TRUE(table.Find(0x0102030405060708ULL, nNonce));
    EXPECT_EQ(nNonce, 0x11223344u);
    ASSERT_TRUE(table.Find(1, nNonce));
    EXPECT_EQ(nNonce, 0xFFFFFFFFu);
    // One above the largest key, where the search runs off the end; the next line tries 0, where
    // it stops at key 1 and must notice the difference.
    EXPECT_FALSE(table.Find(0x0102030405060709ULL, nNonce));
    EXPECT_FALSE(table.Find(0, nNonce));

    struct Case {
        const char* pszName;
        std::string strBytes;
        bool fLoads;
    };
    const std::vector<Case> vCases = {
        {"empty", "", true},
        {"an entry and a byte", strTwo.substr(0, 13), false},
        {"an entry short of a byte", strTwo.substr(0, 11), false},
    };
    for (const Case& c : vCases) {
        // Filled again before each case, so the size of 0 afterwards shows that the old entries
        // were dropped, both on failure and for an empty file.
        ASSERT_TRUE(table.Load(WriteTableFile(strTwo)));
        EXPECT_EQ(table.Load(WriteTableFile(c.strBytes)), c.fLoads) << c.pszName;
        EXPECT_EQ(table.size(), 0u) << c.pszName;
    }
    EXPECT_FALSE(table.Load((DataDirectory(false) / "no-such-table.dat").string()));
    EXPECT_EQ(table.size(), 0u);
}

TEST(MinedNonceTableTest, KeyCoversEveryHeaderFieldButTheNonce)
{
    const CBlock header = EasyHeader();
    const uint64_t nKey = MinedNonceKey(header);
    struct Case {
        const char* pszField;
        std::function<void(CBlock&)> change;
        bool fSameKey;
    };
    // Adding a transaction keeps the key because the merkle root field is not recomputed. The two
    // hash fields are changed in their last and first byte, to show that they are covered out to
    // their ends.
    const std::vector<Case> vCases = {
        {"nonce", [](CBlock& b) { b.nNonce = 0x80000001; }, true},
        {"transactions", [](CBlock& b) { b.vtx.resize(1); }, true},
        {"version", [](CBlock& b) { b.nVersion++; }, false},
        {"previous block", [](CBlock& b) { b.hashPrevBlock.begin()[31] ^= 1; }, false},
        {"merkle root", [](CBlock& b) { b.hashMerkleRoot.begin()[0] ^= 1; }, false},
        {"time", [](CBlock& b) { b.nTime += 1; }, false},
        {"bits", [](CBlock& b) { b.nBits ^= 0x01000000; }, false},
    };
    for (const Case& c : vCases) {
        CBlock block = header;
        c.change(block);
        EXPECT_EQ(MinedNonceKey(block) == nKey, c.fSameKey) << c.pszField;
    }
}

// The table's nonce is taken only when the hash with it meets the target;
// otherwise, and for a header the table lacks, the search from 0 decides.
TEST(MinedNonceTableTest, TakesAMeetingNonceAndMinesOtherwise)
{
    CBlock first = EasyHeader();
    ASSERT_TRUE(MineFromZero(first));
    ASSERT_TRUE(MeetsTarget(first));
    CBlock probe = first;
    uint32_t nLaterMeeting = 0, nFailing = 0;
    // Looks past the first meeting nonce for one more that meets the target and one that misses
    // it. 0 can stand for "not found yet" because the probe starts at 1 or higher.
    for (probe.nNonce = first.nNonce + 1; nLaterMeeting == 0 || nFailing == 0; probe.nNonce++) {
        if (!MeetsTarget(probe))
            nFailing = nFailing ? nFailing : probe.nNonce;
        else if (nLaterMeeting == 0)
            nLaterMeeting = probe.nNonce;
    }
    const uint64_t nKey = MinedNonceKey(first);

    struct Case {
        const char* pszName;
        std::vector<std::pair<uint64_t, uint32_t>> vEntries;
        uint32_t nExpected;
    };
    // In the third case the result is not the smallest meeting nonce, which proves it came from
    // the table. In the fourth the recorded nonce fails its check and the search returns the
    // smallest one.
    const std::vector<Case> vCases = {
        {"no table", {}, first.nNonce},
        {"another header's entry", {{nKey ^ 1, nLaterMeeting}}, first.nNonce},
        {"a nonce meeting the target", {{nKey ^ 1, nFailing}, {nKey, nLaterMeeting}}, nLaterMeeting},
        {"a nonce missing the target", {{nKey, nFailing}}, first.nNonce},
    };
    for (const Case& c : vCases) {
        CMinedNonceTable table;
        table.Assign(c.vEntries);
        CBlock block = EasyHeader();
        // A leftover nonce in the block must not influence the result.
        block.nNonce = 0x5555;
        ASSERT_TRUE(MineWithTable(block, table)) << c.pszName;
        EXPECT_EQ(block.nNonce, c.nExpected) << c.pszName;
    }
}

using CommittedMinedNoncesTest = BlockChainTest;

// The committed table holds the wallet tests' chain, and its nonces are the
// ones mining from 0 finds.
TEST_F(CommittedMinedNoncesTest, GivesTheNoncesMiningFinds)
{
    const std::vector<CBlock> vBlocks = builder->MakeChain(GenesisHash(), 12);
    // Only the first and last blocks are checked, since each one costs a full search at the real
    // work limit.
    for (size_t i : {size_t(0), vBlocks.size() - 1}) {
        CBlock block = vBlocks[i];
        uint32_t nRecorded = 0;
        // While recording, the table may not hold these blocks yet, so only the comparison with a
        // fresh search is made.
        if (!RecordingMinedNonces()) {
            ASSERT_TRUE(CommittedMinedNonces().Find(MinedNonceKey(block), nRecorded))
                << "block " << i + 1 << " is not in the table: run contrib/record-mined-nonces.py";
            EXPECT_EQ(nRecorded, block.nNonce);
        }
        // Works on a copy and overwrites its nonce, so the builder's block keeps the value to
        // compare with.
        ASSERT_TRUE(MineFromZero(block));
        EXPECT_EQ(block.nNonce, vBlocks[i].nNonce) << "block " << i + 1;
        EXPECT_EQ(block.GetHash(), vBlocks[i].GetHash());
    }
}
