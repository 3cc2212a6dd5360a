/*
 * Checks what the overview page shows, namely the balance labels, the out-of-sync notices and the
 * newest transactions, and how the list's delegate paints a single row. The fixture puts a wallet
 * on a test chain under a WalletModel and attaches the page, so a payment travels from the wallet
 * through queued notifications to the model and on to labels and list. Tests that change the
 * wallet must therefore call RunQueued before they look. The painting test needs no wallet: it
 * draws into an image and measures darkness and redness inside fixed rectangles.
 */
#include "qt/overviewpage.h"

#include "qt/norvaneunits.h"
#include "qt/optionsmodel.h"
#include "qt/transactiontablemodel.h"
#include "qt/txviewdelegate.h"
#include "qt/walletmodel.h"
#include "test/wallet/walletchain.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The name is the label's Qt object name and must match the one set in the page, because findChild
// returns null for an unknown name.
std::string LabelText(const QWidget& page, const char* name)
{
    return page.findChild<QLabel*>(name)->text().toStdString();
}

// The expected text for an amount in unit 0. It comes from the formatter itself, so checks using
// it show which amount appears; the format is pinned by literals such as "0 VORTA".
std::string Vorta(int64_t amount) { return NorvaneUnits::formatAmountLabelled(0, amount).toStdString(); }

// A wallet model with options on a chain whose wallet holds two confirmed
// coins, 5 and 1, and its overview page.
class OverviewPageTest : public WalletChainTest
{
protected:
    // Copied at construction, since building an OptionsModel on an empty store in SetUp sets both
    // globals to 0.
    const int64_t nFeeSaved = nTransactionFee, nReserveSaved = nReserveBalance;
    CTransaction txFive, txOne;
    // Each of these three is handed a raw pointer to the one above it, so they are created from
    // top to bottom and must be released from bottom to top.
    std::unique_ptr<OptionsModel> options;
    std::unique_ptr<WalletModel> walletModel;
    std::unique_ptr<OverviewPage> page;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        QCoreApplication::setOrganizationName("Quorvella");
        QCoreApplication::setApplicationName("Quorvella-qt-tests");
        QSettings().clear();
        txFive = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
        txOne = PayWallet(vBlocks[1].vtx[0], 0, 1 * nCoin);
        ASSERT_TRUE(Admit(txFive));
        ASSERT_TRUE(Admit(txOne));
        Confirm({txFive, txOne});
        options.reset(new OptionsModel);
        walletModel.reset(new WalletModel(pwallet.get(), options.get()));
        RunQueued();
        page.reset(new OverviewPage);
        page->attachModel(walletModel.get());
    }
    // Releases everything in the reverse order of SetUp. The base class comes last because the
    // wallet model was built on its pwallet.
    void TearDown() override
    {
        page.reset();
        walletModel.reset();
        options.reset();
        QSettings().clear();
        nTransactionFee = nFeeSaved;
        nReserveBalance = nReserveSaved;
        WalletChainTest::TearDown();
    }
    // Wallet changes reach the model through Qt's event queue. No event loop runs in these tests,
    // so pending events are delivered only by this call.
    static void RunQueued() { QCoreApplication::processEvents(); }

    QListView* List() const { return page->findChild<QListView*>("listTransactions"); }
    // The net amounts of the listed rows, top to bottom.
    std::vector<int64_t> Listed() const
    {
        std::vector<int64_t> amounts;
        // The view's own model is a proxy that is already sorted and cut to the newest three, so
        // its row order is the order on screen.
        QAbstractItemModel* proxy = List()->model();
        for (int row = 0; row < proxy->rowCount(); row++)
            amounts.push_back(proxy->index(row, 0).data(TransactionTableModel::NetAmountRole).toLongLong());
        return amounts;
    }
};

TEST(OverviewPageBareTest, BeforeAnyModel)
{
    OverviewPage page;
    // isVisible() is false for a child of a window that is not shown, so the visibility checks
    // need this call first.
    page.show();
    for (const char* name : {"labelBalance", "labelStake", "labelUnconfirmed", "labelImmature", "labelTotal"})
        EXPECT_EQ(LabelText(page, name), "0 VORTA") << name;
    for (const char* name : {"labelWalletStatus", "labelTransactionsStatus"}) {
        EXPECT_TRUE(page.findChild<QLabel*>(name)->isVisible()) << name;
        EXPECT_EQ(LabelText(page, name), "(out of sync)");
    }
    page.toggleStaleNotice(false);
    EXPECT_FALSE(page.findChild<QLabel*>("labelWalletStatus")->isVisible());
    EXPECT_FALSE(page.findChild<QLabel*>("labelTransactionsStatus")->isVisible());
    EXPECT_EQ(page.findChild<QListView*>("listTransactions")->minimumHeight(), 198);
    // Without a model the balances are shown in unit 0.
    page.setBalance(1, 2, 3, 0);
    EXPECT_EQ(LabelText(page, "labelTotal"), Vorta(6));
    // A null model has to be accepted; the check is simply that the call returns.
    page.attachModel(nullptr);
}

// The balances show whatever the wallet announces: the total is the plain
// sum, and the immature pair shows only for an amount other than 0.
TEST_F(OverviewPageTest, BalancesTotalAndImmatureLine)
{
    page->show();
    // The third case has a negative immature amount, so the pair must show for any value but 0,
    // not just above it; its total is 7 * nCoin - 6. The last case returns to 0 and checks that
    // the pair is hidden again.
    const struct {
        qint64 balance, stake, unconfirmed, immature;
        bool fImmatureShown;
    } cases[] = {
        {6 * nCoin, 0, 0, 0, false},
        {1, 2, 3, 4, true},
        {-5, 0, 7 * nCoin, -1, true},
        {0, 3 * nCoin, 0, 0, false},
    };
    for (const auto& c : cases) {
        // Emitted directly on the model, so the amounts need not match the wallet. The labels are
        // updated before the emit returns, which is why no RunQueued follows.
        emit walletModel->balanceChanged(c.balance, c.stake, c.unconfirmed, c.immature);
        EXPECT_EQ(LabelText(*page, "labelBalance"), Vorta(c.balance));
        EXPECT_EQ(LabelText(*page, "labelStake"), Vorta(c.stake));
        EXPECT_EQ(LabelText(*page, "labelUnconfirmed"), Vorta(c.unconfirmed));
        EXPECT_EQ(LabelText(*page, "labelImmature"), Vorta(c.immature));
        EXPECT_EQ(LabelText(*page, "labelTotal"), Vorta(c.balance + c.stake + c.unconfirmed + c.immature));
        EXPECT_EQ(page->findChild<QLabel*>("labelImmature")->isVisible(), c.fImmatureShown);
        EXPECT_EQ(page->findChild<QLabel*>("labelImmatureText")->isVisible(), c.fImmatureShown);
    }
    // Another unit writes them again.
    emit walletModel->balanceChanged(6 * nCoin, 0, 2 * nCoin, 0);
    // The page rewrites the amounts it was last told: the total becomes 6 + 2 = 8 coins, although
    // the wallet itself holds only 6.
    ASSERT_TRUE(options->setData(options->index(OptionsModel::AmountUnit), 1));
    EXPECT_EQ(LabelText(*page, "labelBalance"), "6000.00 mVANT");
    EXPECT_EQ(LabelText(*page, "labelTotal"), "8000.00 mVANT");
}

// A payment received and one sent reach the balances and the list of the
// three newest transactions once the wallet's notifications ran.
TEST_F(OverviewPageTest, FollowsAPaymentReceivedAndOneSent)
{
    EXPECT_EQ(LabelText(*page, "labelBalance"), Vorta(6 * nCoin));
    EXPECT_EQ(LabelText(*page, "labelTotal"), Vorta(6 * nCoin));
    EXPECT_EQ(Listed().size(), 2u);

    const CTransaction txTwo = PayWallet(vBlocks[2].vtx[0], 0, 2 * nCoin);
    ASSERT_TRUE(Admit(txTwo));
    RunQueued();
    // The new payment is not in a block yet, so it counts as unconfirmed and in the total, while
    // the balance stays at 6.
    EXPECT_EQ(LabelText(*page, "labelBalance"), Vorta(6 * nCoin));
    EXPECT_EQ(LabelText(*page, "labelUnconfirmed"), Vorta(2 * nCoin));
    EXPECT_EQ(LabelText(*page, "labelTotal"), Vorta(8 * nCoin));
    ASSERT_EQ(Listed().size(), 3u);

    const CTransaction txSpend = SpendFromWallet(txFive, 0, 1 * nCoin);
    ASSERT_TRUE(Admit(txSpend));
    RunQueued();
    // From the 8 coins, 1 is paid away and the fee is lost, which leaves 7 coins less the fee. How
    // the rest divides into balance and unconfirmed is taken from the model in the next two
    // checks.
    EXPECT_EQ(LabelText(*page, "labelTotal"), Vorta(7 * nCoin - BASE_FEE_UNITS));
    EXPECT_EQ(LabelText(*page, "labelBalance"), Vorta(walletModel->spendableBalance()));
    EXPECT_EQ(LabelText(*page, "labelUnconfirmed"), Vorta(walletModel->pendingBalance()));
    // Of the four transactions the three with the greatest order keys, in
    // that order (rows of equal keys in either order).
    std::vector<QString> keys;
    TransactionTableModel* history = walletModel->historyModel();
    for (int row = 0; row < history->rowCount(); row++)
        keys.push_back(history->index(row, TransactionTableModel::StatusColumn).data(Qt::EditRole).toString());
    // One row for each transaction: the two confirmed in SetUp, the payment of 2 and the spend.
    // The list shows three, so one has to drop out.
    ASSERT_EQ(keys.size(), 4u);
    std::sort(keys.begin(), keys.end(), std::greater<QString>());
    std::vector<QString> listedKeys;
    QAbstractItemModel* proxy = List()->model();
    for (int row = 0; row < proxy->rowCount(); row++)
        listedKeys.push_back(proxy->index(row, TransactionTableModel::StatusColumn).data(Qt::EditRole).toString());
    // Keys are compared rather than rows, because rows with equal keys may swap places without
    // being wrong.
    EXPECT_EQ(listedKeys, std::vector<QString>(keys.begin(), keys.begin() + 3));
    std::multiset<int64_t> listed;
    for (int64_t amount : Listed())
        listed.insert(amount);
    // The change returns to the wallet, so the net amount is the payment of 1 plus the fee, not
    // the 5 of the coin spent.
    EXPECT_EQ(listed.count(-(1 * nCoin + BASE_FEE_UNITS)), 1u) << "the payment sent is listed";
    EXPECT_EQ(listed.count(2 * nCoin), 1u) << "the payment received is listed";

    // A click names the row of the transaction table, not of the proxy.
    QSignalSpy clicked(page.get(), &OverviewPage::transactionClicked);
    // The page must be shown before the click so that the list is laid out and visualRect gives
    // the row's real place.
    page->show();
    QListView* list = List();
    const QModelIndex second = proxy->index(1, TransactionTableModel::AddressColumn);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(second).center());
    ASSERT_EQ(clicked.size(), 1);
    const QModelIndex source = clicked[0][0].toModelIndex();
    // An index passed on unmapped would belong to the proxy and fail here. The row id then
    // confirms that it was mapped to the right transaction.
    EXPECT_EQ(source.model(), walletModel->historyModel());
    EXPECT_EQ(source.data(TransactionTableModel::RowIdRole), second.data(TransactionTableModel::RowIdRole));
}

// The darkest grey level of the image's pixels inside the rectangle (0
// black, 255 white), and whether any of them is plainly red.
struct Ink {
    // Starts at white, so an untouched area, or one with only plainly red pixels, reports 255.
    int darkest = 255;
    bool red = false;
};
Ink InkIn(const QImage& image, const QRect& rect)
{
    Ink ink;
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence the <= in both
    // loops.
    for (int y = rect.top(); y <= rect.bottom(); y++) {
        for (int x = rect.left(); x <= rect.right(); x++) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed edges of red text fail this test and count as grey: (255, 128, 128) has too
            // much green and gives a level of 171. So darkness says little about red text.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ink.red = true;
            else
                ink.darkest = std::min(ink.darkest, qGray(c.rgb()));
        }
    }
    return ink;
}

// One row: the date and amount on the upper line beside the icon, the
// address below; a negative amount red, one that does not count grey.
TEST(TxViewDelegateTest, PaintsTheRowsLines)
{
    const struct {
        const char* name;
        qint64 amount;
        bool counted;
        bool red;
        bool grey;
    } cases[] = {
        {"counted income", 5 * 100000000LL, true, false, false},
        {"pending income", 5 * 100000000LL, false, false, true},
        {"payment", -3 * 100000000LL, true, true, false},
        {"pending payment", -3 * 100000000LL, false, true, false},
    };
    TxViewDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 64);
    // A known text colour makes the darkness limits below independent of the desktop's theme.
    option.palette.setColor(QPalette::Text, Qt::black);
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(64, 64));
    // The upper line is y 6 to 31, the lower one 32 to 57; texts from x 72.
    const QRect amountRight(300, 6, 100, 26), addressLine(72, 32, 328, 26), dateLeft(72, 6, 100, 26);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain item model with just the roles set below takes the place of the transaction
        // table. It sets no icon, which the last check relies on.
        QStandardItemModel model(1, 1);
        const QModelIndex index = model.index(0, 0);
        model.setData(index, "address text", Qt::DisplayRole);
        model.setData(index, QDateTime::fromSecsSinceEpoch(1700000000), TransactionTableModel::DateTimeRole);
        model.setData(index, c.amount, TransactionTableModel::NetAmountRole);
        model.setData(index, c.counted, TransactionTableModel::CountsForBalanceRole);
        QImage image(400, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter has its own block so that it has finished with the image before pixels
            // are read.
            QPainter painter(&image);
            delegate.paint(&painter, option, index);
        }
        const Ink amount = InkIn(image, amountRight);
        EXPECT_EQ(amount.red, c.red);
        // Darkness is checked only for amounts that are not red. Smoothing on white only lightens
        // strokes, so grey text stays at 100 or above, while black text has some pixels below 60.
        if (!c.red) {
            if (c.grey)
                EXPECT_GE(amount.darkest, 100);
            else
                EXPECT_LT(amount.darkest, 60);
        }
        // The address and the date stay dark in each case, so red and grey apply to the amount
        // alone.
        EXPECT_LT(InkIn(image, addressLine).darkest, 60);
        EXPECT_FALSE(InkIn(image, addressLine).red);
        EXPECT_LT(InkIn(image, dateLeft).darkest, 60);
        EXPECT_EQ(InkIn(image, QRect(0, 0, 64, 64)).darkest, 255) << "no icon, nothing drawn there";
    }
}

}  // namespace
