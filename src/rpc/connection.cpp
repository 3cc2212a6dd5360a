/*
 * Moves the bytes of an RPC connection between a buffered stream and its socket, and lets other
 * threads cut that traffic short. A device read or write marks its watch while it runs; the sweeps
 * go through a process-wide list of watches and shut down the sockets of those past a limit. The
 * blocked call then fails in its own thread, which still closes and frees the connection. One lock
 * guards the list and the watches' fields. A watch must leave the list before its socket closes.
 */
#include "rpc/connection.h"

#include "common/shutdown.h"
#include "support/sync.h"

#include <boost/asio/connect.hpp>

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sys/socket.h>

namespace {

// The watched connections, under their lock.
CReentrantMutex& WatchListLock()
{
    static CReentrantMutex cs;
    return cs;
}
std::set<CConnectionWatch*>& WatchList()
{
    static std::set<CConnectionWatch*> setWatches;
    return setWatches;
}

// Ends a blocked read on the socket now; the socket stays open for its owner.
void ShutDownSocket(int fd)
{
    // Closing instead would free the descriptor number, and the system could give it to another
    // connection while the owner still uses it.
    shutdown(fd, SHUT_RDWR);
}

// Marks the watch as reading for the lifetime of the holder, or fails the
// read when the shutdown has begun.
class CReadInProgress
{
public:
    explicit CReadInProgress(CConnectionWatch* pWatchIn) : pWatch(pWatchIn)
    {
        if (pWatch && !pWatch->BeginRead())
            throw boost::system::system_error(boost::asio::error::shut_down, "read_some");
    }
    ~CReadInProgress()
    {
        if (pWatch)
            pWatch->EndRead();
    }

private:
    CConnectionWatch* pWatch;
};

// Marks the watch as writing for the lifetime of the holder.
class CWriteInProgress
{
public:
    explicit CWriteInProgress(CConnectionWatch* pWatchIn) : pWatch(pWatchIn)
    {
        if (pWatch)
            pWatch->BeginWrite();
    }
    ~CWriteInProgress()
    {
        if (pWatch)
            pWatch->EndWrite();
    }
    void Progress()
    {
        if (pWatch)
            pWatch->NoteWritten();
    }

private:
    CConnectionWatch* pWatch;
};

// The most one write call hands the socket, so that a slow but reading
// client shows progress to the write time-out.
const size_t MAX_WRITE_PIECE = 1 << 20;

// Shuts the watched connection's socket down once.
void EndWatched(int fd, bool& fEnded)
{
    if (fd >= 0 && !fEnded) {
        ShutDownSocket(fd);
        fEnded = true;
    }
}

}  // namespace

int64_t SteadyMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CConnectionWatch::Start(int fdSocketIn, int64_t nNowMs)
{
    LOCK(WatchListLock());
    fdSocket = fdSocketIn;
    nAcceptedMs = nNowMs;
    WatchList().insert(this);
}

void CConnectionWatch::Stop()
{
    LOCK(WatchListLock());
    WatchList().erase(this);
    fdSocket = -1;
}

// The flag is tested under the lock that EndAllRpcReads takes once the flag is set. A read that
// gets the lock first is marked, and the sweep ends it; one that gets it later sees the flag and
// does not start. If the sweep comes between the mark and the socket call, that call still returns
// at once, as the socket stays shut down.
bool CConnectionWatch::BeginRead()
{
    LOCK(WatchListLock());
    if (fShuttingDown)
        return false;
    nReadSinceMs = SteadyMillis();
    return true;
}

void CConnectionWatch::EndRead()
{
    LOCK(WatchListLock());
    nReadSinceMs = -1;
}

void CConnectionWatch::BeginWrite()
{
    LOCK(WatchListLock());
    nWriteSinceMs = SteadyMillis();
}

void CConnectionWatch::NoteWritten()
{
    LOCK(WatchListLock());
    nWriteSinceMs = SteadyMillis();
}

void CConnectionWatch::EndWrite()
{
    LOCK(WatchListLock());
    nWriteSinceMs = -1;
}

void CConnectionWatch::NoteAuthorized()
{
    LOCK(WatchListLock());
    fAuthorized = true;
}

// A limit is passed only by a larger difference: with nIdleMs 30000, a read begun at 1000 survives
// a sweep at 31000 and is ended at 31001. Between reads and writes neither time is set, so an
// authorized connection whose command is running is left alone.
void EndStalledRpcIo(int64_t nNowMs, const CRpcWatchLimits& limits)
{
    LOCK(WatchListLock());
    for (CConnectionWatch* pWatch : WatchList()) {
        const bool fReadStalled = pWatch->nReadSinceMs >= 0 && nNowMs - pWatch->nReadSinceMs > limits.nIdleMs;
        const bool fWriteStalled = pWatch->nWriteSinceMs >= 0 && nNowMs - pWatch->nWriteSinceMs > limits.nWriteMs;
        const bool fLate = !pWatch->fAuthorized && nNowMs - pWatch->nAcceptedMs > limits.nHeaderMs;
        if (fReadStalled || fWriteStalled || fLate)
            EndWatched(pWatch->fdSocket, pWatch->fEnded);
    }
}

void EndAllRpcReads()
{
    LOCK(WatchListLock());
    for (CConnectionWatch* pWatch : WatchList()) {
        if (pWatch->nReadSinceMs >= 0)
            EndWatched(pWatch->fdSocket, pWatch->fEnded);
    }
}

// An ended connection stays in the list until its own thread stops the watch, so without the
// fEnded test repeated calls would pick the same one. For the same reason CountRpcConnections need
// not have dropped yet when this returns true.
bool EndOldestUnauthorizedRpcConnection()
{
    LOCK(WatchListLock());
    CConnectionWatch* pOldest = nullptr;
    for (CConnectionWatch* pWatch : WatchList()) {
        if (!pWatch->fAuthorized && !pWatch->fEnded && (!pOldest || pWatch->nAcceptedMs < pOldest->nAcceptedMs))
            pOldest = pWatch;
    }
    if (!pOldest)
        return false;
    EndWatched(pOldest->fdSocket, pOldest->fEnded);
    return true;
}

size_t CountRpcConnections()
{
    LOCK(WatchListLock());
    return WatchList().size();
}

std::streamsize SSLIOStreamDevice::read(char* s, std::streamsize n)
{
    // Marked before the handshake, so that a client silent during the handshake also falls under
    // the idle limit and the shutdown.
    CReadInProgress reading(pWatch);
    if (fNeedHandshake) {
        fNeedHandshake = false;
        tlsStream->handshake(boost::asio::ssl::stream_base::server);
    }
    pReadBuffer = s;
    nReadRoom = size_t(n);
    // Should read_some throw, the count stays 0 and a later wipe clears the whole buffer.
    nReadCount = 0;
    nReadCount = fUseTls ? tlsStream->read_some(boost::asio::buffer(s, size_t(n)))
                         : tlsStream->next_layer().read_some(boost::asio::buffer(s, size_t(n)));
    return std::streamsize(nReadCount);
}

// With room for 4096 bytes, 100 read and 30 unread, bytes 0 to 69 and 100 to 4095 are wiped and 70
// to 99 stay for the stream. Capping nUnread at nReadCount keeps the subtraction from wrapping
// round.
void SSLIOStreamDevice::WipeReadBuffer(size_t nUnread)
{
    if (!pReadBuffer)
        return;
    nUnread = std::min(nUnread, nReadCount);
    // Earlier reads' bytes may remain past the last count.
    OPENSSL_cleanse(pReadBuffer, nReadCount - nUnread);
    OPENSSL_cleanse(pReadBuffer + nReadCount, nReadRoom - nReadCount);
}

// Over TLS an accepted connection must be read before it is written to, as a first write would do
// the handshake in the client's role.
std::streamsize SSLIOStreamDevice::write(const char* s, std::streamsize n)
{
    if (fNeedHandshake) {
        fNeedHandshake = false;
        tlsStream->handshake(boost::asio::ssl::stream_base::client);
    }
    CWriteInProgress writing(pWatch);
    for (size_t nDone = 0; nDone < size_t(n);) {
        // 2,500,000 bytes go out as 1,048,576, 1,048,576 and 402,848 if the socket takes each
        // piece whole; after a shorter write the next piece starts where that one stopped.
        const auto piece = boost::asio::buffer(s + nDone, std::min(size_t(n) - nDone, MAX_WRITE_PIECE));
        nDone += fUseTls ? tlsStream->write_some(piece) : tlsStream->next_layer().write_some(piece);
        writing.Progress();
    }
    return n;
}

bool SSLIOStreamDevice::Connect(const std::string& strHost, const std::string& strPort)
{
    boost::asio::ip::tcp::resolver resolver(tlsStream->get_executor());
    boost::asio::ip::tcp::resolver::results_type endpoints = resolver.resolve(strHost, strPort);
    // Starting with an error lets the loop begin, and makes an empty address list return false.
    boost::system::error_code error = boost::asio::error::host_not_found;
    for (auto it = endpoints.begin(); error && it != endpoints.end(); ++it) {
        boost::system::error_code errorClose;
        tlsStream->lowest_layer().close(errorClose);
        if (errorClose)
            throw boost::system::system_error(errorClose, "close");
        tlsStream->lowest_layer().connect(it->endpoint(), error);
    }
    if (error)
        return false;
    // A request goes out in one piece and waits for no acknowledgement.
    boost::system::error_code errorOption;
    tlsStream->lowest_layer().set_option(boost::asio::ip::tcp::no_delay(true), errorOption);
    return true;
}

AcceptedConnectionImpl::AcceptedConnectionImpl(boost::asio::io_context& ioContext,
                                               boost::asio::ssl::context& context, bool fUseTls,
                                               std::shared_ptr<void> keepAliveIn)
    : keepAlive(std::move(keepAliveIn)), tlsStream(ioContext, context), device(tlsStream, fUseTls, &watch),
      stream(device)
{
}

// Close flushes while the watch still runs, so the write limit covers the flush. Stop must come
// before the members are destroyed, because tlsStream closes the socket there and a sweep could
// then shut down a reused descriptor.
AcceptedConnectionImpl::~AcceptedConnectionImpl()
{
    Close();
    watch.Stop();
}

std::iostream& AcceptedConnectionImpl::Stream()
{
    return stream;
}

std::string AcceptedConnectionImpl::PeerAddressToString()
{
    return peer.address().to_string();
}

void AcceptedConnectionImpl::Write(const std::string& strText)
{
    if (!stream.flush())
        return;
    // Past the stream's buffer, so that the reply leaves in one piece.
    try {
        stream->write(strText.data(), std::streamsize(strText.size()));
    } catch (const std::exception&) {
        stream.setstate(std::ios::badbit);
    }
}

void AcceptedConnectionImpl::WipeReadInput()
{
    if (stream.is_open())
        stream->WipeReadBuffer(size_t(std::max<std::streamsize>(stream.rdbuf()->in_avail(), 0)));
}

void AcceptedConnectionImpl::NoteAuthorized()
{
    watch.NoteAuthorized();
}

void AcceptedConnectionImpl::Close()
{
    // Flushing to a broken connection fails; that is no error here.
    try {
        if (stream.is_open())
            stream.close();
    } catch (const std::exception&) {
    }
}
