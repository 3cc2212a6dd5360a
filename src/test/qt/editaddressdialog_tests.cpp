/*
 * Drives the address editor through its real widgets: text is typed key by key, OK is clicked with
 * the mouse, and the outcome is read from the dialog, from the message boxes it raises and from
 * the address book. Each dialog is given its model first, then a row or a preset address where the
 * mode needs one, and only then is it shown and typed into. A message box blocks inside the click
 * that raises it, so a CModalAnswer has to be polling before OK is clicked. Cases within one test
 * share one book and wallet, so their order matters.
 */
#include "qt/editaddressdialog.h"

#include "test/qt/addressbookfixture.h"
#include "test/qt/modalanswer.h"
#include "test/wallet/walletfaults.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class EditAddressDialogTest : public AddressBookTest
{
protected:
    // The dialog's fields and its OK button.
    static QLineEdit* LabelEdit(EditAddressDialog& dialog) { return dialog.findChild<QLineEdit*>("labelEdit"); }
    static QLineEdit* AddressEdit(EditAddressDialog& dialog)
    {
        return dialog.findChild<QLineEdit*>("addressEdit");
    }
    // The assertion returns from this helper only. If the button is missing, the failure is
    // recorded but the calling test goes on with its next line.
    static void ClickOk(EditAddressDialog& dialog)
    {
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // Replaces the text of a field as typed.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // Key clicks add to what the field already holds, such as a label loaded from a row, so it
        // is emptied first. Typing an empty text therefore just leaves the field blank. Unlike
        // setText, key clicks also pass through any validator of the field.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

// Every refusal of the address table keeps the editor open and names the
// reason in a box titled like the dialog; the book stays as it was.
TEST_F(EditAddressDialogTest, RefusalsKeepTheDialogOpenWithTheirMessage)
{
    // The rows run in order on the same wallet. The one that encrypts the wallet stands last
    // because its preparation is not undone, and a row placed after it would run against an
    // encrypted wallet.
    const struct {
        const char* name;
        int mode;
        QString editRow;  // the row loaded in the edit modes
        QString label;
        QString address;  // typed where the field is editable
        // Runs before the book is copied for comparison; null when the row needs no preparation.
        std::function<void()> prepare;
        QString title;
        QString text;
    } cases[] = {
        {"new sending, invalid", EditAddressDialog::NewSendingEntry, "", "x", "1QWrongAddress", nullptr,
         "New sending address", "The entered address \"1QWrongAddress\" is not a valid Quorvella address."},
        {"new sending, empty", EditAddressDialog::NewSendingEntry, "", "x", "", nullptr, "New sending address",
         "The entered address \"\" is not a valid Quorvella address."},
        {"new sending, in book", EditAddressDialog::NewSendingEntry, "", "x", strCarol, nullptr,
         "New sending address", "The entered address \"" + strCarol + "\" is already in the address book."},
        {"edit sending, in book", EditAddressDialog::EditSendingEntry, strAlice, "alice", strCarol, nullptr,
         "Edit sending address", "The entered address \"" + strCarol + "\" is already in the address book."},
        {"edit sending, own address", EditAddressDialog::EditSendingEntry, strAlice, "alice", strOwn, nullptr,
         "Edit sending address", "The entered address \"" + strOwn + "\" is already in the address book."},
        {"edit sending, empty address", EditAddressDialog::EditSendingEntry, strAlice, "alice", "", nullptr,
         "Edit sending address", "The entered address \"\" is not a valid Quorvella address."},
        {"new receiving, unlock cancelled", EditAddressDialog::NewReceivingEntry, "", "x", "",
         [this] { ASSERT_TRUE(walletModel->setEncrypted(true, "secret")); },
         "New receiving address", "Could not unlock wallet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare();
        // Copied after the preparation, so that only changes caused by the refused submit can make
        // the final comparison fail.
        const auto before = Book();
        EditAddressDialog dialog(c.mode);
        dialog.attachModel(model);
        if (!c.editRow.isEmpty())
            dialog.loadEntry(model->rowOfAddress(c.editRow));
        dialog.show();
        Type(LabelEdit(dialog), c.label);
        // The address field is disabled for a new receiving address, where that row's empty
        // address only fills the column.
        if (AddressEdit(dialog)->isEnabled())
            Type(AddressEdit(dialog), c.address);
        // Created just before the click: the box runs its own event loop inside ClickOk, where the
        // timer finds and closes it. When ClickOk returns, the box is already recorded.
        CModalAnswer answer;
        ClickOk(dialog);
        ASSERT_EQ(answer.boxes.size(), 1u);
        EXPECT_EQ(answer.boxes[0].title, c.title);
        EXPECT_EQ(answer.boxes[0].text, c.text);
        EXPECT_TRUE(dialog.isVisible());
        // A dialog that was never finished and one that was rejected both have a result other than
        // Accepted, so the visibility check above is what rules out a silent close.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        if (AddressEdit(dialog)->isEnabled()) {
            EXPECT_EQ(AddressEdit(dialog)->text(), c.address) << "the typed text stays for correcting";
        }
        RunQueued();
        EXPECT_EQ(Book(), before);
    }
}

// No label is typed, and the submit still gets as far as asking for a key, so an empty label is
// not what stops it.
TEST_F(EditAddressDialogTest, KeyPoolFailureIsCritical)
{
    EditAddressDialog dialog(EditAddressDialog::NewReceivingEntry);
    dialog.attachModel(model);
    dialog.show();
    // The escape ends before the p, which is no hex digit, so the string is the byte 4 followed by
    // the four letters of pool. The object lives to the end of the test and so covers the click.
    CRefusedWrites refused(strFile, "\x04pool");
    CModalAnswer answer;
    ClickOk(dialog);
    ASSERT_EQ(answer.boxes.size(), 1u);
    EXPECT_EQ(answer.boxes[0].title, "New receiving address");
    EXPECT_EQ(answer.boxes[0].text, "New key generation failed.");
    EXPECT_TRUE(dialog.isVisible());
}

// What each mode stores when the table takes it, and what it then reports
// as the entered address.
TEST_F(EditAddressDialogTest, AcceptedEntriesInEachMode)
{
    // Neither address may be in the book at the start. Erin's is only preset in the second block
    // and must not be stored there, or the later edit of Alice's entry to that address would be
    // refused as a duplicate.
    const QString strDave = AddressOf(KeyFromNumber(34, true));
    const QString strErin = AddressOf(KeyFromNumber(35, true));

    {
        EditAddressDialog dialog(EditAddressDialog::NewSendingEntry);
        EXPECT_EQ(dialog.windowTitle(), "New sending address");
        dialog.attachModel(model);
        dialog.show();
        Type(LabelEdit(dialog), "dave");
        Type(AddressEdit(dialog), strDave);
        // No box is expected here. The answerer proves that, and it would also close an unexpected
        // one instead of leaving the click blocked.
        CModalAnswer answer;
        ClickOk(dialog);
        EXPECT_TRUE(answer.boxes.empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.enteredAddress(), strDave);
        EXPECT_EQ(Book()[strDave.toStdString()], "dave");
    }
    {
        // The address comes from the key pool, not from the disabled field.
        EditAddressDialog dialog(EditAddressDialog::NewReceivingEntry);
        EXPECT_EQ(dialog.windowTitle(), "New receiving address");
        dialog.attachModel(model);
        dialog.presetAddress(strErin);
        EXPECT_FALSE(AddressEdit(dialog)->isEnabled());
        dialog.show();
        Type(LabelEdit(dialog), "fresh");
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The preset address must not come back: after the accept the dialog reports the address
        // of the new key, and the label is stored under that one.
        EXPECT_NE(dialog.enteredAddress(), strErin);
        EXPECT_TRUE(walletModel->isValidAddress(dialog.enteredAddress()));
        EXPECT_EQ(Book()[dialog.enteredAddress().toStdString()], "fresh");
    }
    RunQueued();
    {
        // Only the label of a receiving entry can change.
        EditAddressDialog dialog(EditAddressDialog::EditReceivingEntry);
        EXPECT_EQ(dialog.windowTitle(), "Edit receiving address");
        dialog.attachModel(model);
        // The row number comes from the model, so the model has to be attached before the entry
        // can be loaded.
        dialog.loadEntry(model->rowOfAddress(strOwn));
        EXPECT_EQ(LabelEdit(dialog)->text(), "mine");
        EXPECT_EQ(AddressEdit(dialog)->text(), strOwn);
        EXPECT_FALSE(AddressEdit(dialog)->isEnabled());
        dialog.show();
        Type(LabelEdit(dialog), "my own");
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.enteredAddress(), strOwn);
        EXPECT_EQ(Book()[strOwn.toStdString()], "my own");
    }
    {
        // Label and address of a sending entry in one submit.
        EditAddressDialog dialog(EditAddressDialog::EditSendingEntry);
        EXPECT_EQ(dialog.windowTitle(), "Edit sending address");
        dialog.attachModel(model);
        dialog.loadEntry(model->rowOfAddress(strAlice));
        dialog.show();
        Type(LabelEdit(dialog), "Alice B.");
        Type(AddressEdit(dialog), strErin);
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.enteredAddress(), strErin);
        // The entry is moved, not copied: the old address disappears, and the label typed in the
        // same submit ends up under the new one.
        EXPECT_EQ(Book().count(strAlice.toStdString()), 0u);
        EXPECT_EQ(Book()[strErin.toStdString()], "Alice B.");
    }
    {
        // An unchanged edit is no refusal.
        RunQueued();
        // Nothing is typed, so Carol's address is submitted from her own row. The same address is
        // refused as a duplicate when it is entered for Alice's row, so the duplicate check has to
        // leave out the row being edited.
        EditAddressDialog dialog(EditAddressDialog::EditSendingEntry);
        dialog.attachModel(model);
        dialog.loadEntry(model->rowOfAddress(strCarol));
        dialog.show();
        CModalAnswer answer;
        ClickOk(dialog);
        EXPECT_TRUE(answer.boxes.empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.enteredAddress(), strCarol);
    }
}

// With a null model a submit is neither stored nor refused with a message: storeEntry returns
// false, the dialog stays open, and the entered address is empty although the field holds Carol's.
TEST_F(EditAddressDialogTest, WithoutModelOkDoesNothing)
{
    EditAddressDialog dialog(EditAddressDialog::NewSendingEntry);
    dialog.attachModel(nullptr);
    dialog.show();
    Type(AddressEdit(dialog), strCarol);
    CModalAnswer answer;
    ClickOk(dialog);
    EXPECT_TRUE(answer.boxes.empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.storeEntry());
    EXPECT_EQ(dialog.enteredAddress(), "");
}

}  // namespace
