#include "rpc/connection.h"

#include "common/shutdown.h"
#include "support/sync.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>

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

}  // namespace

int64_t SteadyMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CConnectionWatch::Start(int fdSocketIn)
{
    LOCK(WatchListLock());
    fdSocket = fdSocketIn;
    WatchList().insert(this);
}

void CConnectionWatch::Stop()
{
    LOCK(WatchListLock());
    WatchList().erase(this);
    fdSocket = -1;
}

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

void EndIdleRpcReads(int64_t nNowMs, int64_t nIdleMs)
{
    LOCK(WatchListLock());
    for (CConnectionWatch* pWatch : WatchList()) {
        if (pWatch->nReadSinceMs >= 0 && nNowMs - pWatch->nReadSinceMs > nIdleMs)
            ShutDownSocket(pWatch->fdSocket);
    }
}

void EndAllRpcReads()
{
    LOCK(WatchListLock());
    for (CConnectionWatch* pWatch : WatchList()) {
        if (pWatch->nReadSinceMs >= 0)
            ShutDownSocket(pWatch->fdSocket);
    }
}

size_t CountRpcConnections()
{
    LOCK(WatchListLock());
    return WatchList().size();
}

std::streamsize SSLIOStreamDevice::read(char* s, std::streamsize n)
{
    CReadInProgress reading(pWatch);
    if (fNeedHandshake) {
        fNeedHandshake = false;
        tlsStream->handshake(boost::asio::ssl::stream_base::server);
    }
    if (fUseTls)
        return std::streamsize(tlsStream->read_some(boost::asio::buffer(s, size_t(n))));
    return std::streamsize(tlsStream->next_layer().read_some(boost::asio::buffer(s, size_t(n))));
}

std::streamsize SSLIOStreamDevice::write(const char* s, std::streamsize n)
{
    if (fNeedHandshake) {
        fNeedHandshake = false;
        tlsStream->handshake(boost::asio::ssl::stream_base::client);
    }
    if (fUseTls)
        return std::streamsize(boost::asio::write(*tlsStream, boost::asio::buffer(s, size_t(n))));
    return std::streamsize(boost::asio::write(tlsStream->next_layer(), boost::asio::buffer(s, size_t(n))));
}

bool SSLIOStreamDevice::Connect(const std::string& strHost, const std::string& strPort)
{
    boost::asio::ip::tcp::resolver resolver(tlsStream->get_executor());
    boost::asio::ip::tcp::resolver::results_type endpoints = resolver.resolve(strHost, strPort);
    boost::system::error_code error = boost::asio::error::host_not_found;
    for (auto it = endpoints.begin(); error && it != endpoints.end(); ++it) {
        boost::system::error_code errorClose;
        tlsStream->lowest_layer().close(errorClose);
        if (errorClose)
            throw boost::system::system_error(errorClose, "close");
        tlsStream->lowest_layer().connect(it->endpoint(), error);
    }
    return !error;
}

AcceptedConnectionImpl::AcceptedConnectionImpl(boost::asio::io_context& ioContext,
                                               boost::asio::ssl::context& context, bool fUseTls,
                                               std::shared_ptr<void> keepAliveIn)
    : keepAlive(std::move(keepAliveIn)), tlsStream(ioContext, context), device(tlsStream, fUseTls, &watch),
      stream(device)
{
}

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

void AcceptedConnectionImpl::Close()
{
    // Flushing to a broken connection fails; that is no error here.
    try {
        if (stream.is_open())
            stream.close();
    } catch (const std::exception&) {
    }
}
