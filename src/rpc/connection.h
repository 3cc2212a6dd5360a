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
// longer than the idle time-out is ended, a write that makes no progress for
// the write time-out is ended, and a connection that has not presented
// authorized headers by its header deadline is ended (its socket is shut
// down, which a blocked read or write notices at once). When the node's
// shutdown begins every waiting read is ended and later ones fail at once,
// so that no connection thread waits for a client that stays silent or
// leaves its reply unread.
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

// The limits the watch applies, in milliseconds.
struct CRpcWatchLimits {
    int64_t nIdleMs;    // a read that waits longer is ended
    int64_t nWriteMs;   // a write without progress for longer is ended
    int64_t nHeaderMs;  // a connection not authorized this long after its accept is ended
};

// The accepted connections that are open, whether each is waiting in a read
// or a write and since when, and whether it has been authorized. All
// members are safe from any thread.
class CConnectionWatch
{
public:
    CConnectionWatch() = default;
    ~CConnectionWatch() { Stop(); }
    CConnectionWatch(const CConnectionWatch&) = delete;
    CConnectionWatch& operator=(const CConnectionWatch&) = delete;

    // Watches the connection's socket, accepted at nNowMs (SteadyMillis),
    // until Stop, which must come before the socket is closed.
    void Start(int fdSocketIn, int64_t nNowMs);
    void Stop();

    // Around every read that may wait. BeginRead is false once the shutdown
    // has begun: the read is not to start.
    [[nodiscard]] bool BeginRead();
    void EndRead();
    // Around every write; NoteWritten after every piece that went out.
    void BeginWrite();
    void NoteWritten();
    void EndWrite();

    // The connection presented the configured credentials: its header
    // deadline no longer applies, and it is never ended to make room.
    void NoteAuthorized();

private:
    friend void EndStalledRpcIo(int64_t nNowMs, const CRpcWatchLimits& limits);
    friend void EndAllRpcReads();
    friend bool EndOldestUnauthorizedRpcConnection();

    // Under the watch list's lock.
    int fdSocket = -1;
    int64_t nAcceptedMs = 0;
    int64_t nReadSinceMs = -1;   // -1 while not reading
    int64_t nWriteSinceMs = -1;  // the last progress; -1 while not writing
    bool fAuthorized = false;
    bool fEnded = false;         // its socket has been shut down
};

// Ends every read, write and unauthorized connection past its limit by
// nNowMs (SteadyMillis).
void EndStalledRpcIo(int64_t nNowMs, const CRpcWatchLimits& limits);
// At the beginning of the shutdown (fShuttingDown already set): ends every
// waiting read; later reads fail at once. Writes go on, under the limits
// the listener applies while the shutdown lasts.
void EndAllRpcReads();
// Ends the connection accepted first among those not yet authorized, to make
// room for a new one; false when every open connection is authorized.
[[nodiscard]] bool EndOldestUnauthorizedRpcConnection();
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

    // Wipes the buffer of the last read except its last nUnread bytes, which
    // the stream has not handed out yet.
    void WipeReadBuffer(size_t nUnread);

    // Resolves the host and port ("resolve" errors are thrown) and connects
    // to the first of their addresses that accepts; false when none does.
    [[nodiscard]] bool Connect(const std::string& strHost, const std::string& strPort);

private:
    bool fNeedHandshake;
    bool fUseTls;
    CTlsStream* tlsStream;
    CConnectionWatch* pWatch;
    // The buffer of the last read, its size and the count read into it.
    char* pReadBuffer = nullptr;
    size_t nReadRoom = 0;
    size_t nReadCount = 0;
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
    // Writes the text after what the stream holds, in one piece where the
    // transport allows; a failure leaves the stream failed.
    virtual void Write(const std::string& strText) { Stream() << strText << std::flush; }
    // The connection's request carried the configured credentials.
    virtual void NoteAuthorized() {}
    // Wipes what the transport's buffers still hold of the input the stream
    // has handed out (a request body may carry a passphrase).
    virtual void WipeReadInput() {}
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
    void Write(const std::string& strText) override;
    void NoteAuthorized() override;
    void WipeReadInput() override;

    std::shared_ptr<void> keepAlive;
    boost::asio::ip::tcp::endpoint peer;  // filled by the accept
    CTlsStream tlsStream;  // when TLS is off only its socket is used
    CConnectionWatch watch;  // started once accepted; stopped before the socket closes
    SSLIOStreamDevice device;
    CRpcIoStream stream;
};

#endif  // QUORVELLA_RPC_CONNECTION_H
