#include "net/dnsseed.h"

#include "common/netparams.h"
#include "crypto/random.h"
#include "net/netresolve.h"
#include "net/outbound.h"
#include "net/peeraddresstable.h"
#include "net/protocol.h"
#include "net/proxy.h"
#include "net/threadbodies.h"
#include "support/clock.h"
#include "support/log.h"

#include <vector>

std::string dnsSeedEntry;

namespace {

// A seed's address was last seen three to seven days ago.
constexpr uint64_t SEED_TIME_SPREAD = 4 * 24 * 60 * 60;
constexpr int64_t SEED_TIME_AGE = 3 * 24 * 60 * 60;

}  // namespace

void ThreadDNSAddressSeedBody()
{
    WriteLog("ThreadDNSAddressSeed started\n");
    int nFound = 0;
    if (NetParams().fUseSeeds) {
        WriteLog("Loading addresses from DNS seeds (could take a while)\n");
        // With a proxy for names the entry is not looked up here, past the
        // proxy: a one-shot connection through the proxy asks it for peers.
        if (HasHostNameProxy()) {
            AddOneShotAddress(dnsSeedEntry);
        } else {
            std::vector<CNetAddr> vIP;
            std::vector<CPeerAddress> vAdd;
            if (ResolveHost(dnsSeedEntry, vIP, 0, true)) {
                for (const CNetAddr& ip : vIP) {
                    CPeerAddress addr(CService(ip, static_cast<unsigned short>(NetParams().nDefaultPort)), 1);
                    const int64_t nAge = SEED_TIME_AGE + static_cast<int64_t>(RandomBelow(SEED_TIME_SPREAD));
                    addr.nTime = static_cast<uint32_t>(CurrentTime() - nAge);
                    vAdd.push_back(addr);
                    nFound++;
                }
            }
            peerAddressTable.Add(vAdd, CNetAddr(dnsSeedEntry, true));
        }
    }
    WriteLog("%d addresses found from DNS seeds\n", nFound);
}
