#include "rpc/connection.h"

#include "common/shutdown.h"
#include "rpc/http.h"
#include "test/rpc/rpcfixtures.h"
#include "test/rpc/tlsfixtures.h"

#include <boost/asio/ssl/context.hpp>

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// A loopback listener, an accepted server connection and a client device
// over one TCP connection; TLS on either side as asked.
class ConnectionTest : public ::testing::Test
{
protected:
    ConnectionTest()
        : acceptor(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
          serverContext(asio::ssl::context::sslv23), clientContext(asio::ssl::context::sslv23)
    {
        const CSelfSignedCertificate certificate = MakeSelfSignedCertificate();
        serverContext.use_certificate_chain(asio::buffer(certificate.strCertificatePem));
        serverContext.use_private_key(asio::buffer(certificate.strKeyPem), asio::ssl::context::pem);
        SSL_CTX_set_min_proto_version(serverContext.native_handle(), TLS1_2_VERSION);
        SSL_CTX_set_min_proto_version(clientContext.native_handle(), TLS1_2_VERSION);
    }

    // Connects the client and accepts it on the server side, accepted
    // nAgeMs ago and authorized as asked.
    void Open(bool fServerTls, bool fClientTls, bool fAuthorized = true, int64_t nAgeMs = 0)
    {
        server = std::make_unique<AcceptedConnectionImpl>(ioContext, serverContext, fServerTls);
        client.reset();  // before the TLS stream under it
        clientTls = std::make_unique<CTlsStream>(ioContext, clientContext);
        client = std::make_unique<CRpcIoStream>(SSLIOStreamDevice(*clientTls, fClientTls));
        ASSERT_TRUE((*client)->Connect("127.0.0.1", NumberText(acceptor.local_endpoint().port())));
        acceptor.accept(server->tlsStream.next_layer(), server->peer);
        server->watch.Start(server->tlsStream.lowest_layer().native_handle(), SteadyMillis() - nAgeMs);
        if (fAuthorized)
            server->NoteAuthorized();
    }

    asio::io_context ioContext;
    tcp::acceptor acceptor;
    asio::ssl::context serverContext;
    asio::ssl::context clientContext;
    std::unique_ptr<AcceptedConnectionImpl> server;
    std::unique_ptr<CTlsStream> clientTls;
    std::unique_ptr<CRpcIoStream> client;  // destroyed before clientTls
};

std::string ReadLine(std::istream& stream)
{
    std::string strLine;
    std::getline(stream, strLine);
    return strLine;
}

}  // namespace

TEST_F(ConnectionTest, PlainAndTlsRoundTrips)
{
    for (bool fTls : {false, true}) {
        Open(fTls, fTls);
        EXPECT_EQ(server->PeerAddressToString(), "127.0.0.1");
        // The client writes first (a TLS client's handshake comes with it),
        // the server answers.
        std::thread serverSide([&] {
            const std::string strLine = ReadLine(server->Stream());
            server->Stream() << "echo " << strLine << "\n" << std::flush;
        });
        *client << "hello\n" << std::flush;
        EXPECT_EQ(ReadLine(*client), "echo hello") << fTls;
        serverSide.join();
        if (fTls) {
            EXPECT_STREQ(SSL_get_version(server->tlsStream.native_handle()), "TLSv1.3");
        }
        server.reset();
        // The closed connection reads as an empty line.
        EXPECT_EQ(ReadLine(*client), "");
        EXPECT_TRUE(client->fail());
    }
}

TEST_F(ConnectionTest, TlsMismatches)
{
    // A TLS client's handshake on a plain connection is read as request text.
    Open(false, true);
    std::thread clientSide([&] { *client << "x" << std::flush; });  // sends its hello, waits for an answer
    EXPECT_EQ(server->Stream().get(), 0x16);  // the record type of a handshake
    server.reset();  // the client's handshake fails, and its stream with it
    clientSide.join();
    EXPECT_TRUE(client->fail());

    // A plain client on a TLS connection: the first read does the handshake,
    // which fails; the request reads as empty.
    Open(true, false);
    *client << RpcHttpRequest("{}", "user:pass") << std::flush;
    CHttpHeaders mapHeaders;
    std::string strBody;
    (void)ReadHttpMessage(server->Stream(), mapHeaders, strBody);  // what was read is checked
    EXPECT_EQ(mapHeaders.count("authorization"), 0u);
    EXPECT_EQ(strBody, "");
    EXPECT_TRUE(server->Stream().fail());
}

TEST_F(ConnectionTest, ConnectTriesEveryAddress)
{
    // "localhost" resolves to ::1 (where nothing listens on this port) and
    // 127.0.0.1, tried in turn.
    CTlsStream tls(ioContext, clientContext);
    SSLIOStreamDevice device(tls, false);
    EXPECT_TRUE(device.Connect("localhost", NumberText(acceptor.local_endpoint().port())));
    EXPECT_TRUE(tls.lowest_layer().remote_endpoint().address().is_v4());
    // Nothing listening: false.
    EXPECT_FALSE(device.Connect("127.0.0.1", NumberText(FreeLoopbackPort())));
    EXPECT_THROW((void)device.Connect("127.0.0.1", "no-such-service"), boost::system::system_error);
}

TEST_F(ConnectionTest, WaitingReadsEnded)
{
    const CRpcWatchLimits limits = {60000, 60000, 10000};
    for (bool fTls : {false, true}) {
        Open(fTls, fTls);
        EXPECT_EQ(CountRpcConnections(), 1u);
        std::atomic<bool> fDone(false);
        std::string strLine = "unread";
        std::thread reader([&] {
            strLine = ReadLine(server->Stream());
            fDone = true;
        });
        // A read within the time-out stays; one past it is ended.
        EndStalledRpcIo(SteadyMillis(), limits);
        EXPECT_TRUE(WaitFor([&] {
            EndStalledRpcIo(SteadyMillis() + 60001, limits);
            return fDone.load();
        }));
        reader.join();
        EXPECT_EQ(strLine, "");
        EXPECT_TRUE(server->Stream().fail());
        server.reset();
        EXPECT_EQ(CountRpcConnections(), 0u);
    }

    // At the shutdown every waiting read ends, and a later read fails at once.
    Open(false, false);
    std::atomic<bool> fDone(false);
    std::thread reader([&] {
        ReadLine(server->Stream());
        fDone = true;
    });
    fShuttingDown = true;
    EXPECT_TRUE(WaitFor([&] {
        EndAllRpcReads();
        return fDone.load();
    }));
    reader.join();
    Open(false, false);
    *client << "never read\n" << std::flush;
    EXPECT_EQ(ReadLine(server->Stream()), "");
    EXPECT_TRUE(server->Stream().fail());
    fShuttingDown = false;
}

TEST_F(ConnectionTest, StalledWritesEnded)
{
    const CRpcWatchLimits limits = {60000, 60000, 10000};
    for (bool fTls : {false, true}) {
        Open(fTls, fTls);
        if (fTls) {
            std::thread serverSide([&] { server->Stream().get(); });  // the handshake
            *client << "x" << std::flush;
            serverSide.join();
        }
        // A reply far larger than the socket buffers, never read.
        std::atomic<bool> fDone(false);
        std::thread writer([&] {
            server->Write(std::string(64 << 20, 'r'));
            fDone = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EndStalledRpcIo(SteadyMillis(), limits);
        EXPECT_FALSE(fDone.load()) << fTls;
        // Without progress for longer than the write time-out it is ended.
        EXPECT_TRUE(WaitFor([&] {
            EndStalledRpcIo(SteadyMillis() + 60001, limits);
            return fDone.load();
        }));
        writer.join();
        EXPECT_TRUE(server->Stream().fail()) << fTls;
        server.reset();
    }
}

TEST_F(ConnectionTest, HeaderDeadline)
{
    // A connection must be authorized within the header deadline of its
    // accept, however recently its last byte came; once authorized the
    // deadline no longer applies. Within it, nothing is ended.
    const CRpcWatchLimits limits = {60000, 60000, 10000};
    struct {
        bool fAuthorized;
        int64_t nAgeMs;
        bool fEnded;
    } cases[] = {{false, 10500, true}, {true, 10500, false}, {false, 9000, false}};
    for (const auto& c : cases) {
        Open(false, false, c.fAuthorized, c.nAgeMs);
        *client << "POST / HTTP/1.1\r\n" << std::flush;  // a read has just been answered
        EXPECT_EQ(ReadLine(server->Stream()), "POST / HTTP/1.1\r");
        std::atomic<bool> fDone(false);
        std::thread reader([&] {
            ReadLine(server->Stream());
            fDone = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EndStalledRpcIo(SteadyMillis(), limits);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(fDone.load(), c.fEnded) << c.fAuthorized << " " << c.nAgeMs;
        if (!fDone)
            *client << "\n" << std::flush;
        reader.join();
        server.reset();
    }

    // When the connections are full, the oldest one not authorized makes
    // room; authorized ones never do.
    struct COpen {
        std::unique_ptr<AcceptedConnectionImpl> server;
        std::unique_ptr<CTlsStream> clientTls;
        std::unique_ptr<CRpcIoStream> client;  // destroyed first
    };
    std::vector<COpen> vOpen;
    for (const auto& open : {std::make_pair(true, 5000), std::make_pair(false, 3000), std::make_pair(false, 1000)}) {
        Open(false, false, open.first, open.second);
        vOpen.push_back({std::move(server), std::move(clientTls), std::move(client)});
    }
    EXPECT_TRUE(EndOldestUnauthorizedRpcConnection());
    EXPECT_EQ(ReadLine(vOpen[1].server->Stream()), "");
    EXPECT_TRUE(vOpen[1].server->Stream().fail());
    *vOpen[2].client << "younger\n" << std::flush;
    EXPECT_EQ(ReadLine(vOpen[2].server->Stream()), "younger");
    EXPECT_TRUE(EndOldestUnauthorizedRpcConnection());
    EXPECT_FALSE(EndOldestUnauthorizedRpcConnection());
    *vOpen[0].client << "authorized\n" << std::flush;
    EXPECT_EQ(ReadLine(vOpen[0].server->Stream()), "authorized");
}
