// What the coin control pages (the coin control dialog, its estimate and the
// send page's coin control frame) read of the wallet and change in the
// shared coin selection, in Qt's types: the spendable coins grouped by the
// address they came from, the selected coins, the fee figures, and the
// selection's out-points and change destination.
//
// Everything here runs on the GUI thread; the wallet reads take cs_main
// before cs_wallet inside WalletModel.
#ifndef QUORVELLA_QT_COINCONTROLMODEL_H
#define QUORVELLA_QT_COINCONTROLMODEL_H

#include <QList>
#include <QMap>
#include <QString>

class CManualCoinSelection;
class WalletModel;

// One spendable wallet output as the coin control list shows it.
struct CoinRow {
    QString txid;         // 64 lower-case hex digits
    unsigned int index = 0;
    qint64 value = 0;     // base units
    int depth = 0;
    qint64 time = 0;      // the transaction's effective time, seconds
    QString address;      // the output's own address; empty without one
    // 180 for an output paid to an uncompressed key the wallet holds, else
    // 148: the bytes its input will take.
    int inputBytes = 148;
    // A coinstake output that still has to mature: it cannot be selected.
    bool immatureStake = false;
};

namespace CoinControlModel {

// The program's one selection, made before main runs (change to a fresh
// key, nothing selected); never freed.
CManualCoinSelection* makeSharedSelection();

// The confirmed spendable outputs by the address they came from
// (WalletModel::coinsByAddress), in the map's key order.
QMap<QString, QList<CoinRow>> coinsByAddress(const WalletModel& model);
// The selected out-points whose transactions the wallet holds at a depth of
// 0 or more, in the selection's order (spent ones too).
QList<CoinRow> selectedCoins(const WalletModel& model, const CManualCoinSelection& selection);

bool hasSelection(const CManualCoinSelection& selection);
bool isSelected(const CManualCoinSelection& selection, const QString& txid, unsigned int index);
void select(CManualCoinSelection& selection, const QString& txid, unsigned int index);
void deselect(CManualCoinSelection& selection, const QString& txid, unsigned int index);
// Empties the out-points, keeps the change destination.
void clearSelection(CManualCoinSelection& selection);
// Change to a fresh key and no out-points.
void reset(CManualCoinSelection& selection);
// Change to the address; to a fresh key when the text is no valid address
// of the network in use (the empty text too).
void setChangeAddress(CManualCoinSelection& selection, const QString& address);

// A key-hash address whose public key the wallet holds.
bool isOwnKeyAddress(const WalletModel& model, const QString& address);

// The fee setting, base units per started 1000 bytes (nTransactionFee).
qint64 feeSetting();
// The pool's minimum fee of a transaction of that size alone in a block.
qint64 minimumFee(unsigned int bytes);

}  // namespace CoinControlModel

#endif  // QUORVELLA_QT_COINCONTROLMODEL_H
