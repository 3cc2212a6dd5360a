/*
 * Checks how a wallet makes, seals, loads and stores keys, default keys and redeem scripts, and
 * how it dates keys whose creation time is unknown. The tests act on a CWallet and then look in
 * two places: at its members for what is in memory and, through RecordOf or a handle, at the file
 * for what was written. WalletKeysTest gives each test a new file and a fixed clock, so expected
 * records can be spelled out exactly. KeyBirthTest sets a made-up chain under wallets that have no
 * file.
 */
#include "wallet/wallet.h"

#include "support/clock.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"
#include "test/wallet/walletfaults.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The record of that type and public key, hex; "" when absent.
std::string RecordOf(const std::string& strFile, const std::string& strType, const CPublicKey& pubKey)
{
    // Each call opens its own handle and closes it on return, so the answer comes from the file
    // rather than the wallet's maps, and no handle lingers to trip CRefusedWrites.
    CDB db(strFile.c_str(), "r");
    HexRecords mapRecords = ReadHexRecords(db);
    auto mi = mapRecords.find(Hex(Serialized(std::make_pair(strType, pubKey))));
    return mi == mapRecords.end() ? "" : mi->second;
}

// The "keymeta" value of a key made at that time: version 1, then the time.
std::string KeyMetaHex(int64_t nTime) { return Hex(Serialized(CKeyMetaRecord(nTime))); }

class WalletKeysTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so strFile must stay above wallet, which is
    // built from it. The clock setting is process-wide, hence the destructor puts it back to 0 for
    // the tests that follow.
    WalletKeysTest() : strFile(NewWalletFile()), wallet(strFile) { SetFixedTime(1500000000); }
    ~WalletKeysTest() override { SetFixedTime(0); }

    std::string strFile;
    CWallet wallet;
};

TEST_F(WalletKeysTest, NewKeysCompressedFromFormatLevel60000)
{
    // A public key takes 65 bytes uncompressed (a prefix and two 32-byte coordinates) and 33
    // compressed. A ceiling merely permits a level: the encryption ceiling leaves the wallet at
    // its base level, while making a compressed key raises it.
    const struct {
        int nCeiling;
        size_t nPubKeySize;
        int nLevelAfter;
    } cases[] = {
        {WALLET_FORMAT_BASE, 65, WALLET_FORMAT_BASE},
        {WALLET_FORMAT_ENCRYPTION, 65, WALLET_FORMAT_BASE},
        {WALLET_FORMAT_COMPRESSED_KEYS, 33, WALLET_FORMAT_COMPRESSED_KEYS},
    };
    for (const auto& c : cases) {
        CWallet walletMem;
        ASSERT_TRUE(walletMem.SetVersionCeiling(c.nCeiling));
        LOCK(walletMem.cs_wallet);
        const CPublicKey pubKey = walletMem.GenerateNewKey();
        EXPECT_EQ(pubKey.Raw().size(), c.nPubKeySize) << c.nCeiling;
        EXPECT_EQ(walletMem.nFormatLevel, c.nLevelAfter) << c.nCeiling;
        EXPECT_TRUE(walletMem.ContainsKey(pubKey.ComputeKeyId()));
        EXPECT_EQ(walletMem.mapKeyMeta[pubKey.ComputeKeyId()].nCreateTime, 1500000000);
        EXPECT_EQ(walletMem.nFirstKeyTime, 1500000000);
    }
}

TEST_F(WalletKeysTest, PlainKeyRecords)
{
    LOCK(wallet.cs_wallet);
    const CPublicKey pubKey = wallet.GenerateNewKey();
    EXPECT_EQ(RecordOf(strFile, "keymeta", pubKey), KeyMetaHex(1500000000));
    // The "key" value is the DER private key of the same key.
    const std::string strKeyHex = RecordOf(strFile, "key", pubKey);
    ASSERT_NE(strKeyHex, "");
    const std::vector<unsigned char> vchValue = HexToBytes(strKeyHex);
    CDataStream ss(vchValue.begin(), vchValue.end(), STREAM_DISK, CLIENT_NUMBER);
    CPrivKey vchPrivKey;
    ss >> vchPrivKey;
    CKey key;
    ASSERT_TRUE(key.ImportDerPrivKey(vchPrivKey));
    EXPECT_EQ(key.GetPubKey(), pubKey);
    EXPECT_EQ(RecordOf(strFile, "ckey", pubKey), "");

    // An imported key without metadata gets a "keymeta" record of time 0.
    const CKey imported = KeyFromNumber(7, true);
    ASSERT_TRUE(wallet.AddKey(imported));
    EXPECT_EQ(RecordOf(strFile, "keymeta", imported.GetPubKey()), KeyMetaHex(0));
    EXPECT_NE(RecordOf(strFile, "key", imported.GetPubKey()), "");
}

TEST_F(WalletKeysTest, SealedKeyRecordsOfAnUnlockedWallet)
{
    // An empty store becomes encrypted and unlocked under any master key.
    const CLockedBytes vMasterKey(32, 0x42);
    ASSERT_TRUE(wallet.UnlockWithMasterKey(vMasterKey));
    LOCK(wallet.cs_wallet);
    const CPublicKey pubKey = wallet.GenerateNewKey();
    EXPECT_EQ(RecordOf(strFile, "keymeta", pubKey), KeyMetaHex(1500000000));
    EXPECT_EQ(RecordOf(strFile, "key", pubKey), "");
    // The "ckey" value opens with the master key to the key's secret.
    const std::vector<unsigned char> vchValue = HexToBytes(RecordOf(strFile, "ckey", pubKey));
    CDataStream ss(vchValue.begin(), vchValue.end(), STREAM_DISK, CLIENT_NUMBER);
    std::vector<unsigned char> vchSealed;
    ss >> vchSealed;
    CSecretBytes vchSecret;
    ASSERT_TRUE(OpenKeySecret(vMasterKey, vchSealed, pubKey.ComputeHash(), vchSecret));
    CKey key;
    // The secret alone does not tell which form its public key had, so the flag comes from the
    // size: 33 bytes means compressed. With the wrong flag the comparison below would fail.
    key.SetSecret(vchSecret, pubKey.Raw().size() == 33);
    EXPECT_EQ(key.GetPubKey(), pubKey);

    // Locked, a new key is refused.
    ASSERT_TRUE(wallet.LockKeys());
    try {
        wallet.GenerateNewKey();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWallet::GenerateNewKey() : AddKey failed");
    }
}

TEST_F(WalletKeysTest, LoadedKeyMetadataAndSealedKeysWriteNothing)
{
    // The cases run in order on one wallet, so each builds on the last: 500 sets the first key
    // time, 300 lowers it, and 700 and 0 leave it at 300. A time of 0 changes nothing here; it is
    // the load of a whole file that turns an unknown time into 1.
    const struct {
        int64_t nCreateTime;
        int64_t nFirstKeyTimeAfter;
    } cases[] = {{0, 0}, {500, 500}, {300, 300}, {700, 300}, {0, 300}};
    for (const auto& c : cases) {
        const CPublicKey pubKey = KeyFromNumber(3, false).GetPubKey();
        EXPECT_TRUE(wallet.LoadKeyMeta(pubKey, CKeyMetaRecord(c.nCreateTime)));
        EXPECT_EQ(wallet.nFirstKeyTime, c.nFirstKeyTimeAfter) << c.nCreateTime;
        EXPECT_EQ(wallet.mapKeyMeta[pubKey.ComputeKeyId()].nCreateTime, c.nCreateTime);
    }

    const CPublicKey pubKey = KeyFromNumber(4, true).GetPubKey();
    EXPECT_TRUE(wallet.LoadCryptedKey(pubKey, std::vector<unsigned char>(48, 1)));
    EXPECT_TRUE(wallet.IsEncrypted());
    EXPECT_TRUE(wallet.ContainsKey(pubKey.ComputeKeyId()));
    EXPECT_EQ(RecordOf(strFile, "ckey", pubKey), "");
    EXPECT_EQ(RecordOf(strFile, "keymeta", pubKey), "");
}

TEST_F(WalletKeysTest, DefaultKeyAndRedeemScripts)
{
    const CPublicKey pubKey = KeyFromNumber(5, true).GetPubKey();
    {
        // With no prefix given, every write to the file is refused. The block ends the refusal
        // before the writes below, which have to succeed.
        CRefusedWrites refused(strFile);
        // The two setters differ in order: the default key changes in memory only once its record
        // is written, whereas AddKey stores the key first, so its false return does not mean that
        // the key is absent.
        EXPECT_FALSE(wallet.StoreDefaultKey(pubKey));
        EXPECT_FALSE(wallet.vchDefaultPubKey.IsValid());
        // A refused key write leaves the key in memory.
        const CKey key = KeyFromNumber(6, true);
        EXPECT_FALSE(wallet.AddKey(key));
        EXPECT_TRUE(wallet.ContainsKey(key.GetPubKey().ComputeKeyId()));
    }
    ASSERT_TRUE(wallet.StoreDefaultKey(pubKey));
    EXPECT_EQ(wallet.vchDefaultPubKey, pubKey);
    {
        CDB db(strFile.c_str(), "r");
        CPublicKey stored;
        ASSERT_TRUE(db.Read(std::string("defaultkey"), stored));
        EXPECT_EQ(stored, pubKey);
    }

    // A script already in the file: the store holds it, the write fails.
    const CScript script = MultisigScript(1, {KeyFromNumber(8, true)});
    ASSERT_TRUE(wallet.AddRedeemScript(script));
    {
        CDB db(strFile.c_str(), "r");
        std::vector<unsigned char> vchStored;
        ASSERT_TRUE(db.Read(std::make_pair(std::string("cscript"), IdOfScript(script)), vchStored));
        EXPECT_EQ(vchStored, std::vector<unsigned char>(script.begin(), script.end()));
    }
    CWallet walletSameFile(strFile);
    // This wallet has not loaded the file, so its own store is empty and takes the script; false
    // comes from the record that the first wallet wrote.
    EXPECT_FALSE(walletSameFile.AddRedeemScript(script));
    EXPECT_TRUE(walletSameFile.ContainsRedeemScript(IdOfScript(script)));

    // Without a file nothing is written and everything succeeds.
    CWallet walletMem;
    EXPECT_TRUE(walletMem.StoreDefaultKey(pubKey));
    EXPECT_TRUE(walletMem.AddRedeemScript(script));
}

class KeyBirthTest : public ChainStateTest
{
};

TEST_F(KeyBirthTest, KnownTimesAndTheEarliestBestChainPayment)
{
    // Best height 199: keys without a payment start at height 55.
    const std::vector<CBlockIndexEntry*> vChain = MakeChain(200);
    // The fork leaves the best chain after block 1, so vFork[0] is at height 2. Counted by
    // mistake, its payment would be the earliest of the four.
    const std::vector<CBlockIndexEntry*> vFork = MakeChain(30, false, vChain[1], 5000);
    CWallet wallet;
    LOCK(wallet.cs_wallet);
    SetFixedTime(1600000000);
    const CPublicKey pubKnown = wallet.GenerateNewKey();
    SetFixedTime(0);
    const CKey paid = KeyFromNumber(9, true), unpaid = KeyFromNumber(10, true);
    ASSERT_TRUE(wallet.AddKey(paid));
    ASSERT_TRUE(wallet.AddKey(unpaid));

    // Payments to the paid key in blocks 60, 30 and 40 of the best chain,
    // and in block 2 of a fork, which does not count.
    auto pay = [&](const CBlockIndexEntry* pentry, int nSalt) {
        // nSalt serves as the transaction's time and keeps the ids distinct, as mapWallet is keyed
        // by id. The payment sits in the second output, so a scan that stopped at the first would
        // miss it.
        CTransaction tx;
        tx.nTime = nSalt;
        tx.vout.resize(2);
        tx.vout[1].nValue = 1;
        tx.vout[1].scriptPubKey = PayTo(paid.GetPubKey().ComputeKeyId());
        CWalletTx wtx(&wallet, tx);
        wtx.hashBlock = pentry->GetBlockHash();
        wallet.mapWallet[tx.GetHash()] = wtx;
    };
    // The earliest payment is added second, so neither taking the first one found nor the last one
    // added gives block 30 by luck of insertion order.
    pay(vChain[60], 1);
    pay(vChain[30], 2);
    pay(vChain[40], 3);
    pay(vFork[0], 4);

    std::map<CKeyID, int64_t> mapKeyBirth;
    mapKeyBirth[KeyIdOf(KeyFromNumber(11, true))] = 1;  // emptied first
    wallet.EstimateKeyBirthTimes(mapKeyBirth);
    // The known time is passed through unchanged, while the two estimated ones lie 7200 seconds,
    // two hours, before their block's time.
    EXPECT_EQ(mapKeyBirth, (std::map<CKeyID, int64_t>{
                               {pubKnown.ComputeKeyId(), 1600000000},
                               {KeyIdOf(paid), vChain[30]->GetBlockTime() - 7200},
                               {KeyIdOf(unpaid), vChain[55]->GetBlockTime() - 7200},
                           }));
}

TEST_F(KeyBirthTest, ShortChainAnchorsAtTheGenesis)
{
    // The best height is 99. The distance of 144 blocks seen in the test above (199 - 55) would
    // give -45, so the anchor is held at block 0.
    const std::vector<CBlockIndexEntry*> vChain = MakeChain(100);
    CWallet wallet;
    const CKey key = KeyFromNumber(12, false);
    ASSERT_TRUE(wallet.AddKey(key));
    std::map<CKeyID, int64_t> mapKeyBirth;
    wallet.EstimateKeyBirthTimes(mapKeyBirth);
    EXPECT_EQ(mapKeyBirth, (std::map<CKeyID, int64_t>{{KeyIdOf(key), vChain[0]->GetBlockTime() - 7200}}));
}

}  // namespace
