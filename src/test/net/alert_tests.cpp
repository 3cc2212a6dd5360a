#include "net/alert.h"

#include "common/version.h"
#include "crypto/hash.h"
#include "support/clock.h"
#include "support/util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AlertTest : public ::testing::Test
{
protected:
    void TearDown() override { SetFixedTime(0); }
};

}  // namespace

TEST_F(AlertTest, ContentFormAndHash)
{
    CAlert alert;
    EXPECT_TRUE(alert.IsUnset());
    alert.nRelayUntil = 2;
    alert.nExpiration = 3;
    alert.nID = 4;
    alert.nCancel = 5;
    alert.setCancel = {7, 6};
    alert.nMinVer = 8;
    alert.nMaxVer = 9;
    alert.setSubVer = {"/b/", "/a/"};
    alert.nPriority = 10;
    alert.strComment = "c";
    alert.strStatusBar = "s";
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << static_cast<const CAlertContent&>(alert);
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()),
              "01000000" "0200000000000000" "0300000000000000" "04000000" "05000000" "02" "06000000" "07000000"
              "08000000" "09000000" "02" "032f612f" "032f622f" "0a000000" "0163" "0173" "00");

    alert.vchMsg.assign(ss.begin(), ss.end());
    alert.vchSig = {0x30};
    EXPECT_EQ(alert.GetHash(), DoubleSha256(ss.begin(), ss.end()));
    CDataStream ssWire(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssWire << alert;
    EXPECT_EQ(ssWire.size(), 1 + ss.size() + 1 + 1);

    alert.Reset();
    EXPECT_TRUE(alert.vchMsg.empty());
    EXPECT_EQ(alert.nVersion, 1);
    EXPECT_TRUE(alert.setSubVer.empty());
}

TEST_F(AlertTest, AppliesToVersionsAndSubVersions)
{
    SetFixedTime(1700000000);
    const std::string strOurs = SubVersionText(strClientName, CLIENT_NUMBER, {});
    CAlert alert;
    alert.nExpiration = 1700000001;
    alert.nMinVer = 60000;
    alert.nMaxVer = 60013;
    struct Case {
        int nVersion;
        std::set<std::string> setSubVer;
        bool fApplies;
    } cases[] = {
        {60013, {}, true},
        {60000, {}, true},
        {59999, {}, false},
        {60014, {}, false},
        {60013, {"/Other:1.0.0/"}, false},
        {60013, {"/Other:1.0.0/", strOurs}, true},
    };
    for (const Case& c : cases) {
        alert.setSubVer = c.setSubVer;
        EXPECT_EQ(alert.AppliesToVersion(c.nVersion, strOurs), c.fApplies) << c.nVersion;
    }
    alert.setSubVer.clear();
    EXPECT_TRUE(alert.AppliesToMe());
    SetFixedTime(1700000001);  // expired: applies to nobody
    EXPECT_FALSE(alert.IsActive());
    EXPECT_FALSE(alert.AppliesToMe());
}
