/*
 * Tests alerts: their byte form and hash, whom they apply to, and what happens when one is
 * received, cancelled, expired or relayed. The tests run on a fixed clock, so expiry and relay
 * limits can be hit to the second. Tests of received alerts use a fixture that swaps in its own
 * signing key, records change signals and afterwards restores the global state. Its helpers build
 * an alert, serialize its content into vchMsg and sign the hash; a test that edits a field must
 * sign again for the edit to count.
 */
#include "net/alert.h"

#include "common/options.h"
#include "common/uisignals.h"
#include "common/version.h"
#include "crypto/hash.h"
#include "net/netsettings.h"
#include "support/clock.h"
#include "net/peer.h"
#include "support/util.h"
#include "test/fixtures.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The fixed clock is global, so it is reset after each test, including one that stops at a failed
// assertion.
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
    // Given out of order on purpose: the expected bytes have 6 before 7 and "/a/" before "/b/", as
    // a std::set iterates in ascending order.
    alert.setCancel = {7, 6};
    alert.nMinVer = 8;
    alert.nMaxVer = 9;
    alert.setSubVer = {"/b/", "/a/"};
    alert.nPriority = 10;
    alert.strComment = "c";
    alert.strStatusBar = "s";
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    // The cast picks the content part alone, without vchMsg and vchSig. These are the bytes that
    // get signed.
    ss << static_cast<const CAlertContent&>(alert);
    // Integers are little-endian, the two times take eight bytes, and sets and strings start with
    // a count: 03 2f612f is "/a/". The first field is nVersion, left at 1, and the final 00 comes
    // from a field the test doesn't set.
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()),
              "01000000" "0200000000000000" "0300000000000000" "04000000" "05000000" "02" "06000000" "07000000"
              "08000000" "09000000" "02" "032f612f" "032f622f" "0a000000" "0163" "0173" "00");

    alert.vchMsg.assign(ss.begin(), ss.end());
    alert.vchSig = {0x30};
    EXPECT_EQ(alert.GetHash(), DoubleSha256(ss.begin(), ss.end()));
    CDataStream ssWire(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssWire << alert;
    // The wire form holds two byte strings, each with a one-byte length: 1 + 63 bytes of content,
    // then 1 + 1 of signature, 66 in all.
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
    // Both version limits are inclusive, so 60000 and 60013 match while 59999 and 60014 don't. An
    // empty sub-version set matches any client; otherwise ours must be among the names.
    for (const Case& c : cases) {
        alert.setSubVer = c.setSubVer;
        EXPECT_EQ(alert.AppliesToVersion(c.nVersion, strOurs), c.fApplies) << c.nVersion;
    }
    alert.setSubVer.clear();
    // Uses the node's own version, which has to lie within 60000 to 60013 for this to hold.
    EXPECT_TRUE(alert.AppliesToMe());
    SetFixedTime(1700000001);  // expired: applies to nobody
    // The clock now equals nExpiration, so an alert is active only strictly before that second.
    EXPECT_FALSE(alert.IsActive());
    EXPECT_FALSE(alert.AppliesToMe());
}

namespace {

// Alerts signed with a test key that stands in for the alert key; the
// alerts in force, the option and the clock put back afterwards.
class AlertProcessingTest : public ::testing::Test
{
protected:
    const CKey keyAlert = KeyFromNumber(77, false);
    const std::string strKeySaved = strAlertPubKey;
    std::vector<std::pair<uint256, ChangeType>> vChanges;
    // Disconnects when the fixture is destroyed. The slot captures this, so it must not outlive
    // the object, and as the last member it goes before vChanges does.
    boost::signals2::scoped_connection changed;

    void SetUp() override
    {
        SetFixedTime(1700000000);
        strAlertPubKey = BytesToHex(PubKeyBytes(keyAlert));
        changed = uiSignals.AlertChanged.connect(
            [this](const uint256& hash, ChangeType status) { vChanges.emplace_back(hash, status); });
    }
    void TearDown() override
    {
        strAlertPubKey = strKeySaved;
        // The option is erased before the settings are reloaded; in the other order the notify
        // command would stay in force for later tests.
        mapOptions.erase("-alertnotify");
        LoadNetSettingsFromOptions();
        LOCK(cs_mapAlerts);
        mapAlerts.clear();
        SetFixedTime(0);
    }

    // An alert for every version in force for a day, with the content's
    // bytes signed by the key.
    static CAlert Signed(const CKey& key, int nID, int nCancel = 0, const std::string& strStatusBar = "notice")
    {
        CAlert alert;
        alert.nRelayUntil = 1700000000 + 3600;
        alert.nExpiration = 1700000000 + 86400;
        alert.nID = nID;
        alert.nCancel = nCancel;
        alert.nMaxVer = INT32_MAX;
        alert.nPriority = 10;
        alert.strStatusBar = strStatusBar;
        return Resigned(key, alert);
    }
    // Works on a copy and returns it. vchMsg must be filled before signing because GetHash covers
    // those bytes.
    static CAlert Resigned(const CKey& key, CAlert alert)
    {
        CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
        ss << static_cast<const CAlertContent&>(alert);
        alert.vchMsg.assign(ss.begin(), ss.end());
        EXPECT_TRUE(key.SignDer(alert.GetHash(), alert.vchSig));
        return alert;
    }
    // Returns a copy made under the lock, so callers can compare it without holding cs_mapAlerts.
    static std::set<int> StoredIds()
    {
        LOCK(cs_mapAlerts);
        std::set<int> setIds;
        for (const auto& item : mapAlerts)
            setIds.insert(item.second.nID);
        return setIds;
    }
};

}  // namespace

TEST_F(AlertProcessingTest, SignatureActivityAndCancelling)
{
    // The content comes from the signed bytes, not from the fields sent.
    CAlert alert = Signed(keyAlert, 1);
    // Only the loose field changes; vchMsg and the signature still fit together, so the alert is
    // accepted and its text is read back from vchMsg.
    alert.strStatusBar = "tampered";
    EXPECT_TRUE(alert.ProcessReceived(false));
    EXPECT_EQ(alert.strStatusBar, "notice");
    EXPECT_EQ(vChanges, (std::vector<std::pair<uint256, ChangeType>>{{alert.GetHash(), CT_NEW}}));

    CAlert forged = Signed(KeyFromNumber(78, false), 2);
    EXPECT_FALSE(forged.ProcessReceived(false));
    CAlert badSig = Signed(keyAlert, 2);
    badSig.vchSig.back() ^= 1;
    EXPECT_FALSE(badSig.ProcessReceived(false));
    CAlert expired = Signed(keyAlert, 2);
    // Expires exactly now. It is signed again below, so the refusal is due to the expiry and not
    // to a bad signature.
    expired.nExpiration = 1700000000;
    EXPECT_FALSE(Resigned(keyAlert, expired).ProcessReceived(false));
    EXPECT_EQ(StoredIds(), (std::set<int>{1}));

    for (int nID : {2, 3, 6})
        ASSERT_TRUE(Signed(keyAlert, nID).ProcessReceived(false));
    // Cancelling up to 5 removes 1, 2 and 3, each reported.
    vChanges.clear();
    // An nCancel of 5 covers every ID up to 5, so 6 stays in force.
    CAlert cancel = Signed(keyAlert, 7, 5);
    ASSERT_TRUE(cancel.ProcessReceived(false));
    EXPECT_EQ(StoredIds(), (std::set<int>{6, 7}));
    EXPECT_EQ(std::count_if(vChanges.begin(), vChanges.end(), [](const auto& c) { return c.second == CT_DELETED; }), 3);
    // An alert that one in force cancels is refused.
    CLogTail log;
    // ID 4 was never stored, yet alert 7 still cancels it because 4 is at most 5.
    EXPECT_FALSE(Signed(keyAlert, 4).ProcessReceived(false));
    EXPECT_NE(log.Text().find("alert already cancelled by 7\n"), std::string::npos);
    // An expired alert leaves at the next acceptance.
    SetFixedTime(1700000000 + 86400);
    // Alerts 6 and 7 expire at this very second. The new one would too, so its expiry is moved a
    // day on before signing.
    CAlert later = Signed(keyAlert, 8);
    later.nExpiration += 86400;
    ASSERT_TRUE(Resigned(keyAlert, later).ProcessReceived(false));
    EXPECT_EQ(StoredIds(), (std::set<int>{8}));
}

TEST_F(AlertProcessingTest, TheReservedKeyCompromisedAlert)
{
    // The highest ID is accepted only with the exact reserved content. The two variants carry
    // valid signatures, so it is their text or priority that gets them refused.
    CAlert reserved = Signed(keyAlert, INT32_MAX, INT32_MAX - 1, "URGENT: Alert key compromised, upgrade required");
    reserved.nExpiration = INT32_MAX;
    reserved.nPriority = INT32_MAX;
    reserved.nMaxVer = INT32_MAX;
    CAlert wrongText = reserved;
    wrongText.strStatusBar = "URGENT: something else";
    EXPECT_FALSE(Resigned(keyAlert, wrongText).ProcessReceived(false));
    CAlert wrongPriority = reserved;
    wrongPriority.nPriority = 5;
    EXPECT_FALSE(Resigned(keyAlert, wrongPriority).ProcessReceived(false));
    EXPECT_TRUE(Resigned(keyAlert, reserved).ProcessReceived(false));
}

// The status text reaches the command in single quotes, with only the safe
// characters; every "%s" is replaced.
TEST_F(AlertProcessingTest, NotifyCommandQuoting)
{
    // unique_path replaces the percent signs, so the path adds no "%s" of its own to the command.
    const boost::filesystem::path path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("alertnotify-%%%%-%%%%");
    mapOptions["-alertnotify"] = "echo %s %s > " + path.string();
    LoadNetSettingsFromOptions();
    // The file is read straight after this call, so the command must have finished by the time it
    // returns.
    ASSERT_TRUE(Signed(keyAlert, 1, 0, "it's \"bad\"; rm -rf /tmp/x $(id) `id` & ok?").ProcessReceived(false));
    std::ifstream file(path.string());
    std::string strLine;
    std::getline(file, strLine);
    boost::filesystem::remove(path);
    // Quotes, hyphens, $, parentheses, backticks and & are dropped, while ; / and ? stay. The
    // double space left by the & survives because the text is quoted; unquoted, the shell would
    // also end the command at the semicolon.
    EXPECT_EQ(strLine, "its bad; rm rf /tmp/x id id  ok? its bad; rm rf /tmp/x id id  ok?");
}

// Each peer gets an alert once: before nRelayUntil every peer, afterwards
// the peers of the versions it concerns.
TEST_F(AlertProcessingTest, RelayToPeers)
{
    CAlert alert = Signed(keyAlert, 1);
    alert.nMinVer = 1;
    alert.nMaxVer = 100;
    alert = Resigned(keyAlert, alert);
    CPeer peerNew("new"), peerOld("old"), peerLater("later");
    peerNew.nVersion = PEER_PROTOCOL_NUMBER;
    peerOld.nVersion = 50;
    peerLater.nVersion = PEER_PROTOCOL_NUMBER;
    const size_t nEmpty = peerNew.vSend.size();
    // The clock is before nRelayUntil, so this peer gets the alert although its version is outside
    // 1 to 100.
    EXPECT_TRUE(alert.RelayToPeer(peerNew));
    EXPECT_GT(peerNew.vSend.size(), nEmpty);
    EXPECT_FALSE(alert.RelayToPeer(peerNew));  // once
    // At nRelayUntil itself the version rule already applies: version 50 is within 1 to 100, while
    // peerLater is outside and its send buffer must stay unchanged.
    SetFixedTime(1700000000 + 3600);
    EXPECT_TRUE(alert.RelayToPeer(peerOld));
    EXPECT_FALSE(alert.RelayToPeer(peerLater));
    EXPECT_EQ(peerLater.vSend.size(), nEmpty);
    SetFixedTime(1700000000 + 86400);  // expired
    CPeer peerLast("last");
    peerLast.nVersion = 50;
    // Version 50 fits and this peer hasn't had the alert, so the expiry alone stops it.
    EXPECT_FALSE(alert.RelayToPeer(peerLast));
}
