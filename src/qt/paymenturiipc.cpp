/*
 * Passes payment URIs from the command line of one instance to the window of another through a
 * named message queue. ipcRelayAndExit comes first and decides by the data directory's lock
 * whether another process serves the queue; if a URI goes out, this process ends there. Otherwise
 * ipcInit later drains and recreates the queue, starts ipcThread on it and only then queues this
 * instance's own URIs. ipcSendUriArgs serves both paths, and what is received goes to
 * EmitPaymentUri. The queue object belongs to the thread once that has started.
 */
#include "qt/paymenturiipc.h"

#include "qt/corebridge.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bip = boost::interprocess;

const char* pszPaymentUriQueueName = "VantimerURI";

namespace {

constexpr size_t QUEUE_MESSAGES = 2;
constexpr size_t QUEUE_MESSAGE_BYTES = 255;
// Boost refuses to receive into a buffer smaller than the queue's message size, so this must not
// fall below QUEUE_MESSAGE_BYTES.
constexpr size_t RECEIVE_BUFFER_BYTES = 256;

// The 10 characters include the colon: quorvella:abc matches, a bare Quorvella does not.
bool IsPaymentUriArgument(const char* psz) { return strncasecmp(psz, "Quorvella:", 10) == 0; }

bool HasPaymentUriArgument(int argc, char* argv[])
{
    for (int i = 1; i < argc; i++)
        if (IsPaymentUriArgument(argv[i]))
            return true;
    return false;
}

// Boost's timed_receive takes an absolute deadline in UTC; local time would shift the wait by the
// zone's offset.
boost::posix_time::ptime FromNowMs(int nMs)
{
    return boost::posix_time::microsec_clock::universal_time() + boost::posix_time::milliseconds(nMs);
}

std::string IpcErrorLine(const char* pszWhere, const bip::interprocess_exception& e)
{
    return std::string(pszWhere) + " - boost interprocess exception #" + std::to_string(int(e.get_error_code())) +
           ": " + e.what() + "\n";
}

void EmitReceived(const char* pch, size_t nSize) { EmitPaymentUri(std::string(pch, nSize)); }

void ipcServeQueue(bip::message_queue& queue)
{
    WriteCoreLog("ipcThread started\n");
    char buffer[RECEIVE_BUFFER_BYTES];
    while (true) {
        bip::message_queue::size_type nReceived = 0;
        unsigned int nPriority = 0;
        // The 100 ms deadline lets the loop look for a shutdown even when no URI comes; after a
        // URI, the one-second pause delays that look.
        if (queue.timed_receive(buffer, sizeof(buffer), nReceived, nPriority, FromNowMs(100))) {
            EmitReceived(buffer, nReceived);
            SleepMilliseconds(1000);
        }
        if (ShutdownStarted())
            break;
    }
}

}  // namespace

bool IsFileLockedByOtherProcess(const boost::filesystem::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock;
    memset(&lock, 0, sizeof(lock));
    // Asking about a write lock over the whole file (length 0 reaches to its end) finds read and
    // write locks alike.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    // F_GETLK reports a conflicting lock of another process; this
    // process's own locks never conflict. A failed query counts as held, so
    // that a running instance is never taken for a crashed one.
    const bool fHeld = fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
    // Closing a descriptor drops this process's locks on the file: the
    // relay runs before this process takes any.
    close(fd);
    return fHeld;
}

boost::filesystem::path DataDirectoryLockFile(int argc, char* argv[])
{
    // The same reading main does next.
    const boost::filesystem::path pathDir = ChosenNetworkDirectory(argc, argv);
    return pathDir.empty() ? pathDir : pathDir / ".lock";
}

bool ipcSendUriArgs(int argc, char* argv[], bool fRelay)
{
    bool fSent = false;
    for (int i = 1; i < argc; i++) {
        if (!IsPaymentUriArgument(argv[i]))
            continue;
        try {
            bip::message_queue queue(bip::open_only, pszPaymentUriQueueName);
            // A URI longer than the queue's message size makes try_send throw, so it is logged and
            // ends the scan as other errors do.
            if (queue.try_send(argv[i], strlen(argv[i]), 0))
                fSent = true;
            else if (fRelay)
                break;
        } catch (const bip::interprocess_exception& e) {
            if (e.get_error_code() == bip::not_found_error && fRelay)
                continue;
            WriteCoreLog(IpcErrorLine("main()", e));
            break;
        }
    }
    return fSent;
}

bool ipcRelayUriArgs(int argc, char* argv[], const boost::filesystem::path& pathLock)
{
    if (!HasPaymentUriArgument(argc, argv))
        return false;
    if (pathLock.empty() || !IsFileLockedByOtherProcess(pathLock)) {
        // Nobody serves the queue: what a crashed instance left would take
        // the URIs and drop them.
        bip::message_queue::remove(pszPaymentUriQueueName);
        return false;
    }
    return ipcSendUriArgs(argc, argv, true);
}

void ipcRelayAndExit(int argc, char* argv[])
{
    if (!HasPaymentUriArgument(argc, argv))
        return;
    if (ipcRelayUriArgs(argc, argv, DataDirectoryLockFile(argc, argv)))
        exit(0);
}

void ipcInit(int argc, char* argv[])
{
    bip::message_queue* pqueue = nullptr;
    try {
        pqueue = new bip::message_queue(bip::open_or_create, pszPaymentUriQueueName, QUEUE_MESSAGES,
                                        QUEUE_MESSAGE_BYTES);
        // URIs that other instances handed over while this one started.
        char buffer[RECEIVE_BUFFER_BYTES];
        // Two rounds empty even a full queue of two messages; an empty one costs a wait of about 1
        // ms.
        for (int i = 0; i < 2; i++) {
            bip::message_queue::size_type nReceived = 0;
            unsigned int nPriority = 0;
            if (!pqueue->timed_receive(buffer, sizeof(buffer), nReceived, nPriority, FromNowMs(1)))
                break;
            EmitReceived(buffer, nReceived);
        }
        bip::message_queue::remove(pszPaymentUriQueueName);
        delete pqueue;
        // Should the next constructor throw, the handler deletes pqueue again; null turns that
        // into a no-op.
        pqueue = nullptr;
        pqueue = new bip::message_queue(bip::open_or_create, pszPaymentUriQueueName, QUEUE_MESSAGES,
                                        QUEUE_MESSAGE_BYTES);
    } catch (const bip::interprocess_exception& e) {
        delete pqueue;
        WriteCoreLog(IpcErrorLine("ipcInit()", e));
        return;
    }
    // After a successful start the thread owns the queue and may delete it at any time, so pqueue
    // must not be used below.
    if (!StartCoreThread(ipcThread, pqueue)) {
        delete pqueue;
        return;
    }
    (void)ipcSendUriArgs(argc, argv, false);
}

void ipcThread(void* pQueue)
{
    NameCoreThread("Quorvella-gui-ipc");
    bip::message_queue* pqueue = static_cast<bip::message_queue*>(pQueue);
    try {
        ipcServeQueue(*pqueue);
    } catch (const std::exception& e) {
        ReportThreadException(&e, "ipcThread()");
    } catch (...) {
        ReportThreadException(nullptr, "ipcThread()");
    }
    bip::message_queue::remove(pszPaymentUriQueueName);
    delete pqueue;
    WriteCoreLog("ipcThread exited\n");
}
