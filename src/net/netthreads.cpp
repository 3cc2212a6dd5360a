/*
 * Starts the peer network's threads, wraps each body in the same frame of naming, counting and
 * exception reporting, and signals them to stop. StartNetworkThreads creates the outbound
 * semaphore first, because the connection threads assert that it exists. The entry functions here
 * only pair a descriptor with a body and hand both to RunNetworkThread. Stopping is cooperative:
 * StopNetworkThreads sets the shared flag and releases waiters, and the bodies return by
 * themselves. Sockets still open at process exit are closed by NetCleanupAtExit.
 */
#include "net/netthreads.h"

#include "common/shutdown.h"
#include "net/localaddress.h"
#include "net/netsettings.h"
#include "net/peerlist.h"
#include "net/threadbodies.h"
#include "net/threadcounts.h"
#include "support/log.h"
#include "support/threads.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

std::atomic<CCountingSemaphore*> outboundSemaphore(nullptr);
std::vector<SOCKET> listenSockets;
std::atomic<bool> upnpEnabled(false);

namespace {

void StartThread(void (*pfn)(void*), const char* pszFailure)
{
    if (!StartCountedThread(pfn, nullptr))
        WriteLog("%s", pszFailure);
}

}  // namespace

int OutboundSlotCount()
{
    // The cast keeps the low 32 bits before the cap applies: 125 gives 16, 8 gives 8 and
    // 4294967297 gives 1.
    return std::min(static_cast<int32_t>(NetSettings().nMaxConnections), int32_t(16));
}

void RunNetworkThread(const CNetThreadEntry& entry, void (*pfnBody)())
{
    NameThread(entry.pszName);
    // A role of -1, used by the address dump, skips the counters; it must never reach the array as
    // an index.
    if (entry.nRole >= 0)
        runningThreadCounts[entry.nRole]++;
    NoteThreadCounted();
    try {
        pfnBody();
    } catch (const std::exception& e) {
        // Lowered before the report here and in the handler below, so the role no longer counts
        // while the report is being written.
        if (entry.nRole >= 0)
            runningThreadCounts[entry.nRole]--;
        ReportException(&e, entry.pszContext);
        return;
    } catch (...) {
        if (entry.nRole >= 0)
            runningThreadCounts[entry.nRole]--;
        ReportException(nullptr, entry.pszContext);
        return;
    }
    if (entry.nRole >= 0)
        runningThreadCounts[entry.nRole]--;
    WriteLog("%s", entry.pszExitLine);
}

void ThreadSocketHandler(void*)
{
    RunNetworkThread({"Quorvella-net", ROLE_SOCKET, "ThreadSocketHandler()", "ThreadSocketHandler exited\n"},
                     ThreadSocketHandlerBody);
}

void ThreadOpenConnections(void*)
{
    RunNetworkThread({"Quorvella-opencon", ROLE_OPEN_CONNECTIONS, "ThreadOpenConnections()",
                      "ThreadOpenConnections exited\n"},
                     ThreadOpenConnectionsBody);
}

void ThreadOpenAddedConnections(void*)
{
    RunNetworkThread({"Quorvella-opencon", ROLE_ADDED_CONNECTIONS, "ThreadOpenAddedConnections()",
                      "ThreadOpenAddedConnections exited\n"},
                     ThreadOpenAddedConnectionsBody);
}

void ThreadMessageHandler(void*)
{
    RunNetworkThread({"Quorvella-msghand", ROLE_MESSAGES, "ThreadMessageHandler()",
                      "ThreadMessageHandler exited\n"},
                     ThreadMessageHandlerBody);
}

void ThreadDumpAddress(void*)
{
    RunNetworkThread({"Quorvella-adrdump", -1, "ThreadDumpAddress()", "ThreadDumpAddress exited\n"},
                     ThreadDumpAddressBody);
}

void ThreadMapPort(void*)
{
    RunNetworkThread({"Quorvella-UPnP", ROLE_PORT_MAPPING, "ThreadMapPort()", "ThreadMapPort exited\n"},
                     ThreadMapPortBody);
}

void ThreadDNSAddressSeed(void*)
{
    RunNetworkThread({"Quorvella-dnsseed", ROLE_DNS_SEED, "ThreadDNSAddressSeed()",
                      "ThreadDNSAddressSeed exited\n"},
                     ThreadDNSAddressSeedBody);
}

void StartNetworkThreads()
{
    // A later start reuses the semaphore and does not register the clean-up again. The slot count
    // is therefore fixed by the settings in force at the first start.
    if (outboundSemaphore.load() == nullptr) {
        outboundSemaphore = new CCountingSemaphore(OutboundSlotCount());
        // Registered once every global of the network exists, so that it
        // runs before they are destroyed.
        std::atexit(NetCleanupAtExit);
    }

    DiscoverLocalAddresses();

    if (!NetSettings().fDnsSeed)
        WriteLog("DNS seeding disabled\n");
    else
        StartThread(ThreadDNSAddressSeed, "Error: NewThread(ThreadDNSAddressSeed) failed\n");
    if (upnpEnabled)
        StartPortMapping();
    StartThread(ThreadIRCSeed, "Error: NewThread(ThreadIRCSeed) failed\n");
    StartThread(ThreadSocketHandler, "Error: NewThread(ThreadSocketHandler) failed\n");
    StartThread(ThreadOpenAddedConnections, "Error: NewThread(ThreadOpenAddedConnections) failed\n");
    StartThread(ThreadOpenConnections, "Error: NewThread(ThreadOpenConnections) failed\n");
    StartThread(ThreadMessageHandler, "Error: NewThread(ThreadMessageHandler) failed\n");
    StartThread(ThreadDumpAddress, "Error; NewThread(ThreadDumpAddress) failed\n");
}

void StopNetworkThreads()
{
    // Set before the signals, so that a thread released from its wait finds the flag raised when
    // it checks, instead of going on to dial.
    fShuttingDown = true;
    if (CCountingSemaphore* psem = outboundSemaphore.load())
        for (int i = 0; i < 16; i++)
            psem->Signal();
}

void NetCleanupAtExit() NO_THREAD_SAFETY_ANALYSIS
{
    for (CPeer* ppeer : vNodes) {
        // The exchange takes the handle out of the peer in one atomic step, so code that takes it
        // the same way cannot close the same handle twice.
        SOCKET hSocket = ppeer->hSocket.exchange(INVALID_SOCKET);
        CloseSocket(hSocket);
    }
    for (SOCKET& hListenSocket : listenSockets)
        if (hListenSocket != INVALID_SOCKET && !CloseSocket(hListenSocket))
            WriteLog("closesocket(hListenSocket) failed with error %d\n", LastSocketError());
}
