/*
 * Checks how a wallet transaction is split into history rows, and what status, order key and id
 * text the rows get, on the chain that HistoryWalletTest sets up. A case adds a transaction at a
 * chosen place: a block height, InPool or Nowhere. RowsOf splits it with fromWalletTx, refreshes
 * the rows and renders them through Expect, which also builds the expected strings. A new row
 * reports that its status is due, so the order is split, refresh, compare. The splitting and
 * refreshing run with cs_main and cs_wallet held, taken in that order.
 */
#include "qt/transactionrecord.h"

#include "test/qt/historyfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The kind itself is the array index, so the names must stand in enumerator order. A change to the
// enum needs the same change here: a shifted entry would mislabel rows, and a value beyond the
// seventh would read outside the array.
const char* KindName(TransactionRow::Kind kind)
{
    static const char* const names[] = {"Unclassified",      "Minted",           "PaidToAddress", "PaidToOther",
                                        "ReceivedOnAddress", "ReceivedFromOther", "PaidToSelf"};
    return names[kind];
}

// Indexed like KindName, without a range check, so the ten entries must follow the order of
// TransactionRowStatus::State.
const char* StateName(TransactionRowStatus::State state)
{
    static const char* const names[] = {"Settled", "OpenByTime", "OpenByHeight", "Unbroadcast", "Pending",
                                        "Settling", "InConflict", "Maturing", "MaturingUnseen", "Orphaned"};
    return names[state];
}

// "<kind> <address> <debit> <credit> #<part>: <state> depth=<d> open=<o>
// mature-in=<m> counts=<0/1>"
std::string Expect(const char* pszKind, const std::string& strAddress, int64_t nDebit, int64_t nCredit, int nPart,
                   const char* pszState, int64_t nDepth, int64_t nOpen = 0, int nToMaturity = 0, bool fCounts = true)
{
    // Expected rows and rows read from the wallet both pass through here, so one string comparison
    // covers all the fields and a mismatch prints the whole row. The defaults describe a row that
    // is neither open nor maturing and counts toward the balance, so a case spells out just its
    // departures from that.
    return std::string(pszKind) + " " + strAddress + " " + std::to_string(nDebit) + " " + std::to_string(nCredit) +
           " #" + std::to_string(nPart) + ": " + pszState + " depth=" + std::to_string(nDepth) +
           " open=" + std::to_string(nOpen) + " mature-in=" + std::to_string(nToMaturity) +
           " counts=" + (fCounts ? "1" : "0");
}

class TransactionRowTest : public HistoryWalletTest
{
protected:
    // The listed rows of the wallet transaction, refreshed, described.
    std::vector<std::string> RowsOf(const uint256& hash)
    {
        // One lock scope covers the lookup, the split and the refresh, so neither the map entry
        // nor the best height can change between them.
        LOCK2(cs_main, pwallet->cs_wallet);
        // at() throws for a hash the wallet does not hold, so a wrong hash fails the test, where
        // operator[] would quietly add an empty entry.
        const CWalletTx& wtx = pwallet->mapWallet.at(hash);
        std::vector<std::string> v;
        // Listing is decided apart from splitting. The marker string keeps an unlisted transaction
        // distinct from a listed one that gives no rows, which would return an empty vector.
        if (!TransactionRow::showTransaction(wtx))
            return {"not listed"};
        for (TransactionRow& row : TransactionRow::fromWalletTx(*pwallet, wtx)) {
            EXPECT_EQ(row.hash, hash);
            EXPECT_EQ(row.time, int64_t(wtx.GetEffectiveTime()));
            // Asked on both sides of the refresh: due before it, and no longer due after it while
            // the tip stays where it is.
            EXPECT_TRUE(row.statusNeedsRefresh()) << "a new row is due at once";
            row.refreshStatus(wtx);
            EXPECT_EQ(row.status.refreshHeight, nTipHeight);
            EXPECT_FALSE(row.statusNeedsRefresh());
            // Addresses come from the fixture's keys, so the known ones are swapped for fixed
            // names. Other text, such as "Alice" from the attributes, passes through unchanged.
            std::string strAddress = row.address;
            if (strAddress == AddressOf(keyMine))
                strAddress = "mine";
            else if (strAddress == AddressOf(keySavings))
                strAddress = "savings";
            else if (strAddress == AddressOf(keyOther))
                strAddress = "other";
            v.push_back(Expect(KindName(row.kind), strAddress, row.debit, row.credit, row.partIndex,
                               StateName(row.status.state), row.status.depth, row.status.openValue,
                               row.status.blocksToMaturity, row.status.countsTowardBalance));
        }
        return v;
    }
};

// Every kind of wallet transaction, split into rows and given its status,
// on a best chain whose tip is at height 39 (a block at height h is
// 40 - h deep; minted coins mature 30 deep).
TEST_F(TransactionRowTest, DecompositionAndStatus)
{
    const int64_t nCent = nCoin / 100;
    // The transaction is made by a callable so that it enters the wallet when its case runs.
    // Transactions of earlier cases stay there, but RowsOf looks up just the returned hash.
    struct Case {
        const char* name;
        std::function<uint256()> make;
        std::vector<std::string> rows;
    };
    // After the place, Add takes an age in seconds and a count of peer requests, where -1 means
    // that requests were not counted. A foreign output of a receipt gives no row, so the first
    // case has two outputs and one row.
    const std::vector<Case> cases = {
        {"receipt 5 deep",
         [&] { return Add(MakeTx({}, {Pay(5 * nCoin, keyMine), Pay(nCoin, keyOther)}), 35).GetHash(); },
         {Expect("ReceivedOnAddress", "mine", 0, 5 * nCoin, 0, "Settling", 5)}},
        {"receipt 10 deep",
         [&] { return Add(MakeTx({}, {Pay(5 * nCoin, keyMine)}), 30).GetHash(); },
         {Expect("ReceivedOnAddress", "mine", 0, 5 * nCoin, 0, "Settled", 10)}},
        {"receipt on two own addresses around a foreign output",
         [&] {
             // Part numbers count rows, not outputs: the savings output is the third of the
             // transaction but becomes part 1, because the foreign one is skipped.
             return Add(MakeTx({}, {Pay(2 * nCoin, keyMine), Pay(3 * nCoin, keyOther), Pay(4 * nCoin, keySavings)}),
                        30)
                 .GetHash();
         },
         {Expect("ReceivedOnAddress", "mine", 0, 2 * nCoin, 0, "Settled", 10),
          Expect("ReceivedOnAddress", "savings", 0, 4 * nCoin, 1, "Settled", 10)}},
        {"receipt of a spendable output without address",
         [&] {
             CWalletTx& wtx = Add(MakeTx({}, {PayBare(2 * nCoin, keyMine)}), 30);
             // A bare output has no address to show, so the row takes its text from this
             // attribute, which must be set before the rows are made.
             wtx.mapAttributes["from"] = "Alice";
             return wtx.GetHash();
         },
         {Expect("ReceivedFromOther", "Alice", 0, 2 * nCoin, 0, "Settled", 10)}},
        {"coin generation off the best chain",
         [&] { return Add(MakeCoinBase({Pay(31 * nCoin, keyMine)}), Nowhere).GetHash(); },
         {"not listed"}},
        {"coin generation 5 deep, two own outputs, each with its whole value",
         [&] { return Add(MakeCoinBase({Pay(20 * nCoin, keyMine), Pay(11 * nCoin, keySavings)}), 35).GetHash(); },
         {Expect("Minted", "mine", 0, 20 * nCoin, 0, "Maturing", 5, 0, 25, false),
          Expect("Minted", "savings", 0, 11 * nCoin, 1, "Maturing", 5, 0, 25, false)}},
        {"coin generation 31 deep",
         [&] { return Add(MakeCoinBase({Pay(20 * nCoin, keyMine)}), 9).GetHash(); },
         {Expect("Minted", "mine", 0, 20 * nCoin, 0, "Settled", 31)}},
        {"coin generation no peer asked for, 121 s old",
         [&] { return Add(MakeCoinBase({Pay(20 * nCoin, keyMine)}), 35, 121, 0).GetHash(); },
         {Expect("Minted", "mine", 0, 20 * nCoin, 0, "MaturingUnseen", 5, 0, 25, false)}},
        {"coinstake 5 deep, two own outputs: one row with value out less debit",
         [&] {
             // The gain is 6 + 5 - 10 = 1 coin. Listing the outputs one by one, as for a coin
             // generation, would show 11 coins as new.
             const COutPoint coin = Fund(10 * nCoin, keyMine);
             return Add(MakeCoinStake({coin}, {Pay(6 * nCoin, keyMine), Pay(5 * nCoin, keyMine)}), 35).GetHash();
         },
         {Expect("Minted", "mine", 0, nCoin, 0, "Maturing", 5, 0, 25, false)}},
        {"coinstake 31 deep: one row with the net gain",
         [&] {
             // The second output pays another own key, yet there is still one row, under the
             // address of the first output.
             const COutPoint coin = Fund(10 * nCoin, keyMine);
             return Add(MakeCoinStake({coin}, {Pay(6 * nCoin, keyMine), Pay(5 * nCoin, keySavings)}), 9).GetHash();
         },
         {Expect("Minted", "mine", 0, nCoin, 0, "Settled", 31)}},
        {"coinstake off the best chain",
         [&] {
             // Unlike a coin generation off the best chain, a coinstake there stays listed, with
             // depth -1 and no blocks left to maturity.
             const COutPoint coin = Fund(10 * nCoin, keyMine);
             return Add(MakeCoinStake({coin}, {Pay(11 * nCoin, keyMine)}), Nowhere).GetHash();
         },
         {Expect("Minted", "mine", 0, nCoin, 0, "Orphaned", -1, 0, 0, false)}},
        {"payment of three foreign outputs around change: the fee on the first",
         [&] {
             // Of the 10 coins, 3 + 2 + 4 + 0.99 = 9.99 are paid out, so the fee is 0.01 and the
             // first row shows -3.01. The 2 coins back to keyMine are change: they give no row and
             // take no part number.
             const COutPoint coin = Fund(10 * nCoin, keyMine);
             CWalletTx& wtx = Add(MakeTx({coin}, {Pay(3 * nCoin, keyOther), Pay(2 * nCoin, keyMine),
                                                  Pay(4 * nCoin, keyOther), PayScript(99 * nCent)}),
                                  35);
             wtx.mapAttributes["to"] = "Bob's script";
             return wtx.GetHash();
         },
         {Expect("PaidToAddress", "other", -(3 * nCoin + nCent), 0, 0, "Settling", 5),
          Expect("PaidToAddress", "other", -4 * nCoin, 0, 1, "Settling", 5),
          Expect("PaidToOther", "Bob's script", -99 * nCent, 0, 2, "Settling", 5)}},
        {"payment to self: change left out",
         [&] {
             Label(keySavings, "savings");
             // Change of 3.99 is taken off both sides: the debit is 10 - 3.99 = 6.01, which
             // includes the fee of 0.01, and the credit is the 6 coins to savings.
             const COutPoint coin = Fund(10 * nCoin, keyMine);
             return Add(MakeTx({coin}, {Pay(6 * nCoin, keySavings), Pay(399 * nCent, keyMine)}), 30).GetHash();
         },
         {Expect("PaidToSelf", "", -(6 * nCoin + nCent), 6 * nCoin, 0, "Settled", 10)}},
        {"own and foreign inputs together",
         [&] {
             // The second input spends an output the wallet does not know, so the payment cannot
             // be attributed. The row is Unclassified and carries the wallet's net change, -10,
             // not the 12 coins paid.
             const COutPoint coin = Fund(10 * nCoin, keyMine);
             return Add(MakeTx({coin, COutPoint(FilledHash(0xab), 0)}, {Pay(12 * nCoin, keyOther)}), 30).GetHash();
         },
         {Expect("Unclassified", "", -10 * nCoin, 0, 0, "Settled", 10)}},
        {"locked until 5 blocks above the tip",
         [&] {
             // The lock height is 39 + 5 = 44 and the open value is 44 - 39 + 1 = 6, because a
             // transaction is final only in a block above its lock height. The sequence number
             // must be below the maximum, or the lock time would have no effect. Both are set
             // before Add, since they are part of the hash.
             CTransaction tx = MakeTx({}, {Pay(nCoin, keyMine)});
             tx.nLockTime = nTipHeight + 5;
             tx.vin[0].nSequence = 0;
             return Add(tx, InPool).GetHash();
         },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "OpenByHeight", 0, 6, 0, false)}},
        {"locked until a time",
         [&] {
             // For a lock by time the open value is the time itself, not the seconds left.
             CTransaction tx = MakeTx({}, {Pay(nCoin, keyMine)});
             tx.nLockTime = nNow + 600;
             tx.vin[0].nSequence = 0;
             return Add(tx, InPool).GetHash();
         },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "OpenByTime", 0, nNow + 600, 0, false)}},
        {"lock time passed",
         [&] {
             // The lock height 38 lies below the tip at 39, so the lock no longer matters and
             // depth alone decides: 40 - 37 = 3.
             CTransaction tx = MakeTx({}, {Pay(nCoin, keyMine)});
             tx.nLockTime = nTipHeight - 1;
             tx.vin[0].nSequence = 0;
             return Add(tx, 37).GetHash();
         },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "Settling", 3)}},
        {"no peer asked, 121 s old, 3 deep",
         [&] { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), 37, 121, 0).GetHash(); },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "Unbroadcast", 3)}},
        {"requests not counted, 121 s old, 3 deep",
         [&] { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), 37, 121, -1).GetHash(); },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "Settling", 3)}},
        {"no peer asked, exactly 120 s old",
         [&] { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), 37, 120, 0).GetHash(); },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "Settling", 3)}},
        {"no peer asked, received time in the future",
         [&] { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), 37, -100000, 0).GetHash(); },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "Settling", 3)}},
        {"in the pool",
         [&] { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), InPool).GetHash(); },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "Pending", 0, 0, 0, false)}},
        {"neither in the chain nor in the pool",
         [&] { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), Nowhere).GetHash(); },
         {Expect("ReceivedOnAddress", "mine", 0, nCoin, 0, "InConflict", -1, 0, 0, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowsOf(c.make()), c.rows);
    }
}

TEST_F(TransactionRowTest, DecompositionLeavesTheValueMapAlone)
{
    // The wallet entry has no "from" attribute. Looking it up with operator[] on a map would
    // insert an empty one, and the check on mapAttributes would then fail.
    CWalletTx& wtx = Add(MakeTx({}, {PayBare(nCoin, keyMine)}), 30);
    const uint256 hash = wtx.GetHash();
    EXPECT_EQ(RowsOf(hash), std::vector<std::string>({Expect("ReceivedFromOther", "", 0, nCoin, 0, "Settled", 10)}));
    EXPECT_TRUE(wtx.mapAttributes.empty());
}

TEST_F(TransactionRowTest, OrderKeyAndRowId)
{
    struct Case {
        const char* name;
        CTransaction tx;
        int nPlace;
        std::vector<std::string> keys;
    };
    // The key fields are block height, a 1 for coin generation or else 0, time and part. Padding
    // with zeros makes text order agree with number order. A pooled transaction takes the largest
    // 32-bit signed height, so it sorts after those in blocks. The coinstake has 0 like a receipt.
    const std::vector<Case> cases = {
        {"receipt at height 35", MakeTx({}, {Pay(nCoin, keyMine)}), 35, {"0000000035-0-1700000000-000"}},
        {"coin generation at height 7, two rows",
         MakeCoinBase({Pay(nCoin, keyMine), Pay(nCoin, keySavings)}),
         7,
         {"0000000007-1-1700000000-000", "0000000007-1-1700000000-001"}},
        {"coinstake at height 35", MakeCoinStake({Fund(nCoin, keyMine)}, {Pay(2 * nCoin, keyMine)}), 35,
         {"0000000035-0-1700000000-000"}},
        {"pooled: no block", MakeTx({}, {Pay(nCoin, keyMine)}), InPool, {"2147483647-0-1700000000-000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CWalletTx& wtx = Add(c.tx, c.nPlace);
        LOCK2(cs_main, pwallet->cs_wallet);
        std::vector<std::string> keys, ids, idsExpected;
        for (TransactionRow& row : TransactionRow::fromWalletTx(*pwallet, wtx)) {
            row.refreshStatus(wtx);
            keys.push_back(row.status.orderKey);
            ids.push_back(row.txIdText());
            // The row's own id is already in the vector, hence the - 1. The fixed "-00" fits part
            // numbers of one digit, which is enough for these cases.
            idsExpected.push_back(wtx.GetHash().ToHex() + "-00" + std::to_string(ids.size() - 1));
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(ids, idsExpected);
    }

    TransactionRow row;
    row.hash.AssignHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    // A two-digit part shows that the number is padded to three digits, not merely prefixed with
    // zeros.
    row.partIndex = 12;
    EXPECT_EQ(row.txIdText(), "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff-012");
}

// The status is a snapshot: it moves only with the best height, and then
// only once refreshed.
TEST_F(TransactionRowTest, StatusFollowsTheBestHeightWhenRefreshed)
{
    const CWalletTx& wtx = Add(MakeTx({}, {Pay(nCoin, keyMine)}), 31);  // 9 deep
    LOCK2(cs_main, pwallet->cs_wallet);
    std::vector<TransactionRow> rows = TransactionRow::fromWalletTx(*pwallet, wtx);
    ASSERT_EQ(rows.size(), 1u);
    rows[0].refreshStatus(wtx);
    EXPECT_EQ(rows[0].status.state, TransactionRowStatus::Settling);
    // The new block takes the transaction from 9 to 10 deep, the depth at which Settling turns
    // into Settled.
    AppendBlock();
    EXPECT_TRUE(rows[0].statusNeedsRefresh());
    EXPECT_EQ(rows[0].status.depth, 9) << "unchanged until refreshed";
    rows[0].refreshStatus(wtx);
    EXPECT_EQ(rows[0].status.state, TransactionRowStatus::Settled);
    EXPECT_EQ(rows[0].status.depth, 10);
    // nTipHeight keeps the height the chain started with, so one appended block is the + 1.
    EXPECT_EQ(rows[0].status.refreshHeight, nTipHeight + 1);
}

}  // namespace
