/*
 * Checks the wallet's address labels, its grouping of addresses seen to belong together, and its
 * balances by address. The label tests compare three results of one change: the map in memory, the
 * record in the file and the notice sent out. The grouping and balance tests put made-up
 * transactions straight into mapWallet, using keys made from small numbers, and compare the whole
 * result with an expected set or map. For balances the transactions are also tied to blocks of a
 * made-up chain, since depth decides what counts.
 */
#include "wallet/wallet.h"

#include "chain/blockindex.h"
#include "common/base58.h"
#include "support/sync.h"
#include "test/chain/chainfixture.h"
#include "test/fixtures.h"
#include "test/threadstate.h"
#include "test/wallet/walletfixture.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

typedef std::tuple<CDestination, std::string, bool, ChangeType> Notice;

// Every address-book notice of the wallet.
class CNotices
{
public:
    // The connected lambda keeps this pointer, so the object must stay where it was built and be
    // alive whenever the wallet announces a change.
    explicit CNotices(CWallet& wallet)
    {
        wallet.NotifyAddressBookChanged.connect(
            [this](CWallet*, const CDestination& dest, const std::string& strLabel, bool fMine, ChangeType status) {
                vNotices.emplace_back(dest, strLabel, fMine, status);
            });
    }
    std::vector<Notice> vNotices;
};

bool HasNameRecord(const std::string& strFile, const CDestination& dest, std::string& strLabel)
{
    // Opens the file anew for reading, so the answer comes from the stored record and not from the
    // wallet's map.
    CWalletDB db(strFile, "r");
    return db.Read(std::make_pair(std::string("name"), CBase58Address(dest).ToText()), strLabel);
}

TEST(AddressBook, LabelsAreStoredAndAnnounced)
{
    // The scope below creates the file and closes it again before the wallet and HasNameRecord
    // open it for themselves.
    const std::string strFile = FreshWalletFile();
    { CWalletDB db(strFile, "cr+"); }
    CWallet wallet(strFile);
    const CKey keyMine = KeyFromNumber(1, true);
    // The qualified call goes straight to the key store, past CWallet's own AddKey. Holding the
    // key is what makes the notices for destMine say true.
    ASSERT_TRUE(wallet.CCryptoKeyStore::AddKey(keyMine));
    const CDestination destMine = KeyIdOf(keyMine);
    const CDestination destOther = KeyIdOf(KeyFromNumber(2, true));
    CNotices notices(wallet);

    const uint32_t nWrites = walletWriteCount;
    EXPECT_TRUE(wallet.SetAddressLabel(destMine, "savings"));
    EXPECT_TRUE(wallet.SetAddressLabel(destMine, "savings"));
    EXPECT_TRUE(wallet.SetAddressLabel(destOther, "shop"));
    // Setting the same label again is still written, and announced as an update: three calls,
    // three writes.
    EXPECT_EQ(walletWriteCount - nWrites, 3u);
    std::string strLabel;
    ASSERT_TRUE(HasNameRecord(strFile, destMine, strLabel));
    EXPECT_EQ(strLabel, "savings");
    EXPECT_EQ(wallet.mapAddressBook[destOther], "shop");

    EXPECT_TRUE(wallet.RemoveAddressLabel(destOther));
    EXPECT_FALSE(HasNameRecord(strFile, destOther, strLabel));
    // Uses count because operator[] would itself create the entry whose absence is checked.
    EXPECT_EQ(wallet.mapAddressBook.count(destOther), 0u);
    // An address without an entry: announced and erased all the same.
    EXPECT_TRUE(wallet.RemoveAddressLabel(CNoDestination()));

    // New or updated depends on whether the map already had the address; a removal carries an
    // empty label.
    const std::vector<Notice> vExpected = {
        Notice(destMine, "savings", true, CT_NEW),
        Notice(destMine, "savings", true, CT_UPDATED),
        Notice(destOther, "shop", false, CT_NEW),
        Notice(destOther, "", false, CT_DELETED),
        Notice(CNoDestination(), "", false, CT_DELETED),
    };
    EXPECT_EQ(notices.vNotices, vExpected);
}

TEST(AddressBook, WalletWithoutFileChangesTheMapAndReturnsFalse)
{
    CWallet wallet;
    CNotices notices(wallet);
    const CScript script = PayTo(KeyIdOf(KeyFromNumber(3, true)));
    // Only the script is added, not key 3 behind it, yet the notices below say true: for a
    // script's id, knowing the redeem script is enough to count as the wallet's own.
    ASSERT_TRUE(wallet.CCryptoKeyStore::AddRedeemScript(script));
    const CDestination destScript = IdOfScript(script);
    // False means only that nothing was stored; the map has changed and the notice has gone out
    // all the same.
    EXPECT_FALSE(wallet.SetAddressLabel(destScript, "multi"));
    EXPECT_EQ(wallet.mapAddressBook[destScript], "multi");
    EXPECT_FALSE(wallet.RemoveAddressLabel(destScript));
    EXPECT_TRUE(wallet.mapAddressBook.empty());
    const std::vector<Notice> vExpected = {
        Notice(destScript, "multi", true, CT_NEW),
        Notice(destScript, "", true, CT_DELETED),
    };
    EXPECT_EQ(notices.vNotices, vExpected);
}

// The map is not changed while another thread holds cs_wallet: the
// change waits for the lock.
TEST(AddressBook, ChangesWaitForTheWalletLock)
{
    CWallet wallet;
    const CDestination dest = KeyIdOf(KeyFromNumber(4, true));
    std::atomic<pid_t> tidWriter{0};
    std::atomic<bool> fDone{false};
    // Declared outside the locked scope so that it can be joined after the lock is released;
    // joining inside would wait for ever on a writer that waits for cs_wallet.
    std::thread writer;
    {
        LOCK(wallet.cs_wallet);
        writer = std::thread([&] {
            tidWriter = KernelThreadId();
            (void)wallet.SetAddressLabel(dest, "late");  // no file: false
            fDone = true;
        });
        // Returns when the writer is blocked or when it has finished; the check of fDone tells the
        // two apart.
        WaitUntilBlockedOrDone(tidWriter, fDone);
        EXPECT_FALSE(fDone);
        EXPECT_TRUE(wallet.mapAddressBook.empty());
    }
    writer.join();
    // The change was only held up, not dropped.
    EXPECT_EQ(wallet.mapAddressBook.size(), 1u);
}

// A wallet without a file whose transactions are tied to no block; grouping looks at who spent and
// received, not at depth.
class GroupingTest : public ::testing::Test
{
protected:
    CWallet wallet;
    uint32_t nNextTime = 1000;

    CDestination Own(unsigned char n)
    {
        CKey key = KeyFromNumber(n, true);
        EXPECT_TRUE(wallet.CCryptoKeyStore::AddKey(key));
        return KeyIdOf(key);
    }
    // A wallet transaction spending the out-points (a foreign coin when
    // none) into the destinations, one unit each.
    uint256 AddTx(const std::vector<COutPoint>& vPrevOut, const std::vector<CDestination>& vDest)
    {
        std::vector<CTxOut> vOut;
        for (const CDestination& dest : vDest)
            vOut.push_back(CTxOut(100, PayTo(dest)));
        // The time differs for each transaction, so two with the same inputs and outputs still get
        // different ids and do not collide in mapWallet.
        const CTransaction tx = MadeUpTx(nNextTime++, vPrevOut, vOut);
        const uint256 hash = tx.GetHash();
        wallet.mapWallet.emplace(hash, CWalletTx(&wallet, tx));
        return hash;
    }
};

TEST_F(GroupingTest, SpentTogetherAndChangeMergeIntoOneGroup)
{
    const CDestination a = Own(1), b = Own(2), c = Own(3), d = Own(4), e = Own(5);
    const CDestination foreign = KeyIdOf(KeyFromNumber(9, true));
    wallet.mapAddressBook[d] = "received only";  // a label: never change

    // Spending both outputs of tx1 joins a and b, and the unlabelled own output c joins them as
    // change. The last transaction spends c together with e, which merges {a, b, c} with {e}. The
    // foreign address appears in no group, and d, never spent, stays alone.
    const uint256 tx1 = AddTx({}, {a, b});
    const uint256 tx2 = AddTx({COutPoint(tx1, 0), COutPoint(tx1, 1)}, {foreign, c});  // c is change
    AddTx({}, {d});
    const uint256 tx4 = AddTx({}, {e});
    AddTx({COutPoint(tx2, 1), COutPoint(tx4, 0)}, {foreign});

    LOCK(wallet.cs_wallet);
    const std::set<std::set<CDestination>> setExpected = {{a, b, c, e}, {d}};
    EXPECT_EQ(wallet.GroupLinkedAddresses(), setExpected);
}

TEST_F(GroupingTest, OwnSpendWithoutAddressesAddsAnEmptyGroup)
{
    const CDestination a = Own(1);
    // The same number as for a, so the wallet holds the key of the multisig output and its
    // spending counts as an own spend.
    CKey key = KeyFromNumber(1, true);
    CTransaction txBare;
    txBare.nTime = nNextTime++;
    txBare.vin.push_back(CTxIn(FilledHash(0xee), 1));
    txBare.vout.push_back(CTxOut(100, MultisigScript(1, {key})));
    wallet.mapWallet.emplace(txBare.GetHash(), CWalletTx(&wallet, txBare));
    // Spends the bare multisig output (no address) into a foreign output.
    AddTx({COutPoint(txBare.GetHash(), 0)}, {CDestination(KeyIdOf(KeyFromNumber(9, true)))});
    AddTx({}, {a});

    LOCK(wallet.cs_wallet);
    // The spend has an own input but no address to name, which leaves an empty set; callers must
    // expect one. The address a comes in through its own receipt.
    const std::set<std::set<CDestination>> setExpected = {{}, {a}};
    EXPECT_EQ(wallet.GroupLinkedAddresses(), setExpected);
}

// Balances over a best chain of heights 0 to 40: a transaction anchored at
// height h has depth 41 - h.
class BalancesByAddressTest : public ChainStateTest
{
protected:
    CWallet wallet;
    std::vector<CBlockIndexEntry*> vChain;
    uint32_t nNextTime = 1000;

    void SetUp() override
    {
        ChainStateTest::SetUp();
        vChain = MakeChain(41);
    }
    CDestination Own(unsigned char n)
    {
        CKey key = KeyFromNumber(n, true);
        EXPECT_TRUE(wallet.CCryptoKeyStore::AddKey(key));
        return KeyIdOf(key);
    }
    // Adds to mapWallet; anchored at that depth when above 0, nowhere else.
    CWalletTx& Add(const std::vector<CTxIn>& vin, const std::vector<CTxOut>& vout, int nDepth)
    {
        CTransaction tx;
        tx.nTime = nNextTime++;
        tx.vin = vin;
        tx.vout = vout;
        CWalletTx wtx(&wallet, tx);
        if (nDepth > 0) {
            // Depth 1 is the tip, vChain[40], and depth 5 is vChain[36]; depths above 41 have no
            // block here.
            CBlockIndexEntry* pentry = vChain[41 - nDepth];
            wtx.hashBlock = pentry->GetBlockHash();
            wtx.nIndexInBlock = 0;
            // The Merkle root of a block with one transaction is that transaction's id, so index 0
            // with no branch fits. A second transaction at the same depth would replace the root
            // and unseat the first, so each depth is used once.
            pentry->hashMerkleRoot = tx.GetHash();
        }
        CWalletTx& stored = wallet.mapWallet[tx.GetHash()];
        stored = wtx;
        return stored;
    }
    // The hash names no wallet transaction, so the input is foreign. It is built before Add raises
    // nNextTime, so each call spends a different out-point.
    CTxIn Foreign() { return CTxIn(FilledHash(0xee), nNextTime); }
};

TEST_F(BalancesByAddressTest, ConfirmedMatureUnspentOutputsByDestination)
{
    const CDestination a = Own(1), b = Own(2), c = Own(3), d = Own(4);
    const CScript scriptForeign = PayTo(KeyIdOf(KeyFromNumber(9, true)));
    Add({Foreign()}, {CTxOut(100, PayTo(a)), CTxOut(5, scriptForeign)}, 5);
    Add({Foreign()}, {CTxOut(20, PayTo(a))}, 1);
    Add({Foreign()}, {CTxOut(7, PayTo(b))}, -1);  // not in the chain
    // Add returns the entry in mapWallet, not a copy, so marking it spent reaches the wallet.
    CWalletTx& wtxSpent = Add({Foreign()}, {CTxOut(40, PayTo(c))}, 8);
    wtxSpent.MarkSpent(0);
    // Coinstakes: one still maturing, one mature.
    Add({Foreign()}, {CTxOut(), CTxOut(70, PayTo(d))}, 3);
    // The empty first output marks a coinstake; at depth 30 its 80 counts, while the 70 at depth 3
    // does not yet.
    Add({Foreign()}, {CTxOut(), CTxOut(80, PayTo(d))}, 30);

    // For a, 100 + 20, without the 5 paid elsewhere. A spent output keeps its address listed with
    // 0, while b, whose only transaction is not in the chain, is missing altogether.
    const std::map<CDestination, int64_t> mapExpected = {{a, 120}, {c, 0}, {d, 80}};
    EXPECT_EQ(wallet.SumBalancesByAddress(), mapExpected);
}

}  // namespace
