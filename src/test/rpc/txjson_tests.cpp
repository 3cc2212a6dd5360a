/*
 * Checks the JSON that ScriptPubKeyToJson and TxToJson build, comparing it as written text, so
 * that the order of the members and the form of the numbers count too. The tests go from the
 * inside out: output scripts alone, then transactions given with no block, then the members that a
 * block's hash adds. Expected texts are put together from the keys, hashes and times of the same
 * run, with the fixed parts spelled out. The calls to TxToJson are made with cs_main held, and the
 * last test first has its blocks accepted, because depth depends on the best chain.
 */
#include "rpc/txjson.h"

#include "chain/blockaccept.h"
#include "common/base58.h"
#include "test/chain/chainbuilder.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The object starts empty, so the text holds just what ScriptPubKeyToJson added to it.
std::string ScriptJson(const CScript& script, bool fIncludeHex = false)
{
    CJsonObject obj;
    ScriptPubKeyToJson(script, obj, fIncludeHex);
    return WriteJson(obj);
}

std::string AddressOf(const CDestination& dest)
{
    return CBase58Address(dest).ToText();
}

}  // namespace

// Addresses carry the test network's version bytes while a builder lives.
class TxJsonTest : public BlockChainTest
{
};

TEST_F(TxJsonTest, OutputScripts)
{
    // Key 1 has to be in the compressed form: the script written in hex below pushes it with the
    // length byte 0x21, which is 33 bytes.
    const CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, false), key3 = KeyFromNumber(3, true);
    const std::string strPub1 = BytesToHex(PubKeyBytes(key1));
    const std::string strKeyAddr = AddressOf(KeyIdOf(key1));
    ASSERT_TRUE(strKeyAddr[0] == 'm' || strKeyAddr[0] == 'n') << strKeyAddr;  // version 111
    // The script behind the hash is the plain public key script of key 1. Its own text is not
    // expected in the output, as the hash does not reveal it.
    const CScript scriptHash = PayTo(IdOfScript(KeyScript(key1)));
    ASSERT_EQ(AddressOf(IdOfScript(KeyScript(key1)))[0], '2');  // version 196

    // Standard scripts give reqSigs and addresses; nonstandard ones, the empty script among them,
    // leave both members out rather than giving 0 or an empty list.
    const struct {
        CScript script;
        std::string strJson;
    } cases[] = {
        {KeyScript(key1),
         "{\"asm\":\"" + strPub1 + " OP_CHECKSIG\",\"reqSigs\":1,\"type\":\"pubkey\",\"addresses\":[\"" +
             strKeyAddr + "\"]}"},
        {PayTo(KeyIdOf(key1)),
         "{\"asm\":\"OP_DUP OP_HASH160 " + BytesToHex(KeyIdOf(key1)) +
             " OP_EQUALVERIFY OP_CHECKSIG\",\"reqSigs\":1,\"type\":\"pubkeyhash\",\"addresses\":[\"" + strKeyAddr +
             "\"]}"},
        {scriptHash, "{\"asm\":\"OP_HASH160 " + BytesToHex(IdOfScript(KeyScript(key1))) +
                         " OP_EQUAL\",\"reqSigs\":1,\"type\":\"scripthash\",\"addresses\":[\"" +
                         AddressOf(IdOfScript(KeyScript(key1))) + "\"]}"},
        // Each key of a multisig script as its key id, in script order.
        {MultisigScript(2, {key1, key2, key3}),
         "{\"asm\":\"2 " + strPub1 + " " + BytesToHex(PubKeyBytes(key2)) + " " + BytesToHex(PubKeyBytes(key3)) +
             " 3 OP_CHECKMULTISIG\",\"reqSigs\":2,\"type\":\"multisig\",\"addresses\":[\"" + strKeyAddr +
             "\",\"" + AddressOf(KeyIdOf(key2)) + "\",\"" + AddressOf(KeyIdOf(key3)) + "\"]}"},
        // A 3-of-2 multisig matches no template.
        {ScriptFromHex("53" "21" + strPub1 + "21" + strPub1 + "52ae"),
         "{\"asm\":\"3 " + strPub1 + " " + strPub1 + " 2 OP_CHECKMULTISIG\",\"type\":\"nonstandard\"}"},
        {CScript() << OP_RETURN, "{\"asm\":\"OP_RETURN\",\"type\":\"nonstandard\"}"},
        {CScript(), "{\"asm\":\"\",\"type\":\"nonstandard\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptJson(c.script), c.strJson);

    // With the flag set, "hex" comes between "asm" and "type". OP_RETURN is the single byte 6a.
    EXPECT_EQ(ScriptJson(CScript() << OP_RETURN, true), "{\"asm\":\"OP_RETURN\",\"hex\":\"6a\",\"type\":\"nonstandard\"}");
}

TEST_F(TxJsonTest, TransactionsAndTheirInputs)
{
    const CScript scriptOut = CScript() << OP_RETURN;
    CTransaction tx;
    // Values at the edges of their types: the version must print as signed, while the time (2^32 -
    // 1) and the lock time (above 2^31) would turn negative if they passed through a signed 32-bit
    // integer.
    tx.nVersion = -2;
    tx.nTime = 4294967295u;
    tx.nLockTime = 4000000000u;
    // The index is one below 4294967295, the index of a null out-point, so this is still an
    // ordinary input. OP_1 and OP_2 are the bytes 51 and 52, and "asm" shows them as the numbers 1
    // and 2.
    tx.vin.push_back(CTxIn(FilledHash(0xab), 4294967294u, CScript() << OP_1 << OP_2, 0xFFFFFFFF));
    tx.vin.push_back(CTxIn(FilledHash(0xcd), 0, CScript(), 7));
    // Amounts are printed in coins with eight decimals: 150000000 units give 1.50000000 and a
    // single unit gives 0.00000001.
    tx.vout.push_back(CTxOut(150000000, scriptOut));
    tx.vout.push_back(CTxOut(1, CScript()));
    const std::string strAb = FilledHash(0xab).ToHex(), strCd = FilledHash(0xcd).ToHex();

    // For a coin generation the input is shown as "coinbase" with the raw script, here 53 for
    // OP_3, in place of txid, vout and scriptSig.
    CTransaction coinbase = TestCoinBase(CScript() << OP_3, 0);
    coinbase.vout[0].scriptPubKey = scriptOut;
    // A null out-point without outputs is no coin generation.
    CTransaction nullInput;
    nullInput.nTime = 5;
    nullInput.vin.push_back(CTxIn());
    CTransaction empty;
    empty.nTime = 6;

    const struct {
        // A reference, not a copy: the transactions above must outlive the table, and a change
        // made to one after this point would show in its case.
        const CTransaction& tx;
        std::string strJsonAfterId;
    } cases[] = {
        {tx, "\"version\":-2,\"time\":4294967295,\"locktime\":4000000000,\"vin\":["
             "{\"txid\":\"" + strAb + "\",\"vout\":4294967294,\"scriptSig\":{\"asm\":\"1 2\",\"hex\":\"5152\"},"
             "\"sequence\":4294967295},"
             "{\"txid\":\"" + strCd + "\",\"vout\":0,\"scriptSig\":{\"asm\":\"\",\"hex\":\"\"},\"sequence\":7}],"
             "\"vout\":[{\"value\":1.50000000,\"n\":0,\"scriptPubKey\":{\"asm\":\"OP_RETURN\",\"type\":\"nonstandard\"}},"
             "{\"value\":0.00000001,\"n\":1,\"scriptPubKey\":{\"asm\":\"\",\"type\":\"nonstandard\"}}]"},
        {coinbase, "\"version\":1,\"time\":1000,\"locktime\":0,\"vin\":[{\"coinbase\":\"53\",\"sequence\":4294967295}],"
                   "\"vout\":[{\"value\":0.00000000,\"n\":0,\"scriptPubKey\":{\"asm\":\"OP_RETURN\",\"type\":\"nonstandard\"}}]"},
        {nullInput, "\"version\":1,\"time\":5,\"locktime\":0,\"vin\":[{\"txid\":\"" + std::string(64, '0') +
                        "\",\"vout\":4294967295,\"scriptSig\":{\"asm\":\"\",\"hex\":\"\"},\"sequence\":4294967295}],"
                        "\"vout\":[]"},
        {empty, "\"version\":1,\"time\":6,\"locktime\":0,\"vin\":[],\"vout\":[]"},
    };
    LOCK(cs_main);
    for (const auto& c : cases) {
        CJsonObject obj;
        // The null hash stands for no block, so the text must end right after "vout".
        TxToJson(c.tx, uint256(), obj);
        EXPECT_EQ(WriteJson(obj), "{\"txid\":\"" + c.tx.GetHash().ToHex() + "\"," + c.strJsonAfterId + "}");
    }
}

// What the block adds: nothing for no block, the hash alone for one not
// indexed, the depth 0 off the best chain, and on it the depth and the
// block time twice, after the transaction's own "time".
TEST_F(TxJsonTest, TheBlockThatHoldsIt)
{
    // The three blocks have heights 1 to 3 above the genesis block. The fork is a rival for height
    // 1 and is accepted last, when the best chain is already longer, so it is indexed without
    // becoming part of that chain.
    std::vector<CBlock> vBlocks = builder->MakeChain(GenesisHash(), 3);
    CBlock fork = builder->Make(GenesisHash(), {}, 1);
    LOCK(cs_main);
    for (CBlock& block : vBlocks)
        ASSERT_TRUE(AcceptBlock(block));
    ASSERT_TRUE(AcceptBlock(fork));
    // The same transaction goes into every call below, also with the hash of a block that does not
    // hold it: the block members follow from the hash passed in, not from a search for the
    // transaction.
    const CTransaction& tx = vBlocks[1].vtx[0];

    auto Tail = [&](const uint256& hashBlock) {
        CJsonObject obj;
        TxToJson(tx, hashBlock, obj);
        std::string strTail;
        // The first six members are txid, version, time, locktime, vin and vout, so the block's
        // members start at index 6. They are read by position because "time" occurs twice and a
        // lookup by name could not tell the two apart.
        for (size_t i = 6; i < obj.size(); i++)
            strTail += obj[i].first + "=" + WriteJson(obj[i].second) + " ";
        EXPECT_EQ(obj[2].first, "time");
        EXPECT_EQ(WriteJson(obj[2].second), NumberText(tx.nTime));
        return strTail;
    };
    const std::string strTime = NumberText(vBlocks[1].nTime);
    EXPECT_EQ(Tail(uint256()), "");
    EXPECT_EQ(Tail(FilledHash(0x77)), "blockhash=\"" + FilledHash(0x77).ToHex() + "\" ");
    EXPECT_EQ(Tail(fork.GetHash()), "blockhash=\"" + fork.GetHash().ToHex() + "\" confirmations=0 ");
    // Depth counts the block itself: height 2 under a tip at height 3 gives 3 - 2 + 1 = 2, and the
    // tip gives 1.
    EXPECT_EQ(Tail(vBlocks[1].GetHash()), "blockhash=\"" + vBlocks[1].GetHash().ToHex() +
                                              "\" confirmations=2 time=" + strTime + " blocktime=" + strTime + " ");
    // The tip.
    const std::string strTipTime = NumberText(vBlocks[2].nTime);
    EXPECT_EQ(Tail(vBlocks[2].GetHash()), "blockhash=\"" + vBlocks[2].GetHash().ToHex() +
                                              "\" confirmations=1 time=" + strTipTime + " blocktime=" + strTipTime + " ");
}
