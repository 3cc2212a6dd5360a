#include "rpc/listener.h"

#include "common/base58.h"
#include "common/config.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "crypto/random.h"
#include "net/threadcounts.h"
#include "node/rpcseam.h"
#include "rpc/commandtable.h"
#include "rpc/connection.h"
#include "rpc/connectionthread.h"
#include "rpc/http.h"
#include "rpc/rpcsettings.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "support/util.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/signals2/signal.hpp>

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// How often the listener looks for reads past the idle time-out.
const int64_t IDLE_CHECK_INTERVAL_MS = 1000;

// How long the shutdown waits for the listener thread to end once the
// connection threads are gone; the listener sees the shutdown at its next
// idle check at the latest.
const int64_t SERVER_END_WAIT_MS = 3000;

// Set while a listener thread runs, from its start to its last log line.
std::atomic<bool> fListenerThreadRunning(false);

// Counts the listener under ROLE_RPC_LISTENER for the holder's lifetime,
// or (CListenerWaiting) leaves it uncounted while it waits for events.
class CListenerBusy
{
public:
    CListenerBusy() { runningThreadCounts[ROLE_RPC_LISTENER]++; }
    ~CListenerBusy() { runningThreadCounts[ROLE_RPC_LISTENER]--; }
};
class CListenerWaiting
{
public:
    CListenerWaiting() { runningThreadCounts[ROLE_RPC_LISTENER]--; }
    ~CListenerWaiting() { runningThreadCounts[ROLE_RPC_LISTENER]++; }
};

// The io service and TLS context of one run of the server, shared with every
// connection made on them, which may outlive the run.
struct CServerContexts {
    asio::io_context ioContext;
    asio::ssl::context tlsContext{asio::ssl::context::sslv23};
    bool fUseTls = false;
};
typedef std::shared_ptr<CServerContexts> CServerContextsRef;

void StartRpcAccept(std::shared_ptr<tcp::acceptor> acceptor, CServerContextsRef contexts);

void HandleRpcAccept(std::shared_ptr<tcp::acceptor> acceptor, CServerContextsRef contexts,
                     std::unique_ptr<AcceptedConnectionImpl> conn, const boost::system::error_code& error)
{
    CListenerBusy busy;
    if (error == asio::error::operation_aborted)
        return;
    // The next accept first, whatever becomes of this one.
    if (acceptor->is_open())
        StartRpcAccept(acceptor, contexts);
    if (error)
        return;

    if (!IsRpcClientAllowed(conn->peer.address())) {
        // No handshake is spent on a refused TLS client.
        if (!contexts->fUseTls)
            conn->Stream() << MakeHttpReply(403, "", false) << std::flush;
        return;
    }
    // Connections that have not shown the credentials make room for a new
    // one, so that they cannot keep the owner out; authorized ones do not.
    if (CountRpcConnections() >= MAX_RPC_CONNECTIONS && !EndOldestUnauthorizedRpcConnection()) {
        LogRefusedRpcClient(FormatText("ThreadRPCServer: %u connections are open, refusing one from %s\n",
                                       unsigned(MAX_RPC_CONNECTIONS), conn->PeerAddressToString().c_str()));
        return;
    }
    // A reply goes out in one piece and waits for no acknowledgement.
    boost::system::error_code errorOption;
    conn->tlsStream.next_layer().set_option(tcp::no_delay(true), errorOption);
    conn->watch.Start(conn->tlsStream.lowest_layer().native_handle(), SteadyMillis());
    // The connection thread owns the connection from here.
    AcceptedConnectionImpl* pConn = conn.release();
    if (!NewThread([](void* p) { ServeRpcConnection(static_cast<AcceptedConnection*>(p)); }, pConn)) {
        WriteLog("Failed to create RPC server client thread\n");
        delete pConn;
    }
}

void StartRpcAccept(std::shared_ptr<tcp::acceptor> acceptor, CServerContextsRef contexts)
{
    auto conn = std::make_unique<AcceptedConnectionImpl>(contexts->ioContext, contexts->tlsContext,
                                                         contexts->fUseTls, contexts);
    tcp::socket& socket = conn->tlsStream.next_layer();
    tcp::endpoint& peer = conn->peer;
    acceptor->async_accept(socket, peer,
                           [acceptor, contexts, conn = std::move(conn)](const boost::system::error_code& error) mutable {
                               HandleRpcAccept(acceptor, contexts, std::move(conn), error);
                           });
}

const CRpcWatchLimits rpcWatchLimits = {RPC_IDLE_TIMEOUT_MS, RPC_WRITE_TIMEOUT_MS, RPC_HEADER_TIMEOUT_MS};

// Once the shutdown has begun: no read waits, no unauthorized connection
// stays, and a reply the client does not take is given up after a moment.
const CRpcWatchLimits rpcShutdownLimits = {0, RPC_SHUTDOWN_WRITE_TIMEOUT_MS, 0};
const int64_t SHUTDOWN_CHECK_INTERVAL_MS = 100;

// Every second, ends the reads, writes and connections past their limits.
// The check ends with the shutdown: a check already due when the timer is
// cancelled still runs, without an error, and must not start another, or
// the shutdown's last run of the io service would never end.
void StartIdleCheck(asio::steady_timer& timer)
{
    timer.expires_after(std::chrono::milliseconds(IDLE_CHECK_INTERVAL_MS));
    timer.async_wait([&timer](const boost::system::error_code& error) {
        if (error || fShuttingDown)
            return;
        CListenerBusy busy;
        EndStalledRpcIo(SteadyMillis(), rpcWatchLimits);
        StartIdleCheck(timer);
    });
}

// Shows the error, asks for the node to stop, which then ends as a node
// that did not start.
void FailRpcSetup(const std::string& strMessage, int nStyle = MSG_ERROR)
{
    NoteRpcServerFailed();
    uiSignals.ShowMessage(strMessage, LocalizeText("Error"), nStyle);
    RequestShutdown();
}

// The advice shown when no usable password is configured.
void RefuseWithoutPassword()
{
    unsigned char rand_pwd[32];
    GetRandomBytes(rand_pwd, sizeof(rand_pwd));
    const std::string strPassword = EncodeBase58(rand_pwd, rand_pwd + sizeof(rand_pwd));

    std::string strWhat = "To use Zederavud";
    if (mapOptions.count("-server"))
        strWhat = FormatText(LocalizeText("To use the %s option"), "\"-server\"");
    else if (mapOptions.count("-daemon"))
        strWhat = FormatText(LocalizeText("To use the %s option"), "\"-daemon\"");
    const std::string strMessage = FormatText(
        LocalizeText("%s, you must set a rpcpassword in the configuration file:\n"
                     " %s\n"
                     "It is recommended you use the following random password:\n"
                     "rpcuser=Zidezerezor\n"
                     "rpcpassword=%s\n"
                     "(you do not need to remember this password)\n"
                     "The username and password MUST NOT be the same.\n"
                     "If the file does not exist, create it with owner-readable-only file permissions.\n"
                     "It is also recommended to set alertnotify so you are notified of problems;\n"
                     "for example: alertnotify=echo %%s | mail -s \"Quorvella Alert\" admin@example.com\n"),
        strWhat.c_str(), ConfigFilePath().string().c_str(), strPassword.c_str());
    // The suggested password is shown once and kept nowhere, the log included.
    FailRpcSetup(strMessage, MSG_ERROR | MSG_SECRET);
}

// Warnings about passwords others may read: sent in clear to other hosts, or
// kept in a configuration file others can read.
void WarnAboutExposedPassword(bool fUseTls)
{
    if (mapOptions.count("-rpcallowip") && !fUseTls)
        WriteLog("Warning: \"-rpcallowip\" admits other hosts without \"-rpcssl\": the RPC password "
                 "crosses the network in clear text\n");
    struct stat st;
    const std::string strConfig = ConfigFilePath().string();
    if (stat(strConfig.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)))
        WriteLog("Warning: the configuration file %s, which holds the RPC password, is readable by "
                 "other users\n", strConfig.c_str());
}

// The file's path: a relative one inside the network's data directory.
std::string TlsFilePath(const std::string& strOption, const std::string& strDefault)
{
    boost::filesystem::path path(OptionString(strOption, strDefault));
    if (!path.is_absolute())
        path = DataDirectory(true) / path;
    return path.string();
}

void SetUpTlsContext(asio::ssl::context& context)
{
    const std::string strCertificate = TlsFilePath("-rpcsslcertificatechainfile", "server.cert");
    if (boost::filesystem::exists(strCertificate))
        context.use_certificate_chain_file(strCertificate);
    else
        WriteLog("ThreadRPCServer ERROR: missing server certificate file %s\n", strCertificate.c_str());
    const std::string strKey = TlsFilePath("-rpcsslprivatekeyfile", "server.pem");
    if (boost::filesystem::exists(strKey))
        context.use_private_key_file(strKey, asio::ssl::context::pem);
    else
        WriteLog("ThreadRPCServer ERROR: missing server private key file %s\n", strKey.c_str());
    // A list the library refuses is ignored.
    const std::string strCiphers = OptionString("-rpcsslciphers", DEFAULT_RPC_SSL_CIPHERS);
    SSL_CTX_set_cipher_list(context.native_handle(), strCiphers.c_str());
}

// Opens, binds and listens on the endpoint, starts accepting and ties the
// acceptor's close to the stop signal. Throws the system error of a failed
// step; vSetupError receives a failure of the IPv6-only setting.
void Listen(CServerContextsRef contexts, const tcp::endpoint& endpoint, bool fV6Only,
            boost::signals2::signal<void()>& rpcStopRequests, boost::system::error_code* pV6OnlyError)
{
    auto acceptor = std::make_shared<tcp::acceptor>(contexts->ioContext);
    acceptor->open(endpoint.protocol());
    acceptor->set_option(tcp::acceptor::reuse_address(true));
    if (pV6OnlyError)
        acceptor->set_option(asio::ip::v6_only(fV6Only), *pV6OnlyError);
    acceptor->bind(endpoint);
    acceptor->listen(asio::socket_base::max_listen_connections);
    StartRpcAccept(acceptor, contexts);
    std::weak_ptr<tcp::acceptor> weak = acceptor;
    rpcStopRequests.connect([weak] {
        if (auto a = weak.lock()) {
            boost::system::error_code error;
            a->close(error);
        }
    });
}

}  // namespace

bool IsRpcClientAllowed(const asio::ip::address& addressIn)
{
    asio::ip::address address = addressIn;
    if (address.is_v6()) {
        const asio::ip::address_v6 v6 = address.to_v6();
        const asio::ip::address_v6::bytes_type b = v6.to_bytes();
        bool fCompatible = true;
        for (int i = 0; i < 12; i++)
            fCompatible = fCompatible && b[i] == 0;
        const bool fLowest = b[12] == 0 && b[13] == 0 && b[14] == 0 && b[15] <= 1;
        if (v6.is_v4_mapped() || (fCompatible && !fLowest))
            address = asio::ip::address_v4({b[12], b[13], b[14], b[15]});
    }
    if (address.is_v4() && address.to_v4().to_bytes()[0] == 127)
        return true;
    if (address.is_v6() && address.to_v6() == asio::ip::address_v6::loopback())
        return true;
    const std::string strAddress = address.to_string();
    auto it = mapMultiOptions.find("-rpcallowip");
    if (it == mapMultiOptions.end())
        return false;
    for (const std::string& strPattern : it->second) {
        if (MatchWildcard(strAddress, strPattern))
            return true;
    }
    return false;
}

void ThreadRPCServerBody()
{
    WriteLog("ThreadRPCServer started\n");
    rpcUserColonPassword = OptionString("-rpcuser", "") + ":" + OptionString("-rpcpassword", "");
    if (OptionString("-rpcpassword", "").empty() || OptionString("-rpcuser", "") == OptionString("-rpcpassword", "")) {
        RefuseWithoutPassword();
        return;
    }

    auto contexts = std::make_shared<CServerContexts>();
    contexts->fUseTls = OptionBool("-rpcssl", false);
    WarnAboutExposedPassword(contexts->fUseTls);
    SSL_CTX_set_min_proto_version(contexts->tlsContext.native_handle(), TLS1_2_VERSION);
    if (contexts->fUseTls)
        SetUpTlsContext(contexts->tlsContext);

    const bool fLoopbackOnly = mapOptions.count("-rpcallowip") == 0;
    const unsigned short nPort =
        (unsigned short)(OptionInt64("-rpcport", NetParams().nDefaultRpcPort) & 0xffff);
    boost::signals2::signal<void()> rpcStopRequests;
    std::string strError;
    bool fListening = false;
    boost::system::error_code v6OnlyError;
    try {
        Listen(contexts,
               tcp::endpoint(fLoopbackOnly ? asio::ip::address(asio::ip::address_v6::loopback())
                                           : asio::ip::address(asio::ip::address_v6::any()),
                             nPort),
               fLoopbackOnly, rpcStopRequests, &v6OnlyError);
        fListening = true;
    } catch (const boost::system::system_error& e) {
        strError = FormatText(LocalizeText("An error occurred while setting up the RPC port %u for "
                                           "listening on IPv6, falling back to IPv4: %s"),
                              unsigned(nPort), e.what());
    }
    if (!fListening || fLoopbackOnly || v6OnlyError) {
        try {
            Listen(contexts,
                   tcp::endpoint(fLoopbackOnly ? asio::ip::address(asio::ip::address_v4::loopback())
                                               : asio::ip::address(asio::ip::address_v4::any()),
                                 nPort),
                   false, rpcStopRequests, nullptr);
            fListening = true;
        } catch (const boost::system::system_error& e) {
            strError = FormatText(LocalizeText("An error occurred while setting up the RPC port %u for "
                                               "listening on IPv4: %s"),
                                  unsigned(nPort), e.what());
        }
    }
    if (!fListening) {
        FailRpcSetup(strError);
        return;
    }

    asio::io_context& ioContext = contexts->ioContext;
    asio::steady_timer idleCheck(ioContext);
    StartIdleCheck(idleCheck);
    {
        CListenerWaiting waiting;
        while (!fShuttingDown)
            ioContext.run_one();
    }
    rpcStopRequests();
    // The closed acceptors' pending accepts end now, and their connections
    // with them.
    idleCheck.cancel();
    ioContext.restart();
    ioContext.run();
    // The connection threads answer the requests in progress and end; one
    // whose client leaves its reply unread is ended here, so that it does
    // not hold the node's stop up.
    CListenerWaiting waiting;
    while (CountRpcConnections() > 0) {
        EndStalledRpcIo(SteadyMillis(), rpcShutdownLimits);
        SleepMs(SHUTDOWN_CHECK_INTERVAL_MS);
    }
}

void ThreadRPCServer(void* parg)
{
    (void)parg;
    NameThread("Quorvella-rpclist");
    runningThreadCounts[ROLE_RPC_LISTENER]++;
    std::string strFailure;
    try {
        ThreadRPCServerBody();
    } catch (const std::exception& e) {
        ReportException(&e, "ThreadRPCServer()");
        strFailure = e.what();
    } catch (...) {
        ReportException(nullptr, "ThreadRPCServer()");
        strFailure = "unknown exception";
    }
    runningThreadCounts[ROLE_RPC_LISTENER]--;
    if (!strFailure.empty()) {
        // Without a server the node cannot be driven: it stops, as when the
        // port cannot be opened.
        FailRpcSetup(FormatText(LocalizeText("The RPC server could not start: %s"), strFailure.c_str()));
    } else {
        WriteLog("ThreadRPCServer exited\n");
    }
    fListenerThreadRunning = false;
}

void InstallRpcServer()
{
    RegisterRpcCommands();
    CRpcServerHooks hooks;
    hooks.LoadSettings = LoadRpcSettingsFromOptions;
    hooks.StartServer = [] {
        fListenerThreadRunning = true;
        if (!NewThread(ThreadRPCServer, nullptr)) {
            fListenerThreadRunning = false;
            WriteLog("Failed to create the RPC listener thread\n");
        }
    };
    hooks.CloseConnections = EndAllRpcReads;
    hooks.AwaitServerEnd = [] {
        for (int64_t n = 0; fListenerThreadRunning && n < SERVER_END_WAIT_MS; n += 10)
            SleepMs(10);
    };
    SetRpcServerHooks(hooks);
}
