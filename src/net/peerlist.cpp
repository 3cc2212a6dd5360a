#include "net/peerlist.h"

std::vector<CPeer*> vNodes;
CReentrantMutex cs_vNodes;
MedianWindow<int> peerHeightWindow(5, 0);

void RelayInventoryToAll(const CInv& inv)
{
    LOCK(cs_vNodes);
    for (CPeer* ppeer : vNodes)
        ppeer->QueueInventory(inv);
}
