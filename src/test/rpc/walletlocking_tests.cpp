// The passphrase, locking, key-pool, backup and address commands on a
// file-backed wallet of one key, without a chain.
#include "common/base58.h"
#include "common/datadir.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "node/nodestate.h"
#include "node/rpcseam.h"
#include "rpc/wallethelpers.h"
#include "support/clock.h"
#include "test/chain/txfixtures.h"
#include "test/fixtures.h"
#include "test/rpc/rpcfixtures.h"
#include "test/wallet/walletfaults.h"
#include "wallet/keystoresignal.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

class WalletLockRpcTest : public ::testing::Test
{
protected:
    CRpcHandlersRestorer handlers;
    COptionsRestorer options;
    CWallet* pwalletSaved = mainWallet;
    const bool fStakingOnlySaved = fUnlockedForStakingOnly;
    const CKey key = KeyFromNumber(41, true);
    std::string strFile = NewWalletFile();
    CWallet wallet{strFile};
    int nQuits = 0;
    boost::signals2::scoped_connection quit;

    void SetUp() override
    {
        mapOptions["-keypool"] = "3";
        LoadSettingsFromOptions();
        RegisterRpcCommands();
        mainWallet = &wallet;
        quit = uiSignals.QuitRequested.connect([this] { nQuits++; });
        LOCK(wallet.cs_wallet);
        ASSERT_TRUE(wallet.AddKey(key));
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitFor([] { return nKeyPoolTopUpsRunning == 0; }));
        if (wallet.IsEncrypted())
            LockWalletAndCancelRelock();
        mainWallet = pwalletSaved;
        fUnlockedForStakingOnly = fStakingOnlySaved;
    }

    static std::string Error(int nCode, const std::string& strMessage)
    {
        return "error " + WriteJson(CJsonObject{{"code", nCode}, {"message", strMessage}});
    }
    std::string KeyAddress() const { return CBase58Address(KeyIdOf(key)).ToText(); }
    int64_t UnlockedUntil() const
    {
        return FindJsonMember(rpcMethodTable.Execute("getinfo", {}).GetObj(), "unlocked_until").GetInt64();
    }

    // Encrypts through the command: locked afterwards, the node asked to stop.
    void Encrypt()
    {
        ASSERT_EQ(RpcResultText("encryptwallet", {"first words"}),
                  "\"wallet encrypted; Quorvella server stopping, restart to run with encrypted wallet.  The keypool "
                  "has been flushed, you need to make a new backup.\"");
        ASSERT_TRUE(wallet.IsLocked());
        ASSERT_EQ(nQuits, 1);
    }
};

// The commands of the other encryption state answer help with true, so they
// are left out of the help list; walletpassphrase and the others refuse an
// unencrypted wallet with -15, encryptwallet an encrypted one.
TEST_F(WalletLockRpcTest, EncryptionStates)
{
    const std::string strUnencrypted = "Error: running with an unencrypted wallet, but ";
    EXPECT_EQ(RpcResultText("walletpassphrase", {"a", 1}), Error(-15, strUnencrypted + "walletpassphrase was called."));
    EXPECT_EQ(RpcResultText("walletlock"), Error(-15, strUnencrypted + "walletlock was called."));
    EXPECT_EQ(RpcResultText("walletpassphrasechange", {"a", "b"}),
              Error(-15, strUnencrypted + "walletpassphrasechange was called."));
    EXPECT_EQ(rpcMethodTable.Help("walletlock"), "help: unknown command: walletlock");
    EXPECT_EQ(rpcMethodTable.Help("keypoolrefill"), "keypoolrefill [new-size]\nFills the keypool.");
    EXPECT_EQ(RpcResultText("encryptwallet", {""}), Error(-1, "encryptwallet <passphrase>\nEncrypts the wallet with <passphrase>."));
    EXPECT_EQ(nQuits, 0);

    Encrypt();
    EXPECT_EQ(RpcResultText("encryptwallet", {"again"}),
              Error(-15, "Error: running with an encrypted wallet, but encryptwallet was called."));
    EXPECT_EQ(rpcMethodTable.Help("encryptwallet"), "help: unknown command: encryptwallet");
    EXPECT_EQ(rpcMethodTable.Help("keypoolrefill"),
              "keypoolrefill [new-size]\nFills the keypool.\nrequires wallet passphrase to be set with walletpassphrase first");
    EXPECT_EQ(UnlockedUntil(), 0);

    const std::string strLocked = "Error: Please enter the wallet passphrase with walletpassphrase first.";
    EXPECT_EQ(RpcResultText("walletpassphrase", {"wrong words", 60}), Error(-14, "Error: The wallet passphrase entered was incorrect."));
    EXPECT_TRUE(wallet.IsLocked());
    EXPECT_EQ(RpcResultText("signmessage", {KeyAddress(), "m"}), Error(-13, strLocked));
    EXPECT_EQ(RpcResultText("keypoolrefill"), Error(-13, strLocked));
    EXPECT_EQ(RpcResultText("walletpassphrase", {"", 60}),
              Error(-1, "walletpassphrase <passphrase> <timeout>\nStores the wallet decryption key in memory for <timeout> seconds."));

    // A full unlock for a minute, shown in "unlocked_until".
    const int64_t nBefore = CurrentTimeMillis();
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 60}), "null");
    EXPECT_FALSE(wallet.IsLocked());
    EXPECT_GE(UnlockedUntil(), (nBefore + 60000) / 1000);
    EXPECT_LE(UnlockedUntil(), (CurrentTimeMillis() + 60000) / 1000);
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 60}),
              Error(-17, "Error: Wallet is already unlocked, use walletlock first if need to change unlock settings."));
    EXPECT_NE(RpcResultText("signmessage", {KeyAddress(), "m"}).substr(0, 5), "error");
    EXPECT_EQ(RpcResultText("keypoolrefill", {-1}), Error(-8, "Invalid parameter, expected valid size"));
    EXPECT_EQ(RpcResultText("keypoolrefill", {5}), "null");
    EXPECT_GE(wallet.setKeyPool.size(), 5u);

    // walletlock locks at once; the pending relock ends without effect.
    EXPECT_EQ(RpcResultText("walletlock"), "null");
    EXPECT_TRUE(wallet.IsLocked());
    EXPECT_EQ(UnlockedUntil(), 0);

    // The passphrase changes; the wallet stays locked.
    EXPECT_EQ(RpcResultText("walletpassphrasechange", {"wrong", "second words"}),
              Error(-14, "Error: The wallet passphrase entered was incorrect."));
    EXPECT_EQ(RpcResultText("walletpassphrasechange", {"first words", "second words"}), "null");
    EXPECT_TRUE(wallet.IsLocked());
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 60}), Error(-14, "Error: The wallet passphrase entered was incorrect."));
    EXPECT_EQ(RpcResultText("walletpassphrase", {"second words", 60}), "null");
}

TEST_F(WalletLockRpcTest, TimedRelock)
{
    Encrypt();
    // A relock at once for a time-out of 0 or less.
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", -5}), "null");
    ASSERT_TRUE(WaitFor([&] { return wallet.IsLocked(); }));
    EXPECT_EQ(UnlockedUntil(), 0);

    // A time-out of a second: locked once it passes, "unlocked_until" back to 0.
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 1}), "null");
    ASSERT_TRUE(WaitFor([&] { return wallet.IsLocked(); }));
    EXPECT_EQ(UnlockedUntil(), 0);

    // A walletlock right after an unlock, then a short unlock: the wallet
    // locks at the short one's time, not at the first one's, whenever the
    // waiting thread runs.
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 3600}), "null");
    EXPECT_EQ(RpcResultText("walletlock"), "null");
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 1}), "null");
    EXPECT_LE(UnlockedUntil(), CurrentTimeMillis() / 1000 + 1);
    ASSERT_TRUE(WaitFor([&] { return wallet.IsLocked(); }));

    // A time-out far beyond any clock is cut, not overflowed.
    const int64_t nBefore = CurrentTimeMillis();
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", int64_t(9000000000000000000)}), "null");
    EXPECT_GE(UnlockedUntil(), nBefore / 1000 + MAX_UNLOCK_SECONDS);
    EXPECT_LE(UnlockedUntil(), CurrentTimeMillis() / 1000 + MAX_UNLOCK_SECONDS);
    EXPECT_FALSE(wallet.IsLocked());
}

namespace {

// The threads of this process. ThreadSanitizer's runtime starts a thread of
// its own with the first one the process makes: one thread made and joined
// before the first count keeps it out of the differences.
int CountThreads()
{
    static const bool fRuntimeThreadsUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)fRuntimeThreadsUp;
    int nCount = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return -1;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            nCount++;
    }
    closedir(dir);
    return nCount;
}

}  // namespace

// The shutdown's end of the threads that walletpassphrase starts, before
// the wallet goes: a top-up of a large pool stops at its next key, every
// key it wrote kept in the file, and a relock an hour away stops waiting.
TEST_F(WalletLockRpcTest, ShutdownEndsTheWalletThreads)
{
    Encrypt();
    const int nThreadsBefore = CountThreads();
    mapOptions["-keypool"] = "20000";
    LoadSettingsFromOptions();
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 3600}), "null");
    // The top-up and the relock thread.
    ASSERT_TRUE(WaitFor([&] { return CountThreads() == nThreadsBefore + 2; }));
    ASSERT_EQ(nKeyPoolTopUpsRunning, 1);
    fShuttingDown = true;
    EXPECT_TRUE(StopRpcWalletThreads());
    EXPECT_EQ(nKeyPoolTopUpsRunning, 0);
    EXPECT_TRUE(WaitFor([&] { return CountThreads() <= nThreadsBefore; }));
    EXPECT_EQ(UnlockedUntil(), 0);
    fShuttingDown = false;
    std::set<int64_t> setPool;
    {
        LOCK(wallet.cs_wallet);
        setPool = wallet.setKeyPool;
    }
    EXPECT_LT(setPool.size(), 20001u);
    CWalletDB db(strFile, "r");
    for (int64_t nIndex : setPool) {
        CKeyPoolEntry entry;
        EXPECT_TRUE(db.ReadPool(nIndex, entry)) << nIndex;
    }
}

// Unlocked for staking only: sends and signatures refused with -13. The flag
// is set before the unlock, so no moment of the unlock is a full one.
TEST_F(WalletLockRpcTest, StakingOnlyUnlock)
{
    Encrypt();
    std::vector<bool> vStakingOnlyAtUnlock;
    boost::signals2::scoped_connection status = wallet.KeyStoreStatusSignal().connect(
        [&](CCryptoKeyStore* pstore) {
            if (!pstore->IsLocked())
                vStakingOnlyAtUnlock.push_back(fUnlockedForStakingOnly);
        });
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 60, true}), "null");
    EXPECT_EQ(vStakingOnlyAtUnlock, std::vector<bool>{true});
    EXPECT_FALSE(wallet.IsLocked());
    EXPECT_EQ(RpcResultText("signmessage", {KeyAddress(), "m"}), Error(-13, "Error: Wallet is unlocked for staking only."));
    EXPECT_EQ(RpcResultText("keypoolrefill"), Error(-13, "Error: Wallet is unlocked for staking only."));
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 60}),
              Error(-17, "Error: Wallet is already unlocked, use walletlock first if need to change unlock settings."));
    EXPECT_EQ(RpcResultText("walletlock"), "null");
    EXPECT_EQ(RpcResultText("walletpassphrase", {"first words", 60, false}), "null");
    EXPECT_EQ(vStakingOnlyAtUnlock, (std::vector<bool>{true, false}));
    EXPECT_NE(RpcResultText("signmessage", {KeyAddress(), "m"}).substr(0, 5), "error");
}

// The request's passphrase is wiped once it is read.
TEST_F(WalletLockRpcTest, PassphrasesWipedFromTheRequest)
{
    CJsonArray params = {"first words"};
    EXPECT_EQ(WriteJson(rpcMethodTable.Execute("encryptwallet", params)).substr(0, 18), "\"wallet encrypted;");
    EXPECT_EQ(params[0].GetStr(), std::string(11, '\0'));
    params = {"first words", 60};
    rpcMethodTable.Execute("walletpassphrase", params);
    EXPECT_EQ(params[0].GetStr(), std::string(11, '\0'));
    rpcMethodTable.Execute("walletlock", {});
    params = {"first words", "second words"};
    rpcMethodTable.Execute("walletpassphrasechange", params);
    EXPECT_EQ(params[0].GetStr(), std::string(11, '\0'));
    EXPECT_EQ(params[1].GetStr(), std::string(12, '\0'));
}

// A copy owner-only, into a directory under the file's name or onto a file,
// never onto the wallet file itself.
TEST_F(WalletLockRpcTest, Backup)
{
    const fs::path pathDir = DataDirectory(true) / ("backup-" + strFile);
    fs::create_directories(pathDir);
    const fs::path pathFile = pathDir / "copy.dat";
    // Whoever may read the wallet file, only the owner may read the copy.
    ASSERT_EQ(chmod((DataDirectory(true) / strFile).string().c_str(), 0644), 0);
    EXPECT_EQ(RpcResultText("backupwallet", {pathDir.string()}), "null");
    EXPECT_EQ(RpcResultText("backupwallet", {pathFile.string()}), "null");
    for (const fs::path& path : {pathDir / strFile, pathFile}) {
        struct stat st;
        ASSERT_EQ(stat(path.string().c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
        EXPECT_EQ(fs::file_size(path), fs::file_size(DataDirectory(true) / strFile));
    }
    const std::string strFailed = Error(-4, "Error: Wallet backup failed!");
    EXPECT_EQ(RpcResultText("backupwallet", {(DataDirectory(true) / strFile).string()}), strFailed);
    EXPECT_EQ(RpcResultText("backupwallet", {DataDirectory(true).string()}), strFailed);
    EXPECT_EQ(RpcResultText("backupwallet", {(pathDir / "no" / "such" / "x.dat").string()}), strFailed);
    fs::remove_all(pathDir);
}

TEST_F(WalletLockRpcTest, NewAddressesAndAccounts)
{
    const std::string strAddress = RpcResult("getnewaddress").GetStr();
    EXPECT_TRUE(CBase58Address(strAddress).IsValid());
    EXPECT_EQ(wallet.mapAddressBook[CBase58Address(strAddress).Destination()], "");
    const std::string strSavings = RpcResult("getnewaddress", {"savings"}).GetStr();
    EXPECT_NE(strSavings, strAddress);
    EXPECT_EQ(RpcResultText("getnewaddress", {"*"}), Error(-11, "Invalid account name"));
    const std::string strPubKey = RpcResult("getnewpubkey", {"keys"}).GetStr();
    EXPECT_TRUE(CPublicKey(HexToBytes(strPubKey)).IsValid()) << strPubKey;
    EXPECT_EQ(RpcResultText("getaddressesbyaccount", {"keys"}),
              "[\"" + CBase58Address(CPublicKey(HexToBytes(strPubKey)).ComputeKeyId()).ToText() + "\"]");

    // The current address stays until it is paid, moved or forced anew.
    const std::string strCurrent = RpcResult("getaccountaddress", {"savings"}).GetStr();
    EXPECT_NE(strCurrent, strSavings);  // getnewaddress does not make the current address
    EXPECT_EQ(RpcResult("getaccountaddress", {"savings"}).GetStr(), strCurrent);
    EXPECT_EQ(RpcResultText("getaddressesbyaccount", {"savings"}),
              "[" + WriteJson(std::min(strSavings, strCurrent, [](const std::string& a, const std::string& b) {
                  return CBase58Address(a).Destination() < CBase58Address(b).Destination();
              })) + "," + WriteJson(std::max(strSavings, strCurrent, [](const std::string& a, const std::string& b) {
                  return CBase58Address(a).Destination() < CBase58Address(b).Destination();
              })) + "]");
    // Moving the current address to another account gives the old one a new one.
    EXPECT_EQ(RpcResultText("setaccount", {strCurrent, "spending"}), "null");
    const std::string strNext = RpcResult("getaccountaddress", {"savings"}).GetStr();
    EXPECT_NE(strNext, strCurrent);
    EXPECT_EQ(RpcResultText("getaddressesbyaccount", {"spending"}), "[\"" + strCurrent + "\"]");
    EXPECT_EQ(RpcResultText("setaccount", {"nonsense"}), Error(-5, "Invalid Quorvella address"));
    EXPECT_EQ(RpcResultText("setaccount", {strNext}), "null");  // to the default account
    EXPECT_EQ(wallet.mapAddressBook[CBase58Address(strNext).Destination()], "");

    // A locked wallet with an empty pool has no key to give.
    Encrypt();
    wallet.setKeyPool.clear();
    EXPECT_EQ(RpcResultText("getnewaddress"), Error(-12, "Error: Keypool ran out, please call keypoolrefill first"));
    EXPECT_EQ(RpcResultText("getaccountaddress", {"fresh"}), Error(-12, "Error: Keypool ran out, please call keypoolrefill first"));
}

TEST_F(WalletLockRpcTest, ScriptAddresses)
{
    std::vector<CKey> vKeys;
    CJsonArray vHexKeys;
    for (unsigned char n = 50; n < 68; n++) {
        vKeys.push_back(KeyFromNumber(n, n % 2 == 0));
        vHexKeys.push_back(BytesToHex(PubKeyBytes(vKeys.back())));
    }
    const std::string strKeyAddress = KeyAddress();  // a key the wallet holds
    const std::string strForeign = CBase58Address(KeyIdOf(vKeys[0])).ToText();
    const std::string strScriptAddress = CBase58Address(IdOfScript(KeyScript(key))).ToText();

    // 2 of (the wallet's key by address, a key in hex): the script in that order.
    const std::string strMultisig = RpcResult("addmultisigaddress", {2, CJsonArray{strKeyAddress, vHexKeys[1]}, "shared"}).GetStr();
    EXPECT_EQ(strMultisig, CBase58Address(IdOfScript(MultisigScript(2, {key, vKeys[1]}))).ToText());
    EXPECT_EQ(wallet.mapAddressBook[CBase58Address(strMultisig).Destination()], "shared");
    EXPECT_NE(RpcResult("addmultisigaddress", {2, CJsonArray{vHexKeys[1], strKeyAddress}}).GetStr(), strMultisig);

    const size_t nBookBefore = wallet.mapAddressBook.size();
    const struct {
        CJsonArray params;
        std::string strError;
    } cases[] = {
        {{0, CJsonArray{vHexKeys[0]}}, "a multisignature address must require at least one key to redeem"},
        {{3, CJsonArray{vHexKeys[0], vHexKeys[1]}}, "not enough keys supplied (got 2 keys, but need at least 3 to redeem)"},
        {{1, CJsonArray{strScriptAddress}}, strScriptAddress + " does not refer to a key"},
        {{1, CJsonArray{strForeign}}, "no full public key for address " + strForeign},
        {{1, CJsonArray{"04abcd"}}, " Invalid public key: 04abcd"},
        {{1, CJsonArray{"nothex"}}, " Invalid public key: nothex"},
        {{1, CJsonArray{std::string(66, '0')}}, " Invalid public key: " + std::string(66, '0')},
        // More keys than a multisignature script holds: refused before the wallet changes.
        {{1, CJsonArray(vHexKeys.begin(), vHexKeys.begin() + 17)},
         "too many keys supplied (got 17 keys, but at most 16 fit a multisignature address)"},
        {{1, CJsonArray{vHexKeys[0]}, "*"}, ""},
    };
    for (const auto& c : cases) {
        const std::string strExpected = c.strError.empty() ? Error(-11, "Invalid account name") : Error(-1, c.strError);
        EXPECT_EQ(RpcResultText("addmultisigaddress", c.params), strExpected) << WriteJson(c.params);
    }
    EXPECT_EQ(wallet.mapAddressBook.size(), nBookBefore);
    // Sixteen keys fit.
    std::vector<CKey> vSixteen(vKeys.begin(), vKeys.begin() + 16);
    EXPECT_EQ(RpcResult("addmultisigaddress", {16, CJsonArray(vHexKeys.begin(), vHexKeys.begin() + 16)}).GetStr(),
              CBase58Address(IdOfScript(MultisigScript(16, vSixteen))).ToText());

    // Any script as a redeem script.
    const CScript scriptRedeem = CScript() << OP_2 << OP_EQUAL;
    EXPECT_EQ(RpcResultText("addredeemscript", {BytesToHex(scriptRedeem), "scripts"}),
              "\"" + CBase58Address(IdOfScript(scriptRedeem)).ToText() + "\"");
    EXPECT_EQ(wallet.mapAddressBook[IdOfScript(scriptRedeem)], "scripts");
    EXPECT_EQ(RpcResultText("addredeemscript", {"zz"}), Error(-8, "redeemScript must be hexadecimal string (not 'zz')"));
}
