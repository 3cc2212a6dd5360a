/*
 * Translates between the wallet's outputs and the Qt-typed rows and texts of the coin control
 * pages. The two list readers let WalletModel collect the outputs, then hold cs_main while RowOf
 * turns them into rows. Selection changes go the other way: a row's hex txid and index are rebuilt
 * into the out-point stored in the selection's set. Rows are snapshots, so their depth and
 * maturity age as blocks arrive.
 */
#include "qt/coincontrolmodel.h"

#include "qt/walletmodel.h"
#include "chain/anchoredtx.h"
#include "chain/main.h"
#include "chain/txcheck.h"
#include "common/base58.h"
#include "crypto/key.h"
#include "script/destination.h"
#include "wallet/coincontrol.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"

#include <variant>
#include <vector>

namespace {

// Undoes the ToHex of RowOf, so a row's txid and index lead back to the same entry in the
// selection's set.
COutPoint OutPointOf(const QString& txid, unsigned int index)
{
    uint256 hash;
    hash.AssignHex(txid.toLatin1().constData());
    return COutPoint(hash, index);
}

// Read with cs_main held: the chain depth and maturity.
CoinRow RowOf(const WalletModel& model, const CSpendableOutput& output) REQUIRES(cs_main)
{
    const CWalletTx& wtx = *output.pwtx;
    CoinRow row;
    row.txid = QString::fromStdString(wtx.GetHash().ToHex());
    row.index = unsigned(output.i);
    row.value = wtx.vout[output.i].nValue;
    row.depth = output.nDepth;
    row.time = wtx.GetEffectiveTime();
    CDestination dest;
    if (ScriptToDestination(wtx.vout[output.i].scriptPubKey, dest)) {
        row.address = QString::fromStdString(CBase58Address(dest).ToText());
        CPublicKey pubKey;
        // A compressed public key takes 33 bytes and an uncompressed one 65, so the latter makes
        // the input 32 bytes longer: 148 + 32 = 180. Script destinations and keys the wallet
        // cannot supply keep 148.
        if (const CKeyID* keyId = std::get_if<CKeyID>(&dest))
            if (model.publicKeyFor(*keyId, pubKey) && pubKey.size() != 33)
                row.inputBytes = 180;
    }
    // A coinstake with 5 blocks left to mature is flagged at depth 10, but not at depth 0.
    row.immatureStake = wtx.IsCoinStake() && wtx.BlocksToMaturity() > 0 && wtx.ChainDepth() > 0;
    return row;
}

}  // namespace

namespace CoinControlModel {

CManualCoinSelection* makeSharedSelection() { return new CManualCoinSelection(); }

QMap<QString, QList<CoinRow>> coinsByAddress(const WalletModel& model)
{
    QMap<QString, std::vector<CSpendableOutput>> coins;
    model.coinsByAddress(coins);
    QMap<QString, QList<CoinRow>> rows;
    LOCK(cs_main);
    for (auto it = coins.cbegin(); it != coins.cend(); ++it) {
        // The key is the address the coins came from; a row's own address can differ from it, as
        // with change.
        QList<CoinRow>& group = rows[it.key()];
        for (const CSpendableOutput& output : it.value())
            group.append(RowOf(model, output));
    }
    return rows;
}

QList<CoinRow> selectedCoins(const WalletModel& model, const CManualCoinSelection& selection)
{
    const std::vector<COutPoint> outPoints(selection.setSelected.begin(), selection.setSelected.end());
    std::vector<CSpendableOutput> outputs;
    model.outputsFor(outPoints, outputs);
    QList<CoinRow> rows;
    LOCK(cs_main);
    for (const CSpendableOutput& output : outputs)
        rows.append(RowOf(model, output));
    return rows;
}

bool hasSelection(const CManualCoinSelection& selection) { return selection.HasSelection(); }

bool isSelected(const CManualCoinSelection& selection, const QString& txid, unsigned int index)
{
    const COutPoint outPoint = OutPointOf(txid, index);
    return selection.Contains(outPoint.hash, outPoint.n);
}

void select(CManualCoinSelection& selection, const QString& txid, unsigned int index)
{
    selection.setSelected.insert(OutPointOf(txid, index));
}

void deselect(CManualCoinSelection& selection, const QString& txid, unsigned int index)
{
    selection.setSelected.erase(OutPointOf(txid, index));
}

void clearSelection(CManualCoinSelection& selection) { selection.setSelected.clear(); }

void reset(CManualCoinSelection& selection)
{
    // Unlike clearSelection, this also drops the change address, so the next payment does not
    // inherit it.
    selection.destChange = CNoDestination();
    selection.setSelected.clear();
}

void setChangeAddress(CManualCoinSelection& selection, const QString& address)
{
    // An invalid text has no destination: CNoDestination.
    selection.destChange = CBase58Address(address.toUtf8().toStdString()).Destination();
}

bool isOwnKeyAddress(const WalletModel& model, const QString& address)
{
    CKeyID keyId;
    // Invalid text and script addresses stop here, before the wallet is asked.
    if (!CBase58Address(address.toUtf8().toStdString()).KeyId(keyId))
        return false;
    CPublicKey pubKey;
    return model.publicKeyFor(keyId, pubKey);
}

qint64 feeSetting() { return nTransactionFee; }

qint64 minimumFee(unsigned int bytes) { return ComputeMinFee(1, bytes); }

}  // namespace CoinControlModel
