/*
 * Drives mempool.accept and the pool's removal methods against a funding transaction that is
 * already in the transaction index. The fixture stores four equal outputs under one key; tests
 * build spends of them and hand them to Accept, which opens the index and calls the pool. Checks
 * compare the return value, the exact log text, the penalty points left on the transaction, the
 * pool size and nTxUpdateCounter. The pool, fTestNet and the counter are globals, so table cases
 * clear the pool first and counter checks are relative to a value read beforehand.
 */
#include "chain/mempool.h"

#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/datadir.h"
#include "test/chain/txindexfixture.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

const int64_t COIN = 100000000;

class MemPoolTest : public TxIndexTest
{
protected:
    const CKey key = KeyFromNumber(11, true);
    CTransaction txFunding;  // four outputs of 10 coins to KeyScript(key), indexed
    uint256 hashFunding;

    void SetUp() override
    {
        TxIndexTest::SetUp();
        // The fresh salt changes the made-up previous out-point, so the funding's id differs from
        // one set-up to the next within a process.
        txFunding = TestTx({COutPoint(TestHash(FreshSalt()), 0)}, {10 * COIN, 10 * COIN, 10 * COIN, 10 * COIN});
        txFunding.nTime = 900;
        for (CTxOut& txout : txFunding.vout)
            txout.scriptPubKey = KeyScript(key);
        // Taken after the time and the scripts are set, since the id covers them; a later change
        // would leave Funding() naming a transaction that is not in the index.
        hashFunding = txFunding.GetHash();
        StoreInBlock({txFunding});
    }
    void TearDown() override
    {
        // Put back here as well as in the case loop, so a case that is left early cannot carry the
        // test network's rules into the next test.
        fTestNet = false;
        TxIndexTest::TearDown();
    }

    // Spends the out-points, paying the values to KeyScript(key), signed.
    CTransaction Spend(const std::vector<COutPoint>& vPrevOut, const std::vector<int64_t>& vValues) const
    {
        CTransaction tx = TestTx(vPrevOut, vValues);
        for (CTxOut& txout : tx.vout)
            txout.scriptPubKey = KeyScript(key);
        // Signing comes last because the signatures cover the outputs; a script or value changed
        // afterwards needs a new call to Sign.
        Sign(tx);
        return tx;
    }
    void Sign(CTransaction& tx) const
    {
        for (unsigned int i = 0; i < tx.vin.size(); i++)
            SignKeyInput(tx, i, key);
    }
    // Grows the last output's script until the signed transaction is nSize bytes.
    void SignAtSize(CTransaction& tx, uint32_t nSize) const
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a
        // transaction of another size.
        ASSERT_TRUE(SignKeyInputsAtSize(tx, key, nSize));
        ASSERT_EQ(tx.SerializedSize(), nSize);
    }
    // Outputs 0 to 3 exist; a larger n gives an out-point with a known transaction but no such
    // output.
    COutPoint Funding(uint32_t n) const { return COutPoint(hashFunding, n); }

    static std::string Id(const CTransaction& tx) { return tx.GetHash().ToHex().substr(0, 10); }

    bool Accept(CTransaction& tx, bool* pfMissingParent = nullptr, bool fVerifyInputs = true)
    {
        // The index is opened read-only for this one call. tx is not const because accept leaves
        // its penalty points in it, and callers read them afterwards.
        CTxDB txdb("r");
        return mempool.accept(txdb, tx, fVerifyInputs, pfMissingParent);
    }
};

// The first spend of an output is admitted with one log line and one step of the update counter.
// Anything that repeats it or competes with it is then turned away without a log line, without
// points and without a change to the pool.
TEST_F(MemPoolTest, AdmitsOnceAndRefusesKnownAndConflictingSilently)
{
    CTransaction tx = Spend({Funding(0)}, {9 * COIN});
    const uint32_t nCounter = nTxUpdateCounter;
    {
        CLogTail tail;
        EXPECT_TRUE(Accept(tx));
        EXPECT_EQ(tail.Text(), "CTxMemPool::accept() : accepted " + Id(tx) + " (poolsz 1)\n");
    }
    EXPECT_EQ(nTxUpdateCounter, nCounter + 1);
    EXPECT_TRUE(mempool.Contains(tx.GetHash()));
    EXPECT_EQ(mempool.Lookup(tx.GetHash()), tx);

    struct SilentCase {
        const char* pszName;
        CTransaction tx;
    };
    // Left unsigned, which does not matter here: the clash over Funding(0) decides before
    // signatures are looked at.
    CTransaction txUnknownParentButConflicting = TestTx({Funding(0), COutPoint(TestHash(0xfe), 0)}, {1 * COIN});
    const std::vector<SilentCase> vCases = {
        {"the same transaction again", tx},
        {"a higher fee on the same out-point", Spend({Funding(0)}, {5 * COIN})},
        // The conflict test comes before any input is fetched: no missing
        // parent is reported.
        {"a conflict with an unknown parent beside it", txUnknownParentButConflicting},
        {"a transaction already in the index", txFunding},
    };
    // Each case is copied because accept needs a transaction it can modify.
    for (SilentCase c : vCases) {
        SCOPED_TRACE(c.pszName);
        // Starts as true so that the check below proves accept itself cleared it.
        bool fMissingParent = true;
        CLogTail tail;
        EXPECT_FALSE(Accept(c.tx, &fMissingParent));
        EXPECT_EQ(tail.Text(), "");
        EXPECT_FALSE(fMissingParent);
        EXPECT_EQ(c.tx.nPenalty, 0);
    }
    EXPECT_EQ(mempool.size(), 1u);
    EXPECT_EQ(nTxUpdateCounter, nCounter + 1);
}

TEST_F(MemPoolTest, ParentsFromThePool)
{
    // Both transactions pay a fee of 0.1 coin: the parent takes 10 coins and pays out 9 + 0.9, and
    // the child takes the 0.9 and pays out 0.8.
    CTransaction txParent = Spend({Funding(1)}, {9 * COIN, 9 * COIN / 10});
    CTransaction txChild = Spend({COutPoint(txParent.GetHash(), 1)}, {8 * COIN / 10});

    bool fMissingParent = false;
    {
        CLogTail tail;
        // The child comes first, while its parent is in neither the index nor the pool. That is
        // reported through the flag and costs no points, since the parent may still arrive.
        EXPECT_FALSE(Accept(txChild, &fMissingParent));
        EXPECT_TRUE(fMissingParent);
        // Only the fetch says why; the pool adds no line of its own.
        EXPECT_EQ(tail.Text(), "ERROR: FetchInputs() : " + Id(txChild) + " mempool Tx prev not found " + Id(txParent) +
                                   "\n");
        EXPECT_EQ(txChild.nPenalty, 0);
    }
    EXPECT_TRUE(Accept(txParent));
    // The flag is still true from the refusal above, so the next check also shows that a
    // successful call resets it.
    EXPECT_TRUE(Accept(txChild, &fMissingParent));
    EXPECT_FALSE(fMissingParent);
    EXPECT_EQ(mempool.size(), 2u);

    // Put back from a disconnected block: admitted without its inputs.
    CTransaction txOrphan = Spend({COutPoint(TestHash(0xfd), 0)}, {1 * COIN});
    EXPECT_TRUE(Accept(txOrphan, nullptr, false));
}

struct RefusalCase {
    const char* pszName;
    // A function rather than a transaction, so each one is built in the loop, just before it is
    // submitted. The log text needs placeholders because the id is known only then.
    std::function<CTransaction()> build;
    bool fTestNetwork;
    bool fAdmitted;
    std::string strLog;  // every line, "{id}" for the first 10 hex digits of the id
    int nPenalty;
};

// Each case breaks one rule, or sits right at its limit, and pins the log text and the points.
// Breaches of pool policy (lock time, standardness, fee) cost 0 points, while malformed or invalid
// transactions cost 10 or 100.
TEST_F(MemPoolTest, StepsInOrderWithTextsAndPoints)
{
    // Spends 10 coins and pays out 9, so the fee of 1 coin is ample and each case fails only for
    // what it changes.
    auto Valid = [this] { return Spend({Funding(2)}, {9 * COIN}); };
    const std::vector<RefusalCase> vCases = {
        {"no inputs", [] { return TestTx({}, {1}); }, false, false,
         "ERROR: CTransaction::CheckTransaction() : vin empty\nERROR: CTxMemPool::accept() : CheckTransaction failed\n",
         10},
        {"a coin generation", [] { return TestCoinBase(CScript() << TestBytes(4, 1), 5); }, false, false,
         "ERROR: CTxMemPool::accept() : coinbase as individual tx\n", 100},
        {"a coinstake", [this] { return TestCoinStake(Funding(2), 5); }, false, false,
         "ERROR: CTxMemPool::accept() : coinstake as individual tx\n", 100},
        {"a lock time past 2038",
         [&] {
             CTransaction tx = Valid();
             // 2147483648 is 2^31, the first value refused; the next case uses 2^31 - 1, the last
             // one admitted.
             tx.nLockTime = 2147483648u;
             Sign(tx);
             return tx;
         },
         false, false, "ERROR: CTxMemPool::accept() : not accepting nLockTime beyond 2038 yet\n", 0},
        {"the last lock time before 2038",
         [&] {
             CTransaction tx = Valid();
             tx.nLockTime = 2147483647u;
             // The signature from Valid() covers the old lock time, so without signing again this
             // case would be refused for its signature instead of being admitted.
             Sign(tx);
             return tx;
         },
         false, true, "CTxMemPool::accept() : accepted {id} (poolsz 1)\n", 0},
        {"version 2",
         [&] {
             CTransaction tx = Valid();
             tx.nVersion = 2;
             Sign(tx);
             return tx;
         },
         false, false, "ERROR: CTxMemPool::accept() : nonstandard transaction type\n", 0},
        {"a non-standard output",
         [&] {
             CTransaction tx = Valid();
             tx.vout[0].scriptPubKey = CScript() << OP_1;
             Sign(tx);
             return tx;
         },
         false, false, "ERROR: CTxMemPool::accept() : nonstandard transaction type\n", 0},
        {"a non-standard output on the test network",
         [&] {
             CTransaction tx = Valid();
             // The same output as in the case before. Only the network differs, which shows that
             // the test network skips this standardness test.
             tx.vout[0].scriptPubKey = CScript() << OP_1;
             Sign(tx);
             return tx;
         },
         true, true, "CTxMemPool::accept() : accepted {id} (poolsz 1)\n", 0},
        {"an extra push in the signature script",
         [&] {
             CTransaction tx = Valid();
             // Appended after signing, so the script carries one push more than the output it
             // spends needs. The input is refused as non-standard, without points.
             tx.vin[0].scriptSig << TestBytes(3, 1);
             return tx;
         },
         false, false, "ERROR: CTxMemPool::accept() : nonstandard transaction input\n", 0},
        {"an output index past the spent outputs", [this] { return Spend({Funding(7)}, {1 * COIN}); }, false, false,
         "ERROR: FetchInputs() : {id} prevout.n out of range 7 4 4 prev tx " + hashFunding.ToHex().substr(0, 10) +
             "\n" + txFunding.ToString() + "\nERROR: CTxMemPool::accept() : FetchInputs found invalid tx {id}\n",
         100},
        {"1000 bytes paying 0.1 coin",
         [&] {
             CTransaction tx = Valid();
             // The fee is 1,000,000,000 - 990,000,000 = 10,000,000. At 1000 bytes 20,000,000 is
             // required, while one byte less, in the next case, gets by with this fee. These size
             // cases run on the test network because growing the output's script to reach the size
             // makes it non-standard.
             tx.vout[0].nValue = 10 * COIN - COIN / 10;
             SignAtSize(tx, 1000);
             return tx;
         },
         true, false, "ERROR: CTxMemPool::accept() : not enough fees {hash}, 10000000 < 20000000\n", 0},
        {"999 bytes paying 0.1 coin",
         [&] {
             CTransaction tx = Valid();
             tx.vout[0].nValue = 10 * COIN - COIN / 10;
             SignAtSize(tx, 999);
             return tx;
         },
         true, true, "CTxMemPool::accept() : accepted {id} (poolsz 1)\n", 0},
        {"1000 bytes paying 0.2 coin",
         [&] {
             CTransaction tx = Valid();
             // The fee is exactly the 20,000,000 required, so a fee equal to the minimum is
             // enough.
             tx.vout[0].nValue = 10 * COIN - COIN / 5;
             SignAtSize(tx, 1000);
             return tx;
         },
         true, true, "CTxMemPool::accept() : accepted {id} (poolsz 1)\n", 0},
        {"a signature by another key",
         [&] {
             CTransaction tx = Valid();
             // Replaces the valid signature with one by a key the funding output does not name.
             // The spend is otherwise sound, so it gets as far as connecting its inputs.
             SignKeyInput(tx, 0, KeyFromNumber(12, true));
             return tx;
         },
         false, false,
         "ERROR: ConnectInputs() : {id} VerifySignature failed\nERROR: CTxMemPool::accept() : ConnectInputs failed {id}\n",
         100},
    };
    for (const RefusalCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        // Many cases spend Funding(2). One admitted earlier and left in the pool would turn the
        // next into a silent conflict, and the expected "poolsz 1" would be wrong.
        ClearMemPool();
        fTestNet = c.fTestNetwork;
        CTransaction tx = c.build();
        std::string strLog = c.strLog;
        for (const auto& sub : {std::make_pair(std::string("{id}"), Id(tx)),
                                std::make_pair(std::string("{hash}"), tx.GetHash().ToHex())}) {
            // Repeats until the placeholder is gone, as some texts hold it twice. It ends because
            // the hex digits put in never contain a placeholder.
            for (size_t n; (n = strLog.find(sub.first)) != std::string::npos;)
                strLog.replace(n, sub.first.size(), sub.second);
        }
        CLogTail tail;
        EXPECT_EQ(Accept(tx), c.fAdmitted);
        EXPECT_EQ(tail.Text(), strLog);
        EXPECT_EQ(tx.nPenalty, c.nPenalty);
        EXPECT_EQ(mempool.size(), c.fAdmitted ? 1u : 0u);
        fTestNet = false;
    }
}

// Inputs whose sum leaves 0..MAX_MONEY have no fee: the pool refuses them
// through the input connection, with its points, and no sum is formed past
// the range (signed overflow).
TEST_F(MemPoolTest, InputSumsPastMaxMoney)
{
    struct SumCase {
        std::vector<int64_t> vValues;
    };
    // The first pair is in range value by value but its sum is 1 too large. The second would
    // overflow a signed 64-bit sum. The third adds up to 499,999,999, which is in range, so only a
    // test of each single value can refuse it.
    for (const SumCase& c : std::vector<SumCase>{{{MAX_MONEY, 1}}, {{INT64_MAX, INT64_MAX}}, {{-1, 5 * COIN}}}) {
        SCOPED_TRACE(c.vValues[0]);
        ClearMemPool();
        CTransaction txRich = TestTx({COutPoint(TestHash(FreshSalt()), 0)}, c.vValues);
        txRich.nTime = 900;
        for (CTxOut& txout : txRich.vout)
            txout.scriptPubKey = KeyScript(key);
        // Stored straight into a block and the index, without passing through the pool, so that
        // outputs with such values can exist at all.
        StoreInBlock({txRich});
        CTransaction tx = Spend({COutPoint(txRich.GetHash(), 0), COutPoint(txRich.GetHash(), 1)}, {1 * COIN});
        CLogTail tail;
        EXPECT_FALSE(Accept(tx));
        EXPECT_EQ(tail.Text(), "ERROR: ConnectInputs() : txin values out of range\nERROR: CTxMemPool::accept() : "
                               "ConnectInputs failed " +
                                   Id(tx) + "\n");
        EXPECT_EQ(tx.nPenalty, 100);
    }
}

TEST_F(MemPoolTest, RecursiveRemovalAndConflicts)
{
    // Pooled without tests: a parent, its child and grandchild, and a
    // bystander.
    const CTransaction txParent = TestTx({Funding(3)}, {5, 6});
    const CTransaction txChild = TestTx({COutPoint(txParent.GetHash(), 1)}, {4});
    const CTransaction txGrandchild = TestTx({COutPoint(txChild.GetHash(), 0)}, {3});
    const CTransaction txOther = TestTx({Funding(2)}, {7});
    // insert is called with the pool's lock held and makes none of accept's checks, so these
    // unsigned transactions with tiny values can be pooled.
    auto Pool = [&] {
        LOCK(mempool.cs);
        for (const CTransaction& tx : {txParent, txChild, txGrandchild, txOther})
            mempool.insert(tx.GetHash(), tx);
    };

    Pool();
    uint32_t nCounter = nTxUpdateCounter;
    // The recursive removal takes the parent, the child and the grandchild, one counter step each.
    mempool.removeTx(txParent, true);
    EXPECT_EQ(nTxUpdateCounter, nCounter + 3);
    std::vector<uint256> vHashes;
    mempool.ListTxHashes(vHashes);
    EXPECT_EQ(vHashes, std::vector<uint256>{txOther.GetHash()});
    // Only the bystander's input is left, so the removal also released the out-points the three
    // had spent.
    EXPECT_EQ(mempool.mapPoolSpends.size(), 1u);

    ClearMemPool();
    Pool();
    nCounter = nTxUpdateCounter;
    mempool.removeTx(txParent, false);  // the descendants stay
    EXPECT_EQ(nTxUpdateCounter, nCounter + 1);
    EXPECT_EQ(mempool.size(), 3u);
    // The child and grandchild are still pooled, yet they stay: the recursion starts only from a
    // transaction that is itself in the pool.
    mempool.removeTx(txParent, true);  // no longer pooled: nothing happens
    EXPECT_EQ(nTxUpdateCounter, nCounter + 1);

    ClearMemPool();
    Pool();
    mempool.dropConflicting(txParent);  // itself pooled: left in place
    EXPECT_EQ(mempool.size(), 4u);
    // Clashes with the parent over Funding(3); nothing pooled spends Funding(0). Dropping the
    // parent takes its descendants along.
    const CTransaction txRival = TestTx({Funding(3), Funding(0)}, {9});
    mempool.dropConflicting(txRival);
    mempool.ListTxHashes(vHashes);
    EXPECT_EQ(vHashes, std::vector<uint256>{txOther.GetHash()});

    // Ascending ids.
    ClearMemPool();
    Pool();
    mempool.ListTxHashes(vHashes);
    ASSERT_EQ(vHashes.size(), 4u);
    EXPECT_TRUE(std::is_sorted(vHashes.begin(), vHashes.end()));
    ClearMemPool();
    // vHashes still holds four ids here, so an empty result shows that the call replaces the
    // vector's contents instead of adding to them.
    mempool.ListTxHashes(vHashes);
    EXPECT_TRUE(vHashes.empty());
}

}  // namespace
