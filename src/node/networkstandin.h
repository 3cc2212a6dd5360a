// Stand-ins for the peer network's start and stop, StartNetworkThreads and
// StopNode, until the network's threads exist. They keep the node's order
// of start and stop without any network thread: this file goes when the
// network provides the two.
#ifndef QUORVELLA_NODE_NETWORKSTANDIN_H
#define QUORVELLA_NODE_NETWORKSTANDIN_H

// The thread "Quorvella-start" of the start-up: of the network threads
// only the stake minter, with mainWallet, unless "-staking" is off
// ("Staking disabled").
void StartNetworkThreads(void* parg);

// Sets fShuttingDown and waits, polling every 20 ms, until no counted
// thread (runningThreadCounts: the stake minter, the RPC threads) runs, at
// most 20 s; then logs the roles still running. Always true.
bool StopNode();

#endif  // QUORVELLA_NODE_NETWORKSTANDIN_H
