// Coin control on the send page: the estimate of the coins chosen, the
// payment built from exactly those coins with its change where the user
// asked, the custom change address's texts, the frame's copy actions and
// the option switch.
#include "qt/coincontroldialog.h"

#include "chain/mempool.h"
#include "test/qt/sendpagefixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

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
    const Case cases[] = {
        {strOwn.left(20), "WARNING: Invalid Quorvella address", "QLabel{color:red;}", false},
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
