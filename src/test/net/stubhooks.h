// Network hooks a test fills with functions: an empty one does nothing
// (BestHeight 0, the message hooks true).
#ifndef QUORVELLA_TEST_NET_STUBHOOKS_H
#define QUORVELLA_TEST_NET_STUBHOOKS_H

#include "net/nethooks.h"

#include <functional>

struct CTestNetworkHooks : public CNetworkHooks {
    std::function<int()> bestHeight;
    std::function<bool(CPeer*)> processMessages;
    std::function<bool(CPeer*, bool)> sendMessages;

    int BestHeight() override { return bestHeight ? bestHeight() : 0; }
    bool ProcessMessages(CPeer* pfrom) override { return processMessages ? processMessages(pfrom) : true; }
    bool SendMessages(CPeer* pto, bool fSendTrickle) override
    {
        return sendMessages ? sendMessages(pto, fSendTrickle) : true;
    }
};

// Installs a copy of the hooks, kept until the next call; the test's
// tear-down puts back none with SetNetworkHooks(nullptr).
inline void SetTestNetworkHooks(const CTestNetworkHooks& hooks)
{
    static CTestNetworkHooks installed;
    SetNetworkHooks(nullptr);
    installed = hooks;
    SetNetworkHooks(&installed);
}

#endif  // QUORVELLA_TEST_NET_STUBHOOKS_H
