// The byte transport under the RPC server and its client: a TCP connection,
// with or without TLS (chosen once per connection), read and written as a
// buffered character stream by the HTTP layer.
//
// The device throws system errors for handshake, read and write failures;
// the character stream turns them into its failed state, so a closed or
// broken connection reads as empty lines and an empty body and drops what is
// written to it.
//
// Every accepted connection is watched while it lives: a read that waits
// longer than the idle time-out is ended, and when the node's shutdown
// begins every waiting read is ended and later ones fail at once (the socket
// is shut down, which a blocked read notices at once), so that no connection
// thread waits for a client that stays silent.
#ifndef QUORVELLA_RPC_CONNECTION_H
#define QUORVELLA_RPC_CONNECTION_H

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/stream.hpp>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

typedef boost::asio::ssl::stream<boost::asio::ip::tcp::socket> CTlsStream;

// The accepted connections that are open, and whether each is waiting in a
// read and since when. All members are safe from any thread.
class CConnectionWatch
{
public:
    CConnectionWatch() = default;
    ~CConnectionWatch() { Stop(); }
    CConnectionWatch(const CConnectionWatch&) = delete;
    CConnectionWatch& operator=(const CConnectionWatch&) = delete;

    // Watches the connection's socket until Stop, which must come before the
    // socket is closed.
    void Start(int fdSocketIn);
    void Stop();

    // Around every read that may wait. BeginRead is false once the shutdown
    // has begun: the read is not to start.
    bool BeginRead();
    void EndRead();

private:
    friend void EndIdleRpcReads(int64_t nNowMs, int64_t nIdleMs);
    friend void EndAllRpcReads();

    int fdSocket = -1;
    int64_t nReadSinceMs = -1;  // -1 while not reading; under the watch list's lock
};

// Ends every read that has waited more than nIdleMs by nNowMs (SteadyMillis).
void EndIdleRpcReads(int64_t nNowMs, int64_t nIdleMs);
// At the beginning of the shutdown (fShuttingDown already set): ends every
// waiting read; later reads fail at once.
void EndAllRpcReads();
// The number of watched connections.
size_t CountRpcConnections();
// A monotonic clock in milliseconds for the watch.
int64_t SteadyMillis();

// A bidirectional device over a TLS stream, through TLS or over its plain
// socket. The TLS handshake is done by the first read (in the server's role)
// or the first write (in the client's role).
class SSLIOStreamDevice
{
public:
    typedef char char_type;
    typedef boost::iostreams::bidirectional_device_tag category;

    // pWatchIn: the accepted connection's watch, or null for the client.
    SSLIOStreamDevice(CTlsStream& tlsStreamIn, bool fUseTlsIn, CConnectionWatch* pWatchIn = nullptr)
        : fNeedHandshake(fUseTlsIn), fUseTls(fUseTlsIn), tlsStream(&tlsStreamIn), pWatch(pWatchIn)
    {
    }

    std::streamsize read(char* s, std::streamsize n);
    std::streamsize write(const char* s, std::streamsize n);

    // Resolves the host and port ("resolve" errors are thrown) and connects
    // to the first of their addresses that accepts; false when none does.
    bool Connect(const std::string& strHost, const std::string& strPort);

private:
    bool fNeedHandshake;
    bool fUseTls;
    CTlsStream* tlsStream;
    CConnectionWatch* pWatch;
};

typedef boost::iostreams::stream<SSLIOStreamDevice> CRpcIoStream;

// One accepted connection as the connection thread sees it.
class AcceptedConnection
{
public:
    virtual ~AcceptedConnection() = default;
    virtual std::iostream& Stream() = 0;
    // Dotted decimal for IPv4, the standard text for IPv6 (with "%" and the
    // scope where there is one).
    virtual std::string PeerAddressToString() = 0;
    // Closes the character stream (pending output is flushed); the socket
    // stays open until the connection is deleted.
    virtual void Close() = 0;
};

class AcceptedConnectionImpl : public AcceptedConnection
{
public:
    // keepAliveIn: whatever holds the io service and the TLS context, kept
    // until the connection's socket is gone.
    AcceptedConnectionImpl(boost::asio::io_context& ioContext, boost::asio::ssl::context& context,
                           bool fUseTls, std::shared_ptr<void> keepAliveIn = nullptr);
    ~AcceptedConnectionImpl() override;

    std::iostream& Stream() override;
    std::string PeerAddressToString() override;
    void Close() override;

    std::shared_ptr<void> keepAlive;
    boost::asio::ip::tcp::endpoint peer;  // filled by the accept
    CTlsStream tlsStream;  // when TLS is off only its socket is used
    CConnectionWatch watch;  // started once accepted; stopped before the socket closes
    SSLIOStreamDevice device;
    CRpcIoStream stream;
};

#endif  // QUORVELLA_RPC_CONNECTION_H
