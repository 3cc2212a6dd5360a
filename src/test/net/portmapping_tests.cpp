/*
 * Runs the port mapping thread body against a fake gateway and a fake wait, both put in through
 * function pointers, so that 40 minutes of waiting pass at once. The two fakes share one state
 * object through pState: the wait counts itself and can switch UPnP off, while the gateway answers
 * from the state and notes its calls with the count so far. The tests compare those calls and the
 * log text. The body runs until UPnP is switched off, so a test has to arrange that before or
 * while it runs.
 */
#include "net/portmapping.h"

#include "common/shutdown.h"
#include "common/version.h"
#include "net/localaddress.h"
#include "net/netthreads.h"
#include "net/threadbodies.h"
#include "net/threadcounts.h"
#include "test/net/nodetables.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the fake gateway answers, and what was asked of it: each call as a
// line that names the wait after which it came.
struct CFakeGatewayState {
    // Guards vCalls and nWaits, which the mapping thread can change while the test reads.
    std::mutex mutex;
    int nFindResult = 1;
    int nExternalResult = 0;
    std::string strExternalAddress = "198.51.100.60";
    int nAddResult = 0;
    std::vector<std::string> vCalls;
    int nWaits = 0;
    // Switches UPnP off during this wait (0: never).
    int nSwitchOffAtWait = 0;
    // Each wait takes this long in fact.
    int nRealWaitMs = 0;

    void Note(const std::string& strCall)
    {
        std::lock_guard<std::mutex> lock(mutex);
        vCalls.push_back(strCall + "@" + std::to_string(nWaits));
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return vCalls;
    }
};
CFakeGatewayState* pState = nullptr;

class CFakeGateway : public CUpnpGateway
{
public:
    int FindGateway(std::string& strLanAddress) override
    {
        pState->Note("find");
        // This address comes back in the "add" lines, which shows that what the search found is
        // handed on to the mapping.
        strLanAddress = "192.168.1.20";
        return pState->nFindResult;
    }
    int GetExternalIPAddress(std::string& strAddress) override
    {
        pState->Note("external");
        strAddress = pState->strExternalAddress;
        return pState->nExternalResult;
    }
    int AddPortMapping(const std::string& strPort, const std::string& strLanAddress,
                       const std::string& strDescription) override
    {
        pState->Note("add " + strPort + " " + strLanAddress + " " + strDescription);
        return pState->nAddResult;
    }
    int DeletePortMapping(const std::string& strPort) override
    {
        pState->Note("delete " + strPort);
        return 0;
    }
    // Carries the code in the text, so "718 (text of 718)" in the log shows that the failing code
    // was passed here.
    std::string ErrorText(int nCode) override { return "text of " + std::to_string(nCode); }
};

std::unique_ptr<CUpnpGateway> MakeFakeGateway() { return std::make_unique<CFakeGateway>(); }

void FakeWait(int nMilliseconds)
{
    EXPECT_EQ(nMilliseconds, 2000);
    int nWait;
    {
        // Held for the count alone: a real sleep below must not block Calls() in the test's
        // thread.
        std::lock_guard<std::mutex> lock(pState->mutex);
        nWait = ++pState->nWaits;
    }
    // The flag falls inside the wait, so the body meets it when the wait returns and the delete is
    // noted with this wait's number.
    if (nWait == pState->nSwitchOffAtWait)
        upnpEnabled = false;
    if (pState->nRealWaitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pState->nRealWaitMs));
}

class PortMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pState = &state;
        pfnMakeUpnpGateway = MakeFakeGateway;
        pfnUpnpSleepMs = FakeWait;
        upnpEnabled = true;
        discoveryEnabled = true;
    }
    void TearDown() override
    {
        pfnMakeUpnpGateway = MakeMiniupnpcGateway;
        pfnUpnpSleepMs = savedWait;
        upnpEnabled = false;
        fShuttingDown = false;
        runningThreadCounts[ROLE_PORT_MAPPING] = 0;
        ResetLocalAddresses();
        pState = nullptr;
    }

    CFakeGatewayState state;
    // Taken while the fixture is constructed, before SetUp puts FakeWait in place; taken later it
    // would save the fake itself.
    void (*savedWait)(int) = pfnUpnpSleepMs;
};

// Waits up to 10 s for the log to show the line; the log text.
std::string WaitForLog(const CLogTail& log, const std::string& strLine)
{
    std::string strLog;
    // After the last try the latest text is returned all the same, so the caller's own check fails
    // on it.
    for (int i = 0; i < 1000 && (strLog = log.Text()).find(strLine) == std::string::npos; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return strLog;
}

}  // namespace

TEST_F(PortMappingTest, MappingAddedRenewedEvery600WaitsAndDeletedOnceSwitchedOff)
{
    // Two waits past the second renewal, so the list ends with two renewals and then the delete.
    state.nSwitchOffAtWait = 1201;
    CLogTail log;
    ThreadMapPortBody();
    const std::string strPort = std::to_string(GetP2PListenPort());
    const std::string strAdd = "add " + strPort + " 192.168.1.20 Quorvella " + FullVersionText();
    // The first add precedes any wait; renewals fall in rounds 600 and 1200, before the wait of
    // that round, hence @599 and @1199. At 2000 ms a wait that is 20 minutes between renewals.
    EXPECT_EQ(state.Calls(), (std::vector<std::string>{"find@0", "external@0", strAdd + "@0", strAdd + "@599",
                                                       strAdd + "@1199", "delete " + strPort + "@1201"}));
    EXPECT_EQ(LocalScoreOf(CNetAddr("198.51.100.60")), SCORE_PORT_MAPPING);
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("ThreadMapPort started\nUPnP: ExternalIPAddress = 198.51.100.60\n"), std::string::npos);
    EXPECT_EQ(CountOf(strLog, "UPnP Port Mapping successful.\n"), 3u);
    EXPECT_NE(strLog.find("UPNP_DeletePortMapping() returned : 0\n"), std::string::npos);
}

TEST_F(PortMappingTest, ExternalAddressAndAddFailuresAreLoggedAndMappingStillDeleted)
{
    struct Case {
        bool fDiscover;
        int nExternalResult;
        const char* pszExternal;
        int nAddResult;
        const char* pszLine;
    } cases[] = {
        {true, 501, "198.51.100.61", 0, "UPnP: GetExternalIPAddress() returned 501\n"},
        {true, 0, "", 0, "UPnP: GetExternalIPAddress failed.\n"},
        {true, 0, "not an address", 0, "UPnP: ExternalIPAddress = not an address\n"},
        {false, 0, "198.51.100.62", 718, "failed with code 718 (text of 718)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        // A new state for each case starts the calls and the wait count at zero, so the delete is
        // expected at @1 each time.
        CFakeGatewayState caseState;
        pState = &caseState;
        caseState.nExternalResult = c.nExternalResult;
        caseState.strExternalAddress = c.pszExternal;
        caseState.nAddResult = c.nAddResult;
        caseState.nSwitchOffAtWait = 1;
        discoveryEnabled = c.fDiscover;
        // The wait of the case before has switched this off.
        upnpEnabled = true;
        CLogTail log;
        ThreadMapPortBody();
        const std::string strLog = log.Text();
        EXPECT_NE(strLog.find(c.pszLine), std::string::npos) << strLog;
        const std::vector<std::string> vCalls = caseState.Calls();
        ASSERT_FALSE(vCalls.empty());
        EXPECT_EQ(vCalls.back(), "delete " + std::to_string(GetP2PListenPort()) + "@1");
        // Find, external, add and delete make four; without discovery the external address is not
        // asked for, which leaves three.
        EXPECT_EQ(vCalls.size(), c.fDiscover ? 4u : 3u);
        LOCK(cs_mapLocalHost);
        // In the 501 case the gateway does give a usable address, but the error code keeps it from
        // being recorded.
        EXPECT_TRUE(mapLocalHost.empty());
    }
}

TEST_F(PortMappingTest, WithoutGatewayThreadStaysUntilSwitchedOffAndNoSecondStarts)
{
    state.nFindResult = 2;
    // A short real sleep keeps the waiting thread from spinning while the test polls.
    state.nRealWaitMs = 1;
    CLogTail log;
    StartPortMapping();
    for (int i = 0; i < 1000 && runningThreadCounts[ROLE_PORT_MAPPING] == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(runningThreadCounts[ROLE_PORT_MAPPING], 1);
    // Called while the count is 1, so it must not start another thread; the single "started" line
    // below checks this.
    StartPortMapping();
    upnpEnabled = false;
    // The thread works on this fixture's state through pState, so the test waits for the count to
    // drop before it ends.
    for (int i = 0; i < 1000 && runningThreadCounts[ROLE_PORT_MAPPING] != 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(runningThreadCounts[ROLE_PORT_MAPPING], 0);
    const std::string strLog = WaitForLog(log, "ThreadMapPort exited\n");
    EXPECT_EQ(CountOf(strLog, "ThreadMapPort started\n"), 1u);
    EXPECT_NE(strLog.find("No valid UPnP IGDs found\n"), std::string::npos);
    // With no gateway accepted, nothing is mapped and so nothing is deleted at the end.
    EXPECT_EQ(state.Calls(), std::vector<std::string>{"find@0"});
}
