/*
 * Tables of small transactions are run through the validity check, the minimum fee, the relay
 * rules for scripts and the signature operation counts. Each row builds or alters a transaction,
 * and the loop below its table compares the result, and for the validity check also the log text
 * and the penalty points. Helpers produce scripts of exact length or form and a map of spent
 * transactions, so nothing is read from a database. The relay rules depend on the global
 * fRequireCanonical, which its test leaves set to true.
 */
#include "chain/txcheck.h"

#include "primitives/transaction.h"
#include "test/chain/txfixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Two out-points with different hashes and different output numbers. prevB spends output 1, so
// helpers have to supply a spent transaction with at least two outputs.
const COutPoint prevA(TestHash(0xa1), 0);
const COutPoint prevB(TestHash(0xb2), 1);

CTransaction TxOfSize(uint32_t nSize)
{
    // Starts from a valid payment and pads it, so that size is the one thing that can fail.
    CTransaction tx = TestTx({prevA}, {1});
    PadToSize(tx, nSize);
    return tx;
}

struct CheckCase {
    const char* pszName;
    // A function and not a finished transaction, so the large ones are built when their row runs.
    std::function<CTransaction()> build;
    bool fValid;
    const char* pszMessage;  // "" when the check is silent
    int nPenalty;
};

// The first broken rule decides the message and the points, so rows that break two rules show the
// order of the checks.
TEST(CheckTransactionTest, RulesInOrderWithTextsAndPoints)
{
    // Script lengths include the push prefix. One byte of data takes a length byte, 1 + 1 = 2; 98
    // bytes need OP_PUSHDATA1 and a length, 2 + 98 = 100, and 99 give 101, so 2 and 100 are the
    // accepted ends. In the row with MAX_MONEY and 1 both values are in range and their sum is
    // not. Two inputs on one out-point fail without a message or points.
    const std::vector<CheckCase> vCases = {
        {"no inputs and no outputs", [] { return CTransaction(); }, false,
         "CTransaction::CheckTransaction() : vin empty", 10},
        {"no outputs", [] { return TestTx({prevA}, {}); }, false,
         "CTransaction::CheckTransaction() : vout empty", 10},
        {"exactly 1,000,000 bytes", [] { return TxOfSize(1000000); }, true, "", 0},
        {"1,000,001 bytes", [] { return TxOfSize(1000001); }, false,
         "CTransaction::CheckTransaction() : size limits failed", 100},
        {"negative value", [] { return TestTx({prevA}, {-1}); }, false,
         "CTransaction::CheckTransaction() : txout.nValue negative", 100},
        {"value above MAX_MONEY", [] { return TestTx({prevA}, {MAX_MONEY + 1}); }, false,
         "CTransaction::CheckTransaction() : txout.nValue too high", 100},
        {"a single output of MAX_MONEY", [] { return TestTx({prevA}, {MAX_MONEY}); }, true, "", 0},
        {"MAX_MONEY and 1", [] { return TestTx({prevA}, {MAX_MONEY, 1}); }, false,
         "CTransaction::CheckTransaction() : txout total out of range", 100},
        {"MAX_MONEY - 1 and 1", [] { return TestTx({prevA}, {MAX_MONEY - 1, 1}); }, true, "", 0},
        {"the first failing output decides", [] { return TestTx({prevA}, {MAX_MONEY + 1, -1}); }, false,
         "CTransaction::CheckTransaction() : txout.nValue too high", 100},
        {"empty output in a payment",
         [] {
             CTransaction tx = TestTx({prevA}, {5, 0});
             // An output is empty when its value is 0 and its script has no bytes. Clearing the
             // script of the zero output makes it so, while the next row keeps a script and
             // passes.
             tx.vout[1].scriptPubKey.clear();
             return tx;
         },
         false, "CTransaction::CheckTransaction() : txout empty for user transaction", 100},
        {"zero value with a script", [] { return TestTx({prevA}, {0}); }, true, "", 0},
        {"empty output in a coinstake", [] { return TestCoinStake(prevA, 5); }, true, "", 0},
        {"empty output in a coin generation",
         [] {
             CTransaction tx = TestCoinBase(CScript() << TestBytes(2, 7), 0);
             // The value is 0 already, so this makes the output empty. The rule spares coin
             // generations and coinstakes, and the row is valid.
             tx.vout[0].scriptPubKey.clear();
             return tx;
         },
         true, "", 0},
        {"two inputs on one out-point", [] { return TestTx({prevA, prevB, prevA}, {1}); }, false, "", 0},
        {"coin generation script of 1 byte", [] { return TestCoinBase(CScript() << OP_1, 1); }, false,
         "CTransaction::CheckTransaction() : coinbase script size is invalid", 100},
        {"coin generation script of 2 bytes", [] { return TestCoinBase(CScript() << TestBytes(1, 7), 1); },
         true, "", 0},
        {"coin generation script of 100 bytes", [] { return TestCoinBase(CScript() << TestBytes(98, 7), 1); },
         true, "", 0},
        {"coin generation script of 101 bytes", [] { return TestCoinBase(CScript() << TestBytes(99, 7), 1); },
         false, "CTransaction::CheckTransaction() : coinbase script size is invalid", 100},
        {"a later input with a null out-point", [] { return TestTx({prevA, COutPoint()}, {1}); }, false,
         "CTransaction::CheckTransaction() : prevout is null", 10},
        // A lone null input without outputs is no coin generation; the
        // missing output is found first.
        {"null input, no outputs", [] { return TestTx({COutPoint()}, {}); }, false,
         "CTransaction::CheckTransaction() : vout empty", 10},
    };
    for (const CheckCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CTransaction tx = c.build();
        // Started after the transaction is built, so the text compared below comes from the check
        // alone.
        CLogTail tail;
        EXPECT_EQ(CheckTransaction(tx), c.fValid);
        // The whole text is compared, so a failing row must log exactly one line and a silent one
        // nothing.
        EXPECT_EQ(tail.Text(), c.pszMessage[0] ? "ERROR: " + std::string(c.pszMessage) + "\n" : "");
        EXPECT_EQ(tx.nPenalty, c.nPenalty);
    }
}

// The points stay with the transaction object and are added to at each check: 100 for the negative
// value, twice, gives 200.
TEST(CheckTransactionTest, PointsAddUpOnTheSameTransaction)
{
    CTransaction tx = TestTx({prevA}, {-5});
    CheckTransaction(tx);
    CheckTransaction(tx);
    EXPECT_EQ(tx.nPenalty, 200);
}

// The base fee is one unit for each started 1000 bytes: 999 bytes cost 1 unit and 1000 cost 2.
// From a resulting size of 250,000 it is multiplied by 500,000 / (500,000 - size), rounded down,
// and from 500,000 on the fee is MAX_MONEY.
TEST(ComputeMinFeeTest, Examples)
{
    struct FeeCase {
        uint32_t nBlockSize, nBytes;
        int64_t nFee;
    };
    // For 1000 + 332,333 the size is 333,333 and 500,000 / 166,667 rounds down to 2; one byte more
    // gives 500,000 / 166,666, which is 3. The units are 1 + 332 = 333 in both rows. With a block
    // size of 1 the largest 32-bit length gives 4,294,967 + 1 units, so the sum of both sizes,
    // which would wrap to 0 in 32 bits, must not upset the result.
    const std::vector<FeeCase> vCases = {
        {1000, 999, 10000000},
        {1000, 1000, 20000000},
        {1000, 248999, 2490000000},           // B + N just below 250,000
        {1000, 249000, 2 * 2500000000LL},     // factor 2 from 250,000
        {1000, 332333, 2 * 3330000000LL},     // 333,333
        {1000, 332334, 3 * 3330000000LL},     // factor 3 from 333,334
        {1000, 374000, 4 * 3750000000LL},     // factor 4 from 375,000
        {1000, 399000, 5 * 4000000000LL},     // factor 5 from 400,000
        {1000, 415666, 5 * 4160000000LL},     // 416,666
        {1000, 415667, 6 * 4160000000LL},     // factor 6 from 416,667
        {1000, 498999, 500000 * 4990000000LL},  // 499,999: the largest factor
        {1000, 499000, MAX_MONEY},
        {0, 250000, 2 * 2510000000LL},        // only a block size of 1 is exempt
        {1, 0, BASE_FEE_UNITS},
        {1, 499000, 500 * BASE_FEE_UNITS},    // never multiplied
        {1, 4294967295u, 4294968 * BASE_FEE_UNITS},
        {260000, 0, 2 * BASE_FEE_UNITS},      // the template past 250,000 bytes
        {600000, 0, MAX_MONEY},
    };
    for (const FeeCase& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.nBlockSize << " + " << c.nBytes);
        EXPECT_EQ(ComputeMinFee(c.nBlockSize, c.nBytes), c.nFee);
    }
}

// A push of n bytes in its shortest form.
CScript Push(size_t n)
{
    // The prefix grows with n: one byte up to 75, two up to 255 and three from 256. Push(497) is
    // therefore 500 bytes long and Push(498) is 501.
    return CScript() << TestBytes(n, 0x33);
}

// A non-minimal push: OP_PUSHDATA1 for 5 bytes.
CScript LongPush()
{
    CScript script;
    // Written byte by byte, because the stream operator would choose the short form. The result is
    // 7 bytes where 6 would do.
    script.push_back(OP_PUSHDATA1);
    script.push_back(5);
    script.insert(script.end(), 5, 0x44);
    return script;
}

// A pubkey output whose key is pushed with OP_PUSHDATA1.
CScript LongPushKeyScript()
{
    CScript script;
    script.push_back(OP_PUSHDATA1);
    // The length 33 covers the prefix byte 0x02 and the 32 bytes after it, the shape of a
    // compressed key. The push itself is then the one unusual thing about the output.
    script.push_back(33);
    script.push_back(0x02);
    script.insert(script.end(), 32, 0x55);
    script << OP_CHECKSIG;
    return script;
}

// Each row changes one thing in a payment that passes, and is judged with and without the demand
// for minimal pushes.
TEST(IsRelayStandardTest, Cases)
{
    struct StandardCase {
        const char* pszName;
        std::function<void(CTransaction&)> change;
        bool fStandard;
        bool fStandardWithoutCanonical;
    };
    // The two results differ in the rows with a non-minimal push alone. Versions 0 and -1 pass, so
    // the version has an upper limit but no lower one. The truncated push is an OP_PUSHDATA1 with
    // no length byte after it, which can't be parsed under either setting.
    const std::vector<StandardCase> vCases = {
        {"a plain payment", [](CTransaction&) {}, true, true},
        {"version 0", [](CTransaction& tx) { tx.nVersion = 0; }, true, true},
        {"version -1", [](CTransaction& tx) { tx.nVersion = -1; }, true, true},
        {"version 2", [](CTransaction& tx) { tx.nVersion = 2; }, false, false},
        {"input script of 500 bytes", [](CTransaction& tx) { tx.vin[0].scriptSig = Push(497); }, true, true},
        {"input script of 501 bytes", [](CTransaction& tx) { tx.vin[0].scriptSig = Push(498); }, false, false},
        {"OP_DUP in an input script", [](CTransaction& tx) { tx.vin[1].scriptSig = Push(3) << OP_DUP; }, false,
         false},
        {"small numbers and the reserved opcode",
         [](CTransaction& tx) { tx.vin[0].scriptSig = CScript() << OP_NEGATIVE1 << OP_RESERVED << OP_1 << OP_16; },
         true, true},
        {"a truncated push", [](CTransaction& tx) { tx.vin[0].scriptSig = CScript() << OP_PUSHDATA1; }, false,
         false},
        {"a non-minimal input push", [](CTransaction& tx) { tx.vin[0].scriptSig = LongPush(); }, false, true},
        {"a non-standard output", [](CTransaction& tx) { tx.vout[1].scriptPubKey = CScript() << OP_1; }, false,
         false},
        {"a zero output", [](CTransaction& tx) { tx.vout[1].nValue = 0; }, false, false},
        {"a script-hash output", [](CTransaction& tx) { tx.vout[0].scriptPubKey = ScriptHashScript(9); }, true,
         true},
        {"a non-minimal push in an output",
         [](CTransaction& tx) { tx.vout[0].scriptPubKey = LongPushKeyScript(); }, false, true},
    };
    for (const StandardCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CTransaction tx = TestTx({prevA, prevB}, {5, 6});
        // The first input gets the usual pair of a signature-sized and a key-sized item before the
        // change is applied, so a row may overwrite it.
        tx.vin[0].scriptSig = Push(72) << TestBytes(33, 2);
        c.change(tx);
        fRequireCanonical = true;
        EXPECT_EQ(IsRelayStandard(tx), c.fStandard);
        fRequireCanonical = false;
        EXPECT_EQ(IsRelayStandard(tx), c.fStandardWithoutCanonical);
        // Back to true, which is also what tests running later in the same process will find.
        fRequireCanonical = true;
    }
}

// The transactions spent by a test transaction, one output each.
FetchedInputs InputsPaying(const std::vector<std::pair<COutPoint, CScript>>& vSpent)
{
    // Maps the hash of a spent transaction to a pair: its index entry and the transaction itself.
    FetchedInputs inputs;
    for (const auto& spent : vSpent) {
        CTransaction& txPrev = inputs[spent.first.hash].second;
        // The outputs up to the spent one are filled with a plain payment, so prevB, which spends
        // output 1, yields two. The size comes from this out-point alone; a transaction listed
        // twice needs its lower output number first, or the list would shrink again.
        txPrev.vout.resize(spent.first.n + 1, CTxOut(7, KeyHashScript(1)));
        txPrev.vout[spent.first.n].scriptPubKey = spent.second;
        // The index entry keeps one spent mark per output, so its list must be as long as the
        // transaction's.
        inputs[spent.first.hash].first.vSpent.resize(txPrev.vout.size());
    }
    return inputs;
}

CScript PushScript(const CScript& script)
{
    // Going through a byte vector makes the stream operator push the script as data. It becomes a
    // single stack item, as a redeem script has to be.
    return CScript() << std::vector<unsigned char>(script.begin(), script.end());
}

CScript MultisigScript(int m, int n)
{
    CScript script;
    script.AppendInteger(m);
    for (int i = 0; i < n; i++)
        script << TestBytes(33, static_cast<unsigned char>(2 + (i & 1)));
    script.AppendInteger(n);
    script << OP_CHECKMULTISIG;
    return script;
}

// The number of items an input leaves on the stack must match what the spent script consumes: 2
// for a key hash, 1 for a key, and 2 for 1-of-2 multisig, as that takes an extra dummy item.
TEST(HasStandardInputsTest, ItemCountsAgainstTheSpentScripts)
{
    const CScript keyScript = CScript() << TestBytes(33, 2) << OP_CHECKSIG;
    struct InputCase {
        const char* pszName;
        CScript scriptPubKey;
        CScript scriptSig;
        bool fStandard;
    };
    // For a script hash the last item is the redeem script, and the others are counted against it:
    // a key hash inside needs 2 + 1 items. The same outer hash serves for several redeem scripts,
    // so the hash is not compared here. A redeem script that is itself a script hash or of no
    // standard form fails.
    const std::vector<InputCase> vCases = {
        {"pubkeyhash with signature and key", KeyHashScript(1), Push(72) << TestBytes(33, 2), true},
        {"pubkeyhash with one item", KeyHashScript(1), Push(72), false},
        {"pubkeyhash with three items", KeyHashScript(1), Push(72) << TestBytes(33, 2) << OP_1, false},
        {"pubkey with a signature", keyScript, Push(72), true},
        {"1-of-2 multisig", MultisigScript(1, 2), CScript() << OP_0 << TestBytes(72, 4), true},
        {"1-of-2 multisig without the dummy", MultisigScript(1, 2), Push(72), false},
        {"scripthash over pubkeyhash", ScriptHashScript(5), (Push(72) << TestBytes(33, 2)) + PushScript(KeyHashScript(1)),
         true},
        {"scripthash over pubkeyhash, one item short", ScriptHashScript(5), Push(72) + PushScript(KeyHashScript(1)),
         false},
        {"scripthash over scripthash", ScriptHashScript(5), PushScript(ScriptHashScript(6)), false},
        {"scripthash over a non-standard script", ScriptHashScript(5), Push(72) + PushScript(CScript() << OP_1),
         false},
        {"scripthash with nothing pushed", ScriptHashScript(5), CScript(), false},
        {"a non-standard spent script", CScript() << OP_1, CScript(), false},
        {"a signature script that fails to run", KeyHashScript(1), CScript() << OP_RETURN, false},
    };
    for (const InputCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CTransaction tx = TestTx({prevA, prevB}, {1});
        tx.vin[1].scriptSig = c.scriptSig;
        // The first input is standard in every row, so the result depends on the second. A check
        // that stopped after the first input would be noticed.
        tx.vin[0].scriptSig = Push(72) << TestBytes(33, 2);
        const FetchedInputs inputs = InputsPaying({{prevA, KeyHashScript(1)}, {prevB, c.scriptPubKey}});
        EXPECT_EQ(HasStandardInputs(tx, inputs), c.fStandard);
    }
}

TEST(HasStandardInputsTest, CoinGenerationAndMissingInputs)
{
    // A coin generation spends nothing, so it passes with an empty map.
    EXPECT_TRUE(HasStandardInputs(TestCoinBase(CScript() << TestBytes(4, 1), 5), FetchedInputs()));
    CTransaction tx = TestTx({prevA}, {1});
    // A missing spent transaction is an error of the caller and throws; it is not reported as a
    // non-standard input.
    EXPECT_THROW(HasStandardInputs(tx, FetchedInputs()), std::runtime_error);
}

TEST(SigOpCountTest, LegacyAndScriptHash)
{
    CTransaction tx = TestTx({prevA, prevB}, {1, 2});
    tx.vout[1].scriptPubKey = MultisigScript(1, 2);  // counted as 20 without looking at n
    tx.vin[0].scriptSig = CScript() << OP_CHECKSIG;   // counted although never run as code
    // One for the first output's key hash script, 20 for the multisig output and one for the
    // OP_CHECKSIG placed in the input script.
    EXPECT_EQ(CountLegacySigOps(tx), 1u + 20u + 1u);

    tx.vin[0].scriptSig = Push(72) << TestBytes(33, 2);
    tx.vin[1].scriptSig = (CScript() << OP_0 << TestBytes(72, 4)) + PushScript(MultisigScript(2, 3));
    const FetchedInputs inputs = InputsPaying({{prevA, KeyHashScript(1)}, {prevB, ScriptHashScript(3)}});
    // The key hash input adds nothing here. The count comes from the redeem script pushed last by
    // the second input, where the real number of keys, 3, is used and not 20.
    EXPECT_EQ(CountScriptHashSigOps(tx, inputs), 3u);  // the accurate count of the 2-of-3 redeem script
    EXPECT_EQ(CountScriptHashSigOps(TestCoinBase(CScript() << TestBytes(4, 1), 5), FetchedInputs()), 0u);
}

}  // namespace
