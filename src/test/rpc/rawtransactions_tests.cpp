#include "rpc/rawtransactions.h"

#include "chain/main.h"
#include "chain/mempool.h"
#include "common/base58.h"
#include "node/nodestate.h"
#include "rpc/jsonrpc.h"
#include "test/rpc/rpcfixtures.h"
#include "test/wallet/walletchain.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Call(const std::string& strMethod, const CJsonArray& params)
{
    try {
        return WriteJson(rpcMethodTable.Execute(strMethod, params));
    } catch (const CJsonValue& objError) {
        return "error " + WriteJson(objError);
    }
}
std::string Error(int nCode, const std::string& strMessage)
{
    return "error " + WriteJson(MakeRpcError(nCode, strMessage));
}
std::string Address(const CDestination& dest) { return CBase58Address(dest).ToText(); }

// The wallet chain (a wallet holding one key over 12 blocks of the
// builder's) as the main wallet, with the node's command table.
class RawTransactionTest : public WalletChainTest
{
protected:
    CWallet* pSavedWallet = mainWallet;
    CRpcHandlersRestorer handlers;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        mainWallet = pwallet.get();
        RegisterRpcCommands();
    }
    void TearDown() override
    {
        mainWallet = pSavedWallet;
        WalletChainTest::TearDown();
    }

};

// The transaction of a hex string result.
CTransaction FromResult(const std::string& strResult)
{
    CJsonValue value;
    EXPECT_TRUE(ReadJson(strResult, value)) << strResult;
    return TxFromRawHex(value.GetStr());
}

}  // namespace

// On the main network at a fixed time.
TEST(RawTransactions, CreateRawTransaction)
{
    CRpcHandlersRestorer handlers;
    RegisterRpcCommands();
    SetFixedTime(1700000000);
    const CKey keyWallet = KeyFromNumber(21, true);
    const std::string strKey = Address(KeyIdOf(keyWallet));
    const CScript redeemScript = ScriptFromHex("51");
    const std::string strScript = Address(IdOfScript(redeemScript));

    // No inputs and no outputs: version 1, the network time, lock time 0.
    // (1700000000 is 0x6553f100.)
    EXPECT_EQ(Call("createrawtransaction", {CJsonArray(), CJsonObject()}), "\"0100000000f15365000000000000\"");

    // Inputs in order, with an empty script and the final sequence; outputs
    // in the order written, to a key id and to a script id.
    const CTransaction tx = FromResult(Call(
        "createrawtransaction",
        {CJsonArray{CJsonObject{{"txid", "00"}, {"vout", 0}},
                    CJsonObject{{"txid", FilledHash(0xab).ToHex()}, {"vout", 7}, {"extra", true}}},
         CJsonObject{{strScript, 0.5}, {strKey, 12}}}));
    ASSERT_EQ(tx.vin.size(), 2u);
    EXPECT_EQ(tx.vin[0].prevout, COutPoint(uint256(), 0));
    EXPECT_EQ(tx.vin[1].prevout, COutPoint(FilledHash(0xab), 7));
    for (const CTxIn& txin : tx.vin) {
        EXPECT_TRUE(txin.scriptSig.empty());
        EXPECT_EQ(txin.nSequence, 0xFFFFFFFFu);
    }
    ASSERT_EQ(tx.vout.size(), 2u);
    EXPECT_EQ(tx.vout[0].nValue, 50000000);
    EXPECT_EQ(tx.vout[0].scriptPubKey, PayTo(IdOfScript(redeemScript)));
    EXPECT_EQ(tx.vout[1].nValue, 1200000000);
    EXPECT_EQ(tx.vout[1].scriptPubKey, PayTo(KeyIdOf(keyWallet)));
    EXPECT_EQ(tx.nTime, 1700000000u);
    EXPECT_EQ(tx.nLockTime, 0u);

    SetNetParamsOverride(&TestNetParams());
    const std::string strTestNet = Address(KeyIdOf(keyWallet));
    SetNetParamsOverride(nullptr);
    const CJsonArray vGoodInputs{CJsonObject{{"txid", "00"}, {"vout", 0}}};
    const CJsonObject goodOutputs{{strKey, 1}};
    const struct {
        const char* pszName;
        CJsonArray params;
        std::string strReply;
    } cases[] = {
        {"a real vout", {CJsonArray{CJsonObject{{"txid", "00"}, {"vout", 1.0}}}, goodOutputs},
         Error(-8, "Invalid parameter, missing vout key")},
        {"no vout", {CJsonArray{CJsonObject{{"txid", "00"}}}, goodOutputs},
         Error(-8, "Invalid parameter, missing vout key")},
        {"negative vout", {CJsonArray{CJsonObject{{"txid", "00"}, {"vout", -1}}}, goodOutputs},
         Error(-8, "Invalid parameter, vout must be positive")},
        {"no txid", {CJsonArray{CJsonObject{{"vout", 0}}}, goodOutputs},
         Error(-8, "Invalid parameter, missing txid key")},
        {"txid a number", {CJsonArray{CJsonObject{{"txid", 0}, {"vout", 0}}}, goodOutputs},
         Error(-8, "Invalid parameter, missing txid key")},
        {"odd txid", {CJsonArray{CJsonObject{{"txid", "abc"}, {"vout", 0}}}, goodOutputs},
         Error(-8, "Invalid parameter, expected hex txid")},
        {"txid not hex", {CJsonArray{CJsonObject{{"txid", "zz"}, {"vout", 0}}}, goodOutputs},
         Error(-8, "Invalid parameter, expected hex txid")},
        {"empty txid", {CJsonArray{CJsonObject{{"txid", ""}, {"vout", 0}}}, goodOutputs},
         Error(-8, "Invalid parameter, expected hex txid")},
        {"input not an object", {CJsonArray{5}, goodOutputs},
         Error(-1, "value is type int, expected obj")},
        {"amount 0", {vGoodInputs, CJsonObject{{strKey, 0}}}, Error(-3, "Invalid amount")},
        {"amount a string", {vGoodInputs, CJsonObject{{strKey, "1"}}}, Error(-1, "value is type str, expected real")},
        {"address twice", {vGoodInputs, CJsonObject{{strKey, 1}, {strScript, 1}, {strKey, 2}}},
         Error(-8, "Invalid parameter, duplicated address: " + strKey)},
        {"other network's address", {vGoodInputs, CJsonObject{{strTestNet, 1}}},
         Error(-5, "Invalid Quorvella address: " + strTestNet)},
        {"inputs an object", {CJsonObject(), goodOutputs}, Error(-3, "Expected type array, got obj")},
        {"outputs null", {vGoodInputs, CJsonValue()}, Error(-3, "Expected type obj, got null")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("createrawtransaction", c.params), c.strReply) << c.pszName;
    EXPECT_EQ(Call("createrawtransaction", {vGoodInputs}).find("error {\"code\":-1,\"message\":\"createrawtransaction [{"),
              0u);
    SetFixedTime(0);
}

// A payment to the wallet sent raw: it enters the pool and the wallet, is
// announced again when sent again, and is listed as unspent once deep
// enough; a transaction of a block, a refused one and bytes that hold none
// are errors.
TEST_F(RawTransactionTest, SendAndListUnspent)
{
    const CTransaction txPay = PayWallet(vBlocks[1].vtx[0], 0, 5 * nCoin);
    const std::string strPay = TxToRawHex(txPay);
    const std::string strId = "\"" + txPay.GetHash().ToHex() + "\"";
    EXPECT_EQ(Call("listunspent", {0}), "[]");

    EXPECT_EQ(Call("sendrawtransaction", {strPay}), strId);
    EXPECT_TRUE(mempool.Contains(txPay.GetHash()));
    EXPECT_NE(Find(txPay.GetHash()), nullptr);
    EXPECT_EQ(Call("sendrawtransaction", {strPay + "00ff trailing"}), strId);  // already pooled

    const std::string strAddress = Address(KeyIdOf(keyWallet));
    const CScript scriptWallet = KeyScript(keyWallet);
    const std::string strScript = BytesToHex(scriptWallet.begin(), scriptWallet.end());
    auto Listed = [&](int nDepth, bool fAccount) {
        return "[{\"txid\":" + strId + ",\"vout\":0,\"address\":\"" + strAddress + "\"," +
               (fAccount ? "\"account\":\"savings\"," : "") + "\"scriptPubKey\":\"" + strScript +
               "\",\"amount\":5.00000000,\"confirmations\":" + std::to_string(nDepth) + "}]";
    };
    EXPECT_EQ(Call("listunspent", {}), "[]");
    EXPECT_EQ(Call("listunspent", {0}), Listed(0, false));

    const CBlock block = Confirm({txPay});
    pwallet->mapAddressBook[KeyIdOf(keyWallet)] = "savings";
    EXPECT_EQ(Call("listunspent", {}), Listed(1, true));
    EXPECT_EQ(Call("listunspent", {1, 1, CJsonArray{strAddress}}), Listed(1, true));
    EXPECT_EQ(Call("listunspent", {2}), "[]");
    EXPECT_EQ(Call("listunspent", {1, 0}), "[]");
    EXPECT_EQ(Call("listunspent", {0, 9, CJsonArray{Address(KeyIdOf(builder->key))}}), "[]");
    EXPECT_EQ(Call("listunspent", {0, 9, CJsonArray{strAddress, strAddress}}),
              Error(-8, "Invalid parameter, duplicated address: " + strAddress));
    EXPECT_EQ(Call("listunspent", {0, 9, CJsonArray{"nonsense"}}), Error(-5, "Invalid Quorvella address: nonsense"));
    EXPECT_EQ(Call("listunspent", {0, 9, CJsonValue()}), Error(-3, "Expected type array, got null"));
    EXPECT_EQ(Call("listunspent", {"1"}), Error(-3, "Expected type int, got str"));

    EXPECT_EQ(Call("sendrawtransaction", {strPay}), Error(-5, "transaction already in block " + block.GetHash().ToHex()));
    // The same coin spent again, and a payment whose signature is wrong.
    CTransaction txTwice = PayWallet(vBlocks[1].vtx[0], 0, 4 * nCoin);
    EXPECT_EQ(Call("sendrawtransaction", {TxToRawHex(txTwice)}), Error(-22, "TX rejected"));
    CTransaction txForged = PayWallet(vBlocks[2].vtx[0], 0, 4 * nCoin);
    txForged.vout[0].nValue++;
    EXPECT_EQ(Call("sendrawtransaction", {TxToRawHex(txForged)}), Error(-22, "TX rejected"));
    EXPECT_FALSE(mempool.Contains(txForged.GetHash()));
    EXPECT_EQ(Find(txForged.GetHash()), nullptr);
    EXPECT_EQ(Call("sendrawtransaction", {strPay.substr(0, strPay.size() - 2)}), Error(-22, "TX decode failed"));
    EXPECT_EQ(Call("sendrawtransaction", {5}), Error(-3, "Expected type str, got int"));
}
