/*
 * Checks how scripts are built, parsed, printed, edited and counted, with scripts written as hex
 * so that the exact bytes are visible. ReadOp is tested closely, on whole and on truncated pushes,
 * because what counts as an operation depends on the bytes before it: the same byte may be an
 * opcode or push data. The later tables apply that distinction to removal and to signature
 * counting, and show how each method treats a script that ends inside a push.
 */
#include "primitives/script.h"

#include "crypto/key.h"
#include "support/serialize.h"
#include "support/util.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::vector<unsigned char>& v)
{
    return BytesToHex(v);
}

TEST(Script, PushUsesTheShortestLengthForm)
{
    // Up to 75 bytes the length itself is the opcode. Then 4c, 4d and 4e announce one, two and
    // four length bytes in little-endian order, so 256 is written 4d 00 01.
    struct {
        size_t nSize;
        std::string strPrefix;
    } cases[] = {
        {0, "00"},        {1, "01"},          {75, "4b"},           {76, "4c4c"},
        {255, "4cff"},    {256, "4d0001"},    {65535, "4dffff"},    {65536, "4e00000100"},
    };
    for (const auto& c : cases) {
        CScript script;
        script << std::vector<unsigned char>(c.nSize, 0xab);
        // Everything before the last nSize bytes is the prefix; for an empty push that is the
        // whole script.
        std::string strPrefix = Hex(std::vector<unsigned char>(script.begin(), script.end() - c.nSize));
        EXPECT_EQ(strPrefix, c.strPrefix) << c.nSize;
        EXPECT_EQ(script.size(), c.strPrefix.size() / 2 + c.nSize);

        // And it reads back as one push of the same data.
        CScript::const_iterator pc = script.begin();
        Opcode opcode;
        std::vector<unsigned char> vch;
        ASSERT_TRUE(script.ReadOp(pc, opcode, vch));
        EXPECT_EQ(vch, std::vector<unsigned char>(c.nSize, 0xab));
        EXPECT_TRUE(pc == script.end());
    }
}

TEST(Script, AppendIntegerUsesSmallOpcodesOrShortestNumbers)
{
    // -1, 0 and 1 to 16 have opcodes of their own, 16 being 0x50 + 16 = 0x60. Other numbers are
    // pushed as a little-endian magnitude with the sign in the top bit: -1000 is 0x03e8, so e8 83.
    // If that bit is already taken, a byte is added: 128 becomes 80 00 and the int64 minimum needs
    // nine bytes.
    struct {
        int64_t n;
        std::string strHex;
    } cases[] = {
        {0, "00"},           {-1, "4f"},          {1, "51"},           {16, "60"},
        {17, "0111"},        {-2, "0182"},        {127, "017f"},       {128, "028000"},
        {-128, "028080"},    {255, "02ff00"},     {-1000, "02e883"},   {2147483647, "04ffffff7f"},
        {INT64_MIN, "09000000000000008080"},
    };
    for (const auto& c : cases) {
        CScript script;
        script.AppendInteger(c.n);
        EXPECT_EQ(Hex(script), c.strHex) << c.n;
    }
}

TEST(Script, OpcodeOutsideAByteIsRefused)
{
    CScript script;
    script << OP_DUP;
    for (int n : {-1, 256, 300}) {
        try {
            script << static_cast<Opcode>(n);
            // Reached only if the append did not throw.
            ADD_FAILURE() << n;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CScript::operator<<() : invalid opcode");
        }
    }
    // The three refused appends left nothing behind, so the script still holds the first opcode
    // alone.
    EXPECT_EQ(Hex(script), "76");
    // 255 is the highest value that fits a byte, and it is accepted although it is not a usable
    // operation.
    script << static_cast<Opcode>(255) << OP_0;
    EXPECT_EQ(Hex(script), "76ff00");
}

TEST(Script, PushOfPublicKeyAndConcatenation)
{
    std::vector<unsigned char> vchKey(33, 0x02);
    CScript script;
    // The key goes in as ordinary data: 0x21 is its length of 33, followed by the bytes as they
    // are.
    script << CPublicKey(vchKey) << OP_CHECKSIG;
    EXPECT_EQ(Hex(script), "21" + Hex(vchKey) + "ac");

    CScript a = ScriptFromHex("7651");
    CScript b = ScriptFromHex("ac");
    // Joins the raw bytes without a length in between, so the order of the operands matters.
    EXPECT_EQ(Hex(a + b), "7651ac");
    EXPECT_EQ(Hex(b + a), "ac7651");
}

TEST(Script, ReadOpStopsAtTruncatedPushes)
{
    // The position moves past the opcode and past a complete length, but never into missing data.
    // 4d0300ab stops at 3, after one opcode byte and two length bytes, while 4d01 stops at 1
    // because its length is incomplete.
    struct {
        std::string strScript;
        long nPosAfter;  // where the failed read leaves the position
    } cases[] = {
        {"", 0},           // the end
        {"4c", 1},         // no length byte
        {"4d01", 1},       // one of two length bytes
        {"4e010203", 1},   // three of four
        {"02ab", 1},       // data beyond the end
        {"4c03abab", 2},
        {"4d0300ab", 3},
        {"4e03000000ab", 5},
    };
    for (const auto& c : cases) {
        CScript script = ScriptFromHex(c.strScript);
        CScript::const_iterator pc = script.begin();
        // Both outputs start with other values, so the checks below prove that a failed read
        // resets them.
        Opcode opcode = OP_NOP;
        std::vector<unsigned char> vch(3, 1);
        EXPECT_FALSE(script.ReadOp(pc, opcode, vch)) << c.strScript;
        EXPECT_EQ(opcode, OP_INVALIDOPCODE);
        EXPECT_TRUE(vch.empty());
        EXPECT_EQ(pc - script.begin(), c.nPosAfter) << c.strScript;
    }
}

TEST(Script, ReadOpWalksEveryForm)
{
    CScript script = ScriptFromHex("00" "02abcd" "4c01ee" "4d0200f0f1" "4e01000000ff" "76" "ff");
    CScript::const_iterator pc = script.begin();
    Opcode opcode;
    std::vector<unsigned char> vch;
    // A direct push reports its length as the opcode, here 2. The final ff reads successfully as
    // OP_INVALIDOPCODE, the same value a failed read gives, so only the return value tells the two
    // apart.
    struct {
        Opcode opcode;
        std::string strData;
    } expected[] = {
        {OP_0, ""}, {static_cast<Opcode>(2), "abcd"}, {OP_PUSHDATA1, "ee"}, {OP_PUSHDATA2, "f0f1"},
        {OP_PUSHDATA4, "ff"}, {OP_DUP, ""}, {OP_INVALIDOPCODE, ""},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(script.ReadOp(pc, opcode, vch));
        EXPECT_EQ(opcode, e.opcode);
        EXPECT_EQ(Hex(vch), e.strData);
    }
    EXPECT_FALSE(script.ReadOp(pc, opcode, vch));

    // Without a data output the position still moves past the data.
    pc = script.begin() + 1;
    ASSERT_TRUE(script.ReadOp(pc, opcode));
    EXPECT_EQ(pc - script.begin(), 4);
}

TEST(Script, OpcodeNames)
{
    // Small-number opcodes are named by their value, so 0x51 is "1" and 0x4f is "-1". Direct
    // pushes 01 to 4b have no name. The argument is wider than a byte, and values from 256 up must
    // give the unknown name rather than wrap round to a valid opcode.
    struct {
        unsigned int opcode;
        const char* pszName;
    } cases[] = {
        {0x00, "0"},
        {0x01, "OP_UNKNOWN"},
        {0x4b, "OP_UNKNOWN"},
        {0x4c, "OP_PUSHDATA1"},
        {0x4d, "OP_PUSHDATA2"},
        {0x4e, "OP_PUSHDATA4"},
        {0x4f, "-1"},
        {0x50, "OP_RESERVED"},
        {0x51, "1"},
        {0x60, "16"},
        {0x61, "OP_NOP"},
        {0x6a, "OP_RETURN"},
        {0x6b, "OP_TOALTSTACK"},
        {0x7d, "OP_TUCK"},
        {0x7e, "OP_CAT"},
        {0x82, "OP_SIZE"},
        {0x83, "OP_INVERT"},
        {0x8a, "OP_RESERVED2"},
        {0x8b, "OP_1ADD"},
        {0x92, "OP_0NOTEQUAL"},
        {0x93, "OP_ADD"},
        {0x99, "OP_RSHIFT"},
        {0x9a, "OP_BOOLAND"},
        {0xa5, "OP_WITHIN"},
        {0xa6, "OP_RIPEMD160"},
        {0xab, "OP_CODESEPARATOR"},
        {0xac, "OP_CHECKSIG"},
        {0xaf, "OP_CHECKMULTISIGVERIFY"},
        {0xb0, "OP_NOP1"},
        {0xb9, "OP_NOP10"},
        {0xba, "OP_UNKNOWN"},
        {0xfa, "OP_UNKNOWN"},
        {0xfb, "OP_UNKNOWN"},
        {0xfc, "OP_UNKNOWN"},
        {0xfd, "OP_PUBKEYHASH"},
        {0xfe, "OP_PUBKEY"},
        {0xff, "OP_INVALIDOPCODE"},
        {256, "OP_UNKNOWN"},
        {300, "OP_UNKNOWN"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OpcodeName(c.opcode), c.pszName) << c.opcode;
}

TEST(Script, TextForms)
{
    // Data of up to four bytes is printed as a number and longer data as hex, which the short form
    // cuts to ten digits. 80000000 is little-endian for 128, and ff has the sign bit set over 127,
    // so -127. A truncated push prints [error] and ends the text.
    struct {
        std::string strScript;
        bool fShort;
        std::string strText;
    } cases[] = {
        {"", false, ""},
        {"00", false, "0"},
        {"52", false, "2"},
        {"4f", false, "-1"},
        {"76a914" "0102030405060708090a0b0c0d0e0f1011121314" "88ac", false,
         "OP_DUP OP_HASH160 0102030405060708090a0b0c0d0e0f1011121314 OP_EQUALVERIFY OP_CHECKSIG"},
        {"76a914" "0102030405060708090a0b0c0d0e0f1011121314" "88ac", true,
         "OP_DUP OP_HASH160 0102030405 OP_EQUALVERIFY OP_CHECKSIG"},
        {"0181" "02ff7f" "0480000000" "01ff", false, "-1 32767 128 -127"},
        {"0100" "0180" "020000", false, "0 0 0"},
        {"76" "4c", false, "OP_DUP [error]"},
        {"4d01", false, "[error]"},
        {"ba" "fd", false, "OP_UNKNOWN OP_PUBKEYHASH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptFromHex(c.strScript).ToString(c.fShort), c.strText) << c.strScript;
}

TEST(Script, StackValueText)
{
    // The limit is length, not value: five zero bytes stay hex while an empty value is "0".
    // ffffffff is the sign bit over 0x7fffffff, so -2147483647, and 80 is a negative zero that
    // prints as "0".
    struct {
        std::string strValue;
        std::string strText;
    } cases[] = {
        {"", "0"},           {"81", "-1"},        {"ff7f", "32767"},         {"80", "0"},
        {"ffffffff", "-2147483647"},              {"ffffff7f", "2147483647"},
        {"0000000000", "0000000000"},             {"0102030405", "0102030405"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StackValueToString(HexToBytes(c.strValue)), c.strText) << c.strValue;
}

TEST(Script, RemoveAllOfMatchesOnlyAtOperationBoundaries)
{
    // A match is tried only where an operation starts, but the pattern itself may span several
    // operations. In 0201ab01ab76 the first 01ab is the data of a two-byte push and stays, while
    // the second is an operation and goes. An empty pattern removes nothing.
    struct {
        std::string strScript;
        std::string strPattern;
        int nRemoved;
        std::string strAfter;
    } cases[] = {
        {"ac76ac", "", 0, "ac76ac"},
        {"ac76ac", "ac", 2, "76"},
        {"01ac", "ac", 0, "01ac"},               // only inside push data
        {"01acac", "ac", 1, "01ac"},
        {"acacac", "ac", 3, ""},                 // one removal joins the next match
        {"5152515276", "5152", 2, "76"},
        {"ab4c", "ab", 1, "4c"},                 // stops at the truncated push
        {"4cab", "ab", 0, "4cab"},
        {"0301ab76", "01ab", 0, "0301ab76"},
        {"0201ab01ab76", "01ab", 1, "0201ab76"},
        {"7601ab01abac", "01ab", 2, "76ac"},
    };
    for (const auto& c : cases) {
        CScript script = ScriptFromHex(c.strScript);
        EXPECT_EQ(script.RemoveAllOf(ScriptFromHex(c.strPattern)), c.nRemoved) << c.strScript;
        EXPECT_EQ(Hex(script), c.strAfter) << c.strScript;
    }
}

TEST(Script, MinimalPushes)
{
    // A push must use the shortest length form: 75 bytes behind 4c are refused, since the direct
    // form would do, and 76 are accepted. A single byte from 0 to 16 is refused as well, so 0110
    // fails and 0111 passes; 81, the number -1, is let through. A truncated push is never minimal.
    struct {
        std::string strScript;
        bool fMinimal;
    } cases[] = {
        {"", true},
        {"00", true},
        {"51", true},
        {"0100", false},
        {"0110", false},
        {"0111", true},
        {"0181", true},
        {"02ffff", true},
        {"4c4b" + std::string(150, 'a'), false},
        {"4c4c" + std::string(152, 'a'), true},
        {"4dff00" + std::string(510, 'a'), false},
        {"4d0001" + std::string(512, 'a'), true},
        {"4effff0000" + std::string(131070, 'a'), false},
        {"4e00000100" + std::string(131072, 'a'), true},
        {"76a9", true},
        {"764c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptFromHex(c.strScript).HasMinimalPushes(), c.fMinimal) << c.strScript.substr(0, 12);
}

TEST(Script, SignatureOperationCounts)
{
    // A single signature check counts one. A multisig check counts 20, unless the accurate mode
    // finds OP_1 to OP_16 right before it: 52ae53ae gives 2 + 3 = 5 against 40. In 0103ae the 3 is
    // pushed as data and not as OP_3, so it stays at 20.
    struct {
        std::string strScript;
        unsigned int nAccurate;
        unsigned int nInaccurate;
    } cases[] = {
        {"", 0, 0},
        {"ac", 1, 1},
        {"adac", 2, 2},
        {"53ae", 3, 20},
        {"60af", 16, 20},
        {"00ae", 20, 20},
        {"0103ae", 20, 20},
        {"ae", 20, 20},
        {"52ae53ae", 5, 40},
        {"ac02ac", 1, 1},  // the truncated push ends the count
        {"01acac", 1, 1},
    };
    for (const auto& c : cases) {
        CScript script = ScriptFromHex(c.strScript);
        EXPECT_EQ(script.CountSigOps(true), c.nAccurate) << c.strScript;
        EXPECT_EQ(script.CountSigOps(false), c.nInaccurate) << c.strScript;
    }
}

TEST(Script, ScriptHashFormAndItsSignatureOperations)
{
    const std::string strHash = "0102030405060708090a0b0c0d0e0f1011121314";
    CScript scriptHash = ScriptFromHex("a914" + strHash + "87");
    EXPECT_TRUE(scriptHash.IsScriptHashTemplate());
    // The form is matched byte for byte. Each of these four differs in one thing: a trailing byte,
    // a 19-byte hash, another final opcode, another hash opcode.
    EXPECT_FALSE(ScriptFromHex("a914" + strHash + "8700").IsScriptHashTemplate());
    EXPECT_FALSE(ScriptFromHex("a913" + strHash.substr(2) + "87").IsScriptHashTemplate());
    EXPECT_FALSE(ScriptFromHex("a914" + strHash + "88").IsScriptHashTemplate());
    EXPECT_FALSE(ScriptFromHex("a814" + strHash + "87").IsScriptHashTemplate());

    // The last push of the input script is taken as the redeem script and counted accurately,
    // whatever push form it uses. 02acac pushes two signature checks and so counts 2. An input
    // script that is empty, truncated or does more than push counts 0.
    struct {
        std::string strScriptSig;
        unsigned int nSigOps;
    } cases[] = {
        {"00" "0253ae", 3},      // redeem script: OP_3 OP_CHECKMULTISIG
        {"0253ae", 3},
        {"4c0253ae", 3},
        {"0253ae" "51", 0},      // ends with OP_1: an empty redeem script
        {"0253ae" "4f", 0},
        {"", 0},
        {"76" "0253ae", 0},      // an operation above OP_16
        {"0253", 0},             // truncated
        {"02acac", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptHash.CountScriptHashSigOps(ScriptFromHex(c.strScriptSig)), c.nSigOps) << c.strScriptSig;

    // Any other output script counts itself accurately.
    EXPECT_EQ(ScriptFromHex("52ae").CountScriptHashSigOps(ScriptFromHex("76")), 2u);
}

TEST(Script, SerializedAsAByteVector)
{
    CScript script = ScriptFromHex("76a988ac");
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << script;
    // The leading 04 is the length in bytes, as for a plain byte vector.
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()), "0476a988ac");
    // Filled beforehand to show that the read replaces the old content instead of adding to it.
    CScript read = ScriptFromHex("51");
    ss >> read;
    EXPECT_EQ(read, script);
    EXPECT_TRUE(ss.empty());
}

}  // namespace
