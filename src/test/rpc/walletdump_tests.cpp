// The dump file's escaping and times, and the key commands through the
// node's table on a wallet attached to a built chain of 12 blocks.
#include "rpc/walletdump.h"

#include "common/base58.h"
#include "common/netparams.h"
#include "common/version.h"
#include "node/nodestate.h"
#include "rpc/jsonrpc.h"
#include "test/rpc/rpcfixtures.h"
#include "test/rpc/walletrpcfixture.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

TEST(WalletDump, Strings)
{
    // Both ways; every byte from 0x80 on and every one below '!' escaped.
    const struct {
        std::string strPlain;
        std::string strEncoded;
    } cases[] = {
        {"", ""},
        {"savings", "savings"},
        {"two words", "two%20words"},
        {"50%", "50%25"},
        {"caf\xc3\xa9", "caf%c3%a9"},
        {std::string("a\tb\n\0", 5), "a%09b%0a%00"},
        {"!~\x7f", "!~\x7f"},
        {"%20", "%2520"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDumpString(c.strPlain), c.strEncoded) << c.strPlain;
        EXPECT_EQ(DecodeDumpString(c.strEncoded), c.strPlain) << c.strEncoded;
    }

    // Escapes of either case; a '%' with fewer than two characters after it
    // stays, as do they.
    const struct {
        const char* pszEncoded;
        const char* pszPlain;
    } decodings[] = {
        {"%41%42", "AB"},
        {"%4a%4A", "JJ"},
        {"x%", "x%"},
        {"x%4", "x%4"},
        {"%%41", "T1"},  // '%' gives 5 as a digit
        {"label", "label"},
    };
    for (const auto& c : decodings)
        EXPECT_EQ(DecodeDumpString(c.pszEncoded), c.pszPlain) << c.pszEncoded;
}

TEST(WalletDump, Times)
{
    const struct {
        const char* pszText;
        int64_t nTime;
    } cases[] = {
        {"2024-02-29T12:34:56Z", 1709210096},
        {"2024-02-29 12:34:56", 1709210096},
        {"2024/02/29 12:34:56", 1709210096},
        {"29.02.2024 12:34:56", 1709210096},
        {"2024-02-29", 1709164800},
        {"29.02.2024 00:00:00", 1709164800},
        {"2024-1-2 3:4:5", 1704164645},
        {"1969-12-31T23:59:59Z", -1},
        // Beyond 32 bits, signed and unsigned.
        {"2040-01-01T00:00:00Z", 2208988800},
        {"2106-02-07T06:28:16Z", 4294967296},
        {"9999-12-31T23:59:59Z", 253402300799},
        {"1400-01-01", -17987443200},
        // No form matches.
        {"", DUMP_TIME_UNPARSED},
        {"yesterday", DUMP_TIME_UNPARSED},
        {"2023-02-29", DUMP_TIME_UNPARSED},
        {"2024-13-01", DUMP_TIME_UNPARSED},
        {"2024-01-01 24:00:00", DUMP_TIME_UNPARSED},
        {"2024-01-01 12:60:00", DUMP_TIME_UNPARSED},
        {"2024-01-01T00:00:00", DUMP_TIME_UNPARSED},
        {"24-01-01", DUMP_TIME_UNPARSED},
        {"2024-01-01x", DUMP_TIME_UNPARSED},
        {"01.02.24 00:00:00", DUMP_TIME_UNPARSED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeDumpTime(c.pszText), c.nTime) << c.pszText;

    for (const int64_t nTime : {int64_t(0), int64_t(1709210096), int64_t(2208988800), int64_t(4294967296)})
        EXPECT_EQ(DecodeDumpTime(EncodeDumpTime(nTime)), nTime) << nTime;
    EXPECT_EQ(EncodeDumpTime(1709210096), "2024-02-29T12:34:56Z");
    EXPECT_EQ(EncodeDumpTime(2208988800), "2040-01-01T00:00:00Z");
}

namespace {

std::string SecretText(const CKey& key)
{
    bool fCompressed;
    const CSecretBytes vchSecret = key.GetSecret(fCompressed);
    return CBase58Secret(vchSecret, fCompressed).ToText();
}

std::string AddressText(const CDestination& dest) { return CBase58Address(dest).ToText(); }

std::vector<std::string> FileLines(const fs::path& path)
{
    std::ifstream file(path.string());
    std::vector<std::string> vLines;
    for (std::string strLine; std::getline(file, strLine);)
        vLines.push_back(strLine);
    return vLines;
}

mode_t FileMode(const fs::path& path)
{
    struct stat st;
    EXPECT_EQ(lstat(path.string().c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

}  // namespace

// The wallet command fixture with a folder for dump files.
class WalletDumpTest : public WalletRpcTest
{
protected:
    fs::path pathDir;

    void SetUp() override
    {
        WalletRpcTest::SetUp();
        pathDir = DataDirectory(true) / ("dump-" + strFile);
        fs::create_directories(pathDir);
    }
    void TearDown() override
    {
        fs::remove_all(pathDir);
        WalletRpcTest::TearDown();
    }

    std::string Call(const std::string& strMethod, const CJsonArray& params)
    {
        return RpcResultText(strMethod, params);
    }

    // A payment of nValue from output 0 of block n's generation to dest, in
    // a block.
    CTransaction PayInBlock(int n, const CScript& scriptTo, int64_t nValue)
    {
        const CTransaction& txFrom = vBlocks[n].vtx[0];
        CTransaction tx;
        tx.nTime = txFrom.nTime;
        tx.vin.push_back(CTxIn(txFrom.GetHash(), 0));
        tx.vout.push_back(CTxOut(nValue, scriptTo));
        tx.vout.push_back(CTxOut(txFrom.vout[0].nValue - nValue - BASE_FEE_UNITS, KeyScript(builder->key)));
        SignKeyInput(tx, 0, builder->key);
        Confirm({tx});
        return tx;
    }
};

// An imported key has no known creation time: its coins are found also in
// blocks older than every key the wallet made, which a rescan bounded by
// the wallet's first key would skip.
TEST_F(WalletDumpTest, ImportedKeyFindsCoinsOlderThanTheWallet)
{
    const CKey keyOld = KeyFromNumber(32, true);
    const CTransaction txOld = PayInBlock(2, KeyScript(keyOld), 3 * nCoin);
    pwallet->nFirstKeyTime = pBestEntry->GetBlockTime() + 86400;
    EXPECT_EQ(Call("importprivkey", {SecretText(keyOld)}), "null");
    EXPECT_NE(Find(txOld.GetHash()), nullptr);
}

// dumpprivkey shows a wallet key's text; importprivkey adds one with its
// label and finds its coin by a rescan; each refuses what it cannot use.
TEST_F(WalletDumpTest, PrivateKeys)
{
    const std::string strWallet = AddressText(KeyIdOf(keyWallet));
    EXPECT_EQ(Call("dumpprivkey", {strWallet}), "\"" + SecretText(keyWallet) + "\"");

    const CKey keyForeign = KeyFromNumber(30, false);
    const std::string strForeign = AddressText(KeyIdOf(keyForeign));
    SetNetParamsOverride(&MainNetParams());
    const std::string strMainNetAddress = AddressText(KeyIdOf(keyWallet));
    const std::string strMainNetSecret = SecretText(keyForeign);
    SetNetParamsOverride(nullptr);
    const struct {
        std::string strAddress;
        std::string strReply;
    } refusals[] = {
        {"nonsense", Error(-5, "Invalid Quorvella address")},
        {strWallet.substr(0, strWallet.size() - 1) + "z", Error(-5, "Invalid Quorvella address")},
        {AddressText(IdOfScript(ScriptFromHex("51"))), Error(-3, "Address does not refer to a key")},
        {strMainNetAddress, Error(-3, "Address does not refer to a key")},
        {" " + strForeign, Error(-4, "Private key for address  " + strForeign + " is not known")},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(Call("dumpprivkey", {c.strAddress}), c.strReply) << c.strAddress;

    // A coin of the foreign key, found once the key is imported; the
    // compressed form of the same secret is another key.
    const CTransaction txForeign = PayInBlock(2, KeyScript(keyForeign), 3 * nCoin);
    EXPECT_EQ(Find(txForeign.GetHash()), nullptr);
    EXPECT_EQ(Call("importprivkey", {SecretText(keyForeign), "found"}), "null");
    EXPECT_TRUE(pwallet->ContainsKey(KeyIdOf(keyForeign)));
    EXPECT_EQ(pwallet->mapAddressBook[KeyIdOf(keyForeign)], "found");
    EXPECT_NE(Find(txForeign.GetHash()), nullptr);
    EXPECT_EQ(Call("dumpprivkey", {strForeign}), "\"" + SecretText(keyForeign) + "\"");
    const CKey keyCompressed = KeyFromNumber(30, true);
    EXPECT_EQ(Call("importprivkey", {SecretText(keyCompressed)}), "null");
    EXPECT_EQ(pwallet->mapAddressBook[KeyIdOf(keyCompressed)], "");
    EXPECT_EQ(Call("dumpprivkey", {AddressText(KeyIdOf(keyCompressed))}), "\"" + SecretText(keyCompressed) + "\"");

    EXPECT_EQ(Call("importprivkey", {"nonsense"}), Error(-5, "Invalid private key"));
    EXPECT_EQ(Call("importprivkey", {strMainNetSecret}), Error(-5, "Invalid private key"));
    EXPECT_EQ(Call("importprivkey", {strForeign}), Error(-5, "Invalid private key"));
    EXPECT_EQ(Call("importprivkey", {5}), Error(-1, "value is type int, expected str"));
    EXPECT_EQ(Call("importprivkey", {}).find("error {\"code\":-1,\"message\":\"importprivkey <Vantimerprivkey>"), 0u);

    fUnlockedForStakingOnly = true;
    const CKey keyLater = KeyFromNumber(31, true);
    EXPECT_EQ(Call("importprivkey", {SecretText(keyLater)}), Error(-13, "Wallet is unlocked for staking only."));
    EXPECT_EQ(Call("dumpprivkey", {strWallet}), Error(-13, "Error: Wallet is unlocked for staking only."));
    fUnlockedForStakingOnly = false;

    // A locked wallet refuses the key but keeps its label.
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("dump passphrase")));
    ASSERT_TRUE(pwallet->IsLocked());
    EXPECT_EQ(Call("importprivkey", {SecretText(keyLater), "kept"}), Error(-4, "Error adding key to wallet"));
    EXPECT_FALSE(pwallet->ContainsKey(KeyIdOf(keyLater)));
    EXPECT_EQ(pwallet->mapAddressBook[KeyIdOf(keyLater)], "kept");
    const std::string strLocked = Error(-13, "Error: Please enter the wallet passphrase with walletpassphrase first.");
    EXPECT_EQ(Call("dumpprivkey", {strWallet}), strLocked);
    EXPECT_EQ(Call("dumpwallet", {(pathDir / "locked.txt").string()}), strLocked);
    EXPECT_FALSE(fs::exists(pathDir / "locked.txt"));
    EXPECT_EQ(Call("importwallet", {(pathDir / "locked.txt").string()}), strLocked);
}

// dumpwallet writes every key with its time and kind into an owner-only
// file and refuses a link at its name; importwallet reads that file, and
// hand-written lines, into a fresh wallet that then finds the same coins.
TEST_F(WalletDumpTest, DumpAndImportWallet)
{
    const CTransaction txCoin = PayInBlock(1, KeyScript(keyWallet), 4 * nCoin);
    // A pool key with a label, a plain pool key and a key of neither kind,
    // each with a known creation time, in this order.
    mapOptions["-keypool"] = "1";
    LoadSettingsFromOptions();
    CKey keyChange = KeyFromNumber(32, true);
    std::vector<CKeyID> vPool;
    {
        LOCK2(cs_main, pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->TopUpKeyPool());
        std::set<CKeyID> setPool;
        pwallet->GetAllReserveKeyHashes(setPool);
        vPool.assign(setPool.begin(), setPool.end());
        ASSERT_EQ(vPool.size(), 2u);
        ASSERT_TRUE(pwallet->AddKey(keyChange));
    }
    CKey keyLabelledPool, keyPool;
    ASSERT_TRUE(pwallet->LookupKey(vPool[0], keyLabelledPool));
    ASSERT_TRUE(pwallet->LookupKey(vPool[1], keyPool));
    (void)pwallet->SetAddressLabel(vPool[0], "");
    (void)pwallet->SetAddressLabel(KeyIdOf(keyWallet), "two words, 50% caf\xc3\xa9");
    const int64_t nBase = vBlocks[0].nTime;
    const CKeyID keyIds[] = {KeyIdOf(keyChange), vPool[0], vPool[1], KeyIdOf(keyWallet)};
    for (int i = 0; i < 4; i++)
        pwallet->mapKeyMeta[keyIds[i]].nCreateTime = nBase + i;
    auto Time = [&](int i) { return EncodeDumpTime(nBase + i); };

    // Over an existing file that others may read.
    const fs::path pathDump = pathDir / "dump.txt";
    {
        std::ofstream(pathDump.string()) << "old text that is longer than nothing\n";
    }
    ASSERT_EQ(chmod(pathDump.string().c_str(), 0644), 0);
    SetFixedTime(1709210096);
    EXPECT_EQ(Call("dumpwallet", {pathDump.string()}), "null");
    SetFixedTime(0);
    EXPECT_EQ(FileMode(pathDump), 0600u);
    const std::vector<std::string> vExpected = {
        "# Wallet dump created by Quorvella " + strClientBuild + " (" + strClientDate + ")",
        "# * Created on 2024-02-29T12:34:56Z",
        "# * Best block at time of backup was " + std::to_string(nBestHeight) + " (" + hashBestChain.ToHex() + "),",
        "#   mined on " + EncodeDumpTime(pBestEntry->GetBlockTime()),
        "",
        SecretText(keyChange) + " " + Time(0) + " change=1 # addr=" + AddressText(keyIds[0]),
        SecretText(keyLabelledPool) + " " + Time(1) + " label= # addr=" + AddressText(keyIds[1]),
        SecretText(keyPool) + " " + Time(2) + " reserve=1 # addr=" + AddressText(keyIds[2]),
        SecretText(keyWallet) + " " + Time(3) + " label=two%20words,%2050%25%20caf%c3%a9 # addr=" +
            AddressText(keyIds[3]),
        "",
        "# End of dump",
    };
    EXPECT_EQ(FileLines(pathDump), vExpected);

    // A new file is owner-only whatever the umask; a link at the name is not
    // followed, and a folder that is not there cannot hold the file.
    const mode_t nSavedMask = umask(0);
    EXPECT_EQ(Call("dumpwallet", {(pathDir / "new.txt").string()}), "null");
    umask(nSavedMask);
    EXPECT_EQ(FileMode(pathDir / "new.txt"), 0600u);
    const fs::path pathTarget = pathDir / "target.txt";
    {
        std::ofstream(pathTarget.string()) << "untouched\n";
    }
    fs::create_symlink(pathTarget, pathDir / "link.txt");
    const std::string strCannotOpen = Error(-8, "Cannot open wallet dump file");
    EXPECT_EQ(Call("dumpwallet", {(pathDir / "link.txt").string()}), strCannotOpen);
    EXPECT_EQ(FileLines(pathTarget), std::vector<std::string>{"untouched"});
    EXPECT_EQ(Call("dumpwallet", {(pathDir / "no" / "dump.txt").string()}), strCannotOpen);
    EXPECT_EQ(Call("importwallet", {(pathDir / "none.txt").string()}), strCannotOpen);

    // Into a fresh wallet: every key with its time, the labels of the label
    // lines, and the coin paid to the wallet's key.
    const std::string strFreshFile = FreshWalletFile();
    { CWalletDB db(strFreshFile, "cr+"); }
    CWallet fresh(strFreshFile);
    mainWallet = &fresh;
    CLogTail tail;
    EXPECT_EQ(Call("importwallet", {pathDump.string()}), "null");
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(fresh.ContainsKey(keyIds[i])) << i;
        EXPECT_EQ(fresh.mapKeyMeta[keyIds[i]].nCreateTime, nBase + i) << i;
    }
    EXPECT_EQ(fresh.mapAddressBook.count(keyIds[0]), 0u);
    EXPECT_EQ(fresh.mapAddressBook.at(keyIds[1]), "");
    EXPECT_EQ(fresh.mapAddressBook.count(keyIds[2]), 0u);
    EXPECT_EQ(fresh.mapAddressBook.at(keyIds[3]), "two words, 50% caf\xc3\xa9");
    EXPECT_EQ(fresh.nFirstKeyTime, nBase);
    EXPECT_EQ(fresh.mapWallet.count(txCoin.GetHash()), 1u);
    EXPECT_NE(tail.Text().find("Importing " + AddressText(keyIds[3]) + "...\n"), std::string::npos);

    // Lines written by hand: the label and kind tokens up to a "#" token,
    // the last one deciding; a time that matches no form; lines that are
    // skipped (one token, not a key, a comment, a key already there).
    const CKey keys[] = {KeyFromNumber(40, true), KeyFromNumber(41, true), KeyFromNumber(42, false),
                         KeyFromNumber(43, true), KeyFromNumber(44, true), KeyFromNumber(45, true),
                         KeyFromNumber(46, true)};
    const fs::path pathHand = pathDir / "hand.txt";
    {
        std::ofstream file(pathHand.string());
        file << SecretText(keys[0]) << " 2024-02-29T12:34:56Z label=a%20b # addr=x\n"
             << SecretText(keys[1]) << " 2024-02-29 label=x change=1\n"
             << SecretText(keys[2]) << " someday change=1 label=y\n"
             << SecretText(keys[3]) << "  2024-02-29T12:34:56Z label=z\n"
             << SecretText(keys[4]) << " 2024-02-29T12:34:56Z label=w # label=v\n"
             << SecretText(keys[5]) << "\n"
             << "# " << SecretText(keys[6]) << " 2024-02-29\n"
             << "\n"
             << "notakey 2024-02-29 label=n\n"
             << SecretText(keyWallet) << " 2024-02-29 label=again\n"
             << SecretText(keys[6]) << " 2024-02-29 reserve=1";  // no final line feed
    }
    CLogTail tailHand;
    EXPECT_EQ(Call("importwallet", {pathHand.string()}), "null");
    const struct {
        int64_t nTime;
        const char* pszLabel;  // null: no address-book entry
    } imported[] = {
        {1709210096, "a b"}, {1709164800, nullptr}, {DUMP_TIME_UNPARSED, "y"}, {DUMP_TIME_UNPARSED, "z"},
        {1709210096, "w"},
    };
    for (int i = 0; i < 5; i++) {
        const CKeyID keyId = KeyIdOf(keys[i]);
        ASSERT_TRUE(fresh.ContainsKey(keyId)) << i;
        EXPECT_EQ(fresh.mapKeyMeta[keyId].nCreateTime, imported[i].nTime) << i;
        auto mi = fresh.mapAddressBook.find(keyId);
        if (imported[i].pszLabel)
            EXPECT_TRUE(mi != fresh.mapAddressBook.end() && mi->second == imported[i].pszLabel) << i;
        else
            EXPECT_TRUE(mi == fresh.mapAddressBook.end()) << i;
    }
    EXPECT_FALSE(fresh.ContainsKey(KeyIdOf(keys[5])));
    EXPECT_TRUE(fresh.ContainsKey(KeyIdOf(keys[6])));
    EXPECT_EQ(fresh.mapAddressBook.count(KeyIdOf(keys[6])), 0u);
    EXPECT_EQ(fresh.mapAddressBook.at(KeyIdOf(keyWallet)), "two words, 50% caf\xc3\xa9");
    EXPECT_NE(
        tailHand.Text().find("Skipping import of " + AddressText(KeyIdOf(keyWallet)) + " (key already present)\n"),
        std::string::npos);
    EXPECT_EQ(fresh.nFirstKeyTime, nBase);
    mainWallet = pwallet.get();
}

// A dump the file cannot take whole (here a file-size limit, as a full disk
// would) is an error, not a success with half a dump.
TEST_F(WalletDumpTest, ADumpCutShortIsAnError)
{
    const fs::path pathDump = pathDir / "cut.txt";
    struct rlimit limitSaved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limitSaved), 0);
    void (*pfnSaved)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limitSmall = limitSaved;
    limitSmall.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limitSmall), 0);
    const std::string strReply = Call("dumpwallet", {pathDump.string()});
    setrlimit(RLIMIT_FSIZE, &limitSaved);
    signal(SIGXFSZ, pfnSaved);
    EXPECT_EQ(strReply, Error(-8, "Cannot write wallet dump file"));
    EXPECT_EQ(fs::file_size(pathDump), 64u);
}

// What is no dump file is refused: a directory (which opens, then fails to
// read) and a device that never ends a line; a line longer than a dump's
// lines ends the import with an error, the keys before it imported and
// those after it not.
TEST_F(WalletDumpTest, ImportRefusesWhatIsNoDumpFile)
{
    const std::string strNotRegular = Error(-8, "Wallet dump file is not a regular file");
    EXPECT_EQ(Call("importwallet", {pathDir.string()}), strNotRegular);
    EXPECT_EQ(Call("importwallet", {"/dev/zero"}), strNotRegular);

    const fs::path pathLong = pathDir / "long.txt";
    for (size_t nLength : {size_t(4096), size_t(4097)}) {
        const CKey keyBefore = KeyFromNumber(int(nLength) - 4000, true);
        const CKey keyAfter = KeyFromNumber(int(nLength) - 3900, true);
        {
            std::ofstream file(pathLong.string(), std::ios::trunc);
            file << SecretText(keyBefore) << " 2024-02-29\n"
                 << "#" << std::string(nLength - 1, 'x') << "\n"
                 << SecretText(keyAfter) << " 2024-02-29\n";
        }
        const bool fFits = nLength == 4096;
        EXPECT_EQ(Call("importwallet", {pathLong.string()}),
                  fFits ? "null" : Error(-8, "Wallet dump file has a line longer than 4096 bytes"));
        EXPECT_TRUE(MainWallet().ContainsKey(KeyIdOf(keyBefore))) << nLength;
        EXPECT_EQ(MainWallet().ContainsKey(KeyIdOf(keyAfter)), fFits) << nLength;
    }
}
