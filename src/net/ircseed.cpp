/*
 * Runs one long-lived loop that finds peers in an IRC channel. Each round connects, waits out the
 * greeting, registers a nickname, asks the server for the address it sees, joins the channel and
 * hands the lines to TakeChannelLine until reading fails. The steps share one socket and read it
 * through IrcReceiveLine, so a line that one step passes over is gone for the next. Two wait
 * lengths and a count of nickname collisions carry over from round to round.
 */
#include "net/ircseed.h"

#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "crypto/random.h"
#include "net/ircaddress.h"
#include "net/linereader.h"
#include "net/localaddress.h"
#include "net/netconnect.h"
#include "net/netresolve.h"
#include "net/netsettings.h"
#include "net/netthreads.h"
#include "net/peeraddresstable.h"
#include "net/protocol.h"
#include "net/threadbodies.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/util.h"

#include <vector>

CIrcServerEndpoint ircServerEndpoint = {"", "", 6667};

namespace {

// The longest a line may take to go out.
constexpr int64_t IRC_SEND_TIMEOUT_MS = 60000;
// Lines longer than this are not looked at for names.
constexpr size_t MAX_NAME_LINE_LENGTH = 900;
// Nickname collisions in a row after which a random nickname is taken.
constexpr int MAX_NAME_RETRIES = 3;
// How far back the time of an address from the channel is moved.
constexpr int64_t IRC_ADDRESS_TIME_PENALTY = 51 * 60;
// A connection that lasted longer than this shrinks the waits.
constexpr int64_t LONG_CONNECTION_SECONDS = 1200;

std::vector<std::string> Words(const std::string& strLine)
{
    std::vector<std::string> vWords;
    SplitOnChar(strLine, ' ', vWords);
    return vWords;
}

CService IrcServerService()
{
    const CIrcServerEndpoint& endpoint = ircServerEndpoint;
    CService addr;
    if (!endpoint.strHost.empty() && ResolveService(endpoint.strHost, addr, endpoint.port, true) &&
        addr.IsValid())
        return addr;
    // Emptied so that nothing of a failed or invalid lookup is left when the numeric address is
    // parsed.
    addr = CService();
    (void)ParseNumericService(endpoint.strAddress, addr, endpoint.port);
    return addr;
}

// The nickname of the address the node advertises to the server; empty
// when that is not an IPv4 address.
std::string AdvertisedName(const CService& addrServer)
{
    return EncodeIrcAddress(GetLocalAddressFor(&addrServer));
}

// The leading "x" sets the name apart from address nicknames: TakeChannelLine goes on only with
// names that start with "u".
std::string RandomName()
{
    return FormatText("x%llu", static_cast<unsigned long long>(RandomBelow(1000000000)));
}

// The nickname that a channel line names: the eighth word of a WHO reply,
// or the sender of a JOIN; empty for any other line.
std::string NameFromChannelLine(const std::string& strLine)
{
    if (strLine.empty() || strLine.size() > MAX_NAME_LINE_LENGTH || strLine[0] != ':')
        return "";
    const std::vector<std::string> vWords = Words(strLine);
    if (vWords.size() < 2)
        return "";
    // In ":server 352 me #chan user host server nick H :0 name" the words count from 0, so the
    // member's nickname is word 7.
    if (vWords[1] == "352" && vWords.size() >= 8) {
        WriteLog("IRC got who\n");
        return vWords[7];
    }
    if (vWords[1] == "JOIN" && vWords[0].size() > 1) {
        WriteLog("IRC got join\n");
        const std::string strName = vWords[0].substr(1);
        // ":uAbc!user@host JOIN :#chan" gives "uAbc". Without a "!" the find yields npos and
        // substr keeps the whole sender.
        return strName.substr(0, strName.find('!'));
    }
    return "";
}

void TakeChannelLine(const std::string& strLine, const CService& addrServer)
{
    const std::string strName = NameFromChannelLine(strLine);
    if (strName.empty() || strName[0] != 'u')
        return;
    CService service;
    if (!DecodeIrcAddress(strName, service)) {
        WriteLog("IRC decode failed\n");
        return;
    }
    // A nickname carries no time, so the address is stamped with the present network time, which
    // the penalty passed to Add then sets back by 51 minutes.
    CPeerAddress addr(service);
    addr.nTime = static_cast<uint32_t>(NetworkTime());
    if (peerAddressTable.Add(addr, addrServer, IRC_ADDRESS_TIME_PENALTY))
        WriteLog("IRC got new address: %s\n", addr.ToString().c_str());
}

}  // namespace

void (*pfnIrcSleepMs)(int nMilliseconds) = SleepMs;

bool IrcSend(SOCKET hSocket, const std::string& strLine)
{
    if (strLine.compare(0, 4, "PONG") != 0)
        WriteLog("IRC SENDING: %s\n", strLine.c_str());
    return SendAllBytes(hSocket, strLine.data(), strLine.size(), IRC_SEND_TIMEOUT_MS);
}

bool IrcReceiveLine(SOCKET hSocket, std::string& strLine)
{
    for (;;) {
        if (!ReceiveLine(hSocket, strLine, IRC_READ_TIMEOUT_MS) || fShuttingDown)
            return false;
        // Every turn calls ReceiveLine with a fresh time-out, so a server that sends nothing but
        // PINGs still keeps the connection alive.
        if (strLine.compare(0, 5, "PING ") != 0 && strLine != "PING")
            return true;
        std::string strPong = strLine;
        // Changing one letter keeps the server's token: "PING :abc" goes back as "PONG :abc".
        strPong[1] = 'O';
        (void)IrcSend(hSocket, strPong + "\r");
    }
}

int IrcReceiveUntil(SOCKET hSocket, const char* psz1, const char* psz2, const char* psz3, const char* psz4)
{
    const char* const texts[] = {psz1, psz2, psz3, psz4};
    std::string strLine;
    while (IrcReceiveLine(hSocket, strLine)) {
        WriteLog("IRC %s\n", strLine.c_str());
        // The texts match anywhere in the line and the lowest number wins: a line holding both the
        // first and the second text returns 1.
        for (int i = 0; i < 4; i++)
            if (texts[i] != nullptr && strLine.find(texts[i]) != std::string::npos)
                return i + 1;
    }
    return 0;
}

bool IrcWaitForReplyCode(SOCKET hSocket, const std::string& strCode, std::string& strLine)
{
    strLine.clear();
    while (IrcReceiveLine(hSocket, strLine)) {
        // The code is compared as a whole word, so "302" inside a nickname or message text does
        // not match. Lines read before the reply are dropped.
        const std::vector<std::string> vWords = Words(strLine);
        if (vWords.size() >= 2 && vWords[1] == strCode) {
            WriteLog("IRC %s\n", strLine.c_str());
            return true;
        }
    }
    return false;
}

bool GetIPFromIRC(SOCKET hSocket, const std::string& strMyName, CNetAddr& ipRet)
{
    if (!IrcSend(hSocket, "USERHOST " + strMyName + "\r"))
        return false;
    std::string strLine;
    if (!IrcWaitForReplyCode(hSocket, "302", strLine))
        return false;
    const std::vector<std::string> vWords = Words(strLine);
    if (vWords.size() < 4)
        return false;
    const std::string& strUserHost = vWords[3];
    const size_t nAt = strUserHost.rfind('@');
    if (nAt == std::string::npos)
        return false;
    const std::string strHost = strUserHost.substr(nAt + 1);
    WriteLog("GetIPFromIRC() got userhost %s\n", strHost.c_str());
    // Numeric only: a name from the server is not looked up.
    std::vector<CNetAddr> vAddr;
    if (!ParseNumericHost(strHost, vAddr, 1) || !vAddr[0].IsValid())
        return false;
    ipRet = vAddr[0];
    return true;
}

bool IrcWait(int nSeconds)
{
    if (fShuttingDown)
        return false;
    WriteLog("IRC waiting %d seconds to reconnect\n", nSeconds);
    // Sleeping in one-second steps lets shutdown cut even a wait of many minutes short after about
    // a second.
    for (int i = 0; i < nSeconds; i++) {
        pfnIrcSleepMs(1000);
        if (fShuttingDown)
            return false;
    }
    return true;
}

void ThreadIRCSeedBody()
{
    if (IsNetworkLimited(NET_IPV4) || (mapOptions.count("-connect") && listeningDisabled) ||
        !NetSettings().fIrc)
        return;
    WriteLog("ThreadIRCSeed started\n");

    // Both waits grow by a tenth plus 60 seconds before each use, in whole numbers: 10 becomes 71,
    // then 138. The error wait serves failed connections and registrations, the retry wait
    // connections that reached the channel.
    int nErrorWait = 10;
    int nRetryWait = 10;
    int nNameRetry = 0;
    // After a failed connection or registration: false when the wait was
    // cut by shutdown.
    const auto waitAfterError = [&nErrorWait] {
        nErrorWait = nErrorWait * 11 / 10 + 60;
        return IrcWait(nErrorWait);
    };
    while (!fShuttingDown) {
        const CService addrConnect = IrcServerService();
        SOCKET hSocket;
        if (!ConnectToService(addrConnect, hSocket, connectTimeoutMs)) {
            WriteLog("IRC connect failed\n");
            if (!waitAfterError())
                return;
            continue;
        }
        // Registration starts only after the server has told how its lookup of our host name
        // ended; any of the four texts will do. A result of 0 means the connection failed or
        // shutdown began.
        if (!IrcReceiveUntil(hSocket, "Found your hostname", "using your IP address instead",
                             "Couldn't look up your hostname", "ignoring hostname")) {
            CloseSocket(hSocket);
            if (!waitAfterError())
                return;
            continue;
        }

        const CNetAddr addrPartner("1.2.3.4");
        CService addrLocal;
        std::string strMyName;
        // The address found here only shows that one is recorded; the name itself comes from
        // AdvertisedName, chosen for the server. Without this check GetLocalAddressFor could hand
        // over its all-zero fallback. After three collisions in a row the random name takes over.
        if (!listeningDisabled && FindBestLocalAddress(addrLocal, &addrPartner) && nNameRetry < MAX_NAME_RETRIES)
            strMyName = AdvertisedName(addrConnect);
        if (strMyName.empty())
            strMyName = RandomName();
        (void)IrcSend(hSocket, "NICK " + strMyName + "\r");
        (void)IrcSend(hSocket, "USER " + strMyName + " 8 * : " + strMyName + "\r");

        // 004 belongs to the server's welcome and shows that the nickname was accepted; 433 says
        // that it is in use.
        const int nRet = IrcReceiveUntil(hSocket, " 004 ", " 433 ");
        if (nRet != 1) {
            CloseSocket(hSocket);
            if (nRet == 2) {
                WriteLog("IRC name already in use\n");
                nNameRetry++;
                // A collision waits a fixed 10 seconds and leaves nErrorWait as it is, since the
                // server itself was reached.
                if (!IrcWait(10))
                    return;
                continue;
            }
            if (!waitAfterError())
                return;
            continue;
        }
        pfnIrcSleepMs(500);

        CNetAddr addrFromIrc;
        // Asked before joining, because TakeChannelLine learns names from JOIN lines and WHO
        // replies and ignores a later NICK change. Renaming first lets the other members see the
        // new address when we join.
        if (GetIPFromIRC(hSocket, strMyName, addrFromIrc)) {
            WriteLog("GetIPFromIRC() returned %s\n", addrFromIrc.ToString().c_str());
            if (!listeningDisabled && addrFromIrc.IsPubliclyRoutable()) {
                (void)AddLocal(addrFromIrc, SCORE_IRC);  // an unroutable answer is not kept
                strMyName = AdvertisedName(addrConnect);
                // An empty name means that the best address is not IPv4; the nickname registered
                // above then stays in use.
                if (!strMyName.empty())
                    (void)IrcSend(hSocket, "NICK " + strMyName + "\r");
            }
        }

        // WHO lists the members already present, while those who come later show up through their
        // JOIN lines.
        const std::string strChannel = NetParams().pszIrcChannel;
        (void)IrcSend(hSocket, "JOIN " + strChannel + "\r");
        (void)IrcSend(hSocket, "WHO " + strChannel + "\r");
        const int64_t nStart = CurrentTime();

        std::string strLine;
        // The thread spends the life of the connection here, until the server closes it, stays
        // silent too long or shutdown begins.
        while (!fShuttingDown && IrcReceiveLine(hSocket, strLine))
            TakeChannelLine(strLine, addrConnect);
        CloseSocket(hSocket);

        // After a long connection a retry wait of 71 shrinks to 23 and then grows to 85, where a
        // short one would have taken it to 138.
        if (CurrentTime() - nStart > LONG_CONNECTION_SECONDS) {
            nErrorWait /= 3;
            nRetryWait /= 3;
        }
        nRetryWait = nRetryWait * 11 / 10 + 60;
        if (!IrcWait(nRetryWait))
            return;
        // Reset only after a round that reached the channel, so the next one tries the address
        // nickname again.
        nNameRetry = 0;
    }
}

void ThreadIRCSeed(void*)
{
    RunNetworkThread({"Quorvella-ircseed", -1, "ThreadIRCSeed()", "ThreadIRCSeed exited\n"}, ThreadIRCSeedBody);
}
