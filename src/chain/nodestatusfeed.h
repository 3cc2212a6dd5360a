// What keeps the node status (chain/nodestatus.h) current beyond the best
// chain, which publishes itself: the peers' median height and the
// status-bar warnings, taken again after every block that enters the index
// (the hub's ChainChanged), a peer's "version" and an alert taken in; and
// the number of connected peers from the hub's PeerCountChanged.
#ifndef QUORVELLA_CHAIN_NODESTATUSFEED_H
#define QUORVELLA_CHAIN_NODESTATUSFEED_H

// Publishes GetPeerMedianHeight and GetWarnings("statusbar"). Takes cs_main
// (the caller may hold it), then the checkpoint and alert locks: never call
// it while holding cs_mapAlerts.
void RefreshNodeStatus();

// Subscribes the feeds to the hub (once per process, later calls only
// refresh) and refreshes. The start-up calls it once the block index is
// loaded.
void InstallNodeStatusFeeds();

#endif  // QUORVELLA_CHAIN_NODESTATUSFEED_H
