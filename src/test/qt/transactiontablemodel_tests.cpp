/*
 * Drives TransactionTableModel the way a view and the wallet do: it reads cells by role, sends
 * transaction notifications and polls for new blocks. Tests put transactions into the fixture's
 * wallet first and then call MakeModel, which loads them; later changes reach the model through
 * Notify. Rows are found by id, as their position depends on the hash. Expected row lists are
 * computed afresh from the wallet with TransactionRow, so the model's cache is compared with its
 * source. The last tests cover stale statuses, a chain lock held by another thread, and display
 * options.
 */
#include "qt/transactiontablemodel.h"

#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/transactiondescdialog.h"
#include "qt/transactionrecord.h"
#include "test/heldlock.h"
#include "test/qt/historyfixture.h"
#include "test/testlog.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QPersistentModelIndex>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The icons Describe can recognise. An icon missing here is reported as unknown, so a new one in
// the model needs an entry.
const char* const iconNames[] = {
    "transaction_confirmed", "transaction_conflicted", "transaction_0", "transaction_1", "transaction_2",
    "transaction_3",         "transaction_4",          "transaction_5", "tx_mined",      "tx_output",
    "tx_input",              "tx_inout",
};

// QIcon has no comparison operator, so icons are drawn at one fixed size and compared pixel by
// pixel.
QImage ImageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// "icon <name>" for a resource icon, "rgb <r>,<g>,<b>" for a colour,
// "none" for no value.
std::string Describe(const QVariant& value)
{
    // Turns a decoration or a colour into text, so that a case table can hold icons, colours and
    // absent values in plain strings. The invalid value comes first, because a role without an
    // answer is itself an expected result.
    if (!value.isValid())
        return "none";
    if (value.type() == QVariant::Color) {
        const QColor colour = value.value<QColor>();
        // The text leaves out the alpha value, so a translucent colour has to be caught here.
        EXPECT_EQ(colour.alpha(), 255);
        return "rgb " + std::to_string(colour.red()) + "," + std::to_string(colour.green()) + "," +
               std::to_string(colour.blue());
    }
    if (value.type() == QVariant::Icon) {
        const QImage image = ImageOf(value.value<QIcon>());
        // The first match wins, so two resources with the same picture would both be reported
        // under the earlier name.
        for (const char* pszName : iconNames)
            if (image == ImageOf(QIcon(QString(":/icons/") + pszName)))
                return std::string("icon ") + pszName;
        return "icon (unknown)";
    }
    return "value " + value.toString().toStdString();
}

// Owns the model under test and finds its rows by transaction hash and part number, since a test
// cannot know beforehand where a hash will sort.
class TransactionTableModelTest : public HistoryWalletTest
{
protected:
    // Empty until a test calls MakeModel; the helpers below dereference it without a check.
    std::unique_ptr<TransactionTableModel> model;

    void TearDown() override
    {
        // The model was given a bare pointer to the wallet, so it goes before the base class takes
        // its state down. Left to the destructor, it would outlive that step.
        model.reset();
        HistoryWalletTest::TearDown();
    }
    // Called after the wallet has been filled when a test wants the initial load, or earlier when
    // it wants to watch changes arrive. Without options the model works with a null pointer.
    void MakeModel(OptionsModel* options = nullptr) { model.reset(new TransactionTableModel(pwallet.get(), options)); }

    // The model row of the transaction's row with that part index; -1 when
    // it has none.
    int RowOf(const uint256& hash, int nPart = 0) const
    {
        char szPart[8];
        // Builds the suffix that txIdText gives, so part 0 becomes "-000". The buffer has room for
        // part numbers well beyond three digits.
        std::snprintf(szPart, sizeof(szPart), "-%03d", nPart);
        const QString id = QString::fromStdString(hash.ToHex() + szPart);
        for (int i = 0; i < model->rowCount(); i++)
            if (model->index(i, 0).data(TransactionTableModel::RowIdRole).toString() == id)
                return i;
        return -1;
    }
    QVariant Data(const uint256& hash, int column, int role, int nPart = 0) const
    {
        const int row = RowOf(hash, nPart);
        // A missing row is recorded as a failure but does not stop the call, so the comparison in
        // the caller is likely to fail as well.
        EXPECT_GE(row, 0);
        return model->index(row, column).data(role);
    }
    std::string Text(const uint256& hash, int column, int role = Qt::DisplayRole) const
    {
        // Reads part 0, which is enough for cases with a single row; other parts need Data.
        return Data(hash, column, role).toString().toStdString();
    }
    // The row ids in model order.
    std::vector<std::string> RowIds() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < model->rowCount(); i++)
            v.push_back(model->index(i, 0).data(TransactionTableModel::RowIdRole).toString().toStdString());
        return v;
    }
    // Every row id the wallet's listed transactions give, in hash order.
    std::vector<std::string> ExpectedRowIds() const
    {
        // The locks last until the return, so the list shows one state of the wallet. It does not
        // go through the model, which makes it an independent answer to compare RowIds with.
        LOCK2(cs_main, pwallet->cs_wallet);
        std::vector<std::string> v;
        for (const auto& item : pwallet->mapWallet)
            if (TransactionRow::showTransaction(item.second))
                for (const TransactionRow& row : TransactionRow::fromWalletTx(*pwallet, item.second))
                    v.push_back(row.txIdText());
        return v;
    }
    void Notify(const uint256& hash, int status)
    {
        // Calls the slot directly with the hash as hex text. With the chain free the change is
        // applied before the call returns; with cs_main held elsewhere it is applied later, from
        // the event loop.
        model->updateTransaction(QString::fromStdString(hash.ToHex()), status);
    }
};

// The texts, icons and colours of every row state and kind, one row each.
TEST_F(TransactionTableModelTest, TextsIconsAndColours)
{
    const int64_t nCent = nCoin / 100;
    // The label makes payments to keyOther show "Bob", while keyMine stays unlabelled and shows
    // its address in parentheses.
    Label(keyOther, "Bob");
    const std::string strMine = "(" + AddressOf(keyMine) + ")";
    const std::string grey = "rgb 128,128,128", unlabelled = "rgb 140,140,140", red = "rgb 255,0,0";
    // Square brackets in the amount mark a row that does not count toward the balance. The status
    // text is compared with the first line of the tool tip.
    struct Case {
        const char* name;
        std::function<uint256()> make;
        std::string status, type, address, amount, statusDecoration, kindIcon;
        // Foreground of the date, address and amount columns.
        std::string dateColour, addressColour, amountColour;
    };
    // Grey text and brackets are separate matters: a maturing row has a bracketed amount but
    // normal colours, while pending, open and conflicted rows have both. Red marks a negative
    // amount unless the row is grey.
    const std::vector<Case> cases = {
        {"settled receipt",
         [&] { return Add(MakeTx({}, {Pay(5 * nCoin, keyMine)}), 30).GetHash(); },
         "Confirmed (10 confirmations)", "Received with", strMine, "5.00", "icon transaction_confirmed",
         "icon tx_input", "none", unlabelled, "none"},
        {"open until a time",
         [&] {
             CTransaction tx = MakeTx({}, {Pay(nCoin, keyMine)});
             tx.nLockTime = nNow + 600;
             tx.vin[0].nSequence = 0;
             return Add(tx, InPool).GetHash();
         },
         "Open until " + GUIUtil::formatTimestamp(nNow + 600).toStdString(), "Received with", strMine, "[1.00]",
         "rgb 64,64,255", "icon tx_input", grey, grey, grey},
        {"open for blocks",
         [&] {
             CTransaction tx = MakeTx({}, {Pay(nCoin, keyMine)});
             tx.nLockTime = nTipHeight + 5;
             tx.vin[0].nSequence = 0;
             return Add(tx, InPool).GetHash();
         },
         "Open for 6 more block(s)", "Received with", strMine, "[1.00]", "rgb 64,64,255", "icon tx_input", grey,
         grey, grey},
        {"offline payment 2 deep",
         [&] {
             // Outputs of 3 + 6.99 leave a fee of 0.01 from the 10 coins, so the row shows -3.01.
             // At 121 s without a request it is offline, but it still counts toward the balance
             // and therefore has no brackets.
             const COutPoint coin = Fund(10 * nCoin, keyMine);
             return Add(MakeTx({coin}, {Pay(3 * nCoin, keyOther), Pay(699 * nCent, keyMine)}), 38, 121, 0)
                 .GetHash();
         },
         "Offline", "Sent to", "Bob ", "-3.01", "rgb 192,192,192", "icon tx_output", "none", "none", red},
        {"pending payment",
         [&] {
             const COutPoint coin = Fund(10 * nCoin, keyMine);
             return Add(MakeTx({coin}, {Pay(3 * nCoin, keyOther), Pay(699 * nCent, keyMine)}), InPool).GetHash();
         },
         "Unconfirmed", "Sent to", "Bob ", "[-3.01]", "icon transaction_0", "icon tx_output", grey, grey, grey},
        {"settling 3 deep, to a script",
         [&] {
             // The input and the output are equal, so there is no fee and the amount is exactly
             // -2.00. A script has no address, so the "to" attribute supplies the text.
             CWalletTx& wtx = Add(MakeTx({Fund(2 * nCoin, keyMine)}, {PayScript(2 * nCoin)}), 37);
             wtx.mapAttributes["to"] = "a script";
             return wtx.GetHash();
         },
         "Confirming (3 of 10 recommended confirmations)", "Sent to", "a script", "-2.00", "icon transaction_3",
         "icon tx_output", "none", "none", red},
        {"settling 4 deep",
         [&] { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), 36).GetHash(); },
         "Confirming (4 of 10 recommended confirmations)", "Received with", strMine, "1.00", "icon transaction_4",
         "icon tx_input", "none", unlabelled, "none"},
        {"settling 7 deep, without address",
         [&] {
             // Up to 4 deep the cases show the icon numbered like the depth; 7 deep shows
             // transaction_5, the last of the series. A row without an address keeps the normal
             // address colour.
             CWalletTx& wtx = Add(MakeTx({}, {PayBare(nCoin, keyMine)}), 33);
             wtx.mapAttributes["from"] = "Alice";
             return wtx.GetHash();
         },
         "Confirming (7 of 10 recommended confirmations)", "Received from", "Alice", "1.00", "icon transaction_5",
         "icon tx_input", "none", "none", "none"},
        {"conflicted",
         [&] { return Add(MakeTx({}, {Pay(nCoin, keyMine)}), Nowhere).GetHash(); },
         "Conflicted", "Received with", strMine, "[1.00]", "icon transaction_conflicted", "icon tx_input", grey,
         grey, grey},
        {"maturing 5 deep",
         [&] { return Add(MakeCoinBase({Pay(20 * nCoin, keyMine)}), 35).GetHash(); },
         "Immature (5 confirmations, will be available after 30)", "Mined", strMine, "[20.00]", "icon transaction_1",
         "icon tx_mined", "none", unlabelled, "none"},
        {"maturing 20 deep",
         [&] { return Add(MakeCoinBase({Pay(20 * nCoin, keyMine)}), 20).GetHash(); },
         "Immature (20 confirmations, will be available after 30)", "Mined", strMine, "[20.00]",
         "icon transaction_3", "icon tx_mined", "none", unlabelled, "none"},
        {"maturing, never requested",
         [&] { return Add(MakeCoinBase({Pay(20 * nCoin, keyMine)}), 35, 121, 0).GetHash(); },
         "This block was not received by any other nodes and will probably not be accepted!", "Mined", strMine,
         "[20.00]", "icon transaction_0", "icon tx_mined", grey, grey, grey},
        {"minted, not accepted",
         [&] { return Add(MakeCoinStake({Fund(10 * nCoin, keyMine)}, {Pay(11 * nCoin, keyMine)}), Nowhere).GetHash(); },
         "Generated but not accepted", "Mined", strMine, "[1.00]", "icon transaction_0", "icon tx_mined", grey, grey,
         grey},
        {"payment to self",
         [&] {
             // The row nets its debit of -6.01 and its credit of 6, which leaves the fee, -0.01.
             return Add(MakeTx({Fund(10 * nCoin, keyMine)}, {Pay(6 * nCoin, keySavings), Pay(399 * nCent, keyMine)}),
                        30)
                 .GetHash();
         },
         "Confirmed (10 confirmations)", "Payment to yourself", "(n/a)", "-0.01", "icon transaction_confirmed",
         "icon tx_inout", "none", unlabelled, red},
        {"own and foreign inputs",
         [&] {
             // An unclassified row has an empty type text and no address, but still shows the net
             // -10.00 and the icon used for payments to self.
             return Add(MakeTx({Fund(10 * nCoin, keyMine), COutPoint(FilledHash(0xab), 0)},
                               {Pay(12 * nCoin, keyOther)}),
                        30)
                 .GetHash();
         },
         "Confirmed (10 confirmations)", "", "(n/a)", "-10.00", "icon transaction_confirmed", "icon tx_inout", "none",
         "none", red},
    };
    std::vector<uint256> hashes;
    // All transactions are in the wallet before the model exists, so this also tests that the
    // constructor loads them without a notification. The hashes stay parallel to the cases, which
    // the loop below relies on.
    for (const Case& c : cases)
        hashes.push_back(c.make());
    MakeModel();
    using M = TransactionTableModel;
    for (size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const uint256& hash = hashes[i];
        const std::string strStatus = c.status;
        EXPECT_EQ(Text(hash, M::TypeColumn), c.type);
        EXPECT_EQ(Text(hash, M::AddressColumn), c.address);
        EXPECT_EQ(Text(hash, M::AmountColumn), c.amount);
        EXPECT_EQ(Describe(Data(hash, M::StatusColumn, Qt::DecorationRole)), c.statusDecoration);
        EXPECT_EQ(Describe(Data(hash, M::AddressColumn, Qt::DecorationRole)), c.kindIcon);
        // Decorations belong to the status and address columns, and the status column has an icon
        // or colour in place of text. These two checks guard against a value leaking into the
        // wrong column.
        EXPECT_EQ(Describe(Data(hash, M::DateColumn, Qt::DecorationRole)), "none");
        EXPECT_EQ(Describe(Data(hash, M::StatusColumn, Qt::DisplayRole)), "none");
        EXPECT_EQ(Describe(Data(hash, M::DateColumn, Qt::ForegroundRole)), c.dateColour);
        EXPECT_EQ(Describe(Data(hash, M::AddressColumn, Qt::ForegroundRole)), c.addressColour);
        EXPECT_EQ(Describe(Data(hash, M::AmountColumn, Qt::ForegroundRole)), c.amountColour);
        const std::string strTooltip = Text(hash, M::DateColumn, Qt::ToolTipRole);
        // The tool tip continues with type and address on a second line. Without a line break find
        // returns npos and substr yields the whole text.
        EXPECT_EQ(strTooltip.substr(0, strTooltip.find('\n')), strStatus);
    }
}

// The tool tip, the sort values and the custom roles of a labelled payment,
// the same in every column.
TEST_F(TransactionTableModelTest, RolesOfAPayment)
{
    Label(keyOther, "Bob");
    // There is no change output, so the 7 coins left over are the fee and the net amount is the
    // full -10. Age 0 and two requests keep the payment from counting as offline.
    const CWalletTx& wtx = Add(MakeTx({Fund(10 * nCoin, keyMine)}, {Pay(3 * nCoin, keyOther)}), 30, 0, 2);
    const uint256 hash = wtx.GetHash();
    const uint256 hashPooled = Add(MakeTx({}, {Pay(nCoin, keyMine)}), InPool).GetHash();
    MakeModel();
    using M = TransactionTableModel;
    const std::string strBob = "Bob (" + AddressOf(keyOther) + ")";
    // Views may ask for a custom role on whichever column they have at hand, so the answers must
    // not depend on the column. Alignment is the exception.
    for (int column = 0; column < model->columnCount(); column++) {
        SCOPED_TRACE(column);
        // The tool tip gives label and address together, even though the address column shows just
        // "Bob " when there are no options.
        EXPECT_EQ(Text(hash, column, Qt::ToolTipRole), "Confirmed (10 confirmations)\nSent to " + strBob);
        EXPECT_EQ(Data(hash, column, M::KindRole).toInt(), int(TransactionRow::PaidToAddress));
        EXPECT_EQ(Data(hash, column, M::DateTimeRole).toDateTime(),
                  QDateTime::fromSecsSinceEpoch(wtx.GetEffectiveTime()));
        EXPECT_EQ(Text(hash, column, M::AddressTextRole), AddressOf(keyOther));
        EXPECT_EQ(Text(hash, column, M::AddressLabelRole), "Bob");
        EXPECT_EQ(Data(hash, column, M::NetAmountRole).toLongLong(), -10 * nCoin);
        EXPECT_EQ(Text(hash, column, M::RowIdRole), hash.ToHex() + "-000");
        EXPECT_TRUE(Data(hash, column, M::CountsForBalanceRole).toBool());
        EXPECT_EQ(Text(hash, column, M::AmountTextRole), "-10.00");
        EXPECT_EQ(Data(hash, column, M::StateRole).toInt(), int(TransactionRowStatus::Settled));
        // Qt's flags add up: AlignVCenter is 128, with AlignRight 2 for amounts and AlignLeft 1
        // for the other columns.
        EXPECT_EQ(Data(hash, column, Qt::TextAlignmentRole).toInt(), column == M::AmountColumn ? 130 : 129);
    }
    // EditRole supplies the sort values. Date and amount are raw numbers, because as text "10.00"
    // would sort before "5.00"; the status column gives the order key, which is padded to sort as
    // text.
    EXPECT_EQ(Text(hash, M::StatusColumn, Qt::EditRole), "0000000030-0-1700000000-000");
    EXPECT_EQ(Data(hash, M::DateColumn, Qt::EditRole).toLongLong(), wtx.GetEffectiveTime());
    EXPECT_EQ(Text(hash, M::TypeColumn, Qt::EditRole), "Sent to");
    EXPECT_EQ(Text(hash, M::AddressColumn, Qt::EditRole), strBob);
    EXPECT_EQ(Data(hash, M::AmountColumn, Qt::EditRole).toLongLong(), -10 * nCoin);
    EXPECT_EQ(Text(hash, M::DateColumn), GUIUtil::formatTimestamp(wtx.GetEffectiveTime()).toStdString());
    // A role the model does not serve must yield an invalid value. A valid one here would make
    // views draw a check box.
    EXPECT_FALSE(Data(hash, M::DateColumn, Qt::CheckStateRole).isValid());

    // The brackets belong to the displayed text; AmountTextRole leaves them out, so the plain
    // amount can be used elsewhere.
    EXPECT_EQ(Text(hashPooled, M::AmountColumn), "[1.00]");
    EXPECT_EQ(Text(hashPooled, M::AmountColumn, M::AmountTextRole), "1.00");
    EXPECT_FALSE(Data(hashPooled, M::AmountColumn, M::CountsForBalanceRole).toBool());
    EXPECT_EQ(Text(hashPooled, M::AmountColumn, Qt::ToolTipRole),
              "Unconfirmed\nReceived with (" + AddressOf(keyMine) + ")");
    // Both bounds are exclusive: the row equal to rowCount and the column equal to 5 lie just
    // outside the table.
    EXPECT_FALSE(model->index(model->rowCount(), 0).isValid());
    EXPECT_FALSE(model->index(0, 5).isValid());
}

TEST_F(TransactionTableModelTest, TimeZeroShowsNoDateButSortsAtZero)
{
    CWalletTx& wtx = Add(MakeTx({}, {Pay(nCoin, keyMine)}), 30);
    // Set before the model is made, because a row takes its time from the transaction when it is
    // created.
    wtx.nReceivedTime = 0;
    MakeModel();
    using M = TransactionTableModel;
    EXPECT_EQ(Text(wtx.GetHash(), M::DateColumn), "");
    EXPECT_EQ(Data(wtx.GetHash(), M::DateColumn, Qt::EditRole).toLongLong(), 0);
}

TEST_F(TransactionTableModelTest, HeaderData)
{
    // The wallet has no transactions here, so the headers and the column count must not depend on
    // there being rows.
    MakeModel();
    const char* const titles[] = {"", "Date", "Type", "Address", "Amount"};
    const char* const tips[] = {
        "Transaction status. Hover over this field to show number of confirmations.",
        "Date and time that the transaction was received.",
        "Type of transaction.",
        "Destination address of transaction.",
        "Amount removed from or added to balance.",
    };
    // An assertion, since the loop below indexes two arrays of five entries by column.
    ASSERT_EQ(model->columnCount(), 5);
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), titles[i]);
        EXPECT_EQ(model->headerData(i, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString(), tips[i]);
        EXPECT_EQ(model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), i == 4 ? 130 : 129);
        // Rows have no headers, and roles other than text, tool tip and alignment get an invalid
        // value.
        EXPECT_FALSE(model->headerData(i, Qt::Vertical, Qt::DisplayRole).isValid());
        EXPECT_FALSE(model->headerData(i, Qt::Horizontal, Qt::DecorationRole).isValid());
    }
    EXPECT_FALSE(model->headerData(5, Qt::Horizontal, Qt::DisplayRole).isValid());
}

// The cache follows a wallet that gains, changes and loses transactions:
// rows in hash order, inserts and removals announced where they happen,
// every notification logged, the odd ones warned about and ignored.
TEST_F(TransactionTableModelTest, IncrementalUpdates)
{
    // One row and two rows make the three expected below; the coin generation adds none while it
    // is off the best chain.
    Add(MakeTx({}, {Pay(nCoin, keyMine)}), 30);
    Add(MakeTx({}, {Pay(2 * nCoin, keyMine), Pay(3 * nCoin, keySavings)}), 31);
    const CTransaction txGenerated = MakeCoinBase({Pay(20 * nCoin, keyMine), Pay(nCoin, keySavings)});
    Add(txGenerated, Nowhere);  // not listed yet
    MakeModel();
    EXPECT_EQ(RowIds(), ExpectedRowIds());
    ASSERT_EQ(model->rowCount(), 3);

    // The spies are attached after the initial load, so they record just what the steps cause.
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    // Arguments 1 and 2 of both signals are the first and last row, inclusive, so two rows at 4
    // read "4-5". Clearing the spy keeps one step's signals out of the next.
    auto Take = [](QSignalSpy& spy) {
        std::vector<std::string> v;
        for (const QList<QVariant>& args : spy)
            v.push_back(std::to_string(args[1].toInt()) + "-" + std::to_string(args[2].toInt()));
        spy.clear();
        return v;
    };
    // One wallet change with the notification sent for it, the log lines it must leave, and
    // whether rows must appear or disappear. The notified status need not match what the model
    // does: it works out a derived status from what the wallet and the model hold.
    struct Step {
        const char* name;
        std::function<uint256()> change;
        int status;
        std::vector<std::string> log;  // the lines after "updateWallet <hash> <status>"
        bool fInserted, fRemoved;
    };
    // Filled in when the first step runs and read by later ones through the captured reference, so
    // the steps depend on their order.
    uint256 hashNew, hashLost;
    // In the log, derived status 0 goes with an insert, 1 with a change in place and 2 with a
    // removal. An update can therefore insert or remove rows when a coin generation enters or
    // leaves the best chain.
    const std::vector<Step> steps = {
        {"a new payment to the wallet",
         [&] { return hashNew = Add(MakeTx({}, {Pay(4 * nCoin, keyMine), Pay(5 * nCoin, keyMine)}), InPool).GetHash(); },
         CT_NEW, {"inWallet=1 inModel=0", "showTransaction=1 derivedStatus=0"}, true, false},
        {"the same again", [&] { return hashNew; }, CT_NEW,
         {"inWallet=1 inModel=1", "Warning: updateWallet: Got CT_NEW, but transaction is already in model"}, false,
         false},
        {"a transaction the wallet does not hold", [&] { return FilledHash(0x42); }, CT_NEW,
         {"inWallet=0 inModel=0", "Warning: updateWallet: Got CT_NEW, but transaction is not in wallet"}, false, false},
        {"a coin generation that entered the best chain",
         [&] {
             // The same transaction is added again at a new place. It was in the wallet all along,
             // so the model sees an update for something it does not list yet.
             Add(txGenerated, 35);
             return txGenerated.GetHash();
         },
         CT_UPDATED, {"inWallet=1 inModel=0", "showTransaction=1 derivedStatus=0"}, true, false},
        {"a listed transaction changed", [&] { return hashNew; }, CT_UPDATED,
         {"inWallet=1 inModel=1", "showTransaction=1 derivedStatus=1"}, false, false},
        {"the coin generation left the best chain",
         [&] {
             Add(txGenerated, Nowhere);
             return txGenerated.GetHash();
         },
         CT_UPDATED, {"inWallet=1 inModel=1", "showTransaction=0 derivedStatus=2"}, false, true},
        {"deleted, never listed", [&] { return FilledHash(0x43); }, CT_DELETED,
         {"inWallet=0 inModel=0", "Warning: updateWallet: Got CT_DELETED, but transaction is not in model"}, false,
         false},
        {"a coin generation paying only others: no rows",
         [&] { return Add(MakeCoinBase({Pay(20 * nCoin, keyOther)}), 36).GetHash(); },
         CT_NEW, {"inWallet=1 inModel=0", "showTransaction=1 derivedStatus=0"}, false, false},
        {"a listed transaction left the wallet",
         [&] {
             hashLost = hashNew;
             // The lock ends with the lambda, before the notification is sent. By then the wallet
             // no longer holds the transaction, so the model has to remove the rows by hash alone.
             LOCK(pwallet->cs_wallet);
             pwallet->mapWallet.erase(hashLost);
             return hashLost;
         },
         CT_DELETED, {"inWallet=0 inModel=1", "showTransaction=0 derivedStatus=2"}, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Kept because removed rows can no longer be found in the model afterwards; their former
        // position comes from this list.
        const std::vector<std::string> before = RowIds();
        const uint256 hash = step.change();
        // Opened after the wallet change, so that the text checked belongs to the notification.
        CLogTail log;
        Notify(hash, step.status);
        const std::string strLog = log.Text();
        // The line break at the end makes the status match as a whole number.
        EXPECT_NE(strLog.find("updateWallet " + hash.ToHex() + " " + std::to_string(step.status) + "\n"),
                  std::string::npos)
            << strLog;
        for (const std::string& strLine : step.log)
            EXPECT_NE(strLog.find(strLine), std::string::npos) << strLog;
        // Holds after ignored notifications as well, so a warning must not leave the cache
        // different from the wallet.
        EXPECT_EQ(RowIds(), ExpectedRowIds());

        // The announced ranges are where the rows came and went.
        const std::vector<std::string> after = RowIds();
        std::vector<std::string> vInserted = Take(inserted), vRemoved = Take(removed);
        if (step.fInserted) {
            const int first = RowOf(hash, 0);
            // The rows of one transaction lie next to each other, so the growth of the list is the
            // length of the announced range. With two new rows at 1 the signal must say "1-2".
            const int n = int(after.size() - before.size());
            ASSERT_GT(n, 0);
            EXPECT_EQ(vInserted, std::vector<std::string>({std::to_string(first) + "-" + std::to_string(first + n - 1)}));
            // The log gives the range found before the insert. Nothing was there, so both ends are
            // the position where the rows went in.
            EXPECT_NE(strLog.find("Index=" + std::to_string(first) + "-" + std::to_string(first)), std::string::npos);
        } else {
            EXPECT_TRUE(vInserted.empty());
        }
        if (step.fRemoved) {
            // A row id starts with the 64 hex digits of the hash, so the first match is where the
            // block of rows began.
            auto it = std::find_if(before.begin(), before.end(),
                                   [&](const std::string& id) { return id.compare(0, 64, hash.ToHex()) == 0; });
            const int first = int(it - before.begin());
            const int n = int(before.size() - after.size());
            ASSERT_GT(n, 0);
            EXPECT_EQ(vRemoved, std::vector<std::string>({std::to_string(first) + "-" + std::to_string(first + n - 1)}));
            // The log's end is exclusive while the signal's is inclusive: two rows removed at 1
            // give "Index=1-3" in the log and "1-2" in the signal.
            EXPECT_NE(strLog.find("Index=" + std::to_string(first) + "-" + std::to_string(first + n)),
                      std::string::npos);
        } else {
            EXPECT_TRUE(vRemoved.empty());
            if (!step.fInserted) {
                // Neither inserting nor removing must also mean that no row changed its place.
                EXPECT_EQ(after, before);
            }
        }
    }
}

// Indexes point at their rows: rows keep their place in memory while others
// come and go, so persistent indexes (what views keep) still read their own
// row. The sanitizer build catches a row that moved.
TEST_F(TransactionTableModelTest, IndexesSurviveInsertsAndRemovals)
{
    // Different amounts make the eight rows distinguishable, so an index that drifted to a
    // neighbour shows up in the comparison of values.
    for (int i = 0; i < 8; i++)
        Add(MakeTx({}, {Pay((i + 1) * nCoin, keyMine)}), 30);
    MakeModel();
    std::vector<QPersistentModelIndex> held;
    std::vector<QString> ids;
    std::vector<qint64> amounts;
    for (int i = 0; i < model->rowCount(); i++) {
        held.emplace_back(model->index(i, TransactionTableModel::AmountColumn));
        ids.push_back(held.back().data(TransactionTableModel::RowIdRole).toString());
        amounts.push_back(held.back().data(TransactionTableModel::NetAmountRole).toLongLong());
    }
    // Many inserts spread over the hash order shift the held rows and make the container grow
    // repeatedly. Each transaction must have a hash of its own for the count below to come out.
    for (int i = 0; i < 300; i++)
        Notify(Add(MakeTx({}, {Pay(nCoin, keyMine), Pay(nCoin, keySavings)}), InPool).GetHash(), CT_NEW);
    // Two of the original rows go, chosen away from both ends so that held indexes remain on
    // either side of each.
    for (int i : {1, 6}) {
        const uint256 hash(ids[i].left(64).toStdString());
        {
            // The inner scope releases the wallet lock before the model is notified.
            LOCK(pwallet->cs_wallet);
            pwallet->mapWallet.erase(hash);
        }
        Notify(hash, CT_DELETED);
    }
    // 8 rows at the start, 300 times 2 added and 2 removed make 606.
    ASSERT_EQ(model->rowCount(), 606);
    for (size_t i = 0; i < held.size(); i++) {
        SCOPED_TRACE(i);
        if (i == 1 || i == 6) {
            // Qt invalidates a persistent index when its row is removed; it must not slide on to
            // the next row.
            EXPECT_FALSE(held[i].isValid());
            continue;
        }
        ASSERT_TRUE(held[i].isValid());
        EXPECT_EQ(held[i].data(TransactionTableModel::RowIdRole).toString(), ids[i]);
        EXPECT_EQ(held[i].data(TransactionTableModel::NetAmountRole).toLongLong(), amounts[i]);
        // A fresh index for the same position must carry the same pointer as the held one, which
        // shows that both refer to the row at one address.
        EXPECT_EQ(model->index(held[i].row(), 0).internalPointer(), held[i].internalPointer());
    }
}

// The poll marks the status and address columns changed once per height;
// rows compute their status again when next asked for.
TEST_F(TransactionTableModelTest, ConfirmationPollAndLazyRefresh)
{
    const uint256 hash = Add(MakeTx({}, {Pay(nCoin, keyMine)}), 31).GetHash();  // 9 deep
    Add(MakeTx({}, {Pay(nCoin, keyMine)}), 30);
    MakeModel();
    using M = TransactionTableModel;
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->updateConfirmations();
    // The first poll has no earlier height to compare with, so it announces a change even though
    // no block arrived after the model was made.
    ASSERT_EQ(changed.size(), 2);
    const int last = model->rowCount() - 1;
    for (int i = 0; i < 2; i++) {
        const int column = i == 0 ? M::StatusColumn : M::AddressColumn;
        EXPECT_EQ(changed[i][0].toModelIndex(), model->index(0, column));
        EXPECT_EQ(changed[i][1].toModelIndex(), model->index(last, column));
        // An empty role list means to Qt that any role may have changed, so views read the cells
        // again in full.
        EXPECT_TRUE(changed[i][2].value<QVector<int>>().isEmpty());
    }
    changed.clear();
    model->updateConfirmations();
    EXPECT_EQ(changed.size(), 0) << "same height";

    EXPECT_EQ(Data(hash, 0, M::StateRole).toInt(), int(TransactionRowStatus::Settling));
    AppendBlock();
    // No poll comes between the new block and this read, so the read itself must notice the new
    // height and refresh the row.
    EXPECT_EQ(Data(hash, 0, M::StateRole).toInt(), int(TransactionRowStatus::Settled));
    model->updateConfirmations();
    // Reading refreshed one row, but the poll keeps its own record of the height and still
    // announces the change.
    EXPECT_EQ(changed.size(), 2);
}

// While another thread holds cs_main the GUI thread never waits for it:
// statuses stay as they were, details are none (a details dialog opened
// then fills its pane once the chain is free), and a notification is
// applied once the chain is free again.
TEST_F(TransactionTableModelTest, BusyChainNeverBlocksTheGuiThread)
{
    const uint256 hash = Add(MakeTx({}, {Pay(nCoin, keyMine)}), 31).GetHash();  // 9 deep
    MakeModel();
    using M = TransactionTableModel;
    // This first read computes the status. The row then has a value to keep while the chain is
    // busy.
    EXPECT_EQ(Data(hash, 0, M::StateRole).toInt(), int(TransactionRowStatus::Settling));
    AppendBlock();
    // Added before the lock is taken, so that nothing but the model and the dialog runs against a
    // busy chain.
    const uint256 hashNew = Add(MakeTx({}, {Pay(nCoin, keySavings)}), InPool).GetHash();

    // Another thread has to hold the lock: cs_main can be taken again by the thread that owns it,
    // so holding it here would block nothing.
    CLockHeldElsewhere holder(cs_main);

    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    // The block has made this status stale, at 10 deep it would be Settled, but the old value is
    // returned instead of waiting for the lock.
    EXPECT_EQ(model->index(0, 0).data(M::StateRole).toInt(), int(TransactionRowStatus::Settling));
    EXPECT_FALSE(model->index(0, 0).data(M::DetailsHtmlRole).isValid());
    TransactionDescDialog dialog(model->index(0, 0));
    QTextEdit* pane = dialog.findChild<QTextEdit*>("detailText");
    EXPECT_EQ(pane->toPlainText(), "");
    // Must return at once although the chain is busy; if it waited for cs_main, the test would
    // hang here, since the release comes further down.
    Notify(hashNew, CT_NEW);
    // Runs the event loop, so a postponed notification gets its chance and must still hold back.
    QTest::qWait(50);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(inserted.size(), 0);

    holder.Release();
    // wait() sees just signals that arrive while it runs. The size check covers the case where the
    // insert has already happened.
    EXPECT_TRUE(inserted.wait(1000) || inserted.size() == 1);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(Data(hash, 0, M::StateRole).toInt(), int(TransactionRowStatus::Settled));
    EXPECT_NE(Data(hash, 0, M::DetailsHtmlRole).toString().indexOf("<html>"), -1);
    // The pane is filled by the open dialog without a further call from here, so the event loop
    // must run until the text appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->toPlainText().isEmpty(); }, 5000));
}

// The options' display unit and show-addresses flag.
TEST_F(TransactionTableModelTest, FollowsTheOptions)
{
    // These two are global and would keep a value changed through the options after the test, so
    // they are restored at the end.
    const int64_t nFeeSaved = nTransactionFee, nReserveSaved = nReserveBalance;
    QCoreApplication::setOrganizationName("Quorvella");
    QCoreApplication::setApplicationName("Quorvella-qt-tests");
    // With the names set above, a default QSettings refers to the tests' own store. Emptying it
    // gives the options their defaults, which the first expectations below rely on.
    QSettings().clear();
    {
        OptionsModel options;
        Label(keyMine, "me");
        const uint256 hash = Add(MakeTx({}, {Pay(5 * nCoin, keyMine)}), 30).GetHash();
        MakeModel(&options);
        using M = TransactionTableModel;
        EXPECT_EQ(Text(hash, M::AmountColumn), "5.00");
        // With addresses hidden, the label is followed by a space and nothing else. Having a label
        // also gives the text its normal colour.
        EXPECT_EQ(Text(hash, M::AddressColumn), "me ");
        EXPECT_EQ(Describe(Data(hash, M::AddressColumn, Qt::ForegroundRole)), "none");

        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        ASSERT_TRUE(options.setData(options.index(OptionsModel::AmountUnit), 1));
        // A new unit affects the amount column alone, so exactly one range is announced.
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed[0][0].toModelIndex(), model->index(0, M::AmountColumn));
        // Unit 1 is a thousandth of the default one, so 5.00 becomes 5000.00.
        EXPECT_EQ(Text(hash, M::AmountColumn), "5000.00");
        ASSERT_TRUE(options.setData(options.index(OptionsModel::ShowAddresses), true));
        // Read again without a new model: the flag is looked up when the text is made, not kept
        // from construction.
        EXPECT_EQ(Text(hash, M::AddressColumn), "me (" + AddressOf(keyMine) + ")");
        // The model was given a pointer to the options, a local of this block, so it must go
        // before they do.
        model.reset();
    }
    // Removes what the options stored, so that a later test starts from defaults again.
    QSettings().clear();
    nTransactionFee = nFeeSaved;
    nReserveBalance = nReserveSaved;
}

}  // namespace
