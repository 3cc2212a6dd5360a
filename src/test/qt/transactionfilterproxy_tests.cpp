/*
 * Checks which rows of a transaction list pass the filter, how the row cap acts on them and what
 * the default bounds are. The fixture first fills the wallet with transactions, gives each a name
 * by its hash, and only then builds the table model and the proxy on top of it. The tests set
 * restrictions on the proxy and compare the rows left, by name or by count. The restriction cases
 * each start from a new proxy over the same model.
 */
#include "qt/transactionfilterproxy.h"

#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"
#include "test/qt/historyfixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A history of named rows of every kind that matters, each at its own time:
// the proxy's accepted rows as their sorted names.
class TransactionFilterProxyTest : public HistoryWalletTest
{
protected:
    std::unique_ptr<TransactionTableModel> model;
    std::unique_ptr<TransactionFilterProxy> proxy;
    std::map<std::string, std::string> mapNames;  // hash hex -> name

    void Name(const CWalletTx& wtx, const std::string& strName) { mapNames[wtx.GetHash().ToHex()] = strName; }

    void SetUp() override
    {
        HistoryWalletTest::SetUp();
        Label(keyOther, "ABCdef");
        Name(Add(MakeTx({}, {Pay(nCoin / 2, keySavings)}), 30, 1000), "small receipt");
        // Fund puts a transaction of its own into the wallet, and so a further row into the list.
        // It needs a name like the others, or the lookup in Accepted would throw.
        const COutPoint coin2 = Fund(2 * nCoin, keyMine);
        Name(pwallet->mapWallet.at(coin2.hash), "fund 2");
        // The outputs 1.5 + 0.5 use up the 2 coins exactly. With no fee, the payment amounts to
        // exactly 1.5, which the test of the smallest amount uses as its limit.
        Name(Add(MakeTx({coin2}, {Pay(3 * nCoin / 2, keyOther), Pay(nCoin / 2, keyMine)}), 30, 2000), "payment");
        Name(Add(MakeTx({}, {Pay(2 * nCoin, keyMine)}), Nowhere, 3000), "conflicted");
        const COutPoint coin10 = Fund(10 * nCoin, keyMine);
        Name(pwallet->mapWallet.at(coin10.hash), "fund 10");
        // The gain is 11 - 10 = 1 coin, so this row passes a limit of 1 and fails one of 1.5.
        Name(Add(MakeCoinStake({coin10}, {Pay(11 * nCoin, keyMine)}), Nowhere, 4000), "not accepted");
        Name(Add(MakeCoinBase({Pay(20 * nCoin, keyMine)}), 35, 5000), "maturing");
        Name(Add(MakeTx({}, {Pay(3 * nCoin, keyMine)}), 37, 121, 0), "unbroadcast");
        CWalletTx& wtxZero = Add(MakeTx({}, {Pay(4 * nCoin, keyMine)}), 30);
        wtxZero.nReceivedTime = 0;
        Name(wtxZero, "time 0");
        // Built after the whole history is in place, including the changed time of the last row,
        // so the model reads everything when it is constructed.
        model.reset(new TransactionTableModel(pwallet.get(), nullptr));
        proxy.reset(new TransactionFilterProxy());
        proxy->setSourceModel(model.get());
    }
    void TearDown() override
    {
        // The proxy goes before the model it reads from, and the model before the fixture that
        // holds the wallet.
        proxy.reset();
        model.reset();
        HistoryWalletTest::TearDown();
    }
    std::vector<std::string> Accepted() const
    {
        std::vector<std::string> v;
        // A row id begins with the 64 hex digits of the transaction hash, which are the key to the
        // name. at() throws for a row that was never named, so a stray row cannot pass unnoticed.
        for (int i = 0; i < proxy->rowCount(); i++)
            v.push_back(mapNames.at(
                proxy->index(i, 0).data(TransactionTableModel::RowIdRole).toString().left(64).toStdString()));
        // The order of the rows is not tested here. Sorting lets the cases list their names
        // alphabetically.
        std::sort(v.begin(), v.end());
        return v;
    }
    static QDateTime Ago(int64_t nAge) { return QDateTime::fromSecsSinceEpoch(nNow - nAge); }
};

TEST_F(TransactionFilterProxyTest, Restrictions)
{
    using P = TransactionFilterProxy;
    const std::vector<std::string> all = {"conflicted", "fund 10", "fund 2", "maturing", "not accepted",
                                          "payment", "small receipt", "time 0", "unbroadcast"};
    // Four letters of the small receipt's address, their case swapped.
    QString part = QString::fromStdString(AddressOf(keySavings)).mid(5, 4);
    // Digits have no case and stay as they are; the letters change. The search must find the
    // address all the same.
    for (QChar& c : part)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    struct Case {
        const char* name;
        std::function<void()> restrict;
        std::vector<std::string> accepted;
    };
    // The smallest amount is compared without its sign: the payment of -1.5 passes a limit of 1.5,
    // while the receipt of 0.5 fails even at 1.
    const std::vector<Case> cases = {
        {"defaults: every row, time 0 included", [] {}, all},
        {"kind mask 0", [&] { proxy->restrictTypes(0); }, {}},
        {"minted only", [&] { proxy->restrictTypes(P::kindBit(TransactionRow::Minted)); },
         {"maturing", "not accepted"}},
        {"sent or minted",
         [&] { proxy->restrictTypes(P::kindBit(TransactionRow::Minted) | P::kindBit(TransactionRow::PaidToAddress)); },
         {"maturing", "not accepted", "payment"}},
        {"at least 1 coin, either way", [&] { proxy->restrictMinAmount(nCoin); },
         {"conflicted", "fund 10", "fund 2", "maturing", "not accepted", "payment", "time 0", "unbroadcast"}},
        {"at least 1.5 coin: the payment's amount itself", [&] { proxy->restrictMinAmount(3 * nCoin / 2); },
         {"conflicted", "fund 10", "fund 2", "maturing", "payment", "time 0", "unbroadcast"}},
        {"label text in another case", [&] { proxy->restrictAddressPrefix("abc"); }, {"payment"}},
        {"label text inside, not at the start", [&] { proxy->restrictAddressPrefix("CDE"); }, {"payment"}},
        {"address text in mixed case", [&] { proxy->restrictAddressPrefix(part); }, {"small receipt"}},
        {"dates, both bounds inclusive", [&] { proxy->restrictDates(Ago(2000), Ago(1000)); },
         {"payment", "small receipt"}},
        {"dates just inside the bounds", [&] { proxy->restrictDates(Ago(1999), Ago(1001)); }, {}},
        {"bounds a millisecond off the rows' times",
         [&] { proxy->restrictDates(Ago(2000).addMSecs(1), Ago(1000).addMSecs(-1)); }, {}},
        {"inactive rows hidden", [&] { proxy->showInactiveRows(false); },
         {"fund 10", "fund 2", "maturing", "payment", "small receipt", "time 0", "unbroadcast"}},
        {"all restrictions together",
         [&] {
             // Each restriction removes something of its own: the conflicted row is inactive, the
             // payment and the minted rows are of other kinds, the row at time 0 lies before the
             // dates, and the small receipt is under one coin.
             proxy->showInactiveRows(false);
             proxy->restrictTypes(P::kindBit(TransactionRow::ReceivedOnAddress));
             proxy->restrictDates(Ago(5000), Ago(0));
             proxy->restrictMinAmount(nCoin);
         },
         {"fund 10", "fund 2", "unbroadcast"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restrictions stay on a proxy until they are changed, so each case gets a new one with
        // the defaults.
        proxy.reset(new TransactionFilterProxy());
        proxy->setSourceModel(model.get());
        c.restrict();
        EXPECT_EQ(Accepted(), c.accepted);
    }
}

// The cap limits the count only, and at once.
TEST_F(TransactionFilterProxyTest, RowCap)
{
    proxy->restrictTypes(TransactionFilterProxy::kindBit(TransactionRow::Minted) |
                         TransactionFilterProxy::kindBit(TransactionRow::PaidToAddress));
    // The three are the two minted rows and the payment.
    ASSERT_EQ(proxy->rowCount(), 3);
    proxy->capRows(5);
    EXPECT_EQ(proxy->rowCount(), 3);
    proxy->capRows(2);
    EXPECT_EQ(proxy->rowCount(), 2);
    // The edit role makes the amounts compare as numbers. In descending order they are 20, 1 and
    // -1.5, so the cap of 2 cuts off the payment.
    proxy->setSortRole(Qt::EditRole);
    proxy->sort(TransactionTableModel::AmountColumn, Qt::DescendingOrder);
    EXPECT_EQ(proxy->index(0, 0).data(TransactionTableModel::NetAmountRole).toLongLong(), 20 * nCoin);
    EXPECT_EQ(proxy->index(1, 0).data(TransactionTableModel::NetAmountRole).toLongLong(), nCoin);
    proxy->capRows(0);
    EXPECT_EQ(proxy->rowCount(), 0);
    // A negative cap lifts the limit, whereas 0 lets no row through.
    proxy->capRows(-1);
    EXPECT_EQ(proxy->rowCount(), 3);
}

TEST_F(TransactionFilterProxyTest, DefaultBounds)
{
    // The bounds are inclusive, so a row at time 0 passes by default.
    EXPECT_EQ(TransactionFilterProxy::EarliestDate.toSecsSinceEpoch(), 0);
    // The largest number that fits into 32 unsigned bits, 2^32 - 1.
    EXPECT_EQ(TransactionFilterProxy::LatestDate.toSecsSinceEpoch(), 4294967295LL);
    EXPECT_EQ(TransactionFilterProxy::AllKinds, 0xFFFFFFFFu);
    // 64 is 1 << 6, a single bit in the mask, so that several kinds can be joined with |.
    EXPECT_EQ(TransactionFilterProxy::kindBit(TransactionRow::PaidToSelf), 64u);
}

}  // namespace
