/*
 * Answers the GUI's questions about the node from status snapshots and turns changes of the node
 * into Qt signals. The constructor starts a timer and connects three callbacks to the core's
 * signal hub. The timer leads to updateTimer, which compares the heights with the cached ones; the
 * peer-count and alert callbacks post queued calls of updateNumConnections and updateAlert, so
 * those run on the model's own thread. The destructor disconnects the same callbacks.
 */
#include "qt/clientmodel.h"

#include "chain/nodestatus.h"
#include "chain/status.h"
#include "common/datadir.h"
#include "common/uisignals.h"
#include "common/version.h"
#include "net/alert.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/uint256.h"

#include <QMetaObject>
#include <QTimer>

#include <boost/bind/bind.hpp>

#include <cstdint>

namespace {

// When the program's static data was set up.
const int64_t nClientStartupTime = CurrentTime();

// The last block's time shown before any block is known.
const int64_t nNoBlockTime = 1393221600;  // 2014-02-24 06:00:00 UTC

// The hub's callbacks, on the emitting core thread: they touch nothing of
// the model but its address.
void NotifyBlockTipChanged(ClientModel*)
{
    // The height reaches the GUI through the poll.
}

// The slot is looked up by its name and argument types at run time, so renaming
// updateNumConnections or changing its parameter would still compile but the call would no longer
// arrive.
void NotifyPeerCountChanged(ClientModel* model, int nConnections)
{
    QMetaObject::invokeMethod(model, "updateNumConnections", Qt::QueuedConnection, Q_ARG(int, nConnections));
}

// The hash travels as hex text because a queued call copies its arguments and needs types Qt's
// meta-object system knows; updateAlert turns it back into a uint256.
void NotifyAlertChanged(ClientModel* model, const uint256& hash, ChangeType status)
{
    WriteLog("NotifyAlertChanged %s status=%i\n", hash.ToHex().c_str(), static_cast<int>(status));
    QMetaObject::invokeMethod(model, "updateAlert", Qt::QueuedConnection,
                              Q_ARG(QString, QString::fromStdString(hash.ToHex())), Q_ARG(int, status));
}

}  // namespace

ClientModel::ClientModel(OptionsModel* options, QObject* parent)
    : QObject(parent), optionsModel(options), pollTimer(new QTimer(this))
{
    // The timer is a child of the model and is deleted with it. A timeout is delivered only by the
    // event loop, so none can arrive before the connect below.
    pollTimer->setInterval(500);
    pollTimer->start();
    connect(pollTimer, &QTimer::timeout, this, &ClientModel::updateTimer);
    attachCoreSignals();
}

ClientModel::~ClientModel()
{
    detachCoreSignals();
}

OptionsModel* ClientModel::optionsRef() const
{
    return optionsModel;
}

int ClientModel::connectionCount() const
{
    return ReadNodeStatus().nPeerCount;
}

int ClientModel::blockCount() const
{
    return ReadNodeStatus().nBestHeight;
}

// The first caller fixes the value: asked first at height 500, it gives 500 from then on, however
// far the chain grows.
int ClientModel::blockCountAtStartup()
{
    if (numBlocksAtStartup == -1)
        numBlocksAtStartup = blockCount();
    return numBlocksAtStartup;
}

QDateTime ClientModel::lastBlockTime() const
{
    // One snapshot serves both the test and the time, so they belong together. pBestEntry is only
    // compared with null, never followed, so the chain's lock is not needed.
    const CNodeStatus status = ReadNodeStatus();
    const int64_t nTime = status.pBestEntry != nullptr ? status.nBestBlockTime : nNoBlockTime;
    return QDateTime::fromSecsSinceEpoch(nTime, Qt::UTC);
}

bool ClientModel::runsTestNet() const
{
    return fTestNet;
}

bool ClientModel::isDownloadingBlocks() const
{
    return IsInitialSync();
}

int ClientModel::peerBlockCount() const
{
    return ReadNodeStatus().nPeerMedianHeight;
}

QString ClientModel::warningText() const
{
    return QString::fromStdString(ReadNodeStatus().strStatusBarWarnings);
}

QString ClientModel::fullVersionText() const
{
    return QString::fromStdString(FullVersionText());
}

QString ClientModel::nodeNameText() const
{
    return QString::fromStdString(strClientName);
}

QString ClientModel::buildDateText() const
{
    return QString::fromStdString(strClientDate);
}

QString ClientModel::startupTimeText() const
{
    // Given in local time, unlike lastBlockTime, which is in UTC.
    return QDateTime::fromSecsSinceEpoch(nClientStartupTime).toString(Qt::TextDate);
}

// Both heights come from one read. The cache starts at 0 and 0, so nothing is emitted until one of
// them differs from that; afterwards a change of either emits once with both values.
void ClientModel::updateTimer()
{
    const CNodeStatus status = ReadNodeStatus();
    if (status.nBestHeight != cachedNumBlocks || status.nPeerMedianHeight != cachedNumBlocksOfPeers) {
        cachedNumBlocks = status.nBestHeight;
        cachedNumBlocksOfPeers = status.nPeerMedianHeight;
        emit numBlocksChanged(cachedNumBlocks, cachedNumBlocksOfPeers);
    }
}

void ClientModel::updateNumConnections(int numConnections)
{
    emit numConnectionsChanged(numConnections);
}

void ClientModel::updateAlert(const QString& hash, int status)
{
    if (status == CT_NEW) {
        uint256 hashAlert;
        hashAlert.AssignHex(hash.toStdString().c_str());
        const CAlert alert = CAlert::FindByHash(hashAlert);
        // The alert may be gone from the store by the time the queued call runs; FindByHash then
        // gives an unset one and no message appears.
        if (!alert.IsUnset())
            emit error(tr("Network Alert"), QString::fromStdString(alert.strStatusBar), false);
    }
    const CNodeStatus nodeStatus = ReadNodeStatus();
    // Emitted even when the heights are the same, to make listeners redraw. The cached heights are
    // left alone, so the next poll still reports a change it has not seen.
    emit numBlocksChanged(nodeStatus.nBestHeight, nodeStatus.nPeerMedianHeight);
}

void ClientModel::attachCoreSignals()
{
    using namespace boost::placeholders;
    uiSignals.ChainChanged.connect(boost::bind(NotifyBlockTipChanged, this));
    uiSignals.PeerCountChanged.connect(boost::bind(NotifyPeerCountChanged, this, _1));
    uiSignals.AlertChanged.connect(boost::bind(NotifyAlertChanged, this, _1, _2));
}

// A slot is found by comparing bind expressions, so each one here must match its counterpart in
// attachCoreSignals in function, model and placeholders; otherwise it would stay connected to a
// destroyed model.
void ClientModel::detachCoreSignals()
{
    using namespace boost::placeholders;
    uiSignals.ChainChanged.disconnect(boost::bind(NotifyBlockTipChanged, this));
    uiSignals.PeerCountChanged.disconnect(boost::bind(NotifyPeerCountChanged, this, _1));
    uiSignals.AlertChanged.disconnect(boost::bind(NotifyAlertChanged, this, _1, _2));
}
