#include "chain/nodestatusfeed.h"

#include "chain/main.h"
#include "chain/nodestatus.h"
#include "chain/status.h"
#include "chain/warnings.h"
#include "common/uisignals.h"

#include <mutex>

void RefreshNodeStatus()
{
    LOCK(cs_main);
    PublishPeerMedianHeight(GetPeerMedianHeight());
    PublishStatusBarWarnings(GetWarnings("statusbar"));
}

void InstallNodeStatusFeeds()
{
    static std::once_flag onceSubscribed;
    std::call_once(onceSubscribed, [] {
        // ChainChanged comes from the block's thread under cs_main;
        // PeerCountChanged from the socket loop, holding no lock.
        uiSignals.ChainChanged.connect([] { RefreshNodeStatus(); });
        uiSignals.PeerCountChanged.connect([](int nConnections) { PublishPeerCount(nConnections); });
    });
    RefreshNodeStatus();
}
