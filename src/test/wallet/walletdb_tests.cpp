/*
 * Pins down how CWalletDB lays out records on disk and how its writers, readers and erasers
 * behave. The tests that need a file open a fresh one with "cr+", call the database methods and
 * compare the raw contents, read back as a map of hex keys to hex values, with the bytes expected.
 * Such a comparison covers the whole file, so a stray record fails it as surely as a wrong one.
 * walletWriteCount and dbEnv are shared by the whole process: the tests compare the counter's
 * growth, not its value, and the one that changes an environment flag sets it back. The last tests
 * hold the records against Berkeley DB's own dump tool and check how order positions turn into
 * text and back.
 */
#include "wallet/walletdb.h"

#include "chain/blockindex.h"
#include "common/datadir.h"
#include "crypto/crypter.h"
#include "test/fixtures.h"
#include "test/wallet/walletfixture.h"
#include "test/xcheck.h"
#include "wallet/accountentry.h"
#include "wallet/orderpos.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Opening a new file with "cr+" already writes this record, so every full comparison has to
// include it. The value has the same four bytes as the int32_t 1000000 in the "incoming address
// marker" case.
const std::string VERSION_KEY = "0776657273696f6e";
const std::string VERSION_VALUE = "40420f00";
// A 33-byte public key (02, then 0x11 bytes) and its stored form.
const std::string PUB = "21" "02" "1111111111111111111111111111111111111111111111111111111111111111";

// PUB starts with the length byte 21 (33 in hex) of the stored form. The constructor takes the
// bare key, so the first two hex digits are cut off.
CPublicKey TestPubKey() { return CPublicKey(HexToBytes(PUB.substr(2))); }

// The hex text repeated n times.
std::string Rep(const std::string& strHex, int n)
{
    std::string str;
    for (int i = 0; i < n; i++)
        str += strHex;
    return str;
}

// With all bytes equal, the expected hex is one digit run whatever the byte order: 0x22 gives
// forty '2' digits for the 20 bytes.
CScriptID FilledScriptId(unsigned char c)
{
    CScriptID id;
    for (unsigned char& b : id)
        b = c;
    return id;
}

struct RecordCase {
    const char* pszName;
    std::function<bool(CWalletDB&)> write;
    HexRecords mapExpected;  // besides "version"
    // By how much the call must raise walletWriteCount. It counts calls, not records: writing a
    // key leaves two records and counts 1, while the minimum version, an account and an accounting
    // entry count 0.
    uint32_t nCounted;
};

// The records every writer makes, laid out byte by byte.
TEST(WalletFileRecords, EveryKindHasItsByteLayoutAndCounting)
{
    // In these layouts a text or byte vector follows its length, and integers are little-endian at
    // fixed width. Pool number 256 becomes 0001000000000000, and order position 300 (0x12c)
    // becomes 2c01000000000000.
    const std::vector<RecordCase> cases = {
        {"name", [](CWalletDB& db) { return db.WriteName("QvAddr", "Savings"); },
         {{"046e616d65" "06517641646472", "07536176696e6773"}}, 1},
        {"key with its metadata",
         [](CWalletDB& db) {
             const std::vector<unsigned char> v = HexToBytes("30020101");
             // The time 1500000000 is 0x59682f00, hence 002f6859 and four zero bytes in the
             // metadata, after that record's own 01000000. The key value is the four private key
             // bytes behind their length 04.
             return db.WriteKey(TestPubKey(), CPrivKey(v.begin(), v.end()), CKeyMetaRecord(1500000000));
         },
         {{"076b65796d657461" + PUB, "01000000" "002f685900000000"}, {"036b6579" + PUB, "0430020101"}}, 1},
        {"sealed key with its metadata",
         [](CWalletDB& db) { return db.WriteCryptedKey(TestPubKey(), HexToBytes("aabbcc"), CKeyMetaRecord()); },
         {{"076b65796d657461" + PUB, "01000000" "0000000000000000"}, {"04636b6579" + PUB, "03aabbcc"}}, 1},
        {"master key",
         [](CWalletDB& db) {
             // The id 7 is part of the key, as four bytes. In the value each vector carries its
             // length (02 and 08), the derivation method is stored as 0, and 25000 is 0x61a8, so
             // a8610000.
             CMasterKey masterKey;
             masterKey.vchCryptedKey = HexToBytes("0102");
             masterKey.vchSalt = HexToBytes("030405060708090a");
             masterKey.nDerivationMethod = KEY_DERIVATION_SHA512;
             masterKey.nDeriveIterations = 25000;
             return db.WriteMasterKey(7, masterKey);
         },
         {{"046d6b6579" "07000000", "020102" "08030405060708090a" "00000000" "a8610000" "00"}}, 1},
        {"redeem script",
         [](CWalletDB& db) {
             return db.WriteCScript(FilledScriptId(0x22), ScriptFromHex("51"));
         },
         {{"0763736372697074" + std::string(40, '2'), "0151"}}, 1},
        {"default key", [](CWalletDB& db) { return db.WriteDefaultKey(TestPubKey()); },
         {{"0a64656661756c746b6579", PUB}}, 1},
        {"pool", [](CWalletDB& db) { return db.WritePool(256, CKeyPoolEntry(1500000000, TestPubKey())); },
         {{"04706f6f6c" "0001000000000000", "40420f00" "002f685900000000" + PUB}}, 1},
        {"next order position", [](CWalletDB& db) { return db.WriteOrderPosNext(300); },
         {{"0c6f72646572706f736e657874", "2c01000000000000"}}, 1},
        {"best block",
         [](CWalletDB& db) {
             CChainLocator locator;
             // Two different hashes show that their order is kept; the 02 before them is their
             // count.
             locator.vHave = {FilledHash(0x33), FilledHash(0x34)};
             return db.WriteBestBlock(locator);
         },
         {{"0962657374626c6f636b", "40420f00" "02" + Rep("33", 32) + Rep("34", 32)}}, 1},
        {"minimum version", [](CWalletDB& db) { return db.WriteMinVersion(60000); },
         {{"0a6d696e76657273696f6e", "60ea0000"}}, 0},
        {"incoming address marker", [](CWalletDB& db) { return db.WriteSetting("addrIncoming", int32_t(1000000)); },
         {{"0773657474696e67" "0c61646472496e636f6d696e67", "40420f00"}}, 1},
        {"account",
         [](CWalletDB& db) {
             CAccountRecord account;
             account.vchPubKey = TestPubKey();
             return db.WriteAccount("Savings", account);
         },
         {{"03616363" "07536176696e6773", "40420f00" + PUB}}, 0},
        {"accounting entry",
         [](CWalletDB& db) {
             // The amount -250 is stored in two's complement as 06ffffffffffffff. The order
             // position has no field of its own: it travels inside the memo text, behind a zero
             // byte, as a map of one entry from "n" to "7". That makes the memo 9 bytes long: abc,
             // 00, 01, 01 6e, 01 37.
             CAccountLedgerEntry entry;
             entry.nAmount = -250;
             entry.nEntryTime = 1500000000;
             entry.strCounterpartAccount = "b";
             entry.strMemo = "abc";
             entry.nOrderPosition = 7;
             return db.WriteAccountLedgerEntry(5, entry);
         },
         {{"076163656e747279" "00" "0500000000000000",
           "40420f00" "06ffffffffffffff" "002f685900000000" "0162" "09616263000101" "6e0137"}},
         0},
    };
    for (const RecordCase& test : cases) {
        SCOPED_TRACE(test.pszName);
        CWalletDB db(FreshWalletFile(), "cr+");
        // Taken after the file is opened, so that what opening writes does not count towards the
        // case.
        const uint32_t nCountBefore = walletWriteCount;
        EXPECT_TRUE(test.write(db));
        EXPECT_EQ(walletWriteCount - nCountBefore, test.nCounted);
        HexRecords mapExpected = test.mapExpected;
        mapExpected[VERSION_KEY] = VERSION_VALUE;
        EXPECT_EQ(ReadHexRecords(db), mapExpected);
    }
}

TEST(WalletFileRecords, ErasesCountAndSucceedWithoutARecord)
{
    CWalletDB db(FreshWalletFile(), "cr+");
    // None of these records exists in the new file. Erasing must still succeed, and it counts as a
    // write all the same.
    const std::vector<std::function<bool()>> erases = {
        [&] { return db.EraseName("QvAddr"); },
        [&] { return db.EraseTx(FilledHash(1)); },
        [&] { return db.ErasePool(1); },
        [&] { return db.EraseSetting("addrIncoming"); },
    };
    for (const auto& erase : erases) {
        const uint32_t nCountBefore = walletWriteCount;
        EXPECT_TRUE(erase());
        EXPECT_EQ(walletWriteCount - nCountBefore, 1u);
    }
    ASSERT_TRUE(db.WriteName("QvAddr", "Savings"));
    EXPECT_TRUE(db.EraseName("QvAddr"));
    EXPECT_EQ(ReadHexRecords(db), (HexRecords{{VERSION_KEY, VERSION_VALUE}}));
}

TEST(WalletFileRecords, ReadsGiveBackWhatWasWritten)
{
    CWalletDB db(FreshWalletFile(), "cr+");
    ASSERT_TRUE(db.WritePool(3, CKeyPoolEntry(1500000000, TestPubKey())));
    CKeyPoolEntry pool;
    ASSERT_TRUE(db.ReadPool(3, pool));
    EXPECT_EQ(pool.nTime, 1500000000);
    EXPECT_EQ(pool.vchPubKey, TestPubKey());
    EXPECT_FALSE(db.ReadPool(4, pool));

    CAccountRecord account;
    account.vchPubKey = TestPubKey();
    ASSERT_TRUE(db.WriteAccount("Savings", account));
    CAccountRecord accountRead;
    ASSERT_TRUE(db.ReadAccount("Savings", accountRead));
    EXPECT_EQ(accountRead.vchPubKey, TestPubKey());
    // An absent account leaves an empty key behind.
    EXPECT_FALSE(db.ReadAccount("Other", accountRead));
    // accountRead still held the key of "Savings" from the read before, so an invalid key here
    // shows that the failed read cleared it.
    EXPECT_FALSE(accountRead.vchPubKey.IsValid());
}

TEST(WalletFileRecords, KeysAreNeverReplacedButTheirMetadataIs)
{
    CWalletDB db(FreshWalletFile(), "cr+");
    const std::vector<unsigned char> v1 = HexToBytes("300101"), v2 = HexToBytes("300102");
    ASSERT_TRUE(db.WriteKey(TestPubKey(), CPrivKey(v1.begin(), v1.end()), CKeyMetaRecord(1)));
    // The refused call is not without effect: it returns false and keeps the first private key,
    // yet the metadata now carries time 2 from this second call.
    EXPECT_FALSE(db.WriteKey(TestPubKey(), CPrivKey(v2.begin(), v2.end()), CKeyMetaRecord(2)));
    HexRecords mapRecords = ReadHexRecords(db);
    EXPECT_EQ(mapRecords["036b6579" + PUB], "03300101");
    EXPECT_EQ(mapRecords["076b65796d657461" + PUB], "01000000" "0200000000000000");

    ASSERT_TRUE(db.WriteCScript(CScriptID(), ScriptFromHex("51")));
    EXPECT_FALSE(db.WriteCScript(CScriptID(), ScriptFromHex("52")));
    // A default script id is all zero bytes, hence forty '0' digits in the key.
    EXPECT_EQ(ReadHexRecords(db)["0763736372697074" + std::string(40, '0')], "0151");
}

TEST(WalletFileRecords, SealingAKeyLeavesNoPlainRecordOfIt)
{
    CWalletDB db(FreshWalletFile(), "cr+");
    const std::vector<unsigned char> v = HexToBytes("300101");
    ASSERT_TRUE(db.WriteKey(TestPubKey(), CPrivKey(v.begin(), v.end()), CKeyMetaRecord(1)));
    CWalletKey oldKey;
    // A second plain form of the same key, put in through the generic Write. Sealing has to remove
    // both "key" and "wkey", or the secret would stay readable under the other type.
    ASSERT_TRUE(db.Write(std::make_pair(std::string("wkey"), TestPubKey()), oldKey));

    const uint32_t nCountBefore = walletWriteCount;
    EXPECT_TRUE(db.WriteCryptedKey(TestPubKey(), HexToBytes("aabbcc"), CKeyMetaRecord(2)));
    // One sealing writes two records and erases two, but counts once.
    EXPECT_EQ(walletWriteCount - nCountBefore, 1u);
    EXPECT_EQ(ReadHexRecords(db), (HexRecords{{VERSION_KEY, VERSION_VALUE},
                                              {"04636b6579" + PUB, "03aabbcc"},
                                              {"076b65796d657461" + PUB, "01000000" "0200000000000000"}}));
    // A key sealed before stays as it was.
    EXPECT_FALSE(db.WriteCryptedKey(TestPubKey(), HexToBytes("ddeeff"), CKeyMetaRecord(3)));
    EXPECT_EQ(ReadHexRecords(db)["04636b6579" + PUB], "03aabbcc");
}

// A public key 02, 31 bytes c, then n.
CPublicKey NumberedPubKey(unsigned char c, unsigned char n)
{
    std::vector<unsigned char> v(33, c);
    v[0] = 0x02;
    v[32] = n;
    return CPublicKey(v);
}

// Sealing writes the "ckey" record before it erases the plain one. When the erase fails, the call
// must return false although the sealed record is in place, or a caller would believe the plain
// key gone. The failure is provoked with a lock: Berkeley DB locks whole pages, so a transaction
// that changes the neighbouring record also blocks the target's.
TEST(WalletFileRecords, SealingFailsWhenThePlainKeyCannotBeErased)
{
    const std::string strFile = FreshWalletFile();
    const std::vector<unsigned char> v(279, 0x30);
    const CPrivKey vchPrivKey(v.begin(), v.end());
    // The two keys differ only in their last byte, so they sort side by side and share a page,
    // ahead of the 200 keys filled with 0xff.
    const CPublicKey pubTarget = NumberedPubKey(0x00, 1), pubNeighbour = NumberedPubKey(0x00, 2);
    CWalletDB db(strFile, "cr+");
    ASSERT_TRUE(db.WriteKey(pubTarget, vchPrivKey, CKeyMetaRecord()));
    ASSERT_TRUE(db.WriteKey(pubNeighbour, vchPrivKey, CKeyMetaRecord()));
    // Enough keys behind them that "ckey" and "keymeta" lie on other pages.
    for (int i = 0; i < 200; i++)
        ASSERT_TRUE(db.WriteKey(NumberedPubKey(0xff, static_cast<unsigned char>(i)), vchPrivKey, CKeyMetaRecord()));

    // Another transaction holds the page of the plain key: it replaces the
    // neighbour's record with one of the same size, so no page splits.
    CDB dbOther(strFile.c_str());
    ASSERT_TRUE(dbOther.TxnBegin());
    ASSERT_TRUE(dbOther.Write(std::make_pair(std::string("key"), pubNeighbour), vchPrivKey));
    // Conflicts fail at once instead of waiting for the other transaction.
    ASSERT_EQ(dbEnv.bdbEnv.set_flags(DB_TXN_NOWAIT, 1), 0);
    const bool fSealed = db.WriteCryptedKey(pubTarget, HexToBytes("aabbcc"), CKeyMetaRecord());
    // The flag holds for the whole environment, so it is cleared before any check can leave the
    // test early.
    dbEnv.bdbEnv.set_flags(DB_TXN_NOWAIT, 0);
    // This has to come before the Exists calls: they read the page this transaction still holds,
    // and without the flag they would wait for it.
    ASSERT_TRUE(dbOther.TxnAbort());

    EXPECT_FALSE(fSealed);
    // The sealed key is there; so is the plain one, which the result owns up to.
    EXPECT_TRUE(db.Exists(std::make_pair(std::string("ckey"), pubTarget)));
    EXPECT_TRUE(db.Exists(std::make_pair(std::string("key"), pubTarget)));
}

TEST(WalletFileRecords, KeyRecordTypes)
{
    for (const char* psz : {"key", "wkey", "mkey", "ckey"})
        EXPECT_TRUE(IsKeyRecordType(psz)) << psz;
    // The match is exact and case-sensitive: a longer type such as "keymeta" or "keys" does not
    // pass for "key".
    for (const char* psz : {"keymeta", "pool", "cscript", "tx", "", "Key", "keys"})
        EXPECT_FALSE(IsKeyRecordType(psz)) << psz;
}

TEST(WalletFileRecords, BerkeleyDbsDumpReadsTheRecords)
{
    const std::string strFile = FreshWalletFile();
    HexRecords mapWritten;
    {
        CWalletDB db(strFile, "cr+");
        ASSERT_TRUE(db.WriteName("QvAddr", "Savings"));
        ASSERT_TRUE(db.WriteDefaultKey(TestPubKey()));
        ASSERT_TRUE(db.WritePool(1, CKeyPoolEntry(1500000000, TestPubKey())));
        CAccountLedgerEntry entry;
        entry.strMemo = "abc";
        entry.nOrderPosition = 7;
        ASSERT_TRUE(db.WriteAccountLedgerEntry(1, entry));
        mapWritten = ReadHexRecords(db);
    }
    // The dump tool is another process and sees only the file. The database object is closed by
    // the end of the block above, and the flush then brings its records into the file.
    dbEnv.Flush(false);
    // The version record and the four written above.
    ASSERT_EQ(mapWritten.size(), 5u);

    const std::string strPath = (DataDirectory(true) / strFile).string();
    std::string strOut;
    ASSERT_EQ(xcheck::Run("db5.3_dump -s main '" + strPath + "'", strOut), 0)
        << "db5.3_dump (package db5.3-util): " << strOut;
    std::istringstream ssDump(strOut);
    std::vector<CDbRecord> vDumped;
    EXPECT_EQ(ReadSalvageDump(ssDump, vDumped), 0u);
    HexRecords mapDumped;
    for (const CDbRecord& record : vDumped)
        mapDumped[BytesToHex(record.first.begin(), record.first.end())] =
            BytesToHex(record.second.begin(), record.second.end());
    EXPECT_EQ(mapDumped, mapWritten);
}

TEST(WalletFileRecords, OrderPositionTexts)
{
    std::map<std::string, std::string> mapValue;
    // -1 stands for "no position" and stores nothing; other negative values, such as -2, are
    // stored like any number.
    StoreOrderPos(-1, mapValue);
    EXPECT_TRUE(mapValue.empty());
    StoreOrderPos(-2, mapValue);
    EXPECT_EQ(mapValue["n"], "-2");

    // Reading skips leading spaces, takes a sign and stops at the first character that is no
    // digit, so "  -12x" gives -12. Text without digits gives 0, and a number out of range ends at
    // the nearest 64-bit limit instead of wrapping.
    const std::pair<const char*, int64_t> readings[] = {
        {"7", 7}, {"  -12x", -12}, {"+5", 5}, {"", 0}, {"abc", 0}, {"-", 0},
        {"9223372036854775807", INT64_MAX}, {"99999999999999999999", INT64_MAX},
        {"-9223372036854775808", INT64_MIN}, {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& reading : readings) {
        mapValue["n"] = reading.first;
        int64_t nPos = 0;
        LoadOrderPos(nPos, mapValue);
        EXPECT_EQ(nPos, reading.second) << reading.first;
    }
    // Starting from 0 shows that the call itself sets -1 when "n" is missing. A missing entry thus
    // differs from an unreadable one, which gives 0.
    int64_t nPos = 0;
    LoadOrderPos(nPos, {});
    EXPECT_EQ(nPos, -1);
}

}  // namespace
