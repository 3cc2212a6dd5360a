// The sign and verify dialog on the node's wallet: signatures made here
// agree with the RPC commands signmessage and verifymessage in both
// directions, and every failure shows its status text.
#include "qt/signverifymessagedialog.h"

#include "common/datadir.h"
#include "crypto/hash.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/walletmodel.h"
#include "test/qt/modalanswer.h"
#include "test/rpc/walletrpcfixture.h"
#include "wallet/walletsettings.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The tests compare these with a widget's whole style sheet text, so any other spelling of the
// same style counts as a difference.
const char* const RED = "QLabel { color: red; }";
const char* const GREEN = "QLabel { color: green; }";
const char* const INVALID = "background:#FF8080";

// The dialog under test and the RPC commands work on the same pwallet. A signature made through
// one can therefore be checked through the other, and unlocking or locking the wallet affects
// both.
class SignVerifyMessageDialogTest : public WalletRpcTest
{
protected:
    // The dialog keeps working with the model attached to it, so the model has to outlive it.
    // TearDown resets the two in that order.
    std::unique_ptr<WalletModel> model;
    std::unique_ptr<SignVerifyMessageDialog> dialog;
    // The answer to the wallet model's unlock request: the passphrase to
    // unlock with, or empty to cancel.
    std::string strUnlockWith;
    // Goes up for each request, whether it is answered or cancelled. A count that stays at 0 shows
    // that the dialog refused before it came to the passphrase.
    int nUnlockRequests = 0;

    void SetUp() override
    {
        WalletRpcTest::SetUp();
        // Has to stand in the options before LoadWalletSettingsFromOptions is called on the next
        // line, which is what carries it into the wallet settings.
        mapOptions["-keypool"] = "3";
        LoadWalletSettingsFromOptions();
        model.reset(new WalletModel(pwallet.get(), nullptr));
        // A connection to a plain lambda runs it directly inside the emit. By the time the signal
        // returns to the code that asked, the wallet is already unlocked or has stayed locked. The
        // connection ends with the model that sends the signal.
        QObject::connect(model.get(), &WalletModel::requireUnlock, [this] {
            nUnlockRequests++;
            // With an empty passphrase nothing is done, and the wallet that stays locked is what
            // the dialog sees as a cancelled request.
            if (!strUnlockWith.empty()) {
                EXPECT_TRUE(model->setLocked(false, strUnlockWith.c_str()));
            }
        });
        dialog.reset(new SignVerifyMessageDialog);
        dialog->attachModel(model.get());
    }
    void TearDown() override
    {
        dialog.reset();
        model.reset();
        WalletRpcTest::TearDown();
    }

    template <typename T>
    T* Child(const char* pszName)
    {
        // findChild matches the object name and the type together, and T may also be a base class
        // of the widget's own class. A mismatch in either gives null, which is reported with the
        // name looked for.
        T* child = dialog->findChild<T*>(pszName);
        EXPECT_NE(child, nullptr) << pszName;
        return child;
    }
    // Signs in the dialog; the status text (the signature in strSignature).
    QString Sign(const std::string& strAddress, const QString& message, QString* pSignature = nullptr)
    {
        // Fills the fields as a user would. click() runs the button's handler before it returns,
        // so the status and the signature can be read straight afterwards.
        dialog->openSignTab(true);
        Child<QValidatedLineEdit>("addressIn_SM")->setText(QString::fromStdString(strAddress));
        Child<QPlainTextEdit>("messageIn_SM")->setPlainText(message);
        Child<QPushButton>("signMessageButton_SM")->click();
        // Copied after a failure as well, so the caller gets whatever the field then holds, and an
        // earlier value in its variable does not survive.
        if (pSignature)
            *pSignature = Child<QLineEdit>("signatureOut_SM")->text();
        return Child<QLabel>("statusLabel_SM")->text();
    }
    // Hands all three texts to the widgets unchecked, so that malformed addresses and signatures
    // reach the dialog's own checks. Fields and styles left by an earlier call stay until this one
    // replaces them.
    QString Verify(const std::string& strAddress, const QString& message, const QString& signature)
    {
        dialog->openVerifyTab(true);
        Child<QValidatedLineEdit>("addressIn_VM")->setText(QString::fromStdString(strAddress));
        Child<QPlainTextEdit>("messageIn_VM")->setPlainText(message);
        Child<QValidatedLineEdit>("signatureIn_VM")->setText(signature);
        Child<QPushButton>("verifyMessageButton_VM")->click();
        return Child<QLabel>("statusLabel_VM")->text();
    }
    static std::string ScriptAddress()
    {
        // The hash of a one-byte script makes a well-formed address of this network that names a
        // script and no key. It serves as the refused address on both tabs and as the foreign
        // entry in the address book.
        const unsigned char script[] = {0x51};
        return CBase58Address(CDestination(CScriptID(Hash160(script, script + 1)))).ToText();
    }
    // A key-hash address of the network not in use.
    static std::string OtherNetworkAddress(const CKeyID& keyId)
    {
        // The address is turned into text between the two flips, so it takes the other network's
        // form. The second flip must come before the return, because the flag is global and the
        // rest of the test depends on it.
        fTestNet = !fTestNet;
        const std::string str = CBase58Address(keyId).ToText();
        fTestNet = !fTestNet;
        return str;
    }
};

}  // namespace

TEST_F(SignVerifyMessageDialogTest, SignaturesAgreeWithTheRpcCommands)
{
    // A letter outside ASCII, line breaks, an empty line and leading spaces: if the text field or
    // the dialog trimmed or converted any of them, the signature would cover other bytes than
    // strMessage, and verifymessage would not answer true.
    const QString message = QString::fromUtf8("Pay Ünal 5 coins\non Monday\n\n  indented");
    const std::string strMessage = message.toStdString();

    QString signature;
    EXPECT_EQ(Sign(WalletAddress(), message, &signature), "<nobr>Message signed.</nobr>");
    EXPECT_EQ(Child<QLabel>("statusLabel_SM")->styleSheet(), GREEN);
    EXPECT_EQ(RpcResultText("verifymessage", {WalletAddress(), signature.toStdString(), strMessage}), "true");
    // signing is deterministic: the command's signature is the same text
    EXPECT_EQ(RpcResult("signmessage", {WalletAddress(), strMessage}).GetStr(), signature.toStdString());

    Child<QPushButton>("copySignatureButton_SM")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), signature);

    // The other way: a signature from the command verifies here, with
    // exactly the same message only.
    const QString rpcSignature =
        QString::fromStdString(RpcResult("signmessage", {WalletAddress(), "short note"}).GetStr());
    EXPECT_EQ(Verify(WalletAddress(), "short note", rpcSignature), "<nobr>Message verified.</nobr>");
    EXPECT_EQ(Child<QLabel>("statusLabel_VM")->styleSheet(), GREEN);

    // Each text differs from the signed one in a single character: a capital letter, a line break
    // at the end, or a space at the end.
    const QString changed[] = {"short notE", "short note\n", "short note "};
    for (const QString& text : changed) {
        const QString status = Verify(WalletAddress(), text, rpcSignature);
        // The key is recovered from the signature and the message digest. With a changed digest
        // the result is normally some unrelated key, whose address does not match, but it can also
        // be no key at all. Which of the two happens depends on the digest, so both texts are
        // accepted.
        EXPECT_TRUE(status == "<nobr>Message verification failed.</nobr>" ||
                    status ==
                        "The signature did not match the message digest. Please check the signature and try again.")
            << status.toStdString();
        EXPECT_EQ(Child<QLabel>("statusLabel_VM")->styleSheet(), RED);
    }
    // A signature by another key names another address.
    const std::string strOther = CBase58Address(KeyIdOf(KeyFromNumber(77, true))).ToText();
    EXPECT_EQ(Verify(strOther, "short note", rpcSignature), "<nobr>Message verification failed.</nobr>");
    // The signature itself is well formed and yields a key, just not the one of the address
    // entered, so its field is not marked as invalid.
    EXPECT_NE(Child<QValidatedLineEdit>("signatureIn_VM")->styleSheet(), INVALID);
}

TEST_F(SignVerifyMessageDialogTest, AddressRefusalsOnBothTabs)
{
    const CKeyID keyId = KeyIdOf(keyWallet);
    const QString invalid = "The entered address is invalid. Please check the address and try again.";
    const QString notKey = "The entered address does not refer to a key. Please check the address and try again.";
    // The third address keeps the first 33 characters of a valid one and replaces the next with x,
    // or with y where it is an x already. The text is therefore certain to differ, and its
    // checksum no longer fits.
    const struct {
        std::string strAddress;
        QString status;
    } cases[] = {
        {"", invalid},
        {"not an address", invalid},
        {WalletAddress().substr(0, 33) + (WalletAddress()[33] == 'x' ? "y" : "x"), invalid},
        {OtherNetworkAddress(keyId), invalid},
        {ScriptAddress(), notKey},
    };
    // The same dialog serves all the cases, so from the second pass on each attempt starts with
    // the error and the marked field of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strAddress);
        EXPECT_EQ(Sign(c.strAddress, "m"), c.status);
        EXPECT_EQ(Child<QLabel>("statusLabel_SM")->styleSheet(), RED);
        EXPECT_EQ(Child<QValidatedLineEdit>("addressIn_SM")->styleSheet(), INVALID);
        EXPECT_TRUE(Child<QLineEdit>("signatureOut_SM")->text().isEmpty());
        // The status expected is the one about the address, whatever the signature is worth: the
        // address is judged first.
        EXPECT_EQ(Verify(c.strAddress, "m", "c2ln"), c.status);
        EXPECT_EQ(Child<QLabel>("statusLabel_VM")->styleSheet(), RED);
        EXPECT_EQ(Child<QValidatedLineEdit>("addressIn_VM")->styleSheet(), INVALID);
    }
    EXPECT_EQ(nUnlockRequests, 0) << "a refused address asks for no passphrase";
}

TEST_F(SignVerifyMessageDialogTest, SigningFailures)
{
    // A valid address whose key the wallet lacks.
    const std::string strForeign = CBase58Address(KeyIdOf(KeyFromNumber(77, true))).ToText();
    // Filled beforehand, so that finding it empty after the failed attempt proves that the output
    // field was read and held nothing.
    QString signature = "stale";
    EXPECT_EQ(Sign(strForeign, "m", &signature), "Private key for the entered address is not available.");
    EXPECT_TRUE(signature.isEmpty());
    EXPECT_EQ(Child<QLabel>("statusLabel_SM")->styleSheet(), RED);

    // Encrypting leaves the wallet locked, as the next line demands. Both are ASSERTs because the
    // unlock steps below mean nothing on an open wallet.
    ASSERT_TRUE(model->setEncrypted(true, "secret"));
    ASSERT_TRUE(pwallet->IsLocked());
    EXPECT_EQ(Sign(WalletAddress(), "m", &signature), "Wallet unlock was cancelled.");
    // strUnlockWith is still empty, so the request was cancelled. The count of 1 also shows that
    // the attempt with the foreign address had asked for nothing.
    EXPECT_EQ(nUnlockRequests, 1);
    EXPECT_TRUE(signature.isEmpty());
    EXPECT_TRUE(pwallet->IsLocked());

    // Unlocked for the signature, locked again after it.
    strUnlockWith = "secret";
    EXPECT_EQ(Sign(WalletAddress(), "m", &signature), "<nobr>Message signed.</nobr>");
    EXPECT_EQ(nUnlockRequests, 2);
    EXPECT_TRUE(pwallet->IsLocked());
    // The wallet is locked again by now: verifying needs only the signature, the address and the
    // message, and no private key.
    EXPECT_EQ(RpcResultText("verifymessage", {WalletAddress(), signature.toStdString(), "m"}), "true");
}

TEST_F(SignVerifyMessageDialogTest, SignatureRefusals)
{
    // A single character is refused as undecodable. Empty text gets past the decoding and fails
    // only at the match, so it shows the second status and not the first.
    const struct {
        QString signature;
        QString status;
    } cases[] = {
        {"a", "The signature could not be decoded. Please check the signature and try again."},
        {"", "The signature did not match the message digest. Please check the signature and try again."},
        // 65 bytes that recover no key
        {QString(88, 'A'), "The signature did not match the message digest. Please check the signature and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature.toStdString());
        EXPECT_EQ(Verify(WalletAddress(), "m", c.signature), c.status);
        EXPECT_EQ(Child<QLabel>("statusLabel_VM")->styleSheet(), RED);
        EXPECT_EQ(Child<QValidatedLineEdit>("signatureIn_VM")->styleSheet(), INVALID);
        EXPECT_NE(Child<QValidatedLineEdit>("addressIn_VM")->styleSheet(), INVALID);
    }
}

TEST_F(SignVerifyMessageDialogTest, StatusClearsOnEntryAndTheClearButtonsEmptyTheTab)
{
    QString signature;
    Sign(WalletAddress(), "m", &signature);
    ASSERT_FALSE(signature.isEmpty());
    QLineEdit* out = Child<QLineEdit>("signatureOut_SM");
    // One click on the output does two things: it clears the status and selects the whole
    // signature, ready to be copied.
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_TRUE(Child<QLabel>("statusLabel_SM")->text().isEmpty());
    EXPECT_EQ(out->selectedText(), signature);

    Verify("bad", "m", "x");
    ASSERT_FALSE(Child<QLabel>("statusLabel_VM")->text().isEmpty());
    // A text edit receives its mouse events on the viewport, but focus events on the widget
    // itself. The focus event is sent by hand, so the outcome does not hang on the window being
    // active.
    QTest::mouseClick(Child<QPlainTextEdit>("messageIn_VM")->viewport(), Qt::LeftButton);
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(Child<QPlainTextEdit>("messageIn_VM"), &focusIn);
    EXPECT_TRUE(Child<QLabel>("statusLabel_VM")->text().isEmpty());

    // Repeated because the status was just cleared. The bad address also marks its field, which
    // gives the clear button a style to reset as well as texts to empty.
    Verify("bad", "m", "x");
    Child<QPushButton>("clearButton_VM")->click();
    EXPECT_TRUE(Child<QValidatedLineEdit>("addressIn_VM")->text().isEmpty());
    EXPECT_NE(Child<QValidatedLineEdit>("addressIn_VM")->styleSheet(), INVALID);
    EXPECT_TRUE(Child<QPlainTextEdit>("messageIn_VM")->toPlainText().isEmpty());
    EXPECT_TRUE(Child<QValidatedLineEdit>("signatureIn_VM")->text().isEmpty());
    EXPECT_TRUE(Child<QLabel>("statusLabel_VM")->text().isEmpty());

    Sign("bad", "m");
    Child<QPushButton>("clearButton_SM")->click();
    EXPECT_TRUE(Child<QValidatedLineEdit>("addressIn_SM")->text().isEmpty());
    EXPECT_NE(Child<QValidatedLineEdit>("addressIn_SM")->styleSheet(), INVALID);
    EXPECT_TRUE(Child<QPlainTextEdit>("messageIn_SM")->toPlainText().isEmpty());
    EXPECT_TRUE(out->text().isEmpty());
    EXPECT_TRUE(Child<QLabel>("statusLabel_SM")->text().isEmpty());

    // The paste button presets the clipboard's address.
    QApplication::clipboard()->setText(QString::fromStdString(WalletAddress()));
    Child<QPushButton>("pasteButton_SM")->click();
    EXPECT_EQ(Child<QValidatedLineEdit>("addressIn_SM")->text().toStdString(), WalletAddress());
}

namespace {

// Both tabs' address-book buttons open the book on the tab that fits
// (receiving addresses to sign with, sending ones to verify against) and
// put the chosen address into the tab's field.
TEST_F(SignVerifyMessageDialogTest, AddressBookButtonsPresetTheChosenAddress)
{
    const std::string strForeign = ScriptAddress();
    {
        // The lock covers both label changes and ends with this block, before the event loop runs
        // and the dialog opens the book.
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->SetAddressLabel(CBase58Address(WalletAddress()).Destination(), "Mine"));
        ASSERT_TRUE(pwallet->SetAddressLabel(CBase58Address(strForeign).Destination(), "Shop"));
    }
    // Lets events that the label changes may have queued be handled before a button opens the
    // book.
    QCoreApplication::processEvents();

    struct Case {
        const char* pszButton;
        const char* pszField;
        std::string strAddress;
    };
    const Case cases[] = {
        {"addressBookButton_SM", "addressIn_SM", WalletAddress()},
        {"addressBookButton_VM", "addressIn_VM", strForeign},
    };
    for (const Case& c : cases) {
        bool fPicked = false;
        {
            // Set up before the click, because click() returns only after the modal dialog has
            // closed. The callback works on that dialog from inside the click, and accept() is
            // what lets it go on.
            CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* opened) {
                auto* table = opened->findChild<QTableView*>("tableView");
                // Passes over dialogs that have no such table, and acts only once even if it is
                // called again.
                if (fPicked || table == nullptr)
                    return;
                fPicked = true;
                // Searches column 1 from the first row and stops at the first hit. The model is
                // the one the view shows, so an address that belongs to the other tab is not found
                // and the size is 0.
                const QModelIndexList found = table->model()->match(
                    table->model()->index(0, 1), Qt::EditRole, QString::fromStdString(c.strAddress), 1,
                    Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1) << c.pszButton << ": the address is on the tab opened";
                table->selectRow(found[0].row());
                opened->accept();
            });
            Child<QPushButton>(c.pszButton)->click();
        }
        // Without this check, a button that opened no address book would show up only as a wrong
        // text in the field.
        EXPECT_TRUE(fPicked) << c.pszButton;
        EXPECT_EQ(Child<QValidatedLineEdit>(c.pszField)->text().toStdString(), c.strAddress) << c.pszButton;
    }
}

}  // namespace
