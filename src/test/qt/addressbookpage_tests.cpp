/*
 * Drives the address book page through its widgets and slots, on top of the wallet and table model
 * that the base fixture sets up. A change reaches the table in two steps: the wallet's book
 * changes at once, and the rows follow when the queued notification is run, so a test calls
 * RunQueued before it looks at the table again. Dialogs that block are answered by code arranged
 * beforehand, either a timer or a CModalAnswer that exists while the dialog is open.
 */
#include "qt/addressbookpage.h"

#include "qt/editaddressdialog.h"
#include "qt/qrcodedialog.h"
#include "test/qt/addressbookfixture.h"
#include "test/qt/modalanswer.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The helpers find the page's widgets by object name and work on the table through the view's own
// model. A row number here is therefore a row as displayed, after filtering and sorting, and not a
// row of AddressTableModel.
class AddressBookPageTest : public AddressBookTest
{
protected:
    static QTableView* Table(AddressBookPage& page) { return page.findChild<QTableView*>("tableView"); }
    static QPushButton* Button(AddressBookPage& page, const char* name)
    {
        return page.findChild<QPushButton*>(name);
    }
    // Selects the table's row of the address.
    static void Select(AddressBookPage& page, const QString& address)
    {
        QAbstractItemModel* proxy = Table(page)->model();
        for (int row = 0; row < proxy->rowCount(); row++) {
            if (proxy->index(row, AddressTableModel::AddressColumn).data().toString() == address) {
                Table(page)->selectRow(row);
                return;
            }
        }
        // A missing address is reported but does not end the test, and the selection stays as it
        // was.
        ADD_FAILURE() << "no row of " << address.toStdString();
    }
    // The addresses of the table's rows, top to bottom.
    static std::vector<QString> Shown(AddressBookPage& page)
    {
        std::vector<QString> shown;
        QAbstractItemModel* proxy = Table(page)->model();
        for (int row = 0; row < proxy->rowCount(); row++)
            shown.push_back(proxy->index(row, AddressTableModel::AddressColumn).data().toString());
        return shown;
    }
    // The texts of the context menu opened on the first row ("-" for a
    // separator), the menu closed again.
    static std::vector<QString> ContextMenu(AddressBookPage& page)
    {
        std::vector<QString> texts;
        // The timer has to be started before the signal is emitted, because the menu runs its own
        // event loop and the emit returns only when the menu is closed. For the same reason texts
        // is still alive when the lambda fills it.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                texts.push_back(action->isSeparator() ? "-" : action->text());
            menu->close();
        });
        QTableView* table = Table(page);
        // Stands in for a right click on the centre of the first cell. The position is in the
        // coordinates of the table's viewport, as visualRect gives it.
        emit table->customContextMenuRequested(table->visualRect(table->model()->index(0, 0)).center());
        return texts;
    }
    // Runs an address editor the page opens: types the label and the
    // address (where editable) and presses OK.
    static std::function<void(QDialog*)> FillEditor(const QString& label, const QString& address)
    {
        // label and address are copied into the function, since it runs after FillEditor has
        // returned. Dialogs of other types are left alone, and an address field that is disabled
        // keeps its text.
        return [label, address](QDialog* dialog) {
            if (!qobject_cast<EditAddressDialog*>(dialog))
                return;
            dialog->findChild<QLineEdit*>("labelEdit")->setText(label);
            QLineEdit* addressEdit = dialog->findChild<QLineEdit*>("addressEdit");
            if (addressEdit->isEnabled())
                addressEdit->setText(address);
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        };
    }
};

// Each tab shows only its entry type, sorted by label.
TEST_F(AddressBookPageTest, EachTabShowsItsEntriesByLabel)
{
    AddressBookPage sending(AddressBookPage::ManageMode, AddressBookPage::SendingAddressesTab);
    sending.attachModel(model);
    // Bob has no label: first.
    EXPECT_EQ(Shown(sending), std::vector<QString>({strBob, strAlice, strCarol}));
    AddressBookPage receiving(AddressBookPage::ManageMode, AddressBookPage::ReceivingAddressesTab);
    receiving.attachModel(model);
    EXPECT_EQ(Shown(receiving), std::vector<QString>({strOwn}));
    // A relabelled entry moves.
    Label(strCarol, "Aaron");
    // The wallet has the new label already, but the row moves only when the notification is
    // handled. "Aaron" then comes before "alice" and still after Bob's empty label.
    RunQueued();
    EXPECT_EQ(Shown(sending), std::vector<QString>({strBob, strCarol, strAlice}));
}

// The buttons follow the selection and the tab; the context menu differs
// by tab.
TEST_F(AddressBookPageTest, ButtonsAndContextMenuByTabAndSelection)
{
    const struct {
        int tab;
        QString address;
        std::vector<QString> menu;
    } cases[] = {
        {AddressBookPage::SendingAddressesTab, strAlice,
         {"&Copy Address", "Copy &Label", "&Edit", "&Delete", "-", "Show &QR Code", "&Verify Message"}},
        {AddressBookPage::ReceivingAddressesTab, strOwn,
         {"&Copy Address", "Copy &Label", "&Edit", "-", "Show &QR Code", "Sign &Message"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        const bool sending = c.tab == AddressBookPage::SendingAddressesTab;
        AddressBookPage page(AddressBookPage::ManageMode, c.tab);
        page.attachModel(model);
        // Child widgets count as visible only inside a window that is shown, so the visibility
        // checks below depend on this.
        page.show();
        QPushButton* del = Button(page, "deleteButton");
        QPushButton* sign = Button(page, "signMessage");
        QPushButton* verify = Button(page, "verifyMessage");
        QPushButton* copy = Button(page, "copyToClipboard");
        QPushButton* qr = Button(page, "showQRCode");
        // The box with the Ok button serves the chooser; a page in ManageMode hides it.
        EXPECT_FALSE(page.findChild<QDialogButtonBox*>("buttonBox")->isVisible());
        EXPECT_EQ(page.findChild<QWidget*>("labelExplanation")->isVisible(), !sending);

        // Nothing selected: all disabled; the other tab's button hidden.
        EXPECT_EQ(del->isVisible(), sending);
        EXPECT_EQ(sign->isVisible(), !sending);
        // The verify button is visible on both tabs until a row is selected. Selecting one on the
        // receiving tab hides it, and clearing the selection later does not bring it back.
        EXPECT_TRUE(verify->isVisible());
        for (QPushButton* button : {del, sign, verify, copy, qr})
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

        Select(page, c.address);
        EXPECT_EQ(del->isVisible(), sending);
        EXPECT_EQ(del->isEnabled(), sending);
        EXPECT_EQ(sign->isVisible(), !sending);
        EXPECT_EQ(sign->isEnabled(), !sending);
        EXPECT_EQ(verify->isVisible(), sending);
        EXPECT_EQ(verify->isEnabled(), sending);
        EXPECT_TRUE(copy->isEnabled());
        EXPECT_TRUE(qr->isEnabled());

        Table(page)->clearSelection();
        for (QPushButton* button : {del, sign, verify, copy, qr})
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_EQ(verify->isVisible(), sending) << "hidden on the receiving tab once a row was selected";

        EXPECT_EQ(ContextMenu(page), c.menu);
    }
}

// The chooser returns the selected address; OK without a selection
// rejects. The page of the main window never closes through done.
TEST_F(AddressBookPageTest, PickModeReturnsTheChosenAddress)
{
    {
        AddressBookPage chooser(AddressBookPage::PickMode, AddressBookPage::SendingAddressesTab);
        chooser.attachModel(model);
        // exec blocks, so the click is queued first and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            chooser.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        // A chooser left open fails the test instead of hanging it.
        QTimer::singleShot(5000, &chooser, [&] { chooser.QDialog::done(-1); });
        // The fallback timer would end exec with -1, which is neither Rejected nor Accepted, so
        // this check would fail. It names QDialog::done in full to go past the page's own done.
        EXPECT_EQ(chooser.exec(), QDialog::Rejected);
        EXPECT_EQ(chooser.chosenAddress, "");
    }
    {
        AddressBookPage chooser(AddressBookPage::PickMode, AddressBookPage::SendingAddressesTab);
        chooser.attachModel(model);
        QTimer::singleShot(0, [&] {
            Select(chooser, strCarol);
            chooser.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        // A chooser left open fails the test instead of hanging it.
        QTimer::singleShot(5000, &chooser, [&] { chooser.QDialog::done(-1); });
        EXPECT_EQ(chooser.exec(), QDialog::Accepted);
        EXPECT_EQ(chooser.chosenAddress, strCarol);
    }
    {
        // A double click picks, and edits nothing in place.
        AddressBookPage chooser(AddressBookPage::PickMode, AddressBookPage::ReceivingAddressesTab);
        chooser.attachModel(model);
        EXPECT_EQ(Table(chooser)->editTriggers(), QAbstractItemView::NoEditTriggers);
        QTimer::singleShot(0, [&] {
            Select(chooser, strOwn);
            QTableView* table = Table(chooser);
            // The receiving tab has a single row, strOwn, so row 0 is the right one. A user's
            // double click begins with an ordinary click, and the test sends the two in that
            // order.
            const QPoint point = table->visualRect(table->model()->index(0, 1)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, point);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        });
        // A chooser left open fails the test instead of hanging it.
        QTimer::singleShot(5000, &chooser, [&] { chooser.QDialog::done(-1); });
        EXPECT_EQ(chooser.exec(), QDialog::Accepted);
        EXPECT_EQ(chooser.chosenAddress, strOwn);
    }
    {
        AddressBookPage page(AddressBookPage::ManageMode, AddressBookPage::SendingAddressesTab);
        page.attachModel(model);
        page.show();
        Select(page, strCarol);
        // Escape ends in done as well, by way of QDialog's reject. In ManageMode neither that nor
        // the direct call may close the page or set chosenAddress.
        QTest::keyClick(&page, Qt::Key_Escape);
        page.done(QDialog::Accepted);
        EXPECT_TRUE(page.isVisible());
        EXPECT_EQ(page.chosenAddress, "");
    }
}

// "New Address" selects the new row once the wallet's notification has
// added it; an entry added otherwise is not selected.
TEST_F(AddressBookPageTest, NewAddressIsSelectedWhenItArrives)
{
    // The fixture does not use keys 34 and 35, so both addresses are new to the book.
    const QString strDave = AddressOf(KeyFromNumber(34, true));
    const QString strErin = AddressOf(KeyFromNumber(35, true));
    AddressBookPage page(AddressBookPage::ManageMode, AddressBookPage::SendingAddressesTab);
    page.attachModel(model);
    page.show();

    // This entry goes straight into the wallet. Its row arrives by a notification like the one
    // below, but without the button having been pressed, so it must not be selected.
    Label(strErin, "erin");
    RunQueued();
    EXPECT_FALSE(Table(page)->selectionModel()->hasSelection());

    {
        CModalAnswer answer({QMessageBox::Ok}, FillEditor("dave", strDave));
        QTest::mouseClick(Button(page, "newAddressButton"), Qt::LeftButton);
    }
    // The new row gets into the table with the notification, so it cannot be selected any earlier
    // than this.
    RunQueued();
    const QModelIndexList selected = Table(page)->selectionModel()->selectedRows(AddressTableModel::AddressColumn);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].data().toString(), strDave);
    EXPECT_EQ(Book()[strDave.toStdString()], "dave");

    // A new receiving address from the other tab's page.
    AddressBookPage receiving(AddressBookPage::ManageMode, AddressBookPage::ReceivingAddressesTab);
    receiving.attachModel(model);
    {
        // The test cannot know the new address beforehand, so it passes none and recognises the
        // row by its label.
        CModalAnswer answer({QMessageBox::Ok}, FillEditor("fresh", ""));
        QTest::mouseClick(Button(receiving, "newAddressButton"), Qt::LeftButton);
    }
    RunQueued();
    const QModelIndexList own = Table(receiving)->selectionModel()->selectedRows(AddressTableModel::LabelColumn);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].data().toString(), "fresh");
}

// Copy, delete, edit, sign, verify and QR code act on the selected row.
TEST_F(AddressBookPageTest, ActionsOnTheSelectedEntry)
{
    AddressBookPage sending(AddressBookPage::ManageMode, AddressBookPage::SendingAddressesTab);
    sending.attachModel(model);
    sending.show();
    // A spy records only signals sent after it was made, so it is set up before the click.
    QSignalSpy verify(&sending, &AddressBookPage::verifyMessage);
    Select(sending, strAlice);

    sending.on_copyToClipboard_clicked();
    EXPECT_EQ(QApplication::clipboard()->text(), strAlice);
    sending.onCopyLabelAction();
    EXPECT_EQ(QApplication::clipboard()->text(), "alice");
    QTest::mouseClick(Button(sending, "verifyMessage"), Qt::LeftButton);
    ASSERT_EQ(verify.count(), 1);
    EXPECT_EQ(verify[0][0].toString(), strAlice);

    {
        CModalAnswer answer({QMessageBox::Ok}, FillEditor("Alice B.", strAlice));
        sending.onEditAction();
    }
    // The wallet holds the new label as soon as the editor has closed. RunQueued then brings the
    // table up to date before the QR code dialog is opened, whose link has to carry the new label.
    EXPECT_EQ(Book()[strAlice.toStdString()], "Alice B.");
    RunQueued();

    // A QR code dialog without payment requests.
    sending.on_showQRCode_clicked();
    QRCodeDialog* qr = sending.findChild<QRCodeDialog*>();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->windowTitle(), strAlice);
    EXPECT_TRUE(qr->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(qr->isModal());
    // The label is percent-encoded in the link: the space in "Alice B." becomes %20.
    EXPECT_EQ(qr->findChild<QPlainTextEdit*>("outUri")->toPlainText(),
              "Quorvella:" + strAlice + "?label=Alice%20B.");
    EXPECT_TRUE(qr->findChild<QWidget*>("chkReqPayment")->isHidden());
    // The dialog is not modal and stays open as a child of the page, so the test deletes it by
    // hand.
    delete qr;

    QTest::mouseClick(Button(sending, "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(Book().count(strAlice.toStdString()), 0u);
    RunQueued();
    EXPECT_EQ(Shown(sending), std::vector<QString>({strBob, strCarol}));

    AddressBookPage receiving(AddressBookPage::ManageMode, AddressBookPage::ReceivingAddressesTab);
    receiving.attachModel(model);
    receiving.show();
    QSignalSpy sign(&receiving, &AddressBookPage::signMessage);
    // With nothing selected the signal is still sent, with an empty address. The click after
    // Select is therefore the second signal, and the count below is 2.
    receiving.on_signMessage_clicked();
    Select(receiving, strOwn);
    QTest::mouseClick(Button(receiving, "signMessage"), Qt::LeftButton);
    ASSERT_EQ(sign.count(), 2);
    EXPECT_EQ(sign[0][0].toString(), "") << "nothing selected";
    EXPECT_EQ(sign[1][0].toString(), strOwn);
    // The delete button is hidden on this tab, so the slot is called directly; the entry has to
    // survive even that.
    receiving.on_deleteButton_clicked();
    EXPECT_EQ(Book().count(strOwn.toStdString()), 1u) << "receiving entries are never deleted";
    receiving.on_showQRCode_clicked();
    qr = receiving.findChild<QRCodeDialog*>();
    ASSERT_NE(qr, nullptr);
    EXPECT_FALSE(qr->findChild<QWidget*>("chkReqPayment")->isHidden());
    delete qr;
}

// The export writes this tab's entries in the table's order, every field
// quoted; a file that cannot be written is reported.
TEST_F(AddressBookPageTest, ExportWritesTheTabsEntriesAsCsv)
{
    // One label holds the hard cases for CSV: quotes, which are doubled in the file, a comma,
    // which the outer quotes keep inside the field, and a letter outside ASCII, written as the
    // UTF-8 bytes c3 9c. It still sorts between Bob's empty label and "carol".
    Label(strAlice, "al \"the\" ice, Ü");
    RunQueued();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first row types a name without a suffix, and the export adds .csv. The last row names a
    // folder that was not created in dir, so the file cannot be opened.
    const struct {
        int tab;
        QString typed;
        QByteArray csv;  // empty: the export fails
    } cases[] = {
        {AddressBookPage::SendingAddressesTab, dir.filePath("sending"),
         "\"Label\",\"Address\"\n\"\",\"" + strBob.toUtf8() + "\"\n\"al \"\"the\"\" ice, \xc3\x9c\",\"" +
             strAlice.toUtf8() + "\"\n\"carol\",\"" + strCarol.toUtf8() + "\"\n"},
        {AddressBookPage::ReceivingAddressesTab, dir.filePath("receiving.csv"),
         "\"Label\",\"Address\"\n\"mine\",\"" + strOwn.toUtf8() + "\"\n"},
        {AddressBookPage::ReceivingAddressesTab, dir.filePath("missing/receiving.csv"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        AddressBookPage page(AddressBookPage::ManageMode, c.tab);
        page.attachModel(model);
        QString caption;
        // The function fills in file dialogs only. A message box is not touched by it and shows up
        // in answer.boxes, which the checks below read.
        CModalAnswer answer({QMessageBox::Abort}, [&](QDialog* dialog) {
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            if (!fileDialog)
                return;
            caption = fileDialog->windowTitle();
            // fileNameEdit is the name field inside Qt's own file dialog, so this works only while
            // the page does not use the system's native one.
            fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
            dialog->accept();
        });
        page.exportClicked();
        EXPECT_EQ(caption, "Export Address Book Data");
        const QString file = c.typed.endsWith(".csv") ? c.typed : c.typed + ".csv";
        if (c.csv.isEmpty()) {
            // A failed export is reported in exactly one box. There is no file to read afterwards,
            // so the loop goes on to the next row.
            ASSERT_EQ(answer.boxes.size(), 1u);
            EXPECT_EQ(answer.boxes[0].title, "Error exporting");
            EXPECT_EQ(answer.boxes[0].text, "Could not write to file " + file + ".");
            continue;
        }
        EXPECT_TRUE(answer.boxes.empty());
        QFile written(file);
        // Opened without the Text flag, so line ends are compared byte for byte.
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), c.csv);
    }
}

// Without a model the page does nothing.
TEST_F(AddressBookPageTest, WithoutModelNothingHappens)
{
    AddressBookPage page(AddressBookPage::ManageMode, AddressBookPage::SendingAddressesTab);
    page.attachModel(nullptr);
    // No answers are supplied, as none should be needed: the checks at the end want neither a
    // message box nor a dialog below the page.
    CModalAnswer answer;
    page.on_newAddressButton_clicked();
    page.on_copyToClipboard_clicked();
    page.on_deleteButton_clicked();
    page.onEditAction();
    page.on_showQRCode_clicked();
    page.selectionChanged();
    // Runs whatever the slots may have queued, so that a dialog opened late would be seen as well.
    QCoreApplication::processEvents();
    EXPECT_TRUE(answer.boxes.empty());
    EXPECT_EQ(page.findChild<QDialog*>(), nullptr);
}

}  // namespace
