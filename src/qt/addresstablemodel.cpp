/*
 * Presents the wallet's address book to Qt views as a table of labels and addresses. The rows are
 * a sorted copy, loaded once at construction. Edits, insertions and removals go to the wallet
 * under cs_wallet and leave the copy alone; updateEntry later brings a change into the rows and
 * tells the views. The outcome of an edit or insertion is left in editStatus, which a caller reads
 * after a refusal to learn the reason.
 */
#include "qt/addresstablemodel.h"

#include "common/base58.h"
#include "common/uisignals.h"
#include "crypto/key.h"
#include "qt/guiutil.h"
#include "qt/walletmodel.h"
#include "support/log.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"

#include <QFont>

#include <algorithm>
#include <stdexcept>
#include <string>

// These strings are both what EntryTypeRole returns for a row and what insertAddress accepts as
// its type, so the two uses must stay equal.
const QString AddressTableModel::SendingType = QStringLiteral("S");
const QString AddressTableModel::ReceivingType = QStringLiteral("R");

namespace {

struct AddressBookRow {
    enum Kind {
        Sending = 0,
        Receiving = 1,
    };
    Kind kind;
    QString label;
    QString address;
};

// Two comparisons are needed because std::lower_bound passes the row first and std::upper_bound
// passes the searched address first. Both must order addresses as the sort in reload does, or the
// searches miss rows.
bool AddressLess(const AddressBookRow& row, const QString& address) { return row.address < address; }
bool AddressGreater(const QString& address, const AddressBookRow& row) { return address < row.address; }

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
// The size is passed along so that a label with a zero byte inside is not cut there.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

// The callers pass the address of a row or one that isValidAddress has accepted.
CDestination DestinationOf(const QString& address) { return CBase58Address(Utf8(address)).Destination(); }

}  // namespace

// The rows, sorted by address. QList keeps each row in a node of its own, so
// a row keeps its place in memory while others come and go: indexes carry
// it as their internal pointer.
class AddressTablePriv
{
public:
    AddressTablePriv(CWallet* walletIn, AddressTableModel* parentIn) : wallet(walletIn), parent(parentIn) {}

    CWallet* wallet;
    AddressTableModel* parent;
    QList<AddressBookRow> rows;

    // Runs from the model's constructor, before a view can hold an index, so it sends no reset
    // signals. A later call would replace rows that indexes still point to.
    void reload()
    {
        rows.clear();
        {
            // The lock covers reading the book only; the sort below touches nothing but this
            // object's own rows.
            LOCK(wallet->cs_wallet);
            for (const CAddressBookEntry& entry : ReadAddressBook(*wallet)) {
                const AddressBookRow::Kind kind = entry.fMine ? AddressBookRow::Receiving : AddressBookRow::Sending;
                rows.append({kind, FromUtf8(entry.strLabel),
                             QString::fromStdString(CBase58Address(entry.dest).ToText())});
            }
        }
        std::sort(rows.begin(), rows.end(),
                  [](const AddressBookRow& a, const AddressBookRow& b) { return a.address < b.address; });
    }

    // Applies one wallet change to the rows. The two searches enclose the rows with this address:
    // among A, C, E the address C gives 1 and 2, so it is in the model, while D gives 2 and 2, so
    // it is not, and 2 is also where it must be inserted to keep the order.
    void updateEntry(const QString& address, const QString& label, bool isMine, int status)
    {
        const auto lower = std::lower_bound(rows.begin(), rows.end(), address, AddressLess);
        const auto upper = std::upper_bound(rows.begin(), rows.end(), address, AddressGreater);
        const int lowerIndex = int(lower - rows.begin());
        const int upperIndex = int(upper - rows.begin());
        const bool inModel = lowerIndex != upperIndex;
        const AddressBookRow::Kind kind = isMine ? AddressBookRow::Receiving : AddressBookRow::Sending;

        switch (status) {
        case CT_NEW:
            // A second row for the same address would break the one-row-per-address rule, so the
            // news is logged and dropped.
            if (inModel) {
                WriteLog("Warning: AddressTablePriv::updateEntry: Got CT_NEW, but entry is already in model\n");
                break;
            }
            // Qt requires the begin call before the list changes and the end call after it, so
            // that views and persistent indexes stay in step.
            parent->beginInsertRows(QModelIndex(), lowerIndex, lowerIndex);
            rows.insert(lowerIndex, {kind, label, address});
            parent->endInsertRows();
            break;
        case CT_UPDATED:
            if (!inModel) {
                WriteLog("Warning: AddressTablePriv::updateEntry: Got CT_UPDATED, but entry is not in model\n");
                break;
            }
            // The address, which is the sort key, does not change, so the row can stay where it
            // is.
            rows[lowerIndex].kind = kind;
            rows[lowerIndex].label = label;
            parent->notifyRowChanged(lowerIndex);
            break;
        case CT_DELETED:
            if (!inModel) {
                WriteLog("Warning: AddressTablePriv::updateEntry: Got CT_DELETED, but entry is not in model\n");
                break;
            }
            // Qt takes the last row inclusively, while upperIndex is one past it: bounds 1 and 2
            // announce the removal of row 1 alone.
            parent->beginRemoveRows(QModelIndex(), lowerIndex, upperIndex - 1);
            rows.erase(rows.begin() + lowerIndex, rows.begin() + upperIndex);
            parent->endRemoveRows();
            break;
        default:
            break;
        }
    }

    // Returns null out of range, which index and removeRows use as their bounds check.
    AddressBookRow* row(int index)
    {
        if (index < 0 || index >= rows.size())
            return nullptr;
        return &rows[index];
    }
};

AddressTableModel::AddressTableModel(CWallet* walletIn, WalletModel* parent)
    : QAbstractTableModel(parent),
      walletModel(parent),
      wallet(walletIn),
      priv(new AddressTablePriv(walletIn, this)),
      columns({tr("Label"), tr("Address")}),
      editStatus(EditOk)
{
    priv->reload();
}

AddressTableModel::~AddressTableModel() { delete priv; }

QModelIndex AddressTableModel::index(int row, int column, const QModelIndex& parent) const
{
    (void)parent;
    AddressBookRow* data = priv->row(row);
    if (!data || column < 0 || column >= columns.size())
        return QModelIndex();
    // The row's address travels in the index, so data, setData and flags reach the record without
    // another lookup.
    return createIndex(row, column, data);
}

int AddressTableModel::rowCount(const QModelIndex& parent) const
{
    (void)parent;
    return priv->rows.size();
}

int AddressTableModel::columnCount(const QModelIndex& parent) const
{
    (void)parent;
    return columns.size();
}

QVariant AddressTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const auto* rec = static_cast<const AddressBookRow*>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == LabelColumn) {
            // The placeholder is for display only. An editor gets the real empty label, so opening
            // and closing it does not store the placeholder as a label.
            if (rec->label.isEmpty() && role == Qt::DisplayRole)
                return tr("(no label)");
            return rec->label;
        }
        if (index.column() == AddressColumn)
            return rec->address;
        return QVariant();
    case Qt::FontRole:
        if (index.column() == AddressColumn)
            return GUIUtil::fixedPitchFont();
        return QFont();
    case EntryTypeRole:
        return rec->kind == AddressBookRow::Sending ? SendingType : ReceivingType;
    default:
        return QVariant();
    }
}

// Sends an edit to the wallet and emits no dataChanged itself, since the row still holds the old
// text until updateEntry runs. False comes with a reason in editStatus for an unchanged, invalid
// or duplicate value.
bool AddressTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    // Cleared first, so that a refusal from an earlier edit is not read as the result of this one.
    editStatus = EditOk;
    if (role != Qt::EditRole)
        return false;
    const auto* rec = static_cast<const AddressBookRow*>(index.internalPointer());
    const QString text = value.toString();

    if (index.column() == LabelColumn) {
        if (rec->label == text) {
            editStatus = EditUnchanged;
            return false;
        }
        // The wallet announces the label even where the file refuses it, and
        // takes it back then with a second announcement.
        LOCK(wallet->cs_wallet);
        (void)wallet->SetAddressLabel(DestinationOf(rec->address), Utf8(text));
        return true;
    }
    if (index.column() == AddressColumn) {
        // Must come before the duplicate test, which would find the row's own address in the book
        // and report an unchanged value as a duplicate.
        if (CBase58Address(Utf8(rec->address)) == CBase58Address(Utf8(text))) {
            editStatus = EditUnchanged;
            return false;
        }
        if (!walletModel->isValidAddress(text)) {
            editStatus = EditInvalidAddress;
            return false;
        }
        const CDestination newDest = DestinationOf(text);
        // The duplicate test and the move in one hold of cs_wallet, so that
        // no other thread adds the new address in between.
        LOCK(wallet->cs_wallet);
        std::string existing;
        if (FindAddressLabel(*wallet, newDest, existing)) {
            editStatus = EditDuplicateAddress;
            return false;
        }
        // Only a sending entry can move to another address; flags offers no editing of the address
        // cell in a receiving row.
        if (rec->kind == AddressBookRow::Sending) {
            // The label moves as the book holds it: a label edit just made
            // in the same submit has not reached the row yet.
            const CDestination oldDest = DestinationOf(rec->address);
            // Read before the removal below, which takes the label out of the book. After that
            // point the code uses only its own copies and no longer needs rec.
            std::string label;
            if (!FindAddressLabel(*wallet, oldDest, label))
                label = Utf8(rec->label);
            (void)wallet->RemoveAddressLabel(oldDest);
            (void)wallet->SetAddressLabel(newDest, label);
        }
        return true;
    }
    return true;
}

QVariant AddressTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns.size())
        return columns[section];
    return QVariant();
}

bool AddressTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    (void)parent;
    const AddressBookRow* rec = priv->row(row);
    // Removes a single sending row per call; receiving addresses stay. The begin and end signals
    // are missing here on purpose of order: updateEntry sends them when the row really goes.
    if (count != 1 || !rec || rec->kind == AddressBookRow::Receiving)
        return false;
    LOCK(wallet->cs_wallet);
    (void)wallet->RemoveAddressLabel(DestinationOf(rec->address));
    return true;
}

Qt::ItemFlags AddressTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const auto* rec = static_cast<const AddressBookRow*>(index.internalPointer());
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (rec->kind == AddressBookRow::Sending || index.column() == LabelColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Returns the address added, or an empty string on refusal. For a sending entry the given address
// is checked and used; for a receiving one it is ignored and replaced by the address of a key from
// the pool.
QString AddressTableModel::insertAddress(const QString& type, const QString& label, const QString& address)
{
    editStatus = EditOk;
    const std::string strLabel = Utf8(label);
    std::string strAddress = Utf8(address);

    if (type == SendingType) {
        if (!walletModel->isValidAddress(address)) {
            editStatus = EditInvalidAddress;
            return QString();
        }
        LOCK(wallet->cs_wallet);
        std::string existing;
        if (FindAddressLabel(*wallet, CBase58Address(strAddress).Destination(), existing)) {
            editStatus = EditDuplicateAddress;
            return QString();
        }
    } else if (type == ReceivingType) {
        // The guard lives to the end of this branch, so it still exists while the key is taken
        // from the pool.
        WalletUnlockGuard guard(walletModel->acquireUnlock());
        if (!guard.isValid()) {
            editStatus = EditUnlockFailed;
            return QString();
        }
        CPublicKey pubKey;
        bool fTaken;
        try {
            fTaken = wallet->TakeKeyFromPool(pubKey, true);
        } catch (const std::runtime_error& e) {
            // The file refused the pool's records: no key to hand out.
            WriteLog("AddressTableModel::insertAddress: %s\n", e.what());
            fTaken = false;
        }
        if (!fTaken) {
            editStatus = EditKeyPoolFailed;
            return QString();
        }
        // The address is derived from the key's id, which ties the new book entry to the key just
        // taken.
        strAddress = CBase58Address(CDestination(pubKey.ComputeKeyId())).ToText();
    } else {
        return QString();
    }

    {
        LOCK(wallet->cs_wallet);
        (void)wallet->SetAddressLabel(CBase58Address(strAddress).Destination(), strLabel);
    }
    return QString::fromStdString(strAddress);
}

// An address that does not parse or is not in the book gives an empty string, as does an entry
// whose label is empty.
QString AddressTableModel::labelOf(const QString& address) const
{
    LOCK(wallet->cs_wallet);
    const CBase58Address parsed(Utf8(address));
    std::string label;
    if (!parsed.IsValid() || !FindAddressLabel(*wallet, parsed.Destination(), label))
        return QString();
    return FromUtf8(label);
}

int AddressTableModel::rowOfAddress(const QString& address) const
{
    // Searches downwards from row 0 and stops at the first hit. In an empty table the start index
    // is invalid, nothing matches and the result is -1.
    const QModelIndexList hits =
        match(index(0, AddressColumn), Qt::EditRole, address, 1, Qt::MatchExactly);
    return hits.isEmpty() ? -1 : hits.first().row();
}

void AddressTableModel::notifyRowChanged(int row)
{
    // Spans the first to the last column, because an update can change the kind as well as the
    // label, and the kind affects the whole row.
    emit dataChanged(index(row, 0), index(row, columns.size() - 1));
}

void AddressTableModel::updateEntry(const QString& address, const QString& label, bool isMine, int status)
{
    priv->updateEntry(address, label, isMine, status);
}
