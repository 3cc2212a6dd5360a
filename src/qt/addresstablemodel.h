// AddressTableModel: the wallet's address book as a two-column table (label,
// address), sending entries (others' addresses, type "S") and receiving
// entries (the wallet's own, type "R") together, in ascending order of the
// address text.
//
// Edits never change the rows: setData, removeRows and insertAddress write
// to the wallet, whose address-book notification comes back through
// WalletModel::updateAddressBook as a queued call of updateEntry, and only
// that changes the rows. Each edit or insertion leaves its outcome in
// lastEditStatus.
//
// GUI thread only; the wallet's book is read and written with cs_wallet.
#ifndef QUORVELLA_QT_ADDRESSTABLEMODEL_H
#define QUORVELLA_QT_ADDRESSTABLEMODEL_H

#include <QAbstractTableModel>
#include <QStringList>

class AddressTablePriv;
class CWallet;
class WalletModel;

class AddressTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    AddressTableModel(CWallet* wallet, WalletModel* parent);
    ~AddressTableModel() override;

    enum ColumnIndex {
        LabelColumn = 0,
        AddressColumn = 1,
    };

    // The value of EntryTypeRole: SendingType or ReceivingType.
    enum RoleIndex {
        EntryTypeRole = Qt::UserRole,
    };

    enum EditStatus {
        EditOk = 0,
        EditUnchanged = 1,         // the new text equals the old one
        EditInvalidAddress = 2,    // not an address of the network in use
        EditDuplicateAddress = 3,  // already in the address book
        EditUnlockFailed = 4,      // a new receiving address needs the wallet unlocked
        EditKeyPoolFailed = 5,     // no key could be taken from the pool
    };

    static const QString SendingType;    // "S"
    static const QString ReceivingType;  // "R"

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Label of any row, address of a sending row: written to the wallet.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // One sending row only: its label is removed from the wallet.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Stores a new entry of the type ("S" takes the address given; "R" takes
    // a fresh key from the pool, asking for the unlock, and ignores it) and
    // returns its address; empty on failure, lastEditStatus telling why.
    QString insertAddress(const QString& type, const QString& label, const QString& address);
    EditStatus lastEditStatus() const { return editStatus; }

    // The label the book holds for the address; empty when none (also for
    // text that is no valid address).
    QString labelOf(const QString& address) const;
    // The row of the address (exact text), -1 when none.
    int rowOfAddress(const QString& address) const;
    void notifyRowChanged(int row);

public slots:
    // A change of the wallet's book (ChangeType status) brought into the rows.
    void updateEntry(const QString& address, const QString& label, bool isMine, int status);

private:
    // The rows' insertions and removals are announced from the private part.
    friend class AddressTablePriv;

    WalletModel* walletModel;
    CWallet* wallet;
    AddressTablePriv* priv;
    QStringList columns;
    EditStatus editStatus;
};

#endif  // QUORVELLA_QT_ADDRESSTABLEMODEL_H
