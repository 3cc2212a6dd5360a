/*
 * Reads the network options into one global struct and hands it out by const reference. The global
 * starts with the main network's port, and a load fills a fresh struct before assigning it over
 * the old one. That assignment takes no lock and changes what earlier references see, so a load
 * must not overlap with readers.
 */
#include "net/netsettings.h"

#include "common/netparams.h"
#include "common/options.h"
#include "support/log.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Before the first load, the defaults of the main network.
CNetSettings DefaultNetSettings()
{
    CNetSettings settings;
    settings.nPort = MainNetParams().nDefaultPort;
    return settings;
}

CNetSettings netSettings = DefaultNetSettings();

// 1000 times the option's value in unsigned 32-bit arithmetic, as the
// buffer limits have always been computed.
uint32_t BufferOptionBytes(const char* pszOption, int64_t nDefault)
{
    const int64_t nValue = OptionInt64(pszOption, nDefault);
    // Unsigned arithmetic makes the wrap well defined: 5000000 gives 5000000000 modulo 2^32, which
    // is 705032704. The largest value that does not wrap is 4294967.
    const uint32_t nBytes = 1000u * static_cast<uint32_t>(nValue);
    if (nValue < 0 || nValue > int64_t(UINT32_MAX / 1000u))
        WriteLog("%s=%lld wraps to %u bytes\n", pszOption, static_cast<long long>(nValue), nBytes);
    return nBytes;
}

size_t SendBufferBytes(int64_t nThousands)
{
    const uint64_t nValue = static_cast<uint64_t>(std::max<int64_t>(0, nThousands));
    // Compared before multiplying, because a product that had already wrapped could no longer be
    // recognised.
    const uint64_t nMost = std::numeric_limits<size_t>::max() / 1000u;
    return nValue > nMost ? std::numeric_limits<size_t>::max() : static_cast<size_t>(nValue * 1000u);
}

}  // namespace

void LoadNetSettingsFromOptions()
{
    CNetSettings settings;
    settings.nBanScore = OptionInt64("-banscore", 100);
    settings.nBanTime = OptionInt64("-bantime", 86400);
    settings.nMaxConnections = OptionInt64("-maxconnections", 125);
    settings.nMaxReceiveBufferBytes = BufferOptionBytes("-maxreceivebuffer", 5000);
    settings.nMaxSendBufferBytes = SendBufferBytes(OptionInt64("-maxsendbuffer", 1000));
    // Wraps where the line before caps, so the two limits differ for extreme values: -1 gives 0
    // bytes there and 4294966 entries here.
    settings.nMaxKnownInventory = BufferOptionBytes("-maxsendbuffer", 1000) / 1000u;
    settings.fDropMessagesTest = mapOptions.count("-dropmessagestest") != 0;
    settings.nDropMessagesTest = static_cast<uint64_t>(OptionInt64("-dropmessagestest", 0));
    settings.nPort = static_cast<int>(OptionInt64("-port", NetParams().nDefaultPort));
    settings.fDnsSeed = OptionBool("-dnsseed", true);
    settings.fIrc = OptionBool("-irc", false);
    settings.strAlertNotify = OptionString("-alertnotify", "");
    netSettings = settings;
}

const CNetSettings& NetSettings()
{
    return netSettings;
}
