/*
 * Checks the sliding median and the network time offset built on it. Each new peer address adds
 * one offset to a window that starts with our own 0, and an odd count of at least five samples
 * brings a new decision: the median is followed when it is close enough, otherwise the offset
 * returns to 0 and a warning may be shown. Window, known addresses, offset and warning are state
 * of the whole process, so each NetworkTime scenario runs in a fresh one. The clock is fixed
 * before samples are added, which makes the offsets exact.
 */
#include "common/timedata.h"

#include "common/uisignals.h"
#include "support/clock.h"
#include "support/log.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

const int64_t nNow = 1700000000;

// Spreads n over the last two bytes, so values from 0 to 65535 give different addresses: 259
// becomes 10.0.1.3.
std::array<unsigned char, 16> Address(int n)
{
    std::array<unsigned char, 16> vch{};
    vch[10] = vch[11] = 0xff;  // an IPv4 address, 10.0.x.y
    vch[12] = 10;
    vch[14] = static_cast<unsigned char>(n >> 8);
    vch[15] = static_cast<unsigned char>(n);
    return vch;
}

const char* const pszWarning =
    "Warning: Please check that your computer's date and time are correct! If your clock is wrong "
    "Quorvella will not work properly.";

}  // namespace

TEST(MedianWindow, MedianOfOddAndEvenCounts)
{
    // The second argument is a real first sample, so the median is defined from the start and the
    // size begins at 1.
    MedianWindow<int> window(5, 0);
    EXPECT_EQ(window.Median(), 0);
    EXPECT_EQ(window.Size(), 1);
    struct Step {
        int nSample;
        int nMedian;
    };
    // Window of 5: from the sixth sample the oldest goes.
    const Step steps[] = {{3, 1}, {6, 3}, {-10, 1}, {7, 3}, {8, 6}, {-1, 6}, {-2, -1}};
    // The first sample gives (0 + 3) / 2, cut to 1. Adding 8 pushes out the initial 0 and leaves
    // -10, 3, 6, 7, 8 with the median 6.
    for (const Step& s : steps) {
        window.Add(s.nSample);
        EXPECT_EQ(window.Median(), s.nMedian) << s.nSample;
        EXPECT_LE(window.Size(), 5);
    }
    EXPECT_EQ(window.Sorted(), (std::vector<int>{-10, -2, -1, 7, 8}));

    // For example, 3 and 6 give 4.5, cut to 4, and the smallest and largest 64-bit values add up
    // to -1, whose half is cut to 0. Adding two copies of the largest value directly would
    // overflow.
    struct Pair {
        int64_t a, b, nMedian;
    };
    // Even counts truncate toward zero, and never overflow.
    const Pair pairs[] = {
        {3, 6, 4},
        {-3, -6, -4},
        {-1, 4, 1},
        {1, -4, -1},
        {-1, 0, 0},
        {INT64_MAX, INT64_MAX, INT64_MAX},
        {INT64_MAX - 1, INT64_MAX, INT64_MAX - 1},
        {-INT64_MAX, -INT64_MAX + 1, -INT64_MAX + 1},
        {INT64_MIN, INT64_MIN, INT64_MIN},
        {INT64_MIN, INT64_MAX, 0},
    };
    for (const Pair& p : pairs) {
        // A window of two that starts with one value is full after a single Add, so the median is
        // taken from exactly this pair.
        MedianWindow<int64_t> pair(2, p.a);
        pair.Add(p.b);
        EXPECT_EQ(pair.Median(), p.nMedian) << p.a << " " << p.b;
    }
}

TEST(NetworkTime, OffsetTable)
{
    struct Case {
        const char* pszName;
        std::vector<int64_t> vOffsets;  // one peer each, in order
        int64_t nTimeOffset;
        bool fWarning;
    };
    // In the row with 4199 and three times 4200 the sorted samples are 0, 4199, 4200, 4200, 4200;
    // the median 4200 is too far and the offset stays 0. In the last row the median is 5000 at
    // five and seven samples and 1 at nine and eleven, but the warning from the first decision
    // remains.
    const Case cases[] = {
        {"one peer: no update", {100}, 0, false},
        {"four peers: median with our own 0", {10, 20, 30, 40}, 20, false},
        {"negative offsets", {-10, -20, -30, -40}, -20, false},
        {"median 4199 is followed", {4199, 4199, 4199, 4199}, 4199, false},
        {"median -4199 is followed", {-4199, -4199, -4199, -4199}, -4199, false},
        {"median 4200 is not", {4199, 4200, 4200, 4200}, 0, true},
        {"median -4200 is not", {-4200, -4200, -4200, -4200}, 0, true},
        {"all far away: warning", {5000, 5000, 5000, 5000}, 0, true},
        {"a fifth peer makes no update", {5000, 5000, 5000, 5000, 100}, 0, true},
        {"a close peer stops the warning", {100, 5000, 5000, 5000, 5000, 5000}, 0, false},
        {"six samples keep the offset", {10, 20, 5000, 5000, 5000}, 20, false},
        {"then the seventh decides", {10, 20, 5000, 5000, 5000, 5000}, 0, false},
        {"close again after far", {5000, 5000, 5000, 5000, 1, 1, 1, 1, 1, 1}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_IN_FRESH_PROCESS([&c] {
            CLogTail log;
            std::vector<std::string> vShown;
            // Connected before the first sample, because the message is raised while a sample is
            // being added.
            uiSignals.ShowMessage.connect(
                [&](const std::string& strMessage, const std::string& strCaption, int nStyle) {
                    vShown.push_back(strCaption + "|" + strMessage + "|" + std::to_string(nStyle));
                });
            SetFixedTime(nNow);
            for (size_t i = 0; i < c.vOffsets.size(); i++)
                AddPeerTimeSample(Address(int(i)), nNow + c.vOffsets[i]);
            CHILD_CHECK(nTimeOffset == c.nTimeOffset);
            CHILD_CHECK(NetworkTime() == nNow + c.nTimeOffset);
            // One more than the number of peers, for our own 0.
            CHILD_CHECK(timeOffsetWindow.Size() == int(c.vOffsets.size()) + 1);
            CHILD_CHECK(CountOf(log.Text(), "Added time data, samples ") == c.vOffsets.size());
            // Decisions fall on 5, 7, 9 and so on samples, which is 4, 6, 8 peers: ten peers make
            // (10 - 2) / 2 = 4. Fewer than four are handled apart, since with one peer the
            // unsigned subtraction would wrap.
            size_t nUpdates = c.vOffsets.size() < 4 ? 0 : (c.vOffsets.size() - 2) / 2;
            CHILD_CHECK(CountOf(log.Text(), "nTimeOffset = ") == nUpdates);
            if (c.fWarning) {
                // The message box text ends with an extra space, while the status text checked
                // next does not.
                CHILD_CHECK(vShown == std::vector<std::string>{"Quorvella|" + std::string(pszWarning) + " |260"});
                CHILD_CHECK(strStatusWarning.Get() == pszWarning);
                CHILD_CHECK(CountOf(log.Text(), "*** " + std::string(pszWarning) + "\n") == 1);
            } else {
                CHILD_CHECK(vShown.empty());
                CHILD_CHECK(strStatusWarning.Get().empty());
            }
            return true;
        });
    }
}

TEST(NetworkTime, LogLines)
{
    EXPECT_IN_FRESH_PROCESS([] {
        CLogTail log;
        SetFixedTime(nNow);
        AddPeerTimeSample(Address(1), nNow + 100);
        // Minutes are cut toward zero: 100 seconds show as +1, and -119 below as -1.
        CHILD_CHECK(log.Text() == "Added time data, samples 2, offset +100 (+1 minutes)\n");
        AddPeerTimeSample(Address(2), nNow - 119);
        AddPeerTimeSample(Address(3), nNow + 130);
        AddPeerTimeSample(Address(4), nNow + 200);
        // The fifth sample brings the first decision: of -119, 0, 100, 130, 200 the middle one is
        // 100.
        CHILD_CHECK(log.Text() ==
                    "Added time data, samples 2, offset +100 (+1 minutes)\n"
                    "Added time data, samples 3, offset -119 (-1 minutes)\n"
                    "Added time data, samples 4, offset +130 (+2 minutes)\n"
                    "Added time data, samples 5, offset +200 (+3 minutes)\n"
                    "nTimeOffset = +100  (+1 minutes)\n");
        // With -debug the sorted samples come first, on the same line.
        fDebugOutput = true;
        // Makes six samples, an even count, so no decision falls before the next call.
        AddPeerTimeSample(Address(5), nNow - 60);
        AddPeerTimeSample(Address(6), nNow - 61);
        // Compares only from the last "samples 7" on, which leaves out what the sixth sample
        // logged. The seven sorted values have 0 in the middle, so the offset goes back from 100
        // to 0.
        CHILD_CHECK(log.Text().substr(log.Text().rfind("samples 7")) ==
                    "samples 7, offset -61 (-1 minutes)\n"
                    "-119  -61  -60  +0  +100  +130  +200  |  nTimeOffset = +0  (+0 minutes)\n");
        return true;
    });
}

TEST(NetworkTime, OneSamplePerAddress)
{
    EXPECT_IN_FRESH_PROCESS([] {
        SetFixedTime(nNow);
        for (int i = 0; i < 3; i++)
            AddPeerTimeSample(Address(i), nNow + 50);
        // Created after the first three peers, so the text covers only what the repeated address
        // logs.
        CLogTail log;
        // The same host again, whatever its port or its time: no effect at all.
        AddPeerTimeSample(Address(1), nNow + 3000);
        CHILD_CHECK(log.Text().empty());
        CHILD_CHECK(timeOffsetWindow.Size() == 4);
        // Only now are there five samples. Had the repeated address counted, the decision would
        // already have fallen there.
        AddPeerTimeSample(Address(3), nNow + 50);
        CHILD_CHECK(nTimeOffset == 50);
        return true;
    });
}

TEST(NetworkTime, WarningOnlyOnce)
{
    EXPECT_IN_FRESH_PROCESS([] {
        int nShown = 0;
        uiSignals.ShowMessage.connect([&](const std::string&, const std::string&, int) { nShown++; });
        uiSignals.TranslateText.connect([](const char* psz) { return std::string("[") + psz + "]"; });
        SetFixedTime(nNow);
        // Twenty peers lead to nine decisions, each with the median -9000, yet the message may
        // appear only at the first.
        for (int i = 0; i < 20; i++)
            AddPeerTimeSample(Address(i), nNow - 9000);
        CHILD_CHECK(nShown == 1);
        CHILD_CHECK(nTimeOffset == 0);
        // The brackets come from the translation handler above, so the stored status is the
        // translated text.
        CHILD_CHECK(strStatusWarning.Get() == "[" + std::string(pszWarning) + "]");
        return true;
    });
}

TEST(NetworkTime, WindowKeepsTheLast200)
{
    EXPECT_IN_FRESH_PROCESS([] {
        SetFixedTime(nNow);
        // Together with our own 0 these fill the window exactly. As 0 is smaller than 7, the front
        // of the sorted list shows whether it is still there.
        for (int i = 0; i < 199; i++)
            AddPeerTimeSample(Address(i), nNow + 7);
        CHILD_CHECK(timeOffsetWindow.Size() == 200);
        CHILD_CHECK(timeOffsetWindow.Sorted().front() == 0);  // our own sample is still in
        AddPeerTimeSample(Address(199), nNow + 7);
        CHILD_CHECK(timeOffsetWindow.Size() == 200);
        CHILD_CHECK(timeOffsetWindow.Sorted().front() == 7);  // and now pushed out
        // From 256 on the addresses differ from the first ones only in the second last byte;
        // without it they would count as repeated and be ignored.
        for (int i = 200; i < 260; i++)
            AddPeerTimeSample(Address(i), nNow - 3);
        CHILD_CHECK(timeOffsetWindow.Size() == 200);
        CHILD_CHECK(timeOffsetWindow.Sorted().front() == -3);
        return true;
    });
}

// A peer's clock is outside input: extreme times must neither overflow the
// offset nor be followed.
TEST(NetworkTime, ExtremePeerTimes)
{
    EXPECT_IN_FRESH_PROCESS([] {
        CLogTail log;
        SetFixedTime(nNow);
        // The first two times are exactly the smallest 64-bit value away from our clock, the other
        // two lie beyond what 64 bits can hold.
        for (int i = 0; i < 4; i++)
            AddPeerTimeSample(Address(i), INT64_MIN + (i < 2 ? nNow : 0));
        CHILD_CHECK(log.Text().find("offset -9223372036854775807 (-153722867280912930 minutes)") !=
                    std::string::npos);
        // A difference that wrapped round would have come out as a large positive offset.
        CHILD_CHECK(log.Text().find("offset +") == std::string::npos);
        CHILD_CHECK(nTimeOffset == 0);
        // One above the smallest 64-bit value, so its sign can be changed without overflow when
        // its distance from 0 is needed.
        CHILD_CHECK(timeOffsetWindow.Median() == -INT64_MAX);
        CHILD_CHECK(!strStatusWarning.Get().empty());
        return true;
    });
    EXPECT_IN_FRESH_PROCESS([] {
        // A clock before 1970 turns the difference into a sum, which exceeds the upper limit for
        // all four times, so each sample is held to that limit.
        SetFixedTime(-nNow);
        for (int i = 0; i < 4; i++)
            AddPeerTimeSample(Address(i), INT64_MAX - i);
        CHILD_CHECK(nTimeOffset == 0);
        CHILD_CHECK(timeOffsetWindow.Median() == INT64_MAX);
        return true;
    });
}
