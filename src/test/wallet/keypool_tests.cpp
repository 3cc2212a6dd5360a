#include "wallet/keypool.h"

#include "support/clock.h"
#include "test/testlog.h"
#include "test/wallet/walletfaults.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace {

// The pool indexes that have a record in the file.
std::set<int64_t> PoolRecords(const std::string& strFile, int64_t nUpTo)
{
    std::set<int64_t> setRecords;
    CWalletDB db(strFile, "r");
    for (int64_t n = 1; n <= nUpTo; n++) {
        CKeyPoolEntry entry;
        if (db.ReadPool(n, entry))
            setRecords.insert(n);
    }
    return setRecords;
}

std::set<int64_t> Range(int64_t nFirst, int64_t nLast)
{
    std::set<int64_t> set;
    for (int64_t n = nFirst; n <= nLast; n++)
        set.insert(n);
    return set;
}

class KeyPoolTest : public ::testing::Test
{
protected:
    KeyPoolTest() : strFile(NewWalletFile()), wallet(strFile) {}

    std::string strFile;
    CWallet wallet;
};

TEST_F(KeyPoolTest, NewPoolThenTopUpsToOneMoreThanTheOption)
{
    LOCK(wallet.cs_wallet);
    {
        CLogTail log;
        ASSERT_TRUE(wallet.NewKeyPool());
        EXPECT_NE(log.Text().find("CWallet::NewKeyPool wrote 100 new keys\n"), std::string::npos);
    }
    EXPECT_EQ(wallet.setKeyPool, Range(1, 100));
    EXPECT_EQ(PoolRecords(strFile, 200), Range(1, 100));

    CLogTail log;
    ASSERT_TRUE(wallet.TopUpKeyPool());
    EXPECT_EQ(wallet.setKeyPool, Range(1, 101));
    EXPECT_EQ(log.Text(), "keypool added key 101, size=101\n");

    // Each pool key is a wallet key with its creation time.
    CWalletDB db(strFile, "r");
    for (int64_t n : {int64_t(1), int64_t(101)}) {
        CKeyPoolEntry entry;
        ASSERT_TRUE(db.ReadPool(n, entry));
        EXPECT_TRUE(wallet.ContainsKey(entry.vchPubKey.ComputeKeyId()));
        EXPECT_NE(wallet.mapKeyMeta[entry.vchPubKey.ComputeKeyId()].nCreateTime, 0);
    }

    // A new pool replaces every record.
    COptionScope option("-keypool", "3");
    ASSERT_TRUE(wallet.NewKeyPool());
    EXPECT_EQ(wallet.setKeyPool, Range(1, 3));
    EXPECT_EQ(PoolRecords(strFile, 200), Range(1, 3));
}

TEST_F(KeyPoolTest, OptionOfZeroOrBelow)
{
    for (const char* pszValue : {"0", "-5"}) {
        COptionScope option("-keypool", pszValue);
        ASSERT_TRUE(wallet.NewKeyPool()) << pszValue;
        EXPECT_TRUE(wallet.setKeyPool.empty()) << pszValue;
        ASSERT_TRUE(wallet.TopUpKeyPool(0));
        EXPECT_EQ(wallet.setKeyPool, Range(1, 1)) << pszValue;
    }
    // An explicit target wins over the option.
    ASSERT_TRUE(wallet.TopUpKeyPool(4));
    EXPECT_EQ(wallet.setKeyPool, Range(1, 5));
}

TEST_F(KeyPoolTest, ReserveKeepAndReturn)
{
    COptionScope option("-keypool", "5");
    ASSERT_TRUE(wallet.NewKeyPool());

    int64_t nFirst = -1, nSecond = -1;
    CKeyPoolEntry first, second;
    wallet.ReserveKeyFromKeyPool(nFirst, first);
    wallet.ReserveKeyFromKeyPool(nSecond, second);
    EXPECT_EQ(nFirst, 1);
    EXPECT_EQ(nSecond, 2);
    EXPECT_NE(first.vchPubKey, second.vchPubKey);
    // Each reservation first tops the pool up to 6 free keys.
    EXPECT_EQ(wallet.setKeyPool, Range(3, 7));

    // A returned key is the next one reserved.
    wallet.ReturnPoolKey(nFirst);
    int64_t nAgain = -1;
    CKeyPoolEntry again;
    wallet.ReserveKeyFromKeyPool(nAgain, again);
    EXPECT_EQ(nAgain, 1);
    EXPECT_EQ(again.vchPubKey, first.vchPubKey);

    // A kept key loses its record, and stays a wallet key.
    wallet.KeepPoolKey(nAgain);
    EXPECT_EQ(PoolRecords(strFile, 20).count(1), 0u);
    EXPECT_EQ(PoolRecords(strFile, 20).count(2), 1u);
    EXPECT_TRUE(wallet.ContainsKey(first.vchPubKey.ComputeKeyId()));

    // Taking a key for good keeps it at once.
    CPublicKey pubKey;
    ASSERT_TRUE(wallet.TakeKeyFromPool(pubKey, false));
    EXPECT_EQ(PoolRecords(strFile, 20).count(3), 0u);
    EXPECT_TRUE(wallet.ContainsKey(pubKey.ComputeKeyId()));

    std::set<CKeyID> setKeyIds;
    wallet.GetAllReserveKeyHashes(setKeyIds);
    EXPECT_EQ(setKeyIds.size(), wallet.setKeyPool.size());
    EXPECT_EQ(setKeyIds.count(pubKey.ComputeKeyId()), 0u);
}

TEST_F(KeyPoolTest, ReserveKeyObject)
{
    COptionScope option("-keypool", "9");
    ASSERT_TRUE(wallet.NewKeyPool());
    // Indexes 1 to 6 leave the pool, so that the next reservation is 7.
    for (int i = 0; i < 6; i++) {
        CPublicKey pubKey;
        ASSERT_TRUE(wallet.TakeKeyFromPool(pubKey, false));
    }
    {
        CReserveKey reserve(&wallet);
        const CPublicKey pubKey = reserve.GetReservedKey();
        EXPECT_EQ(reserve.GetReservedKey(), pubKey);
        EXPECT_EQ(wallet.setKeyPool.count(7), 0u);
    }
    EXPECT_EQ(wallet.setKeyPool.count(7), 1u);

    {
        CReserveKey reserve(&wallet);
        reserve.GetReservedKey();
        reserve.KeepReservedKey();
    }
    EXPECT_EQ(wallet.setKeyPool.count(7), 0u);
    EXPECT_EQ(PoolRecords(strFile, 20).count(7), 0u);

    // During shutdown a reservation stays where it is: its record too.
    {
        CReserveKey reserve(&wallet);
        reserve.GetReservedKey();
        fShuttingDown = true;
    }
    fShuttingDown = false;
    EXPECT_EQ(wallet.setKeyPool.count(8), 0u);
    EXPECT_EQ(PoolRecords(strFile, 20).count(8), 1u);
}

TEST_F(KeyPoolTest, OldestPoolKeyTime)
{
    SetFixedTime(1400000000);
    COptionScope option("-keypool", "2");
    ASSERT_TRUE(wallet.NewKeyPool());
    SetFixedTime(1400000500);
    EXPECT_EQ(wallet.OldestPoolKeyTime(), 1400000000);
    EXPECT_EQ(wallet.setKeyPool, Range(1, 3));
    SetFixedTime(0);
}

TEST_F(KeyPoolTest, UnknownKeyInPoolThrows)
{
    {
        CKey key;
        key.MakeNewKey(true);
        CWalletDB db(strFile);
        ASSERT_TRUE(db.WritePool(1, CKeyPoolEntry(1, key.GetPubKey())));
    }
    wallet.setKeyPool.insert(1);
    std::set<CKeyID> setKeyIds;
    try {
        wallet.GetAllReserveKeyHashes(setKeyIds);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "GetAllReserveKeyHashes() : unknown key in key pool");
    }
    int64_t nIndex = -1;
    CKeyPoolEntry entry;
    COptionScope option("-keypool", "0");
    try {
        wallet.ReserveKeyFromKeyPool(nIndex, entry);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ReserveKeyFromKeyPool() : unknown key in key pool");
    }
    EXPECT_EQ(wallet.setKeyPool.count(1), 0u);
}

// A damaged file's pool record whose public key is no public key (a byte
// vector of another length) is refused at load; one that reaches the pool
// anyway, and an empty pool with no default key to fall back on, fail the
// operation with a runtime error instead of stopping the process.
TEST_F(KeyPoolTest, InvalidPublicKeysFailWithoutStoppingTheProcess)
{
    CPublicKey pubKeyBad;
    std::vector<unsigned char> vchBad(10, 0x02);
    {
        CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
        ss << vchBad;
        ss >> pubKeyBad;
    }
    ASSERT_FALSE(pubKeyBad.IsValid());
    {
        CWalletDB db(strFile);
        ASSERT_TRUE(db.WritePool(1, CKeyPoolEntry(1, pubKeyBad)));
        ASSERT_TRUE(db.WritePool(2, CKeyPoolEntry(1, KeyFromNumber(3, true).GetPubKey())));
    }
    {
        CWallet walletLoaded(strFile);
        CLogTail log;
        EXPECT_EQ(CWalletDB(strFile, "cr+").LoadWallet(&walletLoaded), WALLET_LOAD_NONCRITICAL_ERROR);
        EXPECT_NE(log.Text().find("Error reading wallet database: invalid public key in pool record 1\n"),
                  std::string::npos)
            << log.Text();
        EXPECT_EQ(walletLoaded.setKeyPool, std::set<int64_t>({2}));
    }

    // An encrypted store holds any public key it is given.
    ASSERT_TRUE(wallet.LoadCryptedKey(pubKeyBad, std::vector<unsigned char>(48, 1)));
    wallet.setKeyPool.insert(1);
    std::set<CKeyID> setKeyIds;
    EXPECT_EQ(RuntimeErrorText([&] { wallet.GetAllReserveKeyHashes(setKeyIds); }),
              "GetAllReserveKeyHashes() : invalid public key in key pool");
    int64_t nIndex = -1;
    CKeyPoolEntry entry;
    EXPECT_EQ(RuntimeErrorText([&] { wallet.ReserveKeyFromKeyPool(nIndex, entry); }),
              "ReserveKeyFromKeyPool() : invalid public key in key pool");

    // Locked, the pool empty, no default key.
    ASSERT_TRUE(wallet.IsLocked());
    EXPECT_TRUE(wallet.setKeyPool.empty());
    EXPECT_FALSE(wallet.vchDefaultPubKey.IsValid());
    CReserveKey reservekey(&wallet);
    EXPECT_EQ(RuntimeErrorText([&] { reservekey.GetReservedKey(); }),
              "CReserveKey::GetReservedKey() : no valid key to reserve");
}

TEST_F(KeyPoolTest, RefusedPoolWrites)
{
    COptionScope option("-keypool", "4");
    ASSERT_TRUE(wallet.NewKeyPool());
    const std::set<int64_t> setBefore = wallet.setKeyPool;
    {
        CRefusedWrites refused(strFile, std::string("\x04pool"));
        CLogTail log;
        EXPECT_FALSE(wallet.NewKeyPool());
        EXPECT_NE(log.Text().find("ERROR: CWallet::NewKeyPool() : erasing pool entry 1 failed\n"),
                  std::string::npos);
        // No index leaves the set while its record stays.
        EXPECT_EQ(wallet.setKeyPool, setBefore);

        // The failed erase stops every later write: no key is made for them.
        std::set<CKeyID> setKeysBefore, setKeysAfter;
        wallet.ListKeyIds(setKeysBefore);
        try {
            wallet.TopUpKeyPool(10);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Error: the wallet file could not be written");
        }
        wallet.ListKeyIds(setKeysAfter);
        EXPECT_EQ(setKeysAfter, setKeysBefore);
        try {
            wallet.AddReserveKey(CKeyPoolEntry());
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "AddReserveKey() : writing added key failed");
        }
        EXPECT_EQ(wallet.setKeyPool, setBefore);
    }
    // The erases were refused too: the old records are still there.
    EXPECT_EQ(PoolRecords(strFile, 20), setBefore);
    ASSERT_TRUE(wallet.NewKeyPool());
    EXPECT_EQ(PoolRecords(strFile, 20), Range(1, 4));
}

}  // namespace
