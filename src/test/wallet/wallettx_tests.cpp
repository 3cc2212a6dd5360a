/*
 * Checks how a CWalletTx is stored and read back, byte for byte, and how its spent flags behave.
 * RecordTx builds the object and TX_HEX spells out the same transaction by hand. Each expected
 * record is TX_HEX, the count of supporting transactions, the attribute map, then Tail. Stored and
 * Read convert between object and hex, so a test can compare the written text and then read that
 * literal text, which keeps a matching error in both directions from passing unnoticed.
 */
#include "wallet/wallettx.h"

#include "support/util.h"
#include "test/fixtures.h"
#include "test/wallet/walletfixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Repeats a hex text n times; with "44" and 32 it gives a 32-byte hash. Zero or a negative n gives
// an empty text.
std::string Rep(const std::string& strHex, int n)
{
    std::string str;
    for (int i = 0; i < n; i++)
        str += strHex;
    return str;
}

// The anchored transaction of the record tests: one input, three outputs of
// 1, 2 and 3 units, anchored at index 2 under a one-hash branch.
const std::string TX_HEX = "01000000" "002f6859" "01" + Rep("44", 32) + "00000000" "00" "ffffffff" "03"
                           "0100000000000000" "0151" "0200000000000000" "0151" "0300000000000000" "0151" "00000000" +
                           Rep("55", 32) + "01" + Rep("66", 32) + "02000000";
// What follows the map: no order entries, fReceivedAtTxTime 0,
// nReceivedTime 1500000001, fFromWallet 1, then the spent summary.
std::string Tail(const char* pszSpentSummary)
{
    // The summary is one byte in hex, "00" or "01", and ends the record.
    return std::string("00" "00000000" "012f6859" "01") + pszSpentSummary;
}

// Has to agree with TX_HEX field by field, since the tests compare the two as text. The spent
// flags, smart time, order position and attributes are left at their defaults for each test to
// set.
CWalletTx RecordTx()
{
    CWalletTx wtx;
    wtx.nVersion = 1;
    // 1500000000 is 0x59682f00, stored low byte first as "002f6859"; the received time, one second
    // later, becomes "012f6859".
    wtx.nTime = 1500000000;
    wtx.vin.push_back(CTxIn(FilledHash(0x44), 0));
    for (int64_t nValue : {1, 2, 3})
        wtx.vout.push_back(CTxOut(nValue, ScriptFromHex("51")));
    wtx.nLockTime = 0;
    wtx.hashBlock = FilledHash(0x55);
    wtx.vBranch = {FilledHash(0x66)};
    wtx.nIndexInBlock = 2;
    wtx.nReceivedTime = 1500000001;
    wtx.fFromWallet = true;
    return wtx;
}

std::string Stored(const CWalletTx& wtx, int nType = STREAM_DISK)
{
    CDataStream ss(nType, CLIENT_NUMBER);
    ss << wtx;
    return Hex(ss.str());
}

// Also expects the stream to be used up, so a record with bytes that the reader does not consume
// fails the calling test.
CWalletTx Read(const std::string& strHex)
{
    const std::vector<unsigned char> v = HexToBytes(strHex);
    CDataStream ss(v.begin(), v.end(), STREAM_DISK, CLIENT_NUMBER);
    CWalletTx wtx;
    ss >> wtx;
    EXPECT_TRUE(ss.empty());
    return wtx;
}

// Keys and values are length-prefixed: 07 and "comment", then 02 and "hi". Below, 0b counts the
// eleven letters of "fromaccount" and 00 is its empty value.
const std::string COMMENT_HI = "07636f6d6d656e74" "026869";
const std::string FROMACCOUNT_EMPTY = "0b66726f6d6163636f756e74" "00";

// The map holds four entries although only "comment" was set: "fromaccount" (empty), "n" with text
// "7" and "spent" with text "010" come from fields. They stand in key order, as a std::map keeps
// them. One spent output is enough to make the summary 01.
TEST(WalletTxRecord, DerivedAttributesAreStoredAndTakenBack)
{
    CWalletTx wtx = RecordTx();
    wtx.mapAttributes["comment"] = "hi";
    wtx.vSpentFlags = {0, 1, 0};
    wtx.nOrderPosition = 7;
    const std::string strExpected =
        TX_HEX + "00" "04" + COMMENT_HI + FROMACCOUNT_EMPTY + "016e" "0137" "057370656e74" "03303130" + Tail("01");
    EXPECT_EQ(Stored(wtx), strExpected);
    // The same for every stream type, and the object is unchanged.
    EXPECT_EQ(Stored(wtx, STREAM_HASH), strExpected);
    // Writing must not leave the derived keys in the object's own map.
    EXPECT_EQ(wtx.mapAttributes.size(), 1u);

    const CWalletTx read = Read(strExpected);
    // The casts compare the transaction part alone; the wallet fields follow one by one.
    EXPECT_EQ(static_cast<const CTransaction&>(read), static_cast<const CTransaction&>(wtx));
    EXPECT_EQ(read.hashBlock, wtx.hashBlock);
    EXPECT_EQ(read.vBranch, wtx.vBranch);
    EXPECT_EQ(read.nIndexInBlock, 2);
    EXPECT_EQ(read.vSpentFlags, (std::vector<char>{0, 1, 0}));
    EXPECT_EQ(read.nOrderPosition, 7);
    EXPECT_EQ(read.nSmartTime, 0u);
    EXPECT_EQ(read.nReceivedTime, 1500000001u);
    EXPECT_TRUE(read.fFromWallet);
    // The derived keys have gone back to their fields, so only the caller's own attribute is left.
    EXPECT_EQ(read.mapAttributes, (std::map<std::string, std::string>{{"comment", "hi"}}));
    EXPECT_EQ(read.pwallet, nullptr);
}

// With no flags set, "spent" is still written, with an empty value, and the summary is 00.
TEST(WalletTxRecord, OptionalKeysAndTheSendingAccount)
{
    CWalletTx wtx = RecordTx();
    // Above 2147483647, so a signed 32-bit conversion on either path would show up as a wrong
    // value.
    wtx.nSmartTime = 4000000000u;
    wtx.strSendingAccount = "a";
    // No "n" for position -1; "timesmart" unsigned.
    const std::string strExpected = TX_HEX + "00" "03" "0b66726f6d6163636f756e74" "0161" "057370656e74" "00"
                                    "0974696d65736d617274" "0a34303030303030303030" + Tail("00");
    EXPECT_EQ(Stored(wtx), strExpected);
    const CWalletTx read = Read(strExpected);
    EXPECT_EQ(read.nOrderPosition, -1);
    EXPECT_EQ(read.nSmartTime, 4000000000u);
    EXPECT_EQ(read.GetEffectiveTime(), 4000000000u);
    EXPECT_EQ(read.strSendingAccount, "a");
    EXPECT_TRUE(read.vSpentFlags.empty());
    EXPECT_TRUE(read.mapAttributes.empty());

    CWalletTx unsmart = RecordTx();
    // Without a smart time the received time is used.
    EXPECT_EQ(unsmart.GetEffectiveTime(), 1500000001u);
}

// Each record has two attributes but no "spent" key, so the summary byte alone decides the flags
// of all three outputs.
TEST(WalletTxRecord, MissingSpentKeyTakesTheSummaryForEveryOutput)
{
    // Only "version", which is dropped; "timesmart" cut to 32 bits.
    const std::string strMap = "02" "0974696d65736d617274" "0a34323934393637323937" "0776657273696f6e" "0131";
    for (const char* pszSummary : {"00", "01"}) {
        const CWalletTx read = Read(TX_HEX + "00" + strMap + Tail(pszSummary));
        // The second hex digit tells the two summaries "00" and "01" apart.
        const char fSpent = pszSummary[1] == '1';
        EXPECT_EQ(read.vSpentFlags, (std::vector<char>{fSpent, fSpent, fSpent})) << pszSummary;
        EXPECT_TRUE(read.mapAttributes.empty());
        // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
        EXPECT_EQ(read.nSmartTime, 1u);  // 4294967297
    }
}

TEST(WalletTxRecord, SupportingTransactionsAreStoredAnchored)
{
    CWalletTx wtx = RecordTx();
    CAnchoredTx txSupporting(RecordTx());
    // Differs from the outer transaction's index 2, so a mix-up of the two anchors would be
    // noticed.
    txSupporting.nIndexInBlock = 5;
    wtx.vSupportingTxs = {txSupporting};
    const CWalletTx read = Read(Stored(wtx));
    ASSERT_EQ(read.vSupportingTxs.size(), 1u);
    EXPECT_EQ(read.vSupportingTxs[0].nIndexInBlock, 5);
    EXPECT_EQ(read.vSupportingTxs[0].GetHash(), wtx.GetHash());
    // The count of supporting transactions comes right after the anchored transaction, at offset
    // TX_HEX.size().
    EXPECT_EQ(Stored(wtx).substr(TX_HEX.size(), 2), "01");
}

// Reads tolerate a flag vector of the wrong length, while marking and merging fit it to the three
// outputs.
TEST(WalletTxSpent, FlagsFollowTheOutputCount)
{
    CWalletTx wtx = RecordTx();
    // A longer "spent" text gives a longer vector until the first mark.
    wtx = Read(TX_HEX + "00" "02" + FROMACCOUNT_EMPTY + "057370656e74" "053130303031" + Tail("01"));
    EXPECT_EQ(wtx.vSpentFlags.size(), 5u);
    EXPECT_TRUE(wtx.IsSpent(0));
    // The text "10001" gave five flags; marking cuts them to three, {1, 0, 0}, and clears the
    // first.
    wtx.MarkUnspent(0);
    EXPECT_EQ(wtx.vSpentFlags, (std::vector<char>{0, 0, 0}));

    // Shorter than the outputs: an output without a flag counts as unspent.
    wtx.vSpentFlags = {1};
    EXPECT_TRUE(wtx.IsSpent(0));
    EXPECT_FALSE(wtx.IsSpent(2));
    // Index 3 is the first one past the three outputs.
    const std::pair<std::function<void()>, const char*> faults[] = {
        {[&] { wtx.IsSpent(3); }, "CWalletTx::IsSpent() : nOut out of range"},
        {[&] { wtx.MarkSpent(3); }, "CWalletTx::MarkSpent() : nOut out of range"},
        {[&] { wtx.MarkUnspent(3); }, "CWalletTx::MarkUnspent() : nOut out of range"},
    };
    for (const auto& fault : faults) {
        try {
            fault.first();
            ADD_FAILURE() << "no exception: " << fault.second;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), fault.second);
        }
    }
    // The refused calls must not have resized the vector either.
    EXPECT_EQ(wtx.vSpentFlags, (std::vector<char>{1}));

    wtx.vSpentFlags = {0, 0, 0};
    // The result tells whether a flag changed: output 1 becomes spent here. The next merge brings
    // nothing new, as its fourth flag has no output and is ignored.
    EXPECT_TRUE(wtx.MergeSpentFlags({0, 1}));
    EXPECT_FALSE(wtx.MergeSpentFlags({0, 1, 0, 1}));
    EXPECT_EQ(wtx.vSpentFlags, (std::vector<char>{0, 1, 0}));
}

}  // namespace
