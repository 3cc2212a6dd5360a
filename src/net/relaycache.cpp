/*
 * Stores a transaction's bytes for peers to fetch, then announces it. No timer runs here: expired
 * entries go when the next transaction is relayed.
 */
#include "net/relaycache.h"

#include "net/peerlist.h"
#include "support/clock.h"

std::map<CInv, CDataStream> mapRelay;
std::deque<std::pair<int64_t, CInv>> relayExpiryQueue;
CReentrantMutex cs_mapRelay;

void CacheAndRelayInventory(const uint256& hash, const CDataStream& ss)
{
    CInv inv(MSG_TX, hash);
    {
        LOCK(cs_mapRelay);
        const int64_t nNow = CurrentTime();
        // An entry stored at 1000 expires at 1900: a relay at 1900 still keeps it, one at 1901
        // erases it.
        while (!relayExpiryQueue.empty() && relayExpiryQueue.front().first < nNow) {
            mapRelay.erase(relayExpiryQueue.front().second);
            relayExpiryQueue.pop_front();
        }
        mapRelay.insert(std::make_pair(inv, ss));
        relayExpiryQueue.push_back(std::make_pair(nNow + 900, inv));
    }
    // Announced after the insert, so that a peer asking at once finds the bytes, and with the lock
    // released.
    RelayInventoryToAll(inv);
}

void BroadcastTransaction(const CTransaction& tx, const uint256& hash)
{
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss.reserve(10000);
    ss << tx;
    CacheAndRelayInventory(hash, ss);
}
