/*
 * Pins down the byte form, hash, size, predicates, value sum and text of transactions and their
 * parts, and of the records that locate them on disk. Objects go out through SerializedHex and
 * come back through ReadHex, and the results are compared with hex written out by hand. SampleTx
 * and strTxHex describe the same transaction, so a change to one needs the same change to the
 * other. Tests that fix the clock or set a best height reset it before they end, since later tests
 * run in the same process.
 */
#include "primitives/transaction.h"

#include "crypto/hash.h"
#include "support/clock.h"
#include "support/serialize.h"
#include "support/util.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

template <typename T>
std::string SerializedHex(const T& obj, int nType = STREAM_NETWORK, int nVersion = PEER_PROTOCOL_NUMBER)
{
    CDataStream ss(nType, nVersion);
    ss << obj;
    return BytesToHex(ss.begin(), ss.end());
}

// Builds a T from hex. A reader that stops early leaves bytes in the stream, and the check on
// ss.empty() reports that together with the input. The object is returned even then, so the
// caller's own comparisons still run.
template <typename T>
T ReadHex(const std::string& strHex, int nType = STREAM_NETWORK, int nVersion = PEER_PROTOCOL_NUMBER)
{
    std::vector<unsigned char> v = HexToBytes(strHex);
    CDataStream ss(v.begin(), v.end(), nType, nVersion);
    T obj;
    ss >> obj;
    EXPECT_TRUE(ss.empty()) << strHex;
    return obj;
}

// The bytes of a transaction, written out field by field.
const std::string strTxHex =
    "01000000"                                                          // nVersion
    "78563412"                                                          // nTime
    "01"                                                                // one input
    "abababababababababababababababababababababababababababababababab"  // prevout.hash
    "05000000"                                                          // prevout.n
    "025152"                                                            // scriptSig
    "ffffffff"                                                          // nSequence
    "01"                                                                // one output
    "00e1f50500000000"                                                  // nValue: 1 coin
    "1976a9140f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f88ac"              // scriptPubKey
    "00000000";                                                         // nLockTime
// Double SHA-256 of those bytes (openssl dgst), in digest order.
const std::string strTxIdDigest = "b1efdbc1990e421019591d773f52891d98a277cdf14ff70e72c3bcbb97c26a7b";

// Numbers are stored lowest byte first: nTime 0x12345678 becomes 78563412, and 100000000, which is
// 0x05f5e100, becomes 00e1f50500000000. nVersion, nSequence and nLockTime are left to the
// constructors, so a changed default shows up as a difference in the bytes. nTime is set by hand
// because a new transaction takes it from the clock.
CTransaction SampleTx()
{
    CTransaction tx;
    tx.nTime = 0x12345678;
    tx.vin.push_back(CTxIn(FilledHash(0xab), 5, ScriptFromHex("5152")));
    tx.vout.push_back(CTxOut(100000000, ScriptFromHex("76a914" "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f" "88ac")));
    return tx;
}

TEST(Transaction, SerializedFormAndId)
{
    CTransaction tx = SampleTx();
    for (int nType : {STREAM_NETWORK, STREAM_DISK, STREAM_HASH})
        EXPECT_EQ(SerializedHex(tx, nType, nType == STREAM_DISK ? CLIENT_NUMBER : PEER_PROTOCOL_NUMBER), strTxHex);
    // Two hex digits make one byte, so the 182 digits stand for 91 bytes.
    EXPECT_EQ(tx.SerializedSize(), strTxHex.size() / 2);

    uint256 hash = tx.GetHash();
    EXPECT_EQ(BytesToHex(hash.begin(), hash.end()), strTxIdDigest);
    std::vector<unsigned char> vch = HexToBytes(strTxHex);
    EXPECT_EQ(hash, DoubleSha256(vch.begin(), vch.end()));

    CTransaction read = ReadHex<CTransaction>(strTxHex);
    EXPECT_EQ(read, tx);
    EXPECT_EQ(read.nTime, 0x12345678u);
    EXPECT_EQ(read.vin[0].prevout.n, 5u);
    EXPECT_EQ(read.vout[0].nValue, 100000000);
    EXPECT_EQ(read.GetHash(), hash);
}

TEST(Transaction, TruncatedBytesFailAtTheEndOfData)
{
    std::vector<unsigned char> vch = HexToBytes(strTxHex);
    // The cuts fall at different fields: before anything, just after nVersion, after 4 + 4 + 1 +
    // 32 + 4 = 45 bytes, where the length of scriptSig is due, and one byte short of a complete
    // nLockTime.
    for (size_t nLen : {size_t(0), size_t(4), size_t(45), vch.size() - 1}) {
        CDataStream ss(vch.begin(), vch.begin() + nLen, STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
        CTransaction tx;
        try {
            ss >> tx;
            ADD_FAILURE() << nLen;
        } catch (const std::ios_base::failure& e) {
            EXPECT_STREQ(e.what(), "CDataStream::read() : end of data");
        }
    }
}

TEST(Transaction, SizeCountsLongCompactSizes)
{
    CTransaction tx = SampleTx();
    tx.vin[0].scriptSig = CScript();
    tx.vin[0].scriptSig << std::vector<unsigned char>(300, 1);  // 303 bytes: a 3-byte length
    tx.vout.assign(253, CTxOut());                               // a 3-byte count
    // In order: nVersion, nTime and nLockTime (12), the input count (1), the input's out-point and
    // nSequence (40), its script length and script (3 + 303), the output count (3), and 253
    // outputs of an 8-byte value and a zero length. That makes 2639 bytes. 253 is the smallest
    // count that no longer fits the one-byte form.
    size_t nExpected = 12 + 1 + (40 + 3 + 303) + 3 + 253 * (8 + 1);
    EXPECT_EQ(tx.SerializedSize(), nExpected);
    EXPECT_EQ(SerializedHex(tx).size() / 2, nExpected);
}

TEST(Transaction, DefaultsAndNullForms)
{
    // The clock is fixed only while tx is constructed, so nTime shows what the constructor read.
    SetFixedTime(1400000000);
    CTransaction tx;
    SetFixedTime(0);
    EXPECT_EQ(tx.nVersion, 1);
    EXPECT_EQ(tx.nTime, 1400000000u);
    EXPECT_TRUE(tx.vin.empty() && tx.vout.empty());
    EXPECT_EQ(tx.nLockTime, 0u);
    EXPECT_EQ(tx.nPenalty, 0);

    EXPECT_EQ(SerializedHex(COutPoint()), std::string(64, '0') + "ffffffff");
    EXPECT_TRUE(COutPoint().IsNull());
    // An out-point is null only with both a zero hash and n at 0xFFFFFFFF. This one and the next
    // each meet just one of the two conditions.
    EXPECT_FALSE(COutPoint(uint256(), 0).IsNull());
    EXPECT_FALSE(COutPoint(uint256(1), 0xFFFFFFFF).IsNull());

    CTxIn txin;
    EXPECT_TRUE(txin.prevout.IsNull());
    EXPECT_TRUE(txin.IsFinal());
    EXPECT_EQ(SerializedHex(txin), std::string(64, '0') + "ffffffff" "00" "ffffffff");

    CTxOut txout;
    EXPECT_TRUE(txout.IsEmpty());
    EXPECT_EQ(SerializedHex(txout), "0000000000000000" "00");
    // A script or a value alone is enough to make an output non-empty.
    EXPECT_FALSE(CTxOut(0, ScriptFromHex("6a")).IsEmpty());
    EXPECT_FALSE(CTxOut(1, CScript()).IsEmpty());
    EXPECT_EQ(SerializedHex(CTxOut(-1, ScriptFromHex("51"))), "ffffffffffffffff" "0151");
}

TEST(Transaction, OutPointOrder)
{
    uint256 hashLow(1);                // least significant byte set
    uint256 hashHigh;
    hashHigh.begin()[31] = 1;          // most significant byte set
    // The hash decides first, so n being 9 against 0 does not matter. Hashes compare as numbers
    // with byte 31 the highest; comparing from byte 0 would put hashHigh first, as it has 0 there
    // and hashLow has 1.
    EXPECT_TRUE(COutPoint(hashLow, 9) < COutPoint(hashHigh, 0));
    EXPECT_FALSE(COutPoint(hashHigh, 0) < COutPoint(hashLow, 9));
    EXPECT_TRUE(COutPoint(hashLow, 1) < COutPoint(hashLow, 2));
    // n is unsigned: read as a signed number, 0xFFFFFFFF would be -1 and come before 2. The equal
    // pair on the next line must not be less, as ordered containers require.
    EXPECT_TRUE(COutPoint(hashLow, 2) < COutPoint(hashLow, 0xFFFFFFFF));
    EXPECT_FALSE(COutPoint(hashLow, 2) < COutPoint(hashLow, 2));
    EXPECT_EQ(COutPoint(hashLow, 2), COutPoint(hashLow, 2));
    EXPECT_NE(COutPoint(hashLow, 2), COutPoint(hashLow, 3));
}

// A coin base has exactly one input, a null one, and at least one output. A coinstake has a first
// input that is not null and at least two outputs, the first of them empty, with neither value nor
// script. The row with a null input and an empty first output has the outputs of a coinstake, but
// its input makes it a coin base.
TEST(Transaction, Classification)
{
    COutPoint prevout(FilledHash(0x11), 0);
    CTxOut outPay(5, ScriptFromHex("51"));
    CTxOut outEmpty;
    struct {
        const char* pszName;
        std::vector<bool> vNullInputs;  // one per input: its out-point is null
        std::vector<CTxOut> vout;
        bool fCoinBase;
        bool fCoinStake;
    } cases[] = {
        {"coin generation", {true}, {outPay}, true, false},
        {"null input, no outputs", {true}, {}, false, false},
        {"two inputs, the first null", {true, false}, {outPay}, false, false},
        {"coinstake", {false}, {outEmpty, outPay}, false, true},
        {"coinstake, two inputs", {false, false}, {outEmpty, outPay, outPay}, false, true},
        {"empty first output only", {false}, {outEmpty}, false, false},
        {"first output not empty", {false}, {outPay, outPay}, false, false},
        {"first output has a script", {false}, {CTxOut(0, ScriptFromHex("51")), outPay}, false, false},
        {"null input with an empty first output", {true}, {outEmpty, outPay}, true, false},
        {"no inputs", {}, {outEmpty, outPay}, false, false},
    };
    for (const auto& c : cases) {
        CTransaction tx;
        for (bool fNull : c.vNullInputs) {
            CTxIn txin;
            // A default CTxIn already has a null out-point, so only the other inputs need one set.
            if (!fNull)
                txin.prevout = prevout;
            tx.vin.push_back(txin);
        }
        tx.vout = c.vout;
        EXPECT_EQ(tx.IsCoinBase(), c.fCoinBase) << c.pszName;
        EXPECT_EQ(tx.IsCoinStake(), c.fCoinStake) << c.pszName;
    }
}

// A lock time of 0 is final. Otherwise a value below 500000000 is compared with the height and any
// other with the time, and the lock must be strictly lower: 100 passes at height 101, while
// 499999999 fails at height 499999999 whatever the time. Where that fails, the transaction is
// still final if every input has nSequence 0xFFFFFFFF.
TEST(Transaction, Finality)
{
    struct {
        uint32_t nLockTime;
        int nHeight;
        int64_t nTime;
        bool fInputsFinal;
        bool fFinal;
    } cases[] = {
        {0, 0, 1, false, true},
        {499999999, 500000000, 1, false, true},          // a height
        {499999999, 499999999, 2000000000, false, false},
        {499999999, 499999999, 2000000000, true, true},  // final inputs decide
        {100, 101, 1, false, true},
        {100, 50, 2000000000, false, false},
        {500000000, 0, 500000001, false, true},          // a time
        {500000000, 2000000000, 500000000, false, false},
        {500000000, 2000000000, 500000000, true, true},
        {0xFFFFFFFF, 0, 0x7FFFFFFFFFFF, false, true},    // compared as a signed 64-bit number
    };
    for (const auto& c : cases) {
        CTransaction tx;
        tx.nLockTime = c.nLockTime;
        tx.vin.push_back(CTxIn(FilledHash(1), 0, CScript(), 0xFFFFFFFF));
        // The first input is final in each row, so the second one decides: a single input with
        // another nSequence, here 7, keeps the lock in force.
        tx.vin.push_back(CTxIn(FilledHash(2), 0, CScript(), c.fInputsFinal ? 0xFFFFFFFF : 7));
        EXPECT_EQ(tx.IsFinal(c.nHeight, c.nTime), c.fFinal) << c.nLockTime << " " << c.nHeight << " " << c.nTime;
    }

    // A height of 0 is the best chain's height, where one is given.
    {
        CTransaction tx;
        tx.nLockTime = 100;
        tx.vin.push_back(CTxIn(FilledHash(1), 0, CScript(), 1));
        EXPECT_FALSE(tx.IsFinal(0, 1));
        const int32_t nBest = 101;
        SetBestHeightSource(&nBest);
        EXPECT_TRUE(tx.IsFinal(0, 1));
        // A height other than 0 is used as given: 100 < 100 fails, although the best height of 101
        // would pass.
        EXPECT_FALSE(tx.IsFinal(100, 1));
        // The source points to a local of this block, so it is withdrawn before nBest goes out of
        // scope.
        SetBestHeightSource(nullptr);
        EXPECT_FALSE(tx.IsFinal(0, 1));
    }

    // A block time of 0 is the network time.
    CTransaction tx;
    tx.nLockTime = 600000000;
    tx.vin.push_back(CTxIn(FilledHash(1), 0, CScript(), 1));
    SetFixedTime(600000001);
    // This lock is too large to be a height, so only the time counts. One second past the lock is
    // final, the same second is not.
    EXPECT_TRUE(tx.IsFinal(0));
    SetFixedTime(600000000);
    EXPECT_FALSE(tx.IsFinal(0));
    SetFixedTime(0);
}

// Each output must lie between 0 and MAX_MONEY, and so must the total; both limits are allowed.
// {5, -1} adds up to 4, which is in range, so that row shows that a negative value is refused on
// its own account.
TEST(Transaction, ValueSum)
{
    struct {
        std::vector<int64_t> vValues;
        int64_t nSum;  // -1: throws
    } cases[] = {
        {{}, 0},
        {{1, 2, 3}, 6},
        {{MAX_MONEY}, MAX_MONEY},
        {{MAX_MONEY - 1, 1}, MAX_MONEY},
        {{MAX_MONEY, 1}, -1},
        {{MAX_MONEY + 1}, -1},
        {{5, -1}, -1},
        {{0, 0}, 0},
    };
    for (const auto& c : cases) {
        CTransaction tx;
        for (int64_t n : c.vValues)
            tx.vout.push_back(CTxOut(n, CScript()));
        // No valid sum is negative, so -1 can mark the rows that must throw. For those, returning
        // at all is the failure.
        if (c.nSum >= 0) {
            EXPECT_EQ(tx.GetValueOut(), c.nSum);
            continue;
        }
        try {
            tx.GetValueOut();
            ADD_FAILURE() << c.vValues.size();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CTransaction::GetValueOut() : value out of range");
        }
    }
}

TEST(Transaction, PenaltyIsNeitherHashedNorCompared)
{
    CTransaction a = SampleTx();
    CTransaction b = a;
    // nPenalty is not part of the byte form, and the hash is taken over those bytes, so copies
    // that differ only here share one id.
    b.nPenalty = 100;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHash(), b.GetHash());
    EXPECT_EQ(SerializedHex(a), SerializedHex(b));

    b.vin[0].nSequence = 0;
    EXPECT_NE(a, b);
    // Each change starts from a new copy of a, so the inequality comes from that one change and
    // not from the one before.
    b = a;
    b.vout.push_back(CTxOut());
    EXPECT_NE(a, b);
    b = a;
    b.nTime++;
    EXPECT_NE(a, b);
    EXPECT_NE(a.GetHash(), b.GetHash());
}

TEST(Transaction, TextForms)
{
    uint256 hash;
    for (int i = 0; i < 32; i++)
        hash.begin()[i] = static_cast<unsigned char>(i);
    // The highest byte is printed first and the text stops after five bytes: 1f down to 1b.
    EXPECT_EQ(COutPoint(hash, 7).ToString(), "COutPoint(1f1e1d1c1b, 7)");

    CTxIn coinbase;
    coinbase.scriptSig = ScriptFromHex("0456");
    EXPECT_EQ(coinbase.ToString(), "CTxIn(COutPoint(0000000000, 4294967295), coinbase 0456)");

    // The script text is cut to 24 characters, 12 of the 72 pushed bytes. nSequence is printed
    // here because it is 5; the next line leaves it at its default and shows none.
    CTxIn txin(hash, 7, CScript() << std::vector<unsigned char>(72, 0x30), 5);
    EXPECT_EQ(txin.ToString(), "CTxIn(COutPoint(1f1e1d1c1b, 7), scriptSig=303030303030303030303030, nSequence=5)");
    EXPECT_EQ(CTxIn(hash, 0, ScriptFromHex("5152")).ToString(), "CTxIn(COutPoint(1f1e1d1c1b, 0), scriptSig=1 2)");

    EXPECT_EQ(CTxOut().ToString(), "CTxOut(empty)");
    // A five-byte script gives the error text, and so does a value without a script, while the
    // seven-byte script below is printed in full.
    EXPECT_EQ(CTxOut(0, ScriptFromHex("0102030405")).ToString(), "CTxOut(error)");
    EXPECT_EQ(CTxOut(5, CScript()).ToString(), "CTxOut(error)");
    EXPECT_EQ(CTxOut(150000000, ScriptFromHex("51515151515151")).ToString(),
              "CTxOut(nValue=1.50, scriptPubKey=1 1 1 1 1 1 1)");

    const std::string strOutput =
        "CTxOut(nValue=1.00, scriptPubKey=OP_DUP OP_HASH160 0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f "
        "OP_EQUALVERIFY OP_CHECKSIG)";
    // The short hash is the last five bytes of strTxIdDigest in reverse order, bb97c26a7b giving
    // 7b6ac297bb, and nTime 0x12345678 is printed in decimal.
    EXPECT_EQ(SampleTx().ToString(),
              "CTransaction(hash=7b6ac297bb, nTime=305419896, ver=1, vin.size=1, vout.size=1, nLockTime=0)\n"
              "    CTxIn(COutPoint(ababababab, 5), scriptSig=1 2)\n"
              "    " + strOutput + "\n");

    CTransaction tx = SampleTx();
    // With one input and one output, a null out-point is all it takes to become a coin base.
    // Further down, an empty output put before the payment makes the sample a coinstake.
    tx.vin[0].prevout.SetNull();
    EXPECT_EQ(tx.ToString().substr(0, 14), "Coinbase(hash=");
    tx = SampleTx();
    tx.vout.insert(tx.vout.begin(), CTxOut());
    EXPECT_EQ(tx.ToString().substr(0, 15), "Coinstake(hash=");
}

TEST(Transaction, DiskPositionAndIndexEntry)
{
    CDiskTxPos pos(1, 2, 3);
    EXPECT_EQ(SerializedHex(pos, STREAM_DISK, CLIENT_NUMBER), "010000000200000003000000");
    EXPECT_EQ(ReadHex<CDiskTxPos>("010000000200000003000000", STREAM_DISK, CLIENT_NUMBER), pos);
    EXPECT_EQ(pos.ToString(), "(nFile=1, nBlockPos=2, nTxPos=3)");

    CDiskTxPos posNull;
    EXPECT_TRUE(posNull.IsNull());
    EXPECT_EQ(SerializedHex(posNull, STREAM_DISK, CLIENT_NUMBER), "ffffffff0000000000000000");
    EXPECT_EQ(posNull.ToString(), "(nFile=4294967295, nBlockPos=0, nTxPos=0)");
    EXPECT_FALSE(CDiskTxPos(1, 1, 1).IsNull());
    // Only nFile decides whether a position is null; 5 and 6 in the other two fields change
    // nothing.
    EXPECT_TRUE(CDiskTxPos(0xFFFFFFFF, 5, 6).IsNull());

    // The second argument sets the size of vSpent, whose positions start out null. Filling just
    // the second one makes their order visible in the bytes.
    CTxIndexEntry entry(CDiskTxPos(2, 0x100, 0x1234), 2);
    ASSERT_EQ(entry.vSpent.size(), 2u);
    EXPECT_TRUE(entry.vSpent[0].IsNull() && entry.vSpent[1].IsNull());
    entry.vSpent[1] = CDiskTxPos(1, 1, 1);

    const std::string strBody = "02000000" "00010000" "34120000"
                                "02" "ffffffff0000000000000000" "010000000100000001000000";
    EXPECT_EQ(SerializedHex(entry, STREAM_DISK, CLIENT_NUMBER), "40420f00" + strBody);
    // The disk form puts four version bytes before the body, and the hash form leaves them out.
    // The body is the 12-byte position, a count, and 12 bytes for each entry of vSpent.
    EXPECT_EQ(SerializedHex(entry, STREAM_HASH, 0), strBody);

    // The version read is ignored.
    for (const char* pszVersion : {"40420f00", "05000000"}) {
        CTxIndexEntry read = ReadHex<CTxIndexEntry>(pszVersion + strBody, STREAM_DISK, CLIENT_NUMBER);
        EXPECT_EQ(read.pos, entry.pos);
        EXPECT_EQ(read.vSpent, entry.vSpent);
    }
    // Here the stream begins with the position itself. A reader that expected a version would be
    // four bytes off from the start.
    CTxIndexEntry read = ReadHex<CTxIndexEntry>(strBody, STREAM_HASH, 0);
    EXPECT_EQ(read.vSpent, entry.vSpent);
}

}  // namespace
