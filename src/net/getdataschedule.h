// The getdata schedule: when an item may next be asked of a peer. A repeat
// request of an item, from whichever peer, comes at least two minutes after
// the last one, and request times handed out are strictly increasing. Each
// peer keeps its own items in CPeer::mapGetDataSchedule. All of it is
// guarded by cs_main.
#ifndef QUORVELLA_NET_GETDATASCHEDULE_H
#define QUORVELLA_NET_GETDATASCHEDULE_H

#include "common/chainlock.h"
#include "net/protocol.h"

#include <cstdint>
#include <map>

// When each item was last asked of any peer (microseconds), and the last
// request time handed out.
extern std::map<CInv, int64_t> lastAskedForTime GUARDED_BY(cs_main);
extern int64_t nLastScheduledTime GUARDED_BY(cs_main);

// The time (microseconds) at which the item is to be requested next, which
// is recorded as its last request time: at least two minutes after the last
// one, strictly later than any time handed out before, and not before the
// second before now.
int64_t NextRequestTime(const CInv& inv) REQUIRES(cs_main);

#endif  // QUORVELLA_NET_GETDATASCHEDULE_H
