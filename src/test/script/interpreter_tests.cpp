/*
 * Runs scripts written in hex and compares both the result and the stack left behind, then tests
 * the signature rules, the transaction digest and the signature check that those scripts depend
 * on. The table tests build CScriptCase rows, and RunCases runs each on a fresh stack with a
 * transaction that has one input. The digest tests compare SignatureHash with bytes assembled by
 * hand from the fields of one fixed transaction. Tests with real keys share a fixture that makes a
 * new key, signs and runs the two scripts of a spend in turn. The script settings and the
 * signature cache outlive a single test, so the fixture puts the cache option back afterwards.
 */
#include "script/interpreter.h"

#include "common/options.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "primitives/transaction.h"
#include "script/scriptsettings.h"
#include "support/util.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// With hex input a repeat is a whole piece of script: Repeat("0101", 20) gives 20 pushes of the
// one-byte value 01, 40 bytes in all. With n = 0 the result is empty.
std::string Repeat(const std::string& str, size_t n)
{
    std::string strRet;
    for (size_t i = 0; i < n; i++)
        strRet += str;
    return strRet;
}

// An empty value becomes an empty string, so an expected {""} means one false value on the stack,
// while {} means no value at all.
std::vector<std::string> StackHex(const std::vector<StackValue>& stack)
{
    std::vector<std::string> v;
    for (const StackValue& vch : stack)
        v.push_back(BytesToHex(vch));
    return v;
}

// A transaction with one input, for scripts that check no signature.
CTransaction OneInputTx()
{
    CTransaction tx;
    tx.nTime = 1;
    tx.vin.push_back(CTxIn(uint256(5), 0));
    return tx;
}

// The script runs as input 0 with hash type 0. The stack goes in as well as out: what it holds
// beforehand is there for the script, and after a failure it shows where the run stopped.
bool RunOnOneInput(const CScript& script, std::vector<StackValue>& stack)
{
    return RunScript(stack, script, OneInputTx(), 0, 0);
}

// The script pointer is borrowed. Rows built with c_str() on a joined string point into a
// temporary, which lives until the end of the full expression and so through the RunCases call.
// Moving such a table into a variable of its own would leave the pointers dangling.
struct CScriptCase {
    const char* pszScript;
    // Tells only whether the run got to its end. A script that finishes with a false value on top
    // still counts as true here, as "52" "91" does with {""}.
    bool fResult;
    std::vector<std::string> vStack;  // hex values, bottom first, as the run left them
};

// The checks are EXPECTs, so one bad row does not hide the rows after it. The group name and the
// script in the message are what identify the row.
void RunCases(const char* pszGroup, const std::vector<CScriptCase>& cases)
{
    for (const CScriptCase& c : cases) {
        // Made anew for each row, because RunScript continues on whatever the stack already holds.
        std::vector<StackValue> stack;
        EXPECT_EQ(RunOnOneInput(ScriptFromHex(c.pszScript), stack), c.fResult) << pszGroup << ": " << c.pszScript;
        EXPECT_EQ(StackHex(stack), c.vStack) << pszGroup << ": " << c.pszScript;
    }
}

TEST(Interpreter, ScriptSizeLimit)
{
    // 19 pushes of 520 bytes and one of 42, each dropped: 10000 bytes.
    std::string strPush520 = "4d0802" + Repeat("ab", 520) + "75";
    // One unit is 3 bytes of opcode and length, 520 of data and 1 for the drop: 524, and 19 of
    // them make 9956. The last push adds 1 + 42 + 1 = 44, which gives 10000. Just 20 drops count
    // as operations, so the size is the only limit in reach.
    std::string strScript = Repeat(strPush520, 19) + "2a" + Repeat("cd", 42) + "75";
    CScript script = ScriptFromHex(strScript);
    ASSERT_EQ(script.size(), MAX_SCRIPT_BYTES);
    std::vector<StackValue> stack;
    EXPECT_TRUE(RunOnOneInput(script, stack));
    EXPECT_TRUE(stack.empty());

    // One byte more fails before anything runs.
    script = ScriptFromHex("51" + strScript);
    stack.clear();
    EXPECT_FALSE(RunOnOneInput(script, stack));
    // The 51 put in front would have left 01 here if it had run.
    EXPECT_TRUE(stack.empty());
}

// Opcode 4d takes a two-byte length, low byte first, so 0802 is 520 and 0902 is 521. In the
// skipped cases 00 63 opens a false branch and 68 closes it. The oversized push fails there as
// well, while the one of 520 bytes is passed over and leaves nothing.
TEST(Interpreter, PushSizeLimit)
{
    std::string str520 = Repeat("ab", 520), str521 = Repeat("ab", 521);
    RunCases("push size", {
        {("4d0802" + str520).c_str(), true, {str520}},
        {("4d0902" + str521).c_str(), false, {}},
        {("00" "63" "4d0902" + str521 + "68").c_str(), false, {}},  // also where not executed
        {("00" "63" "4d0802" + str520 + "68").c_str(), true, {}},
    });
}

TEST(Interpreter, OperationCountLimit)
{
    // 61 does nothing, so the count alone decides. In the skipped branch OP_IF, 199 times 61 and
    // OP_ENDIF make 201 and pass; one more makes 202 and fails. The last row has 201 counted
    // operations and still goes on to push four values.
    RunCases("operations", {
        {Repeat("61", 201).c_str(), true, {}},
        {Repeat("61", 202).c_str(), false, {}},
        // Counted where not executed too: OP_IF and OP_ENDIF count.
        {("0063" + Repeat("61", 199) + "68").c_str(), true, {}},
        {("0063" + Repeat("61", 200) + "68").c_str(), false, {}},
        // Pushes and OP_1 to OP_16 do not count.
        {(Repeat("61", 201) + Repeat("60", 2) + Repeat("0101", 2)).c_str(), true, {"10", "10", "01", "01"}},
    });
    // With 20 keys a multisig counts 21; 180 other operations stay in bounds.
    std::string strMultisig20 = "00" "00" + Repeat("0101", 20) + "0114" "ae";
    // The stack expected after the failing multisig: the extra value, a signature count of 0, 20
    // one-byte keys and the key count 0x14 = 20. They are all still there, so the operation limit
    // has to be tested before the arguments are taken off.
    std::vector<std::string> vArguments{"", ""};
    vArguments.insert(vArguments.end(), 20, "01");
    vArguments.push_back("14");
    // 180 + 1 + 20 = 201 is the last count that passes, and 181 brings it to 202. With no
    // signature to check, the one-byte keys are never read as keys, so the good row ends with 01.
    RunCases("multisig operations", {
        {(Repeat("61", 180) + strMultisig20).c_str(), true, {"01"}},
        {(Repeat("61", 181) + strMultisig20).c_str(), false, vArguments},
    });
}

TEST(Interpreter, StackDepthLimit)
{
    std::vector<StackValue> stack;
    EXPECT_TRUE(RunOnOneInput(ScriptFromHex(Repeat("51", 1000)), stack));
    EXPECT_EQ(stack.size(), 1000u);
    stack.clear();
    EXPECT_FALSE(RunOnOneInput(ScriptFromHex(Repeat("51", 1001)), stack));
    // The depth is tested after the push, so the value that breaks the limit is still on the
    // stack.
    EXPECT_EQ(stack.size(), 1001u);

    // Values on the alt stack count too.
    stack.clear();
    // 6b moves a value to the alt stack. 1000 values are pushed and two of them moved: 998 + 2 is
    // still 1000, which passes.
    EXPECT_TRUE(RunOnOneInput(ScriptFromHex(Repeat("51", 1000) + "6b6b"), stack));
    EXPECT_EQ(stack.size(), 998u);
    stack.clear();
    // After the move the main stack has 999 values and the alt stack 1. The next push makes 1001
    // together, although the main stack alone would be within bounds.
    EXPECT_FALSE(RunOnOneInput(ScriptFromHex(Repeat("51", 1000) + "6b51"), stack));
    stack.clear();
    // 76 duplicates the top value, so 999 values become 1000 here and 1000 become 1001 in the case
    // after it. The limit holds for every way to grow the stack, not just for pushes of data.
    EXPECT_TRUE(RunOnOneInput(ScriptFromHex(Repeat("51", 999) + "76"), stack));
    stack.clear();
    EXPECT_FALSE(RunOnOneInput(ScriptFromHex(Repeat("51", 1000) + "76"), stack));

    // The caller's stack counts from the start.
    stack.assign(999, StackValue());
    EXPECT_TRUE(RunOnOneInput(ScriptFromHex("51"), stack));
    // The stack is deliberately not cleared: the run before left 1000 values, and this one starts
    // from them and reaches 1001.
    EXPECT_FALSE(RunOnOneInput(ScriptFromHex("51"), stack));
}

TEST(Interpreter, DisabledOpcodesFailEvenWhereNotExecuted)
{
    // The gaps in the list are opcodes that work: 82 and 87 have cases of their own in the stack
    // and equality tests.
    for (int op : {0x7e, 0x7f, 0x80, 0x81, 0x83, 0x84, 0x85, 0x86, 0x8d, 0x8e, 0x95, 0x96, 0x97, 0x98, 0x99}) {
        std::string strOp = BytesToHex(std::vector<unsigned char>{static_cast<unsigned char>(op)});
        std::vector<StackValue> stack;
        // 01 and 02 are pushed first, so that an opcode with one or two operands cannot fail
        // merely because they are missing.
        EXPECT_FALSE(RunOnOneInput(ScriptFromHex("5152" + strOp), stack)) << strOp;
        stack.clear();
        // The opcode stands in a branch that is not taken. This sets it apart from the reserved
        // opcodes of the next test, most of which pass in this place.
        EXPECT_FALSE(RunOnOneInput(ScriptFromHex("0063" + strOp + "68"), stack)) << strOp;
    }
}

TEST(Interpreter, ReservedAndUnknownOpcodesFailOnlyWhenExecuted)
{
    // In the paired rows the left script executes the opcode and the right one puts it in a branch
    // not taken, between 00 63 and 68. 65 and 66 look like conditionals but fail in both places.
    // The codes b0 to b9 do nothing when executed, and an empty script succeeds without touching
    // the stack.
    RunCases("reserved", {
        {"50", false, {}},       {"0063" "50" "68", true, {}},
        {"62", false, {}},       {"0063" "62" "68", true, {}},
        {"6a", false, {}},       {"0063" "6a" "68", true, {}},
        {"89", false, {}},       {"0063" "89" "68", true, {}},
        {"8a", false, {}},       {"0063" "8a" "68", true, {}},
        {"ba", false, {}},       {"0063" "ba" "68", true, {}},
        {"fa", false, {}},       {"fb", false, {}},
        {"fd", false, {}},       {"fe", false, {}},
        {"ff", false, {}},       {"0063" "ff" "68", true, {}},
        // OP_VERIF and OP_VERNOTIF fail everywhere.
        {"0063" "65" "68", false, {}},
        {"0063" "66" "68", false, {}},
        {"51" "65", false, {"01"}},
        // A run that fails leaves the stack as it was then.
        {"5152" "6a", false, {"01", "02"}},
        {"61" "b0b1b2b3b4b5b6b7b8b9", true, {}},
        {"", true, {}},
    });
}

TEST(Interpreter, Conditionals)
{
    // 63 runs its branch on a true value, 64 on a false one, and both pop it; hence 51 63 without
    // an end fails with an empty stack. In 00 63 51 63 67 52 68 68 the outer condition is false,
    // so the inner 63 pops nothing and its 67 cannot switch 52 on. A condition is false if its
    // bytes are all zero, where the last may also be 80: 0000 and 80 are false, but 8000 is true
    // because its 80 is not last.
    RunCases("conditionals", {
        {"51" "63" "52" "67" "53" "68", true, {"02"}},
        {"00" "63" "52" "67" "53" "68", true, {"03"}},
        {"00" "64" "52" "67" "53" "68", true, {"02"}},
        {"51" "64" "52" "68", true, {}},
        {"51" "63" "00" "63" "52" "67" "53" "68" "68", true, {"03"}},
        // An inner branch under a false one stays skipped.
        {"00" "63" "51" "63" "67" "52" "68" "68", true, {}},
        {"00" "63" "52" "68", true, {}},
        {"51" "63" "67" "67" "52" "68", true, {"02"}},  // a second OP_ELSE flips back
        // Unbalanced.
        {"51" "63", false, {}},
        {"51" "63" "52", false, {"02"}},
        {"67", false, {}},
        {"68", false, {}},
        {"51" "63" "68" "68", false, {}},
        {"63", false, {}},
        // Truth of the condition.
        {"0180" "63" "51" "68", true, {}},
        {"020000" "63" "51" "68", true, {}},
        {"020001" "63" "51" "68", true, {"01"}},
        {"028000" "63" "51" "68", true, {"01"}},
        {"0181" "63" "51" "68", true, {"01"}},
    });
}

TEST(Interpreter, StackOperations)
{
    // The first row moves 02 to the alt stack, pushes 03 and fetches 02 back, which gives 01 03
    // 02. An opcode that lacks operands fails before it takes any, so the failing rows expect the
    // stack unchanged. 73 duplicates true values only, so 00 and 80 stay single. 74 counts before
    // its own push: 0 on an empty stack, 3 on three values. 82 pushes the length in bytes and
    // keeps the value under it.
    RunCases("stack", {
        {"5152" "6b" "53" "6c", true, {"01", "03", "02"}},
        {"6c", false, {}},
        {"6b", false, {}},
        {"5152" "6d", true, {}},
        {"51" "6d", false, {"01"}},
        {"5152" "6e", true, {"01", "02", "01", "02"}},
        {"51" "6e", false, {"01"}},
        {"515253" "6f", true, {"01", "02", "03", "01", "02", "03"}},
        {"5152" "6f", false, {"01", "02"}},
        {"51525354" "70", true, {"01", "02", "03", "04", "01", "02"}},
        {"515253" "70", false, {"01", "02", "03"}},
        {"515253545556" "71", true, {"03", "04", "05", "06", "01", "02"}},
        {"5152535455" "71", false, {"01", "02", "03", "04", "05"}},
        {"51525354" "72", true, {"03", "04", "01", "02"}},
        {"515253" "72", false, {"01", "02", "03"}},
        {"51" "73", true, {"01", "01"}},
        {"00" "73", true, {""}},
        {"0180" "73", true, {"80"}},
        {"73", false, {}},
        {"74", true, {""}},
        {"515253" "74", true, {"01", "02", "03", "03"}},
        {"5152" "75", true, {"01"}},
        {"75", false, {}},
        {"51" "76", true, {"01", "01"}},
        {"76", false, {}},
        {"5152" "77", true, {"02"}},
        {"51" "77", false, {"01"}},
        {"5152" "78", true, {"01", "02", "01"}},
        {"51" "78", false, {"01"}},
        {"515253" "7b", true, {"02", "03", "01"}},
        {"5152" "7b", false, {"01", "02"}},
        {"5152" "7c", true, {"02", "01"}},
        {"51" "7c", false, {"01"}},
        {"5152" "7d", true, {"02", "01", "02"}},
        {"51" "7d", false, {"01"}},
        {"02abcd" "82", true, {"abcd", "02"}},
        {"00" "82", true, {"", ""}},
        {"82", false, {}},
    });
}

TEST(Interpreter, PickAndRoll)
{
    // The index counts down from the top, 0 being the top value itself. After 515253 and the pop
    // of the index three values remain, so 0 to 2 are valid; 3 and -1 (4f) fail with the index
    // already gone. An index of five bytes is refused before the pop, even though it is zero, and
    // so stays on the stack. A lone 00 fails the same way, because at least two values are needed.
    RunCases("pick and roll", {
        {"515253" "00" "79", true, {"01", "02", "03", "03"}},
        {"515253" "52" "79", true, {"01", "02", "03", "01"}},
        {"515253" "53" "79", false, {"01", "02", "03"}},  // the index is popped first
        {"515253" "4f" "79", false, {"01", "02", "03"}},
        {"515253" "020000" "79", true, {"01", "02", "03", "03"}},
        {"51" "050000000000" "79", false, {"01", "0000000000"}},
        {"515253" "52" "7a", true, {"02", "03", "01"}},
        {"515253" "00" "7a", true, {"01", "02", "03"}},
        {"515253" "53" "7a", false, {"01", "02", "03"}},
        {"00" "79", false, {""}},
    });
}

TEST(Interpreter, Arithmetic)
{
    // Numbers are low byte first, with the top bit of the last byte as the sign: 2 - 3 gives 81,
    // which is -1, and zero is the empty value. 04ffffff7f pushes 2147483647; adding 1 needs a
    // fifth byte to keep the sign clear, so the result is 0000008000. Twice that number is
    // 4294967294, feffffff00, a valid result but too long to be an operand of the next 8b. a5
    // includes the lower bound and excludes the upper: with 1 and 3, both 1 and 2 are inside and 3
    // is not.
    RunCases("arithmetic", {
        {"51" "8b", true, {"02"}},
        {"4f" "8b", true, {""}},
        {"00" "8c", true, {"81"}},
        {"52" "8f", true, {"82"}},
        {"00" "8f", true, {""}},
        {"0182" "90", true, {"02"}},
        {"52" "90", true, {"02"}},
        {"00" "91", true, {"01"}},
        {"52" "91", true, {""}},
        {"0180" "91", true, {"01"}},  // negative zero is zero
        {"52" "92", true, {"01"}},
        {"00" "92", true, {""}},
        {"5253" "93", true, {"05"}},
        {"5253" "94", true, {"81"}},
        {"51" "00" "9a", true, {""}},
        {"51" "52" "9a", true, {"01"}},
        {"00" "00" "9b", true, {""}},
        {"00" "51" "9b", true, {"01"}},
        {"020100" "51" "9c", true, {"01"}},  // a non-minimal 1
        {"0100" "51" "9c", true, {""}},
        {"51" "52" "9e", true, {"01"}},
        {"51" "52" "9f", true, {"01"}},
        {"52" "52" "9f", true, {""}},
        {"51" "52" "a0", true, {""}},
        {"52" "52" "a1", true, {"01"}},
        {"51" "52" "a2", true, {""}},
        {"52" "53" "a3", true, {"02"}},
        {"4f" "52" "a3", true, {"81"}},
        {"52" "53" "a4", true, {"03"}},
        {"52" "51" "53" "a5", true, {"01"}},
        {"51" "51" "53" "a5", true, {"01"}},
        {"53" "51" "53" "a5", true, {""}},
        {"51" "52" "53" "a5", true, {""}},
        // Operands: at most 4 bytes, but results may grow past that.
        {"04ffffff7f" "8b", true, {"0000008000"}},
        {"04ffffffff" "8b", true, {"feffffff"}},
        {"04ffffff7f" "04ffffff7f" "93", true, {"feffffff00"}},
        {"04ffffff7f" "04ffffff7f" "93" "8b", false, {"feffffff00"}},
        {"050000000000" "8b", false, {"0000000000"}},
        {"050000000000" "51" "93", false, {"0000000000", "01"}},
        {"8b", false, {}},
        {"51" "93", false, {"01"}},
        {"5152" "a5", false, {"01", "02"}},
        // Number opcodes push their shortest form.
        {"4f" "51" "60", true, {"81", "01", "10"}},
    });
}

TEST(Interpreter, EqualityAndVerifyForms)
{
    // On success the verify forms take their result off and leave nothing. On failure the false
    // value stays: 69 leaves the value it was given, such as 80, while 88 and 9d have already
    // replaced both operands with an empty one. 87 compares bytes and 9d numbers, so 01 and 0100
    // differ for the first and are equal for the second.
    RunCases("verify", {
        {"51" "69", true, {}},
        {"00" "69", false, {""}},
        {"0180" "69", false, {"80"}},
        {"69", false, {}},
        {"5151" "87", true, {"01"}},
        {"5152" "87", true, {""}},
        {"51" "020100" "87", true, {""}},  // byte-wise, not by number
        {"00" "0100" "87", true, {""}},
        {"51" "87", false, {"01"}},
        {"5151" "88", true, {}},
        {"5152" "88", false, {""}},
        {"5151" "9d", true, {}},
        {"51" "020100" "9d", true, {}},
        {"5152" "9d", false, {""}},
    });
}

TEST(Interpreter, HashOpcodes)
{
    // 00 pushes a value of no bytes, so the first five rows hash empty input, and 03616263 pushes
    // the three letters abc. The digests are in the order the hash puts them out, not reversed as
    // a uint256 is usually shown.
    RunCases("hashes", {
        {"00" "a6", true, {"9c1185a5c5e9fc54612808977ee8f548b2258d31"}},
        {"00" "a7", true, {"da39a3ee5e6b4b0d3255bfef95601890afd80709"}},
        {"00" "a8", true, {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        {"00" "a9", true, {"b472a266d0bd89c13706a4132ccfb16f7c3b9fcb"}},
        {"00" "aa", true, {"5df6e0e2761359d30a8275058e299fcc0381534545f55cf43e41983f5d4c9456"}},
        {"03616263" "a8", true, {"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}},
        {"03616263" "a6", true, {"8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"}},
        {"a8", false, {}},
    });
}

TEST(Interpreter, ValuesAsTruthAndNumbers)
{
    // A value is false if its bytes are all zero, with 80 allowed in the last place as the sign of
    // a negative zero. So 0080 is false, but 8000 is true.
    struct {
        std::string strValue;
        bool fTrue;
    } truth[] = {
        {"", false},     {"00", false},   {"80", false},   {"0000", false}, {"0080", false},
        {"000080", false}, {"01", true},  {"0001", true},  {"8000", true},  {"81", true},
        {"0100", true},  {"008000", true},
    };
    for (const auto& c : truth)
        EXPECT_EQ(StackValueToBool(HexToBytes(c.strValue)), c.fTrue) << c.strValue;

    // Reading a number and writing it back drops the bytes it does not need: 010000 becomes 01,
    // and each form of zero becomes empty. ff00 keeps its zero byte, because it is 255 and ff
    // alone would read as -127.
    struct {
        std::string strValue;
        std::string strShortest;
    } numbers[] = {
        {"", ""},         {"80", ""},        {"0000", ""},    {"0080", ""},     {"0100", "01"},
        {"010000", "01"}, {"ff", "ff"},      {"ff00", "ff00"}, {"ffffffff", "ffffffff"},
        {"00000080", ""},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(BytesToHex(CastToBigNum(HexToBytes(c.strValue)).ToBytes()), c.strShortest) << c.strValue;
    // The value is zero, so it is the length of five bytes that is refused. ADD_FAILURE is reached
    // only if nothing was thrown.
    try {
        CastToBigNum(HexToBytes("0000000000"));
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CastToBigNum() : overflow");
    }

    // popstack has to throw on an empty stack, because taking the last element of an empty vector
    // is undefined.
    std::vector<StackValue> stack;
    try {
        popstack(stack);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "popstack() : stack empty");
    }
}

TEST(Interpreter, MultisigCountsAndTheExtraValue)
{
    // From the bottom the layout is: extra value, signatures, signature count, keys, key count.
    // The signature count may be 0 up to the number of keys, and the key count at most 20, so 0x15
    // = 21 fails. A count out of range leaves the arguments in place. The third row has both
    // counts but no extra value and fails. The one-byte keys do no harm in 0 of 1, where no
    // signature is compared with them.
    RunCases("multisig shape", {
        {"00" "00" "00" "ae", true, {"01"}},          // 0 of 0
        {"51" "00" "00" "ae", true, {"01"}},          // the extra value is never examined
        {"00" "00" "ae", false, {"", ""}},            // the extra value must exist
        {"00" "00" "0101" "51" "ae", true, {"01"}},   // 0 of 1
        {"00" "52" "0101" "51" "ae", false, {"", "02", "01", "01"}},  // more signatures than keys
        {"00" "4f" "0101" "51" "ae", false, {"", "81", "01", "01"}},
        {"00" "00" "4f" "ae", false, {"", "", "81"}},
        {("00" "00" + Repeat("0101", 21) + "0115" "ae").c_str(), false,
         [] { std::vector<std::string> v{"", ""}; v.insert(v.end(), 21, "01"); v.push_back("15"); return v; }()},
        {"00" "00" "00" "af", true, {}},
        {"ae", false, {}},
    });
}

TEST(Interpreter, SignatureEncodingRules)
{
    // 0x30 len 0x02 lenR R 0x02 lenS S hashtype
    const std::string strGood = "3006" "020101" "020101" "01";
    // The length marker is the total size less 3: the good value has 9 bytes and says 06. Each bad
    // row is meant to reach one rule, and the message proves which. With an R length of 0, the
    // length of S is read as 2; 0 + 2 + 7 = 9 still fits, so the zero length is what gets
    // reported. An S of 32 bytes 7f is below half the curve order, which starts 7fff, and passes;
    // one of 32 bytes 80 is above it.
    struct {
        std::string strSig;
        const char* pszError;  // null: accepted
    } cases[] = {
        {strGood, nullptr},
        {"3006" "020101" "020101" "81", nullptr},
        {"3006" "020101" "020101" "83", nullptr},
        {"3007" "02020080" "020101" "01", nullptr},          // R padded because of its top bit
        {"3026" "020101" "0221" "00" + Repeat("80", 32) + "01", "S value is unnecessarily high"},
        {"3025" "020101" "0220" + Repeat("7f", 32) + "01", nullptr},
        {"3005" "020101" "0201" "01", "too short"},
        {"3047" "0221" + Repeat("11", 33) + "0221" + Repeat("22", 33) + "0101", "too long"},
        {"3006" "020101" "020101" "00", "unknown hashtype byte"},
        {"3006" "020101" "020101" "04", "unknown hashtype byte"},
        {"3006" "020101" "020101" "80", "unknown hashtype byte"},
        {"3106" "020101" "020101" "01", "wrong type"},
        {"3007" "020101" "020101" "01", "wrong length marker"},
        {"3006" "020401" "020101" "01", "S length misplaced"},
        {"3006" "020101" "020201" "01", "R+S length mismatch"},
        {"3006" "030101" "020101" "01", "R value type mismatch"},
        {"3006" "0200" "01" "020101" "01", "R length is zero"},
        {"3006" "020181" "020101" "01", "R value negative"},
        {"3007" "02020001" "020101" "01", "R value excessively padded"},
        {"3006" "020101" "030101" "01", "S value type mismatch"},
        {"3006" "02020101" "0200" "01", "S length is zero"},
        {"3006" "020101" "020181" "01", "S value negative"},
        {"3007" "020101" "02020001" "01", "S value excessively padded"},
    };
    for (const auto& c : cases) {
        // Made before the call and once per case, so that the text compared below belongs to this
        // case alone.
        CLogTail tail;
        bool fOk = CheckSignatureEncoding(HexToBytes(c.strSig));
        EXPECT_EQ(fOk, c.pszError == nullptr) << c.strSig;
        // An accepted signature must log nothing at all, so the expected text is then empty.
        std::string strLog = c.pszError ? std::string("ERROR: Non-canonical signature: ") + c.pszError + "\n" : "";
        EXPECT_EQ(tail.Text(), strLog) << c.strSig;
    }
}

TEST(Interpreter, PublicKeyEncodingRules)
{
    // The first byte sets the length: 02 and 03 need 33 bytes in all, 04 needs 65. 06 with 65
    // bytes has the right size and is still refused for its form.
    struct {
        std::string strKey;
        const char* pszError;
    } cases[] = {
        {"02" + Repeat("11", 32), nullptr},
        {"03" + Repeat("11", 32), nullptr},
        {"04" + Repeat("11", 64), nullptr},
        {"02" + Repeat("11", 31), "too short"},
        {"", "too short"},
        {"04" + Repeat("11", 32), "invalid length for uncompressed key"},
        {"04" + Repeat("11", 65), "invalid length for uncompressed key"},
        {"02" + Repeat("11", 64), "invalid length for compressed key"},
        {"03" + Repeat("11", 33), "invalid length for compressed key"},
        {"05" + Repeat("11", 32), "compressed nor uncompressed"},
        {"06" + Repeat("11", 64), "compressed nor uncompressed"},
    };
    for (const auto& c : cases) {
        CLogTail tail;
        EXPECT_EQ(CheckPubKeyEncoding(HexToBytes(c.strKey)), c.pszError == nullptr) << c.strKey;
        std::string strLog = c.pszError ? std::string("ERROR: Non-canonical public key: ") + c.pszError + "\n" : "";
        EXPECT_EQ(tail.Text(), strLog) << c.strKey;
    }
}

//
// Signature hash on a fixed transaction: three inputs and three outputs.
//

CTransaction SighashTx()
{
    // The fields differ from one another, so that one left out, swapped or written in the wrong
    // byte order changes the digest. The inputs carry scripts of their own, 51 and 5253, to show
    // that these do not get into the hashed bytes.
    CTransaction tx;
    tx.nVersion = 1;
    tx.nTime = 0x12345678;
    tx.vin.push_back(CTxIn(FilledHash(0x11), 0, ScriptFromHex("51"), 0xFFFFFFFF));
    tx.vin.push_back(CTxIn(FilledHash(0x22), 1, ScriptFromHex("5253"), 5));
    tx.vin.push_back(CTxIn(FilledHash(0x33), 2, CScript(), 0xFFFFFFFE));
    tx.vout.push_back(CTxOut(100000000, ScriptFromHex("51")));
    tx.vout.push_back(CTxOut(250, ScriptFromHex("5287")));
    tx.vout.push_back(CTxOut(0x0102030405060708LL, CScript()));
    tx.nLockTime = 0x0a0b0c0d;
    return tx;
}

// The pieces of the hashed bytes, written out by hand.
const std::string strHead = "01000000" "78563412";
const std::string strLock = "0d0c0b0a";
// Just the hash and index of the output spent. The script and sequence that follow depend on the
// hash type and on which input is signed, so each case writes them itself.
const std::string strIn0 = Repeat("11", 32) + "00000000";
const std::string strIn1 = Repeat("22", 32) + "01000000";
const std::string strIn2 = Repeat("33", 32) + "02000000";
// 100000000 is 0x05f5e100, written low byte first in eight bytes, then the script length 01 and
// the script 51.
const std::string strOut0 = "00e1f50500000000" "0151";
const std::string strOut1 = "fa00000000000000" "025287";
const std::string strOut2 = "0807060504030201" "00";
// A blanked output, with the value -1 in eight bytes and an empty script. It keeps the place of an
// output that SINGLE does not commit to.
const std::string strNullOut = "ffffffffffffffff" "00";
// OP_DUP OP_CODESEPARATOR <push of 0xab> OP_CHECKSIG: the separator goes,
// the 0xab inside the push stays.
const std::string strScriptCode = "76ab01abac";
// The script code has 5 bytes; without its separator 4 are left, and 04 is their length prefix.
const std::string strScriptCodeHashed = "047601abac";

TEST(SignatureHash, HashTypesOnAFixedTransaction)
{
    // The signed input carries the script code; the other inputs get an empty script, 00. NONE and
    // SINGLE also zero the sequences of the others. NONE has no outputs, and SINGLE keeps as many
    // as the input index plus one, the earlier ones blanked: for input 1 that is 02, one blank and
    // output 1. ANYONECANPAY writes the signed input alone, with count 01. The hash type closes
    // the bytes as four, low byte first.
    struct {
        const char* pszName;
        unsigned int nIn;
        int nHashType;
        // In the rows below strScriptCode means the constant above, not this member.
        std::string strScriptCode;
        std::string strPreimage;
        std::string strDigest;  // double SHA-256 of the preimage (openssl dgst), digest order
    } cases[] = {
        {"ALL", 1, HASHTYPE_ALL, strScriptCode,
         strHead + "03" + strIn0 + "00ffffffff" + strIn1 + strScriptCodeHashed + "05000000" + strIn2 +
             "00feffffff" + "03" + strOut0 + strOut1 + strOut2 + strLock + "01000000",
         "0b06af6cdb1334c5757f78fa41ce48ea615100aea6d49e2e229cb3f09aced6ac"},
        {"NONE", 1, HASHTYPE_NONE, strScriptCode,
         strHead + "03" + strIn0 + "0000000000" + strIn1 + strScriptCodeHashed + "05000000" + strIn2 +
             "0000000000" + "00" + strLock + "02000000",
         "9d7d04d5f87a92eb33ab1aa880771d80968a6293a14e71545d9f87c28a7b83d5"},
        {"SINGLE", 1, HASHTYPE_SINGLE, strScriptCode,
         strHead + "03" + strIn0 + "0000000000" + strIn1 + strScriptCodeHashed + "05000000" + strIn2 +
             "0000000000" + "02" + strNullOut + strOut1 + strLock + "03000000",
         "06f58d3c718a3c42afb5f2dc61cdfd8e67cc34279bc8d2ef74697fa7b43228a0"},
        {"SINGLE, last input", 2, HASHTYPE_SINGLE, strScriptCode,
         strHead + "03" + strIn0 + "0000000000" + strIn1 + "0000000000" + strIn2 + strScriptCodeHashed +
             "feffffff" + "03" + strNullOut + strNullOut + strOut2 + strLock + "03000000",
         "c759a04e148faebe728117ef873adc7a39e9ac0d9de3da66f5a1b5e3161bb4cb"},
        {"ALL|ANYONECANPAY", 1, HASHTYPE_ALL | HASHTYPE_ANYONECANPAY, strScriptCode,
         strHead + "01" + strIn1 + strScriptCodeHashed + "05000000" + "03" + strOut0 + strOut1 + strOut2 +
             strLock + "81000000",
         "f48f1448acad0c2f7f44d168469386f8dde8157574315120fa7ed9f7cd3b52b2"},
        {"NONE|ANYONECANPAY", 1, HASHTYPE_NONE | HASHTYPE_ANYONECANPAY, strScriptCode,
         strHead + "01" + strIn1 + strScriptCodeHashed + "05000000" + "00" + strLock + "82000000",
         "dc27422690891672b05524599ca2bddcdbaed6603e498ef393f28823c56c7f3b"},
        {"SINGLE|ANYONECANPAY", 1, HASHTYPE_SINGLE | HASHTYPE_ANYONECANPAY, strScriptCode,
         strHead + "01" + strIn1 + strScriptCodeHashed + "05000000" + "02" + strNullOut + strOut1 + strLock +
             "83000000",
         "96a5752315ba4aced4575cd1e4684fed3a5d5dfa288e6bba2458ab1e8107ac1e"},
        {"base type 4 hashes as ALL", 1, 4, strScriptCode,
         strHead + "03" + strIn0 + "00ffffffff" + strIn1 + strScriptCodeHashed + "05000000" + strIn2 +
             "00feffffff" + "03" + strOut0 + strOut1 + strOut2 + strLock + "04000000",
         "7e57abca3c0b27563f2e3dfb0a53d0c5a5717ede002a62fb2a67ad7983169c97"},
        {"ALL, first input, separators at operation boundaries", 0, HASHTYPE_ALL, "ab01abab",
         strHead + "03" + strIn0 + "0201abffffffff" + strIn1 + "0005000000" + strIn2 + "00feffffff" + "03" +
             strOut0 + strOut1 + strOut2 + strLock + "01000000",
         "5dfcf78e6230a78eaea5daa3fdabe5fbbd75dac8308c5dbe68e6e5a50bf6ddd9"},
    };
    CTransaction tx = SighashTx();
    for (const auto& c : cases) {
        std::vector<unsigned char> vchPreimage = HexToBytes(c.strPreimage);
        uint256 hashExpected = DoubleSha256(vchPreimage.begin(), vchPreimage.end());
        // Checks the hand-written bytes and the hash function against a digest made elsewhere, so
        // that a mismatch in the next comparison points to SignatureHash.
        EXPECT_EQ(BytesToHex(hashExpected.begin(), hashExpected.end()), c.strDigest) << c.pszName;
        uint256 hash = SignatureHash(ScriptFromHex(c.strScriptCode), tx, c.nIn, c.nHashType);
        EXPECT_EQ(hash, hashExpected) << c.pszName;
        EXPECT_TRUE(IsSignableInput(tx, c.nIn, c.nHashType)) << c.pszName;
    }
    // The transaction itself is left alone.
    EXPECT_EQ(tx, SighashTx());
}

TEST(SignatureHash, OutOfRangeGivesTheValueOne)
{
    CTransaction tx = SighashTx();
    // The transaction still has three inputs, so input 2 now has no output at its own index.
    tx.vout.pop_back();  // two outputs
    // Input 3 under SINGLE is reported as nIn, so the input range is tested before the output. The
    // low five bits of 0x23 are 3, which makes it a SINGLE and subject to the output rule. ALL and
    // NONE need no matching output, so they give a real digest for input 2.
    struct {
        unsigned int nIn;
        int nHashType;
        const char* pszLog;  // null: a real digest
    } cases[] = {
        {3, HASHTYPE_ALL, "ERROR: SignatureHash() : nIn=3 out of range\n"},
        {3, HASHTYPE_SINGLE, "ERROR: SignatureHash() : nIn=3 out of range\n"},
        {100, HASHTYPE_NONE | HASHTYPE_ANYONECANPAY, "ERROR: SignatureHash() : nIn=100 out of range\n"},
        {2, HASHTYPE_SINGLE, "ERROR: SignatureHash() : nOut=2 out of range\n"},
        {2, HASHTYPE_SINGLE | HASHTYPE_ANYONECANPAY, "ERROR: SignatureHash() : nOut=2 out of range\n"},
        {2, 0x23, "ERROR: SignatureHash() : nOut=2 out of range\n"},  // base type 3
        {2, HASHTYPE_ALL, nullptr},
        {2, HASHTYPE_NONE, nullptr},
        {1, HASHTYPE_SINGLE, nullptr},
    };
    for (const auto& c : cases) {
        CLogTail tail;
        uint256 hash = SignatureHash(ScriptFromHex("51"), tx, c.nIn, c.nHashType);
        // Works in both directions: the value 1 must come with each error and must not come
        // without one.
        EXPECT_EQ(hash == uint256(1), c.pszLog != nullptr) << c.nIn << " " << c.nHashType;
        EXPECT_EQ(tail.Text(), c.pszLog ? c.pszLog : "");
        // The signer's test agrees with it.
        EXPECT_EQ(IsSignableInput(tx, c.nIn, c.nHashType), c.pszLog == nullptr) << c.nIn << " " << c.nHashType;
    }
}

//
// Signature checks with real keys.
//

class SignatureCheck : public ::testing::Test
{
protected:
    // New for each test, since the framework builds a fixture object per test and calls SetUp on
    // it. No test can rely on a signature from another.
    CKey key;
    StackValue vchPubKey;

    void SetUp() override
    {
        // true asks for a compressed key, so vchPubKey has 33 bytes and starts with 02 or 03.
        key.MakeNewKey(true);
        vchPubKey = key.GetPubKey().Raw();
    }
    void TearDown() override
    {
        // Tests set this option to 0 or 1, and the loaded setting would stay in force for the
        // tests that follow. The erase has to come before the load, or the same value would be
        // read again.
        mapOptions.erase("-maxsigcachesize");
        LoadScriptSettingsFromOptions();
    }

    // A signature of input nIn of tx with this script code, with the
    // hash-type byte appended.
    StackValue Sign(const CKey& keySigner, const CScript& scriptCode, const CTransaction& tx, unsigned int nIn,
                    int nHashType)
    {
        StackValue vchSig;
        // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(keySigner.SignDer(SignatureHash(scriptCode, tx, nIn, nHashType), vchSig));
        // The digest takes the whole nHashType, the signature just its low byte. The two agree for
        // the types used here, which are all below 256.
        vchSig.push_back(static_cast<unsigned char>(nHashType));
        return vchSig;
    }

    // Runs the signature script, then the output script, as a spend does.
    bool Spend(const CScript& scriptSig, const CScript& scriptPubKey, const CTransaction& tx, unsigned int nIn,
               std::vector<StackValue>& stack, int nHashType = 0)
    {
        // Callers use one stack for several spends, and a value left from the last one would count
        // as an argument here.
        stack.clear();
        // The output script starts on the stack that the signature script left. If the first
        // fails, the second does not run. A true result does not make the spend valid: callers
        // still have to look at the value on top.
        return RunScript(stack, scriptSig, tx, nIn, nHashType) &&
               RunScript(stack, scriptPubKey, tx, nIn, nHashType);
    }
};

TEST_F(SignatureCheck, CheckSigAcceptsTheRightSignatureOnly)
{
    CTransaction tx = SighashTx();
    // Without a separator in it, the whole output script is also the script code that gets signed.
    CScript scriptPubKey = CScript() << vchPubKey << OP_CHECKSIG;
    std::vector<StackValue> stack;

    // 0x81 to 0x83 are the three base types with ANYONECANPAY. Inputs 0 and 1 both have an output
    // at their index, so SINGLE gives a real digest for each of them.
    for (int nHashType : {0x01, 0x02, 0x03, 0x81, 0x82, 0x83}) {
        CScript scriptSig = CScript() << Sign(key, scriptPubKey, tx, 1, nHashType);
        EXPECT_TRUE(Spend(scriptSig, scriptPubKey, tx, 1, stack)) << nHashType;
        EXPECT_EQ(StackHex(stack), std::vector<std::string>{"01"}) << nHashType;
        // Another input, another digest.
        EXPECT_TRUE(Spend(scriptSig, scriptPubKey, tx, 0, stack));
        EXPECT_EQ(StackHex(stack), std::vector<std::string>{""}) << nHashType;
    }

    StackValue vchSig = Sign(key, scriptPubKey, tx, 1, HASHTYPE_ALL);
    // A required hash type that the signature does not carry.
    EXPECT_TRUE(Spend(CScript() << vchSig, scriptPubKey, tx, 1, stack, HASHTYPE_NONE));
    // The signature itself is good, but its byte says ALL where NONE was demanded. The check gives
    // false and the run goes on. The default of 0 used above demands no type.
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{""});
    EXPECT_TRUE(Spend(CScript() << vchSig, scriptPubKey, tx, 1, stack, HASHTYPE_ALL));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{"01"});

    // Another key.
    CKey keyOther;
    keyOther.MakeNewKey(false);
    // The script still names the first key, so a signature that is correct under the other key has
    // to fail.
    EXPECT_TRUE(Spend(CScript() << Sign(keyOther, scriptPubKey, tx, 1, HASHTYPE_ALL), scriptPubKey, tx, 1, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{""});

    // A changed transaction.
    CTransaction txChanged = tx;
    // ALL covers every output, so adding 1 to one amount is enough to change the digest.
    txChanged.vout[0].nValue++;
    EXPECT_TRUE(Spend(CScript() << vchSig, scriptPubKey, txChanged, 1, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{""});

    // The verify form fails the run instead.
    CScript scriptVerify = CScript() << vchPubKey << OP_CHECKSIGVERIFY << OP_1;
    // Signed anew, because the script is part of what is signed. vchSig belongs to scriptPubKey
    // and for that reason fails under scriptVerify.
    EXPECT_TRUE(Spend(CScript() << Sign(key, scriptVerify, tx, 1, HASHTYPE_ALL), scriptVerify, tx, 1, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{"01"});
    EXPECT_FALSE(Spend(CScript() << vchSig, scriptVerify, tx, 1, stack));
    // OP_1 after the failed verify never ran, and what remains is the false value of the check.
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{""});
}

TEST_F(SignatureCheck, EncodingFailuresAreFailedChecksNotFailedRuns)
{
    CTransaction tx = SighashTx();
    CScript scriptPubKey = CScript() << vchPubKey << OP_CHECKSIG;
    std::vector<StackValue> stack;

    // A valid signature with an unknown hash-type byte.
    StackValue vchSig = Sign(key, scriptPubKey, tx, 1, HASHTYPE_ALL);
    // Changed after signing, so the part before it remains a valid signature and the type byte is
    // the only ground for refusal.
    vchSig.back() = 0x00;
    CLogTail tail;
    EXPECT_TRUE(Spend(CScript() << vchSig, scriptPubKey, tx, 1, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{""});
    EXPECT_EQ(tail.Text(), "ERROR: Non-canonical signature: unknown hashtype byte\n");

    // A padded R.
    vchSig = Sign(key, scriptPubKey, tx, 1, HASHTYPE_ALL);
    StackValue vchPadded = vchSig;
    // The bytes before R are 30, the total length, 02 and the length of R, so R starts at index 4.
    // The extra zero lengthens both R and the whole, hence the additions at 1 and 3. Without them
    // the lengths would no longer fit and a different rule would refuse it.
    vchPadded.insert(vchPadded.begin() + 4, 0x00);
    vchPadded[1]++;
    vchPadded[3]++;
    EXPECT_TRUE(Spend(CScript() << vchPadded, scriptPubKey, tx, 1, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{""});
    CScript scriptVerify = CScript() << vchPubKey << OP_CHECKSIGVERIFY;
    EXPECT_FALSE(Spend(CScript() << vchPadded, scriptVerify, tx, 1, stack));

    // A key in a form the rules refuse, and a key that is not on the curve.
    CScript scriptHybrid = CScript() << StackValue(65, 0x06) << OP_CHECKSIG;
    EXPECT_TRUE(Spend(CScript() << vchSig, scriptHybrid, tx, 1, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{""});
    // 33 bytes starting with 02 have the right form, but the x made of ff bytes is larger than the
    // field prime, so no point belongs to it.
    StackValue vchOffCurve(33, 0xff);
    vchOffCurve[0] = 0x02;
    EXPECT_FALSE(CheckScriptSignature(vchSig, vchOffCurve, scriptPubKey, tx, 1, 0));
    EXPECT_FALSE(CheckScriptSignature(StackValue(), vchPubKey, scriptPubKey, tx, 1, 0));
}

// The check reads the key's bytes itself: for every form of key, valid or
// not, its verdict is that of a key object that imports the bytes and
// verifies, on libsecp256k1 and on OpenSSL.
TEST_F(SignatureCheck, KeyBytesReadAsAKeyObjectReadsThem)
{
    // With the cache off each verdict comes from a verification, not from a lookup of one that
    // passed before.
    mapOptions["-maxsigcachesize"] = "0";
    LoadScriptSettingsFromOptions();
    CTransaction tx = SighashTx();
    CScript scriptCode = CScript() << vchPubKey << OP_CHECKSIG;
    const uint256 hash = SignatureHash(scriptCode, tx, 0, HASHTYPE_ALL);
    const StackValue vchSig = Sign(key, scriptCode, tx, 0, HASHTYPE_ALL);
    StackValue vchBadSig = vchSig;
    // The last byte is the hash type, so this is the second to last byte of s. One flipped bit
    // there leaves the lengths intact, and the signature fails on the arithmetic and not on its
    // form.
    vchBadSig[vchBadSig.size() - 3] ^= 1;  // a byte of s

    bool fCompressed;
    CKey keyFull;
    // The same secret with the other form: vchFull is the 65-byte encoding of the point in
    // vchPubKey.
    ASSERT_TRUE(keyFull.SetSecret(key.GetSecret(fCompressed), false));
    const StackValue vchFull = keyFull.GetPubKey().Raw();
    StackValue vchHybrid = vchFull, vchWrongParity = vchFull, vchOffCurve = vchFull, vchNegated = vchPubKey;
    // The hybrid form is 06 or 07, the low bit being that of y, whose last byte is at index 64.
    // CheckPubKeyEncoding refuses this form, yet CheckScriptSignature is expected to accept it at
    // the end of this test, so it does not apply the form rules itself.
    vchHybrid[0] = 0x06 | (vchFull[64] & 1);
    vchWrongParity[0] = vchHybrid[0] ^ 1;
    vchOffCurve[64] ^= 1;
    vchNegated[0] ^= 1;  // the other point with the same x
    StackValue vchBeyondPrime(33, 0xff);
    vchBeyondPrime[0] = 0x02;
    const StackValue keys[] = {vchPubKey, vchFull, vchHybrid, vchWrongParity, vchOffCurve, vchNegated,
                               vchBeyondPrime, StackValue(1, 0x00), StackValue(),
                               StackValue(vchPubKey.begin(), vchPubKey.end() - 1), StackValue(vchFull.begin(), vchFull.end() - 1)};
    // Eleven keys with two signatures each. The list includes one zero byte, an empty key and both
    // normal forms with their last byte cut off, so the lengths are tried too.
    for (const StackValue& vchKey : keys) {
        for (const StackValue& vchTry : {vchSig, vchBadSig}) {
            SCOPED_TRACE(BytesToHex(vchKey) + " " + BytesToHex(vchTry));
            const StackValue vchDer(vchTry.begin(), vchTry.end() - 1);
            CKey keyObject, keyOpenSsl;
            // A key that cannot be imported counts as a failed verification. VerifyDer takes the
            // signature without its hash-type byte, which is why vchDer ends one byte earlier.
            const bool fObject = keyObject.ImportPubKey(CPublicKey(vchKey)) && keyObject.VerifyDer(hash, vchDer);
            const bool fOpenSsl =
                keyOpenSsl.ImportPubKeyOpenSSL(CPublicKey(vchKey)) && keyOpenSsl.VerifyDerOpenSSL(hash, vchDer);
            EXPECT_EQ(CheckScriptSignature(vchTry, vchKey, scriptCode, tx, 0, 0), fObject);
            EXPECT_EQ(fObject, fOpenSsl);
        }
    }
    // The forms of the signing key itself pass.
    for (const StackValue& vchKey : {vchPubKey, vchFull, vchHybrid})
        EXPECT_TRUE(CheckScriptSignature(vchSig, vchKey, scriptCode, tx, 0, 0)) << BytesToHex(vchKey);
}

TEST_F(SignatureCheck, CodeSeparatorStartsTheScriptCode)
{
    CTransaction tx = SighashTx();
    CScript scriptTail = CScript() << vchPubKey << OP_CHECKSIG;
    // OP_NOP matters: the digest leaves separators out, so without it the whole script and the
    // tail would hash the same, and the second signature below would pass as well.
    CScript scriptPubKey = CScript() << OP_NOP << OP_CODESEPARATOR;
    // Inserted as raw bytes, so that the tail is run as opcodes and not pushed as data.
    scriptPubKey.insert(scriptPubKey.end(), scriptTail.begin(), scriptTail.end());
    std::vector<StackValue> stack;

    EXPECT_TRUE(Spend(CScript() << Sign(key, scriptTail, tx, 0, HASHTYPE_ALL), scriptPubKey, tx, 0, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{"01"});
    EXPECT_TRUE(Spend(CScript() << Sign(key, scriptPubKey, tx, 0, HASHTYPE_ALL), scriptPubKey, tx, 0, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{""});

    // Not executed, it moves nothing.
    CScript scriptSkipped = CScript() << OP_0 << OP_IF << OP_CODESEPARATOR << OP_ENDIF;
    scriptSkipped.insert(scriptSkipped.end(), scriptTail.begin(), scriptTail.end());
    // The separator is in a branch not taken, so the script code still begins at OP_0. The right
    // signature is then the one over the whole script, not the one over the tail.
    EXPECT_TRUE(Spend(CScript() << Sign(key, scriptSkipped, tx, 0, HASHTYPE_ALL), scriptSkipped, tx, 0, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{"01"});
}

TEST_F(SignatureCheck, MultisigNeedsSignaturesInKeyOrder)
{
    CTransaction tx = SighashTx();
    CKey key2, key3;
    key2.MakeNewKey(false);
    key3.MakeNewKey(true);
    // Two of three, with the second key uncompressed, so both forms appear in one script.
    CScript scriptPubKey = CScript() << OP_2 << vchPubKey << key2.GetPubKey().Raw() << key3.GetPubKey().Raw()
                                     << OP_3 << OP_CHECKMULTISIG;
    StackValue vchSig1 = Sign(key, scriptPubKey, tx, 2, HASHTYPE_ALL);
    StackValue vchSig2 = Sign(key2, scriptPubKey, tx, 2, HASHTYPE_ALL);
    StackValue vchSig3 = Sign(key3, scriptPubKey, tx, 2, HASHTYPE_ALL);
    // Signatures must come in the order of their keys, though a key may be left out, as in 1 and
    // 3. A key serves one signature only, so the same signature twice fails. Junk is a failed
    // check, like any wrong signature.
    struct {
        const char* pszName;
        std::vector<StackValue> vSigs;
        bool fValid;
    } cases[] = {
        {"1 and 2", {vchSig1, vchSig2}, true},
        {"1 and 3", {vchSig1, vchSig3}, true},
        {"2 and 3", {vchSig2, vchSig3}, true},
        {"2 and 1", {vchSig2, vchSig1}, false},
        {"3 and 1", {vchSig3, vchSig1}, false},
        {"1 twice", {vchSig1, vchSig1}, false},
        {"1 and junk", {vchSig1, StackValue(9, 0x30)}, false},
    };
    std::vector<StackValue> stack;
    for (const auto& c : cases) {
        // The extra value that the multisig takes off below the signatures.
        CScript scriptSig = CScript() << OP_0;
        for (const StackValue& vchSig : c.vSigs)
            scriptSig << vchSig;
        EXPECT_TRUE(Spend(scriptSig, scriptPubKey, tx, 2, stack)) << c.pszName;
        // A wrong set does not fail the run, so the verdict can only be read from the stack.
        EXPECT_EQ(StackHex(stack), std::vector<std::string>{c.fValid ? "01" : ""}) << c.pszName;
    }

    CScript scriptVerify = CScript() << OP_1 << vchPubKey << OP_1 << OP_CHECKMULTISIGVERIFY;
    EXPECT_TRUE(Spend(CScript() << OP_0 << Sign(key, scriptVerify, tx, 2, HASHTYPE_ALL), scriptVerify, tx, 2, stack));
    EXPECT_TRUE(stack.empty());
    // This signature is from key2 and over a different script, and the verify form turns the
    // failed check into a failed run.
    EXPECT_FALSE(Spend(CScript() << OP_0 << vchSig2, scriptVerify, tx, 2, stack));
}

TEST_F(SignatureCheck, SignatureOverTheValueOneVerifiesButIsNotSignable)
{
    // SINGLE for an input without a matching output: the digest is 1.
    CTransaction tx = SighashTx();
    // Leaves output 0 alone, so inputs 1 and 2 have no output of their own.
    tx.vout.resize(1);
    CScript scriptPubKey = CScript() << vchPubKey << OP_CHECKSIG;
    ASSERT_EQ(SignatureHash(scriptPubKey, tx, 1, HASHTYPE_SINGLE), uint256(1));

    StackValue vchSig;
    // The number 1 is signed directly, with no transaction involved. That is why the signature is
    // valid wherever the digest comes out as 1.
    ASSERT_TRUE(key.SignDer(uint256(1), vchSig));
    vchSig.push_back(HASHTYPE_SINGLE);
    std::vector<StackValue> stack;
    EXPECT_TRUE(Spend(CScript() << vchSig, scriptPubKey, tx, 1, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{"01"});
    // The same signature serves every input without a matching output.
    EXPECT_TRUE(Spend(CScript() << vchSig, scriptPubKey, tx, 2, stack));
    EXPECT_EQ(StackHex(stack), std::vector<std::string>{"01"});

    // A signer asks first and refuses.
    EXPECT_FALSE(IsSignableInput(tx, 1, HASHTYPE_SINGLE));
    // Input 0 still has its output, and ALL needs no matching output, so both of these can be
    // signed.
    EXPECT_TRUE(IsSignableInput(tx, 0, HASHTYPE_SINGLE));
    EXPECT_TRUE(IsSignableInput(tx, 1, HASHTYPE_ALL));
}

TEST_F(SignatureCheck, VerifiedSignaturesAreCached)
{
    CTransaction tx = SighashTx();
    CScript scriptCode = CScript() << vchPubKey << OP_CHECKSIG;
    StackValue vchSig = Sign(key, scriptCode, tx, 0, HASHTYPE_ALL);
    uint256 hash = SignatureHash(scriptCode, tx, 0, HASHTYPE_ALL);
    StackValue vchDer(vchSig.begin(), vchSig.end() - 1);
    SigVerifyCache& cache = SigVerifyCache::Instance();

    EXPECT_TRUE(CheckScriptSignature(vchSig, vchPubKey, scriptCode, tx, 0, 0));
    // An entry is the digest, the signature without its hash-type byte and the key as bytes. All
    // three have to match.
    EXPECT_TRUE(cache.Contains(hash, vchDer, vchPubKey));

    // The lookup comes before the verification: a triple in the cache passes
    // without any curve arithmetic.
    StackValue vchBogus(9, 0x30);
    // Nine bytes of 30 could never verify. They go into the cache without a type byte, which is
    // then appended because CheckScriptSignature takes the signature with it.
    cache.Insert(hash, vchBogus, vchPubKey);
    vchBogus.push_back(HASHTYPE_ALL);
    EXPECT_TRUE(CheckScriptSignature(vchBogus, vchPubKey, scriptCode, tx, 0, 0));
    // But the required hash type is tested first.
    EXPECT_FALSE(CheckScriptSignature(vchBogus, vchPubKey, scriptCode, tx, 0, HASHTYPE_SINGLE));

    // 0 disables the cache.
    mapOptions["-maxsigcachesize"] = "0";
    // Changing the option is not enough; the setting is read from it by this call.
    LoadScriptSettingsFromOptions();
    CKey keyOther;
    keyOther.MakeNewKey(true);
    // The script names the first key, which does not matter here: the direct check gets the key as
    // an argument, and the digest is the same as above.
    StackValue vchSigOther = Sign(keyOther, scriptCode, tx, 0, HASHTYPE_ALL);
    StackValue vchPubKeyOther = keyOther.GetPubKey().Raw();
    EXPECT_TRUE(CheckScriptSignature(vchSigOther, vchPubKeyOther, scriptCode, tx, 0, 0));
    // The signature just passed, so its absence shows that it was not stored.
    EXPECT_FALSE(cache.Contains(hash, StackValue(vchSigOther.begin(), vchSigOther.end() - 1), vchPubKeyOther));

    // A bound of 1 keeps at most 2 entries.
    mapOptions["-maxsigcachesize"] = "1";
    LoadScriptSettingsFromOptions();
    for (unsigned char c = 0; c < 5; c++) {
        // Each c gives its own digest and a one-byte signature, so the five entries are distinct.
        cache.Insert(uint256(c), StackValue(1, c), vchPubKey);
        EXPECT_LE(cache.Size(), 2u);
    }
    // The newest entry must survive its own insertion, whichever older one had to go.
    EXPECT_TRUE(cache.Contains(uint256(4), StackValue(1, 4), vchPubKey));
    // Exactly the entries kept are found, however the evictions fell: of
    // every entry this test made, the first two may have outlived the bound.
    size_t nFound = cache.Contains(hash, vchDer, vchPubKey) +
                    cache.Contains(hash, StackValue(vchBogus.begin(), vchBogus.end() - 1), vchPubKey);
    for (unsigned char c = 0; c < 5; c++)
        nFound += cache.Contains(uint256(c), StackValue(1, c), vchPubKey);
    // Each hit added 1 to the sum, so it reaches the size only if no kept entry is missed by the
    // lookup.
    EXPECT_EQ(nFound, cache.Size());
}

}  // namespace
