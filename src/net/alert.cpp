#include "net/alert.h"

#include "common/version.h"
#include "crypto/hash.h"
#include "support/clock.h"

std::map<uint256, CAlert> mapAlerts;
CReentrantMutex cs_mapAlerts;

void CAlertContent::Reset()
{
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
    return IsActive() && nMinVer <= nVersionIn && nVersionIn <= nMaxVer &&
           (setSubVer.empty() || setSubVer.count(strSubVerIn) != 0);
}

bool CAlert::AppliesToMe() const
{
    return AppliesToVersion(PEER_PROTOCOL_NUMBER, SubVersionText(strClientName, CLIENT_NUMBER, {}));
}
