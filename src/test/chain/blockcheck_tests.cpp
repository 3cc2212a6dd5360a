/*
 * Runs CheckBlock on blocks that come from the fixture's builder and are changed in one respect,
 * then compares the result, the penalty points left in the block and the text in the log. A table
 * of cases covers the separate rules, with proof of work switched off because a changed block is
 * not mined again. The later tests take up proof of work, the merkle root, a repeated last
 * transaction and the signature operation counts kept in the block. After a change to the
 * transactions the merkle root has to be rebuilt, and a staked block signed again, or the check
 * fails for that instead.
 */
#include "chain/blockcheck.h"

#include "support/clock.h"
#include "test/chain/chainbuilder.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Gives the cases a staked block on made-up hashes. The unchanged one passes CheckBlock, so
// neither its parent nor the staked output has to exist.
class CheckBlockTest : public BlockChainTest
{
protected:
    CBlock StakeBlock() { return builder->StakeBlock(FilledHash(3), COutPoint(FilledHash(4), 0)); }
    void Sign(CBlock& block) { builder->SignBlock(block); }
};

// What a case starts from: a mined block, or a staked block signed again
// after the change or only before it.
enum CaseBase { MINED, STAKED, STAKED_SIGNED_BEFORE };

// One row of the table. The text is looked for right behind "ERROR: CheckBlock() : " and may be
// just the start of the message, as in "coinstake timestamp violation nTimeBlock=", which stops
// before the changing number.
struct CheckBlockCase {
    const char* pszName;
    CaseBase base;
    std::function<void(CBlock&)> change;  // the merkle root is rebuilt after it
    int nPoints;
    const char* pszText;  // empty: the block passes
};

// Limits are tried on both sides where they are exact: 1,000,000 bytes pass and 1,000,001 fail,
// 5,400 s of drift pass and 5,401 fail.
TEST_F(CheckBlockTest, RulesWithPointsAndTexts)
{
    const int64_t nNow = NetworkTime();
    // The coinbase moves along with the block. Left behind, it could lie more than 5,400 s before
    // the block and break the coinbase time rule as well.
    auto retime = [](CBlock& block, int64_t nTime) {
        block.nTime = static_cast<uint32_t>(nTime);
        block.vtx[0].nTime = block.nTime;
    };
    // Spends an output that exists nowhere. CheckBlock does not look inputs up, so different
    // values of c serve just to make different transactions.
    auto spend = [](unsigned char c) { return TestTx({COutPoint(FilledHash(c), 0)}, {1000}); };
    // A payment whose output script holds n signature operations.
    auto sigops = [&](CBlock& b, int n) {
        b.vtx.push_back(spend(5));
        // A transaction may not be later than its block, so it takes the block's own time.
        b.vtx[1].nTime = b.nTime;
        b.vtx[1].vout[0].scriptPubKey = CScript();
        for (int i = 0; i < n; i++)
            b.vtx[1].vout[0].scriptPubKey << OP_CHECKSIG;
    };
    const std::vector<CheckBlockCase> vCases = {
        {"mined", MINED, [](CBlock&) {}, 0, ""},
        {"staked", STAKED, [](CBlock&) {}, 0, ""},
        {"no transactions", MINED, [](CBlock& b) { b.vtx.clear(); }, 100, "size limits failed"},
        {"1,000,000 bytes", MINED,
         [&](CBlock& b) {
             b.vtx.push_back(spend(5));
             b.vtx[1].nTime = b.vtx[0].nTime;
             // Grows the transaction by what the whole block still lacks. If the block has 400
             // bytes and the transaction 100 of them, it is padded to 100 + 1000000 - 400 =
             // 999700, which brings the block to exactly 1,000,000.
             PadToSize(b.vtx[1], b.vtx[1].SerializedSize() + 1000000 -
                                     SerializedSize(b, STREAM_NETWORK, CLIENT_NUMBER));
         },
         0, ""},
        {"1,000,001 bytes", MINED,
         [&](CBlock& b) {
             b.vtx.push_back(spend(5));
             PadToSize(b.vtx[1], b.vtx[1].SerializedSize() + 1000001 -
                                     SerializedSize(b, STREAM_NETWORK, CLIENT_NUMBER));
         },
         100, "size limits failed"},
        {"time at the drift", MINED, [&](CBlock& b) { retime(b, nNow + 5400); }, 0, ""},
        {"time past the drift", MINED, [&](CBlock& b) { retime(b, nNow + 5401); }, 0,
         "block timestamp too far in the future"},
        {"first not coinbase", MINED, [&](CBlock& b) { b.vtx[0] = spend(5); }, 100, "first tx is not coinbase"},
        {"two coinbases", MINED,
         [](CBlock& b) {
             b.vtx.push_back(b.vtx[0]);
             // The extra opcode gives the copy a hash of its own, so it is a second coinbase and
             // not also a repeated transaction.
             b.vtx[1].vin[0].scriptSig << OP_1;
         },
         100, "more than one coinbase"},
        {"coinbase too early", MINED, [](CBlock& b) { b.vtx[0].nTime = b.nTime - 5401; }, 50,
         "coinbase timestamp is too early"},
        {"coinbase at the drift", MINED, [](CBlock& b) { b.vtx[0].nTime = b.nTime - 5400; }, 0, ""},
        {"stake coinbase pays", STAKED, [](CBlock& b) { b.vtx[0].vout[0].nValue = 1; }, 100,
         "coinbase output not empty for proof-of-stake block"},
        {"two coinstakes", STAKED,
         [](CBlock& b) {
             b.vtx.push_back(b.vtx[1]);
             // Another output index makes the second coinstake a different transaction, which
             // keeps the duplicate rule out of this case.
             b.vtx[2].vin[0].prevout.n = 1;
         },
         100, "more than one coinstake"},
        {"coinstake a second late", STAKED, [](CBlock& b) { b.vtx[1].nTime = b.nTime - 1; }, 50,
         "coinstake timestamp violation nTimeBlock="},
        {"stake paid to a key hash", STAKED, [](CBlock& b) { b.vtx[1].vout[1].scriptPubKey = KeyHashScript(2); }, 100,
         "bad proof-of-stake block signature"},
        {"signature of another block", STAKED_SIGNED_BEFORE, [](CBlock& b) { b.nNonce = 1; }, 100,
         "bad proof-of-stake block signature"},
        {"empty signature", STAKED_SIGNED_BEFORE, [](CBlock& b) { b.vchBlockSig.clear(); }, 100,
         "bad proof-of-stake block signature"},
        {"transaction without outputs", MINED,
         [&](CBlock& b) {
             b.vtx.push_back(spend(5));
             b.vtx[1].vout.clear();
         },
         10, "CheckTransaction failed"},
        {"transaction after the block", MINED,
         [&](CBlock& b) {
             b.vtx.push_back(spend(5));
             b.vtx[1].nTime = b.nTime + 1;
         },
         50, "block timestamp earlier than transaction timestamp"},
        {"repeated transaction", MINED,
         [&](CBlock& b) {
             b.vtx.push_back(spend(5));
             // With the block's time both copies satisfy the timestamp rule, and the repetition is
             // what remains to be refused.
             b.vtx[1].nTime = b.nTime;
             b.vtx.push_back(b.vtx[1]);
         },
         100, "duplicate transaction"},
        // The coin generation's output holds one more.
        {"20,001 signature operations", MINED, [&](CBlock& b) { sigops(b, 20000); }, 100,
         "out-of-bounds SigOpCount"},
        {"20,000 signature operations", MINED, [&](CBlock& b) { sigops(b, 19999); }, 0, ""},
    };

    // Mined once and copied for each mined case.
    const CBlock mined = builder->Make(GenesisHash());
    for (const CheckBlockCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CBlock block = c.base == MINED ? mined : StakeBlock();
        c.change(block);
        // The root must be final before signing: the signature covers the header, as the case with
        // a changed nonce shows.
        block.hashMerkleRoot = block.BuildMerkleTree();
        if (c.base == STAKED)
            Sign(block);
        CLogTail log;
        // Proof of work is its own case below: a changed block no longer
        // meets its target.
        EXPECT_EQ(CheckBlock(block, false), *c.pszText == '\0');
        EXPECT_EQ(block.nPenalty, c.nPoints);
        if (*c.pszText) {
            EXPECT_NE(log.Text().find(std::string("ERROR: CheckBlock() : ") + c.pszText), std::string::npos)
                << log.Text();
        }
    }
}

TEST_F(CheckBlockTest, ProofOfWorkAndMerkleRoot)
{
    CBlock block = builder->Make(GenesisHash());
    EXPECT_TRUE(CheckBlock(block));

    CBlock changed = block;
    // A new nonce may still meet an easy target by chance, so the search goes on until one fails.
    do
        changed.nNonce++;
    while (CheckBlock(changed));
    EXPECT_EQ(changed.nPenalty, 50);
    changed.nPenalty = 0;
    EXPECT_TRUE(CheckBlock(changed, false));  // the only fault

    changed = block;
    // This changes the block hash too, so the proof of work is left out of the check below.
    changed.hashMerkleRoot = FilledHash(9);
    CLogTail log;
    EXPECT_FALSE(CheckBlock(changed, false));
    EXPECT_EQ(changed.nPenalty, 100);
    EXPECT_NE(log.Text().find("CheckBlock() : hashMerkleRoot mismatch"), std::string::npos);
    changed.nPenalty = 0;
    // With the third argument false the root is not compared, and the same block passes.
    EXPECT_TRUE(CheckBlock(changed, false, false));
}

// An odd last node is paired with itself, so repeating the last
// transactions keeps the merkle root and the block hash: the copy is
// refused for its repeated transaction, not for its root.
TEST_F(CheckBlockTest, RepeatedTailKeepsTheRootAndIsRefused)
{
    const CTransaction tx1 = TestTx({COutPoint(FilledHash(5), 0)}, {1000});
    CTransaction tx2 = TestTx({COutPoint(FilledHash(6), 0)}, {1000});
    CBlock honest = builder->Make(GenesisHash(), {tx1, tx2});  // three transactions
    CBlock forged = honest;
    // The tree of coinbase, tx1, tx2 pairs (coinbase, tx1) and (tx2, tx2). Writing tx2 out a
    // second time gives the same two pairs, hence the same root.
    forged.vtx.push_back(forged.vtx.back());
    ASSERT_EQ(forged.BuildMerkleTree(), honest.hashMerkleRoot);
    ASSERT_EQ(forged.GetHash(), honest.GetHash());

    CLogTail log;
    // The header is unchanged, so the honest block's proof of work holds for the copy and the full
    // check can run.
    EXPECT_FALSE(CheckBlock(forged));
    EXPECT_EQ(forged.nPenalty, 100);
    EXPECT_NE(log.Text().find("CheckBlock() : duplicate transaction"), std::string::npos);
    // The refusal must not stick to the hash that both blocks share.
    EXPECT_TRUE(CheckBlock(honest));
}

// The check leaves each transaction's legacy sig-op count for connecting
// the block, counted again after the block's transactions change.
TEST_F(CheckBlockTest, LeavesEachTransactionsLegacySigOps)
{
    CTransaction tx1 = TestTx({COutPoint(FilledHash(5), 0)}, {1000});
    tx1.vout[0].scriptPubKey = CScript() << OP_CHECKSIG << OP_CHECKSIG << OP_CHECKSIG;
    CTransaction tx2 = TestTx({COutPoint(FilledHash(6), 0)}, {1000});
    // The legacy count takes a multisig check as 20 operations, whatever number of keys it has.
    tx2.vout[0].scriptPubKey = CScript() << OP_CHECKMULTISIG;
    CBlock block = builder->Make(GenesisHash(), {tx1, tx2});
    ASSERT_TRUE(CheckBlock(block));
    std::vector<uint32_t> vExpected;
    for (const CTransaction& tx : block.vtx)
        vExpected.push_back(CountLegacySigOps(tx));
    EXPECT_EQ(vExpected[1], 3u);
    EXPECT_EQ(vExpected[2], 20u);
    EXPECT_EQ(block.vLegacySigOps, vExpected);

    // Moves tx2 from index 2 to index 1. Counts kept from the first check would give it 3 instead
    // of 20.
    block.vtx.erase(block.vtx.begin() + 1);
    block.hashMerkleRoot = block.BuildMerkleTree();
    ASSERT_TRUE(CheckBlock(block, false));
    EXPECT_EQ(block.vLegacySigOps, (std::vector<uint32_t>{vExpected[0], 20u}));

    // Reading a block over another forgets the counts.
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << block;
    ss >> block;
    EXPECT_TRUE(block.vLegacySigOps.empty());
}

}  // namespace
