#include "rpc/work.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/reward.h"
#include "chain/workbuffers.h"
#include "crypto/bignum.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "node/nodestate.h"
#include "rpc/jsonrpc.h"
#include "rpc/rawtransactions.h"
#include "test/rpc/rpcfixtures.h"
#include "test/wallet/walletchain.h"
#include "test/wallet/walletfaults.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string strHash1 = std::string(64, '0') + "00000080" + std::string(48, '0') + "00010000";

// The wallet chain (12 blocks, a wallet with a key pool of three) as the
// main wallet, one stand-in peer, the node's command table and fresh work
// states.
class WorkTest : public WalletChainTest
{
protected:
    CWallet* pSavedWallet = mainWallet;
    CRpcHandlersRestorer handlers;
    CPeer peer{"stand-in"};

    void SetUp() override
    {
        WalletChainTest::SetUp();
        {
            COptionScope option("-keypool", "3");
            LOCK(pwallet->cs_wallet);
            ASSERT_TRUE(pwallet->NewKeyPool());
        }
        mainWallet = pwallet.get();
        RegisterRpcCommands();
        ResetWorkStates();
        LOCK(cs_vNodes);
        vNodes = {&peer};
    }
    void TearDown() override
    {
        {
            LOCK(cs_vNodes);
            vNodes.clear();
        }
        ResetWorkStates();
        mainWallet = pSavedWallet;
        WalletChainTest::TearDown();
    }

    static std::string Call(const std::string& strMethod, const CJsonArray& params = {})
    {
        try {
            return WriteJson(rpcMethodTable.Execute(strMethod, params));
        } catch (const CJsonValue& objError) {
            return "error " + WriteJson(objError);
        }
    }
    static CJsonObject Result(const std::string& strMethod, const CJsonArray& params = {})
    {
        try {
            return rpcMethodTable.Execute(strMethod, params).GetObj();
        } catch (const CJsonValue& objError) {
            ADD_FAILURE() << strMethod << ": " << WriteJson(objError);
            return CJsonObject();
        }
    }
    static std::string Error(int nCode, const std::string& strMessage)
    {
        return "error " + WriteJson(MakeRpcError(nCode, strMessage));
    }
    static std::vector<std::string> Keys(const CJsonObject& obj)
    {
        std::vector<std::string> vKeys;
        for (const CJsonMember& member : obj)
            vKeys.push_back(member.first);
        return vKeys;
    }
    static const std::string& Text(const CJsonObject& obj, const std::string& strKey)
    {
        return FindJsonMember(obj, strKey).GetStr();
    }
};

// A work unit's header, read back from the "data" buffer: the words swapped
// back, the 80 bytes read as a header.
CBlock HeaderOfData(const std::string& strData, std::vector<unsigned char>* pvchUnswapped = nullptr)
{
    std::vector<unsigned char> vch = HexToBytes(strData);
    EXPECT_EQ(vch.size(), 128u);
    vch.resize(128);
    SwapWorkWords(vch.data(), vch.size());
    if (pvchUnswapped)
        *pvchUnswapped = vch;
    CDataStream ss(vch.begin(), vch.begin() + 80, STREAM_NETWORK | STREAM_HEADER_ONLY, PEER_PROTOCOL_NUMBER);
    CBlock header;
    ss >> header;
    return header;
}

// The first nonce whose hash meets the header's own bits, as an outside
// miner finds it.
uint32_t SolvedNonce(CBlock header)
{
    const uint256 target = CBigNum().FromCompact(header.nBits).ToUint256();
    for (header.nNonce = 0; header.GetHash() > target; header.nNonce++)
        EXPECT_NE(header.nNonce, 0xFFFFFFFFu);
    return header.nNonce;
}

// The data buffer with another merkle root or nonce.
std::string ChangedData(const std::string& strData, const uint256* phashMerkleRoot, uint32_t nNonce)
{
    std::vector<unsigned char> vch = HexToBytes(strData);
    SwapWorkWords(vch.data(), vch.size());
    if (phashMerkleRoot)
        memcpy(&vch[36], phashMerkleRoot->begin(), 32);
    for (int i = 0; i < 4; i++)
        vch[76 + i] = static_cast<unsigned char>(nNonce >> (8 * i));
    SwapWorkWords(vch.data(), vch.size());
    return BytesToHex(vch);
}

// The unit solved.
std::string SolvedData(const std::string& strData)
{
    return ChangedData(strData, nullptr, SolvedNonce(HeaderOfData(strData)));
}

}  // namespace

// getwork's buffers in their layout; every unit handed out for the current
// best block can be solved and submitted, and none after the best block
// changed.
TEST_F(WorkTest, GetWork)
{
    const CJsonObject work = Result("getwork");
    EXPECT_EQ(Keys(work), (std::vector<std::string>{"midstate", "data", "hash1", "target"}));
    EXPECT_EQ(Text(work, "hash1"), strHash1);

    std::vector<unsigned char> vchData;
    const CBlock header = HeaderOfData(Text(work, "data"), &vchData);
    EXPECT_EQ(Text(work, "data").substr(0, 8), "00000006");  // the version, word swapped
    EXPECT_EQ(header.hashPrevBlock, hashBestChain);
    EXPECT_EQ(header.nBits, NetParams().bnWorkLimit.ToCompact());
    EXPECT_EQ(header.nNonce, 0u);
    EXPECT_GE(int64_t(header.nTime), NetworkTime());
    // The padding of an 80-byte message.
    std::vector<unsigned char> vchPadding(48, 0);
    vchPadding[0] = 0x80;
    vchPadding[46] = 0x02;
    vchPadding[47] = 0x80;
    EXPECT_EQ(std::vector<unsigned char>(vchData.begin() + 80, vchData.end()), vchPadding);
    // The midstate: SHA-256's state after the first 64 header bytes.
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Transform(&ctx, vchData.data());
    std::string strMidstate;
    for (uint32_t word : ctx.h)
        for (int i = 0; i < 4; i++)
            strMidstate += BytesToHex(std::vector<unsigned char>{static_cast<unsigned char>(word >> (8 * i))});
    EXPECT_EQ(Text(work, "midstate"), strMidstate);
    // The target least significant byte first.
    const uint256 target = CBigNum().FromCompact(header.nBits).ToUint256();
    EXPECT_EQ(Text(work, "target"), BytesToHex(target.begin(), target.end()));
    EXPECT_EQ(Text(work, "target"), std::string(56, '0') + "ffff0000");

    // A second unit has a new merkle root; both stay submittable.
    const CJsonObject work2 = Result("getwork");
    EXPECT_NE(HeaderOfData(Text(work2, "data")).hashMerkleRoot, header.hashMerkleRoot);
    EXPECT_EQ(Call("getwork", {Text(work, "data")}), "false");  // unsolved
    const std::string strSolved = SolvedData(Text(work, "data"));
    const int nHeight = nBestHeight;
    EXPECT_EQ(Call("getwork", {strSolved}), "true");
    EXPECT_EQ(nBestHeight, nHeight + 1);
    EXPECT_EQ(hashBestChain, HeaderOfData(strSolved).GetHash());
    // The reward is the wallet's.
    CBlock block;
    ASSERT_TRUE(ReadFromDisk(block, pBestEntry));
    EXPECT_TRUE(pwallet->IsMine(block.vtx[0]));

    // The other unit was for the old best block.
    EXPECT_EQ(Call("getwork", {SolvedData(Text(work2, "data"))}), "false");
    EXPECT_EQ(Call("getwork", {strSolved}), "false");

    EXPECT_EQ(Call("getwork", {std::string(254, '0')}), Error(-8, "Invalid parameter"));
    EXPECT_EQ(Call("getwork", {std::string(258, '0')}), Error(-8, "Invalid parameter"));
    EXPECT_EQ(Call("getwork", {std::string(256, '0')}), "false");
    EXPECT_EQ(Call("getwork", {128}), Error(-1, "value is type int, expected str"));
    EXPECT_EQ(Call("getwork", {"a", "b"}).find("error {\"code\":-1,\"message\":\"getwork [data]\\n"), 0u);
}

// getworkex hands out the coin generation and its branch: a miner that
// changes the coin generation sends it back with the unit.
TEST_F(WorkTest, GetWorkExWithAChangedCoinGeneration)
{
    // A pooled payment gives the template a second transaction, so a branch.
    const CTransaction txPay = PayWallet(vBlocks[1].vtx[0], 0, 5 * nCoin);
    ASSERT_TRUE(Admit(txPay));
    const CJsonObject work = Result("getworkex");
    EXPECT_EQ(Keys(work), (std::vector<std::string>{"data", "target", "coinbase", "merkle"}));
    const CBlock header = HeaderOfData(Text(work, "data"));
    {
        LOCK(cs_main);
        EXPECT_EQ(int64_t(header.nTime), std::max(pBestEntry->GetMedianTimePast() + 1, NetworkTime()));
    }
    CTransaction coinbase = TxFromRawHex(Text(work, "coinbase"));
    EXPECT_TRUE(coinbase.IsCoinBase());
    const CJsonArray& vMerkle = FindJsonMember(work, "merkle").GetArray();
    ASSERT_EQ(vMerkle.size(), 1u);
    const uint256 hashPay = txPay.GetHash();
    EXPECT_EQ(vMerkle[0].GetStr(), BytesToHex(hashPay.begin(), hashPay.end()));
    // The branch gives the root from the coin generation.
    CBlock rebuilt;
    rebuilt.vtx = {coinbase, txPay};
    EXPECT_EQ(rebuilt.BuildMerkleTree(), header.hashMerkleRoot);

    // The miner changes the coin generation and solves the header with the
    // new root; the unit is still named by the root it was handed out with.
    coinbase.vin[0].scriptSig << std::vector<unsigned char>{'m', 'i', 'n', 'e', 'r'};
    rebuilt.vtx[0] = coinbase;
    const uint256 root = rebuilt.BuildMerkleTree();
    const uint32_t nNonce = SolvedNonce(HeaderOfData(ChangedData(Text(work, "data"), &root, 0)));
    EXPECT_EQ(Call("getworkex", {ChangedData(Text(work, "data"), &root, nNonce), TxToRawHex(coinbase)}), "false");
    EXPECT_EQ(Call("getworkex", {ChangedData(Text(work, "data"), nullptr, nNonce), "01000000"}),
              Error(-1, "CDataStream::read() : end of data"));
    EXPECT_EQ(Call("getworkex", {ChangedData(Text(work, "data"), nullptr, nNonce), 5}),
              Error(-1, "value is type int, expected str"));
    // Without the changed coin generation the stored one does not meet the target.
    EXPECT_EQ(Call("getworkex", {ChangedData(Text(work, "data"), nullptr, nNonce)}), "false");
    EXPECT_EQ(Call("getworkex", {ChangedData(Text(work, "data"), nullptr, nNonce), TxToRawHex(coinbase)}), "true");
    ASSERT_EQ(hashBestChain, HeaderOfData(ChangedData(Text(work, "data"), &root, nNonce)).GetHash());
    CBlock block;
    ASSERT_TRUE(ReadFromDisk(block, pBestEntry));
    EXPECT_EQ(block.vtx[0], coinbase);
    EXPECT_EQ(block.vtx[1], txPay);
    EXPECT_EQ(Call("getworkex", {std::string(254, '0')}), Error(-8, "Invalid parameter"));
}

// A template of a chain of two pooled payments, its modes, and a block built
// from it by hand and submitted.
TEST_F(WorkTest, TemplateAndSubmittedBlock)
{
    const CTransaction txFirst = PayWallet(vBlocks[1].vtx[0], 0, 5 * nCoin);
    const CTransaction txSecond = builder->Spend(txFirst, 1);
    ASSERT_TRUE(Admit(txFirst));
    ASSERT_TRUE(Admit(txSecond));

    const CJsonObject tmpl = Result("getblocktemplate");
    EXPECT_EQ(Keys(tmpl), (std::vector<std::string>{"version", "previousblockhash", "transactions", "coinbaseaux",
                                                     "coinbasevalue", "target", "mintime", "mutable", "noncerange",
                                                     "sigoplimit", "sizelimit", "curtime", "bits", "height"}));
    const CJsonArray& vTransactions = FindJsonMember(tmpl, "transactions").GetArray();
    ASSERT_EQ(vTransactions.size(), 2u);
    const std::string strFee = std::to_string(BASE_FEE_UNITS);
    EXPECT_EQ(WriteJson(vTransactions[0]), "{\"data\":\"" + TxToRawHex(txFirst) + "\",\"hash\":\"" +
                                               txFirst.GetHash().ToHex() + "\",\"fee\":" + strFee +
                                               ",\"depends\":[],\"sigops\":2}");
    EXPECT_EQ(WriteJson(vTransactions[1]), "{\"data\":\"" + TxToRawHex(txSecond) + "\",\"hash\":\"" +
                                               txSecond.GetHash().ToHex() + "\",\"fee\":" + strFee +
                                               ",\"depends\":[1],\"sigops\":1}");
    int64_t nReward;
    int64_t nMinTime;
    {
        LOCK(cs_main);
        nReward = GetProofOfWorkReward(2 * BASE_FEE_UNITS);
        nMinTime = pBestEntry->GetMedianTimePast() + 1;
    }
    CJsonObject expected{
        {"version", 6},
        {"previousblockhash", hashBestChain.ToHex()},
        {"coinbaseaux", CJsonObject{{"flags", ""}}},
        {"coinbasevalue", nReward},
        {"target", CBigNum().FromCompact(NetParams().bnWorkLimit.ToCompact()).ToUint256().ToHex()},
        {"mintime", nMinTime},
        {"mutable", CJsonArray{"time", "transactions", "prevblock"}},
        {"noncerange", "00000000ffffffff"},
        {"sigoplimit", 20000},
        {"sizelimit", 1000000},
        {"curtime", NetworkTime()},
        {"bits", "1f00ffff"},
        {"height", nBestHeight + 1},
    };
    for (const CJsonMember& member : expected)
        EXPECT_EQ(FindJsonMember(tmpl, member.first), member.second) << member.first;

    // Within 5 s the same block, though the pool changed; then a new one.
    const CTransaction txThird = builder->Spend(txSecond, 0);
    ASSERT_TRUE(Admit(txThird));
    EXPECT_EQ(WriteJson(Result("getblocktemplate", {CJsonObject{{"mode", "template"}}})), WriteJson(tmpl));
    SetFixedTime(NetworkTime() + 6);
    EXPECT_EQ(FindJsonMember(Result("getblocktemplate", {CJsonObject()}), "transactions").GetArray().size(), 3u);

    const struct {
        CJsonArray params;
        std::string strError;  // empty: a template
    } modes[] = {
        {{CJsonObject{{"mode", CJsonValue()}}}, ""},
        {{CJsonObject{{"other", 5}}}, ""},
        {{CJsonObject{{"mode", "proposal"}}}, Error(-8, "Invalid mode")},
        {{CJsonObject{{"mode", "Template"}}}, Error(-8, "Invalid mode")},
        {{CJsonObject{{"mode", 5}}}, Error(-8, "Invalid mode")},
        {{CJsonObject{{"mode", "template"}, {"mode", "proposal"}}}, ""},  // the first member counts
        {{"template"}, Error(-1, "value is type str, expected obj")},
    };
    for (const auto& c : modes) {
        const std::string strReply = Call("getblocktemplate", c.params);
        if (c.strError.empty())
            EXPECT_EQ(strReply.find("{\"version\":6,"), 0u) << WriteJson(c.params);
        else
            EXPECT_EQ(strReply, c.strError) << WriteJson(c.params);
    }

    // A block of the first template, built and solved outside.
    CBlock block;
    block.nVersion = 6;
    block.hashPrevBlock = hashBestChain;
    block.nTime = static_cast<uint32_t>(FindJsonMember(tmpl, "curtime").GetInt64());
    block.nBits = 0x1f00ffff;
    CTransaction coinbase;
    coinbase.nTime = block.nTime;
    coinbase.vin.push_back(CTxIn());
    coinbase.vin[0].scriptSig.AppendInteger(FindJsonMember(tmpl, "height").GetInt64()).AppendInteger(77);
    coinbase.vout.push_back(CTxOut(nReward, KeyScript(builder->key)));
    block.vtx.push_back(coinbase);
    for (const CJsonValue& tx : vTransactions)
        block.vtx.push_back(TxFromRawHex(FindJsonMember(tx.GetObj(), "data").GetStr()));
    TestChainBuilder::Mine(block);
    CDataStream ssBlock(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssBlock << block;
    const std::string strBlock = BytesToHex(ssBlock.begin(), ssBlock.end());
    const std::string strBlockCut = strBlock.substr(0, strBlock.size() - 2);

    EXPECT_EQ(Call("submitblock", {strBlockCut}), Error(-22, "Block decode failed"));
    EXPECT_EQ(Call("submitblock", {strBlock, CJsonObject{{"anything", 1}}}), "null");
    EXPECT_EQ(hashBestChain, block.GetHash());
    EXPECT_FALSE(mempool.Contains(txSecond.GetHash()));
    EXPECT_EQ(Call("submitblock", {strBlock + "ffff"}), "\"rejected\"");  // known; trailing bytes ignored
    EXPECT_EQ(Call("submitblock", {""}), Error(-22, "Block decode failed"));
    EXPECT_EQ(Call("submitblock", {5}), Error(-1, "value is type int, expected str"));
}

// The work commands refuse while there is no peer, during the initial sync
// and once proof of work has ended; submitblock asks none of it.
TEST_F(WorkTest, Refusals)
{
    const std::string strUnit = Text(Result("getwork"), "data");
    const struct {
        const char* pszName;
        std::function<void()> enter;
        std::function<void()> leave;
        std::string strError;
    } conditions[] = {
        {"no peer",
         [] {
             LOCK(cs_vNodes);
             vNodes.clear();
         },
         [this] {
             LOCK(cs_vNodes);
             vNodes = {&peer};
         },
         Error(-9, "Quorvella is not connected!")},
        {"initial sync",
         [] {
             SetFixedTime(NetworkTime() + 30 * 86400);
             LOCK(cs_main);
             PublishBestChain(pBestEntry->nTime);
         },
         [] { SetFixedTime(NetworkTime() + 11); },
         Error(-10, "Quorvella is downloading blocks...")},
        {"proof of work ended",
         [] {
             LOCK(cs_main);
             pBestEntry->nHeight = 3000000;
         },
         [this] {
             LOCK(cs_main);
             pBestEntry->nHeight = int(vBlocks.size());
         },
         Error(-1, "No more PoW blocks")},
    };
    for (const auto& c : conditions) {
        SCOPED_TRACE(c.pszName);
        c.enter();
        EXPECT_EQ(Call("getwork"), c.strError);
        EXPECT_EQ(Call("getwork", {strUnit}), c.strError);
        EXPECT_EQ(Call("getwork", {"short"}), c.strError);
        EXPECT_EQ(Call("getworkex"), c.strError);
        EXPECT_EQ(Call("getworkex", {strUnit}), c.strError);
        EXPECT_EQ(Call("getblocktemplate"), c.strError);
        EXPECT_EQ(Call("getblocktemplate", {CJsonObject{{"mode", "proposal"}}}), Error(-8, "Invalid mode"));
        EXPECT_EQ(Call("submitblock", {""}), Error(-22, "Block decode failed"));
        c.leave();
        EXPECT_EQ(Call("getworkex").find("{\"data\":"), 0u);
    }
}
