/*
 * Sends one command to a running server and turns the reply into printed text and an exit code.
 * RunCommandLineClient loads the options first, because CallRpcServer takes the credentials,
 * address, port and TLS choice from them. CommandLineRPC then converts the words, makes the call
 * and sorts the outcome into result, server error or local failure. Connection and reply problems
 * travel as runtime errors up to CommandLineRPC, which prints them.
 */
#include "rpc/client.h"

#include "common/config.h"
#include "common/netparams.h"
#include "common/options.h"
#include "common/uisignals.h"
#include "rpc/connection.h"
#include "rpc/http.h"
#include "rpc/jsonrpc.h"
#include "rpc/paramconvert.h"
#include "support/log.h"
#include "support/util.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>

CJsonObject CallRpcServer(const std::string& strMethod, const CJsonArray& params)
{
    const std::string strUser = OptionString("-rpcuser", "");
    const std::string strPassword = OptionString("-rpcpassword", "");
    // One of the two is enough to go on; the call is refused when both are empty.
    if (strUser.empty() && strPassword.empty())
        throw std::runtime_error(FormatText(
            LocalizeText("You must set rpcpassword=<password> in the configuration file:\n%s\n"
                         "If the file does not exist, create it with owner-readable-only file permissions."),
            ConfigFilePath().string().c_str()));

    const bool fUseTls = OptionBool("-rpcssl", false);
    boost::asio::io_context ioContext;
    boost::asio::ssl::context context(boost::asio::ssl::context::sslv23);
    // In OpenSSL the sslv23 method negotiates the version in spite of its name; this floor is what
    // rules out anything older than TLS 1.2.
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    CTlsStream tlsStream(ioContext, context);
    CRpcIoStream stream(SSLIOStreamDevice(tlsStream, fUseTls));
    // The client chooses no network for the process: it only reads its table.
    const CNetworkParams& network = OptionBool("-testnet", false) ? TestNetParams() : MainNetParams();
    const std::string strPort = OptionString("-rpcport", NumberText(static_cast<int64_t>(network.nDefaultRpcPort)));
    if (!stream->Connect(OptionString("-rpcconnect", "127.0.0.1"), strPort))
        throw std::runtime_error("couldn't connect to server");

    const CHttpHeaders mapHeaders{{"Authorization", "Basic " + Base64Encode(strUser + ":" + strPassword)}};
    // The flush pushes the buffered request out. Without it the read below could wait for the
    // answer to a request that was not sent.
    stream << MakeHttpRequestText(MakeRpcRequest(strMethod, params, 1), mapHeaders) << std::flush;

    CHttpHeaders mapReplyHeaders;
    std::string strReply;
    const int nStatus = ReadHttpMessage(stream, mapReplyHeaders, strReply);
    if (nStatus == 401)
        throw std::runtime_error("incorrect rpcuser or rpcpassword (authorization failed)");
    // Replies with 400, 404 and 500 go on to the parser, since their body carries the JSON-RPC
    // error object.
    if (nStatus >= 400 && nStatus != 400 && nStatus != 404 && nStatus != 500)
        throw std::runtime_error(FormatText("server returned HTTP error %d", nStatus));
    if (strReply.empty())
        throw std::runtime_error("no response from server");

    CJsonValue valReply;
    if (!ReadJson(strReply, valReply))
        throw std::runtime_error("couldn't parse reply from server");
    const CJsonObject& reply = valReply.GetObj();
    if (reply.empty())
        throw std::runtime_error("expected reply to have result, error and id properties");
    return reply;
}

int ErrorExitCode(int64_t nCode)
{
    // Negated as unsigned, because negating the smallest int64_t as a signed value would overflow.
    // -32601 gives 32601, which the shell sees as 89 (32601 modulo 256).
    const uint64_t nMagnitude = nCode < 0 ? 0 - static_cast<uint64_t>(nCode) : static_cast<uint64_t>(nCode);
    const int nExit = int(std::min<uint64_t>(nMagnitude, INT_MAX));
    // The shell sees the exit code modulo 256: an error never reads as 0.
    return nExit % 256 == 0 ? 1 : nExit;
}

int CommandLineRPC(int argc, char* argv[])
{
    std::string strPrint;
    int nRet = 0;
    try {
        // The count and the pointer move together, so argv[1] becomes the command and argv + argc
        // stays the end. The loop stops at the first word that is no option, which leaves a later
        // "-1" as a parameter.
        while (argc > 1 && (argv[1][0] == '-' || argv[1][0] == '/')) {
            argc--;
            argv++;
        }
        if (argc < 2)
            throw std::runtime_error("too few parameters");
        const std::string strMethod = argv[1];
        const std::vector<std::string> vWords(argv + 2, argv + argc);
        const CJsonObject reply = CallRpcServer(strMethod, ConvertRpcParams(strMethod, vWords));

        const CJsonValue& result = FindJsonMember(reply, "result");
        const CJsonValue& error = FindJsonMember(reply, "error");
        // The error is tested first, so it wins over a result. When both are null nothing is
        // printed and the exit code is 0.
        if (!error.IsNull()) {
            strPrint = "error: " + WriteJson(error);
            nRet = ErrorExitCode(FindJsonMember(error.GetObj(), "code").GetInt());
        } else if (result.Type() == JSON_STR) {
            strPrint = result.GetStr();
        } else if (!result.IsNull()) {
            strPrint = WriteJsonPretty(result);
        }
    } catch (const std::runtime_error& e) {
        strPrint = std::string("error: ") + e.what();
        nRet = 87;
    } catch (const std::exception& e) {
        ReportExceptionAndRethrow(&e, "CommandLineRPC()");
    } catch (...) {
        ReportExceptionAndRethrow(nullptr, "CommandLineRPC()");
    }
    if (!strPrint.empty())
        fprintf(nRet == 0 ? stdout : stderr, "%s\n", strPrint.c_str());
    return nRet;
}

int RunCommandLineClient(int argc, char* argv[])
{
    ParseCommandLineOptions(argc, argv);
    std::string strError;
    if (!ReadConfigFileOptions(mapOptions, mapMultiOptions, strError)) {
        fprintf(stderr, "Error: %s\n", strError.c_str());
        return 1;
    }
    try {
        return CommandLineRPC(argc, argv);
    } catch (...) {
        return 1;  // already reported
    }
}
