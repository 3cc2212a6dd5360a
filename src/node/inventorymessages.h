// The messages that move the chain and the transactions ("inv", "getdata",
// "getblocks", "getheaders", "tx", "block", "mempool", "checkpoint" and
// "alert"), handled after the dispatch's common rules
// (node/messagedispatch.h), and the node's inventory lookup.
#ifndef QUORVELLA_NODE_INVENTORYMESSAGES_H
#define QUORVELLA_NODE_INVENTORYMESSAGES_H

#include <string>

#include "common/chainlock.h"

class CDataStream;
class CInv;
class CPeer;
class CTxDB;

// Acts on one message of those commands from pfrom. True when it was acted
// on, or the command is none of those; false when it was refused (the
// reason logged). A payload cut short throws the stream's error.
bool ProcessInventoryMessage(CPeer* pfrom, const std::string& strCommand,
                             CDataStream& vRecv) REQUIRES(cs_main);

// Whether the node already holds the item: a transaction in the memory
// pool, among the orphans or in the index (txdb, opened read-only); a block
// in the index or among the orphan blocks; any other type: true.
bool HaveInventory(CTxDB& txdb, const CInv& inv) REQUIRES(cs_main);

#endif  // QUORVELLA_NODE_INVENTORYMESSAGES_H
