/*
 * Checks the address table model against a real wallet book that starts with one receiving entry,
 * strOwn, and three sending ones, strAlice, strBob and strCarol. An edit made through the model,
 * or straight on the wallet, is written to the book at once, while the rows follow only when
 * RunQueued delivers the wallet's notifications. The tests therefore compare Book() right after a
 * call, and Rows(), rowCount() or rowOfAddress() after RunQueued. Row numbers depend on the sort
 * by address, so a test looks a row up by its address before using it.
 */
#include "qt/addresstablemodel.h"

#include "common/uisignals.h"
#include "test/qt/addressbookfixture.h"
#include "test/testlog.h"
#include "test/wallet/walletfaults.h"

#include <QFont>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using AddressTableModelTest = AddressBookTest;

// The rows load sorted by address and stay sorted while the wallet adds,
// relabels and removes entries (from any side, not only through the model):
// each change reaches the rows only once the queued notification has run.
TEST_F(AddressTableModelTest, RowsStaySortedByAddressThroughTheWalletsChanges)
{
    // Bob's empty label is shown as "(no label)". Sorted() puts the expected rows in address
    // order, which is not the order they are written in here.
    EXPECT_EQ(Rows(), Sorted({{"R", "mine", strOwn},
                              {"S", "alice", strAlice},
                              {"S", "(no label)", strBob},
                              {"S", "carol", strCarol}}));

    // Attached before the first change, so the counts below cover all the row signals this test
    // causes.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    // The rows a change names, as "address first-last column" when told.
    std::vector<std::string> changed;
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& first, const QModelIndex& last) {
        // The address is read while the signal is handled and stands in for the row number, which
        // later inserts and removals can shift.
        changed.push_back(model->index(first.row(), 1).data().toString().toStdString() + " " +
                          std::to_string(first.column()) + "-" + std::to_string(last.column()) +
                          (first.row() == last.row() ? "" : " rows differ"));
    });
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    std::vector<QString> vNew;
    // Six new entries, 40 to 45, with the second argument of KeyFromNumber alternating so that
    // both kinds of key are mixed in the sort.
    for (unsigned char n = 40; n < 46; n++) {
        vNew.push_back(AddressOf(KeyFromNumber(n, n % 2 == 0)));
        Label(vNew.back(), "n" + std::to_string(n));
    }
    Label(strCarol, "carol2");
    // Goes straight to the wallet, past the model, so the row can disappear only through the
    // notification.
    ASSERT_TRUE(pwallet->RemoveAddressLabel(DestinationOf(strAlice)));
    // The book holds 4 + 6 - 1 = 9 entries by now, but the rows are still the four that were
    // loaded.
    EXPECT_EQ(model->rowCount(), 4) << "nothing changes before the queued calls run";

    RunQueued();
    std::vector<std::vector<QString>> expected = {
        {"R", "mine", strOwn}, {"S", "(no label)", strBob}, {"S", "carol2", strCarol}};
    // Rebuilds the labels given above from the index: i = 0 gives "n40" and i = 5 gives "n45".
    for (size_t i = 0; i < vNew.size(); i++)
        expected.push_back({"S", "n" + QString::number(40 + i), vNew[i]});
    EXPECT_EQ(Rows(), Sorted(expected));
    // One signal for each added entry. A model that reset itself would end with the right rows
    // too, but would emit none of these, and views would lose their selection.
    EXPECT_EQ(inserted.count(), 6);
    EXPECT_EQ(removed.count(), 1);
    // The relabelled entry is the only one reported as changed, over both columns of its single
    // row. New entries are announced by their insert alone.
    EXPECT_EQ(changed, std::vector<std::string>({strCarol.toStdString() + " 0-1"}));
    const int carolRow = model->rowOfAddress(strCarol);
    // Indexes still find their rows after the inserts around them.
    EXPECT_EQ(model->index(carolRow, 1).data().toString(), strCarol);
}

// Notifications that do not fit the rows change nothing and only warn.
TEST_F(AddressTableModelTest, NotificationsThatDoNotFitOnlyWarn)
{
    // One snapshot serves all the cases, since none of them may alter a row.
    const std::vector<std::string> before = Rows();
    const QString strStranger = AddressOf(KeyFromNumber(50, true));
    // Each status contradicts the rows: strAlice has a row, so it cannot be new, and strStranger
    // has none, so it can be neither updated nor deleted. Status 7 matches no known change, and
    // its empty warning means that only the rows are checked.
    const struct {
        QString address;
        int status;
        std::string warning;
    } cases[] = {
        {strAlice, CT_NEW, "Got CT_NEW, but entry is already in model"},
        {strStranger, CT_UPDATED, "Got CT_UPDATED, but entry is not in model"},
        {strStranger, CT_DELETED, "Got CT_DELETED, but entry is not in model"},
        {strAlice, 7, ""},
    };
    for (const auto& c : cases) {
        // Made anew before each call, so that a warning is looked for in what this case logs.
        CLogTail log;
        // Called directly instead of through the wallet, so nothing is queued and the rows can be
        // compared at once. The label "x" would show up in them if the update were applied by
        // mistake.
        model->updateEntry(c.address, "x", false, c.status);
        EXPECT_EQ(Rows(), before) << c.status;
        if (!c.warning.empty()) {
            EXPECT_NE(log.Text().find("Warning: AddressTablePriv::updateEntry: " + c.warning + "\n"),
                      std::string::npos)
                << c.warning;
        }
    }
}

// What each edit of setData answers, the status it leaves and what reaches
// the wallet's book.
TEST_F(AddressTableModelTest, SetDataEditStatuses)
{
    // An address that is not in the book, for the edits that need a new one.
    const QString strDave = AddressOf(KeyFromNumber(34, true));
    // strAlice in another spelling of the same payload does not exist; the
    // same text is the unchanged case.
    const struct {
        const char* name;
        QString address;  // the row edited
        int column;
        int role;
        QString value;
        // What setData returns. True does not imply a changed book: the last case, a new address
        // for the own row, answers true with EditOk and leaves the book as it was.
        bool fResult;
        // False does not imply an error status either: the display role is refused, yet the status
        // stays EditOk.
        AddressTableModel::EditStatus status;
        std::map<std::string, std::string> changes;  // to the book; "" label: removed
    } cases[] = {
        {"same label", strAlice, 0, Qt::EditRole, "alice", false, AddressTableModel::EditUnchanged, {}},
        {"new label", strAlice, 0, Qt::EditRole, "Alice B.", true, AddressTableModel::EditOk,
         {{strAlice.toStdString(), "Alice B."}}},
        {"label of own", strOwn, 0, Qt::EditRole, "Ümlaut", true, AddressTableModel::EditOk,
         {{strOwn.toStdString(), "Ümlaut"}}},
        {"display role", strAlice, 0, Qt::DisplayRole, "x", false, AddressTableModel::EditOk, {}},
        {"same address", strAlice, 1, Qt::EditRole, strAlice, false, AddressTableModel::EditUnchanged, {}},
        {"invalid address", strAlice, 1, Qt::EditRole, "notanaddress", false,
         AddressTableModel::EditInvalidAddress, {}},
        {"address in book", strAlice, 1, Qt::EditRole, strCarol, false, AddressTableModel::EditDuplicateAddress,
         {}},
        {"own address", strAlice, 1, Qt::EditRole, strOwn, false, AddressTableModel::EditDuplicateAddress, {}},
        {"new address", strAlice, 1, Qt::EditRole, strDave, true, AddressTableModel::EditOk,
         {{strAlice.toStdString(), ""}, {strDave.toStdString(), "alice"}}},
        {"address of own row", strOwn, 1, Qt::EditRole, strDave, true, AddressTableModel::EditOk, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old model goes before the book is emptied and refilled, so that it takes no part in
        // the setup. The pointer in model has to be fetched again from the new WalletModel.
        walletModel.reset();
        pwallet->mapAddressBook.clear();
        // Only three entries are put back, without strBob, so each case starts from the same small
        // book whatever the one before it changed.
        Label(strOwn, "mine");
        Label(strAlice, "alice");
        Label(strCarol, "carol");
        walletModel.reset(new WalletModel(pwallet.get(), nullptr));
        model = walletModel->addressBookModel();
        // Runs whatever the setup left queued, so that the later RunQueued delivers the effects of
        // the edit alone.
        RunQueued();

        // Applies the case's changes to the book as it is now. For "new address" strAlice is
        // erased and strDave added with the label "alice", so the size stays three.
        std::map<std::string, std::string> expected = Book();
        for (const auto& [address, label] : c.changes) {
            if (label.empty())
                expected.erase(address);
            else
                expected[address] = label;
        }
        const int row = model->rowOfAddress(c.address);
        ASSERT_GE(row, 0);
        EXPECT_EQ(model->setData(model->index(row, c.column), c.value, c.role), c.fResult);
        EXPECT_EQ(model->lastEditStatus(), c.status);
        // Compared before the queue runs, because setData has to write to the wallet itself and
        // not wait for a notification.
        EXPECT_EQ(Book(), expected);
        // The rows follow the book once the notifications ran.
        RunQueued();
        ASSERT_EQ(model->rowCount(), int(expected.size()));
        for (const auto& [address, label] : expected) {
            const int r = model->rowOfAddress(QString::fromStdString(address));
            ASSERT_GE(r, 0) << address;
            // The edit role gives the label as stored, without the placeholder that is displayed
            // for an empty one.
            EXPECT_EQ(model->index(r, 0).data(Qt::EditRole).toString().toStdString(), label);
        }
    }
    // An invalid index leaves the status of the last edit.
    EXPECT_FALSE(model->setData(QModelIndex(), "x", Qt::EditRole));
    EXPECT_EQ(model->lastEditStatus(), AddressTableModel::EditOk);
}

// insertAddress: sending entries take the given address, receiving ones a
// key from the pool behind the unlock; every refusal leaves the book alone.
TEST_F(AddressTableModelTest, InsertAddressStatuses)
{
    const QString strDave = AddressOf(KeyFromNumber(34, true));
    const auto before = Book();
    const struct {
        QString type;
        QString address;
        // An unknown type such as "X" is refused with EditOk, so a caller can tell that refusal
        // only by the empty address returned.
        AddressTableModel::EditStatus status;
    } refusals[] = {
        {"S", "notanaddress", AddressTableModel::EditInvalidAddress},
        {"S", "", AddressTableModel::EditInvalidAddress},
        {"S", strCarol, AddressTableModel::EditDuplicateAddress},
        {"S", strOwn, AddressTableModel::EditDuplicateAddress},
        {"X", strDave, AddressTableModel::EditOk},
        {"", strDave, AddressTableModel::EditOk},
    };
    for (const auto& c : refusals) {
        EXPECT_EQ(model->insertAddress(c.type, "label", c.address), QString()) << c.type.toStdString();
        EXPECT_EQ(model->lastEditStatus(), c.status) << c.address.toStdString();
    }
    EXPECT_EQ(Book(), before);

    EXPECT_EQ(model->insertAddress("S", "dave", strDave), strDave);
    EXPECT_EQ(model->lastEditStatus(), AddressTableModel::EditOk);
    // The receiving entry's address comes from the pool; the one given is
    // ignored.
    const QString strFresh = model->insertAddress("R", "fresh", strBob);
    EXPECT_EQ(model->lastEditStatus(), AddressTableModel::EditOk);
    ASSERT_TRUE(walletModel->isValidAddress(strFresh)) << strFresh.toStdString();
    // strBob is already in the book and would be a duplicate for a sending entry. Here it must
    // neither block the insert nor be handed back.
    EXPECT_NE(strFresh, strBob);
    EXPECT_NE(strFresh, strOwn);
    RunQueued();
    // These look-ups need the queue to have run: until then the new addresses have no row and
    // rowOfAddress gives -1.
    EXPECT_EQ(model->index(model->rowOfAddress(strDave), 0).data(AddressTableModel::EntryTypeRole).toString(), "S");
    EXPECT_EQ(model->index(model->rowOfAddress(strFresh), 0).data(AddressTableModel::EntryTypeRole).toString(), "R");
    EXPECT_EQ(model->index(model->rowOfAddress(strFresh), 0).data().toString(), "fresh");
}

// A receiving entry can fail in two ways, each with its own status. The pool failure is tried
// while the wallet is still unencrypted, so that no unlock request can get in the way.
TEST_F(AddressTableModelTest, ReceivingInsertRefusedWhenUnlockCancelledOrPoolFails)
{
    // A key pool that cannot be written gives no key.
    {
        // Held in a block of its own, so that the refusal is over before the later insert that has
        // to get a key.
        CRefusedWrites refused(strFile, "\x04pool");
        const auto before = Book();
        EXPECT_EQ(model->insertAddress("R", "fresh", ""), QString());
        EXPECT_EQ(model->lastEditStatus(), AddressTableModel::EditKeyPoolFailed);
        EXPECT_EQ(Book(), before);
    }

    ASSERT_TRUE(walletModel->setEncrypted(true, "secret"));
    ASSERT_EQ(walletModel->lockState(), EncryptedLocked);
    // nAsked counts the unlock requests. While fUnlock is false the handler does nothing, as when
    // the user cancels the passphrase dialog.
    int nAsked = 0;
    bool fUnlock = false;
    // Plays the part of the passphrase dialog. A lambda connected without a context object runs
    // inside the emit, so the wallet is already unlocked when insertAddress goes on.
    QObject::connect(walletModel.get(), &WalletModel::requireUnlock, [&] {
        nAsked++;
        if (fUnlock) {
            EXPECT_TRUE(walletModel->setLocked(false, "secret"));
        }
    });
    const auto before = Book();
    EXPECT_EQ(model->insertAddress("R", "fresh", ""), QString());
    EXPECT_EQ(model->lastEditStatus(), AddressTableModel::EditUnlockFailed);
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(Book(), before);

    // Unlocked for the key and locked again before the label is written.
    fUnlock = true;
    const QString strFresh = model->insertAddress("R", "fresh", "");
    EXPECT_EQ(model->lastEditStatus(), AddressTableModel::EditOk);
    EXPECT_TRUE(walletModel->isValidAddress(strFresh));
    EXPECT_EQ(walletModel->lockState(), EncryptedLocked);
    // Needs no RunQueued, since it reads the wallet's book and not the rows. A missing entry would
    // come out as an empty label and fail.
    EXPECT_EQ(Book()[strFresh.toStdString()], "fresh");
}

// Each refused call breaks one condition: the row is a receiving one, the count is two or zero, or
// the row lies outside the table.
TEST_F(AddressTableModelTest, RemoveRowsOnlyOneSendingRow)
{
    const int ownRow = model->rowOfAddress(strOwn);
    const int aliceRow = model->rowOfAddress(strAlice);
    const auto before = Book();
    EXPECT_FALSE(model->removeRows(ownRow, 1));
    EXPECT_FALSE(model->removeRows(aliceRow, 2));
    EXPECT_FALSE(model->removeRows(aliceRow, 0));
    // rowCount() is one past the last row: with four rows the valid numbers are 0 to 3.
    EXPECT_FALSE(model->removeRows(model->rowCount(), 1));
    EXPECT_FALSE(model->removeRows(-1, 1));
    EXPECT_EQ(Book(), before);

    EXPECT_TRUE(model->removeRow(aliceRow));
    EXPECT_EQ(Book().count(strAlice.toStdString()), 0u);
    // The book has lost the entry, but removeRows leaves the row itself to the notification.
    EXPECT_EQ(model->rowCount(), 4);
    RunQueued();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->rowOfAddress(strAlice), -1);
}

// A label and an address changed in one go (as the editor's submit does,
// before any notification ran): the new address keeps the new label.
TEST_F(AddressTableModelTest, AddressChangeRightAfterALabelChangeKeepsTheNewLabel)
{
    const QString strDave = AddressOf(KeyFromNumber(34, true));
    // Valid for both edits below, because no row moves until the queue runs.
    const int row = model->rowOfAddress(strAlice);
    EXPECT_TRUE(model->setData(model->index(row, 0), "Alice B.", Qt::EditRole));
    // The row still carries "alice" at this point. Taking the label from the row instead of the
    // book would give strDave the old label.
    EXPECT_TRUE(model->setData(model->index(row, 1), strDave, Qt::EditRole));
    RunQueued();
    EXPECT_EQ(Book().count(strAlice.toStdString()), 0u);
    EXPECT_EQ(Book()[strDave.toStdString()], "Alice B.");
    EXPECT_EQ(model->index(model->rowOfAddress(strDave), 0).data().toString(), "Alice B.");
}

// The roles, flags and look-ups the pages rely on.
TEST_F(AddressTableModelTest, DataFlagsAndLookups)
{
    // Bob is the entry without a label, which makes the display and edit roles differ.
    const int bob = model->rowOfAddress(strBob);
    const int own = model->rowOfAddress(strOwn);
    EXPECT_EQ(model->index(bob, 0).data(Qt::DisplayRole).toString(), "(no label)");
    EXPECT_EQ(model->index(bob, 0).data(Qt::EditRole).toString(), "");
    EXPECT_EQ(model->index(bob, 1).data(Qt::EditRole).toString(), strBob);
    EXPECT_EQ(model->index(bob, 1).data(Qt::FontRole).value<QFont>().family(), "Monospace");
    // The label column sets no font of its own, and an empty variant converts to the default
    // QFont.
    EXPECT_EQ(model->index(bob, 0).data(Qt::FontRole).value<QFont>(), QFont());
    EXPECT_FALSE(model->index(bob, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->index(model->rowCount(), 0).isValid());
    EXPECT_FALSE(model->index(0, 2).isValid());
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Label");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Address");
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());

    const Qt::ItemFlags fixed = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    EXPECT_EQ(model->flags(model->index(bob, 0)), fixed | Qt::ItemIsEditable);
    EXPECT_EQ(model->flags(model->index(bob, 1)), fixed | Qt::ItemIsEditable);
    EXPECT_EQ(model->flags(model->index(own, 0)), fixed | Qt::ItemIsEditable);
    // The address of an own entry belongs to a key in the wallet, so only its label can be edited.
    EXPECT_EQ(model->flags(model->index(own, 1)), fixed);
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);

    EXPECT_EQ(model->labelOf(strCarol), "carol");
    // An entry without a label, an address outside the book and text that is no address all give
    // an empty string, so labelOf cannot tell them apart.
    EXPECT_EQ(model->labelOf(strBob), "");
    EXPECT_EQ(model->labelOf(AddressOf(KeyFromNumber(50, true))), "");
    EXPECT_EQ(model->labelOf("1notanaddress"), "");
    EXPECT_EQ(model->labelOf(""), "");
    // The first 20 characters sort right next to the full address, but a look-up has to match the
    // whole text.
    EXPECT_EQ(model->rowOfAddress(strCarol.left(20)), -1);
}

}  // namespace
