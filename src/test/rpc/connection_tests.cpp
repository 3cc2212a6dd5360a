#include "rpc/connection.h"

#include "common/shutdown.h"
#include "rpc/http.h"
#include "test/rpc/rpcfixtures.h"
#include "test/rpc/tlsfixtures.h"

#include <boost/asio/ssl/context.hpp>

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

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

    // Connects the client and accepts it on the server side.
    void Open(bool fServerTls, bool fClientTls)
    {
        server = std::make_unique<AcceptedConnectionImpl>(ioContext, serverContext, fServerTls);
        client.reset();  // before the TLS stream under it
        clientTls = std::make_unique<CTlsStream>(ioContext, clientContext);
        client = std::make_unique<CRpcIoStream>(SSLIOStreamDevice(*clientTls, fClientTls));
        ASSERT_TRUE((*client)->Connect("127.0.0.1", NumberText(acceptor.local_endpoint().port())));
        acceptor.accept(server->tlsStream.next_layer(), server->peer);
        server->watch.Start(server->tlsStream.lowest_layer().native_handle());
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
    ReadHttpMessage(server->Stream(), mapHeaders, strBody);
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
    EXPECT_THROW(device.Connect("127.0.0.1", "no-such-service"), boost::system::system_error);
}

TEST_F(ConnectionTest, WaitingReadsEnded)
{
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
        EndIdleRpcReads(SteadyMillis(), 60000);
        EXPECT_TRUE(WaitFor([&] {
            EndIdleRpcReads(SteadyMillis() + 60001, 60000);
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
