#include "net/banlist.h"

#include "net/netsettings.h"
#include "net/peer.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>
#include <climits>

CReentrantMutex cs_bannedUntil;
std::map<CNetAddr, int64_t> bannedUntil;

void BanAddressUntil(const CNetAddr& addr, int64_t nEnd)
{
    LOCK(cs_bannedUntil);
    int64_t& nBanEnd = bannedUntil[addr];
    nBanEnd = std::max(nBanEnd, nEnd);
}

bool CPeer::IsBanned(const CNetAddr& addr)
{
    LOCK(cs_bannedUntil);
    auto it = bannedUntil.find(addr);
    return it != bannedUntil.end() && it->second > CurrentTime();
}

void CPeer::ClearBanned()
{
    LOCK(cs_bannedUntil);
    bannedUntil.clear();
}

bool CPeer::Misbehaving(int nHowMuch)
{
    if (addr.IsLoopbackOrNull()) {
        WriteLog("Warning: Local node %s misbehaving (delta: %d)!\n", addrName.c_str(), nHowMuch);
        return false;
    }
    const int nOld = nBanScore;
    // Kept within int: the points only ever add up.
    nBanScore = static_cast<int>(std::clamp<int64_t>(int64_t(nOld) + nHowMuch, INT_MIN, INT_MAX));
    if (nBanScore < NetSettings().nBanScore) {
        WriteLog("Misbehaving: %s (%d -> %d)\n", addr.ToString().c_str(), nOld, nBanScore);
        return false;
    }
    const int64_t nBanTime = NetSettings().nBanTime;
    const int64_t nNow = CurrentTime();
    const int64_t nBanEnd = nBanTime > INT64_MAX - nNow ? INT64_MAX : nNow + nBanTime;
    WriteLog("Misbehaving: %s (%d -> %d) DISCONNECTING\n", addr.ToString().c_str(), nOld, nBanScore);
    BanAddressUntil(addr, nBanEnd);
    // Only marked: the socket loop closes the socket, so that its number is
    // not given to a new connection while the loop may still use it.
    fDisconnectRequested = true;
    return true;
}
