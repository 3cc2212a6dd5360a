// Putting back the node's own tables that a test filled: the local addresses
// with the network flags, and the address table.
#ifndef QUORVELLA_TEST_NET_NODETABLES_H
#define QUORVELLA_TEST_NET_NODETABLES_H

#include "net/localaddress.h"
#include "net/peeraddresstable.h"
#include "support/serialize.h"

// No local address, no network limited or reachable, listening on and
// discovery off.
inline void ResetLocalAddresses()
{
    {
        LOCK(cs_mapLocalHost);
        mapLocalHost.clear();
        for (int n = 0; n < NET_MAX; n++)
            networkLimited[n] = networkReachable[n] = false;
    }
    listeningDisabled = false;
    discoveryEnabled = false;
}

// The score of the local address; -1 when it is not recorded.
inline int LocalScoreOf(const CNetAddr& addr)
{
    LOCK(cs_mapLocalHost);
    auto it = mapLocalHost.find(addr);
    return it == mapLocalHost.end() ? -1 : it->second.nScore;
}

// peerAddressTable empty again (with a fresh key).
inline void ResetPeerAddressTable()
{
    CPeerAddressTable empty;
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << empty;
    ss >> peerAddressTable;
}

#endif  // QUORVELLA_TEST_NET_NODETABLES_H
