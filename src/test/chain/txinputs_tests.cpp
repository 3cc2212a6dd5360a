/*
 * Checks how a transaction's inputs are gathered, connected to the outputs they spend, and
 * disconnected again. One group of tests builds the gathered map in memory and runs the connection
 * rules on it, comparing result, log text and penalty points. The other group stores real
 * transactions in block files and the index, then fetches them from the index, the memory pool or
 * the pending map. Data flows from FetchInputs, which fills a map of index entry and transaction
 * per spent id, to ConnectInputs, which marks the spent slots. In block mode the marked entries go
 * to a pending map that the caller must write to the index before a later fetch or
 * DisconnectInputs can see them there.
 */
#include "chain/txinputs.h"

#include "test/chain/chainfixture.h"
#include "test/chain/txfixtures.h"
#include "test/chain/txindexfixture.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The connection tests build their inputs in memory: what a fetch would have
// gathered, each spent transaction with its index entry.
class ConnectInputsTest : public ChainStateTest
{
protected:
    const CKey key = KeyFromNumber(7, true);
    // No output is locked to this key. Signing with it yields an input script that must fail
    // against KeyScript(key).
    const CKey keyOther = KeyFromNumber(8, true);

    // A spent payment at time nTime with outputs of the values, each locked by
    // KeyScript(key).
    CTransaction Prev(const std::vector<int64_t>& vValues, uint32_t nTime = 900, unsigned char cSalt = 1) const
    {
        // The salt goes into the spent out-point and so into the id: two payments with equal
        // values and times still get separate slots in a FetchedInputs map. The default time of
        // 900 lies before the 1000 that TestTx gives a spender, so the time rule passes unless a
        // case changes it.
        CTransaction tx = TestTx({COutPoint(TestHash(cSalt), 0)}, vValues);
        tx.nTime = nTime;
        for (CTxOut& txout : tx.vout)
            txout.scriptPubKey = KeyScript(key);
        return tx;
    }
    // Builds each entry with one null, that is unspent, slot per output. All transactions share
    // the one position, whose file 1 and block position 8 are what the maturity cases match
    // against a chain entry.
    static FetchedInputs Fetched(const std::vector<CTransaction>& vPrev, const CDiskTxPos& pos = CDiskTxPos(1, 8, 90))
    {
        FetchedInputs inputs;
        for (const CTransaction& txPrev : vPrev)
            inputs[txPrev.GetHash()] = std::make_pair(CTxIndexEntry(pos, txPrev.vout.size()), txPrev);
        return inputs;
    }
    // Spends the out-points, paying the values to KeyHashScript(1), each
    // input signed with key.
    CTransaction Spend(const std::vector<COutPoint>& vPrevOut, const std::vector<int64_t>& vValues) const
    {
        CTransaction tx = TestTx(vPrevOut, vValues);
        // Signing comes after all inputs and outputs are in place, because a HASHTYPE_ALL
        // signature covers them; a later change to an output makes the signatures stale.
        for (unsigned int i = 0; i < tx.vin.size(); i++)
            SignKeyInput(tx, i, key);
        return tx;
    }
};

// What a case hands to ConnectInputs. A null pindex means there is no block to measure depth from,
// so the maturity test is skipped.
struct ConnectSetup {
    CTransaction tx;
    FetchedInputs inputs;
    const CBlockIndexEntry* pindex = nullptr;
};

// Selects the last two flags of ConnectInputs: BLOCK sets the first, TEMPLATE the second, POOL
// neither. BLOCK also passes a real disk position instead of the pool marker.
enum ConnectMode { POOL, TEMPLATE, BLOCK };

// One row of the rule table. The setup is a function, not a finished value, so that it runs after
// the chain state is reset and can build its own chain.
struct ConnectCase {
    const char* pszName;
    std::function<ConnectSetup()> setup;
    ConnectMode mode;
    bool fValid;
    // The expected log text after "ERROR: "; "{id}" stands for the first 10
    // hex digits of the spender's id. "" when nothing is logged.
    std::string strMessage;
    // The points expected in tx.nPenalty after the call. A failure can still expect 0, as for an
    // output already spent or a generation spent too early.
    int nPenalty;
};

// Replaces the first occurrence alone and returns the text unchanged when there is none, so
// messages without "{id}" pass through.
std::string Replace(std::string str, const std::string& strFrom, const std::string& strTo)
{
    size_t n = str.find(strFrom);
    if (n != std::string::npos)
        str.replace(n, strFrom.size(), strTo);
    return str;
}

// Runs each rule of ConnectInputs from a table, one broken condition per row where possible, so
// that the log text shows which rule decided.
TEST_F(ConnectInputsTest, RulesInOrderWithTextsAndPoints)
{
    // One coin and two coins spent, 2.9 coins paid: a fee of exactly 0.1.
    const CTransaction txPrev = Prev({100000000, 200000000});
    const uint256 hashPrev = txPrev.GetHash();
    const std::vector<COutPoint> vBoth = {COutPoint(hashPrev, 0), COutPoint(hashPrev, 1)};
    // The two inputs are worth 300000000. Paying 290000000 leaves 10000000, the required 0.10;
    // paying 290000001 leaves 9999999, reported as 0.09999999.
    auto Plain = [=](const std::vector<int64_t>& vValues) {
        return ConnectSetup{Spend(vBoth, vValues), Fetched({txPrev})};
    };
    // The spent transactions of a coin generation and a coinstake, stored at
    // (1, 8) where the entry at height 5 of a 30-block best chain lies.
    auto Generated = [this](bool fCoinStake, int nDepth) {
        std::vector<CBlockIndexEntry*> vChain = MakeChain(30);
        // This must equal the file and block position that Fetched puts in the entry, since the
        // depth is counted from the block entry at that place.
        vChain[5]->nFile = 1;
        vChain[5]->nBlockPos = 8;
        CTransaction txGen = fCoinStake ? TestCoinStake(COutPoint(TestHash(9), 0), 100000000)
                                        : TestCoinBase(CScript() << TestBytes(4, 9), 100000000);
        txGen.nTime = 900;
        // The time and the script are set before GetHash is taken below; changing either later
        // would leave the spender pointing at an id that is not in the map.
        txGen.vout.back().scriptPubKey = KeyScript(key);
        // The last output is the paying one in both kinds: index 1 of a coinstake, after its empty
        // marker, and index 0 of a coin generation. Spending 100000000 and paying 90000000 leaves
        // exactly the required fee, so maturity alone decides.
        ConnectSetup s{Spend({COutPoint(txGen.GetHash(), txGen.vout.size() - 1)}, {90000000}), Fetched({txGen})};
        // The depth is the height difference: nDepth 9 gives the entry at height 14, and 14 - 5 =
        // 9. The chain must therefore reach past height 5 + nDepth.
        s.pindex = vChain[5 + nDepth];
        return s;
    };

    const std::vector<ConnectCase> vCases = {
        {"a valid spend in the pool", [=] { return Plain({290000000}); }, POOL, true, "", 0},
        {"a valid spend in a template", [=] { return Plain({290000000}); }, TEMPLATE, true, "", 0},
        {"a valid spend in a block", [=] { return Plain({290000000}); }, BLOCK, true, "", 0},
        {"a fee one unit short in the pool", [=] { return Plain({290000001}); }, POOL, false, "", 0},
        {"a fee one unit short in a template", [=] { return Plain({290000001}); }, TEMPLATE, false, "", 0},
        {"a fee one unit short in a block", [=] { return Plain({290000001}); }, BLOCK, false,
         "ConnectInputs() : {id} not paying required fee=0.10, paid=0.09999999", 100},
        {"the fee does not grow with the size",
         [=] {
             // Padding changes an output that the signatures from Plain cover, so both inputs are
             // signed again afterwards. The fee stays at 0.10 for a transaction of about 20000
             // bytes.
             ConnectSetup s = Plain({290000000});
             PadToSize(s.tx, 20000);
             s.tx.vin[0].scriptSig.clear();
             s.tx.vin[1].scriptSig.clear();
             SignKeyInput(s.tx, 0, key);
             SignKeyInput(s.tx, 1, key);
             return s;
         },
         BLOCK, true, "", 0},
        {"value in below value out", [=] { return Plain({300000001}); }, POOL, false,
         "ConnectInputs() : {id} value in < value out", 100},
        {"a coinstake is not held to the fee",
         [=] {
             // Pays 500000000 from inputs worth 300000000, so neither the value rule nor the fee
             // rule may apply here. The second input is added before signing because the
             // signatures cover the list of inputs.
             CTransaction tx = TestCoinStake(vBoth[0], 500000000);
             tx.vin.push_back(CTxIn(hashPrev, 1));
             SignKeyInput(tx, 0, key);
             SignKeyInput(tx, 1, key);
             return ConnectSetup{tx, Fetched({txPrev})};
         },
         BLOCK, true, "", 0},
        {"an output already spent",
         [=] {
             ConnectSetup s = Plain({290000000});
             // A position that is not null marks output 1 as spent. Input 1 spends that output,
             // and the message repeats the position found in the slot.
             s.inputs[hashPrev].first.vSpent[1] = CDiskTxPos(3, 4, 5);
             return s;
         },
         BLOCK, false, "ConnectInputs() : {id} prev tx already used at (nFile=3, nBlockPos=4, nTxPos=5)", 0},
        {"an output already spent, in a template",
         [=] {
             // The same double spend as above, but a template rejects it without logging.
             ConnectSetup s = Plain({290000000});
             s.inputs[hashPrev].first.vSpent[1] = CDiskTxPos(3, 4, 5);
             return s;
         },
         TEMPLATE, false, "", 0},
        {"a signature by another key",
         [=] {
             ConnectSetup s = Plain({290000000});
             // Replaces the good signature of input 1. Both the key and the script hashed differ
             // from those of the spent output, while input 0 stays valid.
             SignKeyInput(s.tx, 1, keyOther);
             return s;
         },
         POOL, false, "ConnectInputs() : {id} VerifySignature failed", 100},
        {"a signature by another key in a block",
         [=] {
             // Gives the state a best block, so that block mode verifies signatures; the next case
             // leaves this out and the same bad signature connects.
             MakeChain(1);
             ConnectSetup s = Plain({290000000});
             SignKeyInput(s.tx, 1, keyOther);
             return s;
         },
         BLOCK, false, "ConnectInputs() : {id} VerifySignature failed", 100},
        // With no best block yet the chain is below its last hard checkpoint
        // (the genesis, height 0): blocks are connected unverified.
        {"a signature by another key in a block below the last hard checkpoint",
         [=] {
             ConnectSetup s = Plain({290000000});
             SignKeyInput(s.tx, 1, keyOther);
             return s;
         },
         BLOCK, true, "", 0},
        {"a time one second before the spent transaction's",
         [=] {
             ConnectSetup s = Plain({290000000});
             // Changed after signing and not signed again, which does no harm: the time rule fails
             // before any signature is looked at.
             s.tx.nTime = 899;
             return s;
         },
         POOL, false, "ConnectInputs() : transaction timestamp earlier than input transaction", 100},
        {"the same time as the spent transaction",
         [=] {
             // Starts from an unsigned transaction so that the time is final before signing. At
             // 900 against 900 the spend passes: just a strictly earlier time is refused.
             ConnectSetup s{TestTx(vBoth, {290000000}), Fetched({txPrev})};
             s.tx.nTime = 900;
             SignKeyInput(s.tx, 0, key);
             SignKeyInput(s.tx, 1, key);
             return s;
         },
         POOL, true, "", 0},
        {"the cheap tests of every input come before any signature",
         [=] {
             // Input 1 breaks the time rule, 1001 against the spender's 1000, while input 0
             // carries a bad signature. The expected time message shows that input 1 is tested
             // before input 0 is verified.
             const CTransaction txLater = Prev({100000000}, 1001, 2);
             ConnectSetup s{Spend({vBoth[0], COutPoint(txLater.GetHash(), 0)}, {100000000}),
                            Fetched({txPrev, txLater})};
             SignKeyInput(s.tx, 0, keyOther);  // would fail, but is never verified
             return s;
         },
         POOL, false, "ConnectInputs() : transaction timestamp earlier than input transaction", 100},
        {"an index entry with fewer spent slots than outputs",
         [=] {
             ConnectSetup s = Plain({290000000});
             // Leaves one slot for two outputs. Output 1 exists in the transaction but has no
             // slot, so the message lists index 1, 2 outputs and 1 slot.
             s.inputs[hashPrev].first.vSpent.resize(1);
             return s;
         },
         POOL, false, "ConnectInputs() : {id} prevout.n out of range 1 2 1 prev tx " + hashPrev.ToHex().substr(0, 10) +
             "\n" + txPrev.ToString(),
         100},
        {"inputs worth MAX_MONEY and 1",
         [=] {
             // Each value is within range by itself; the running sum of MAX_MONEY + 1 is what
             // fails.
             const CTransaction txRich = Prev({MAX_MONEY, 1}, 900, 3);
             return ConnectSetup{Spend({COutPoint(txRich.GetHash(), 0), COutPoint(txRich.GetHash(), 1)}, {1}),
                                 Fetched({txRich})};
         },
         POOL, false, "ConnectInputs() : txin values out of range", 100},
        {"inputs worth MAX_MONEY and 0",
         [=] {
             // A sum of exactly MAX_MONEY is allowed. The 10000000 held back from the output pays
             // the fee.
             const CTransaction txRich = Prev({MAX_MONEY, 0}, 900, 3);
             return ConnectSetup{Spend({COutPoint(txRich.GetHash(), 0), COutPoint(txRich.GetHash(), 1)},
                                       {MAX_MONEY - 10000000}),
                                 Fetched({txRich})};
         },
         POOL, true, "", 0},
        {"a negative input value",
         [=] {
             // The sum, 199999999, would be in range, so this passes only if each value is not
             // tested on its own.
             const CTransaction txBad = Prev({-1, 200000000}, 900, 4);
             return ConnectSetup{Spend({COutPoint(txBad.GetHash(), 0), COutPoint(txBad.GetHash(), 1)}, {1}),
                                 Fetched({txBad})};
         },
         POOL, false, "ConnectInputs() : txin values out of range", 100},
        {"a coinstake spent 9 blocks later", [=] { return Generated(true, 9); }, POOL, false,
         "ConnectInputs() : tried to spend coinstake at depth 9", 0},
        {"a coinstake spent 10 blocks later", [=] { return Generated(true, 10); }, POOL, true, "", 0},
        {"a coin generation spent 1 block later", [=] { return Generated(false, 1); }, BLOCK, false,
         "ConnectInputs() : tried to spend coinbase at depth 1", 0},
        {"no block entry: no maturity test",
         [=] {
             ConnectSetup s = Generated(false, 1);
             // Drops the block entry from a spend at depth 1, the depth that fails in the case
             // above.
             s.pindex = nullptr;
             return s;
         },
         POOL, true, "", 0},
        {"a coin generation connects nothing", [] { return ConnectSetup{TestCoinBase(CScript() << TestBytes(4, 1), 5), FetchedInputs()}; },
         BLOCK, true, "", 0},
    };
    for (const ConnectCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        // Must come before the setup: a chain left by an earlier case would give a best block to
        // the cases that rely on having none.
        ResetChainState();
        ConnectSetup s = c.setup();
        PendingIndexMap mapPending;
        const CDiskTxPos posThis = c.mode == BLOCK ? CDiskTxPos(2, 8, 200) : posInMemPool;
        // Opened after the setup, so that the text compared below comes from the ConnectInputs
        // call.
        CLogTail tail;
        EXPECT_EQ(ConnectInputs(s.tx, s.inputs, mapPending, posThis, s.pindex, c.mode == BLOCK, c.mode == TEMPLATE),
                  c.fValid);
        // The id is taken here because it covers the input scripts and is known only once the
        // setup has signed them.
        const std::string strExpected =
            c.strMessage.empty() ? "" : "ERROR: " + Replace(c.strMessage, "{id}", s.tx.GetHash().ToHex().substr(0, 10)) + "\n";
        EXPECT_EQ(tail.Text(), strExpected);
        EXPECT_EQ(s.tx.nPenalty, c.nPenalty);
    }
}

// Follows the marks that a successful connection leaves, first as for the pool and then as for a
// block.
TEST_F(ConnectInputsTest, MarksSpentPositions)
{
    const CTransaction txPrev = Prev({100000000, 200000000, 300000000});
    const uint256 hashPrev = txPrev.GetHash();
    // Spends the outer outputs and skips output 1, so a mark in the wrong slot would show. Inputs
    // of 400000000 less 390000000 paid leave the required fee.
    CTransaction tx = Spend({COutPoint(hashPrev, 0), COutPoint(hashPrev, 2)}, {390000000});

    // Pool admission: the marks stay in the fetched copies.
    FetchedInputs inputs = Fetched({txPrev});
    PendingIndexMap mapPending;
    ASSERT_TRUE(ConnectInputs(tx, inputs, mapPending, posInMemPool, nullptr, false, false));
    EXPECT_EQ(inputs[hashPrev].first.vSpent,
              (std::vector<CDiskTxPos>{posInMemPool, CDiskTxPos(), posInMemPool}));
    EXPECT_TRUE(mapPending.empty());

    // A block: the entry goes to the pending map as well.
    const CDiskTxPos posThis(2, 8, 200);
    // Fetched anew because the first call left its pool marks in the old copies.
    inputs = Fetched({txPrev});
    ASSERT_TRUE(ConnectInputs(tx, inputs, mapPending, posThis, nullptr, true, false));
    ASSERT_EQ(mapPending.count(hashPrev), 1u);
    EXPECT_EQ(mapPending[hashPrev].vSpent, (std::vector<CDiskTxPos>{posThis, CDiskTxPos(), posThis}));
    // The entry keeps the place of the spent transaction itself; the spender's position appears in
    // the slots alone.
    EXPECT_EQ(mapPending[hashPrev].pos, CDiskTxPos(1, 8, 90));
}

}  // namespace

namespace {

// Gives each test one transaction of its own in a block file, with an index entry whose three
// outputs are unspent.
class FetchInputsTest : public TxIndexTest
{
protected:
    CTransaction txStored;  // three outputs, indexed
    uint256 hashStored;
    CDiskTxPos posStored;

    void SetUp() override
    {
        // The base set-up goes first: it empties the pool and makes sure the index exists before
        // StoreInBlock opens it with "r+".
        TxIndexTest::SetUp();
        // A fresh salt gives a new id, so index entries left by earlier tests cannot stand in for
        // this one.
        txStored = TestTx({COutPoint(TestHash(FreshSalt()), 0)}, {500000000, 600000000, 700000000});
        hashStored = txStored.GetHash();
        // StoreInBlock removes the positions of its own coin generation and coinstake, so element
        // 0 belongs to txStored.
        posStored = StoreInBlock({txStored})[0];
    }
    static std::string Id(const uint256& hash) { return hash.ToHex().substr(0, 10); }
};

// Fetches one spender three ways, in pool, block and template mode, to show which source answers
// in each.
TEST_F(FetchInputsTest, FromTheIndexThePoolAndThePendingMap)
{
    const CTransaction txPooled = TestTx({COutPoint(TestHash(0x31), 0)}, {8, 9});
    {
        // The inner block releases the lock once the transaction is in the pool.
        LOCK(mempool.cs);
        mempool.insert(txPooled.GetHash(), txPooled);
    }
    CTransaction tx = TestTx({COutPoint(hashStored, 0), COutPoint(txPooled.GetHash(), 1), COutPoint(hashStored, 2)}, {1});

    CTxDB txdb("r");
    FetchedInputs inputs;
    // Starts as true so that the check below proves the call clears it.
    bool fMalformed = true;
    ASSERT_TRUE(FetchInputs(tx, txdb, PendingIndexMap(), false, false, inputs, fMalformed));
    EXPECT_FALSE(fMalformed);
    ASSERT_EQ(inputs.size(), 2u);  // one slot however many inputs spend from it
    EXPECT_EQ(inputs[hashStored].second, txStored);
    EXPECT_EQ(inputs[hashStored].first.pos, posStored);
    EXPECT_EQ(inputs[hashStored].first.vSpent.size(), 3u);
    EXPECT_EQ(inputs[txPooled.GetHash()].second, txPooled);
    // A transaction taken from the pool has no place on disk: its position is null, and its entry
    // has one empty slot for each of its two outputs.
    EXPECT_TRUE(inputs[txPooled.GetHash()].first.pos.IsNull());
    EXPECT_EQ(inputs[txPooled.GetHash()].first.vSpent, std::vector<CDiskTxPos>(2));

    // A block sees the pending entry before the index, and never the pool.
    PendingIndexMap mapPending;
    mapPending[hashStored] = CTxIndexEntry(posStored, 3);
    // Slot 0 is empty in the index, so finding this mark after the fetch proves that the pending
    // entry was used.
    mapPending[hashStored].vSpent[0] = CDiskTxPos(4, 5, 6);
    inputs.clear();
    CLogTail tail;
    // Fails at the second input, the pooled one. The first was fetched by then, so the map is
    // partly filled even though the call returns false.
    EXPECT_FALSE(FetchInputs(tx, txdb, mapPending, true, false, inputs, fMalformed));
    EXPECT_EQ(inputs[hashStored].first.vSpent[0], CDiskTxPos(4, 5, 6));
    EXPECT_EQ(tail.Text(), "ERROR: FetchInputs() : " + Id(tx.GetHash()) + " prev tx " + Id(txPooled.GetHash()) +
                               " index entry not found\n");
    EXPECT_FALSE(fMalformed);

    // A template fetches a pending entry at the pool marker from the pool, and
    // gives up silently on what it cannot find.
    mapPending[txPooled.GetHash()] = CTxIndexEntry(posInMemPool, 2);
    inputs.clear();
    EXPECT_TRUE(FetchInputs(tx, txdb, mapPending, false, true, inputs, fMalformed));
    EXPECT_EQ(inputs[txPooled.GetHash()].second, txPooled);
    // The position comes from the pending entry and stays the pool marker, unlike the null
    // position of the plain pool fetch above.
    EXPECT_EQ(inputs[txPooled.GetHash()].first.pos, posInMemPool);
    CTransaction txUnknown = TestTx({COutPoint(TestHash(0x32), 0)}, {1});
    CLogTail tailTemplate;
    EXPECT_FALSE(FetchInputs(txUnknown, txdb, mapPending, false, true, inputs, fMalformed));
    EXPECT_EQ(tailTemplate.Text(), "");
}

// Separates a malformed spend, which sets the flag and costs points, from a spend whose source is
// just not found.
TEST_F(FetchInputsTest, AnOutputIndexPastTheSpentOutputsIsMalformed)
{
    CTransaction tx = TestTx({COutPoint(hashStored, 5)}, {1});
    CTxDB txdb("r");
    FetchedInputs inputs;
    bool fMalformed = false;
    CLogTail tail;
    EXPECT_FALSE(FetchInputs(tx, txdb, PendingIndexMap(), false, false, inputs, fMalformed));
    EXPECT_TRUE(fMalformed);
    EXPECT_EQ(tx.nPenalty, 100);
    // The three numbers are the index asked for, the outputs of the spent transaction and the
    // slots of its entry: 5, 3 and 3.
    EXPECT_EQ(tail.Text(), "ERROR: FetchInputs() : " + Id(tx.GetHash()) + " prevout.n out of range 5 3 3 prev tx " +
                               Id(hashStored) + "\n" + txStored.ToString() + "\n");

    // A coin generation has nothing to fetch.
    CTransaction txGen = TestCoinBase(CScript() << TestBytes(4, 1), 5);
    EXPECT_TRUE(FetchInputs(txGen, txdb, PendingIndexMap(), true, false, inputs, fMalformed));
    // The flag was still true from the failed call, so this shows that it is reset even when there
    // is nothing to fetch.
    EXPECT_FALSE(fMalformed);
}

// Takes one spender through fetch, connection, index update and disconnection, checking the stored
// slots after each change.
TEST_F(FetchInputsTest, ConnectThenDisconnectThroughTheIndex)
{
    // Connect a spender as a block would and write the pending entries.
    CTransaction tx = TestTx({COutPoint(hashStored, 0), COutPoint(hashStored, 2)}, {1});
    tx.nTime = txStored.nTime;
    // Storing the spender also writes its own index entry, which DisconnectInputs is later
    // expected to erase.
    const CDiskTxPos posSpender = StoreInBlock({tx})[0];
    {
        CTxDB txdb("r+");
        FetchedInputs inputs;
        PendingIndexMap mapPending;
        bool fMalformed;
        ASSERT_TRUE(FetchInputs(tx, txdb, mapPending, true, false, inputs, fMalformed));
        // With no best block the chain is below its last hard checkpoint: no
        // signature is verified.
        ASSERT_TRUE(ConnectInputs(tx, inputs, mapPending, posSpender, nullptr, true, false));
        ASSERT_EQ(mapPending.count(hashStored), 1u);
        // ConnectInputs leaves its marks in the pending map; without this write the index would
        // still show the outputs as unspent.
        ASSERT_TRUE(txdb.UpdateTxIndex(hashStored, mapPending[hashStored]));
    }
    CTxDB txdb("r+");
    CTxIndexEntry txindex;
    ASSERT_TRUE(txdb.ReadTxIndex(hashStored, txindex));
    EXPECT_EQ(txindex.vSpent, (std::vector<CDiskTxPos>{posSpender, CDiskTxPos(), posSpender}));

    // A second spender of output 0, fetched through the index, is a double
    // spend.
    {
        CTransaction txDouble = TestTx({COutPoint(hashStored, 0)}, {2});
        txDouble.nTime = txStored.nTime;
        FetchedInputs inputs;
        PendingIndexMap mapPending;
        bool fMalformed;
        // Fetching succeeds although output 0 is marked: the spent slot is tested when connecting,
        // not when fetching.
        ASSERT_TRUE(FetchInputs(txDouble, txdb, mapPending, true, false, inputs, fMalformed));
        CLogTail tail;
        EXPECT_FALSE(ConnectInputs(txDouble, inputs, mapPending, CDiskTxPos(2, 8, 300), nullptr, true, false));
        EXPECT_EQ(tail.Text(), "ERROR: ConnectInputs() : " + Id(txDouble.GetHash()) + " prev tx already used at " +
                                   posSpender.ToString() + "\n");
        EXPECT_EQ(txDouble.nPenalty, 0);
    }

    // The freed slots and the erased spender entry are committed together, and the index is read
    // back after that.
    ASSERT_TRUE(txdb.TxnBegin());
    EXPECT_TRUE(DisconnectInputs(tx, txdb));
    ASSERT_TRUE(txdb.TxnCommit());
    ASSERT_TRUE(txdb.ReadTxIndex(hashStored, txindex));
    EXPECT_EQ(txindex.vSpent, std::vector<CDiskTxPos>(3));
    EXPECT_FALSE(txdb.HasTxIndex(tx.GetHash()));
    // Erasing the record again is no failure (a duplicate may have done it).
    EXPECT_TRUE(DisconnectInputs(tx, txdb));

    struct DisconnectCase {
        const char* pszName;
        CTransaction tx;
        const char* pszMessage;
    };
    // Both cases still have a reason to fail after the disconnection above: the first id has no
    // entry, and index 3 is one past the three slots of txStored.
    const std::vector<DisconnectCase> vCases = {
        {"an unknown spent transaction", TestTx({COutPoint(TestHash(0x33), 0)}, {1}),
         "ERROR: DisconnectInputs() : ReadTxIndex failed\n"},
        {"an output index past the entry", TestTx({COutPoint(hashStored, 3)}, {1}),
         "ERROR: DisconnectInputs() : prevout.n out of range\n"},
    };
    for (const DisconnectCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CLogTail tail;
        EXPECT_FALSE(DisconnectInputs(c.tx, txdb));
        EXPECT_EQ(tail.Text(), c.pszMessage);
    }
}

// Looks up a transaction by out-point and checks what the output arguments hold after a failure.
TEST_F(FetchInputsTest, ReadByOutPoint)
{
    CTxDB txdb("r");
    CTransaction tx;
    CTxIndexEntry txindex;
    EXPECT_TRUE(ReadFromDisk(tx, txdb, COutPoint(hashStored, 2), txindex));
    EXPECT_EQ(tx, txStored);
    EXPECT_EQ(txindex.pos, posStored);

    EXPECT_FALSE(ReadFromDisk(tx, txdb, COutPoint(hashStored, 3), txindex));
    // The transaction held txStored from the read before, so the empty lists show that a failed
    // read clears it.
    EXPECT_TRUE(tx.vin.empty());
    EXPECT_TRUE(tx.vout.empty());
    EXPECT_FALSE(ReadFromDisk(tx, txdb, COutPoint(TestHash(0x34), 0), txindex));
    // Likewise the entry had a real position until now; an id without an index entry leaves it
    // null.
    EXPECT_TRUE(txindex.pos.IsNull());
}

}  // namespace
