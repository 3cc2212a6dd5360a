/*
 * Checks what loading a wallet file yields: the state of the wallet, the result code, the log
 * lines and the records written back. CTestWalletFile prepares a file record by record, each call
 * through a handle that is closed again, and then loads it into a fresh CWallet, so what a test
 * sees has passed through the file. Later tests go through LoadFromFile, which adds verification,
 * the first-run flag and the rewrite of old encrypted files, and through recovery of damaged
 * files. The last test kills a writing process and reloads its file in another one.
 */
#include "wallet/walletload.h"

#include "common/base58.h"
#include "common/datadir.h"
#include "common/options.h"
#include "crypto/crypter.h"
#include "test/fixtures.h"
#include "test/testlog.h"
#include "test/wallet/filetestutil.h"
#include "test/wallet/walletfaults.h"
#include "test/wallet/walletfixture.h"
#include "wallet/accountentry.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletrecover.h"

#include <boost/filesystem/operations.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// A wallet file of its own, written through the record writers or as raw
// records, and loaded into fresh wallets.
class CTestWalletFile
{
public:
    // Just a name at first: the file comes into being with the first "cr+" handle. Each object has
    // its own, so table-driven tests can make one per case.
    const std::string strFile = FreshWalletFile();
    // Rises by one with each transaction MakeTx builds, so that their ids differ even when
    // everything else is the same.
    uint32_t nNextTime = 1000;

    template <typename K, typename V>
    void Put(const K& key, const V& value)
    {
        CWalletDB db(strFile, "cr+");
        ASSERT_TRUE(db.Write(key, value));
    }
    // A record whose value is the given bytes.
    template <typename K>
    void PutRaw(const K& key, const std::string& strValue)
    {
        // This handle has to stay open until the put below is done, as opening it is what places
        // the file's shared Berkeley DB handle in mapOpenDb.
        CWalletDB db(strFile, "cr+");
        CDataStream ssKey(STREAM_DISK, CLIENT_NUMBER);
        ssKey << key;
        Dbt datKey(&ssKey[0], static_cast<u_int32_t>(ssKey.size()));
        Dbt datValue(const_cast<char*>(strValue.data()), static_cast<u_int32_t>(strValue.size()));
        // Through Berkeley DB itself: the handle's writer only takes values.
        Db* pdb = dbEnv.mapOpenDb[strFile];
        ASSERT_NE(pdb, nullptr);
        // Flags of 0 make the put replace a record already under that key. ASSERT only leaves this
        // method, so a caller runs on after a failure here.
        ASSERT_EQ(pdb->put(nullptr, &datKey, &datValue, 0), 0);
    }
    void PutKey(const CKey& key, int64_t nCreateTime)
    {
        CWalletDB db(strFile, "cr+");
        ASSERT_TRUE(db.WriteKey(key.GetPubKey(), key.GetPrivKey(), CKeyMetaRecord(nCreateTime)));
    }
    WalletLoadResult Load(CWallet& wallet)
    {
        // Opened for writing because a load may repair transactions, renumber them or raise the
        // stored version. The handle closes on return, which lets a test put a CRefusedWrites
        // around the call.
        CWalletDB db(strFile, "cr+");
        return db.LoadWallet(&wallet);
    }
    int StoredVersion()
    {
        CWalletDB db(strFile, "r");
        int nVersion = 0;
        EXPECT_TRUE(db.Read(std::string("version"), nVersion));
        return nVersion;
    }
    CWalletTx MakeTx(CWallet& wallet, uint32_t nReceivedTime, int64_t nOrderPos)
    {
        // nReceivedTime and nOrderPos are the inputs the renumbering works from, with -1 for a
        // transaction without a position. The transaction's own time is separate and counts up
        // from 1000.
        CTransaction tx;
        tx.nTime = nNextTime++;
        tx.vin.push_back(CTxIn(FilledHash(0xee), tx.nTime));
        tx.vout.push_back(CTxOut(100, PayTo(KeyIdOf(KeyFromNumber(9, true)))));
        CWalletTx wtx(&wallet, tx);
        wtx.nReceivedTime = nReceivedTime;
        wtx.nOrderPosition = nOrderPos;
        return wtx;
    }
    CWalletTx StoredTx(const uint256& hash)
    {
        // Reads the file and not a wallet, which shows whether a load saved its changes. A missing
        // record is reported and yields a default transaction.
        CWalletTx wtx;
        CWalletDB db(strFile, "r");
        EXPECT_TRUE(db.Read(std::make_pair(std::string("tx"), hash), wtx));
        return wtx;
    }
};

class WalletLoadTest : public ::testing::Test, public CTestWalletFile
{
protected:
    void SetUp() override { mapOptions["-flushwallet"] = "0"; }
    // Clears every option, including the "-rescan" that a load may set itself, so that one test's
    // damaged transactions do not affect the next.
    void TearDown() override { mapOptions.clear(); }
};

TEST_F(WalletLoadTest, EveryKindOfRecordLandsInTheWallet)
{
    const CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, false);
    PutKey(key1, 500);
    const CScript script = MultisigScript(1, {key1, key2});
    const CDestination dest1 = KeyIdOf(key1);
    {
        CWalletDB db(strFile, "cr+");
        ASSERT_TRUE(db.WriteName(CBase58Address(dest1).ToText(), "mine"));
        ASSERT_TRUE(db.WriteName("not an address", "odd"));
        ASSERT_TRUE(db.WriteDefaultKey(key1.GetPubKey()));
        // The private key of key2 is not in the file; it is known just from this pool entry, whose
        // time, 77, becomes the key's metadata time in memory.
        ASSERT_TRUE(db.WritePool(5, CKeyPoolEntry(77, key2.GetPubKey())));
        ASSERT_TRUE(db.WriteCScript(IdOfScript(script), script));
        ASSERT_TRUE(db.WriteMasterKey(3, CMasterKey()));
        ASSERT_TRUE(db.WriteOrderPosNext(9));
        ASSERT_TRUE(db.WriteMinVersion(60000));
    }
    // A record type that the load does not know must not spoil the result, which stays
    // WALLET_LOAD_OK.
    PutRaw(std::make_pair(std::string("some future kind"), 1), "whatever");

    CWallet wallet(strFile);
    CLogTail log;
    ASSERT_EQ(Load(wallet), WALLET_LOAD_OK);
    EXPECT_TRUE(wallet.ContainsKey(KeyIdOf(key1)));
    EXPECT_TRUE(wallet.ContainsRedeemScript(IdOfScript(script)));
    EXPECT_EQ(wallet.mapAddressBook[dest1], "mine");
    // A label whose text is no address is kept, but under CNoDestination.
    EXPECT_EQ(wallet.mapAddressBook[CNoDestination()], "odd");
    EXPECT_EQ(wallet.vchDefaultPubKey, key1.GetPubKey());
    EXPECT_EQ(wallet.setKeyPool, std::set<int64_t>{5});
    EXPECT_EQ(wallet.mapKeyMeta[KeyIdOf(key2)].nCreateTime, 77);
    EXPECT_EQ(wallet.mapKeyMeta[KeyIdOf(key1)].nCreateTime, 500);
    EXPECT_EQ(wallet.mapMasterKeyRecords.count(3u), 1u);
    EXPECT_EQ(wallet.nHighestMasterKeyId, 3u);
    EXPECT_EQ(wallet.nNextOrderPos, 9);
    EXPECT_EQ(wallet.nFormatLevel, 60000);
    // The pool entry's 77 is earlier than 500 but does not count here, nor in the "1 w/ metadata"
    // of the log line below.
    EXPECT_EQ(wallet.nFirstKeyTime, 500);
    EXPECT_NE(log.Text().find("nFileVersion = 1000000\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Keys: 1 plaintext, 0 encrypted, 1 w/ metadata, 1 total\n"), std::string::npos);
}

// One damaged record of each weight, and the version rules.
TEST_F(WalletLoadTest, LoadResults)
{
    struct Case {
        const char* pszName;
        std::function<void(CTestWalletFile&)> fnMake;
        WalletLoadResult result;
        const char* pszLog;
    };
    const CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, true);
    // The result depends on which record is damaged: a key or master key makes the file corrupt, a
    // label is a noncritical error. The short values announce more than they hold, such as a
    // length of 5 followed by one byte. The two "minversion" cases sit on either side of the
    // limit: 1000000 loads and 1000001 is too new.
    const std::vector<Case> vCases = {
        {"a key whose secret does not parse",
         [&](CTestWalletFile& t) { t.PutRaw(std::make_pair(std::string("key"), key1.GetPubKey()), "\x03\x01\x02\x03"); },
         WALLET_LOAD_CORRUPT, "Error reading wallet database: CPrivKey corrupt\n"},
        {"a key under another key's public key",
         [&](CTestWalletFile& t) { t.Put(std::make_pair(std::string("key"), key2.GetPubKey()), key1.GetPrivKey()); },
         WALLET_LOAD_CORRUPT, "Error reading wallet database: CPrivKey pubkey inconsistency\n"},
        {"a master key cut short",
         [&](CTestWalletFile& t) { t.PutRaw(std::make_pair(std::string("mkey"), uint32_t(1)), "\x05\x01"); },
         WALLET_LOAD_CORRUPT, ""},
        {"a label cut short",
         [&](CTestWalletFile& t) { t.PutRaw(std::make_pair(std::string("name"), std::string("x")), "\x09" "ab"); },
         WALLET_LOAD_NONCRITICAL_ERROR, ""},
        {"a format level above this program's",
         [&](CTestWalletFile& t) { t.Put(std::string("minversion"), int32_t(1000001)); }, WALLET_LOAD_TOO_NEW, ""},
        {"this program's own format level",
         [&](CTestWalletFile& t) { t.Put(std::string("minversion"), int32_t(1000000)); }, WALLET_LOAD_OK, ""},
        {"an encrypted wallet of version 50000",
         [&](CTestWalletFile& t) {
             // The 48 bytes are filler, as a load takes a sealed secret without opening it. It is
             // a "ckey" record together with the old version that asks for the rewrite.
             t.Put(std::make_pair(std::string("ckey"), key1.GetPubKey()), std::vector<unsigned char>(48, 7));
             t.Put(std::string("version"), int32_t(50000));
         },
         WALLET_LOAD_NEED_REWRITE, ""},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CTestWalletFile t;
        c.fnMake(t);
        CWallet wallet(t.strFile);
        CLogTail log;
        EXPECT_EQ(t.Load(wallet), c.result);
        EXPECT_NE(log.Text().find(c.pszLog), std::string::npos) << log.Text();
        // A damaged file is never written: "version" stays as it was.
        if (c.result != WALLET_LOAD_OK && c.result != WALLET_LOAD_NEED_REWRITE) {
            // The log line with the file version belongs to the part of the load that an error
            // result does not reach, so its absence shows that the load ended early, for a
            // noncritical error too.
            EXPECT_EQ(log.Text().find("nFileVersion"), std::string::npos);
        }
    }
}

TEST_F(WalletLoadTest, ATransactionThatDoesNotMatchItsIdIsDroppedAndAsksForARescan)
{
    CWallet walletWrite(strFile);
    const CWalletTx wtx = MakeTx(walletWrite, 10, 0);
    // The two records fail in different ways: this one parses, but its hash is not the id it is
    // stored under; the next does not parse as a transaction at all.
    Put(std::make_pair(std::string("tx"), FilledHash(0x42)), wtx);
    Put(std::make_pair(std::string("tx"), FilledHash(0x43)), std::string("not a transaction"));

    CWallet wallet(strFile);
    EXPECT_EQ(Load(wallet), WALLET_LOAD_NONCRITICAL_ERROR);
    EXPECT_TRUE(wallet.mapWallet.empty());
    // The default passed is false, so true can only come from the load having set the option.
    EXPECT_TRUE(OptionBool("-rescan", false));
}

TEST_F(WalletLoadTest, OldVersionAndOldTransactionLayoutsAreUpgraded)
{
    CWallet walletWrite(strFile);
    CWalletTx wtxWithAccount = MakeTx(walletWrite, 10, 0);
    // In these records fReceivedAtTxTime holds a version number instead of a flag. 31404 and 31703
    // are both repaired, while 31704, one higher, is kept as it is.
    wtxWithAccount.fReceivedAtTxTime = 31404;
    CWalletTx wtxBare = MakeTx(walletWrite, 20, 1);
    wtxBare.fReceivedAtTxTime = 31703;
    CWalletTx wtxNew = MakeTx(walletWrite, 30, 2);
    wtxNew.fReceivedAtTxTime = 31704;
    // The old layout's flag byte (-1 here), a spare byte and the account.
    PutRaw(std::make_pair(std::string("tx"), wtxWithAccount.GetHash()),
           Serialized(wtxWithAccount) + std::string("\xff\x00", 2) + Serialized(std::string("acct")));
    Put(std::make_pair(std::string("tx"), wtxBare.GetHash()), wtxBare);
    Put(std::make_pair(std::string("tx"), wtxNew.GetHash()), wtxNew);
    Put(std::string("version"), int32_t(10300));

    CWallet wallet(strFile);
    CLogTail log;
    ASSERT_EQ(Load(wallet), WALLET_LOAD_OK) << log.Text();
    // The stored 10300 is taken as version 300, that is, less 10000. After the load the file
    // carries 1000000.
    EXPECT_NE(log.Text().find("nFileVersion = 300\n"), std::string::npos) << log.Text();
    EXPECT_EQ(StoredVersion(), 1000000);

    EXPECT_NE(log.Text().find("LoadWallet() upgrading tx ver=31404 -1 'acct' " + wtxWithAccount.GetHash().ToHex()),
              std::string::npos);
    EXPECT_NE(log.Text().find("LoadWallet() repairing tx ver=31703 " + wtxBare.GetHash().ToHex()), std::string::npos);
    // The old flag was a single signed byte, so -1 widens to 0xFFFFFFFF in the 32-bit field. The
    // record without trailing bytes has no flag to recover and gets 0.
    EXPECT_EQ(wallet.mapWallet[wtxWithAccount.GetHash()].fReceivedAtTxTime, 0xFFFFFFFFu);
    EXPECT_EQ(wallet.mapWallet[wtxWithAccount.GetHash()].strSendingAccount, "acct");
    EXPECT_EQ(wallet.mapWallet[wtxBare.GetHash()].fReceivedAtTxTime, 0u);
    EXPECT_EQ(wallet.mapWallet[wtxNew.GetHash()].fReceivedAtTxTime, 31704u);
    // The repaired records are written back in the current layout.
    EXPECT_EQ(StoredTx(wtxWithAccount.GetHash()).strSendingAccount, "acct");
    EXPECT_EQ(StoredTx(wtxBare.GetHash()).fReceivedAtTxTime, 0u);
}

TEST_F(WalletLoadTest, FirstKeyTime)
{
    const CKey keyA = KeyFromNumber(1, true), keyB = KeyFromNumber(2, true);
    // "keymeta" records come in public key order.
    const bool fAFirst = keyA.GetPubKey() < keyB.GetPubKey();
    const CKey& keyFirst = fAFirst ? keyA : keyB;
    const CKey& keySecond = fAFirst ? keyB : keyA;
    struct Case {
        int64_t nFirst, nSecond, nExpected;
    };
    // Only earlier; an unknown time (0), in either order, leaves 1: the
    // rescan reads every block, as for a key without metadata.
    const Case vCases[] = {{700, 300, 300}, {300, 700, 300}, {500, 0, 1}, {0, 500, 1}};
    for (const Case& c : vCases) {
        CTestWalletFile t;
        t.PutKey(keyFirst, c.nFirst);
        t.PutKey(keySecond, c.nSecond);
        CWallet wallet(t.strFile);
        ASSERT_EQ(t.Load(wallet), WALLET_LOAD_OK);
        EXPECT_EQ(wallet.nFirstKeyTime, c.nExpected) << c.nFirst << " " << c.nSecond;
    }

    // A key without metadata: creation time unknown.
    PutKey(keyA, 500);
    // Written as a bare "key" record, without the "keymeta" that PutKey adds. This one undated key
    // pulls the first key time from 500 down to 1.
    Put(std::make_pair(std::string("key"), keyB.GetPubKey()), keyB.GetPrivKey());
    CWallet wallet(strFile);
    CLogTail log;
    ASSERT_EQ(Load(wallet), WALLET_LOAD_OK);
    EXPECT_NE(log.Text().find("Keys: 2 plaintext, 0 encrypted, 1 w/ metadata, 2 total\n"), std::string::npos);
    EXPECT_EQ(wallet.nFirstKeyTime, 1);
}

TEST_F(WalletLoadTest, UnorderedHistoryIsRenumberedByTime)
{
    CWallet walletWrite(strFile);
    // In time order the positions read 0, -1, 1. The middle transaction takes 1, which pushes the
    // last from 1 to 2 and leaves 3 as the next free position.
    const CWalletTx wtx10 = MakeTx(walletWrite, 10, 0);
    const CWalletTx wtx20 = MakeTx(walletWrite, 20, -1);
    const CWalletTx wtx30 = MakeTx(walletWrite, 30, 1);
    for (const CWalletTx* pwtx : {&wtx10, &wtx20, &wtx30})
        Put(std::make_pair(std::string("tx"), pwtx->GetHash()), *pwtx);
    // An entry of a named account without a position is left alone.
    CAccountLedgerEntry entry;
    entry.strAccountName = "bob";
    // Time 15 falls between the first two transactions. Were this entry numbered as well, it would
    // take position 1 and shift both later transactions.
    entry.nEntryTime = 15;
    {
        CWalletDB db(strFile, "cr+");
        ASSERT_TRUE(db.WriteAccountLedgerEntry(7, entry));
    }

    CWallet wallet(strFile);
    ASSERT_EQ(Load(wallet), WALLET_LOAD_OK);
    EXPECT_EQ(wallet.mapWallet[wtx10.GetHash()].nOrderPosition, 0);
    EXPECT_EQ(wallet.mapWallet[wtx20.GetHash()].nOrderPosition, 1);
    EXPECT_EQ(wallet.mapWallet[wtx30.GetHash()].nOrderPosition, 2);
    EXPECT_EQ(wallet.nNextOrderPos, 3);
    EXPECT_EQ(StoredTx(wtx30.GetHash()).nOrderPosition, 2);
    EXPECT_EQ(StoredTx(wtx20.GetHash()).nOrderPosition, 1);
    EXPECT_EQ(StoredTx(wtx10.GetHash()).nOrderPosition, 0);
    {
        std::vector<CAccountLedgerEntry> vEntries;
        CWalletDB db(strFile, "r");
        db.ListAccountCreditDebit("bob", vEntries);
        ASSERT_EQ(vEntries.size(), 1u);
        EXPECT_EQ(vEntries[0].nOrderPosition, -1);
    }

    // Numbered once for good: every later load finds the same history.
    for (int nLoad = 0; nLoad < 2; nLoad++) {
        CWallet walletAgain(strFile);
        ASSERT_EQ(Load(walletAgain), WALLET_LOAD_OK);
        EXPECT_EQ(walletAgain.mapWallet[wtx10.GetHash()].nOrderPosition, 0) << nLoad;
        EXPECT_EQ(walletAgain.mapWallet[wtx20.GetHash()].nOrderPosition, 1) << nLoad;
        EXPECT_EQ(walletAgain.mapWallet[wtx30.GetHash()].nOrderPosition, 2) << nLoad;
        EXPECT_EQ(walletAgain.nNextOrderPos, 3) << nLoad;
    }

    // A write-back that fails fails the load.
    const CWalletTx wtx40 = MakeTx(walletWrite, 40, -1);
    // A transaction without a position, so the next load has something to renumber and write back.
    Put(std::make_pair(std::string("tx"), wtx40.GetHash()), wtx40);
    // The prefix is the serialized type, a length byte of 2 and "tx", so just the transaction
    // records are refused. The object must be made while no handle is open on the file and must
    // outlive the load.
    CRefusedWrites refused(strFile, std::string("\x02tx"));
    CWallet walletRefused(strFile);
    EXPECT_EQ(Load(walletRefused), WALLET_LOAD_FAIL);
}

// The renumbering lists the entries of the account "": one that does not
// read fails the load, which leaves no cursor to block the file.
TEST_F(WalletLoadTest, AnUnreadableEntryFailsTheRenumberingAndLeavesNoCursor)
{
    CWallet walletWrite(strFile);
    // The position of -1 is what makes the load renumber, and so list the entries.
    const CWalletTx wtx = MakeTx(walletWrite, 10, -1);
    Put(std::make_pair(std::string("tx"), wtx.GetHash()), wtx);
    PutUnreadableAccountEntry(strFile, 1);
    // Counted after the setup has closed its handles, so any rise found after the load comes from
    // the load itself.
    const uint32_t nLocksBefore = HeldDbLocks();
    CWallet wallet(strFile);
    EXPECT_EQ(Load(wallet), WALLET_LOAD_FAIL);
    EXPECT_EQ(HeldDbLocks(), nLocksBefore);
    // A write through a new handle shows that the failed load neither left a page locked nor
    // stopped later writes.
    EXPECT_TRUE(CWalletDB(strFile).WriteName("address", "label"));
}

TEST_F(WalletLoadTest, OrderPositionTextsReadAsLeadingDecimals)
{
    const std::pair<const char*, int64_t> vCases[] = {{"12", 12}, {" 12", 12}, {"12abc", 12}, {"abc", 0}};
    uint64_t nNumber = 0;
    for (const auto& c : vCases) {
        CAccountLedgerEntry entry;
        // The position travels as text in mapExtra. Setting that text directly lets forms reach
        // the file that a number would not produce.
        entry.mapExtra["n"] = c.first;
        CWalletDB db(strFile, "cr+");
        ASSERT_TRUE(db.WriteAccountLedgerEntry(++nNumber, entry));
    }
    std::vector<CAccountLedgerEntry> vEntries;
    CWalletDB db(strFile, "r");
    db.ListAccountCreditDebit("", vEntries);
    ASSERT_EQ(vEntries.size(), 4u);
    // Entry numbers start at 1, so number - 1 finds the case whatever order the listing comes in.
    for (const CAccountLedgerEntry& entry : vEntries)
        EXPECT_EQ(entry.nOrderPosition, vCases[entry.nEntryNumber - 1].second) << vCases[entry.nEntryNumber - 1].first;
}

TEST_F(WalletLoadTest, LoadFromFile)
{
    // Without a file: nothing read, the flag left alone.
    CWallet walletNoFile;
    bool fFirstRun = true;
    // A wallet without a file is the one case here where the flag is not decided by the load.
    EXPECT_EQ(walletNoFile.LoadFromFile(fFirstRun), WALLET_LOAD_OK);
    EXPECT_TRUE(fFirstRun);

    // A new file: no default key yet.
    {
        CWallet wallet(strFile);
        // The flag tells whether a default key was found: a new file has none, so it is true. Once
        // the record is written below, the same call turns it to false.
        EXPECT_EQ(wallet.LoadFromFile(fFirstRun), WALLET_LOAD_OK);
        EXPECT_TRUE(fFirstRun);
    }
    {
        CWalletDB db(strFile);
        ASSERT_TRUE(db.WriteDefaultKey(KeyFromNumber(1, true).GetPubKey()));
    }
    CWallet wallet(strFile);
    EXPECT_EQ(wallet.LoadFromFile(fFirstRun), WALLET_LOAD_OK);
    EXPECT_FALSE(fFirstRun);
}

TEST_F(WalletLoadTest, AnOldEncryptedWalletIsRewrittenWithoutItsKeyPool)
{
    const CKey key = KeyFromNumber(1, true);
    Put(std::make_pair(std::string("ckey"), key.GetPubKey()), std::vector<unsigned char>(48, 7));
    {
        CWalletDB db(strFile, "cr+");
        // The pool record is there to be dropped; the sealed key, stored under the same public
        // key, has to stay.
        ASSERT_TRUE(db.WritePool(1, CKeyPoolEntry(5, key.GetPubKey())));
        ASSERT_TRUE(db.WriteVersion(40000));
    }
    CWallet wallet(strFile);
    bool fFirstRun = true;
    // LoadWallet merely reports this result. LoadFromFile also acts on it: by the time it returns,
    // the pool is gone from both memory and file.
    EXPECT_EQ(wallet.LoadFromFile(fFirstRun), WALLET_LOAD_NEED_REWRITE);
    EXPECT_TRUE(wallet.setKeyPool.empty());
    CWalletDB db(strFile, "r");
    const HexRecords mapRecords = ReadHexRecords(db);
    // Ten hex digits are five bytes: the length byte 4 and the letters "pool". No record key may
    // begin with them.
    for (const auto& record : mapRecords)
        EXPECT_NE(record.first.substr(0, 10), Hex("\x04pool"));
    EXPECT_EQ(mapRecords.count(Hex(Serialized(std::make_pair(std::string("ckey"), key.GetPubKey())))), 1u);
}

TEST_F(WalletLoadTest, AFileBerkeleyDbCannotOpenLoadsAsCorrupt)
{
    {
        // Written straight to the place where the environment will look for it. The block closes
        // the stream, so the bytes are in the file before the load.
        std::ofstream file((DataDirectory(true) / strFile).string(), std::ios::binary);
        file << std::string(8192, '\x5a');
    }
    CWallet wallet(strFile);
    bool fFirstRun = false;
    EXPECT_EQ(wallet.LoadFromFile(fFirstRun), WALLET_LOAD_CORRUPT);
}

// Every way into a wallet file verifies it first: a file that does not
// verify is corrupt before Berkeley DB's reader sees it (damage in a leaf
// page that the open does not notice, and a damaged metadata page that
// fuzzing found), and the recovery leaves a file that is no btree file at
// all where it is.
TEST_F(WalletLoadTest, ADamagedFileIsVerifiedBeforeItIsRead)
{
    // Made by an environment of its own (the process's one would read its
    // own cached pages instead of the damaged ones), then damaged.
    {
        CTempDirectory dir;
        {
            // The environment ends with this block, before the damage is done, so none of its
            // cached pages can cover or overwrite the damaged one.
            CDBEnv env;
            ASSERT_TRUE(env.Open(dir.path));
            Db db(&env.bdbEnv, 0);
            ASSERT_EQ(db.open(nullptr, "made.dat", "main", DB_BTREE, DB_CREATE, 0600), 0);
            // About 25 bytes a record and 10 KB in all, which is more than one page of 4 KB holds,
            // so the tree needs separate leaf pages.
            for (int i = 0; i < 400; i++) {
                std::string strKey = Serialized(std::make_pair(std::string("name"), "address " + std::to_string(i)));
                std::string strValue = Serialized("label " + std::to_string(i));
                Dbt datKey(&strKey[0], static_cast<u_int32_t>(strKey.size()));
                Dbt datValue(&strValue[0], static_cast<u_int32_t>(strValue.size()));
                ASSERT_EQ(db.put(nullptr, &datKey, &datValue, 0), 0);
            }
            ASSERT_EQ(db.close(0), 0);
            // Pages carry log sequence numbers of the environment that wrote them. They are reset
            // so that the process's own environment, with a different log, can take the file.
            EXPECT_TRUE(env.CheckpointAndResetLsn("made.dat"));
        }
        DamageALeafPage(dir.path / "made.dat");
        fs::copy_file(dir.path / "made.dat", DataDirectory(true) / strFile);
    }
    // Opened since the last flush: the load detaches it to verify it.
    { CWalletDB db(strFile, "r"); }
    bool fFirstRun = true;
    {
        CWallet wallet(strFile);
        CLogTail log;
        EXPECT_EQ(wallet.LoadFromFile(fFirstRun), WALLET_LOAD_CORRUPT);
        EXPECT_NE(log.Text().find("LoadFromFile() : " + strFile + " does not verify\n"), std::string::npos);
        // An empty address book shows that the check came first: the undamaged leaf pages hold
        // labels that a reader could have picked up.
        EXPECT_TRUE(wallet.mapAddressBook.empty());
    }

    const std::string strFileFuzzed = FreshWalletFile();
    const fs::path pathFuzzed = DataDirectory(true) / strFileFuzzed;
    fs::copy_file(fs::path(QUORVELLA_TEST_DATA_DIR) / "damaged-wallet-metadata-page.dat", pathFuzzed);
    // Kept to prove below that neither a failed load nor either kind of recovery changed, moved or
    // emptied the file.
    const std::string strBefore = ReadWholeFile(pathFuzzed);
    {
        CWallet wallet(strFileFuzzed);
        EXPECT_EQ(wallet.LoadFromFile(fFirstRun), WALLET_LOAD_CORRUPT);
    }
    for (bool fKeysOnly : {false, true})
        EXPECT_FALSE(CWalletDB::Recover(dbEnv, strFileFuzzed, fKeysOnly));
    EXPECT_TRUE(ReadWholeFile(pathFuzzed) == strBefore);
}

// Keys-only recovery: the keys that decode come through, alone, into a file
// that loads.
TEST_F(WalletLoadTest, KeysOnlyRecoveryKeepsTheKeysThatDecode)
{
    std::vector<CKey> vKeys;
    // Five good keys, created at times 101 to 105. A sixth "key" record, made below, pairs key 9's
    // public key with key 8's private key and must be left out.
    for (unsigned char n = 1; n <= 5; n++) {
        vKeys.push_back(KeyFromNumber(n, true));
        PutKey(vKeys.back(), 100 + n);
    }
    // A key record that does not decode, and plenty of other records.
    Put(std::make_pair(std::string("key"), KeyFromNumber(9, true).GetPubKey()), KeyFromNumber(8, true).GetPrivKey());
    {
        CWalletDB db(strFile);
        for (int i = 0; i < 300; i++)
            ASSERT_TRUE(db.WriteName("address " + std::to_string(i), "label " + std::to_string(i)));
    }
    // Recovery works on the file itself, so the records written above have to be out of the
    // environment and in it first.
    dbEnv.Flush(false);

    CLogTail log;
    ASSERT_TRUE(CWalletDB::Recover(dbEnv, strFile, true));
    EXPECT_NE(log.Text().find("WARNING: CWalletDB::Recover skipping key: "
                              "Error reading wallet database: CPrivKey pubkey inconsistency\n"),
              std::string::npos)
        << log.Text();
    {
        CWalletDB db(strFile, "r");
        const HexRecords mapRecords = ReadHexRecords(db);
        // The count covers the whole file: five "key" records and nothing else, so even the
        // "keymeta" records are gone. It is taken before the load below, which opens the file for
        // writing and may add records.
        EXPECT_EQ(mapRecords.size(), vKeys.size());
    }
    CWallet wallet(strFile);
    ASSERT_EQ(Load(wallet), WALLET_LOAD_OK);
    for (const CKey& key : vKeys)
        EXPECT_TRUE(wallet.ContainsKey(KeyIdOf(key)));
}

// A process writing wallet records is killed at random moments; every
// reopen loads cleanly and holds every record whose write had returned.
TEST(WalletKillSafety, EveryReopenAfterSigkillLoads)
{
    // An open Berkeley DB environment must not be used across a fork. This process therefore
    // leaves it closed throughout, and each child opens its own.
    if (dbEnv.fEnvOpen)
        GTEST_SKIP() << "forks only from a process whose environment is closed";
#ifdef QUORVELLA_TSAN_BUILD
    // A test of the file's durability, not of threads.
    GTEST_SKIP() << "forked writers under ThreadSanitizer start too slowly to write before they are killed";
#endif
    // All 25 runs share this file, so every writer starts from whatever the killed one before it
    // left behind.
    const std::string strFile = "killed.dat";
    auto Address = [](int i) { return "address " + std::to_string(i); };
    CTransaction tx;
    tx.vin.push_back(CTxIn(FilledHash(0xee), 0));
    tx.vout.push_back(CTxOut(100, PayTo(KeyIdOf(KeyFromNumber(9, true)))));
    const CWalletTx wtx(nullptr, tx);
    // A fixed seed, so that the series of delays is the same each time the test is run.
    std::mt19937 rng(12345);
    int nConfirmed = 0;
    for (int nRun = 0; nRun < 25; nRun++) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pidWriter = fork();
        ASSERT_GE(pidWriter, 0);
        if (pidWriter == 0) {
            close(fds[0]);
            // Continues after the last confirmed record. One that was written but not yet
            // confirmed when the kill came is simply written again.
            for (int i = nConfirmed;; i++) {
                {
                    CWalletDB db(strFile, "cr+");
                    if (!db.WriteName(Address(i), "label") || !db.WriteTx(tx.GetHash(), wtx))
                        _exit(1);
                }
                // The number is sent only after both writes have returned and the handle is
                // closed, which is what makes it a confirmation. The pipe keeps it for the parent
                // even when the writer dies right after.
                if (write(fds[1], &i, sizeof(i)) != sizeof(i))
                    _exit(1);
            }
        }
        // The parent has to give up its copy of the write end, or the read loop below would wait
        // forever instead of reaching the end of the data.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 120)(rng)));
        kill(pidWriter, SIGKILL);
        int nStatus = 0;
        // Waits until the writer is really gone, so the checker does not open the file beside it.
        // A writer that ended through _exit(1) fails the next line.
        waitpid(pidWriter, &nStatus, 0);
        ASSERT_TRUE(WIFSIGNALED(nStatus)) << "the writer stopped by itself";
        int i = 0;
        // The last number wins: if 41 is the last one sent, records 0 to 41 are confirmed and
        // nConfirmed is 42. When a run sends nothing, the earlier count stands.
        while (read(fds[0], &i, sizeof(i)) == sizeof(i))
            nConfirmed = i + 1;
        close(fds[0]);

        // The check needs an open environment, so it too runs in a child; opening it here would
        // spoil the forks of the following runs.
        const pid_t pidChecker = fork();
        ASSERT_GE(pidChecker, 0);
        if (pidChecker == 0) {
            CWallet wallet(strFile);
            CWalletDB db(strFile, "cr+");
            const WalletLoadResult result = db.LoadWallet(&wallet);
            // The exit code carries the reason to the parent: 10 plus the load result for a failed
            // load, 2 for a lost record, 0 for success.
            if (result != WALLET_LOAD_OK)
                _exit(10 + result);
            for (int j = 0; j < nConfirmed; j++)
                if (!db.Exists(std::make_pair(std::string("name"), Address(j))))
                    _exit(2);
            _exit(0);
        }
        waitpid(pidChecker, &nStatus, 0);
        ASSERT_TRUE(WIFEXITED(nStatus));
        ASSERT_EQ(WEXITSTATUS(nStatus), 0) << "run " << nRun << ", " << nConfirmed << " records written";
    }
    // If every writer were killed before its first confirmation, the checks above would pass
    // without having tested a record.
    EXPECT_GT(nConfirmed, 0);
}

}  // namespace
