#include "qt/sendcoinsdialog.h"

#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "support/clock.h"
#include "test/qt/sendpagefixture.h"

#include "qt/addressbookpage.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>

#include <functional>

namespace {

const char* const pszConfirmTitle = "Confirm send coins";
const char* const pszFeeQuestion =
    "Confirm transaction fee: This transaction is over the size limit.  You can still send it for a fee of 0.10 "
    "VORTA, which goes to the nodes that process your transaction and helps to support the network.  Do you want "
    "to pay the fee?";
const char* const pszRejected =
    "Send Coins: Error: The transaction was rejected. This might happen if some of the coins in your wallet were "
    "already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not marked as "
    "spent here.";

std::string Confirmation(const QString& lines)
{
    return std::string(pszConfirmTitle) + ": Are you sure you want to send " + lines.toStdString() + "?";
}

}  // namespace

// Each refusal of a payment comes back as its warning after the
// confirmation, and the entries stay for a correction; a declined fee
// question shows nothing more. Nothing reaches the wallet.
TEST_F(SendPageTest, EveryRefusalOfAPaymentShowsItsWarning)
{
    const QString a = AddressOf(KeyFromNumber(40, true)), b = AddressOf(KeyFromNumber(41, true));
    struct Case {
        const char* pszName;
        std::function<void()> prepare;
        std::vector<std::pair<QString, QString>> vEntries;  // address, amount text
        std::vector<QMessageBox::StandardButton> answers;
        std::vector<std::string> vBoxes;  // after the confirmation
    };
    const Case cases[] = {
        {"over the balance", [] {}, {{a, "6.00000001"}}, {QMessageBox::Yes, QMessageBox::Ok},
         {"Send Coins: The amount exceeds your balance."}},
        {"the fee does not fit", [] { nTransactionFee = 10000000; }, {{a, "5"}, {b, "1"}},
         {QMessageBox::Yes, QMessageBox::Ok},
         {"Send Coins: The total exceeds your balance when the 0.10 VORTA transaction fee is included."}},
        {"one address twice", [] { nTransactionFee = 0; }, {{a, "1"}, {b, "1"}, {a, "2"}},
         {QMessageBox::Yes, QMessageBox::Ok},
         {"Send Coins: Duplicate address found, can only send to each address once per send operation."}},
        // The clock before the coins' times: no coin can pay yet.
        {"coins newer than the payment", [] { SetFixedTime(TestChainBuilder::nGenesisTime); }, {{a, "1"}},
         {QMessageBox::Yes, QMessageBox::Ok}, {"Send Coins: Error: Transaction creation failed."}},
        {"fee question declined", [] { SetFixedTime(TestChainBuilder::nGenesisTime + 86400); }, {{a, "1"}},
         {QMessageBox::Yes, QMessageBox::Cancel}, {pszFeeQuestion}},
    };
    for (const Case& c : cases) {
        c.prepare();
        page->clear();
        QString lines;
        for (size_t i = 0; i < c.vEntries.size(); i++) {
            Type(Entry(i), c.vEntries[i].first, "", c.vEntries[i].second);
            lines += QString(i ? " and " : "") + "<b>" + c.vEntries[i].second +
                     (c.vEntries[i].second.contains('.') ? "" : ".00") + " VORTA</b> to  (" +
                     c.vEntries[i].first + ")";
        }
        CModalAnswer answer(c.answers);
        ClickSend();
        std::vector<std::string> vExpected = {Confirmation(lines)};
        vExpected.insert(vExpected.end(), c.vBoxes.begin(), c.vBoxes.end());
        EXPECT_EQ(BoxTexts(answer), vExpected) << c.pszName;
        ASSERT_EQ(Entries().size(), c.vEntries.size()) << c.pszName;
        EXPECT_EQ(PayTo(Entries()[0])->text(), c.vEntries[0].first) << c.pszName;
        EXPECT_TRUE(Payments().empty()) << c.pszName;
    }
}

// A coin spent elsewhere that coin control still picks: the wallet keeps
// the payment the pool refused, the page shows the refusal.
TEST_F(SendPageTest, RefusedCommitShowsTheRejection)
{
    ASSERT_TRUE(options->setData(options->index(OptionsModel::CoinControl), true));
    {
        LOCK(cs_main);
        CTxDB txdb("r");
        CTransaction txElsewhere = SpendFromWallet(txOne, 0, nCoin / 2);
        ASSERT_TRUE(SubmitToMemPool(txElsewhere, txdb, true, nullptr));
    }
    CoinControlDialog::sharedSelection->setSelected.insert(COutPoint(txOne.GetHash(), 0));
    const QString a = AddressOf(KeyFromNumber(40, true));
    Type(Entry(0), a, "", "0.5");
    CModalAnswer answer({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok});
    ClickSend();
    EXPECT_EQ(BoxTexts(answer),
              std::vector<std::string>({Confirmation("<b>0.50 VORTA</b> to  (" + a + ")"), pszFeeQuestion, pszRejected}));
    EXPECT_EQ(PayTo(Entries()[0])->text(), a);
    EXPECT_TRUE(CoinControlDialog::sharedSelection->HasSelection()) << "kept for a second try";
}

// Three recipients, one typed with a label that looks like markup: one
// confirmation naming all three in whole coins whatever the display unit,
// one payment paying each, the labels kept in the address book, and the page
// cleared to one empty entry.
TEST_F(SendPageTest, SeveralRecipientsArePaidInOnePayment)
{
    QLabel* balance = page->findChild<QLabel*>("labelBalance");
    EXPECT_EQ(balance->text(), "6.00 VORTA");
    ASSERT_TRUE(options->setData(options->index(OptionsModel::AmountUnit), 1));
    EXPECT_EQ(balance->text(), "6000.00 mVANT");
    const QString a = AddressOf(KeyFromNumber(40, true)), b = AddressOf(KeyFromNumber(41, true)),
                  c = AddressOf(KeyFromNumber(42, false));
    Type(Entry(0), a, "<b>Shop</b>", "1000");  // mVANT
    Type(Entry(1), b, "", "500.5");
    Type(Entry(2), c, "", "0.00001");
    Label(Entries()[2])->setText(QString::fromUtf8("Café"));  // typed keys are ASCII only
    CModalAnswer answer({QMessageBox::Yes, QMessageBox::Yes});
    ClickSend();
    EXPECT_EQ(BoxTexts(answer),
              std::vector<std::string>(
                  {Confirmation("<b>1.00 VORTA</b> to &lt;b&gt;Shop&lt;/b&gt; (" + a + ") and <b>0.5005 VORTA</b> to  (" +
                                b + ") and <b>0.00000001 VORTA</b> to " + QString::fromUtf8("Café") + " (" + c + ")"),
                   pszFeeQuestion}));
    const std::vector<CWalletTx> vPaid = Payments();
    ASSERT_EQ(vPaid.size(), 1u);
    EXPECT_TRUE(mempool.Contains(vPaid[0].GetHash()));
    EXPECT_EQ(PaidTo(vPaid[0], a), nCoin);
    EXPECT_EQ(PaidTo(vPaid[0], b), 50050000);
    EXPECT_EQ(PaidTo(vPaid[0], c), 1);
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ(pwallet->mapAddressBook.at(CBase58Address(a.toStdString()).Destination()), "<b>Shop</b>");
        EXPECT_EQ(pwallet->mapAddressBook.at(CBase58Address(c.toStdString()).Destination()), "Café");
    }
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_TRUE(Entries()[0]->isEmpty());
    EXPECT_TRUE(AmountBox(Entries()[0])->text().isEmpty());
    // The balance follows the model's announcement of the payment: what is
    // left after the three amounts and the fee of 0.10.
    QCoreApplication::processEvents();
    EXPECT_EQ(balance->text(), "4399.49999 mVANT");
}

// Every entry is checked in one click and each bad field marked; nothing is
// asked. The wallet model's own refusals of a zero amount and a foreign
// address never arise from the page: its entries refuse them first.
TEST_F(SendPageTest, InvalidEntriesAreAllMarkedAndNothingIsAsked)
{
    const QString a = AddressOf(KeyFromNumber(40, true));
    Type(Entry(0), "", "no address", "1");
    Type(Entry(1), AddressOf(KeyFromNumber(41, true)), "", "0");
    Type(Entry(2), MainNetAddressOf(KeyFromNumber(42, true)), "", "1");
    Type(Entry(3), a, "", "1");
    const QString strInvalid = "background:#FF8080";
    CModalAnswer answer;
    ClickSend();
    EXPECT_TRUE(answer.boxes.empty());
    EXPECT_EQ(PayTo(Entries()[0])->styleSheet(), strInvalid);
    EXPECT_EQ(PayTo(Entries()[1])->styleSheet(), "");
    EXPECT_EQ(AmountBox(Entries()[1])->styleSheet(), strInvalid);
    EXPECT_EQ(PayTo(Entries()[2])->styleSheet(), strInvalid);
    EXPECT_EQ(AmountBox(Entries()[2])->styleSheet(), "");
    EXPECT_EQ(PayTo(Entries()[3])->styleSheet(), "");
    EXPECT_TRUE(Payments().empty());
    // Editing a marked field clears its mark.
    QTest::keyClicks(PayTo(Entries()[2]), "x");
    EXPECT_EQ(PayTo(Entries()[2])->styleSheet(), "");
}

// A locked wallet: the unlock request comes after the confirmation (the
// test's passphrase stand-in unlocks it), the payment goes out, and the
// wallet is locked again. Refusing the unlock ends the send silently.
TEST_F(SendPageTest, LockedWalletIsUnlockedForTheSendAndLockedAgain)
{
    ASSERT_TRUE(model->setEncrypted(true, "secret"));
    ASSERT_EQ(model->lockState(), EncryptedLocked);
    bool fUnlock = true;
    int nUnlockRequests = 0;
    QObject::connect(model.get(), &WalletModel::requireUnlock, [&] {
        nUnlockRequests++;
        QDialog passphrase;
        passphrase.exec();
    });
    const auto answerPassphrase = [&](QDialog* dialog) {
        if (fUnlock) {
            EXPECT_TRUE(model->setLocked(false, "secret"));
        }
        dialog->done(fUnlock ? QDialog::Accepted : QDialog::Rejected);
    };
    const QString a = AddressOf(KeyFromNumber(40, true));

    fUnlock = false;
    Type(Entry(0), a, "", "1");
    {
        CModalAnswer answer({QMessageBox::Yes}, answerPassphrase);
        ClickSend();
        EXPECT_EQ(BoxTexts(answer), std::vector<std::string>({Confirmation("<b>1.00 VORTA</b> to  (" + a + ")")}));
    }
    EXPECT_EQ(nUnlockRequests, 1);
    EXPECT_TRUE(Payments().empty());
    EXPECT_EQ(PayTo(Entries()[0])->text(), a);

    fUnlock = true;
    {
        CModalAnswer answer({QMessageBox::Yes, QMessageBox::Yes}, answerPassphrase);
        ClickSend();
        EXPECT_EQ(BoxTexts(answer), std::vector<std::string>(
                                        {Confirmation("<b>1.00 VORTA</b> to  (" + a + ")"), pszFeeQuestion}));
    }
    EXPECT_EQ(nUnlockRequests, 2);
    ASSERT_EQ(Payments().size(), 1u);
    EXPECT_EQ(PaidTo(Payments()[0], a), nCoin);
    EXPECT_EQ(model->lockState(), EncryptedLocked);
}

// Payment URIs: a valid one fills the single empty entry, the next one a
// new entry; a URI that does not parse or names an address of the other
// network is refused; one that arrives while the confirmation is open is
// taken but dropped.
TEST_F(SendPageTest, PaymentUrisFillEntries)
{
    const QString a = AddressOf(KeyFromNumber(40, true)), b = AddressOf(KeyFromNumber(41, true));
    EXPECT_FALSE(page->takePaymentUri("Quorvella:" + a + "?req-message=x"));
    EXPECT_FALSE(page->takePaymentUri("Quorvella:" + MainNetAddressOf(KeyFromNumber(40, true))));
    EXPECT_FALSE(page->takePaymentUri("Quorvella:nonsense?amount=1"));
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_TRUE(Entries()[0]->isEmpty());

    Type(Entries()[0], "", "typed", "");
    ASSERT_TRUE(page->takePaymentUri("Quorvella:" + a + "?amount=1.5&label=Shop"));
    ASSERT_EQ(Entries().size(), 1u) << "the empty address decides, not the typed label";
    EXPECT_EQ(PayTo(Entries()[0])->text(), a);
    EXPECT_EQ(Label(Entries()[0])->text(), "Shop");
    EXPECT_EQ(Entries()[0]->recipient().amount, 150000000);

    ASSERT_TRUE(page->takePaymentUri("Quorvella://" + b));
    ASSERT_EQ(Entries().size(), 2u);
    EXPECT_EQ(PayTo(Entries()[1])->text(), b);
    EXPECT_EQ(Label(Entries()[1])->text(), "");

    // During the confirmation the page takes no recipient.
    CModalAnswer answer({QMessageBox::Cancel});
    bool fTaken = false;
    answer.onBox = [&](const CModalAnswer::Box&) {
        fTaken = page->takePaymentUri("Quorvella:" + AddressOf(KeyFromNumber(43, true)));
    };
    Entries()[1]->fillFrom({b, "", nCoin});
    ClickSend();
    ASSERT_EQ(answer.boxes.size(), 1u);
    EXPECT_TRUE(fTaken);
    EXPECT_EQ(Entries().size(), 2u);
    // Afterwards again.
    EXPECT_TRUE(page->takePaymentUri("Quorvella:" + AddressOf(KeyFromNumber(43, true))));
    EXPECT_EQ(Entries().size(), 3u);
}

// The remove buttons are enabled only while two or more entries stand;
// Escape clears the page to one empty entry; Return in a field presses the
// send button.
TEST_F(SendPageTest, RemoveButtonsEscapeAndReturn)
{
    page->show();
    const auto removeEnabled = [this] {
        std::vector<bool> v;
        for (SendCoinsEntry* entry : Entries())
            v.push_back(entry->findChild<QToolButton*>("deleteButton")->isEnabled());
        return v;
    };
    EXPECT_EQ(removeEnabled(), std::vector<bool>({false}));
    Entry(1);
    EXPECT_EQ(removeEnabled(), std::vector<bool>({true, true}));
    Entry(2);
    Type(Entries()[1], AddressOf(KeyFromNumber(41, true)), "", "");
    QTest::mouseClick(Entries()[0]->findChild<QToolButton*>("deleteButton"), Qt::LeftButton);
    ASSERT_EQ(Entries().size(), 2u);
    EXPECT_EQ(PayTo(Entries()[0])->text(), AddressOf(KeyFromNumber(41, true)));
    QTest::mouseClick(Entries()[1]->findChild<QToolButton*>("deleteButton"), Qt::LeftButton);
    EXPECT_EQ(removeEnabled(), std::vector<bool>({false}));

    const QString a = AddressOf(KeyFromNumber(40, true));
    PayTo(Entries()[0])->clear();
    Type(Entries()[0], a, "", "1");
    {
        CModalAnswer answer({QMessageBox::Cancel});
        QTest::keyClick(PayTo(Entries()[0]), Qt::Key_Return);
        EXPECT_EQ(BoxTexts(answer), std::vector<std::string>({Confirmation("<b>1.00 VORTA</b> to  (" + a + ")")}));
    }
    Entry(1);
    QTest::keyClick(AmountBox(Entries()[0]), Qt::Key_Escape);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_TRUE(Entries()[0]->isEmpty());
    EXPECT_TRUE(page->isVisible()) << "a page is never closed";
}

// The entry's label follows the address book: a pasted address the book
// knows brings its label, one it does not know leaves the label typed; a
// recipient filled in keeps its own label, even an empty one.
TEST_F(SendPageTest, EntryLabelFollowsTheAddressBook)
{
    const QString strKnown = AddressOf(KeyFromNumber(40, true)), strUnknown = AddressOf(KeyFromNumber(41, true));
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->SetAddressLabel(CBase58Address(strKnown.toStdString()).Destination(), "Shop"));
    }
    QCoreApplication::processEvents();
    SendCoinsEntry* entry = Entry(0);
    struct Case {
        QString strTyped;  // label typed first
        QString strPasted;
        QString strLabel;  // afterwards
    };
    const Case cases[] = {
        {"", strKnown, "Shop"},
        {"mine", strKnown, "Shop"},
        {"mine", strUnknown, "mine"},
    };
    for (const Case& c : cases) {
        entry->clear();
        QTest::keyClicks(Label(entry), c.strTyped);
        QApplication::clipboard()->setText(c.strPasted);
        QTest::mouseClick(entry->findChild<QToolButton*>("pasteButton"), Qt::LeftButton);
        EXPECT_EQ(PayTo(entry)->text(), c.strPasted);
        EXPECT_EQ(Label(entry)->text(), c.strLabel) << c.strTyped.toStdString();
    }
    entry->fillFrom({strKnown, "", nCoin});
    EXPECT_EQ(Label(entry)->text(), "");
    entry->fillFrom({strKnown, "Other", nCoin});
    EXPECT_EQ(Label(entry)->text(), "Other");
    EXPECT_EQ(entry->recipient().amount, nCoin);

    // clear leaves the focus in the address field and the amount in the
    // chosen display unit.
    page->show();
    ASSERT_TRUE(options->setData(options->index(OptionsModel::AmountUnit), 2));
    entry->clear();
    EXPECT_EQ(page->focusWidget(), PayTo(entry));
    EXPECT_EQ(entry->findChild<QComboBox*>()->currentText(), QString::fromUtf8("μVANT"));
    EXPECT_TRUE(entry->isEmpty());
    Label(entry)->setText("x");
    EXPECT_TRUE(entry->isEmpty()) << "only the address counts";

    // The address-book button: the chooser of sending addresses; the pick
    // fills the address (and so its label), the focus goes on to the amount.
    bool fPicked = false;
    {
        CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
            auto* chooser = qobject_cast<AddressBookPage*>(dialog);
            if (!chooser || fPicked)
                return;
            fPicked = true;
            auto* table = chooser->findChild<QTableView*>("tableView");
            const QModelIndexList found =
                table->model()->match(table->model()->index(0, 1), Qt::EditRole, strKnown, 1, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            table->selectRow(found[0].row());
            chooser->accept();
        });
        QTest::mouseClick(entry->findChild<QToolButton*>("addressBookButton"), Qt::LeftButton);
    }
    EXPECT_TRUE(fPicked);
    EXPECT_EQ(PayTo(entry)->text(), strKnown);
    EXPECT_EQ(Label(entry)->text(), "Shop");
    EXPECT_EQ(page->focusWidget(), AmountBox(entry));
}
