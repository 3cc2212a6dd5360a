// ClientModel: the GUI's view of the node: the block height and the height
// peers report, the number of connections, network alerts, the status-bar
// warnings and the version texts.
//
// It lives on the GUI thread. The height reaches it through a 500 ms poll;
// peer-count and alert news arrive through the hub's signals on whatever
// core thread emits them and are handed to the GUI thread by queued slot
// calls. Queries and the poll read the node status (chain/nodestatus.h), so
// they never wait for cs_main or cs_vNodes.
#ifndef QUORVELLA_QT_CLIENTMODEL_H
#define QUORVELLA_QT_CLIENTMODEL_H

#include <QDateTime>
#include <QObject>
#include <QString>

class OptionsModel;
class QTimer;

class ClientModel : public QObject
{
    Q_OBJECT

public:
    // Starts the poll and subscribes to the hub; the options model is not
    // owned.
    explicit ClientModel(OptionsModel* options, QObject* parent = nullptr);
    // Unsubscribes first, so that no callback reaches a destroyed model.
    ~ClientModel() override;

    OptionsModel* optionsRef() const;

    int connectionCount() const;
    int blockCount() const;
    // The height when first asked, the same on every later call.
    int blockCountAtStartup();
    // The best block's time; 2014-02-24 06:00:00 UTC without a best block.
    QDateTime lastBlockTime() const;
    bool runsTestNet() const;
    bool isDownloadingBlocks() const;
    int peerBlockCount() const;
    QString warningText() const;

    QString fullVersionText() const;
    QString nodeNameText() const;
    QString buildDateText() const;
    // When the program started, in Qt::TextDate form.
    QString startupTimeText() const;

signals:
    void numConnectionsChanged(int count);
    void numBlocksChanged(int count, int countOfPeers);
    void error(const QString& title, const QString& message, bool modal);

public slots:
    // The poll: numBlocksChanged when the height or the peers' height moved.
    void updateTimer();
    void updateNumConnections(int numConnections);
    // A new alert that is stored shows as a non-modal error; every status
    // redraws the status text through numBlocksChanged.
    void updateAlert(const QString& hash, int status);

private:
    void attachCoreSignals();
    void detachCoreSignals();

    OptionsModel* optionsModel;
    int cachedNumBlocks = 0;
    int cachedNumBlocksOfPeers = 0;
    int numBlocksAtStartup = -1;  // -1: not asked yet
    QTimer* pollTimer;
};

#endif  // QUORVELLA_QT_CLIENTMODEL_H
