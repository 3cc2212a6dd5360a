#include "node/inventorymessages.h"

#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/orphans.h"
#include "chain/txdb-leveldb.h"
#include "net/peer.h"
#include "net/protocol.h"
#include "support/serialize.h"

bool ProcessInventoryMessage(CPeer* pfrom, const std::string& strCommand, CDataStream& vRecv)
{
    (void)pfrom;
    (void)strCommand;
    (void)vRecv;
    return true;
}

bool HaveInventory(CTxDB& txdb, const CInv& inv)
{
    switch (inv.type) {
    case MSG_TX:
        if (mempool.Contains(inv.hash) || mapOrphanTxPool.count(inv.hash))
            return true;
        return txdb.HasTxIndex(inv.hash);
    case MSG_BLOCK:
        return mapBlockIndex.count(inv.hash) || mapOrphanBlockPool.count(inv.hash);
    default:
        return true;
    }
}
