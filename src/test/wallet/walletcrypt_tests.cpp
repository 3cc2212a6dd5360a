#include "wallet/walletcrypt.h"

#include "common/datadir.h"
#include "support/util.h"
#include "test/testlog.h"
#include "test/wallet/walletfaults.h"
#include "test/xcheck.h"
#include "wallet/keystoresignal.h"
#include "wallet/wallet.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

struct CalibrationCase {
    uint32_t nProbe;
    int64_t nFirstMillis;
    int64_t nSecondMillis;
    uint32_t nExpectedSecondProbe;
    uint32_t nExpected;
};

TEST(DeriveRoundCalibration, ScalesToAboutOneHundredMillisecondsWithAFloor)
{
    const CalibrationCase cases[] = {
        // 0 ms tells nothing: a fast machine ends at the minimum.
        {25000, 0, 0, 0, 25000},
        {25000, 10, 0, 250000, 25000},
        {25000, -3, 7, 0, 25000},  // the clock went back
        // Exactly on target, and a second measurement that refines the first.
        {25000, 10, 100, 250000, 250000},
        {25000, 50, 80, 50000, 56250},
        {25000, 3, 100, 833333, 833333},
        // A slow machine still derives at least 25000 rounds.
        {25000, 1000, 100, 2500, 25000},
        // A passphrase change probes with the record's count; the count
        // times 100 wraps as an unsigned 32-bit number.
        {50000000, 100, 100, 50000000, 28525163},
    };
    for (const CalibrationCase& c : cases) {
        std::vector<uint32_t> vProbes;
        const uint32_t nRounds = CalibrateDeriveRounds(c.nProbe, [&](uint32_t nRoundsIn) {
            vProbes.push_back(nRoundsIn);
            return vProbes.size() == 1 ? c.nFirstMillis : c.nSecondMillis;
        });
        EXPECT_EQ(nRounds, c.nExpected) << c.nProbe << " " << c.nFirstMillis << " " << c.nSecondMillis;
        EXPECT_EQ(vProbes, std::vector<uint32_t>({c.nProbe, c.nExpectedSecondProbe}));
    }
}

// A file-backed wallet with three plain keys and a pool of three.
class WalletCryptTest : public ::testing::Test
{
protected:
    WalletCryptTest() : option("-keypool", "3"), strFile(NewWalletFile()), wallet(strFile)
    {
        LOCK(wallet.cs_wallet);
        for (int i = 0; i < 3; i++)
            vPubKeys.push_back(wallet.GenerateNewKey());
    }

    // Every key's secret opens (the wallet is plain or unlocked).
    bool AllKeysOpen()
    {
        for (const CPublicKey& pubKey : vPubKeys) {
            CKey key;
            if (!wallet.LookupKey(pubKey.ComputeKeyId(), key) || key.GetPubKey() != pubKey)
                return false;
        }
        return true;
    }

    COptionScope option;
    std::string strFile;
    CWallet wallet;
    std::vector<CPublicKey> vPubKeys;
};

TEST_F(WalletCryptTest, PlainWalletRefusesLockUnlockAndChange)
{
    EXPECT_FALSE(wallet.UnlockWithPassphrase("passphrase"));
    EXPECT_FALSE(wallet.ChangePassphrase("passphrase", "other"));
    EXPECT_FALSE(wallet.LockKeys());
    EXPECT_FALSE(wallet.IsEncrypted());

    // An empty plain wallet too: the store must not become encrypted
    // without a master key.
    CWallet walletEmpty(NewWalletFile());
    EXPECT_FALSE(walletEmpty.UnlockWithPassphrase("passphrase"));
    EXPECT_FALSE(walletEmpty.ChangePassphrase("passphrase", "other"));
    EXPECT_FALSE(walletEmpty.LockKeys());
    EXPECT_FALSE(walletEmpty.IsEncrypted());
    LOCK(walletEmpty.cs_wallet);
    const CPublicKey pubKey = walletEmpty.GenerateNewKey();
    CKey key;
    EXPECT_TRUE(walletEmpty.LookupKey(pubKey.ComputeKeyId(), key));
}

TEST_F(WalletCryptTest, EncryptUnlockLockAndChange)
{
    CLogTail log;
    int nSignals = 0;
    wallet.KeyStoreStatusSignal().connect([&](CCryptoKeyStore*) { nSignals++; });
    ASSERT_TRUE(wallet.EncryptWithPassphrase("first secret words"));
    EXPECT_GT(nSignals, 0);
    EXPECT_TRUE(wallet.IsLocked());
    EXPECT_FALSE(wallet.EncryptWithPassphrase("first secret words"));
    EXPECT_GE(wallet.nFormatLevel, int(WALLET_FORMAT_ENCRYPTION));

    ASSERT_EQ(wallet.mapMasterKeyRecords.size(), 1u);
    EXPECT_EQ(wallet.nHighestMasterKeyId, 1u);
    const CMasterKey first = wallet.mapMasterKeyRecords[1];
    EXPECT_EQ(first.vchCryptedKey.size(), 48u);
    EXPECT_EQ(first.vchSalt.size(), 8u);
    EXPECT_EQ(first.nDerivationMethod, uint32_t(KEY_DERIVATION_SHA512));
    EXPECT_GE(first.nDeriveIterations, MIN_DERIVE_ROUNDS);
    EXPECT_NE(log.Text().find("Encrypting Wallet with an nDeriveIterations of " +
                              std::to_string(first.nDeriveIterations) + "\n"),
              std::string::npos);
    // A new pool of sealed keys.
    EXPECT_EQ(wallet.setKeyPool, std::set<int64_t>({1, 2, 3}));

    EXPECT_FALSE(wallet.UnlockWithPassphrase("wrong words"));
    EXPECT_TRUE(wallet.IsLocked());
    EXPECT_FALSE(AllKeysOpen());
    ASSERT_TRUE(wallet.UnlockWithPassphrase("first secret words"));
    EXPECT_FALSE(wallet.UnlockWithPassphrase("first secret words"));
    EXPECT_TRUE(AllKeysOpen());
    ASSERT_TRUE(wallet.LockKeys());
    EXPECT_FALSE(AllKeysOpen());

    // A change from a locked wallet leaves it locked; salt and method stay.
    EXPECT_FALSE(wallet.ChangePassphrase("wrong words", "second secret words"));
    ASSERT_TRUE(wallet.ChangePassphrase("first secret words", "second secret words"));
    EXPECT_TRUE(wallet.IsLocked());
    const CMasterKey second = wallet.mapMasterKeyRecords[1];
    EXPECT_EQ(second.vchSalt, first.vchSalt);
    EXPECT_EQ(second.nDerivationMethod, first.nDerivationMethod);
    EXPECT_NE(second.vchCryptedKey, first.vchCryptedKey);
    EXPECT_GE(second.nDeriveIterations, MIN_DERIVE_ROUNDS);
    EXPECT_NE(log.Text().find("Wallet passphrase changed to an nDeriveIterations of " +
                              std::to_string(second.nDeriveIterations) + "\n"),
              std::string::npos);
    {
        CMasterKey stored;
        CWalletDB db(strFile, "r");
        ASSERT_TRUE(db.Read(std::make_pair(std::string("mkey"), uint32_t(1)), stored));
        EXPECT_EQ(stored.vchCryptedKey, second.vchCryptedKey);
        EXPECT_EQ(stored.nDeriveIterations, second.nDeriveIterations);
    }
    EXPECT_FALSE(wallet.UnlockWithPassphrase("first secret words"));
    ASSERT_TRUE(wallet.UnlockWithPassphrase("second secret words"));

    // From an unlocked wallet: unlocked after a change, locked after a
    // failed one.
    ASSERT_TRUE(wallet.ChangePassphrase("second secret words", "third secret words"));
    EXPECT_FALSE(wallet.IsLocked());
    EXPECT_TRUE(AllKeysOpen());
    EXPECT_FALSE(wallet.ChangePassphrase("second secret words", "fourth secret words"));
    EXPECT_TRUE(wallet.IsLocked());

    for (const char* pszPassphrase : {"first secret words", "second secret words", "third secret words",
                                      "fourth secret words", "wrong words"})
        EXPECT_EQ(log.Text().find(pszPassphrase), std::string::npos) << pszPassphrase;
}

TEST_F(WalletCryptTest, RefusedMasterKeyWriteOfAChangeKeepsTheOldPassphrase)
{
    ASSERT_TRUE(wallet.EncryptWithPassphrase("old words"));
    const CMasterKey before = wallet.mapMasterKeyRecords[1];
    ASSERT_TRUE(wallet.UnlockWithPassphrase("old words"));
    {
        CRefusedWrites refused(strFile, std::string("\x04mkey"));
        CLogTail log;
        EXPECT_FALSE(wallet.ChangePassphrase("old words", "new words"));
        EXPECT_NE(log.Text().find("ERROR: CWallet::ChangePassphrase() : writing the master key record failed\n"),
                  std::string::npos);
    }
    EXPECT_TRUE(wallet.IsLocked());
    const CMasterKey after = wallet.mapMasterKeyRecords[1];
    EXPECT_EQ(after.vchCryptedKey, before.vchCryptedKey);
    EXPECT_EQ(after.nDeriveIterations, before.nDeriveIterations);
    EXPECT_FALSE(wallet.UnlockWithPassphrase("new words"));
    EXPECT_TRUE(wallet.UnlockWithPassphrase("old words"));
}

TEST_F(WalletCryptTest, RefusedMasterKeyWriteOfTheFirstEncryptionChangesNothing)
{
    {
        CRefusedWrites refused(strFile, std::string("\x04mkey"));
        CLogTail log;
        EXPECT_FALSE(wallet.EncryptWithPassphrase("words"));
        EXPECT_NE(log.Text().find("ERROR: CWallet::EncryptWithPassphrase() : writing the master key record failed\n"),
                  std::string::npos);
    }
    EXPECT_TRUE(wallet.mapMasterKeyRecords.empty());
    EXPECT_EQ(wallet.nHighestMasterKeyId, 0u);
    EXPECT_EQ(wallet.pEncryptionDb, nullptr);
    EXPECT_EQ(dbEnv.mapFileUseCount[strFile], 0);
    EXPECT_FALSE(wallet.IsEncrypted());
    EXPECT_TRUE(AllKeysOpen());

    ASSERT_TRUE(wallet.EncryptWithPassphrase("words"));
    EXPECT_EQ(wallet.mapMasterKeyRecords.count(1), 1u);
}

// The file cannot be opened (here it was moved away): nothing changes, and
// the master key record made for it does not stay behind.
TEST_F(WalletCryptTest, AFileThatCannotBeOpenedChangesNothing)
{
    const fs::path pathFile = DataDirectory(true) / strFile;
    const fs::path pathAway = DataDirectory(true) / (strFile + ".away");
    {
        LOCK(dbEnv.cs_dbEnv);
        ASSERT_EQ(dbEnv.mapFileUseCount[strFile], 0);
        dbEnv.CloseDatabase(strFile);
        EXPECT_TRUE(dbEnv.CheckpointAndResetLsn(strFile));
        dbEnv.mapFileUseCount.erase(strFile);
    }
    fs::rename(pathFile, pathAway);
    {
        CLogTail log;
        bool fEncrypted = true;
        EXPECT_NO_THROW(fEncrypted = wallet.EncryptWithPassphrase("words"));
        EXPECT_FALSE(fEncrypted);
        EXPECT_NE(log.Text().find("ERROR: CWallet::EncryptWithPassphrase() : cannot open the wallet file: "),
                  std::string::npos)
            << log.Text();
    }
    EXPECT_TRUE(wallet.mapMasterKeyRecords.empty());
    EXPECT_EQ(wallet.nHighestMasterKeyId, 0u);
    EXPECT_EQ(wallet.pEncryptionDb, nullptr);
    EXPECT_FALSE(wallet.IsEncrypted());
    EXPECT_TRUE(AllKeysOpen());

    fs::rename(pathAway, pathFile);
    ASSERT_TRUE(wallet.EncryptWithPassphrase("words"));
    EXPECT_EQ(wallet.mapMasterKeyRecords.count(1), 1u);
}

TEST_F(WalletCryptTest, TransactionThatCannotBeginChangesNothing)
{
    // A panicked environment cannot be closed: the child leaves its memory
    // to the process exit, which the leak checker must not count.
    const char* pszSaved = getenv("ASAN_OPTIONS");
    const std::string strSaved = pszSaved != nullptr ? pszSaved : "";
    setenv("ASAN_OPTIONS", (strSaved.empty() ? "detect_leaks=0" : strSaved + ":detect_leaks=0").c_str(), 1);
    EXPECT_IN_FRESH_PROCESS([] {
        COptionScope option("-keypool", "0");
        CWallet wallet(NewWalletFile());
        {
            LOCK(wallet.cs_wallet);
            wallet.GenerateNewKey();
        }
        // Every call into the environment fails from now on.
        CHILD_CHECK(dbEnv.bdbEnv.set_flags(DB_PANIC_ENVIRONMENT, 1) == 0);
        CHILD_CHECK(!wallet.EncryptWithPassphrase("words"));
        CHILD_CHECK(wallet.mapMasterKeyRecords.empty());
        CHILD_CHECK(wallet.nHighestMasterKeyId == 0);
        CHILD_CHECK(wallet.pEncryptionDb == nullptr);
        CHILD_CHECK(dbEnv.mapFileUseCount[wallet.strFileName] == 0);
        CHILD_CHECK(!wallet.IsEncrypted());
        return true;
    });
    if (pszSaved != nullptr)
        setenv("ASAN_OPTIONS", strSaved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

// The records of a file as db5.3_dump prints them.
std::vector<CDbRecord> DumpRecords(const fs::path& path)
{
    std::string strOut;
    EXPECT_EQ(xcheck::Run("db5.3_dump -s main '" + path.string() + "'", strOut), 0)
        << "db5.3_dump (package db5.3-util): " << strOut;
    std::istringstream ssDump(strOut);
    std::vector<CDbRecord> vRecords;
    EXPECT_EQ(ReadSalvageDump(ssDump, vRecords), 0u);
    return vRecords;
}

// How many records have a key of that type.
size_t CountRecords(const std::vector<CDbRecord>& vRecords, const std::string& strType)
{
    const std::string strPrefix = char(strType.size()) + strType;
    size_t n = 0;
    for (const CDbRecord& record : vRecords)
        if (record.first.size() >= strPrefix.size() &&
            std::equal(strPrefix.begin(), strPrefix.end(), record.first.begin()))
            n++;
    return n;
}

TEST_F(WalletCryptTest, NoPlainPrivateKeyInTheFileAfterEncryption)
{
    std::vector<std::string> vSecrets;
    for (const CPublicKey& pubKey : vPubKeys) {
        CKey key;
        ASSERT_TRUE(wallet.LookupKey(pubKey.ComputeKeyId(), key));
        bool fCompressed = false;
        const CSecretBytes vchSecret = key.GetSecret(fCompressed);
        vSecrets.push_back(std::string(vchSecret.begin(), vchSecret.end()));
    }
    const fs::path path = DataDirectory(true) / strFile;
    ASSERT_EQ(CountRecords(DumpRecords(path), "key"), 3u);

    CLogTail log;
    ASSERT_TRUE(wallet.EncryptWithPassphrase("words"));
    EXPECT_NE(log.Text().find("Rewriting " + strFile + "...\n"), std::string::npos);
    EXPECT_EQ(log.Text().find("FAILED"), std::string::npos) << log.Text();

    const std::vector<CDbRecord> vRecords = DumpRecords(path);
    EXPECT_EQ(CountRecords(vRecords, "key"), 0u);
    EXPECT_EQ(CountRecords(vRecords, "wkey"), 0u);
    EXPECT_EQ(CountRecords(vRecords, "ckey"), 6u);  // three keys and a pool of three
    EXPECT_EQ(CountRecords(vRecords, "mkey"), 1u);
    for (const std::string& strSecret : vSecrets)
        for (const CDbRecord& record : vRecords)
            EXPECT_EQ(std::string(record.second.begin(), record.second.end()).find(strSecret), std::string::npos);
}

// A rewrite that fails leaves the erased plain keys in the file's free
// pages: the encryption, done as far as the keys go, reports it.
TEST_F(WalletCryptTest, AFailedRewriteIsReported)
{
    // A directory where the rewrite's copy goes.
    fs::create_directories(DataDirectory(true) / (strFile + ".rewrite") / "in the way");
    CLogTail log;
    EXPECT_FALSE(wallet.EncryptWithPassphrase("words"));
    EXPECT_NE(log.Text().find("ERROR: CWallet::EncryptWithPassphrase() : the keys are sealed, but rewriting the "
                              "wallet file failed: plain keys may remain in it\n"),
              std::string::npos)
        << log.Text();
    EXPECT_TRUE(wallet.IsEncrypted());
    EXPECT_TRUE(wallet.IsLocked());
    ASSERT_TRUE(wallet.UnlockWithPassphrase("words"));
    EXPECT_TRUE(AllKeysOpen());
}

// The files of the data directory that may hold a record's bytes: the
// wallet file, every log file of the environment, and any copy a rewrite
// left beside the wallet file. Names of those holding a secret.
std::vector<std::string> FilesHoldingASecret(const std::string& strFile, const std::vector<std::string>& vSecrets)
{
    std::vector<fs::path> vPaths{DataDirectory(true) / strFile};
    for (const fs::directory_entry& entry : fs::directory_iterator(DataDirectory(true) / "database"))
        vPaths.push_back(entry.path());
    for (const fs::directory_entry& entry : fs::directory_iterator(DataDirectory(true)))
        if (entry.path().filename().string().find(".rewrite") != std::string::npos)
            vPaths.push_back(entry.path());
    std::vector<std::string> vHolding;
    for (const fs::path& path : vPaths) {
        const std::string strBytes = ReadWholeFile(path);
        for (const std::string& strSecret : vSecrets)
            if (strBytes.find(strSecret) != std::string::npos) {
                vHolding.push_back(path.filename().string());
                break;
            }
    }
    return vHolding;
}

// After the first encryption no plain secret is left on disk: not in the
// wallet file's free pages, not in the environment's logs (which logged
// every key when it was made and again when its plain record was erased),
// after the flush that detaches the file and after the shutdown flush.
TEST(WalletCrypt, NoSecretOnDiskAfterEncryptionAndEitherFlush)
{
    EXPECT_IN_FRESH_PROCESS([] {
        COptionScope option("-keypool", "3");
        const std::string strFile = NewWalletFile();
        CWallet wallet(strFile);
        std::vector<std::string> vSecrets;
        {
            LOCK(wallet.cs_wallet);
            for (int i = 0; i < 3; i++) {
                CKey key;
                CHILD_CHECK(wallet.LookupKey(wallet.GenerateNewKey().ComputeKeyId(), key));
                bool fCompressed = false;
                const CSecretBytes vchSecret = key.GetSecret(fCompressed);
                vSecrets.push_back(std::string(vchSecret.begin(), vchSecret.end()));
            }
        }
        dbEnv.Flush(false);
        // The test finds them before the encryption.
        CHILD_CHECK(!FilesHoldingASecret(strFile, vSecrets).empty());

        CHILD_CHECK(wallet.EncryptWithPassphrase("words"));
        for (bool fShutdown : {false, true}) {
            dbEnv.Flush(fShutdown);
            for (const std::string& strName : FilesHoldingASecret(strFile, vSecrets))
                fprintf(stderr, "a plain secret in %s after Flush(%d)\n", strName.c_str(), int(fShutdown));
            CHILD_CHECK(FilesHoldingASecret(strFile, vSecrets).empty());
        }
        CHILD_CHECK(!dbEnv.fEnvOpen);
        return true;
    });
}

TEST(WalletCryptDeathTest, FailureWhileSealingEndsWithCodeOneAndCommitsNothing)
{
    // The child process runs this test again from the top; it finds the
    // directory through the environment.
    const char* const pszVariable = "QUORVELLA_TEST_ENCRYPT_CRASH_HOME";
    if (getenv(pszVariable) == nullptr) {
        fs::path pathNew = DataDirectory(true) / "encrypt-crash";
        fs::create_directories(pathNew);
        setenv(pszVariable, pathNew.string().c_str(), 1);
    }
    const fs::path home = getenv(pszVariable);
    const std::vector<unsigned char> vchStale(48, 0x5a);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!dbEnv.Open(home))
                std::exit(2);
            COptionScope option("-keypool", "0");
            { CWalletDB db("crash.dat", "cr+"); }
            CWallet wallet("crash.dat");
            {
                LOCK(wallet.cs_wallet);
                for (int i = 0; i < 3; i++)
                    wallet.GenerateNewKey();
            }
            // A "ckey" record in the way of the second key sealed (in key
            // id order) makes sealing fail after the first one.
            std::set<CKeyID> setKeyIds;
            wallet.ListKeyIds(setKeyIds);
            CPublicKey pubKeySecond;
            wallet.LookupPubKey(*std::next(setKeyIds.begin()), pubKeySecond);
            if (!CWalletDB(wallet.strFileName).Write(std::make_pair(std::string("ckey"), pubKeySecond), vchStale))
                std::exit(1);
            // The process ends at once: no teardown runs (exit handlers,
            // static destructors) while other threads may use what it tears
            // down.
            std::atexit([] { std::_Exit(4); });
            (void)wallet.EncryptWithPassphrase("words");
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "");
    unsetenv(pszVariable);

    // As before the encryption: the plain keys and the stale record only.
    const std::vector<CDbRecord> vRecords = DumpRecords(home / "crash.dat");
    EXPECT_EQ(CountRecords(vRecords, "key"), 3u);
    EXPECT_EQ(CountRecords(vRecords, "keymeta"), 3u);
    EXPECT_EQ(CountRecords(vRecords, "mkey"), 0u);
    ASSERT_EQ(CountRecords(vRecords, "ckey"), 1u);
    for (const CDbRecord& record : vRecords)
        if (record.first[0] == 4 && std::string(record.first.begin() + 1, record.first.begin() + 5) == "ckey") {
            CDataStream ss(record.second.begin(), record.second.end(), STREAM_DISK, CLIENT_NUMBER);
            std::vector<unsigned char> vchValue;
            ss >> vchValue;
            EXPECT_EQ(vchValue, vchStale);
        }
}

}  // namespace
