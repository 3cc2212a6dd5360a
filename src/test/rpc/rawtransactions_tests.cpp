/*
 * Runs the raw transaction commands through the RPC command table and compares their replies as
 * JSON text. Call marks a thrown error object with "error ", and Error builds the text to expect
 * for one. The plain tests create and decode transactions under a fixed clock, while those on
 * RawTransactionTest also have a wallet and a chain, and move payments from the pool into blocks
 * with Confirm. Replies feed later commands: created hex is decoded, signed hex is sent or signed
 * again. The command table, main wallet, staking flag, clock and network parameters are global, so
 * a test that changes one has to put it back.
 */
#include "rpc/rawtransactions.h"

#include "chain/main.h"
#include "chain/mempool.h"
#include "common/base58.h"
#include "node/nodestate.h"
#include "primitives/script.h"
#include "wallet/payment.h"
#include "rpc/jsonrpc.h"
#include "test/rpc/rpcfixtures.h"
#include "test/wallet/walletchain.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A string result keeps its JSON quotes, so expected ids and hex are quoted too. A value of the
// wrong kind read inside a command arrives here as an error object with code -1, as the cases
// below show.
std::string Call(const std::string& strMethod, const CJsonArray& params)
{
    try {
        return WriteJson(rpcMethodTable.Execute(strMethod, params));
    } catch (const CJsonValue& objError) {
        return "error " + WriteJson(objError);
    }
}
// Goes through MakeRpcError and WriteJson, so expected errors share the layout and escaping of
// real ones, line breaks and quotes included.
std::string Error(int nCode, const std::string& strMessage)
{
    return "error " + WriteJson(MakeRpcError(nCode, strMessage));
}
// The text depends on the network parameters in force at the moment of the call, not only on the
// destination.
std::string Address(const CDestination& dest) { return CBase58Address(dest).ToText(); }

// The wallet chain (a wallet holding one key over 12 blocks of the
// builder's) as the main wallet, with the node's command table.
class RawTransactionTest : public WalletChainTest
{
protected:
    // Initialised when the fixture is constructed, which is before SetUp replaces mainWallet, so
    // it holds the earlier pointer.
    CWallet* pSavedWallet = mainWallet;
    CRpcHandlersRestorer handlers;
    // Saved here and written back in TearDown because a test switches the flag on; a test that
    // stops early would otherwise leave it set for the next one.
    const bool fStakingOnlySaved = fUnlockedForStakingOnly;

    void SetUp() override
    {
        // The base goes first because the next line takes its pwallet. mainWallet only borrows
        // that pointer, and pwallet stays the owner.
        WalletChainTest::SetUp();
        mainWallet = pwallet.get();
        RegisterRpcCommands();
    }
    void TearDown() override
    {
        // The global is put back before the base tears down, so it does not point at the test's
        // wallet while that goes away.
        mainWallet = pSavedWallet;
        fUnlockedForStakingOnly = fStakingOnlySaved;
        WalletChainTest::TearDown();
    }

};

// The text of a string result.
std::string FromJsonText(const std::string& strResult)
{
    // A reply that is not JSON, such as an "error " text from Call, fails the expectation but does
    // not stop the test. The kind is checked before GetStr, so a result of another kind gives ""
    // instead of an exception.
    CJsonValue value;
    EXPECT_TRUE(ReadJson(strResult, value)) << strResult;
    return value.Type() == JSON_STR ? value.GetStr() : "";
}

// The transaction of a hex string result.
CTransaction FromResult(const std::string& strResult) { return TxFromRawHex(FromJsonText(strResult)); }

}  // namespace

// On the main network at a fixed time.
TEST(RawTransactions, CreateRawTransaction)
{
    // Declared before the commands are registered, so that its lifetime spans the change to the
    // table.
    CRpcHandlersRestorer handlers;
    RegisterRpcCommands();
    // The clock ends up in the transaction, low byte first: 0x6553f100 stands as 00f15365 in the
    // hex below, after the version bytes 01000000. Without a fixed time that text could not be
    // compared.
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
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(tx.vin.size(), 2u);
    // A txid is not held to 64 digits: "00" reads as the zero hash. The unknown member "extra" of
    // the second input is ignored.
    EXPECT_EQ(tx.vin[0].prevout, COutPoint(uint256(), 0));
    EXPECT_EQ(tx.vin[1].prevout, COutPoint(FilledHash(0xab), 7));
    for (const CTxIn& txin : tx.vin) {
        EXPECT_TRUE(txin.scriptSig.empty());
        EXPECT_EQ(txin.nSequence, 0xFFFFFFFFu);
    }
    ASSERT_EQ(tx.vout.size(), 2u);
    // The script address was written first and stays first. The amounts may be real or int: 0.5
    // gives 50000000 and 12 gives 1200000000.
    EXPECT_EQ(tx.vout[0].nValue, 50000000);
    EXPECT_EQ(tx.vout[0].scriptPubKey, PayTo(IdOfScript(redeemScript)));
    EXPECT_EQ(tx.vout[1].nValue, 1200000000);
    EXPECT_EQ(tx.vout[1].scriptPubKey, PayTo(KeyIdOf(keyWallet)));
    EXPECT_EQ(tx.nTime, 1700000000u);
    EXPECT_EQ(tx.nLockTime, 0u);

    // The override lasts for this one address, so that the commands below run on the main network
    // and meet a well-formed address of another one.
    SetNetParamsOverride(&TestNetParams());
    const std::string strTestNet = Address(KeyIdOf(keyWallet));
    SetNetParamsOverride(nullptr);
    // Most cases below spoil one argument and take the other from this good pair, so the reply can
    // only stem from the spoiled one.
    const CJsonArray vGoodInputs{CJsonObject{{"txid", "00"}, {"vout", 0}}};
    const CJsonObject goodOutputs{{strKey, 1}};
    // A vout must be a JSON int: 1.0 gets the same reply as no vout at all, and a numeric txid the
    // same as a missing one. The wrong kind of a whole argument is caught by the type check with
    // -3, while a wrong kind deeper inside shows up as -1 when the value is read. In "address
    // twice" the repeated key is not next to the first, so comparing neighbours would not be
    // enough to find it.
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
    // With an argument missing, the reply is the command's usage text under code -1. Only its
    // beginning is compared, so find must return 0 and not merely succeed.
    EXPECT_EQ(Call("createrawtransaction", {vGoodInputs}).find("error {\"code\":-1,\"message\":\"createrawtransaction [{"),
              0u);
    // The fixed time is global and would otherwise carry over into tests that run later.
    SetFixedTime(0);
}

// A payment to the wallet sent raw: it enters the pool and the wallet, is
// announced again when sent again, and is listed as unspent once deep
// enough; a transaction of a block, a refused one and bytes that hold none
// are errors.
TEST_F(RawTransactionTest, SendAndListUnspent)
{
    // Takes output 0 of the first transaction in vBlocks[1] and pays 5 coins to the wallet.
    // Nothing has been sent yet, so even a minimum depth of 0 lists nothing.
    const CTransaction txPay = PayWallet(vBlocks[1].vtx[0], 0, 5 * nCoin);
    const std::string strPay = TxToRawHex(txPay);
    const std::string strId = "\"" + txPay.GetHash().ToHex() + "\"";
    EXPECT_EQ(Call("listunspent", {0}), "[]");

    EXPECT_EQ(Call("sendrawtransaction", {strPay}), strId);
    EXPECT_TRUE(mempool.Contains(txPay.GetHash()));
    EXPECT_NE(Find(txPay.GetHash()), nullptr);
    // Decoding stops at the end of the transaction, so extra bytes and text after it do no harm.
    // Sending a pooled transaction again returns its id and not an error.
    EXPECT_EQ(Call("sendrawtransaction", {strPay + "00ff trailing"}), strId);  // already pooled

    const std::string strAddress = Address(KeyIdOf(keyWallet));
    const CScript scriptWallet = KeyScript(keyWallet);
    const std::string strScript = BytesToHex(scriptWallet.begin(), scriptWallet.end());
    // Builds the whole expected list for the one payment. The account member appears only when the
    // address book has a label for the address, hence the flag.
    auto Listed = [&](int nDepth, bool fAccount) {
        return "[{\"txid\":" + strId + ",\"vout\":0,\"address\":\"" + strAddress + "\"," +
               (fAccount ? "\"account\":\"savings\"," : "") + "\"scriptPubKey\":\"" + strScript +
               "\",\"amount\":5.00000000,\"confirmations\":" + std::to_string(nDepth) + "}]";
    };
    // Without arguments the minimum depth is 1, which leaves out a payment that is only in the
    // pool; asking for 0 brings it in.
    EXPECT_EQ(Call("listunspent", {}), "[]");
    EXPECT_EQ(Call("listunspent", {0}), Listed(0, false));

    // One block on top of the pool state gives depth 1. The label is set at the same point, so
    // from here on the expected list carries the account too.
    const CBlock block = Confirm({txPay});
    pwallet->mapAddressBook[KeyIdOf(keyWallet)] = "savings";
    EXPECT_EQ(Call("listunspent", {}), Listed(1, true));
    // The arguments are the least depth, the greatest depth and the addresses to keep. Both bounds
    // include their own value, so 1 to 1 still finds the payment at depth 1.
    EXPECT_EQ(Call("listunspent", {1, 1, CJsonArray{strAddress}}), Listed(1, true));
    EXPECT_EQ(Call("listunspent", {2}), "[]");
    // A range with its ends crossed is an empty result, not an error. The same goes for an address
    // that none of the wallet's coins pay to.
    EXPECT_EQ(Call("listunspent", {1, 0}), "[]");
    EXPECT_EQ(Call("listunspent", {0, 9, CJsonArray{Address(KeyIdOf(builder->key))}}), "[]");
    EXPECT_EQ(Call("listunspent", {0, 9, CJsonArray{strAddress, strAddress}}),
              Error(-8, "Invalid parameter, duplicated address: " + strAddress));
    EXPECT_EQ(Call("listunspent", {0, 9, CJsonArray{"nonsense"}}), Error(-5, "Invalid Quorvella address: nonsense"));
    // A null does not count as "no filter" here; to list all addresses the argument has to be left
    // out.
    EXPECT_EQ(Call("listunspent", {0, 9, CJsonValue()}), Error(-3, "Expected type array, got null"));
    EXPECT_EQ(Call("listunspent", {"1"}), Error(-3, "Expected type int, got str"));

    // Once the transaction is in a block, sending it again is an error that names the block,
    // unlike the repeat from the pool above.
    EXPECT_EQ(Call("sendrawtransaction", {strPay}), Error(-5, "transaction already in block " + block.GetHash().ToHex()));
    // The same coin spent again, and a payment whose signature is wrong.
    CTransaction txTwice = PayWallet(vBlocks[1].vtx[0], 0, 4 * nCoin);
    // The amount of 4 coins makes this a different transaction with its own id. The same amount
    // could have run into the "already in block" reply instead of the double spend.
    EXPECT_EQ(Call("sendrawtransaction", {TxToRawHex(txTwice)}), Error(-22, "TX rejected"));
    // Uses a coin that is still unspent, so the rejection can only come from the signature.
    // Raising the output by one unit after signing breaks it, because the signature covers the
    // outputs.
    CTransaction txForged = PayWallet(vBlocks[2].vtx[0], 0, 4 * nCoin);
    txForged.vout[0].nValue++;
    EXPECT_EQ(Call("sendrawtransaction", {TxToRawHex(txForged)}), Error(-22, "TX rejected"));
    // A refused transaction must leave no trace in the pool or in the wallet.
    EXPECT_FALSE(mempool.Contains(txForged.GetHash()));
    EXPECT_EQ(Find(txForged.GetHash()), nullptr);
    // Two hex digits less is one byte less, so the transaction ends too early to be read.
    EXPECT_EQ(Call("sendrawtransaction", {strPay.substr(0, strPay.size() - 2)}), Error(-22, "TX decode failed"));
    EXPECT_EQ(Call("sendrawtransaction", {5}), Error(-3, "Expected type str, got int"));
}

// decoderawtransaction and decodescript on good and damaged hex.
TEST(RawTransactions, Decoding)
{
    CRpcHandlersRestorer handlers;
    RegisterRpcCommands();
    SetFixedTime(1700000000);
    const CKey key = KeyFromNumber(21, true);
    const std::string strAddress = Address(KeyIdOf(key));
    // The hex comes from createrawtransaction itself, so the test also shows that the two commands
    // agree on the format.
    const std::string strCreated =
        FromJsonText(Call("createrawtransaction", {CJsonArray{CJsonObject{{"txid", FilledHash(0xab).ToHex()}, {"vout", 3}}},
                                                  CJsonObject{{strAddress, 1.5}}}));
    // The clock is needed only while creating. The time of 1700000000 expected below is read from
    // the hex and not from the clock.
    SetFixedTime(0);
    const CScript script = PayTo(KeyIdOf(key));
    // The sequence is printed unsigned, 4294967295 for 0xFFFFFFFF, and the value as a real with
    // eight decimals. The id is computed from the same hex, so only the layout around it is
    // spelled out.
    const std::string strDecoded =
        "{\"txid\":\"" + TxFromRawHex(strCreated).GetHash().ToHex() +
        "\",\"version\":1,\"time\":1700000000,\"locktime\":0,\"vin\":[{\"txid\":\"" + FilledHash(0xab).ToHex() +
        "\",\"vout\":3,\"scriptSig\":{\"asm\":\"\",\"hex\":\"\"},\"sequence\":4294967295}],\"vout\":[{\"value\":"
        "1.50000000,\"n\":0,\"scriptPubKey\":{\"asm\":\"" + script.ToString() +
        "\",\"reqSigs\":1,\"type\":\"pubkeyhash\",\"addresses\":[\"" + strAddress + "\"]}}]}";
    // White space follows each pair, the last one included.
    std::string strSpaced;
    for (size_t i = 0; i < strCreated.size(); i += 2)
        strSpaced += strCreated.substr(i, 2) + " \n";
    std::string strUpper = strCreated;
    for (char& c : strUpper)
        c = char(toupper(c));
    const std::string strDecodeFailed = Error(-22, "TX decode failed");
    // Digits are read in pairs up to the first thing that is no pair, so "zz" at the end is
    // harmless. A "z" at position 20 leaves 10 bytes: version, time, the input count and one byte
    // of a hash, too little for a transaction. In the counts, the prefix fe announces four bytes
    // and fd two, low byte first: fdff00 promises 255 inputs, and none follow.
    const struct {
        const char* pszName;
        CJsonValue param;
        std::string strReply;
    } transactions[] = {
        {"as created", strCreated, strDecoded},
        {"bytes after it", strCreated + "00ff", strDecoded},
        {"text after it", strCreated + "zz", strDecoded},
        {"white space between pairs", strSpaced, strDecoded},
        {"upper case", strUpper, strDecoded},
        {"the last byte missing", strCreated.substr(0, strCreated.size() - 2), strDecodeFailed},
        {"half a byte missing", strCreated.substr(0, strCreated.size() - 1), strDecodeFailed},
        {"a pair broken in the middle", strCreated.substr(0, 20) + "z" + strCreated.substr(21), strDecodeFailed},
        {"empty", "", strDecodeFailed},
        {"not hex", "transaction", strDecodeFailed},
        // Version, time, then an input count of 2^30, beyond the reader's limit.
        {"a count beyond the limit", "01000000" "00f15365" "fe00000040", strDecodeFailed},
        {"inputs that are not there", "01000000" "00f15365" "fdff00", strDecodeFailed},
        {"a number", 5, Error(-3, "Expected type str, got int")},
    };
    for (const auto& c : transactions)
        EXPECT_EQ(Call("decoderawtransaction", {c.param}), c.strReply) << c.pszName;

    // One signature of two keys, so reqSigs is 1 while both addresses are listed, in the order of
    // the keys.
    const CKey keyOther = KeyFromNumber(22, false);
    const CScript multisig = MultisigScript(1, {key, keyOther});
    // Also closes the object, so it has to be the last piece of an expected reply. The address is
    // that of the decoded script itself.
    auto P2sh = [](const CScript& scriptDecoded) {
        return "\"p2sh\":\"" + Address(IdOfScript(scriptDecoded)) + "\"}";
    };
    // Nonstandard scripts have neither reqSigs nor addresses. An empty text is a valid, empty
    // script here, although decoderawtransaction refuses one. In 4c05ab the opcode 4c takes its
    // length from the next byte, 5, but one byte follows; the script is still shown and not
    // refused. The hex is read strictly: the white space that decoderawtransaction skips is an
    // error in this command.
    const struct {
        const char* pszName;
        CJsonValue param;
        std::string strReply;
    } scripts[] = {
        {"empty", "", "{\"asm\":\"\",\"type\":\"nonstandard\"," + P2sh(CScript())},
        {"pay to key hash", BytesToHex(script.begin(), script.end()),
         "{\"asm\":\"" + script.ToString() + "\",\"reqSigs\":1,\"type\":\"pubkeyhash\",\"addresses\":[\"" +
             strAddress + "\"]," + P2sh(script)},
        {"multisig", BytesToHex(multisig.begin(), multisig.end()),
         "{\"asm\":\"" + multisig.ToString() + "\",\"reqSigs\":1,\"type\":\"multisig\",\"addresses\":[\"" +
             strAddress + "\",\"" + Address(KeyIdOf(keyOther)) + "\"]," + P2sh(multisig)},
        {"OP_TRUE", "51", "{\"asm\":\"1\",\"type\":\"nonstandard\"," + P2sh(ScriptFromHex("51"))},
        {"a push cut short", "4c05ab",
         "{\"asm\":\"" + ScriptFromHex("4c05ab").ToString() + "\",\"type\":\"nonstandard\"," +
             P2sh(ScriptFromHex("4c05ab"))},
        {"odd length", "abc", Error(-8, "argument must be hexadecimal string (not 'abc')")},
        {"not hex", "zz", Error(-8, "argument must be hexadecimal string (not 'zz')")},
        {"with white space", "51 51", Error(-8, "argument must be hexadecimal string (not '51 51')")},
        {"a number", 51, Error(-3, "Expected type str, got int")},
    };
    for (const auto& c : scripts)
        EXPECT_EQ(Call("decodescript", {c.param}), c.strReply) << c.pszName;
    EXPECT_EQ(Call("decodescript", {}).find("error {\"code\":-1,\"message\":\"decodescript <hex string>\\n"), 0u);
    // One argument too many gets the usage text as well, not only one too few.
    EXPECT_EQ(Call("decoderawtransaction", {"00", "00"}).find("error {\"code\":-1,\"message\":\"decoderawtransaction"),
              0u);
}

// getrawtransaction of a pooled transaction, then of the same once in a
// block: the hex alone, or "hex" first and the block's members once it has
// one; what the node does not hold is -5.
TEST_F(RawTransactionTest, GetRawTransaction)
{
    const CTransaction txPay = PayWallet(vBlocks[1].vtx[0], 0, 5 * nCoin);
    // Puts the payment in the pool without the send command. The rest of the test is pointless if
    // that fails, hence the ASSERT.
    ASSERT_TRUE(Admit(txPay));
    const std::string strId = txPay.GetHash().ToHex();
    const std::string strHex = "\"" + TxToRawHex(txPay) + "\"";
    // Lists the member names in their order, a space after each. Unlike a lookup by name it also
    // shows a name that occurs twice.
    auto Keys = [](const std::string& strReply) {
        CJsonValue value;
        EXPECT_TRUE(ReadJson(strReply, value)) << strReply;
        std::string strKeys;
        for (const CJsonMember& member : value.GetObj())
            strKeys += member.first + " ";
        return strKeys;
    };
    const std::string strTxKeys = "txid version time locktime vin vout ";
    // A missing or zero second argument gives the bare hex; the object form needs another number,
    // and -1 serves as well as 1.
    EXPECT_EQ(Call("getrawtransaction", {strId}), strHex);
    EXPECT_EQ(Call("getrawtransaction", {strId, 0}), strHex);
    const std::string strPooled = Call("getrawtransaction", {strId, 1});
    EXPECT_EQ(Keys(strPooled), "hex " + strTxKeys);
    // The object starts with the hex and goes on with the decoded members, so finding this piece
    // at position 0 checks the join of the two.
    EXPECT_EQ(strPooled.find("{\"hex\":" + strHex + ",\"txid\":\"" + strId + "\""), 0u) << strPooled;

    // The empty block on top of the payment's own brings it to 2 confirmations, a number that a
    // fixed 1 could not pass for.
    const CBlock block = Confirm({txPay});
    Confirm({});
    EXPECT_EQ(Call("getrawtransaction", {strId}), strHex);
    const std::string strConfirmed = Call("getrawtransaction", {strId, -1});
    // "time" stands twice, first the transaction's own and then the block's. A check by name could
    // reach only one of them, so both the key order and the end of the text are compared.
    EXPECT_EQ(Keys(strConfirmed), "hex " + strTxKeys + "blockhash confirmations time blocktime ");
    EXPECT_NE(strConfirmed.find(",\"blockhash\":\"" + block.GetHash().ToHex() + "\",\"confirmations\":2,\"time\":" +
                                std::to_string(block.nTime) + ",\"blocktime\":" + std::to_string(block.nTime) + "}"),
              std::string::npos)
        << strConfirmed;

    const std::string strUnknown = Error(-5, "No information available about transaction");
    EXPECT_EQ(Call("getrawtransaction", {FilledHash(0x5a).ToHex()}), strUnknown);
    // A text that is no hash is not reported as malformed; it gets the same answer as an unknown
    // transaction.
    EXPECT_EQ(Call("getrawtransaction", {"not a hash"}), strUnknown);
    // This command reads its arguments without a type check up front, so a wrong kind comes back
    // as -1 and not as the -3 of the other commands.
    EXPECT_EQ(Call("getrawtransaction", {strId, "1"}), Error(-1, "value is type str, expected int"));
    EXPECT_EQ(Call("getrawtransaction", {5}), Error(-1, "value is type int, expected str"));
    EXPECT_EQ(Call("getrawtransaction", {}).find("error {\"code\":-1,\"message\":\"getrawtransaction <txid>"), 0u);
}

namespace {

// The raw hex of a transaction with an input per out-point and one output
// of 1 coin to the script.
std::string SpendingHex(const std::vector<COutPoint>& vPrevOuts, const CScript& scriptTo, uint32_t nTime)
{
    // The out-points are not looked up, so a test may name outputs that do not exist. Inputs keep
    // the order of the vector, which lets the tests refer to them by index.
    CTransaction tx;
    tx.nTime = nTime;
    for (const COutPoint& prevout : vPrevOuts)
        tx.vin.push_back(CTxIn(prevout.hash, prevout.n));
    tx.vout.push_back(CTxOut(100000000, scriptTo));
    return TxToRawHex(tx);
}

// The secret key text of the key, on this network or the main one.
std::string SecretOf(const CKey& key)
{
    // Filled in by GetSecret and read by the next statement. Joined into one expression, the order
    // of the two would be left open.
    bool fCompressed;
    const CSecretBytes vchSecret = key.GetSecret(fCompressed);
    return CBase58Secret(vchSecret, fCompressed).ToText();
}
std::string MainNetSecretOf(const CKey& key)
{
    // The same key has a different text on each network. Afterwards the override is nullptr,
    // whatever it was before.
    SetNetParamsOverride(&MainNetParams());
    const std::string strSecret = SecretOf(key);
    SetNetParamsOverride(nullptr);
    return strSecret;
}

// A previous output as signrawtransaction takes it.
CJsonObject PrevOut(const COutPoint& prevout, const CScript& scriptPubKey)
{
    // The index is widened to a signed 64-bit number, so any 32-bit value keeps its sign and size
    // in the JSON.
    return CJsonObject{{"txid", prevout.hash.ToHex()},
                       {"vout", int64_t(prevout.n)},
                       {"scriptPubKey", BytesToHex(scriptPubKey.begin(), scriptPubKey.end())}};
}

// The "hex" and "complete" of a reply.
std::pair<std::string, bool> Signed(const std::string& strReply)
{
    // Holds the reply to exactly two members in this order; the size is checked before the members
    // are indexed. Anything else, error texts included, fails the test and returns {"", false}, so
    // the caller goes on without an exception.
    CJsonValue value;
    EXPECT_TRUE(ReadJson(strReply, value)) << strReply;
    if (value.Type() != JSON_OBJ || value.GetObj().size() != 2 || value.GetObj()[0].first != "hex" ||
        value.GetObj()[1].first != "complete") {
        ADD_FAILURE() << strReply;
        return {"", false};
    }
    return {FindJsonMember(value.GetObj(), "hex").GetStr(), FindJsonMember(value.GetObj(), "complete").GetBool()};
}

// The pushes of a signature script.
std::vector<std::vector<unsigned char>> Pushes(const CScript& script)
{
    // ReadOp moves pc forward and returns false when nothing more can be read. Each operation adds
    // an entry, OP_0 as well, which matters when the signatures of a multisig input are counted.
    std::vector<std::vector<unsigned char>> vPushes;
    CScript::const_iterator pc = script.begin();
    Opcode opcode;
    std::vector<unsigned char> vch;
    while (script.ReadOp(pc, opcode, vch))
        vPushes.push_back(vch);
    return vPushes;
}

}  // namespace

// Signing with the wallet's keys or given ones, against outputs from the
// chain or given; the result spends for real when complete.
TEST_F(RawTransactionTest, SignWithWalletOrGivenKeys)
{
    // The payment is confirmed first so that the node itself can supply the script of the coin to
    // be spent, with no previous outputs given.
    const CTransaction txPay = PayWallet(vBlocks[1].vtx[0], 0, 5 * nCoin);
    Confirm({txPay});
    const COutPoint coin(txPay.GetHash(), 0);
    const CScript scriptBuilder = KeyScript(builder->key);
    const std::string strUnsigned = SpendingHex({coin}, scriptBuilder, txPay.nTime);

    const auto walletSigned = Signed(Call("signrawtransaction", {strUnsigned}));
    EXPECT_TRUE(walletSigned.second);
    // A null stands for an argument left out, which makes the fourth reachable without giving the
    // second and third. The equal result shows that ALL is the default.
    EXPECT_EQ(Signed(Call("signrawtransaction", {strUnsigned, CJsonValue(), CJsonValue(), "ALL"})), walletSigned);
    // Given keys are the only ones: the wallet's own key among them signs the
    // same (signatures are deterministic), another key nothing; a wallet
    // unlocked for staking only is no obstacle then.
    EXPECT_EQ(Signed(Call("signrawtransaction", {strUnsigned, CJsonArray(), CJsonArray{SecretOf(keyWallet)}})),
              walletSigned);
    // With keys given, the wallet is not asked, so the flag matters only for the call without
    // keys. A key that does not fit is no error: the hex comes back unchanged and marked
    // incomplete.
    fUnlockedForStakingOnly = true;
    EXPECT_EQ(Signed(Call("signrawtransaction", {strUnsigned, CJsonValue(), CJsonArray{SecretOf(builder->key)}})),
              std::make_pair(strUnsigned, false));
    EXPECT_EQ(Call("signrawtransaction", {strUnsigned}), Error(-13, "Error: Wallet is unlocked for staking only."));
    fUnlockedForStakingOnly = false;
    // The node accepts the result, so the signature holds outside the signing code too. The coin
    // is now spent in the pool, yet the signings of it below still succeed.
    EXPECT_EQ(Call("sendrawtransaction", {walletSigned.first}),
              "\"" + TxFromRawHex(walletSigned.first).GetHash().ToHex() + "\"");

    // An input the node does not know keeps its signature script unless its
    // output is given; a given output of a known coin must agree with it.
    const COutPoint unknown(FilledHash(0x77), 1);
    // Two inputs but a single output, which the SINGLE cases below depend on. The script 51 is a
    // marker that shows whether the second input was touched.
    CTransaction txTwo = TxFromRawHex(SpendingHex({coin, unknown}, scriptBuilder, txPay.nTime));
    txTwo.vin[1].scriptSig = ScriptFromHex("51");
    const auto partly = Signed(Call("signrawtransaction", {TxToRawHex(txTwo)}));
    EXPECT_FALSE(partly.second);
    const CTransaction txPartly = TxFromRawHex(partly.first);
    EXPECT_EQ(txPartly.vin[1].scriptSig, ScriptFromHex("51"));
    EXPECT_FALSE(txPartly.vin[0].scriptSig.empty());
    const CScript scriptWallet = KeyScript(keyWallet);
    // Given in the opposite order to the inputs, so they have to be matched by out-point and not
    // by position.
    const CJsonArray vPrevOuts{PrevOut(unknown, scriptWallet), PrevOut(coin, scriptWallet)};
    const auto both = Signed(Call("signrawtransaction", {TxToRawHex(txTwo), vPrevOuts}));
    EXPECT_TRUE(both.second);
    // The scripts of other inputs do not enter a signature's hash, so the first input gets the
    // same signature whether or not the second could be signed.
    EXPECT_EQ(TxFromRawHex(both.first).vin[0].scriptSig, txPartly.vin[0].scriptSig);
    // The message prints the script the node knows first and the given one second; 51 is shown as
    // 1.
    EXPECT_EQ(Call("signrawtransaction", {TxToRawHex(txTwo), CJsonArray{PrevOut(coin, ScriptFromHex("51"))}}),
              Error(-22, "Previous output scriptPubKey mismatch:\n" + scriptWallet.ToString() + "\nvs:\n1"));

    // SINGLE signs only the inputs that have an output of their place; the
    // others keep the signatures the copies hold.
    const CScript scriptSigSecond = TxFromRawHex(both.first).vin[1].scriptSig;
    const auto single = Signed(Call("signrawtransaction", {TxToRawHex(txTwo), vPrevOuts, CJsonValue(), "SINGLE"}));
    EXPECT_FALSE(single.second);
    EXPECT_NE(TxFromRawHex(single.first).vin[1].scriptSig, scriptSigSecond);
    const auto singleOverBoth = Signed(Call("signrawtransaction", {both.first, vPrevOuts, CJsonValue(), "SINGLE"}));
    EXPECT_TRUE(singleOverBoth.second);
    EXPECT_EQ(TxFromRawHex(singleOverBoth.first).vin[1].scriptSig, scriptSigSecond);
    // Each name's hash type ends the signature.
    const struct {
        const char* pszName;
        unsigned char nType;
    } types[] = {
        {"ALL", 0x01}, {"NONE", 0x02}, {"SINGLE", 0x03},
        {"ALL|ANYONECANPAY", 0x81}, {"NONE|ANYONECANPAY", 0x82}, {"SINGLE|ANYONECANPAY", 0x83},
    };
    for (const auto& c : types) {
        const auto reply = Signed(Call("signrawtransaction", {strUnsigned, CJsonValue(), CJsonValue(), c.pszName}));
        EXPECT_TRUE(reply.second) << c.pszName;
        // The coin pays to a key directly, so the signature is the only push. Its last byte is the
        // hash type, and ANYONECANPAY adds 0x80 to the base type: 0x01 becomes 0x81.
        const auto vPushes = Pushes(TxFromRawHex(reply.first).vin[0].scriptSig);
        ASSERT_EQ(vPushes.size(), 1u) << c.pszName;
        EXPECT_EQ(vPushes[0].back(), c.nType) << c.pszName;
    }

    // A whole transaction followed by 10 bytes of another. The hex may hold several copies back to
    // back, so what follows the first is read as a transaction too, where decoderawtransaction
    // would ignore it.
    const std::string strPartial = strUnsigned + strUnsigned.substr(0, 20);
    // An empty text and one without hex digits yield no bytes, hence "Missing transaction", while
    // bytes that end too early are a decode failure. Hash type names must match in case. A
    // well-formed key of the other network gets the same reply as nonsense.
    const struct {
        const char* pszName;
        CJsonArray params;
        std::string strReply;
    } refusals[] = {
        {"empty", {""}, Error(-22, "Missing transaction")},
        {"not hex", {"zz"}, Error(-22, "Missing transaction")},
        {"a second one cut short", {strPartial}, Error(-22, "TX decode failed")},
        {"not a string", {5}, Error(-3, "Expected type str, got int")},
        {"outputs an object", {strUnsigned, CJsonObject()}, Error(-3, "Expected type array, got obj")},
        {"an output not an object", {strUnsigned, CJsonArray{5}},
         Error(-22, "expected object with {\"txid'\",\"vout\",\"scriptPubKey\"}")},
        {"no vout", {strUnsigned, CJsonArray{CJsonObject{{"txid", "00"}, {"scriptPubKey", "51"}}}},
         Error(-3, "Missing vout")},
        {"txid not hex", {strUnsigned, CJsonArray{CJsonObject{{"txid", "zz"}, {"vout", 0}, {"scriptPubKey", "51"}}}},
         Error(-22, "txid must be hexadecimal")},
        {"negative vout", {strUnsigned, CJsonArray{CJsonObject{{"txid", "00"}, {"vout", -1}, {"scriptPubKey", "51"}}}},
         Error(-22, "vout must be positive")},
        {"script not hex", {strUnsigned, CJsonArray{CJsonObject{{"txid", "00"}, {"vout", 0}, {"scriptPubKey", "5"}}}},
         Error(-22, "scriptPubKey must be hexadecimal")},
        {"a bad key", {strUnsigned, CJsonValue(), CJsonArray{"nonsense"}}, Error(-5, "Invalid private key")},
        {"a key of the other network", {strUnsigned, CJsonValue(), CJsonArray{MainNetSecretOf(keyWallet)}},
         Error(-5, "Invalid private key")},
        {"lower case", {strUnsigned, CJsonValue(), CJsonValue(), "all"}, Error(-8, "Invalid sighash param")},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(Call("signrawtransaction", c.params), c.strReply) << c.pszName;
    EXPECT_EQ(Call("signrawtransaction", {}).find("error {\"code\":-1,\"message\":\"signrawtransaction <hex string>"),
              0u);
    EXPECT_EQ(
        Call("signrawtransaction", {strUnsigned, CJsonValue(), CJsonValue(), "ALL", 1}).find("error {\"code\":-1,"),
        0u);
}

// Two halves of a 2-of-2 spend, each signed by one signer, merge into a
// complete one; a later copy with fewer inputs is not read past its end.
TEST_F(RawTransactionTest, SignMergesCopies)
{
    const CKey keyA = KeyFromNumber(50, true);
    const CKey keyB = KeyFromNumber(51, true);
    // Both keys have to sign, so one signature per input is a true half. The out-points below are
    // made up, and only vPrevOuts tells the command which scripts they carry.
    const CScript scriptMultisig = MultisigScript(2, {keyA, keyB});
    const COutPoint first(FilledHash(0x88), 0);
    const COutPoint second(FilledHash(0x88), 1);
    const CJsonArray vPrevOuts{PrevOut(first, scriptMultisig), PrevOut(second, scriptMultisig)};
    const std::string strUnsigned = SpendingHex({first, second}, PayTo(KeyIdOf(keyA)), 1700000000);

    const auto halfA = Signed(Call("signrawtransaction", {strUnsigned, vPrevOuts, CJsonArray{SecretOf(keyA)}}));
    const auto halfB = Signed(Call("signrawtransaction", {strUnsigned, vPrevOuts, CJsonArray{SecretOf(keyB)}}));
    EXPECT_FALSE(halfA.second);
    EXPECT_FALSE(halfB.second);
    // The halves are joined into one hex text. The empty key list adds no signature, so a complete
    // result can only come from merging.
    const auto merged = Signed(Call("signrawtransaction", {halfA.first + halfB.first, vPrevOuts, CJsonArray()}));
    EXPECT_TRUE(merged.second);
    const CTransaction txMerged = TxFromRawHex(merged.first);
    for (const CTxIn& txin : txMerged.vin)
        EXPECT_EQ(Pushes(txin.scriptSig).size(), 3u);  // OP_0 and two signatures
    // The order of the copies must not matter: signatures have to stand in the order of the keys
    // in the script, not in the order in which the copies arrive.
    EXPECT_EQ(Signed(Call("signrawtransaction", {halfB.first + halfA.first, vPrevOuts, CJsonArray()})), merged);

    // A copy without inputs adds nothing; B's half of the first input alone,
    // as a copy of one input, completes only that one.
    CTransaction txNoInputs = TxFromRawHex(halfB.first);
    // The first copy sets the shape of the result and later ones only add signatures, so an empty
    // copy gives back halfA, still incomplete.
    txNoInputs.vin.clear();
    EXPECT_EQ(Signed(Call("signrawtransaction", {halfA.first + TxToRawHex(txNoInputs), vPrevOuts, CJsonArray()})),
              halfA);
    CTransaction txShort = TxFromRawHex(halfB.first);
    txShort.vin.resize(1);
    const auto withShort =
        Signed(Call("signrawtransaction", {halfA.first + TxToRawHex(txShort), vPrevOuts, CJsonArray()}));
    EXPECT_FALSE(withShort.second);
    const CTransaction txWithShort = TxFromRawHex(withShort.first);
    // The shorter second copy must not shorten the result, and both inputs are needed for the
    // indexing below.
    ASSERT_EQ(txWithShort.vin.size(), 2u);
    EXPECT_EQ(txWithShort.vin[0].scriptSig, txMerged.vin[0].scriptSig);
    // Without a counterpart in the short copy, the second input still holds A's half alone, which
    // is why the whole counts as incomplete.
    EXPECT_EQ(txWithShort.vin[1].scriptSig, TxFromRawHex(halfA.first).vin[1].scriptSig);
}
