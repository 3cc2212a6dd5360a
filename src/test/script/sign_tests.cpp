#include "script/sign.h"

#include "crypto/hash.h"
#include "primitives/transaction.h"
#include "script/interpreter.h"
#include "test/fixtures.h"
#include "wallet/keystore.h"

#include <gtest/gtest.h>

namespace {

typedef std::vector<unsigned char> valtype;

// The values a script pushes, as RunScript leaves them.
std::vector<valtype> Pushes(const CScript& script)
{
    std::vector<valtype> stack;
    EXPECT_TRUE(RunScript(stack, script, CTransaction(), 0, 0));
    return stack;
}

// A transaction paying to the given scripts, and one spending each of its
// outputs in turn.
struct SpendFixture {
    CTransaction txFrom;
    CTransaction txTo;

    explicit SpendFixture(const std::vector<CScript>& vScripts)
    {
        txFrom.vin.resize(1);
        for (const CScript& script : vScripts)
            txFrom.vout.push_back(CTxOut(1000, script));
        for (uint32_t n = 0; n < vScripts.size(); n++) {
            txTo.vin.push_back(CTxIn(txFrom.GetHash(), n));
            txTo.vout.push_back(CTxOut(900, CScript() << OP_1));
        }
    }

    bool Verify(unsigned int nIn) const { return VerifySignature(txFrom, txTo, nIn, 0); }
};

class SignTest : public ::testing::Test
{
protected:
    CKey key1 = KeyFromNumber(1, true);
    CKey key2 = KeyFromNumber(2, false);
    CKey key3 = KeyFromNumber(3, true);
    CBasicKeyStore storeAll;

    void SetUp() override
    {
        for (const CKey* pKey : {&key1, &key2, &key3})
            ASSERT_TRUE(storeAll.AddKey(*pKey));
    }
};

// Every standard kind, bare and behind a script hash, with each hash type.
TEST_F(SignTest, SignThenVerify)
{
    CScript multisig = MultisigScript(2, {key1, key2, key3});
    CScript p2pkh = PayTo(KeyIdOf(key2));
    ASSERT_TRUE(storeAll.AddRedeemScript(multisig));
    ASSERT_TRUE(storeAll.AddRedeemScript(p2pkh));
    std::vector<CScript> vScripts = {
        CScript() << key1.GetPubKey() << OP_CHECKSIG,
        CScript() << key2.GetPubKey() << OP_CHECKSIG,
        PayTo(KeyIdOf(key1)),
        p2pkh,
        multisig,
        PayTo(IdOfScript(multisig)),
        PayTo(IdOfScript(p2pkh)),
    };
    for (int nHashType : {int(HASHTYPE_ALL), int(HASHTYPE_NONE), int(HASHTYPE_SINGLE),
                          HASHTYPE_ALL | HASHTYPE_ANYONECANPAY}) {
        SpendFixture fx(vScripts);
        for (unsigned int nIn = 0; nIn < vScripts.size(); nIn++) {
            EXPECT_FALSE(fx.Verify(nIn)) << nIn;
            EXPECT_TRUE(SignInput(storeAll, fx.txFrom, fx.txTo, nIn, nHashType))
                << nIn << " " << nHashType;
            EXPECT_TRUE(fx.Verify(nIn)) << nIn << " " << nHashType;
            EXPECT_TRUE(fx.txTo.vin[nIn].scriptSig.HasMinimalPushes());
        }
    }
}

TEST_F(SignTest, SignatureScriptShapes)
{
    CScript multisig = MultisigScript(2, {key1, key2, key3});
    ASSERT_TRUE(storeAll.AddRedeemScript(multisig));
    SpendFixture fx({CScript() << key1.GetPubKey() << OP_CHECKSIG, PayTo(KeyIdOf(key2)), multisig,
                     PayTo(IdOfScript(multisig))});
    for (unsigned int nIn = 0; nIn < 4; nIn++)
        ASSERT_TRUE(SignInput(storeAll, fx.txFrom, fx.txTo, nIn, HASHTYPE_ALL));

    std::vector<valtype> stack = Pushes(fx.txTo.vin[0].scriptSig);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].back(), HASHTYPE_ALL);

    stack = Pushes(fx.txTo.vin[1].scriptSig);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[1], key2.GetPubKey().Raw());

    // The first two keys sign; the third is not needed.
    stack = Pushes(fx.txTo.vin[2].scriptSig);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_TRUE(stack[0].empty());
    EXPECT_TRUE(CheckScriptSignature(stack[1], key1.GetPubKey().Raw(), multisig, fx.txTo, 2, 0));
    EXPECT_TRUE(CheckScriptSignature(stack[2], key2.GetPubKey().Raw(), multisig, fx.txTo, 2, 0));

    stack = Pushes(fx.txTo.vin[3].scriptSig);
    ASSERT_EQ(stack.size(), 4u);
    EXPECT_EQ(stack.back(), valtype(multisig.begin(), multisig.end()));
}

TEST_F(SignTest, MultisigWithKeysOneAndThree)
{
    CBasicKeyStore store;
    ASSERT_TRUE(store.AddKey(key1));
    ASSERT_TRUE(store.AddKey(key3));
    CScript multisig = MultisigScript(2, {key1, key2, key3});
    SpendFixture fx({multisig});
    ASSERT_TRUE(SignInput(store, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
    std::vector<valtype> stack = Pushes(fx.txTo.vin[0].scriptSig);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_TRUE(stack[0].empty());
    EXPECT_TRUE(CheckScriptSignature(stack[1], key1.GetPubKey().Raw(), multisig, fx.txTo, 0, 0));
    EXPECT_TRUE(CheckScriptSignature(stack[2], key3.GetPubKey().Raw(), multisig, fx.txTo, 0, 0));
    EXPECT_TRUE(fx.Verify(0));
}

// Two parties with one key each sign a 2-of-3 spend; either order of merging
// gives OP_0 and both signatures in key order. Bare and behind a script hash.
TEST_F(SignTest, MergingPartialMultisig)
{
    CScript multisig = MultisigScript(2, {key1, key2, key3});
    for (bool fScriptHash : {false, true}) {
        CScript scriptPubKey = fScriptHash ? PayTo(IdOfScript(multisig)) : multisig;
        CBasicKeyStore storeA, storeB;
        ASSERT_TRUE(storeA.AddKey(key3));
        ASSERT_TRUE(storeB.AddKey(key1));
        ASSERT_TRUE(storeA.AddRedeemScript(multisig));
        ASSERT_TRUE(storeB.AddRedeemScript(multisig));

        SpendFixture fx({scriptPubKey});
        EXPECT_FALSE(SignInput(storeA, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
        CScript scriptSigA = fx.txTo.vin[0].scriptSig;
        EXPECT_FALSE(SignInput(storeB, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
        CScript scriptSigB = fx.txTo.vin[0].scriptSig;

        // A partial script keeps OP_0 and the one signature made.
        std::vector<valtype> stackA = Pushes(scriptSigA);
        ASSERT_EQ(stackA.size(), fScriptHash ? 3u : 2u);
        EXPECT_TRUE(stackA[0].empty());
        EXPECT_TRUE(CheckScriptSignature(stackA[1], key3.GetPubKey().Raw(), multisig, fx.txTo, 0, 0));

        CScript merged1 = MergeScriptSigs(scriptPubKey, fx.txTo, 0, scriptSigA, scriptSigB);
        CScript merged2 = MergeScriptSigs(scriptPubKey, fx.txTo, 0, scriptSigB, scriptSigA);
        EXPECT_EQ(merged1, merged2);
        std::vector<valtype> stack = Pushes(merged1);
        ASSERT_EQ(stack.size(), fScriptHash ? 4u : 3u);
        EXPECT_TRUE(stack[0].empty());
        EXPECT_TRUE(CheckScriptSignature(stack[1], key1.GetPubKey().Raw(), multisig, fx.txTo, 0, 0));
        EXPECT_TRUE(CheckScriptSignature(stack[2], key3.GetPubKey().Raw(), multisig, fx.txTo, 0, 0));
        fx.txTo.vin[0].scriptSig = merged1;
        EXPECT_TRUE(fx.Verify(0)) << fScriptHash;
    }
}

TEST_F(SignTest, MergingEdgeCases)
{
    // Pay to key hash: an empty first script gives way to the second.
    SpendFixture fxKey({PayTo(KeyIdOf(key1))});
    ASSERT_TRUE(SignInput(storeAll, fxKey.txFrom, fxKey.txTo, 0, HASHTYPE_ALL));
    CScript scriptSig = fxKey.txTo.vin[0].scriptSig;
    const CScript& scriptPubKey = fxKey.txFrom.vout[0].scriptPubKey;
    EXPECT_EQ(MergeScriptSigs(scriptPubKey, fxKey.txTo, 0, CScript(), scriptSig), scriptSig);
    EXPECT_EQ(MergeScriptSigs(scriptPubKey, fxKey.txTo, 0, scriptSig, CScript()), scriptSig);

    // Multisig: a repeated signature counts once, a value that no key
    // accepts is dropped, and missing signatures are OP_0 up to m.
    CScript multisig = MultisigScript(2, {key1, key2, key3});
    SpendFixture fx({multisig});
    CBasicKeyStore store2;
    ASSERT_TRUE(store2.AddKey(key2));
    EXPECT_FALSE(SignInput(store2, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
    CScript partial = fx.txTo.vin[0].scriptSig;
    valtype vchSig2 = Pushes(partial)[1];
    valtype vchJunk(71, 0x30);
    CScript noisy = CScript() << OP_0 << vchJunk << vchSig2;
    CScript merged = MergeScriptSigs(multisig, fx.txTo, 0, partial, noisy);
    EXPECT_EQ(merged, CScript() << OP_0 << vchSig2 << OP_0);
    EXPECT_FALSE(VerifyScriptPair(merged, multisig, fx.txTo, 0, 0));
    EXPECT_EQ(MergeScriptSigs(multisig, fx.txTo, 0, CScript(), CScript()),
              CScript() << OP_0 << OP_0 << OP_0);

    // Nonstandard: the larger stack, the first when equal.
    CScript nonstandard = CScript() << OP_RETURN;
    CScript one = CScript() << valtype{1}, two = CScript() << valtype{2} << valtype{3};
    EXPECT_EQ(MergeScriptSigs(nonstandard, fx.txTo, 0, one, two), two);
    EXPECT_EQ(MergeScriptSigs(nonstandard, fx.txTo, 0, two, one), two);
    CScript other = CScript() << valtype{9};
    EXPECT_EQ(MergeScriptSigs(nonstandard, fx.txTo, 0, one, other), one);
}

// A signature commits to its input: moved to another input of the same
// transaction, over the same output script, it fails.
TEST_F(SignTest, SignatureFailsOnAnotherInput)
{
    CScript p2pkh = PayTo(KeyIdOf(key1));
    SpendFixture fx({p2pkh, p2pkh});
    ASSERT_TRUE(SignInput(storeAll, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
    ASSERT_TRUE(fx.Verify(0));
    fx.txTo.vin[1].scriptSig = fx.txTo.vin[0].scriptSig;
    EXPECT_FALSE(fx.Verify(1));
    EXPECT_FALSE(VerifyScriptPair(fx.txTo.vin[0].scriptSig, p2pkh, fx.txTo, 1, 0));

    // Nor does it survive a change of the outputs it signed.
    fx.txTo.vout[0].nValue++;
    EXPECT_FALSE(fx.Verify(0));
}

// Where the signature hash would be the constant 1, nothing is signed.
TEST_F(SignTest, RefusesTheConstantOneHash)
{
    CScript p2pkh = PayTo(KeyIdOf(key1));
    SpendFixture fx({p2pkh, p2pkh});
    fx.txTo.vout.resize(1);
    EXPECT_FALSE(SignInputScript(storeAll, p2pkh, fx.txTo, 2, HASHTYPE_ALL));
    EXPECT_FALSE(SignInputScript(storeAll, p2pkh, fx.txTo, 7, HASHTYPE_ALL));
    EXPECT_FALSE(SignInputScript(storeAll, p2pkh, fx.txTo, 1, HASHTYPE_SINGLE));
    EXPECT_FALSE(SignInput(storeAll, fx.txFrom, fx.txTo, 1, HASHTYPE_SINGLE | HASHTYPE_ANYONECANPAY));
    EXPECT_TRUE(fx.txTo.vin[1].scriptSig.empty());
    // Input 1 with its own output, or another base type, is fine.
    EXPECT_TRUE(SignInput(storeAll, fx.txFrom, fx.txTo, 0, HASHTYPE_SINGLE));
    EXPECT_TRUE(SignInput(storeAll, fx.txFrom, fx.txTo, 1, HASHTYPE_ALL));
    EXPECT_TRUE(fx.Verify(0));
    EXPECT_TRUE(fx.Verify(1));
}

TEST_F(SignTest, UnsignableOutputs)
{
    CBasicKeyStore storeNone;
    // A script hash whose redeem script is itself of the script-hash form.
    CScript innermost = CScript() << OP_1;
    CScript inner = PayTo(IdOfScript(innermost));
    CBasicKeyStore storeNested;
    ASSERT_TRUE(storeNested.AddRedeemScript(inner));
    ASSERT_TRUE(storeNested.AddRedeemScript(innermost));
    SpendFixture fx({PayTo(KeyIdOf(key1)), CScript() << OP_RETURN, PayTo(IdOfScript(inner)),
                     PayTo(IdOfScript(MultisigScript(1, {key1})))});
    EXPECT_FALSE(SignInput(storeNone, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
    EXPECT_FALSE(SignInput(storeAll, fx.txFrom, fx.txTo, 1, HASHTYPE_ALL));
    // The nested form is not solved, but its redeem script is still pushed.
    EXPECT_FALSE(SignInput(storeNested, fx.txFrom, fx.txTo, 2, HASHTYPE_ALL));
    EXPECT_EQ(fx.txTo.vin[2].scriptSig, CScript(innermost) << valtype(inner.begin(), inner.end()));
    // A script hash whose redeem script the store lacks.
    EXPECT_FALSE(SignInput(storeAll, fx.txFrom, fx.txTo, 3, HASHTYPE_ALL));

    // A locked store signs nothing.
    CCryptoKeyStore storeLocked;
    ASSERT_TRUE(storeLocked.AddKey(key1));
    ASSERT_TRUE(storeLocked.ConvertKeysToEncrypted(CLockedBytes(32, 8)));
    EXPECT_FALSE(SignInput(storeLocked, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
    ASSERT_TRUE(storeLocked.UnlockWithMasterKey(CLockedBytes(32, 8)));
    EXPECT_TRUE(SignInput(storeLocked, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
    EXPECT_TRUE(fx.Verify(0));
}

TEST_F(SignTest, ScriptHashVerification)
{
    // A redeem script that leaves true without any signature.
    CScript redeemTrue = CScript() << OP_1;
    CScript redeemFalse = CScript() << OP_0;
    CScript redeemEmpty = CScript() << OP_1 << OP_DROP;
    CTransaction tx;
    tx.vin.resize(1);
    auto push = [](const CScript& script) { return valtype(script.begin(), script.end()); };

    EXPECT_TRUE(VerifyScriptPair(CScript() << push(redeemTrue), PayTo(IdOfScript(redeemTrue)), tx,
                                 0, 0));
    EXPECT_FALSE(VerifyScriptPair(CScript() << push(redeemFalse), PayTo(IdOfScript(redeemFalse)),
                                  tx, 0, 0));
    EXPECT_FALSE(VerifyScriptPair(CScript() << push(redeemEmpty), PayTo(IdOfScript(redeemEmpty)),
                                  tx, 0, 0));
    // Only pushes may spend a script hash, even when the scripts hold.
    CScript withDup = CScript() << push(redeemTrue) << OP_DUP << OP_DROP;
    EXPECT_TRUE(VerifyScriptPair(withDup, CScript() << OP_DROP << OP_1, tx, 0, 0));
    EXPECT_FALSE(VerifyScriptPair(withDup, PayTo(IdOfScript(redeemTrue)), tx, 0, 0));
    // The wrong redeem script fails the hash.
    EXPECT_FALSE(VerifyScriptPair(CScript() << push(redeemTrue), PayTo(IdOfScript(redeemFalse)),
                                  tx, 0, 0));
}

TEST_F(SignTest, VerifySignatureChecksTheReference)
{
    SpendFixture fx({PayTo(KeyIdOf(key1))});
    ASSERT_TRUE(SignInput(storeAll, fx.txFrom, fx.txTo, 0, HASHTYPE_ALL));
    ASSERT_TRUE(fx.Verify(0));
    CTransaction txOther = fx.txFrom;
    txOther.nLockTime++;
    EXPECT_FALSE(VerifySignature(txOther, fx.txTo, 0, 0));
    fx.txTo.vin[0].prevout.n = 1;
    EXPECT_FALSE(fx.Verify(0));
}

TEST(ScriptFromStack, ShortestPushes)
{
    std::vector<valtype> stack = {{}, {5}, valtype(75, 1), valtype(76, 2)};
    CScript script = ScriptFromStack(stack);
    CScript expected = CScript() << valtype() << valtype{5} << valtype(75, 1) << valtype(76, 2);
    EXPECT_EQ(script, expected);
    EXPECT_EQ(script[0], 0x00);
    EXPECT_EQ(script[1], 0x01);
    std::vector<valtype> back;
    ASSERT_TRUE(RunScript(back, script, CTransaction(), 0, 0));
    EXPECT_EQ(back, stack);
}

}  // namespace
