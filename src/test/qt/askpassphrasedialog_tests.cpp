// The passphrase dialog on a wallet model of a real wallet: when OK is
// enabled in each mode, the rows shown in each mode, the boxes of every
// outcome with their exact texts, the staking-only unlock, the end of the
// program after an encryption, the Caps Lock inference and the wiping of
// the fields.
#include "qt/askpassphrasedialog.h"

#include "qt/walletmodel.h"
#include "test/qt/modalanswer.h"
#include "test/wallet/walletchain.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fields are numbered from 1: the current passphrase, the new one and its repetition. A number
// outside 1 to 3 gives null, which the callers do not expect.
QLineEdit* Field(QDialog& dialog, int n)
{
    return dialog.findChild<QLineEdit*>("passEdit" + QString::number(n));
}

QPushButton* OkButton(QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
}

// Expected for a failed unlock and for a change with a wrong current passphrase, but also for
// decryption with the right one.
const QString WRONG_PASSPHRASE_TEXT = "The passphrase entered for the wallet decryption was incorrect.";

// Puts a WalletModel on top of the chain fixture's wallet. The tests change process-wide state,
// the options and the staking-only flag, so both are saved and put back for the tests that follow.
class AskPassphraseDialogTest : public WalletChainTest
{
protected:
    // Copied when the fixture is constructed, which is before SetUp changes the key pool option.
    const std::map<std::string, std::string> mapOptionsSaved = mapOptions;
    const bool fStakingOnlySaved = fUnlockedForStakingOnly;
    std::unique_ptr<WalletModel> model;

    void SetUp() override
    {
        // Comes first, because the model below is built on the wallet held by the base fixture.
        WalletChainTest::SetUp();
        // Set before the settings are loaded from the options, or it would come too late. A pool
        // of three keeps the wallets of these tests small.
        mapOptions["-keypool"] = "3";
        LoadWalletSettingsFromOptions();
        model.reset(new WalletModel(pwallet.get(), nullptr));
    }
    void TearDown() override
    {
        // The model works on a plain pointer to the wallet, so it has to go before the base class
        // tears the wallet down.
        model.reset();
        fUnlockedForStakingOnly = fStakingOnlySaved;
        mapOptions = mapOptionsSaved;
        WalletChainTest::TearDown();
    }
    // Encrypts through the model without any dialog and leaves the wallet locked with "secret". A
    // failed assertion here ends only this helper, not the test that called it.
    void EncryptWallet()
    {
        ASSERT_TRUE(model->setEncrypted(true, "secret"));
        ASSERT_TRUE(pwallet->IsLocked());
    }

    // Shows the dialog, fills the fields (null: left empty), presses OK and
    // answers the boxes; the boxes seen, in order.
    std::vector<CModalAnswer::Box> PressOk(AskPassphraseDialog& dialog, const std::vector<const char*>& vFields,
                                           std::vector<QMessageBox::StandardButton> vAnswers = {QMessageBox::Ok})
    {
        dialog.attachModel(model.get());
        dialog.show();
        // Entry i goes to field i + 1: {nullptr, "secret", "secret"} leaves field 1 alone and
        // fills fields 2 and 3. A shorter list leaves the remaining fields untouched.
        for (size_t i = 0; i < vFields.size(); i++)
            if (vFields[i])
                Field(dialog, int(i) + 1)->setText(QString::fromUtf8(vFields[i]));
        // Has to exist before the click, because the boxes are modal: click() returns only after
        // they have been answered.
        CModalAnswer answer(std::move(vAnswers));
        // Every caller fills the fields its mode needs, so a disabled button is a failure. A click
        // on it would do nothing and show no box.
        EXPECT_TRUE(OkButton(dialog)->isEnabled());
        OkButton(dialog)->click();
        return answer.boxes;
    }
};

void ExpectBoxes(const std::vector<CModalAnswer::Box>& vBoxes, const std::vector<CModalAnswer::Box>& vExpected)
{
    // Stops here when the counts differ, since the loop indexes both lists by the same number.
    ASSERT_EQ(vBoxes.size(), vExpected.size());
    for (size_t i = 0; i < vBoxes.size(); i++) {
        EXPECT_EQ(vBoxes[i].title, vExpected[i].title);
        EXPECT_EQ(vBoxes[i].text, vExpected[i].text);
    }
}

}  // namespace

// Each mode is tried in both directions: filling the needed fields one by one, then emptying each
// of them while the others keep their text.
TEST(AskPassphraseDialog, OkIsEnabledExactlyWhileTheNeededFieldsHoldText)
{
    const struct {
        PassphraseMode mode;
        std::vector<int> vNeeded;  // the fields OK waits for
        const char* pszTitle;
    } cases[] = {
        {Encrypt, {2, 3}, "Encrypt wallet"},
        {UnlockForStaking, {1}, "Unlock wallet"},
        {Unlock, {1}, "Unlock wallet"},
        {ChangePassphrase, {1, 2, 3}, "Change passphrase"},
        {Decrypt, {1}, "Decrypt wallet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTitle);
        AskPassphraseDialog dialog(c.mode);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), c.pszTitle);
        EXPECT_FALSE(OkButton(dialog)->isEnabled());
        for (int n = 1; n <= 3; n++) {
            const bool fNeeded = std::find(c.vNeeded.begin(), c.vNeeded.end(), n) != c.vNeeded.end();
            EXPECT_EQ(Field(dialog, n)->isVisible(), fNeeded) << n;
            // a field the mode does not use never enables OK
            if (!fNeeded)
                QTest::keyClicks(Field(dialog, n), "x");
        }
        EXPECT_FALSE(OkButton(dialog)->isEnabled());
        // For Encrypt, with fields 2 and 3, OK is checked while both are empty and again with only
        // field 2 filled. It may come on only after the last field.
        for (size_t i = 0; i < c.vNeeded.size(); i++) {
            EXPECT_FALSE(OkButton(dialog)->isEnabled());
            QTest::keyClicks(Field(dialog, c.vNeeded[i]), "p");
        }
        EXPECT_TRUE(OkButton(dialog)->isEnabled());
        for (int n : c.vNeeded) {
            // clear() changes the text from code and not by a key, so OK has to follow the text
            // itself. Retyping restores the full state before the next field is emptied.
            Field(dialog, n)->clear();
            EXPECT_FALSE(OkButton(dialog)->isEnabled()) << n;
            QTest::keyClicks(Field(dialog, n), "p");
            EXPECT_TRUE(OkButton(dialog)->isEnabled()) << n;
        }
        // The box is offered and already ticked in the staking mode alone. In the other modes it
        // is both hidden and unticked.
        EXPECT_EQ(dialog.findChild<QCheckBox*>("stakingCheckBox")->isVisible(), c.mode == UnlockForStaking);
        EXPECT_EQ(dialog.findChild<QCheckBox*>("stakingCheckBox")->isChecked(), c.mode == UnlockForStaking);
    }
}

// The rows a mode hides take no space: the rows shown stand one spacing
// apart (a hidden row of a form layout would still leave its spacing), the
// buttons follow the last one, and the dialog is as tall as its content at
// its width (neither stretched by the height of the longest mode nor
// squeezed below it).
TEST(AskPassphraseDialog, ShownRowsFollowEachOtherAtTheLayoutSpacing)
{
    const struct {
        PassphraseMode mode;
        std::vector<const char*> vRows;  // the widget shown in each row, top to bottom
    } cases[] = {
        {Encrypt, {"passEdit2", "passEdit3", "capsLabel"}},
        {UnlockForStaking, {"passEdit1", "capsLabel", "stakingCheckBox"}},
        {Unlock, {"passEdit1", "capsLabel"}},
        {ChangePassphrase, {"passEdit1", "passEdit2", "passEdit3", "capsLabel"}},
        {Decrypt, {"passEdit1", "capsLabel"}},
    };
    for (const auto& c : cases) {
        AskPassphraseDialog dialog(c.mode);
        SCOPED_TRACE(dialog.windowTitle().toStdString());
        dialog.show();
        // Read from the layout and not written as a number, since the spacing depends on the style
        // in use.
        const int nFormSpacing = dialog.findChild<QFormLayout*>("formLayout")->verticalSpacing();
        const QWidget* previous = nullptr;
        for (const char* pszName : c.vRows) {
            const QWidget* row = dialog.findChild<QWidget*>(pszName);
            ASSERT_TRUE(row->isVisible()) << pszName;
            if (previous)
                EXPECT_EQ(row->y() - (previous->y() + previous->height()), nFormSpacing) << pszName;
            previous = row;
        }
        // The buttons are placed by the dialog's outer layout, so this gap is compared with that
        // layout's spacing and not with the form's.
        EXPECT_EQ(dialog.findChild<QDialogButtonBox*>("buttonBox")->y() - (previous->y() + previous->height()),
                  dialog.layout()->spacing());
        EXPECT_EQ(dialog.width(), 598);
        // The height follows from the width, as wrapped text needs more lines in a narrower
        // dialog. Comparing with heightForWidth catches both spare and missing space.
        EXPECT_EQ(dialog.height(), dialog.heightForWidth(dialog.width()));
    }
}

TEST(AskPassphraseDialog, FieldsTakeAtMost1024Characters)
{
    AskPassphraseDialog dialog(ChangePassphrase);
    for (int n = 1; n <= 3; n++) {
        // QLineEdit cuts text set from code to its maximum length as well, so the 1100 characters
        // come back as 1024.
        Field(dialog, n)->setText(QString(1100, 'k'));
        EXPECT_EQ(Field(dialog, n)->text().size(), 1024);
    }
}

TEST_F(AskPassphraseDialogTest, EncryptingAsksFirstAndRefusesDifferingPassphrases)
{
    const CModalAnswer::Box question = {
        "Confirm wallet encryption",
        "Warning: If you encrypt your wallet and lose your passphrase, you will <b>LOSE ALL OF YOUR COINS</b>!"
        "<br><br>Are you sure you wish to encrypt your wallet?"};
    {
        AskPassphraseDialog dialog(Encrypt);
        // the hidden old passphrase field never matters
        ExpectBoxes(PressOk(dialog, {"ignored", "secret", "secret"}, {QMessageBox::Cancel}), {question});
        EXPECT_FALSE(dialog.isVisible());
        // Cancelling the question closes the dialog as rejected, and no second box appears.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        AskPassphraseDialog dialog(Encrypt);
        // The repetition differs only in the case of its last letter. The mismatch is reported
        // after the question has been answered with Yes, so two boxes are expected.
        ExpectBoxes(PressOk(dialog, {nullptr, "secret", "secreT"}, {QMessageBox::Yes, QMessageBox::Ok}),
                    {question, {"Wallet encryption failed", "The supplied passphrases do not match."}});
        EXPECT_TRUE(dialog.isVisible()) << "stays open for a correction";
    }
    EXPECT_FALSE(pwallet->IsEncrypted());
}

// A first encryption ends the event loop, so that the program goes on to
// stop the node; the dialog itself is accepted.
TEST_F(AskPassphraseDialogTest, EncryptingEndsTheEventLoop)
{
    AskPassphraseDialog dialog(Encrypt);
    std::vector<CModalAnswer::Box> vBoxes;
    bool fAboutToQuit = false;
    QMetaObject::Connection quitting =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { fAboutToQuit = true; });
    // Delayed until the event loop below is running, because a request to quit made before exec()
    // has no effect.
    QTimer::singleShot(0, [&] { vBoxes = PressOk(dialog, {nullptr, "secret", "secret"}, {QMessageBox::Yes}); });
    // A dialog that never quits would leave the loop with 7. The guard goes
    // with the test: a later exit would end the event loops of other tests.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // Two minutes, ample for the key derivation and the rewriting of the wallet on a slow machine.
    guard.start(120000);
    // An ordinary quit makes exec() return 0, which sets it apart from the guard's 7.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The application object outlives this test, and the lambda refers to a local variable, so the
    // connection has to be cut here.
    QObject::disconnect(quitting);
    EXPECT_TRUE(fAboutToQuit);
    ASSERT_EQ(vBoxes.size(), 2u);
    EXPECT_EQ(vBoxes[0].title, "Confirm wallet encryption");
    EXPECT_EQ(vBoxes[1].title, "Wallet encrypted");
    EXPECT_EQ(vBoxes[1].text,
              "<qt>Quorvella will close now to finish the encryption process. Remember that encrypting your wallet "
              "cannot fully protect your coins from being stolen by malware infecting your computer.<br><br><b>"
              "IMPORTANT: Any previous backups you have made of your wallet file should be replaced with the newly "
              "generated, encrypted wallet file. For security reasons, previous backups of the unencrypted wallet "
              "file will become useless as soon as you start using the new, encrypted wallet.</b></qt>");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(pwallet->IsEncrypted());
    EXPECT_TRUE(pwallet->IsLocked());
    // Shows that the wallet was encrypted with the passphrase typed into the dialog.
    EXPECT_TRUE(pwallet->UnlockWithPassphrase("secret"));
}

TEST_F(AskPassphraseDialogTest, UnlockingSetsTheStakingOnlyFlagFromTheBox)
{
    EncryptWallet();
    const struct {
        PassphraseMode mode;
        bool fUncheck;  // the user clears "For staking only"
        bool fStakingOnly;
    } cases[] = {
        {UnlockForStaking, false, true},
        {UnlockForStaking, true, false},
        {Unlock, false, false},
    };
    for (const auto& c : cases) {
        // Starts from the opposite of the expected value, so that a dialog that left the flag
        // alone would fail in every case, including those that expect false.
        fUnlockedForStakingOnly = !c.fStakingOnly;
        AskPassphraseDialog dialog(c.mode);
        if (c.fUncheck)
            dialog.findChild<QCheckBox*>("stakingCheckBox")->setChecked(false);
        // A successful unlock shows no box at all.
        EXPECT_TRUE(PressOk(dialog, {"secret"}).empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(pwallet->IsLocked());
        EXPECT_EQ(fUnlockedForStakingOnly.load(), c.fStakingOnly);
        // Locks the wallet again, so that the next case has something to unlock.
        ASSERT_TRUE(pwallet->LockKeys());
    }

    AskPassphraseDialog dialog(Unlock);
    // A wrong passphrase keeps the dialog open for another try and the wallet locked.
    ExpectBoxes(PressOk(dialog, {"wrong"}), {{"Wallet unlock failed", WRONG_PASSPHRASE_TEXT}});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(pwallet->IsLocked());
}

// The two failed attempts come first and must leave the passphrase as it was, because the third
// one still gives "secret" as the current one.
TEST_F(AskPassphraseDialogTest, ChangingThePassphrase)
{
    EncryptWallet();
    {
        AskPassphraseDialog dialog(ChangePassphrase);
        // The new passphrase and its repetition differ only in case. A mismatch and a wrong
        // current passphrase share the box title and differ in the text.
        ExpectBoxes(PressOk(dialog, {"secret", "new", "New"}),
                    {{"Wallet encryption failed", "The supplied passphrases do not match."}});
        EXPECT_TRUE(dialog.isVisible());
    }
    {
        AskPassphraseDialog dialog(ChangePassphrase);
        ExpectBoxes(PressOk(dialog, {"wrong", "new", "new"}), {{"Wallet encryption failed", WRONG_PASSPHRASE_TEXT}});
        EXPECT_TRUE(dialog.isVisible());
    }
    {
        AskPassphraseDialog dialog(ChangePassphrase);
        ExpectBoxes(PressOk(dialog, {"secret", "new", "new"}),
                    {{"Wallet encrypted", "Wallet passphrase was successfully changed."}});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(pwallet->IsLocked());
    // Tried while the wallet is still locked, so the refusal really concerns the old passphrase.
    // The new one then opens the wallet.
    EXPECT_FALSE(pwallet->UnlockWithPassphrase("secret"));
    EXPECT_TRUE(pwallet->UnlockWithPassphrase("new"));
}

TEST_F(AskPassphraseDialogTest, DecryptingIsAlwaysRefused)
{
    EncryptWallet();
    AskPassphraseDialog dialog(Decrypt);
    // The passphrase given is the right one, yet the answer is the text for a wrong one, and the
    // wallet stays encrypted.
    ExpectBoxes(PressOk(dialog, {"secret"}), {{"Wallet decryption failed", WRONG_PASSPHRASE_TEXT}});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(pwallet->IsEncrypted());
}

// Does not use PressOk, which would attach the model. The filled fields still enable OK, so the
// click does reach the dialog.
TEST_F(AskPassphraseDialogTest, WithoutAModelOkDoesNothing)
{
    AskPassphraseDialog dialog(Encrypt);
    dialog.show();
    Field(dialog, 2)->setText("secret");
    Field(dialog, 3)->setText("secret");
    CModalAnswer answer;
    OkButton(dialog)->click();
    EXPECT_TRUE(answer.boxes.empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(pwallet->IsEncrypted());
}

TEST(AskPassphraseDialog, CapsLockIsInferredFromTheLettersTyped)
{
    AskPassphraseDialog dialog(Unlock);
    dialog.show();
    QLabel* caps = dialog.findChild<QLabel*>("capsLabel");
    const QString warning = "Warning: The Caps Lock key is on!";
    // The steps build on each other in one dialog: the digit proves something only because the
    // warning is already on from the 'A' before it. A letter warns when its case disagrees with
    // Shift.
    const struct {
        char ch;
        Qt::KeyboardModifiers modifiers;
        bool fWarned;
    } steps[] = {
        {'A', Qt::NoModifier, true},      // upper case without Shift
        {'7', Qt::NoModifier, true},      // a digit changes nothing
        {'a', Qt::NoModifier, false},     // lower case without Shift
        {'a', Qt::ShiftModifier, true},   // lower case with Shift
        {'A', Qt::ShiftModifier, false},  // upper case with Shift
    };
    for (const auto& s : steps) {
        QTest::keyClick(Field(dialog, 1), s.ch, s.modifiers);
        EXPECT_EQ(caps->text(), s.fWarned ? warning : QString()) << s.ch;
    }
    // Outside the fields only the Caps Lock key itself counts.
    QTest::keyClick(&dialog, Qt::Key_CapsLock);
    EXPECT_EQ(caps->text(), warning);
    QTest::keyClick(&dialog, Qt::Key_CapsLock);
    EXPECT_EQ(caps->text(), QString());
    // A non-ASCII letter by its Unicode category.
    QKeyEvent upperUmlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, QString(QChar(0xc4)));
    // Sent as a ready-made event, because the text of the key has to be the letter itself. It is
    // upper case and comes without Shift, so the warning appears.
    QApplication::sendEvent(Field(dialog, 1), &upperUmlaut);
    EXPECT_EQ(caps->text(), warning);
}

TEST(AskPassphraseDialog, FieldsHoldOnlyBlanksWithNoUndoBeforeTheyGo)
{
    // Created with new so that the test can destroy it and still look at what its fields last
    // reported.
    auto* dialog = new AskPassphraseDialog(ChangePassphrase);
    std::vector<QString> vLastTexts(3);
    // Starts as true, so that a field that is never wiped fails the check at the end.
    std::vector<bool> vUndoAfterWipe(3, true);
    const char* const texts[] = {"old one", "new", "new passphrase"};
    for (int n = 1; n <= 3; n++) {
        QLineEdit* edit = Field(*dialog, n);
        QTest::keyClicks(edit, texts[n - 1]);
        // Typing by keys builds up an undo history, which setText would not. Without one, the
        // later check for no undo would prove nothing.
        EXPECT_TRUE(edit->isUndoAvailable());
        // Connected after the typing, so it records only what happens to the text from then on. n
        // and edit are captured by value, since the loop is long over when the lambda runs.
        QObject::connect(edit, &QLineEdit::textChanged, [&, n, edit](const QString& text) {
            vLastTexts[n - 1] = text;
            vUndoAfterWipe[n - 1] = edit->isUndoAvailable();
        });
    }
    delete dialog;
    for (int n = 1; n <= 3; n++) {
        // The blanks match the typed text in length: seven for "old one", three for "new" and
        // fourteen for "new passphrase".
        EXPECT_EQ(vLastTexts[n - 1], QString(int(strlen(texts[n - 1])), ' ')) << n;
        EXPECT_FALSE(vUndoAfterWipe[n - 1]) << n;
    }
}

