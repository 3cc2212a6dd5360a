#include "node/networkhooks.h"

#include "chain/main.h"
#include "net/nethooks.h"
#include "net/peer.h"
#include "node/messageframing.h"
#include "node/nodestate.h"
#include "node/peersending.h"
#include "support/sync.h"
#include "support/threads.h"
#include "wallet/stakeminer.h"

void InstallNetworkHooks()
{
    CNetworkHooks hooks;
    hooks.BestHeight = [] {
        LOCK(cs_main);
        return static_cast<int>(nBestHeight);
    };
    hooks.NoteTxUpdate = [] {
        LOCK(cs_main);
        nTxUpdateCounter++;
    };
    hooks.StartStakeMinter = [] { return NewThread(ThreadStakeMiner, mainWallet); };
    hooks.ProcessMessages = [](CPeer* pfrom) { return ProcessMessages(pfrom); };
    hooks.SendMessages = [](CPeer* pto, bool fSendTrickle) { return SendPeerMessages(pto, fSendTrickle); };
    SetNetworkHooks(std::move(hooks));
}
