// The hand-over of payment URIs between instances through the named message
// queue "VantimerURI" (Boost.Interprocess, 2 messages of at most 255 bytes;
// a message is a URI's bytes as on the command line, without a terminating
// zero, priority 0).
//
// A second instance started with URIs hands them to the running one and
// exits (ipcRelayAndExit, first thing in main). The queue lives in shared
// memory and outlives an instance that crashed, so the relay hands over
// only when another process certainly runs on the same data directory (it
// holds the directory's ".lock"); otherwise the stale queue is removed and
// this instance starts normally. The running instance drains the queue,
// makes it anew and serves it on the thread "Quorvella-gui-ipc" (ipcInit,
// after its main window is shown), which gives each URI to the hub's
// PaymentUriReceived until the shutdown starts.
#ifndef QUORVELLA_QT_PAYMENTURIIPC_H
#define QUORVELLA_QT_PAYMENTURIIPC_H

#include <boost/filesystem/path.hpp>

// The queue's name; the tests use one of their own.
extern const char* pszPaymentUriQueueName;

// Offers each argument that begins with "Quorvella:" (any case) to the
// queue, without waiting; true when one was sent. With fRelay a missing
// queue is no error and a full one ends the scan; other errors are logged
// and end it.
bool ipcSendUriArgs(int argc, char* argv[], bool fRelay);
// With URI arguments and another instance on the data directory the
// arguments name: the relay; exits with code 0 when a URI was handed over.
// Otherwise removes a queue left behind and returns.
void ipcRelayAndExit(int argc, char* argv[]);
// The relay's rule, given the lock file of the data directory: with URI
// arguments, when another process holds the lock, ipcSendUriArgs with
// fRelay; otherwise removes the queue. True when a URI was handed over.
bool ipcRelayUriArgs(int argc, char* argv[], const boost::filesystem::path& pathLock);
// Drains and makes anew the queue, starts the listener thread and gives it
// this instance's own URI arguments.
void ipcInit(int argc, char* argv[]);
// The listener thread's body; its argument is the queue, which it owns and
// removes when it ends.
void ipcThread(void* pQueue);

// Whether a process other than this one holds the lock of the file (an
// fcntl record lock, as the data directory's ".lock"); false for a missing
// file. Asked without taking the lock.
bool IsFileLockedByOtherProcess(const boost::filesystem::path& path);
// The data directory's ".lock" as the command line (and the configuration
// file it finds) choose it; empty when "-datadir" names no directory.
boost::filesystem::path DataDirectoryLockFile(int argc, char* argv[]);

#endif  // QUORVELLA_QT_PAYMENTURIIPC_H
