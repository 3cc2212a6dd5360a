// The node's state at a glance for threads that must not wait for the chain
// or the peer list: the GUI's polls read it without cs_main and without
// cs_vNodes.
//
// Each part is published where it changes: the best chain by every
// best-chain publication (PublishBestChain, chain/main.h), the peers' median
// height and the status-bar warnings by RefreshNodeStatus
// (chain/nodestatusfeed.h) after a block is indexed, a peer's "version" and
// an alert, the peer count by the socket loop's PeerCountChanged.
//
// Reading never blocks: a sequence number, odd while a publication is being
// written, sends a reader round again; publishers take a lock of their own,
// last in the lock order, never held while anything else is taken.
#ifndef QUORVELLA_CHAIN_NODESTATUS_H
#define QUORVELLA_CHAIN_NODESTATUS_H

#include <cstdint>
#include <string>

class CBlockIndexEntry;  // chain/blockindex.h

struct CNodeStatus {
    const CBlockIndexEntry* pBestEntry = nullptr;  // pBestEntry; entries are never freed
    int32_t nBestHeight = -1;                       // nBestHeight
    int64_t nBestBlockTime = 0;                     // the best block's time as published
    uint64_t nBestChainSequence = 0;                // raised by every best-chain publication
    int nPeerMedianHeight = 0;                      // GetPeerMedianHeight (chain/status.h)
    int nPeerCount = 0;                             // connected peers
    std::string strStatusBarWarnings;               // GetWarnings("statusbar") (chain/warnings.h)
};

// The last published values; takes no lock.
CNodeStatus ReadNodeStatus();

// Each part's publication. The caller passes the values it read under the
// locks that guard them.
void PublishBestChainStatus(const CBlockIndexEntry* pentry, int32_t nHeight, int64_t nBlockTime);
void PublishPeerMedianHeight(int nHeight);
void PublishPeerCount(int nCount);
void PublishStatusBarWarnings(const std::string& strWarnings);

#endif  // QUORVELLA_CHAIN_NODESTATUS_H
