/*
 * Builds a small chain, or fills the memory pool, and then calls the RPC commands through the
 * handler table, comparing each answer as JSON text. The fixtures do the common work: the base
 * class prepares the chain state, then the commands are registered, then blocks are accepted under
 * cs_main. Successful calls are mostly read through RpcResult and taken apart with Keys and
 * Member, while errors are compared whole through RpcResultText. Several tests change globals such
 * as the checkpoint, the policy, the fee or an index entry, and put the old value back before they
 * end.
 */
#include "rpc/blockchain.h"

#include "chain/blockaccept.h"
#include "chain/synccheckpoint.h"
#include "rpc/chainestimates.h"
#include "rpc/txjson.h"
#include "test/chain/chainbuilder.h"
#include "test/rpc/rpcfixtures.h"
#include "wallet/payment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A chain of three blocks on the test network's genesis and a fork of one
// block, with the node's handlers in the table.
class BlockChainRpcTest : public BlockChainTest
{
protected:
    // Being members, both restorers exist before SetUp registers the commands and until the test
    // body has ended.
    CRpcHandlersRestorer handlers;
    COptionsRestorer options;
    std::vector<CBlock> vBlocks;
    CBlock fork;

    // The base SetUp has to come first because it provides the builder that makes the blocks. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        BlockChainTest::SetUp();
        RegisterRpcCommands();
        // The genesis has height 0, so vBlocks[i] stands at height i + 1 and vBlocks[2] is the tip
        // at height 3. The fork shares height 1 with vBlocks[0].
        vBlocks = builder->MakeChain(GenesisHash(), 3);
        fork = builder->Make(GenesisHash(), {}, 1);
        LOCK(cs_main);
        for (CBlock& block : vBlocks)
            ASSERT_TRUE(AcceptBlock(block));
        // Accepted last, the fork has a trust of only two blocks against the four of the chain
        // already in place, so it is indexed but does not become the best chain.
        ASSERT_TRUE(AcceptBlock(fork));
    }

    static std::string Hex(const CBlock& block) { return block.GetHash().ToHex(); }
    // Adds the quotes and escapes nothing, which is enough for the hex text it is used on.
    static std::string Quoted(const std::string& str) { return "\"" + str + "\""; }
};

namespace {

// The names of the object's members in order, and the compact text of the
// member of a name.
std::string Keys(const CJsonValue& value)
{
    // Walks the members instead of looking them up, so a name that occurs twice is listed twice.
    // The space goes before every name but the first.
    std::string strKeys;
    for (const CJsonMember& member : value.GetObj())
        strKeys += (strKeys.empty() ? "" : " ") + member.first;
    return strKeys;
}
// The result is JSON text, so a string member keeps its quotes: a hash is compared with
// Quoted(...), a number with its bare digits.
std::string Member(const CJsonValue& value, const std::string& strName)
{
    return WriteJson(FindJsonMember(value.GetObj(), strName));
}

// Measures the block by serialising it as for the network, independently of the size the RPC
// reports.
size_t BlockSize(const CBlock& block)
{
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << block;
    return ss.size();
}

// The member names are split in two because the links to the neighbours stand between them:
// nextblockhash for the genesis, previousblockhash for the tip and the fork.
const std::string strBlockKeys =
    "hash confirmations size height version merkleroot mint time nonce bits difficulty blocktrust chaintrust";
const std::string strStakeKeys = "flags proofhash entropybit modifier modifierchecksum tx";

}  // namespace

TEST_F(BlockChainRpcTest, CountsAndHashes)
{
    const std::string strTip = Quoted(Hex(vBlocks[2]));
    // Valid heights here run from 0 to 3, so 4 is the first one past the tip. 4294967296 is 2^32,
    // which would turn into 0 and return the genesis hash if it were cut to 32 bits.
    const std::string strOutOfRange = "error {\"code\":-1,\"message\":\"Block number out of range.\"}";
    // Each row is one call with its complete answer. A wrong type and a wrong number of parameters
    // both give code -1, but only the latter returns the help text.
    const struct {
        const char* pszCommand;
        CJsonArray params;
        std::string strResult;
    } cases[] = {
        {"getblockcount", {}, "3"},
        {"getbestblockhash", {}, strTip},
        {"getblockhash", {0}, Quoted(GenesisHash().ToHex())},
        {"getblockhash", {2}, Quoted(Hex(vBlocks[1]))},
        {"getblockhash", {3}, strTip},
        {"getblockhash", {4}, strOutOfRange},
        {"getblockhash", {-1}, strOutOfRange},
        // Beyond 32 bits a number is no smaller number.
        {"getblockhash", {int64_t(4294967296)}, strOutOfRange},
        {"getblockhash", {"5"}, "error {\"code\":-1,\"message\":\"value is type str, expected int\"}"},
        {"getblockhash", {}, "error {\"code\":-1,\"message\":\"getblockhash <index>\\nReturns hash of block in best-block-chain at <index>.\"}"},
        {"getblockcount", {1}, "error {\"code\":-1,\"message\":\"getblockcount\\nReturns the number of blocks in the longest block chain.\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RpcResultText(c.pszCommand, c.params), c.strResult) << c.pszCommand << " " << WriteJson(c.params);
}

// The genesis block with its worked values: the test network's nonce and
// bits, the difficulty 1/65536 and the trust 2^256 / (2^240 - 2^224 + 1) =
// 0x10001 of its target, its modifier checkpoint.
TEST_F(BlockChainRpcTest, GenesisBlock)
{
    // Confirmations count the block itself: with the tip at height 3 the genesis has 3 - 0 + 1 =
    // 4.
    const CJsonValue block = RpcResult("getblock", {GenesisHash().ToHex()});
    const std::string strGenesis = Quoted(GenesisHash().ToHex());
    // Built afresh from the parameters, so the expected size, merkle root and transaction id do
    // not come from the answer under test.
    const CBlock genesis = BuildGenesisBlock(TestNetParams());
    EXPECT_EQ(Keys(block), strBlockKeys + " nextblockhash " + strStakeKeys);
    // The whole text is compared, which fixes the order of members and the number formats as well:
    // 1/65536 is 0.0000152587..., shown with eight decimals as 0.00001526. With no block before
    // it, the chain trust equals the block's own trust.
    const std::string strExpected =
        "{\"hash\":" + strGenesis + ",\"confirmations\":4,\"size\":" + NumberText(BlockSize(genesis)) +
        ",\"height\":0,\"version\":1,\"merkleroot\":" + Quoted(genesis.hashMerkleRoot.ToHex()) +
        ",\"mint\":0.00000000,\"time\":" + NumberText(GENESIS_TIME) +
        ",\"nonce\":56474,\"bits\":\"1f00ffff\",\"difficulty\":0.00001526,\"blocktrust\":\"10001\","
        "\"chaintrust\":\"10001\",\"nextblockhash\":" + Quoted(Hex(vBlocks[0])) +
        ",\"flags\":\"proof-of-work stake-modifier\",\"proofhash\":" + strGenesis +
        ",\"entropybit\":0,\"modifier\":\"0000000000000000\",\"modifierchecksum\":\"fd11f4e7\","
        "\"tx\":[" + Quoted(genesis.vtx[0].GetHash().ToHex()) + "]}";
    EXPECT_EQ(WriteJson(block), strExpected);
    // An explicit false must give the same as leaving the parameter out, and the lookup by number
    // the same as the one by hash.
    EXPECT_EQ(WriteJson(RpcResult("getblock", {GenesisHash().ToHex(), false})), strExpected);
    EXPECT_EQ(WriteJson(RpcResult("getblockbynumber", {0})), strExpected);

    // With the detail every transaction is an object that starts with its id
    // twice, then the rest of TxToJson without a block.
    const CJsonValue detailed = RpcResult("getblock", {GenesisHash().ToHex(), true});
    const CJsonArray& vtx = FindJsonMember(detailed.GetObj(), "tx").GetArray();
    ASSERT_EQ(vtx.size(), 1u);
    // Starts with one txid, and TxToJson then appends its own, which gives the doubled member
    // expected below.
    CJsonObject expectedTx{{"txid", genesis.vtx[0].GetHash().ToHex()}};
    {
        LOCK(cs_main);
        TxToJson(genesis.vtx[0], uint256(), expectedTx);
    }
    EXPECT_EQ(Keys(vtx[0]), "txid txid version time locktime vin vout");
    EXPECT_EQ(vtx[0], CJsonValue(expectedTx));
    EXPECT_EQ(WriteJson(RpcResult("getblockbynumber", {0, true})), WriteJson(detailed));
}

TEST_F(BlockChainRpcTest, BlocksOnAndOffTheBestChain)
{
    // The tip: no successor; the trust of four blocks at the same target.
    const CJsonValue tip = RpcResult("getblock", {Hex(vBlocks[2])});
    // Only previousblockhash is present; the missing successor is left out and not given as null
    // or an empty string.
    EXPECT_EQ(Keys(tip), strBlockKeys + " previousblockhash " + strStakeKeys);
    EXPECT_EQ(Member(tip, "confirmations"), "1");
    EXPECT_EQ(Member(tip, "height"), "3");
    EXPECT_EQ(Member(tip, "size"), NumberText(BlockSize(vBlocks[2])));
    // Four blocks of trust 0x10001 each: 4 * 0x10001 = 0x40004.
    EXPECT_EQ(Member(tip, "chaintrust"), "\"40004\"");
    EXPECT_EQ(Member(tip, "mint"), "31.00000000");
    EXPECT_EQ(Member(tip, "previousblockhash"), Quoted(Hex(vBlocks[1])));
    // For a proof-of-work block the proof hash is the block's own hash.
    EXPECT_EQ(Member(tip, "proofhash"), Member(tip, "hash"));
    // Position 0 includes the opening quote, so the flags must begin with proof-of-work; what
    // follows is left open.
    EXPECT_EQ(Member(tip, "flags").find("\"proof-of-work"), 0u);
    EXPECT_EQ(WriteJson(RpcResult("getblockbynumber", {3})), WriteJson(tip));

    const CJsonValue middle = RpcResult("getblockbynumber", {2});
    EXPECT_EQ(Member(middle, "hash"), Quoted(Hex(vBlocks[1])));
    EXPECT_EQ(Member(middle, "confirmations"), "2");
    EXPECT_EQ(Member(middle, "nextblockhash"), Quoted(Hex(vBlocks[2])));

    // Off the best chain: depth -1 and no successor.
    const CJsonValue forked = RpcResult("getblock", {Hex(fork)});
    // The fork still names its parent, the genesis, since that link does not depend on being on
    // the best chain.
    EXPECT_EQ(Keys(forked), strBlockKeys + " previousblockhash " + strStakeKeys);
    EXPECT_EQ(Member(forked, "confirmations"), "-1");
    EXPECT_EQ(Member(forked, "height"), "1");
}

TEST_F(BlockChainRpcTest, BlockLookupFailures)
{
    const std::string strNotFound = "error {\"code\":-5,\"message\":\"Block not found\"}";
    const std::string strOutOfRange = "error {\"code\":-1,\"message\":\"Block number out of range.\"}";
    EXPECT_EQ(RpcResultText("getblock", {FilledHash(0x42).ToHex()}), strNotFound);
    // Short hex reads as the smaller number it is: here an unknown hash.
    EXPECT_EQ(RpcResultText("getblock", {"ab"}), strNotFound);
    EXPECT_EQ(RpcResultText("getblock", {3}), "error {\"code\":-1,\"message\":\"value is type int, expected str\"}");
    EXPECT_EQ(RpcResultText("getblock", {Hex(vBlocks[0]), 1}),
              "error {\"code\":-1,\"message\":\"value is type int, expected bool\"}");
    // Both numbers beyond 32 bits have zero as their low 32 bits, so a cut value would find the
    // genesis instead of failing.
    for (const CJsonValue& number : {CJsonValue(-1), CJsonValue(4), CJsonValue(int64_t(4294967296)),
                                     CJsonValue(int64_t(-4294967296))})
        EXPECT_EQ(RpcResultText("getblockbynumber", {number}), strOutOfRange) << WriteJson(number);
    EXPECT_EQ(RpcResultText("getblockbynumber", {"1"}), "error {\"code\":-1,\"message\":\"value is type str, expected int\"}");
    // Three parameters are one too many and bring the help text. The line break is searched for as
    // a backslash and an n, because the error is compared in its JSON form.
    EXPECT_NE(RpcResultText("getblockbynumber", {1, false, 3}).find("getblock <number> [txinfo]\\n"), std::string::npos);

    // An indexed block that cannot be read is a failure, not a description
    // of an empty block.
    CBlockIndexEntry* pentry;
    {
        LOCK(cs_main);
        // The block was accepted in SetUp, so the entry exists; for an unknown hash operator[]
        // would insert a new one.
        pentry = mapBlockIndex[vBlocks[1].GetHash()];
    }
    // The position is kept so that the shift by one can be undone. The checks in between are
    // EXPECTs, which continue after a failure, so the restoring line is still reached.
    const uint32_t nBlockPos = pentry->nBlockPos;
    pentry->nBlockPos += 1;
    const std::string strUnreadable = "error {\"code\":-1,\"message\":\"Can't read block from disk\"}";
    EXPECT_EQ(RpcResultText("getblock", {Hex(vBlocks[1])}), strUnreadable);
    EXPECT_EQ(RpcResultText("getblockbynumber", {2, true}), strUnreadable);
    pentry->nBlockPos = nBlockPos;
    // Reading works again, so the failed attempts left nothing behind.
    EXPECT_EQ(Member(RpcResult("getblockbynumber", {2}), "hash"), Quoted(Hex(vBlocks[1])));
}

// The pool needs no blocks.
class MemPoolRpcTest : public TxIndexTest
{
protected:
    CRpcHandlersRestorer handlers;
    void SetUp() override
    {
        TxIndexTest::SetUp();
        RegisterRpcCommands();
    }
    static std::string Quoted(const std::string& str) { return "\"" + str + "\""; }
};

TEST_F(MemPoolRpcTest, PooledIds)
{
    EXPECT_EQ(RpcResultText("getrawmempool"), "[]");
    // Two pooled transactions, listed in ascending order of their ids.
    std::vector<CTransaction> vtx = {TestTx({COutPoint(FilledHash(1), 0)}, {5}), TestTx({COutPoint(FilledHash(2), 0)}, {6})};
    {
        // Takes cs_main before mempool.cs. The transactions go straight into the pool, so their
        // made-up inputs need not exist.
        LOCK2(cs_main, mempool.cs);
        for (const CTransaction& tx : vtx)
            ASSERT_TRUE(mempool.insert(tx.GetHash(), tx));
    }
    // The ids are hashes, so which one is smaller is not known beforehand; the pair is put in
    // order before the expected text is built.
    std::vector<uint256> vIds = {vtx[0].GetHash(), vtx[1].GetHash()};
    if (vIds[1] < vIds[0])
        std::swap(vIds[0], vIds[1]);
    EXPECT_EQ(RpcResultText("getrawmempool"), "[" + Quoted(vIds[0].ToHex()) + "," + Quoted(vIds[1].ToHex()) + "]");
}

TEST_F(BlockChainRpcTest, DifficultyAndCheckpoint)
{
    EXPECT_EQ(RpcResultText("getdifficulty"),
              "{\"proof-of-work\":0.00001526,\"proof-of-stake\":0.00001526,\"search-interval\":0}");

    // The sync checkpoint on the first block; its policy, and "checkpointmaster"
    // only with a checkpoint key set.
    uint256 hashSaved;
    {
        // The scope releases the lock before the command is called.
        LOCK(Checkpoints::cs_hashSyncCheckpoint);
        hashSaved = Checkpoints::hashSyncCheckpoint;
        Checkpoints::hashSyncCheckpoint = vBlocks[0].GetHash();
    }
    const int nPolicySaved = nCheckpointPolicy;
    const std::string strHead = "{\"synccheckpoint\":" + Quoted(Hex(vBlocks[0])) + ",\"height\":1,\"timestamp\":\"" +
                                FormatUtcTime("%Y-%m-%d %H:%M:%S UTC", vBlocks[0].nTime) + "\"";
    // The last 24 characters are the 23 of the time stamp and the closing quote. This pins the
    // format to a literal, since strHead itself is made with FormatUtcTime.
    EXPECT_EQ(strHead.substr(strHead.size() - 24), "2016-08-10 12:25:38 UTC\"");
    // Policy 7 is none of the named ones, and then the policy member is left out altogether.
    const struct {
        int nPolicy;
        bool fKey;
        std::string strTail;
    } cases[] = {
        {CP_STRICT, false, ",\"policy\":\"strict\"}"},
        {CP_ADVISORY, false, ",\"policy\":\"advisory\"}"},
        {CP_PERMISSIVE, true, ",\"policy\":\"permissive\",\"checkpointmaster\":true}"},
        {7, false, "}"},
        {CP_STRICT, true, ",\"policy\":\"strict\",\"checkpointmaster\":true}"},
    };
    for (const auto& c : cases) {
        nCheckpointPolicy = c.nPolicy;
        // The key is erased as well as set, because otherwise the key from the permissive row
        // would still be there for the row after it.
        if (c.fKey)
            mapOptions["-checkpointkey"] = "";
        else
            mapOptions.erase("-checkpointkey");
        EXPECT_EQ(RpcResultText("getcheckpoint"), strHead + c.strTail);
    }
    nCheckpointPolicy = nPolicySaved;

    // A sync checkpoint whose block is not indexed is reported as such.
    {
        LOCK(Checkpoints::cs_hashSyncCheckpoint);
        Checkpoints::hashSyncCheckpoint = FilledHash(0x55);
    }
    EXPECT_EQ(RpcResultText("getcheckpoint"), "error {\"code\":-5,\"message\":\"Block not found\"}");
    // Held from here to the end of the test, with no further command called.
    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    Checkpoints::hashSyncCheckpoint = hashSaved;
}

// Needs no chain, so it is a plain TEST that registers the commands itself.
TEST(BlockChainRpc, SetTxFee)
{
    CRpcHandlersRestorer handlers;
    RegisterRpcCommands();
    const int64_t nFeeSaved = nTransactionFee;
    const std::string strHelp =
        "error {\"code\":-1,\"message\":\"settxfee <amount>\\n<amount> is a real and is rounded to the nearest 0.01\"}";
    const std::string strInvalid = "error {\"code\":-3,\"message\":\"Invalid amount\"}";
    // Amounts are in coins, fees in units of 1/100000000: 0.129 is 12900000, and cutting to a
    // multiple of 1000000 gives 12000000. 0.09 is answered with the help text, whereas zero and
    // negative amounts are invalid.
    const struct {
        CJsonArray params;
        std::string strResult;
        int64_t nFeeAfter;  // 0: unchanged
    } cases[] = {
        {{0.1}, "true", 10000000},
        {{0.129}, "true", 12000000},  // cut down to a whole 0.01, not rounded
        {{2}, "true", 200000000},
        {{0.09}, strHelp, 0},
        {{0}, strInvalid, 0},
        {{-1}, strInvalid, 0},
        {{"0.5"}, "error {\"code\":-1,\"message\":\"value is type str, expected real\"}", 0},
        {{}, strHelp, 0},
        {{0.1, 0.1}, strHelp, 0},
    };
    for (const auto& c : cases) {
        // 1234 is no multiple of 1000000, so it cannot be confused with a fee the command has set.
        nTransactionFee = 1234;
        EXPECT_EQ(RpcResultText("settxfee", c.params), c.strResult) << WriteJson(c.params);
        EXPECT_EQ(nTransactionFee, c.nFeeAfter ? c.nFeeAfter : 1234) << WriteJson(c.params);
    }
    nTransactionFee = nFeeSaved;
}

