#include "rpc/listener.h"

#include "common/config.h"
#include "common/datadir.h"
#include "common/uisignals.h"
#include "node/rpcseam.h"
#include "rpc/client.h"
#include "test/rpc/rpcfixtures.h"
#include "test/rpc/tlsfixtures.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/filesystem/operations.hpp>

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// What the hub receives: the messages shown and the quit requests.
class CHubRecorder
{
public:
    CHubRecorder()
        : message(uiSignals.ShowMessage.connect([this](const std::string& strMessage, const std::string& strCaption,
                                                       int nStyle) {
              std::lock_guard<std::mutex> lock(mutex);
              vMessages.push_back(strCaption + "|" + NumberText(nStyle) + "|" + strMessage);
          })),
          quit(uiSignals.QuitRequested.connect([this] { nQuits++; }))
    {
    }
    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return vMessages;
    }
    std::atomic<int> nQuits{0};

private:
    std::mutex mutex;
    std::vector<std::string> vMessages;
    boost::signals2::scoped_connection message;
    boost::signals2::scoped_connection quit;
};

// Runs the listener on this thread until it returns (it does, refusing to
// start); the role counter is back at 0.
void RunListenerHere()
{
    ThreadRPCServer(nullptr);
    EXPECT_EQ(runningThreadCounts[ROLE_RPC_LISTENER], 0);
}

// One raw keep-alive HTTP connection to the server.
class CRawClient
{
public:
    explicit CRawClient(unsigned short nPort) : tls(ioContext, context), stream(SSLIOStreamDevice(tls, false))
    {
        EXPECT_TRUE(stream->Connect("127.0.0.1", NumberText(nPort)));
    }
    // Sends the request; the reply's status and body.
    std::pair<int, std::string> Ask(const std::string& strRequest, CHttpHeaders* pHeaders = nullptr)
    {
        stream << strRequest << std::flush;
        CHttpHeaders mapHeaders;
        std::string strBody;
        int nStatus = ReadHttpMessage(stream, mapHeaders, strBody);
        if (pHeaders)
            *pHeaders = mapHeaders;
        return {nStatus, strBody};
    }
    bool Ended()
    {
        return stream.peek() == EOF;
    }

private:
    asio::io_context ioContext;
    asio::ssl::context context{asio::ssl::context::sslv23};
    CTlsStream tls;
    CRpcIoStream stream;
};

// The TLS 1.2 suite agreed with a client offering the ciphers, or "" when
// the handshake fails.
std::string Tls12HandshakeCipher(unsigned short nPort, const char* pszCiphers)
{
    asio::io_context ioContext;
    asio::ssl::context context(asio::ssl::context::sslv23);
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context.native_handle(), TLS1_2_VERSION);
    if (SSL_CTX_set_cipher_list(context.native_handle(), pszCiphers) != 1)
        return "";
    CTlsStream tls(ioContext, context);
    boost::system::error_code error;
    tls.lowest_layer().connect(tcp::endpoint(asio::ip::address_v4::loopback(), nPort), error);
    if (!error)
        tls.handshake(asio::ssl::stream_base::client, error);
    return error ? "" : SSL_get_cipher_name(tls.native_handle());
}

const std::string strHelpRequest = "{\"method\":\"help\",\"params\":[\"nosuch\"],\"id\":1}";
const std::string strHelpReply = "{\"result\":\"help: unknown command: nosuch\",\"error\":null,\"id\":1}\n";

}  // namespace

TEST(RpcListener, ClientsAllowed)
{
    COptionsRestorer options;
    struct Case {
        const char* pszAddress;
        bool fAllowed;            // without patterns
        bool fAllowedByPattern;   // with 10.0.0.* and 2001:db8::?
    } cases[] = {
        {"127.0.0.1", true, true},
        {"127.255.0.9", true, true},
        {"::1", true, true},
        {"::ffff:127.0.0.1", true, true},  // mapped
        {"::127.0.0.1", true, true},       // compatible
        {"::ffff:10.0.0.5", false, true},
        {"::10.0.0.5", false, true},
        {"10.0.0.5", false, true},
        {"10.0.1.5", false, false},
        {"110.0.0.5", false, false},
        {"2001:db8::5", false, true},
        {"2001:db8::55", false, false},
        {"::", false, false},
        {"::1.2.3.4", false, false},
        {"0.0.0.0", false, false},
        {"128.0.0.1", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRpcClientAllowed(asio::ip::make_address(c.pszAddress)), c.fAllowed) << c.pszAddress;
    mapMultiOptions["-rpcallowip"] = {"10.0.0.*", "2001:db8::?"};
    for (const Case& c : cases)
        EXPECT_EQ(IsRpcClientAllowed(asio::ip::make_address(c.pszAddress)), c.fAllowedByPattern) << c.pszAddress;
    // The IPv6 loopback with a scope is not the loopback.
    EXPECT_FALSE(IsRpcClientAllowed(asio::ip::make_address("::1%1")));
}

TEST(RpcListener, RefusesWithoutUsablePassword)
{
    COptionsRestorer options;
    CHubRecorder hub;
    std::vector<std::string> vPasswords;
    const struct {
        const char* pszUser;
        const char* pszPassword;
        const char* pszServer;
    } cases[] = {{"user", nullptr, nullptr}, {"same", "same", "1"}, {nullptr, "", nullptr}};
    for (const auto& c : cases) {
        mapOptions.erase("-rpcuser");
        mapOptions.erase("-rpcpassword");
        mapOptions.erase("-server");
        if (c.pszUser)
            mapOptions["-rpcuser"] = c.pszUser;
        if (c.pszPassword)
            mapOptions["-rpcpassword"] = c.pszPassword;
        if (c.pszServer)
            mapOptions["-server"] = c.pszServer;
        RunListenerHere();
    }
    const std::vector<std::string> vMessages = hub.Messages();
    ASSERT_EQ(vMessages.size(), 3u);
    EXPECT_EQ(hub.nQuits, 3);
    for (size_t i = 0; i < 3; i++) {
        const std::string& str = vMessages[i];
        // Modal error, its text secret: shown, never logged.
        const std::string strStart = i == 1 ? "Error|786436|To use the \"-server\" option, you must set a rpcpassword"
                                            : "Error|786436|To use Zederavud, you must set a rpcpassword";
        EXPECT_EQ(str.substr(0, strStart.size()), strStart) << str;
        EXPECT_NE(str.find(" " + ConfigFilePath().string() + "\n"), std::string::npos);
        const size_t nAt = str.find("rpcpassword=");
        ASSERT_NE(nAt, std::string::npos);
        vPasswords.push_back(str.substr(nAt + 12, str.find('\n', nAt) - nAt - 12));
        EXPECT_GE(vPasswords.back().size(), 40u);
        EXPECT_NE(str.find("\nfor example: alertnotify=echo %s | mail -s \"Quorvella Alert\" admin@example.com\n"),
                  std::string::npos);
        size_t nLines = 0;
        for (char ch : str)
            nLines += ch == '\n';
        EXPECT_EQ(nLines, 10u);
    }
    EXPECT_NE(vPasswords[0], vPasswords[1]);  // fresh each time
}

TEST(RpcListener, ServesAndStops)
{
    CRpcServerFixture server;
    // A configuration file that others may read is warned about.
    const std::string strConfig = ConfigFilePath().string();
    ASSERT_FALSE(boost::filesystem::exists(strConfig));
    std::ofstream(strConfig) << "rpcuser=user\n";
    boost::filesystem::permissions(strConfig, boost::filesystem::owner_read | boost::filesystem::owner_write |
                                                  boost::filesystem::group_read);
    CLogTail tail;
    server.Start();
    EXPECT_NE(tail.Text().find("Warning: the configuration file " + strConfig +
                               ", which holds the RPC password, is readable by other users\n"),
              std::string::npos);
    EXPECT_EQ(tail.Text().find("\"-rpcallowip\""), std::string::npos);
    boost::filesystem::remove(strConfig);
    // Keep-alive: two requests on one connection, then an idle connection,
    // which the shutdown ends.
    CRawClient client(server.nPort);
    CHttpHeaders mapHeaders;
    EXPECT_EQ(client.Ask(RpcHttpRequest(strHelpRequest, server.strUserPass), &mapHeaders),
              std::make_pair(200, strHelpReply));
    EXPECT_EQ(mapHeaders["connection"], "keep-alive");
    EXPECT_EQ(client.Ask(RpcHttpRequest(strHelpRequest, server.strUserPass)), std::make_pair(200, strHelpReply));
    EXPECT_TRUE(WaitFor([] { return runningThreadCounts[ROLE_RPC_HANDLERS] == 1; }));
    // No header: 401.
    CRawClient other(server.nPort);
    EXPECT_EQ(other.Ask("POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}").first, 401);
    EXPECT_TRUE(other.Ended());
    server.Stop();  // waits for the handler count to fall to 0
    EXPECT_TRUE(client.Ended());
}

TEST(RpcListener, ConnectionsCapped)
{
    CRpcServerFixture server;
    server.Start();
    ASSERT_TRUE(WaitFor([] { return CountRpcConnections() == 0; }));
    // Connections that never show credentials do not keep the owner out: a
    // newcomer ends the oldest of them and is served.
    std::vector<std::unique_ptr<CRawClient>> vClients;
    for (size_t i = 0; i < MAX_RPC_CONNECTIONS; i++) {
        vClients.push_back(std::make_unique<CRawClient>(server.nPort));
        ASSERT_TRUE(WaitFor([&] { return CountRpcConnections() == i + 1; }));
    }
    CRawClient owner(server.nPort);
    EXPECT_EQ(owner.Ask(RpcHttpRequest(strHelpRequest, server.strUserPass)), std::make_pair(200, strHelpReply));
    EXPECT_TRUE(vClients[0]->Ended());
    vClients.clear();
    ASSERT_TRUE(WaitFor([] { return CountRpcConnections() == 1; }));

    // Authorized connections are kept: once they fill every place, one more
    // is disconnected at once, without an answer.
    for (size_t i = 1; i < MAX_RPC_CONNECTIONS; i++) {
        vClients.push_back(std::make_unique<CRawClient>(server.nPort));
        ASSERT_EQ(vClients.back()->Ask(RpcHttpRequest(strHelpRequest, server.strUserPass)).first, 200);
    }
    CLogTail tail;
    CRawClient extra(server.nPort);
    EXPECT_TRUE(extra.Ended());
    EXPECT_NE(tail.Text().find("ThreadRPCServer: 128 connections are open, refusing one from 127.0.0.1\n"),
              std::string::npos);
    // A place freed is taken again.
    vClients.pop_back();
    ASSERT_TRUE(WaitFor([] { return CountRpcConnections() < MAX_RPC_CONNECTIONS; }));
    CRawClient again(server.nPort);
    EXPECT_EQ(again.Ask(RpcHttpRequest(strHelpRequest, server.strUserPass)), std::make_pair(200, strHelpReply));
}

TEST(RpcListener, CredentialsCheckedBeforeTheBody)
{
    // A request announcing the largest body and sending none is refused as
    // soon as its headers are in, with or without wrong credentials.
    CRpcServerFixture server;
    server.Start();
    for (const char* pszAuthorization : {"", "Authorization: Basic d3Jvbmc6Y3JlZGVudGlhbHM=\r\n"}) {
        CRawClient client(server.nPort);
        EXPECT_EQ(client.Ask(std::string("POST / HTTP/1.1\r\n") + pszAuthorization +
                             "Content-Length: 33554432\r\n\r\n")
                      .first,
                  401)
            << pszAuthorization;
        EXPECT_TRUE(client.Ended());
    }
}

TEST(RpcListener, PortRules)
{
    // The low 16 bits of the port.
    CRpcServerFixture server;
    mapOptions["-rpcport"] = NumberText(int(server.nPort) + 65536);
    server.Start();
    server.Stop();

    // Both families taken: the IPv4 error is shown and the node quits.
    asio::io_context ioContext;
    tcp::acceptor v4(ioContext, tcp::endpoint(asio::ip::address_v4::loopback(), server.nPort));
    boost::system::error_code error;
    tcp::acceptor v6(ioContext);
    v6.open(tcp::v6(), error);
    v6.set_option(asio::ip::v6_only(true), error);
    v6.bind(tcp::endpoint(asio::ip::address_v6::loopback(), server.nPort), error);
    v6.listen(asio::socket_base::max_listen_connections, error);  // where the machine has IPv6
    mapOptions["-rpcport"] = NumberText(server.nPort);
    CHubRecorder hub;
    RunListenerHere();
    ASSERT_EQ(hub.Messages().size(), 1u);
    const std::string strStart = "Error|262148|An error occurred while setting up the RPC port " +
                                 NumberText(server.nPort) + " for listening on IPv4: ";
    EXPECT_EQ(hub.Messages()[0].substr(0, strStart.size()), strStart);
    EXPECT_EQ(hub.nQuits, 1);
}

TEST(RpcListener, Tls)
{
    CRpcServerFixture server;
    mapOptions["-rpcssl"] = "1";
    // Without the files: logged, and the server listens (its handshakes fail).
    const boost::filesystem::path dir = DataDirectory(true);
    boost::filesystem::remove(dir / "server.cert");
    boost::filesystem::remove(dir / "server.pem");
    {
        CLogTail tail;
        server.Start();
        EXPECT_NE(tail.Text().find("ThreadRPCServer ERROR: missing server certificate file " +
                                   (dir / "server.cert").string() + "\n"),
                  std::string::npos);
        EXPECT_NE(tail.Text().find("ThreadRPCServer ERROR: missing server private key file " +
                                   (dir / "server.pem").string() + "\n"),
                  std::string::npos);
        server.Stop();
    }

    // With a certificate and key: the client over TLS.
    // The chain under a path of its own, the key under its default name.
    const CSelfSignedCertificate certificate = MakeSelfSignedCertificate();
    mapOptions["-rpcsslcertificatechainfile"] = (dir / "chain.crt").string();
    std::ofstream((dir / "chain.crt").string()) << certificate.strCertificatePem;
    std::ofstream((dir / "server.pem").string()) << certificate.strKeyPem;
    server.Start();
    const CJsonObject reply = CallRpcServer("help", {"nosuch"});
    EXPECT_EQ(WriteJson(reply), "{\"result\":\"help: unknown command: nosuch\",\"error\":null,\"id\":1}");
    // A plain client gets no answer.
    CRawClient plain(server.nPort);
    EXPECT_EQ(plain.Ask(RpcHttpRequest(strHelpRequest, server.strUserPass)).first, 500);  // nothing came
    // TLS 1.2 clients that offer only forward-secret AEAD suites are served
    // under the default list.
    for (const char* pszCiphers : {"ECDHE+AESGCM", "ECDHE+CHACHA20"})
        EXPECT_EQ(Tls12HandshakeCipher(server.nPort, pszCiphers).substr(0, 6), "ECDHE-") << pszCiphers;
    server.Stop();
    // A list of the user's own wins.
    mapOptions["-rpcsslciphers"] = "ECDHE+AES+SHA1";
    server.Start();
    EXPECT_EQ(Tls12HandshakeCipher(server.nPort, "ECDHE+AESGCM"), "");
    EXPECT_NE(Tls12HandshakeCipher(server.nPort, "ECDHE+AES"), "");
    server.Stop();
    mapOptions.erase("-rpcsslciphers");

    // A key file that cannot be loaded: reported, shown, and the node quits.
    std::ofstream((dir / "server.pem").string()) << "not a key";
    CHubRecorder hub;
    CCaptureFd capture(2);
    RunListenerHere();
    EXPECT_NE(capture.Finish().find("ThreadRPCServer()"), std::string::npos);
    ASSERT_EQ(hub.Messages().size(), 1u);
    EXPECT_EQ(hub.Messages()[0].substr(0, 48), "Error|262148|The RPC server could not start: use");
    EXPECT_EQ(hub.nQuits, 1);
    boost::filesystem::remove(dir / "server.pem");
    boost::filesystem::remove(dir / "chain.crt");
}

TEST(RpcListener, InstalledInTheNodesSeam)
{
    CRpcServerFixture server;
    CRpcHandlersRestorer handlers;
    rpcMethodTable.SetHandlers({{"help", nullptr}, {"stop", nullptr}});
    InstallRpcServer();
    EXPECT_NE(rpcMethodTable.Find("help"), nullptr);
    EXPECT_NE(rpcMethodTable.Find("stop"), nullptr);
    // The node's start of the server, an idle kept-alive client, and the
    // node's close of the connections as its shutdown begins.
    StartRpcServer();
    ASSERT_TRUE(WaitFor([&] { return server.CanConnect(); }));
    CRawClient client(server.nPort);
    EXPECT_EQ(client.Ask(RpcHttpRequest(strHelpRequest, server.strUserPass)), std::make_pair(200, strHelpReply));
    EXPECT_TRUE(WaitFor([] { return runningThreadCounts[ROLE_RPC_HANDLERS] == 1; }));
    fShuttingDown = true;
    CloseRpcConnections();
    EXPECT_TRUE(WaitFor([] { return runningThreadCounts[ROLE_RPC_HANDLERS] == 0; }));
    EXPECT_TRUE(client.Ended());
    EXPECT_TRUE(WaitFor([&] { return !server.CanConnect() && runningThreadCounts[ROLE_RPC_LISTENER] == 0; }));
    // The listener is no longer counted while it waits for the connections
    // to go; the node's wait for its end comes before the process may exit.
    AwaitRpcServerEnd();
    fShuttingDown = false;
    SetRpcServerHooks(CRpcServerHooks());
}

// With no connection open, the listener sees the shutdown only at its next
// idle check; the shutdown's wait outlasts it, so the process cannot exit
// under the listener thread.
TEST(RpcListener, ShutdownWaitsForTheListenerThread)
{
    CRpcServerFixture server;
    CRpcHandlersRestorer handlers;
    InstallRpcServer();
    StartRpcServer();
    ASSERT_TRUE(WaitFor([&] { return server.CanConnect(); }));
    CLogTail log;
    fShuttingDown = true;
    CloseRpcConnections();
    AwaitRpcServerEnd();
    EXPECT_NE(log.Text().find("ThreadRPCServer exited\n"), std::string::npos);
    fShuttingDown = false;
    SetRpcServerHooks(CRpcServerHooks());
}
