/*
 * Keeps the shared list of connected peers and walks it under cs_vNodes, either to queue an item
 * on each peer or to return the first match, while addresses in use go straight to the address
 * table.
 */
#include "net/peerlist.h"

#include "net/peeraddresstable.h"

#include <netinet/in.h>

std::vector<CPeer*>& vNodes = *new std::vector<CPeer*>;
CReentrantMutex cs_vNodes;
MedianWindow<int> peerHeightWindow(5, 0);
CPeerAddress addressSeenByPeer(CService(in_addr{INADDR_ANY}, 0));

void RelayInventoryToAll(const CInv& inv)
{
    LOCK(cs_vNodes);
    for (CPeer* ppeer : vNodes)
        ppeer->QueueInventory(inv);
}

CPeer* FindPeerByIP(const CNetAddr& addr)
{
    // The lock ends on return, so a caller that goes on using the peer holds cs_vNodes around the
    // call too.
    LOCK(cs_vNodes);
    for (CPeer* ppeer : vNodes)
        if (static_cast<const CNetAddr&>(ppeer->addr) == addr)
            return ppeer;
    return nullptr;
}

CPeer* FindPeerByService(const CService& addr)
{
    LOCK(cs_vNodes);
    for (CPeer* ppeer : vNodes)
        if (static_cast<const CService&>(ppeer->addr) == addr)
            return ppeer;
    return nullptr;
}

CPeer* FindPeerByName(const std::string& strName)
{
    LOCK(cs_vNodes);
    for (CPeer* ppeer : vNodes)
        if (ppeer->addrName == strName)
            return ppeer;
    return nullptr;
}

void MarkAddressConnected(const CService& addr)
{
    peerAddressTable.Connected(addr);
}
