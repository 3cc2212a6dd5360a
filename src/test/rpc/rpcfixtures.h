// What the RPC tests share: restoring the globals they touch, a connection
// over strings for the connection thread, a free loopback port, and an
// in-process RPC server on it.
#ifndef QUORVELLA_TEST_RPC_RPCFIXTURES_H
#define QUORVELLA_TEST_RPC_RPCFIXTURES_H

#include "common/options.h"
#include "common/shutdown.h"
#include "net/threadcounts.h"
#include "node/startupsteps.h"
#include "rpc/commandtable.h"
#include "rpc/connection.h"
#include "rpc/http.h"
#include "rpc/listener.h"
#include "rpc/rpcsettings.h"
#include "support/threads.h"
#include "support/util.h"
#include "test/testlog.h"

#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Reads every layer's typed settings from the options, as the start-up
// does once they are set.
inline void LoadSettingsFromOptions()
{
    LoadRunTimeSettings();
    LoadRpcSettingsFromOptions();
}

// Puts the option maps back as they were, and the settings read from them.
class COptionsRestorer
{
public:
    COptionsRestorer() : mapSaved(mapOptions), mapMultiSaved(mapMultiOptions) {}
    ~COptionsRestorer()
    {
        mapOptions = mapSaved;
        mapMultiOptions = mapMultiSaved;
        LoadSettingsFromOptions();
    }

private:
    std::map<std::string, std::string> mapSaved;
    std::map<std::string, std::vector<std::string>> mapMultiSaved;
};

// Puts the node table's handlers back as they were.
class CRpcHandlersRestorer
{
public:
    CRpcHandlersRestorer() : vSaved(rpcMethodTable.Handlers()) {}
    ~CRpcHandlersRestorer() { rpcMethodTable.SetHandlers(vSaved); }

private:
    std::vector<CRpcNamedHandler> vSaved;
};

// What the node's table gives for the command: the result's compact text,
// or "error " and the error object's.
inline std::string RpcResultText(const std::string& strName, const CJsonArray& params = {})
{
    try {
        return WriteJson(rpcMethodTable.Execute(strName, params));
    } catch (const CJsonValue& objError) {
        return "error " + WriteJson(objError);
    }
}

// The result of the command, which must succeed.
inline CJsonValue RpcResult(const std::string& strName, const CJsonArray& params = {})
{
    try {
        return rpcMethodTable.Execute(strName, params);
    } catch (const CJsonValue& objError) {
        ADD_FAILURE() << strName << ": " << WriteJson(objError);
        return CJsonValue();
    }
}

// A connection whose input is a given text and whose output is kept; the
// connection thread deletes it, so what it wrote stays in a shared place.
struct CStringConnectionRecord {
    std::string strWritten;
    bool fClosed = false;
    bool fDeleted = false;
};

class CStringConnection : public AcceptedConnection
{
public:
    CStringConnection(const std::string& strInput, std::shared_ptr<CStringConnectionRecord> recordIn)
        : buffer(strInput, recordIn), stream(&buffer), record(recordIn)
    {
    }
    ~CStringConnection() override { record->fDeleted = true; }
    std::iostream& Stream() override { return stream; }
    std::string PeerAddressToString() override { return "10.1.2.3"; }
    void Close() override { record->fClosed = true; }

private:
    class CBuffer : public std::streambuf
    {
    public:
        CBuffer(const std::string& strInputIn, std::shared_ptr<CStringConnectionRecord> recordIn)
            : strInput(strInputIn), record(recordIn)
        {
            setg(&strInput[0], &strInput[0], &strInput[0] + strInput.size());
        }

    protected:
        int_type overflow(int_type c) override
        {
            if (c != traits_type::eof())
                record->strWritten += char(c);
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            record->strWritten.append(s, size_t(n));
            return n;
        }

    private:
        std::string strInput;
        std::shared_ptr<CStringConnectionRecord> record;
    };
    CBuffer buffer;
    std::iostream stream;
    std::shared_ptr<CStringConnectionRecord> record;
};

// A loopback TCP port free now and reserved for this test process. It lies
// outside the kernel's ephemeral range, where any outgoing connection on the
// machine could take it before the server binds, and a lock file (the one the
// end-to-end framework takes too) holds it until the process ends.
inline unsigned short FreeLoopbackPort()
{
    int nLow = 32768, nHigh = 60999;
    if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); !(range >> nLow >> nHigh)) {
        nLow = 32768;
        nHigh = 60999;
    }
    std::vector<unsigned short> vCandidates;
    for (int n = 10000; n < 65536; ++n)
        if (n < nLow || n > nHigh)
            vCandidates.push_back((unsigned short)n);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvella-test-ports";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    const size_t nStart = std::random_device()() % vCandidates.size();
    for (size_t i = 0; i < vCandidates.size(); ++i) {
        const unsigned short nPort = vCandidates[(nStart + i) % vCandidates.size()];
        const int fd = open((dir / std::to_string(nPort)).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            boost::asio::io_context ioContext;
            boost::asio::ip::tcp::acceptor acceptor(ioContext);
            boost::system::error_code error;
            acceptor.open(boost::asio::ip::tcp::v4(), error);
            if (!error)
                acceptor.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), nPort), error);
            if (!error)
                return nPort;  // the descriptor stays open: the lock lasts as long as the process
        }
        close(fd);
    }
    ADD_FAILURE() << "no free loopback port outside the ephemeral range";
    return 0;
}

// An HTTP request of the body with the credentials, and extra header lines.
inline std::string RpcHttpRequest(const std::string& strBody, const std::string& strUserPass,
                                  const std::string& strExtraHeaders = "", const std::string& strVersion = "HTTP/1.1")
{
    return "POST / " + strVersion + "\r\nAuthorization: Basic " + Base64Encode(strUserPass) + "\r\n" +
           strExtraHeaders + "Content-Length: " + NumberText(strBody.size()) + "\r\n\r\n" + strBody;
}

// Waits up to 30 s, in 10 ms steps, for the condition.
template <typename F>
bool WaitFor(F condition)
{
    for (int i = 0; i < 3000; i++) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The RPC server on a free loopback port with the credentials "user" and
// "pass12345678901234567890" (more than 20 characters) and the handlers of
// the node table, started on its thread like the node starts it and stopped
// like the shutdown stops it. Other options may be set before Start.
class CRpcServerFixture
{
public:
    CRpcServerFixture()
    {
        nPort = FreeLoopbackPort();
        mapOptions["-rpcuser"] = "user";
        mapOptions["-rpcpassword"] = "pass12345678901234567890";
        mapOptions["-rpcport"] = NumberText(nPort);
        RegisterRpcCommands();
    }
    ~CRpcServerFixture() { Stop(); }

    // Starts the listener and waits until it accepts connections.
    void Start()
    {
        CLogTail tail;
        listener = std::thread(ThreadRPCServer, nullptr);
        fStarted = true;
        ASSERT_TRUE(WaitFor([&] { return CanConnect(); })) << tail.Text();
    }

    // The shutdown's way: the flag, every waiting read ended; then waits for
    // the listener and every connection thread to end. The listener thread
    // is joined, so that a run still ending cannot close the connections of
    // the next one, nor hold its contexts past the end of the process.
    void Stop()
    {
        if (!fStarted)
            return;
        fStarted = false;
        fShuttingDown = true;
        EndAllRpcReads();
        EXPECT_TRUE(WaitFor([&] { return !CanConnect(); }));
        EXPECT_TRUE(WaitFor([] {
            return runningThreadCounts[ROLE_RPC_LISTENER] == 0 && runningThreadCounts[ROLE_RPC_HANDLERS] == 0 &&
                   CountRpcConnections() == 0;
        }));
        listener.join();
        fShuttingDown = false;
    }

    bool CanConnect() const
    {
        boost::asio::io_context ioContext;
        boost::asio::ip::tcp::socket socket(ioContext);
        boost::system::error_code error;
        socket.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), nPort), error);
        return !error;
    }

    unsigned short nPort;
    const std::string strUserPass = "user:pass12345678901234567890";

private:
    COptionsRestorer options;
    CRpcHandlersRestorer handlers;
    bool fStarted = false;
    std::thread listener;
};

#endif  // QUORVELLA_TEST_RPC_RPCFIXTURES_H
