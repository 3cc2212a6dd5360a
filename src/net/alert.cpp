/*
 * Verifies signed alerts, keeps the active ones in a shared map and passes them on to peers.
 * ProcessReceived drives the work: the signature check fills the content fields from the signed
 * bytes, and only then can expiry, cancellation and version rules be judged. An accepted alert is
 * stored under its hash, and if it applies to this node it is signalled to the interface and may
 * run a configured command. RelayToPeer uses the same hash to avoid sending a peer the same alert
 * twice.
 */
#include "net/alert.h"

#include "common/uisignals.h"
#include "common/version.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "net/netsettings.h"
#include "net/peer.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "support/util.h"

#include <cstring>

std::string strAlertPubKey =
    "0436bfc43104f61ae638bf83727f7cb7d117b51514277deaa6e3aa609d88ac32c8"
    "85371ec468082c7ab4621ab43eccfc9b5f14d732f4c6cd89e4cced8b0cd6da2f";

CReentrantMutex cs_mapAlerts;
std::map<uint256, CAlert> mapAlerts GUARDED_BY(cs_mapAlerts);

void CAlertContent::Reset()
{
    // With these values the alert has already expired and its version range matches only version
    // 0.
    nVersion = 1;
    nRelayUntil = 0;
    nExpiration = 0;
    nID = 0;
    nCancel = 0;
    setCancel.clear();
    nMinVer = 0;
    nMaxVer = 0;
    setSubVer.clear();
    nPriority = 0;
    strComment.clear();
    strStatusBar.clear();
    strReserved.clear();
}

void CAlert::Reset()
{
    CAlertContent::Reset();
    vchMsg.clear();
    vchSig.clear();
}

// Covers the serialized message but not the signature, so the same message under another signature
// has the same hash. This is also the digest that the signature is checked against.
uint256 CAlert::GetHash() const
{
    return DoubleSha256(vchMsg.begin(), vchMsg.end());
}

bool CAlert::IsActive() const
{
    return NetworkTime() < nExpiration;
}

bool CAlert::AppliesToVersion(int nVersionIn, const std::string& strSubVerIn) const
{
    // Both version bounds are inclusive, and an empty setSubVer accepts every sub-version.
    return IsActive() && nMinVer <= nVersionIn && nVersionIn <= nMaxVer &&
           (setSubVer.empty() || setSubVer.count(strSubVerIn) != 0);
}

bool CAlert::AppliesToMe() const
{
    return AppliesToVersion(PEER_PROTOCOL_NUMBER, SubVersionText(strClientName, CLIENT_NUMBER, {}));
}

bool CAlert::CancelsAlert(const CAlert& alert) const
{
    // An expired alert cancels nothing. With nCancel 10 and setCancel {15}, ids up to 10 and id 15
    // are cancelled, but 12 is not.
    return IsActive() && (alert.nID <= nCancel || setCancel.count(alert.nID) != 0);
}

bool CAlert::CheckSignature()
{
    CKey key;
    if (!key.ImportPubKey(CPublicKey(HexToBytes(strAlertPubKey))))
        return LogError("CAlert::CheckSignature() : SetPubKey failed");
    if (!key.VerifyDer(GetHash(), vchSig))
        return LogError("CAlert::CheckSignature() : verify signature failed");
    // Parsing waits until the signature holds, so the fields used from here on come from the
    // signed bytes.
    CDataStream ssContent(vchMsg.begin(), vchMsg.end(), STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ssContent >> *static_cast<CAlertContent*>(this);
    return true;
}

namespace {

// The reserved alert that tells of a compromised key: with its id every
// field must have these values.
bool IsWellFormedKeyCompromisedAlert(const CAlert& alert)
{
    // Cancelling up to INT32_MAX - 1 covers every other id but not this alert's own, INT32_MAX.
    return alert.nExpiration == INT32_MAX && alert.nCancel == INT32_MAX - 1 && alert.nMinVer == 0 &&
           alert.nMaxVer == INT32_MAX && alert.setSubVer.empty() && alert.nPriority == INT32_MAX &&
           alert.strStatusBar == "URGENT: Alert key compromised, upgrade required";
}

// The status text as it may enter a shell command: the safe characters
// only, in single quotes.
std::string QuotedStatusText(const std::string& strStatusBar)
{
    static const char* const pszSafe = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890 .,;_/:?@";
    std::string strSafe;
    for (char c : strStatusBar) {
        // strchr also finds the terminating zero, so a zero byte has to be excluded separately.
        // The single quote is not in the list, so the text cannot close the quotes put around it.
        if (c != 0 && strchr(pszSafe, c))
            strSafe += c;
    }
    return "'" + strSafe + "'";
}

}  // namespace

bool CAlert::ProcessReceived(bool fThread)
{
    if (!CheckSignature())
        return false;
    if (!IsActive())
        return false;
    if (nID == INT32_MAX && !IsWellFormedKeyCompromisedAlert(*this))
        return false;

    {
        LOCK(cs_mapAlerts);
        for (auto mi = mapAlerts.begin(); mi != mapAlerts.end();) {
            const CAlert& alert = mi->second;
            if (CancelsAlert(alert)) {
                WriteLog("cancelling alert %d\n", alert.nID);
            } else if (!alert.IsActive()) {
                WriteLog("expiring alert %d\n", alert.nID);
            } else {
                ++mi;
                continue;
            }
            // The signal needs the key, so it goes out before erase invalidates the iterator.
            uiSignals.AlertChanged(mi->first, CT_DELETED);
            mi = mapAlerts.erase(mi);
        }
        for (const auto& item : mapAlerts) {
            if (item.second.CancelsAlert(*this)) {
                WriteLog("alert already cancelled by %d\n", item.second.nID);
                return false;
            }
        }
        const uint256 hash = GetHash();
        mapAlerts.insert(std::make_pair(hash, *this));
        if (AppliesToMe()) {
            uiSignals.AlertChanged(hash, CT_NEW);
            const std::string& strCommand = NetSettings().strAlertNotify;
            if (!strCommand.empty()) {
                const std::string strRun = ReplacePlaceholders(strCommand, QuotedStatusText(strStatusBar));
                if (fThread)
                    RunCommandOnThread(strRun);
                else
                    runCommand(strRun);
            }
        }
    }
    WriteLog("accepted alert %d, AppliesToMe()=%d\n", nID, AppliesToMe() ? 1 : 0);
    return true;
}

bool CAlert::RelayToPeer(CPeer& peer) const
{
    if (!IsActive())
        return false;
    // The hash is recorded even if the test below then declines to send, so a later call for this
    // peer also returns false.
    if (!peer.setKnownAlerts.insert(GetHash()).second)
        return false;
    if (AppliesToVersion(peer.nVersion, peer.strSubVer) || AppliesToMe() || NetworkTime() < nRelayUntil) {
        peer.SendMessage("alert", *this);
        return true;
    }
    return false;
}

CAlert CAlert::FindByHash(const uint256& hash)
{
    LOCK(cs_mapAlerts);
    const auto mi = mapAlerts.find(hash);
    // Returns a copy, which stays usable after the lock is released; an unknown hash gives a
    // default-constructed alert.
    return mi != mapAlerts.end() ? mi->second : CAlert();
}
