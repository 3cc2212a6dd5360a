// Coin control on the send page: the estimate of the coins chosen, the
// payment built from exactly those coins with its change where the user
// asked, the custom change address's texts, the frame's copy actions and
// the option switch.
#include "qt/coincontroldialog.h"

#include "chain/mempool.h"
#include "test/qt/sendpagefixture.h"

#include "script/destination.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

class CoinControlTest : public SendPageTest
{
protected:
    // Two more coins paid to addresses, as payments to the wallet are, in
    // one transaction: output 0, 2 to an uncompressed key of the wallet, and
    // output 1, 3 to its compressed key.
    const CKey keyUncompressed = KeyFromNumber(22, false);
    CTransaction txTwo;

    void SetUp() override
    {
        SendPageTest::SetUp();
        {
            LOCK(pwallet->cs_wallet);
            ASSERT_TRUE(pwallet->AddKey(keyUncompressed));
        }
        const CTransaction& txFrom = vBlocks[2].vtx[0];
        txTwo.nTime = txFrom.nTime;
        txTwo.vin.push_back(CTxIn(txFrom.GetHash(), 0));
        txTwo.vout.push_back(CTxOut(2 * nCoin, AddressScript(keyUncompressed)));
        txTwo.vout.push_back(CTxOut(3 * nCoin, AddressScript(keyWallet)));
        txTwo.vout.push_back(CTxOut(txFrom.vout[0].nValue - 5 * nCoin - BASE_FEE_UNITS, KeyScript(builder->key)));
        SignKeyInput(txTwo, 0, builder->key);
        ASSERT_TRUE(Admit(txTwo));
        Confirm({txTwo});  // the first two coins now 2 deep, these 1
        setKnown.insert(txTwo.GetHash());
        ASSERT_TRUE(options->setData(options->index(OptionsModel::CoinControl), true));
    }

    static CScript AddressScript(const CKey& key)
    {
        CScript script;
        script.AssignDestination(KeyIdOf(key));
        return script;
    }

    QString Text(const char* pszName) const { return page->findChild<QLabel*>(pszName)->text(); }
    QString Style(const char* pszName) const { return page->findChild<QLabel*>(pszName)->styleSheet(); }
    bool Shown(const char* pszName) const { return !page->findChild<QWidget*>(pszName)->isHidden(); }
    static void Select(const CTransaction& tx, uint32_t n = 0)
    {
        CoinControlDialog::sharedSelection->setSelected.insert(COutPoint(tx.GetHash(), n));
    }
    void Refresh() const { CoinControlDialog::refreshLabels(model.get(), page.get()); }
};

}  // namespace

// The estimate's figures for chosen coins and recipients: sizes by key
// kind and recipient count, the fee by the setting or the minimum, per
// started 1000 bytes, the change (none shrinks the size), the priority word
// and the red marks.
TEST_F(CoinControlTest, EstimateFigures)
{
    struct Case {
        const char* pszName;
        std::vector<const CTransaction*> vCoins;
        std::vector<qint64> vAmounts;
        int64_t nFee;
        // quantity, amount, fee, after fee, bytes, priority, low output, change
        std::vector<std::string> vTexts;
        // red: bytes, priority, low output, change; then insufficient funds shown
        std::vector<bool> vMarks;
    };
    const int64_t c = nCoin;
    const Case cases[] = {
        {"nothing selected", {}, {999999}, 0,
         {"0", "0.00 VORTA", "0.00 VORTA", "0.00 VORTA", "0", "", "yes", "0.00 VORTA"},
         {false, true, true, false, false}},
        // 148 + 68 + 10; priority 1e8 * 3 / 226
        {"compressed key, no recipient", {&txOne}, {}, 0,
         {"1", "1.00 VORTA", "0.10 VORTA", "0.90 VORTA", "~226", "medium", "no", "0.00 VORTA"},
         {false, false, false, false, false}},
        // 148 + 2 * 34 + 10
        {"compressed key, one recipient", {&txOne}, {c / 2}, 0,
         {"1", "1.00 VORTA", "0.10 VORTA", "0.90 VORTA", "~226", "medium", "no", "0.40 VORTA"},
         {false, false, false, false, false}},
        // 180 + 3 * 34 + 10, a recipient of 0 counted
        {"uncompressed key, two recipients", {&txTwo}, {c, 0}, 0,
         {"1", "2.00 VORTA", "0.10 VORTA", "1.90 VORTA", "~292", "medium", "no", "0.90 VORTA"},
         {false, false, false, false, false}},
        {"fee setting above the minimum", {&txTwo, &txOne}, {c}, 25000000,
         {"2", "3.00 VORTA", "0.25 VORTA", "2.75 VORTA", "~406", "medium", "no", "1.75 VORTA"},
         {false, false, false, false, false}},
        {"exact cover: no change output", {&txOne}, {c - 10000000}, 0,
         {"1", "1.00 VORTA", "0.10 VORTA", "0.90 VORTA", "~192", "medium", "no", "0.00 VORTA"},
         {false, false, false, false, false}},
        {"small change", {&txOne}, {c - 10000000 - 999999}, 0,
         {"1", "1.00 VORTA", "0.10 VORTA", "0.90 VORTA", "~226", "medium", "no", "0.00999999 VORTA"},
         {false, false, false, true, false}},
        {"not covered", {&txOne}, {c, 999999, 1000000, -5}, 0,
         {"1", "1.00 VORTA", "0.10 VORTA", "0.90 VORTA", "~328", "medium", "yes", "-0.11999994 VORTA"},
         {false, false, true, false, true}},
    };
    for (const Case& k : cases) {
        nTransactionFee = k.nFee;
        CoinControlDialog::sharedSelection->setSelected.clear();
        for (const CTransaction* ptx : k.vCoins)
            Select(*ptx);
        CoinControlDialog::recipientAmounts = QList<qint64>(k.vAmounts.begin(), k.vAmounts.end());
        Refresh();
        const std::vector<std::string> vTexts = {
            Text("labelCoinControlQuantity").toStdString(), Text("labelCoinControlAmount").toStdString(),
            Text("labelCoinControlFee").toStdString(), Text("labelCoinControlAfterFee").toStdString(),
            Text("labelCoinControlBytes").toStdString(), Text("labelCoinControlPriority").toStdString(),
            Text("labelCoinControlLowOutput").toStdString(), Text("labelCoinControlChange").toStdString()};
        EXPECT_EQ(vTexts, k.vTexts) << k.pszName;
        const std::vector<bool> vMarks = {
            Style("labelCoinControlBytes") == "color:red;", Style("labelCoinControlPriority") == "color:red;",
            Style("labelCoinControlLowOutput") == "color:red;", Style("labelCoinControlChange") == "color:red;",
            Shown("labelCoinControlInsuffFunds")};
        EXPECT_EQ(vMarks, k.vMarks) << k.pszName;
        const bool fPaying = !k.vAmounts.empty() && k.vAmounts[0] > 0;
        EXPECT_EQ(page->findChild<QLabel*>("labelCoinControlChangeText")->isEnabled(), fPaying) << k.pszName;
        EXPECT_EQ(page->findChild<QLabel*>("labelCoinControlLowOutputText")->isEnabled(), fPaying) << k.pszName;
    }
    EXPECT_EQ(page->findChild<QLabel*>("labelCoinControlBytesText")->toolTip(),
              "This label turns red, if the transaction size is bigger than 10000 bytes.\n\n This means a fee of at "
              "least 0.01 VORTA per kb is required.\n\n Can vary +/- 1 Byte per input.");
    EXPECT_EQ(page->findChild<QLabel*>("labelCoinControlChangeText")->toolTip(),
              page->findChild<QLabel*>("labelCoinControlChange")->toolTip());
}

// The priority words and their strict thresholds; the size of 999 bytes
// costs one fee unit, 1000 two.
TEST(CoinControlEstimate, PriorityWordsAndFeeUnits)
{
    const std::pair<double, const char*> words[] = {
        {5760000000.5, "highest"}, {5760000000.0, "high"},       {576000000.5, "high"},
        {576000000.0, "medium-high"}, {57600000.5, "medium-high"}, {57600000.0, "medium"},
        {576000.5, "medium"},       {576000.0, "low-medium"},    {5760.5, "low-medium"},
        {5760.0, "low"},            {58.5, "low"},               {58.0, "lowest"},
        {0.0, "lowest"},
    };
    for (const auto& w : words)
        EXPECT_EQ(CoinControlDialog::priorityWord(w.first), w.second) << w.first;
    EXPECT_EQ(CoinControlDialog::padLeft("99", 5, " "), "   99");
    EXPECT_EQ(CoinControlDialog::padLeft("123456", 5, " "), "123456");
}

TEST_F(CoinControlTest, FeeUnitsPerStartedThousandBytes)
{
    nTransactionFee = 20000000;
    Select(txOne);
    // 148 + (n + 1) * 34 + 10: n = 23 gives 974 bytes, n = 24 1008.
    for (const auto& item : {std::make_pair(23, "0.20 VORTA"), std::make_pair(24, "0.40 VORTA")}) {
        CoinControlDialog::recipientAmounts = QList<qint64>();
        for (int i = 0; i < item.first; i++)
            CoinControlDialog::recipientAmounts.append(1000000);
        Refresh();
        EXPECT_EQ(Text("labelCoinControlFee"), item.second) << item.first;
    }
}

// Coins chosen by hand and a custom change address: the payment spends
// exactly those coins, pays its change to that address, and the page's
// estimate gave its fee and change; its size within a byte per input.
// Afterwards the selection is empty but keeps the change address.
TEST_F(CoinControlTest, PaymentSpendsTheChosenCoinsAndHonoursTheChangeAddress)
{
    const CKey keyChange = KeyFromNumber(23, true);
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->AddKey(keyChange));
    }
    const QString strChange = AddressOf(keyChange);
    Select(txTwo, 1);
    Select(txTwo, 0);
    page->findChild<QCheckBox*>("checkBoxCoinControlChange")->setChecked(true);
    QTest::keyClicks(page->findChild<QLineEdit*>("lineEditCoinControlChange"), strChange);
    EXPECT_EQ(Text("labelCoinControlChangeLabel"), "(no label)");

    const QString a = AddressOf(KeyFromNumber(40, true)), b = AddressOf(KeyFromNumber(41, true));
    Type(Entry(0), a, "", "1");
    Type(Entry(1), b, "", "0.5");
    EXPECT_TRUE(Shown("widgetCoinControl"));
    EXPECT_FALSE(Shown("labelCoinControlAutomaticallySelected"));
    EXPECT_EQ(Text("labelCoinControlQuantity"), "2");
    EXPECT_EQ(Text("labelCoinControlBytes"), "~440");  // 148 + 180 + 3 * 34 + 10
    EXPECT_EQ(Text("labelCoinControlFee"), "0.10 VORTA");
    EXPECT_EQ(Text("labelCoinControlChange"), "3.40 VORTA");

    CModalAnswer answer({QMessageBox::Yes, QMessageBox::Yes});
    ClickSend();
    ASSERT_EQ(answer.boxes.size(), 2u);
    const std::vector<CWalletTx> vPaid = Payments();
    ASSERT_EQ(vPaid.size(), 1u);
    const CWalletTx& tx = vPaid[0];
    EXPECT_EQ(Spent(tx), std::set<COutPoint>({COutPoint(txTwo.GetHash(), 1), COutPoint(txTwo.GetHash(), 0)}));
    EXPECT_EQ(PaidTo(tx, a), nCoin);
    EXPECT_EQ(PaidTo(tx, b), nCoin / 2);
    EXPECT_EQ(PaidTo(tx, strChange), 340000000);
    ASSERT_EQ(tx.vout.size(), 3u);
    int64_t nOut = 0;
    for (const CTxOut& out : tx.vout)
        nOut += out.nValue;
    EXPECT_EQ(5 * nCoin - nOut, 10000000) << "the fee paid";
    const int nSize = int(tx.SerializedSize());
    EXPECT_LE(std::abs(nSize - 440), 2 + 4) << nSize << ": a byte per input, and the transaction's time";

    EXPECT_FALSE(CoinControlDialog::sharedSelection->HasSelection());
    EXPECT_EQ(CoinControlDialog::sharedSelection->destChange, CBase58Address(strChange.toStdString()).Destination());
    EXPECT_TRUE(Shown("labelCoinControlAutomaticallySelected"));
    EXPECT_FALSE(Shown("widgetCoinControl"));
}

// The custom change address as typed: its label's text and colour, and the
// destination the selection takes; unticking makes change automatic again
// while the text stays.
TEST_F(CoinControlTest, CustomChangeAddressTexts)
{
    const QString strOwn = AddressOf(keyWallet);
    const QString strForeign = AddressOf(KeyFromNumber(44, true));
    QCheckBox* box = page->findChild<QCheckBox*>("checkBoxCoinControlChange");
    QLineEdit* edit = page->findChild<QLineEdit*>("lineEditCoinControlChange");
    EXPECT_FALSE(edit->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(edit->isEnabled());
    struct Case {
        QString strTyped;
        const char* pszLabel;
        const char* pszStyle;
        bool fDestination;
    };
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->SetAddressLabel(KeyIdOf(keyUncompressed), "Spare"));
    }
    const Case cases[] = {
        {strOwn.left(20), "WARNING: Invalid Quorvella address", "QLabel{color:red;}", false},
        {AddressOf(keyUncompressed), "Spare", "QLabel{color:black;}", true},
        {strOwn, "(no label)", "QLabel{color:black;}", true},
        {strForeign, "WARNING: unknown change address", "QLabel{color:red;}", true},
        {MainNetAddressOf(keyWallet), "WARNING: Invalid Quorvella address", "QLabel{color:red;}", false},
        {"", "", "QLabel{color:black;}", false},
    };
    for (const Case& c : cases) {
        edit->clear();
        QTest::keyClicks(edit, c.strTyped);
        if (c.strTyped.isEmpty()) {
            // An edit that leaves it empty.
            QTest::keyClick(edit, Qt::Key_X);
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        EXPECT_EQ(Text("labelCoinControlChangeLabel").toStdString(), c.pszLabel) << c.strTyped.toStdString();
        EXPECT_EQ(Style("labelCoinControlChangeLabel").toStdString(), c.pszStyle) << c.strTyped.toStdString();
        EXPECT_EQ(!std::holds_alternative<CNoDestination>(CoinControlDialog::sharedSelection->destChange),
                  c.fDestination)
            << c.strTyped.toStdString();
    }
    QTest::keyClicks(edit, strOwn);
    box->setChecked(false);
    EXPECT_EQ(edit->text(), strOwn);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(std::holds_alternative<CNoDestination>(CoinControlDialog::sharedSelection->destChange));
    box->setChecked(true);
    EXPECT_EQ(CoinControlDialog::sharedSelection->destChange, CBase58Address(strOwn.toStdString()).Destination());
}

// Each of the frame's eight copy actions puts its label's text on the
// clipboard, the amounts without their unit.
TEST_F(CoinControlTest, FrameCopyActions)
{
    Select(txOne);
    Type(Entry(0), AddressOf(KeyFromNumber(40, true)), "", "0.5");
    const std::pair<const char*, const char*> actions[] = {
        {"labelCoinControlQuantity", "1"},      {"labelCoinControlAmount", "1.00"},
        {"labelCoinControlFee", "0.10"},        {"labelCoinControlAfterFee", "0.90"},
        {"labelCoinControlBytes", "~226"},      {"labelCoinControlPriority", "medium"},
        {"labelCoinControlLowOutput", "no"},    {"labelCoinControlChange", "0.40"},
    };
    for (const auto& a : actions) {
        const QList<QAction*> list = page->findChild<QLabel*>(a.first)->actions();
        ASSERT_EQ(list.size(), 1) << a.first;
        QApplication::clipboard()->clear();
        list[0]->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), a.second) << a.first;
    }
}

// Switching the option off hides the frame and empties the selection and
// its change address; the payment then chooses its coins itself.
TEST_F(CoinControlTest, SwitchingTheOptionOffResetsTheSelection)
{
    EXPECT_TRUE(Shown("frameCoinControl"));
    Select(txOne);
    CoinControlDialog::sharedSelection->destChange = KeyIdOf(keyWallet);
    ASSERT_TRUE(options->setData(options->index(OptionsModel::CoinControl), false));
    EXPECT_FALSE(Shown("frameCoinControl"));
    EXPECT_FALSE(CoinControlDialog::sharedSelection->HasSelection());
    EXPECT_TRUE(std::holds_alternative<CNoDestination>(CoinControlDialog::sharedSelection->destChange));
    ASSERT_TRUE(options->setData(options->index(OptionsModel::CoinControl), true));
    EXPECT_TRUE(Shown("frameCoinControl"));
}

namespace {

// The coin control dialog over the coin control fixture, with one more
// payment whose change came back from the wallet's own coin of 1; the
// wallet's compressed key labelled "Savings".
class CoinControlDialogTest : public CoinControlTest
{
protected:
    CWalletTx txPaid;
    QString strChange;

    void SetUp() override
    {
        CoinControlTest::SetUp();
        {
            LOCK(pwallet->cs_wallet);
            ASSERT_TRUE(pwallet->SetAddressLabel(KeyIdOf(keyWallet), "Savings"));
        }
        CManualCoinSelection selection;
        selection.setSelected.insert(COutPoint(txOne.GetHash(), 0));
        nTransactionFee = 10000000;  // no fee question
        ASSERT_EQ(model->sendPayment({{AddressOf(KeyFromNumber(45, true)), "", nCoin / 2}}, &selection).status, Sent);
        ASSERT_EQ(Payments().size(), 1u);
        txPaid = Payments()[0];
        setKnown.insert(txPaid.GetHash());
        CBlock block = builder->Make(hashBestChain, {txPaid}, 0, txPaid.nTime);
        ASSERT_TRUE(AcceptBlock(block));
        QCoreApplication::processEvents();
        for (const CTxOut& out : txPaid.vout) {
            CDestination dest;
            if (out.nValue == 40000000 && ScriptToDestination(out.scriptPubKey, dest))
                strChange = QString::fromStdString(CBase58Address(dest).ToText());
        }
        ASSERT_FALSE(strChange.isEmpty());
    }

    static QTreeWidget* List(QDialog* dialog) { return dialog->findChild<QTreeWidget*>("treeWidget"); }
    // Every row of the list, depth first, as "txid-prefix:index" for outputs
    // and "address" for address rows, with the column's text.
    static std::vector<std::string> Rows(QTreeWidget* list, int column)
    {
        std::vector<std::string> v;
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            v.push_back((*it)->text(column).toStdString());
        return v;
    }
    static QTreeWidgetItem* OutputRow(QTreeWidget* list, const uint256& hash, unsigned int n)
    {
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            if ((*it)->text(CoinControlDialog::TxIdColumn) == QString::fromStdString(hash.ToHex()) &&
                (*it)->text(CoinControlDialog::OutputIndexColumn) == QString::number(n))
                return *it;
        return nullptr;
    }
    // Opens the dialog from the send page's button; act runs while it is
    // open, then its OK button closes it.
    void RunDialog(const std::function<void(CoinControlDialog*)>& act)
    {
        page->show();  // a hidden button takes no click
        bool fDone = false;
        CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
            auto* coinControl = qobject_cast<CoinControlDialog*>(dialog);
            if (!coinControl || fDone)
                return;
            fDone = true;
            act(coinControl);
            QTest::mouseClick(coinControl->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        QTest::mouseClick(page->findChild<QPushButton*>("pushButtonCoinControl"), Qt::LeftButton);
        EXPECT_TRUE(fDone);
        EXPECT_TRUE(answer.boxes.empty());
    }
};

std::string Hex(const uint256& hash) { return hash.ToHex(); }

}  // namespace

// Tree mode: a row per address the coins came from, its outputs below, the
// change of the payment under the address of the coin it came back from;
// list mode: every output flat with its own address and label.
TEST_F(CoinControlDialogTest, TreeAndListRows)
{
    CoinControlDialog dialog;
    dialog.attachModel(model.get());
    QTreeWidget* list = List(&dialog);
    const QString strMine = AddressOf(keyWallet), strUncompressed = AddressOf(keyUncompressed);
    // Sorted by amount, descending: the group of 5 + 3 + 0.40, then 2.
    EXPECT_EQ(Rows(list, CoinControlDialog::CheckColumn), std::vector<std::string>({"(3)", "", "", "", "(1)", ""}));
    EXPECT_EQ(Rows(list, CoinControlDialog::AmountColumn),
              std::vector<std::string>({"8.40", "5.00", "3.00", "0.40", "2.00", "2.00"}));
    EXPECT_EQ(Rows(list, CoinControlDialog::LabelColumn),
              std::vector<std::string>({"Savings", "", "", "(change)", "(no label)", ""}));
    EXPECT_EQ(Rows(list, CoinControlDialog::AddressColumn),
              std::vector<std::string>({strMine.toStdString(), "", "", strChange.toStdString(),
                                        strUncompressed.toStdString(), ""}));
    EXPECT_EQ(Rows(list, CoinControlDialog::TxIdColumn),
              std::vector<std::string>({"", Hex(txFive.GetHash()), Hex(txTwo.GetHash()), Hex(txPaid.GetHash()), "",
                                        Hex(txTwo.GetHash())}));
    // Depths 3, 2 and 1; priorities v / (bytes + 78) * (d + 1), an input of
    // an uncompressed key (the key pool's change key too) 180 bytes; the
    // group's sum over its bytes.
    EXPECT_EQ(Rows(list, CoinControlDialog::ConfirmationsColumn),
              std::vector<std::string>({"", "       3", "       2", "       1", "", "       2"}));
    EXPECT_EQ(Rows(list, CoinControlDialog::PriorityKeyColumn),
              std::vector<std::string>({"             5379061", "             8849557", "             3982300",
                                        "              310077", "             2325581", "             2325581"}));
    EXPECT_EQ(Rows(list, CoinControlDialog::PriorityColumn),
              std::vector<std::string>({"medium", "medium", "medium", "low-medium", "medium", "medium"}));
    EXPECT_EQ(Rows(list, CoinControlDialog::AmountKeyColumn)[0], "      840000000");
    QTreeWidgetItem* change = OutputRow(list, txPaid.GetHash(), 0) ? OutputRow(list, txPaid.GetHash(), 0)
                                                                   : OutputRow(list, txPaid.GetHash(), 1);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->toolTip(CoinControlDialog::LabelColumn), "change from Savings (" + strMine + ")");
    EXPECT_EQ(change->text(CoinControlDialog::DateColumn),
              QDateTime::fromSecsSinceEpoch(txPaid.GetEffectiveTime(), Qt::UTC).toString("yy-MM-dd hh:mm"));
    for (int column = CoinControlDialog::TxIdColumn; column <= CoinControlDialog::PriorityKeyColumn; column++)
        EXPECT_TRUE(list->isColumnHidden(column)) << column;

    QTest::mouseClick(dialog.findChild<QRadioButton*>("radioListMode"), Qt::LeftButton);
    EXPECT_EQ(Rows(list, CoinControlDialog::AmountColumn), std::vector<std::string>({"5.00", "3.00", "2.00", "0.40"}));
    EXPECT_EQ(Rows(list, CoinControlDialog::LabelColumn),
              std::vector<std::string>({"Savings", "Savings", "(no label)", "(change)"}));
    EXPECT_EQ(Rows(list, CoinControlDialog::AddressColumn),
              std::vector<std::string>({strMine.toStdString(), strMine.toStdString(), strUncompressed.toStdString(),
                                        strChange.toStdString()}));
    EXPECT_TRUE(list->alternatingRowColors());
}

// Sorting by the header: amounts and priorities by their padded key
// columns, so 0.40 comes before 2.00 ascending; a first click on a column
// sorts it ascending, on date, confirmations, amount and priority
// descending; a second click reverses; the check-box column does not sort.
TEST_F(CoinControlDialogTest, HeaderSorting)
{
    CoinControlDialog dialog;
    dialog.attachModel(model.get());
    QTest::mouseClick(dialog.findChild<QRadioButton*>("radioListMode"), Qt::LeftButton);
    QTreeWidget* list = List(&dialog);
    QHeaderView* header = list->header();
    const auto click = [&](int section) { QMetaObject::invokeMethod(header, "sectionClicked", Q_ARG(int, section)); };
    struct Step {
        int nSection;
        std::vector<std::string> vAmounts;
        int nIndicator;
        Qt::SortOrder order;
    };
    const Step steps[] = {
        {CoinControlDialog::AmountColumn, {"0.40", "2.00", "3.00", "5.00"}, CoinControlDialog::AmountColumn,
         Qt::AscendingOrder},
        {CoinControlDialog::CheckColumn, {"0.40", "2.00", "3.00", "5.00"}, CoinControlDialog::AmountColumn,
         Qt::AscendingOrder},
        {CoinControlDialog::ConfirmationsColumn, {"5.00", "3.00", "2.00", "0.40"},
         CoinControlDialog::ConfirmationsColumn, Qt::DescendingOrder},
        {CoinControlDialog::LabelColumn, {"0.40", "2.00", "5.00", "3.00"}, CoinControlDialog::LabelColumn,
         Qt::AscendingOrder},
        {CoinControlDialog::PriorityColumn, {"5.00", "3.00", "2.00", "0.40"}, CoinControlDialog::PriorityColumn,
         Qt::DescendingOrder},
        {CoinControlDialog::PriorityColumn, {"0.40", "2.00", "3.00", "5.00"}, CoinControlDialog::PriorityColumn,
         Qt::AscendingOrder},
    };
    for (const Step& step : steps) {
        click(step.nSection);
        std::vector<std::string> vAmounts = Rows(list, CoinControlDialog::AmountColumn);
        // Rows of equal keys (two "Savings", two at depth 2) in either order.
        if (step.nSection == CoinControlDialog::LabelColumn)
            std::sort(vAmounts.begin() + 2, vAmounts.end(), std::greater<std::string>());
        if (step.nSection == CoinControlDialog::ConfirmationsColumn)
            std::sort(vAmounts.begin() + 1, vAmounts.begin() + 3, std::greater<std::string>());
        EXPECT_EQ(vAmounts, step.vAmounts) << step.nSection;
        EXPECT_EQ(header->sortIndicatorSection(), step.nIndicator) << step.nSection;
        EXPECT_EQ(header->sortIndicatorOrder(), step.order) << step.nSection;
    }
}

// Checking rows in the dialog (Space on a row, a click on a check box, an
// address row carrying its outputs, select all twice) edits the shared
// selection and the dialog's estimate; the page's figures follow when it
// closes, and the payment spends exactly the coins checked.
TEST_F(CoinControlDialogTest, TheCoinsCheckedAreTheCoinsSpent)
{
    RunDialog([&](CoinControlDialog* dialog) {
        QTreeWidget* list = List(dialog);
        QTreeWidgetItem* three = OutputRow(list, txTwo.GetHash(), 1);
        ASSERT_NE(three, nullptr);
        list->setCurrentItem(three);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(dialog->findChild<QLabel*>("labelCoinControlQuantity")->text(), "1");
        // The uncompressed key's group row carries its one output.
        QTreeWidgetItem* group = OutputRow(list, txTwo.GetHash(), 0)->parent();
        group->setCheckState(CoinControlDialog::CheckColumn, Qt::Checked);
        EXPECT_EQ(dialog->findChild<QLabel*>("labelCoinControlQuantity")->text(), "2");
        EXPECT_EQ(dialog->findChild<QLabel*>("labelCoinControlAmount")->text(), "5.00 VORTA");
        EXPECT_EQ(dialog->findChild<QLabel*>("labelCoinControlBytes")->text(), "~406");  // 148 + 180 + 68 + 10: the page's one empty entry counts
        EXPECT_EQ(three->parent()->checkState(CoinControlDialog::CheckColumn), Qt::PartiallyChecked);

        QPushButton* all = dialog->findChild<QPushButton*>("pushButtonSelectAll");
        QTest::mouseClick(all, Qt::LeftButton);
        EXPECT_FALSE(CoinControlDialog::sharedSelection->HasSelection()) << "some were checked: all unchecked";
        QTest::mouseClick(all, Qt::LeftButton);
        EXPECT_EQ(CoinControlDialog::sharedSelection->setSelected.size(), 4u);
        EXPECT_EQ(dialog->findChild<QLabel*>("labelCoinControlQuantity")->text(), "4");
        QTest::mouseClick(all, Qt::LeftButton);
        three->setCheckState(CoinControlDialog::CheckColumn, Qt::Checked);
        group->setCheckState(CoinControlDialog::CheckColumn, Qt::Checked);
    });
    EXPECT_EQ(CoinControlDialog::sharedSelection->setSelected,
              std::set<COutPoint>({COutPoint(txTwo.GetHash(), 0), COutPoint(txTwo.GetHash(), 1)}));
    EXPECT_EQ(Text("labelCoinControlQuantity"), "2");
    EXPECT_EQ(Text("labelCoinControlAmount"), "5.00 VORTA");

    // A second dialog starts from the selection: the checked rows, the
    // half-checked group expanded; Escape closes it and keeps the choice.
    bool fSeen = false;
    {
        CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
            auto* coinControl = qobject_cast<CoinControlDialog*>(dialog);
            if (!coinControl || fSeen)
                return;
            fSeen = true;
            QTreeWidget* list = List(coinControl);
            QTreeWidgetItem* three = OutputRow(list, txTwo.GetHash(), 1);
            EXPECT_EQ(three->checkState(CoinControlDialog::CheckColumn), Qt::Checked);
            EXPECT_TRUE(three->parent()->isExpanded());
            EXPECT_EQ(OutputRow(list, txFive.GetHash(), 0)->checkState(CoinControlDialog::CheckColumn),
                      Qt::Unchecked);
            QTest::keyClick(list, Qt::Key_Escape);
        });
        QTest::mouseClick(page->findChild<QPushButton*>("pushButtonCoinControl"), Qt::LeftButton);
    }
    EXPECT_TRUE(fSeen);
    EXPECT_EQ(CoinControlDialog::sharedSelection->setSelected.size(), 2u);

    const QString a = AddressOf(KeyFromNumber(40, true));
    Type(Entry(0), a, "", "4.5");
    EXPECT_EQ(Text("labelCoinControlChange"), "0.40 VORTA");
    CModalAnswer answer({QMessageBox::Yes});
    ClickSend();
    ASSERT_EQ(answer.boxes.size(), 1u) << "the fee is the setting: no question";
    const std::vector<CWalletTx> vPaid = Payments();
    ASSERT_EQ(vPaid.size(), 1u);
    EXPECT_EQ(Spent(vPaid[0]), std::set<COutPoint>({COutPoint(txTwo.GetHash(), 0), COutPoint(txTwo.GetHash(), 1)}));
    EXPECT_EQ(PaidTo(vPaid[0], a), 450000000);
}

// The list's context menu: the transaction ID only on output rows; in tree
// mode an output row's label and address come from its address row.
TEST_F(CoinControlDialogTest, ContextMenuCopies)
{
    CoinControlDialog dialog;
    dialog.attachModel(model.get());
    dialog.show();
    QTreeWidget* list = List(&dialog);
    QTreeWidgetItem* five = OutputRow(list, txFive.GetHash(), 0);
    list->scrollToItem(five);
    struct Case {
        QTreeWidgetItem* row;
        const char* pszAction;
        QString strCopied;
        bool fTxIdEnabled;
    };
    const Case cases[] = {
        {five, "Copy label", "Savings", true},
        {five, "Copy address", AddressOf(keyWallet), true},
        {five, "Copy amount", "5.00", true},
        {five, "Copy transaction ID", QString::fromStdString(txFive.GetHash().ToHex()), true},
        {five->parent(), "Copy address", AddressOf(keyWallet), false},
    };
    for (const Case& c : cases) {
        bool fTxIdEnabled = false;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                if (action->text() == "Copy transaction ID")
                    fTxIdEnabled = action->isEnabled();
                if (action->text() == c.pszAction) {
                    menu->close();
                    action->trigger();
                }
            }
        });
        QApplication::clipboard()->clear();
        const QPoint point = list->visualItemRect(c.row).center();
        QMetaObject::invokeMethod(&dialog, "showMenu", Q_ARG(QPoint, point));
        EXPECT_EQ(QApplication::clipboard()->text(), c.strCopied) << c.pszAction;
        EXPECT_EQ(fTxIdEnabled, c.fTxIdEnabled) << c.pszAction;
    }
}
