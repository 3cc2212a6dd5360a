// The frame the peer network runs in: the start of its threads in one fixed
// order, the signal to stop them, the clean-up at exit and the
// outbound-connection semaphore. The node's thread that runs the start, the
// wait for the threads to end and what the node does around both are in
// node/nodethreads.h.
//
// Every network thread is started detached and ends on its own when it sees
// fShuttingDown; nothing is joined or killed. An entry names its thread,
// counts it under its role (net/threadcounts.h) while its body runs
// (net/threadbodies.h) and logs "<entry> exited" when the body returns. An
// exception out of a body ends that thread only: it is reported (log,
// standard error, status warning) and the role's counter is lowered, so the
// node's stop does not wait for it.
#ifndef QUORVELLA_NET_NETTHREADS_H
#define QUORVELLA_NET_NETTHREADS_H

#include "net/semaphore.h"
#include "net/socket.h"

#include <atomic>
#include <vector>

// Limits the outbound connections to min("-maxconnections", 16) at once;
// made by the first StartNetworkThreads and never destroyed.
extern std::atomic<CCountingSemaphore*> outboundSemaphore;
// The number of outbound slots: "-maxconnections" (default 125) as a signed
// 32-bit value, at most 16.
int OutboundSlotCount();

// The bound listening sockets, written only during the start-up.
extern std::vector<SOCKET> listenSockets;
// "-upnp", set by the start-up.
extern std::atomic<bool> upnpEnabled;

// One network thread's entry.
struct CNetThreadEntry {
    const char* pszName;      // the thread's name
    int nRole;                // the NetThreadRole counted around the body; -1 for none
    const char* pszContext;   // the thread in an exception report: "ThreadSocketHandler()"
    const char* pszExitLine;  // logged when the body returns
};
// Runs the body on the calling thread as the entry says.
void RunNetworkThread(const CNetThreadEntry& entry, void (*pfnBody)());

// The thread entries (parg is unused).
void ThreadSocketHandler(void* parg);
void ThreadOpenConnections(void* parg);
void ThreadOpenAddedConnections(void* parg);
void ThreadMessageHandler(void* parg);
void ThreadDumpAddress(void* parg);
void ThreadMapPort(void* parg);
void ThreadDNSAddressSeed(void* parg);

// Makes the semaphore (once), discovers the local addresses, then starts,
// in this order, the DNS seed thread (unless "-dnsseed" is off), the port
// mapping (with upnpEnabled), IRC discovery, the socket loop, the "-addnode"
// connections, the outbound connections, the message loop and the address
// dump. A thread that cannot be started is logged and the rest still start.
// Runs on the node's thread "Quorvella-start".
void StartNetworkThreads();

// Sets fShuttingDown and wakes every thread waiting for an outbound slot;
// the threads then leave their loops on their own. Waits for nothing.
void StopNetworkThreads();

// At process exit (registered by the first StartNetworkThreads): closes
// every peer's socket and the listening sockets. Takes no lock.
void NetCleanupAtExit();

#endif  // QUORVELLA_NET_NETTHREADS_H
