// The messages that move the chain and the transactions ("inv", "getdata",
// "getblocks", "getheaders", "tx", "block", "mempool", "checkpoint" and
// "alert"), handled after the dispatch's common rules
// (node/messagedispatch.h), and the node's inventory lookup.
#ifndef QUORVELLA_NODE_INVENTORYMESSAGES_H
#define QUORVELLA_NODE_INVENTORYMESSAGES_H

#include <cstddef>
#include <string>

#include "common/chainlock.h"
#include "node/messagestatus.h"

class CDataStream;
class CInv;
class CPeer;
class CTxDB;

// Acts on one message of those commands from pfrom (none of those: done,
// nothing else). The status tells the dispatch the refusal and the points
// the sender earned: 20 and a refusal for an "inv" or "getdata" of more
// than MAX_INV_ITEMS, the chain's penalty of a "tx" or "block" it refused,
// 10 for an "alert" not taken. A payload cut short throws the stream's
// error.
CMessageStatus ProcessInventoryMessage(CPeer* pfrom, const std::string& strCommand,
                                       CDataStream& vRecv) REQUIRES(cs_main);

// The most items one "inv" or "getdata" may hold; also the most a peer's
// getdata backlog keeps.
constexpr size_t MAX_INV_ITEMS = 50000;
// The locator hashes of a "getblocks" or "getheaders" looked up: a
// well-formed locator holds about 45; the rest are ignored.
constexpr size_t MAX_LOCATOR_HASHES = 100;

// Serves pfrom's getdata backlog (CPeer::vGetDataBacklog) in order until its
// send stream reaches the send-buffer limit (1000 * "-maxsendbuffer"
// bytes); an empty send stream always takes one item. True when the backlog
// is empty. "getdata" calls it; the message processing calls it on every
// pass before reading the peer's next message, which waits while it is
// false.
bool ServeGetDataBacklog(CPeer* pfrom) REQUIRES(cs_main);

// Whether the node already holds the item: a transaction in the memory
// pool, among the orphans or in the index (txdb, opened read-only); a block
// in the index or among the orphan blocks; any other type: true.
bool HaveInventory(CTxDB& txdb, const CInv& inv) REQUIRES(cs_main);

#endif  // QUORVELLA_NODE_INVENTORYMESSAGES_H
