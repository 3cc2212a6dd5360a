// The work of the network threads, each run on a thread of its own by its
// entry in net/netthreads.h, which names the thread, counts it and reports
// what it throws. Each loop polls fShuttingDown after every sleep or blocking
// call and returns once it is set, and lowers its role's counter
// (net/threadcounts.h) while it sleeps or blocks for long.
#ifndef QUORVELLA_NET_THREADBODIES_H
#define QUORVELLA_NET_THREADBODIES_H

// The socket loop: accepts, reads and writes, retires peers.
void ThreadSocketHandlerBody();
// The outbound connections: picks addresses and opens connections while
// outboundSemaphore grants slots.
void ThreadOpenConnectionsBody();
// The "-addnode" connections.
void ThreadOpenAddedConnectionsBody();
// The message loop: NetworkHooks()->ProcessMessages and SendMessages on
// every peer.
void ThreadMessageHandlerBody();

// The peers-file writer; it counts itself under ROLE_ADDRESS_DUMP.
void ThreadDumpAddressBody();
// The UPnP port mapping.
void ThreadMapPortBody();
// The DNS seed lookups.
void ThreadDNSAddressSeedBody();
// Starts (or, with upnpEnabled off, stops) the port-mapping thread.
void StartPortMapping();
// Thread entries of their own: IRC discovery, and the external address
// asked of the IP echo services.
void ThreadIRCSeed(void* parg);
void ThreadExternalIP(void* parg);

#endif  // QUORVELLA_NET_THREADBODIES_H
