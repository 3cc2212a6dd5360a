// The getdata schedule: when an item may next be asked of a peer. A repeat
// request of an item, from whichever peer, comes at least two minutes after
// the last one, and request times handed out are strictly increasing.
//
// Both sides stay bounded under announcements of invented items: a peer's
// schedule holds an item once and at most MAX_SCHEDULED_ITEMS items; the
// shared request times forget an item once its time no longer delays a
// request (two minutes after it) and keep at most MAX_REQUEST_TIMES items,
// forgetting the earliest first.
//
// All of it is guarded by cs_main.
#ifndef QUORVELLA_NET_GETDATASCHEDULE_H
#define QUORVELLA_NET_GETDATASCHEDULE_H

#include "common/chainlock.h"
#include "net/protocol.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

// One peer's items to request, by the earliest time of the request
// (microseconds); equal times keep their order.
class CGetDataSchedule
{
public:
    static constexpr size_t MAX_SCHEDULED_ITEMS = 10000;
    typedef std::multimap<int64_t, CInv>::const_iterator const_iterator;

    bool Contains(const CInv& inv) const { return setItems.count(inv) != 0; }
    bool IsFull() const { return mapItems.size() >= MAX_SCHEDULED_ITEMS; }
    // Adds an item that is not held, to a schedule that is not full.
    void Add(int64_t nTime, const CInv& inv);
    // Takes out the earliest item when its time is at most nNow; false when
    // none is due.
    [[nodiscard]] bool PopDue(int64_t nNow, CInv& inv);

    size_t size() const { return mapItems.size(); }
    bool empty() const { return mapItems.empty(); }
    const_iterator begin() const { return mapItems.begin(); }
    const_iterator end() const { return mapItems.end(); }

private:
    std::multimap<int64_t, CInv> mapItems;
    std::set<CInv> setItems;  // the same items
};

// When each item was last asked of any peer (microseconds).
class CRequestTimes
{
public:
    static constexpr size_t MAX_REQUEST_TIMES = 100000;

    // The item's last request time; 0 when none is kept.
    int64_t Get(const CInv& inv) const;
    // Records the item's request time, after forgetting the times that no
    // longer delay a request; beyond MAX_REQUEST_TIMES the earliest goes.
    void Set(const CInv& inv, int64_t nTime);
    // Forgets the item (it was received).
    void erase(const CInv& inv);

    size_t size() const { return mapTimes.size(); }
    void clear();

private:
    std::map<CInv, int64_t> mapTimes;
    std::set<std::pair<int64_t, CInv>> setByTime;  // the same entries, earliest first
};

extern CRequestTimes lastAskedForTime GUARDED_BY(cs_main);
// The last request time handed out.
extern int64_t nLastScheduledTime GUARDED_BY(cs_main);

// The time (microseconds) at which the item is to be requested next, which
// is recorded as its last request time: at least two minutes after the last
// one, strictly later than any time handed out before, and not before the
// second before now.
int64_t NextRequestTime(const CInv& inv) REQUIRES(cs_main);

#endif  // QUORVELLA_NET_GETDATASCHEDULE_H
