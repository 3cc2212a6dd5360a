/*
 * Checks the history view from its date arithmetic up to the windows it opens. A plain test covers
 * the mapping from a date choice to a range. The others share a fixture that fills a wallet with
 * six known rows, puts a wallet model over it and attaches a view. They drive the view through its
 * child widgets and compare what the table's proxy model then shows, identifying rows by
 * whole-coin amounts. Tests that open a dialog install a modal answer first, because the handler
 * has to act while the view's call is still running.
 */
#include "qt/transactionview.h"

#include "qt/addresstablemodel.h"
#include "qt/editaddressdialog.h"
#include "qt/transactiondescdialog.h"
#include "qt/transactionfilterproxy.h"
#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"
#include "common/uisignals.h"
#include "test/qt/historyfixture.h"
#include "test/qt/modalanswer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The choices' date ranges for chosen days (the tests run with TZ=UTC, and
// a day starts at 00:00 local time).
TEST(TransactionViewDatesTest, DateChoicesForAChosenDay)
{
    const QDateTime earliest = TransactionFilterProxy::EarliestDate, latest = TransactionFilterProxy::LatestDate;
    auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
    // The days sit on edges. Sunday 3 January 2027 belongs to the week that began on Monday 28
    // December 2026, so weeks start on Monday and may cross a year. On 31 March 2024, last month
    // starts on 1 February although February has no 31st. Last month is also the one choice here
    // with an upper bound of its own, the first midnight of the current month.
    const struct {
        const char* name;
        QDate today;
        int choice;
        QDateTime from, to;
    } cases[] = {
        {"all", QDate(2026, 12, 28), TransactionView::All, earliest, latest},
        {"today", QDate(2026, 12, 28), TransactionView::Today, at(2026, 12, 28), latest},
        {"this week on a Monday", QDate(2026, 12, 28), TransactionView::ThisWeek, at(2026, 12, 28), latest},
        {"this week on a Sunday", QDate(2027, 1, 3), TransactionView::ThisWeek, at(2026, 12, 28), latest},
        {"this week on a Wednesday", QDate(2026, 3, 4), TransactionView::ThisWeek, at(2026, 3, 2), latest},
        {"this month", QDate(2026, 12, 28), TransactionView::ThisMonth, at(2026, 12, 1), latest},
        {"last month in January", QDate(2027, 1, 15), TransactionView::LastMonth, at(2026, 12, 1), at(2027, 1, 1)},
        {"last month in March", QDate(2024, 3, 31), TransactionView::LastMonth, at(2024, 2, 1), at(2024, 3, 1)},
        {"this year", QDate(2026, 12, 28), TransactionView::ThisYear, at(2026, 1, 1), latest},
    };
    for (const auto& c : cases) {
        QDateTime from, to;
        // A refused choice ends the test here, since the two dates would still be invalid and the
        // comparisons below would say nothing.
        ASSERT_TRUE(TransactionView::datesOfChoice(c.choice, c.today, &from, &to)) << c.name;
        EXPECT_EQ(from, c.from) << c.name;
        EXPECT_EQ(to, c.to) << c.name;
    }
    // Range takes its days from the user, so no dates can be derived for it, and 7 is refused
    // likewise. Presetting both values lets the last check prove that a refused call leaves the
    // end date untouched.
    QDateTime from = earliest, to = earliest;
    EXPECT_FALSE(TransactionView::datesOfChoice(TransactionView::Range, QDate(2026, 1, 1), &from, &to));
    EXPECT_FALSE(TransactionView::datesOfChoice(7, QDate(2026, 1, 1), &from, &to));
    EXPECT_EQ(to, earliest);
}

// A wallet model over the history fixture's wallet, and the view on it.
// The wallet's rows, received times around 14 November 2023 (nNow is
// 22:13:20 UTC that day):
//   received 5 on keyMine ("mine" in the book) at nNow
//   paid 2 to keyOther (not in the book) at nNow - 1 hour
//   received 1 on keySavings at 00:00:00 of 15 November
//   received 3 on keySavings at 23:59:59 of 13 November
//   a coin generation of 7 to keyMine at nNow - 2 hours
//   received 10 on keyMine 30 days before nNow (the coin the payment spends)
class TransactionViewTest : public HistoryWalletTest
{
protected:
    // The view works on the model and the model on the fixture's wallet, so they are built in that
    // order and released in reverse, before the base class tears down the wallet.
    std::unique_ptr<WalletModel> walletModel;
    std::unique_ptr<TransactionView> view;
    uint256 hashPaid, hashMined;

    void SetUp() override
    {
        // The base class provides the wallet and keys used below. All rows are added before the
        // model is built over the wallet, so none needs the explicit update that EditLabel sends
        // for its late transaction.
        HistoryWalletTest::SetUp();
        Label(keyMine, "mine");
        const int64_t nMidnight = 1700006400;  // 2023-11-15 00:00:00 UTC
        Add(MakeTx({}, {Pay(5 * nCoin, keyMine)}), 30, 0);
        // This coin gets its received time by hand, as the call passes no age. The payment below
        // spends it, so it has to exist first.
        const COutPoint coin = Fund(10 * nCoin, keyMine);
        {
            // The wallet map is changed under its lock, and the inner block releases the lock
            // before further transactions are added. Indexing the map would create an empty entry
            // for an unknown hash, so the coin must already be in it.
            LOCK(pwallet->cs_wallet);
            pwallet->mapWallet[coin.hash].nReceivedTime = uint32_t(nNow - 30 * 86400);
        }
        // Of the 10 coins, 2 go to keyOther and 8 less 1000000 units return to keySavings, which
        // leaves a fee of 1000000 units, or 0.01. The row's net amount is therefore -2.01, and the
        // change gets no row of its own.
        hashPaid = Add(MakeTx({coin}, {Pay(2 * nCoin, keyOther), Pay(8 * nCoin - 1000000, keySavings)}), 31, 3600)
                       .GetHash();
        // The last argument is an age in seconds before nNow. Midnight is 6400 seconds after nNow,
        // so the age is -6400 and the row lies in the future of nNow. The next row has the age
        // 80001, which is one second before 14 November begins.
        Add(MakeTx({}, {Pay(1 * nCoin, keySavings)}), 32, nNow - nMidnight);
        Add(MakeTx({}, {Pay(3 * nCoin, keySavings)}), 33, nNow - (nMidnight - 86400 - 1));
        hashMined = Add(MakeCoinBase({Pay(7 * nCoin, keyMine)}), 2, 7200).GetHash();
        walletModel.reset(new WalletModel(pwallet.get(), nullptr));
        view.reset(new TransactionView);
        view->attachModel(walletModel.get());
    }
    void TearDown() override
    {
        // Explicit resets are needed because the members would otherwise outlive the base class's
        // TearDown, which runs before the destructor.
        view.reset();
        walletModel.reset();
        HistoryWalletTest::TearDown();
    }

    QTableView* Table() const { return view->findChild<QTableView*>(); }
    // The net amounts (whole coins, rounded down) of the shown rows, as a set.
    std::multiset<int64_t> Shown() const
    {
        // Integer division cuts toward zero, so the payment's -2.01 counts as -2. A multiset
        // ignores the table's sort order but still notices a row shown twice.
        std::multiset<int64_t> shown;
        QAbstractItemModel* proxy = Table()->model();
        for (int row = 0; row < proxy->rowCount(); row++)
            shown.insert(proxy->index(row, 0).data(TransactionTableModel::NetAmountRole).toLongLong() / nCoin);
        return shown;
    }
    // Takes the first match, which is unambiguous because the fixture's whole-coin amounts all
    // differ. Without a match the failure is recorded and the previous selection stays.
    void SelectRowOf(int64_t nCoins)
    {
        QAbstractItemModel* proxy = Table()->model();
        for (int row = 0; row < proxy->rowCount(); row++) {
            if (proxy->index(row, 0).data(TransactionTableModel::NetAmountRole).toLongLong() / nCoin == nCoins) {
                Table()->selectRow(row);
                return;
            }
        }
        ADD_FAILURE() << "no row of " << nCoins;
    }
    // The index follows the order of the view's child objects: 0 is the date choice and 1 the type
    // choice. Adding a combo box before them would shift these numbers.
    QComboBox* Combo(int n) const { return view->findChildren<QComboBox*>().at(n); }
    QLineEdit* Edit(const char* placeholder) const
    {
        for (QLineEdit* edit : view->findChildren<QLineEdit*>())
            if (edit->placeholderText() == placeholder)
                return edit;
        ADD_FAILURE() << placeholder;
        return nullptr;
    }
    void Choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        // A fatal assertion leaves just this helper; the calling test goes on with the old choice.
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated when a user picks an entry, not when code sets the index, so the
        // signal is sent by hand. The index is set first so that a slot reading the combo box sees
        // the new choice.
        emit combo->activated(index);
    }
};

// Tries one filter at a time and puts each back to its neutral state before the next, so that
// every expected set comes from a single filter.
TEST_F(TransactionViewTest, FiltersByDateTypeSearchAndAmount)
{
    const std::multiset<int64_t> all = {5, -2, 1, 3, 7, 10};
    EXPECT_EQ(Shown(), all);
    QComboBox* dates = Combo(0);
    QComboBox* types = Combo(1);
    QFrame* rangeRow = nullptr;
    const QList<QDateTimeEdit*> edits = view->findChildren<QDateTimeEdit*>();
    ASSERT_EQ(edits.size(), 2);
    rangeRow = qobject_cast<QFrame*>(edits[0]->parentWidget());
    ASSERT_NE(rangeRow, nullptr);
    // A child counts as visible only when its window is shown too. Without this call the check for
    // a hidden row would pass whatever the view did.
    view->show();
    EXPECT_FALSE(rangeRow->isVisible());

    // One day, 14 November: its rows and the one at midnight after it.
    Choose(dates, "Range...");
    EXPECT_TRUE(rangeRow->isVisible());
    edits[0]->setDate(QDate(2023, 11, 14));
    edits[1]->setDate(QDate(2023, 11, 14));
    EXPECT_EQ(Shown(), std::multiset<int64_t>({5, -2, 1, 7}));
    // The range now ends at 00:00 of the 14th. The 3 received at 23:59:59 is the one row inside:
    // the 10 is a month older and the rest come later on the 14th or after.
    edits[0]->setDate(QDate(2023, 11, 13));
    edits[1]->setDate(QDate(2023, 11, 13));
    EXPECT_EQ(Shown(), std::multiset<int64_t>({3}));
    // Another choice hides the row and keeps its dates for the next time.
    Choose(dates, "All");
    EXPECT_FALSE(rangeRow->isVisible());
    EXPECT_EQ(Shown(), all);
    Choose(dates, "Range...");
    EXPECT_EQ(Shown(), std::multiset<int64_t>({3}));
    // Today is long after 2023.
    Choose(dates, "This year");
    EXPECT_EQ(Shown(), std::multiset<int64_t>());
    Choose(dates, "All");

    const struct {
        const char* type;
        std::multiset<int64_t> shown;
    } kinds[] = {
        {"Received with", {5, 1, 3, 10}}, {"Sent to", {-2}}, {"Mined", {7}}, {"To yourself", {}}, {"All", all},
    };
    // The closing "All" entry also resets the type filter for the searches that follow.
    for (const auto& k : kinds) {
        Choose(types, k.type);
        EXPECT_EQ(Shown(), k.shown) << k.type;
    }

    QLineEdit* search = Edit("Enter address or label to search");
    QTest::keyClicks(search, "MIN");
    EXPECT_EQ(Shown(), std::multiset<int64_t>({5, 7, 10})) << "the label, any case";
    search->clear();
    // Twelve leading characters suffice, as the search accepts part of an address. This finds the
    // payment although keyOther has no label.
    QTest::keyClicks(search, QString::fromStdString(AddressOf(keyOther)).left(12));
    EXPECT_EQ(Shown(), std::multiset<int64_t>({-2}));
    search->clear();
    EXPECT_EQ(Shown(), all);

    QLineEdit* minimum = Edit("Min amount");
    // Drops the 1 and the payment, whose 2.01 is below 2.5 even without its sign.
    QTest::keyClicks(minimum, "2.5");
    EXPECT_EQ(Shown(), std::multiset<int64_t>({5, 3, 7, 10}));
    minimum->clear();
    EXPECT_EQ(Shown(), all) << "an empty field lets every amount pass";
}

// Under a decimal-comma locale the minimum field still takes only a point:
// a comma or a group separator, which the amount parser refuses, cannot be
// typed, so no amount is silently read as 0.
TEST_F(TransactionViewTest, MinimumAmountTakesAPointInAnyLocale)
{
    const QLocale saved;
    // The default locale has to change before the view is constructed, which is why this test
    // builds its own instead of using the fixture's.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TransactionView german;
    german.attachModel(walletModel.get());
    QLineEdit* minimum = nullptr;
    for (QLineEdit* edit : german.findChildren<QLineEdit*>())
        if (edit->placeholderText() == "Min amount")
            minimum = edit;
    ASSERT_NE(minimum, nullptr);
    QAbstractItemModel* proxy = german.findChild<QTableView*>()->model();
    // Refused characters are skipped and typing goes on: "4,5" becomes 45, more than the largest
    // row of 10, so no row is left. In the last case the ninth decimal is refused. Its minimum of
    // one unit still keeps all six rows, including the negative payment, so amounts are compared
    // without their sign.
    const struct {
        const char* typed;
        const char* text;
        int rows;
    } cases[] = {
        {"4.5", "4.5", 3},
        {"4,5", "45", 0},
        {"1,500", "1500", 0},
        {"4e1", "41", 0},
        {"0.000000011", "0.00000001", 6},
    };
    for (const auto& c : cases) {
        minimum->clear();
        QTest::keyClicks(minimum, c.typed);
        EXPECT_EQ(minimum->text().toStdString(), c.text) << c.typed;
        EXPECT_EQ(proxy->rowCount(), c.rows) << c.typed;
    }
    // The default locale is shared by the whole process, so later tests would inherit the German
    // one.
    QLocale::setDefault(saved);
}

// "Edit label" opens the editor on the address book's entry, or for a new
// sending entry with the address filled in; a row without address opens
// nothing.
TEST_F(TransactionViewTest, EditLabel)
{
    AddressTableModel* book = walletModel->addressBookModel();
    view->show();
    {
        SelectRowOf(-2);
        QString title, address;
        // The dialog runs inside editLabel, so the answer must exist before that call. The handler
        // ignores other dialogs, copies what it needs into the locals and presses OK; the checks
        // can then run after the dialog has closed.
        CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
            if (!qobject_cast<EditAddressDialog*>(dialog))
                return;
            title = dialog->windowTitle();
            address = dialog->findChild<QLineEdit*>("addressEdit")->text();
            dialog->findChild<QLineEdit*>("labelEdit")->setText("shop");
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        view->editLabel();
        EXPECT_EQ(title, "New sending address");
        EXPECT_EQ(address.toStdString(), AddressOf(keyOther));
        EXPECT_EQ(book->labelOf(address), "shop");
    }
    QCoreApplication::processEvents();
    {
        SelectRowOf(5);
        QString title, label;
        CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
            if (!qobject_cast<EditAddressDialog*>(dialog))
                return;
            title = dialog->windowTitle();
            label = dialog->findChild<QLineEdit*>("labelEdit")->text();
            dialog->findChild<QLineEdit*>("labelEdit")->setText("my own");
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        view->editLabel();
        EXPECT_EQ(title, "Edit receiving address");
        EXPECT_EQ(label, "mine");
        EXPECT_EQ(book->labelOf(QString::fromStdString(AddressOf(keyMine))), "my own");
    }
    QCoreApplication::processEvents();
    {
        // Depends on the first block, which saved this address as "shop". The same row therefore
        // now opens an existing sending entry instead of a new one.
        SelectRowOf(-2);
        QString title;
        CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
            if (!qobject_cast<EditAddressDialog*>(dialog))
                return;
            title = dialog->windowTitle();
            dialog->reject();
        });
        view->editLabel();
        EXPECT_EQ(title, "Edit sending address");
    }
    {
        // A coin received on a bare multisig script has no address.
        const uint256 hash = Add(MakeTx({}, {PayBare(4 * nCoin, keyMine)}), 34).GetHash();
        // The model already exists at this point, so it has to be told about the new transaction
        // before its row can be selected.
        walletModel->historyModel()->updateTransaction(QString::fromStdString(hash.ToHex()), CT_NEW);
        SelectRowOf(4);
        bool opened = false;
        CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
            opened = true;
            dialog->reject();
        });
        view->editLabel();
        // With nothing selected, editing must do nothing as well. The events are processed before
        // the check so that a dialog opened with a delay would still be caught.
        Table()->clearSelection();
        view->editLabel();
        QCoreApplication::processEvents();
        EXPECT_FALSE(opened);
    }
}

// The details dialog shows each kind of row's document as formatted,
// read-only text; an index without details gives an empty pane.
TEST_F(TransactionViewTest, DetailsDialogOnEachRowKind)
{
    view->show();
    QAbstractItemModel* proxy = Table()->model();
    std::set<int> kinds;
    for (int row = 0; row < proxy->rowCount(); row++) {
        const QModelIndex index = proxy->index(row, 0);
        kinds.insert(index.data(TransactionTableModel::KindRole).toInt());
        const QString html = index.data(TransactionTableModel::DetailsHtmlRole).toString();
        ASSERT_FALSE(html.isEmpty());
        Table()->selectRow(row);
        QString shown;
        bool readOnly = false;
        CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
            if (!qobject_cast<TransactionDescDialog*>(dialog))
                return;
            EXPECT_EQ(dialog->windowTitle(), "Transaction details");
            // The dialog is a window of its own, not a child of the view.
            EXPECT_EQ(dialog->parent(), nullptr);
            auto* text = dialog->findChild<QTextEdit*>("detailText");
            shown = text->toPlainText();
            readOnly = text->isReadOnly();
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close)->click();
        });
        view->showDetails();
        // Passing the same HTML through a second text widget gives the expected plain text, so the
        // comparison doesn't depend on how Qt lays out markup.
        QTextEdit reference;
        reference.setHtml(html);
        EXPECT_EQ(shown, reference.toPlainText()) << row;
        EXPECT_FALSE(shown.contains("<b>")) << "rendered, not shown as markup";
        EXPECT_TRUE(readOnly);
    }
    // Guards the loop itself: the fixture's rows must really have covered receiving, paying and
    // minting.
    EXPECT_EQ(kinds, std::set<int>({TransactionRow::ReceivedOnAddress, TransactionRow::PaidToAddress,
                                    TransactionRow::Minted}));

    // The braces matter: with parentheses this line would declare a function instead of creating a
    // dialog.
    TransactionDescDialog empty{QModelIndex()};
    EXPECT_EQ(empty.findChild<QTextEdit*>("detailText")->toPlainText(), "");
}

// The date column holds the dates uncut in the table's font.
TEST_F(TransactionViewTest, DateColumnHoldsTheDatesUncut)
{
    view->resize(900, 400);
    view->show();
    QHeaderView* header = Table()->horizontalHeader();
    // At least 120, and as wide as the widest of the rows' dates needs.
    const int nDateWidth = header->sectionSize(TransactionTableModel::DateColumn);
    EXPECT_GE(nDateWidth, 120);
    ASSERT_GT(Table()->model()->rowCount(), 0);
    // QTableView makes the size hint protected while its base class leaves it public, hence the
    // base pointer.
    const QAbstractItemView* table = Table();
    EXPECT_GE(nDateWidth, table->sizeHintForColumn(TransactionTableModel::DateColumn));
    view->hide();
}

// The export writes the filtered rows in the table's order.
TEST_F(TransactionViewTest, ExportWritesTheFilteredRows)
{
    Choose(Combo(1), "Sent to");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("history.csv");
    {
        CModalAnswer answer({QMessageBox::Abort}, [&](QDialog* dialog) {
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            if (!fileDialog)
                return;
            EXPECT_EQ(fileDialog->windowTitle(), "Export Transaction Data");
            // This is the name field of Qt's own file dialog; a native platform dialog would have
            // no such child.
            fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText(file);
            // Called through the QDialog pointer because QFileDialog declares accept as protected.
            dialog->accept();
        });
        view->exportClicked();
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The payment an hour before nNow; its amount includes the fee.
        EXPECT_EQ(QString::fromUtf8(written.readAll()),
                  "\"Confirmed\",\"Date\",\"Type\",\"Label\",\"Address\",\"Amount\",\"ID\"\n"
                  "\"true\",\"2023-11-14T21:13:20.000\",\"Sent to\",\"\",\"" +
                      QString::fromStdString(AddressOf(keyOther)) + "\",\"-2.01\",\"" +
                      QString::fromStdString(hashPaid.ToHex()) + "-000\"\n");
        // A successful export shows no message box. The block ends here so that this answer is
        // gone before the next one is installed.
        EXPECT_TRUE(answer.boxes.empty());
    }

    // A file that cannot be written.
    CModalAnswer failing({QMessageBox::Abort}, [&](QDialog* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        if (!fileDialog)
            return;
        // The subdirectory "missing" is never created, so opening the file for writing fails. The
        // Abort answer then closes the error box, whose title and text are recorded for the checks
        // below.
        fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("missing/history.csv"));
        dialog->accept();
    });
    view->exportClicked();
    ASSERT_EQ(failing.boxes.size(), 1u);
    EXPECT_EQ(failing.boxes[0].title, "Error exporting");
    EXPECT_EQ(failing.boxes[0].text, "Could not write to file " + dir.filePath("missing/history.csv") + ".");
}

}  // namespace
