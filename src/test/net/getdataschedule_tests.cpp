#include "net/getdataschedule.h"

#include "net/peer.h"
#include "support/clock.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class GetDataScheduleTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        lastAskedForTime.clear();
        nLastScheduledTime = 0;
        SetFixedTime(0);
    }
};

// An invented item: a hash from the number.
CInv InventedItem(uint64_t n) { return CInv(MSG_TX, uint256(n)); }

}  // namespace

TEST_F(GetDataScheduleTest, RequestsWaitTwoMinutesAndComeInOrder)
{
    SetFixedTime(1700000000);
    CPeer a("a"), b("b"), c("c");
    CInv inv(MSG_BLOCK, FilledHash(0x42));
    a.ScheduleGetData(inv);
    b.ScheduleGetData(inv);
    c.ScheduleGetData(inv);
    const int64_t t = (1700000000 - 1) * int64_t(1000000);
    ASSERT_EQ(a.mapGetDataSchedule.size(), 1u);
    EXPECT_EQ(a.mapGetDataSchedule.begin()->first, t);
    EXPECT_EQ(b.mapGetDataSchedule.begin()->first, t + 120000000);
    EXPECT_EQ(c.mapGetDataSchedule.begin()->first, t + 240000000);

    // Other items in the same second still get strictly increasing times;
    // an item this peer has scheduled already is not scheduled again.
    a.ScheduleGetData(CInv(MSG_TX, FilledHash(0x01)));
    a.ScheduleGetData(CInv(MSG_TX, FilledHash(0x02)));
    a.ScheduleGetData(inv);
    ASSERT_EQ(a.mapGetDataSchedule.size(), 3u);
    auto it = a.mapGetDataSchedule.begin();
    EXPECT_EQ((it++)->first, t);
    EXPECT_EQ((it++)->first, t + 3);
    EXPECT_EQ((it++)->first, t + 4);
    EXPECT_EQ(lastAskedForTime.Get(inv), t + 240000000);

    // Due items come out earliest first; later ones wait.
    CInv invDue;
    EXPECT_TRUE(a.mapGetDataSchedule.PopDue(t + 3, invDue));
    EXPECT_EQ(invDue, inv);
    EXPECT_TRUE(a.mapGetDataSchedule.PopDue(t + 3, invDue));
    EXPECT_EQ(invDue, CInv(MSG_TX, FilledHash(0x01)));
    EXPECT_FALSE(a.mapGetDataSchedule.PopDue(t + 3, invDue));
    EXPECT_EQ(a.mapGetDataSchedule.size(), 1u);
    // Once taken out, the item may be scheduled here again.
    a.ScheduleGetData(inv);
    EXPECT_EQ(a.mapGetDataSchedule.size(), 2u);
}

TEST_F(GetDataScheduleTest, RequestTimesForgetWhatNoLongerDelays)
{
    SetFixedTime(1700000000);
    const int64_t t = (1700000000 - 1) * int64_t(1000000);
    const CInv inv = InventedItem(1);
    EXPECT_EQ(NextRequestTime(inv), t);
    EXPECT_EQ(lastAskedForTime.Get(inv), t);
    // 119 s on, the last request still delays a repeat...
    SetFixedTime(1700000000 + 119);
    EXPECT_EQ(NextRequestTime(InventedItem(2)), t + 119000000);
    EXPECT_EQ(lastAskedForTime.Get(inv), t);
    // ...a second later it no longer can, and is forgotten: the next request
    // time is what it would be with the record.
    SetFixedTime(1700000000 + 120);
    EXPECT_EQ(NextRequestTime(InventedItem(3)), t + 120000000);
    EXPECT_EQ(lastAskedForTime.Get(inv), 0);
    EXPECT_EQ(lastAskedForTime.size(), 2u);
    EXPECT_EQ(NextRequestTime(inv), t + 120000001);

    lastAskedForTime.erase(InventedItem(2));  // received
    EXPECT_EQ(lastAskedForTime.Get(InventedItem(2)), 0);
    EXPECT_EQ(lastAskedForTime.size(), 2u);
}

TEST_F(GetDataScheduleTest, HostileAnnouncementsStayBounded)
{
    // 100 announcements of 50,000 invented items each, one a second, from
    // four peers in turn; between them the due items are taken out, as
    // sending does.
    SetFixedTime(1700000000);
    std::vector<std::unique_ptr<CPeer>> vPeers;
    for (int n = 0; n < 4; n++)
        vPeers.emplace_back(new CPeer("hostile"));
    uint64_t nItem = 0;
    for (int nMessage = 0; nMessage < 100; nMessage++) {
        CPeer& peer = *vPeers[nMessage % 4];
        for (int n = 0; n < 50000; n++)
            peer.ScheduleGetData(InventedItem(nItem++));
        EXPECT_LE(peer.mapGetDataSchedule.size(), CGetDataSchedule::MAX_SCHEDULED_ITEMS);
        EXPECT_LE(lastAskedForTime.size(), CRequestTimes::MAX_REQUEST_TIMES);
        SetFixedTime(1700000000 + nMessage + 1);
        CInv inv;
        while (peer.mapGetDataSchedule.PopDue(CurrentTime() * 1000000, inv)) {
        }
    }
    EXPECT_EQ(lastAskedForTime.size(), CRequestTimes::MAX_REQUEST_TIMES);

    // The same items announced again and again by one peer: each once.
    CPeer peer("repeating");
    for (int nMessage = 0; nMessage < 100; nMessage++)
        for (int n = 0; n < 500; n++)
            peer.ScheduleGetData(InventedItem(n));
    EXPECT_EQ(peer.mapGetDataSchedule.size(), 500u);
}
