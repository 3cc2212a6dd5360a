/*
 * Checks the byte layout of account ledger entries and how the wallet database numbers, lists and
 * sums them. The layout tests turn entries into hex and back and compare them with hand-built
 * values, so a change of the disk format shows up as a differing string. The database tests write
 * entries through CWalletDB and read them back by account name, "*" taking in all accounts. The
 * write counter and the last entry number live outside the database object, so a test compares a
 * difference or sets its own start.
 */
#include "wallet/accountentry.h"

#include "primitives/transaction.h"
#include "support/util.h"
#include "test/wallet/walletfixture.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The stored value of an entry with amount 0, time 0, no counterpart and
// the given stored comment (hex, with its length byte).
std::string StoredValue(const std::string& strCommentHex)
{
    // The leading four bytes are the version, which the hashing test below finds left out; the
    // account name is not part of the value at all.
    return "40420f00" "0000000000000000" "0000000000000000" "00" + strCommentHex;
}

std::string Stored(const CAccountLedgerEntry& entry)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << entry;
    return Hex(ss.str());
}

CAccountLedgerEntry Read(const std::string& strHex)
{
    // Nothing may be left in the stream after the entry: extras belong inside the comment's
    // counted length, not behind it.
    const std::vector<unsigned char> v = HexToBytes(strHex);
    CDataStream ss(v.begin(), v.end(), STREAM_DISK, CLIENT_NUMBER);
    CAccountLedgerEntry entry;
    ss >> entry;
    EXPECT_TRUE(ss.empty());
    return entry;
}

CAccountLedgerEntry Entry(const std::string& strAccount, int64_t nAmount)
{
    CAccountLedgerEntry entry;
    entry.strAccountName = strAccount;
    entry.nAmount = nAmount;
    return entry;
}

TEST(AccountEntry, OrderPositionTravelsBehindANulInTheComment)
{
    CAccountLedgerEntry entry;
    entry.strMemo = "abc";
    entry.nOrderPosition = 7;
    // The length 09 covers "abc" (3 bytes), the NUL (1), the pair count 01 (1), "n" with its
    // length (2) and "7" with its length (2).
    EXPECT_EQ(Stored(entry), StoredValue("09616263000101" "6e0137"));
    // Writing left the entry as it was.
    EXPECT_EQ(entry.strMemo, "abc");
    EXPECT_TRUE(entry.mapExtra.empty());

    // Reading undoes the packing: the comment is cut at the NUL, and "n" moves into nOrderPosition
    // instead of staying in mapExtra.
    const CAccountLedgerEntry read = Read(StoredValue("09616263000101" "6e0137"));
    EXPECT_EQ(read.strMemo, "abc");
    EXPECT_EQ(read.nOrderPosition, 7);
    EXPECT_TRUE(read.mapExtra.empty());
    EXPECT_TRUE(read.vchTrailingExtra.empty());

    // A position of -1 means none: with no other extras either, even the NUL is left out and the
    // plain comment is stored.
    entry.nOrderPosition = -1;
    EXPECT_EQ(Stored(entry), StoredValue("03616263"));
    EXPECT_EQ(Read(StoredValue("03616263")).nOrderPosition, -1);
}

TEST(AccountEntry, OtherExtrasAndTrailingBytesAreKept)
{
    // "x", NUL, the map {"a": "b", "n": "-3"}, then the bytes 7a 7a.
    const std::string strValue = StoredValue("0e" "78" "00" "02" "0161" "0162" "016e" "022d33" "7a7a");
    // The length 0e is 14: 1 for "x", 1 for the NUL, 1 for the count, 4 for the first pair, 5 for
    // the second and 2 trailing bytes. Writing must put "n" back in its sorted place after "a" to
    // give the same bytes again.
    const CAccountLedgerEntry read = Read(strValue);
    EXPECT_EQ(read.strMemo, "x");
    EXPECT_EQ(read.nOrderPosition, -3);
    EXPECT_EQ(read.mapExtra, (std::map<std::string, std::string>{{"a", "b"}}));
    EXPECT_EQ(std::string(read.vchTrailingExtra.begin(), read.vchTrailingExtra.end()), "zz");
    EXPECT_EQ(Stored(read), strValue);

    // Trailing bytes alone still bring the NUL and an empty map.
    CAccountLedgerEntry entry;
    entry.strMemo = "x";
    entry.vchTrailingExtra = {'z'};
    EXPECT_EQ(Stored(entry), StoredValue("04" "78" "00" "00" "7a"));
}

TEST(AccountEntry, BadBytesAfterTheNulFailTheRead)
{
    // The map announces a pair that is not there.
    const std::vector<unsigned char> v = HexToBytes(StoredValue("0378" "00" "01"));
    // The comment itself is complete, 3 bytes as its length says, so the failure has to come from
    // parsing what follows the NUL, and it must reach the caller.
    CDataStream ss(v.begin(), v.end(), STREAM_DISK, CLIENT_NUMBER);
    CAccountLedgerEntry entry;
    EXPECT_THROW(ss >> entry, std::ios_base::failure);
}

TEST(AccountEntry, HashingLeavesTheVersionOut)
{
    CAccountLedgerEntry entry;
    entry.nAmount = 1;
    CDataStream ss(STREAM_HASH, CLIENT_NUMBER);
    ss << entry;
    // Amount 1 in little-endian order, time 0, then the zero lengths of the empty counterpart and
    // the empty comment.
    EXPECT_EQ(Hex(ss.str()), "0100000000000000" "0000000000000000" "00" "00");
}

TEST(AccountEntry, ListingAndSummingFollowTheKeyOrder)
{
    CWalletDB db(FreshWalletFile(), "cr+");
    const uint32_t nCountBefore = walletWriteCount;
    ASSERT_TRUE(db.WriteAccountLedgerEntry(1, Entry("", 10)));
    ASSERT_TRUE(db.WriteAccountLedgerEntry(256, Entry("", 20)));
    ASSERT_TRUE(db.WriteAccountLedgerEntry(2, Entry("bb", -5)));
    ASSERT_TRUE(db.WriteAccountLedgerEntry(3, Entry("c", 7)));
    ASSERT_TRUE(db.WriteName("QvAddr", "c"));  // a record after the entries
    // Five records were written but only the name counts; ledger entries leave the counter alone.
    EXPECT_EQ(walletWriteCount - nCountBefore, 1u);

    std::vector<CAccountLedgerEntry> entries;
    db.ListAccountCreditDebit("", entries);
    ASSERT_EQ(entries.size(), 2u);
    // Entry 256 (00 01 ...) comes before entry 1 (01 00 ...).
    EXPECT_EQ(entries[0].nEntryNumber, 256u);
    EXPECT_EQ(entries[1].nEntryNumber, 1u);
    EXPECT_EQ(entries[0].strAccountName, "");

    entries.clear();
    // The scan over all accounts has to stop at the name record instead of taking it for an entry.
    // The names come from the record keys, as the stored values hold none.
    db.ListAccountCreditDebit("*", entries);
    std::vector<std::string> vNames;
    for (const CAccountLedgerEntry& entry : entries)
        vNames.push_back(entry.strAccountName);
    // Names by length first, then by their bytes.
    EXPECT_EQ(vNames, (std::vector<std::string>{"", "", "c", "bb"}));

    EXPECT_EQ(db.SumAccountCreditDebit(""), 30);
    EXPECT_EQ(db.SumAccountCreditDebit("bb"), -5);
    EXPECT_EQ(db.SumAccountCreditDebit("none"), 0);
    // 10 + 20 - 5 + 7; an account without entries, as above, sums to 0 rather than failing.
    EXPECT_EQ(db.SumAccountCreditDebit("*"), 32);
}

TEST(AccountEntry, NumberingWriteCountsOnFromTheLastNumber)
{
    CWalletDB db(FreshWalletFile(), "cr+");
    // The counter is raised before it is used, so the first entry gets 42 and the counter ends on
    // the last number given out.
    lastAccountEntryNumber = 41;
    ASSERT_TRUE(db.WriteAccountLedgerEntry(Entry("a", 1)));
    ASSERT_TRUE(db.WriteAccountLedgerEntry(Entry("a", 2)));
    EXPECT_EQ(lastAccountEntryNumber, 43u);
    std::vector<CAccountLedgerEntry> entries;
    db.ListAccountCreditDebit("a", entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].nEntryNumber, 42u);
    EXPECT_EQ(entries[1].nEntryNumber, 43u);
}

// An entry whose stored comment does not read fails the listing, which
// leaves no cursor behind: a later write to its page would wait for ever.
TEST(AccountEntry, AnEntryThatDoesNotReadFailsTheListingAndLeavesNoCursor)
{
    const std::string strFile = FreshWalletFile();
    CWalletDB db(strFile, "cr+");
    ASSERT_TRUE(db.WriteAccountLedgerEntry(1, Entry("", 10)));
    PutUnreadableAccountEntry(strFile, 2);
    // Taken with db already open, so that only locks left over from the calls below make a
    // difference.
    const uint32_t nLocksBefore = HeldDbLocks();
    for (const char* pszAccount : {"", "*"}) {
        std::vector<CAccountLedgerEntry> entries;
        EXPECT_THROW(db.ListAccountCreditDebit(pszAccount, entries), std::ios_base::failure) << pszAccount;
        // ASSERT, not EXPECT: with a lock left behind, the test must end here, before the write at
        // its end could hang.
        ASSERT_EQ(HeldDbLocks(), nLocksBefore) << pszAccount;
        EXPECT_THROW(db.SumAccountCreditDebit(pszAccount), std::ios_base::failure) << pszAccount;
        ASSERT_EQ(HeldDbLocks(), nLocksBefore) << pszAccount;
    }
    EXPECT_TRUE(CWalletDB(strFile).WriteAccountLedgerEntry(1, Entry("", 1)));
}

TEST(AccountEntry, SumsOutOfRangeThrow)
{
    // The first two amounts are out of range alone; the next two pairs are in range singly but
    // pass the limit by 1 when added. In the last pair the plain sum would not even fit an
    // int64_t, and the same exception is expected.
    const std::vector<std::vector<int64_t>> cases = {
        {MAX_MONEY + 1},
        {-MAX_MONEY - 1},
        {MAX_MONEY, 1},
        {-MAX_MONEY, -1},
        {INT64_MAX, INT64_MAX},
    };
    for (const std::vector<int64_t>& vAmounts : cases) {
        CWalletDB db(FreshWalletFile(), "cr+");
        for (size_t i = 0; i < vAmounts.size(); i++)
            ASSERT_TRUE(db.WriteAccountLedgerEntry(i + 1, Entry("a", vAmounts[i])));
        // Caught by hand so that the exact message can be compared as well as the type.
        try {
            db.SumAccountCreditDebit("a");
            ADD_FAILURE() << "no exception for " << vAmounts[0];
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CWalletDB::SumAccountCreditDebit() : value out of range");
        }
    }
    // The limits themselves are allowed: the total stands at MAX_MONEY after entry 1 and returns
    // to 0 with entry 2.
    CWalletDB db(FreshWalletFile(), "cr+");
    ASSERT_TRUE(db.WriteAccountLedgerEntry(1, Entry("a", MAX_MONEY)));
    ASSERT_TRUE(db.WriteAccountLedgerEntry(2, Entry("a", -MAX_MONEY)));
    EXPECT_EQ(db.SumAccountCreditDebit("a"), 0);
}

}  // namespace
