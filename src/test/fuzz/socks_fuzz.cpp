// The SOCKS reply readers on arbitrary proxy replies, over a connected
// socket pair whose proxy end has sent the bytes and closed: each exchange
// succeeds exactly when the reply is well formed as the plain reading of the
// protocol here says, sends exactly the bytes that reading expects, closes
// the socket on failure, and on success leaves every byte after the reply
// unread in the socket.
#include "net/socks.h"
#include "test/fuzz/fuzz.h"

#include <sys/socket.h>

#include <string>

namespace {

// How many bytes of the reply a well-formed SOCKS 5 exchange reads (0: it
// fails), and whether the proxy gets the request after the greeting.
size_t PlainSocks5(const std::string& strReply, bool& fRequestSent)
{
    const auto at = [&](size_t i) { return static_cast<unsigned char>(strReply[i]); };
    fRequestSent = false;
    if (strReply.size() < 2 || at(0) != 5 || at(1) != 0)
        return 0;
    fRequestSent = true;
    if (strReply.size() < 6 || at(2) != 5 || at(3) != 0 || at(4) != 0)
        return 0;
    size_t nAddr;
    if (at(5) == 1)
        nAddr = 4;
    else if (at(5) == 4)
        nAddr = 16;
    else if (at(5) == 3 && strReply.size() > 6)
        nAddr = 1 + at(6);
    else
        return 0;
    const size_t nTotal = 6 + nAddr + 2;
    return strReply.size() >= nTotal ? nTotal : 0;
}

// All that arrives on the socket until the other end closes.
std::string ReadToEnd(SOCKET hSocket)
{
    std::string str;
    char buf[512];
    ssize_t n;
    while ((n = SocketRecv(hSocket, buf, sizeof(buf))) > 0)
        str.append(buf, static_cast<size_t>(n));
    return str;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    const bool fSocks4 = bytes.TakeByte() & 1;
    const std::string strDest(bytes.TakeByte() % 8, 'h');
    const uint16_t port = static_cast<uint16_t>(bytes.TakeByte() << 8 | bytes.TakeByte());
    const std::string strReply = bytes.TakeRestAsText();

    int fds[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    SOCKET hClient = fds[0];
    SOCKET hProxy = fds[1];
    FUZZ_CHECK(SendAllBytes(hProxy, strReply.data(), strReply.size(), 1000));
    shutdown(hProxy, SHUT_WR);

    size_t nConsumed;
    std::string strExpectSent;
    bool fOk;
    if (fSocks4) {
        const CService dest(CNetAddr("10.20.30.40"), port);
        fOk = Socks4Connect(dest, hClient, 1000);
        nConsumed = strReply.size() >= 8 && static_cast<unsigned char>(strReply[1]) == 0x5a ? 8 : 0;
        strExpectSent = std::string("\x04\x01", 2) + char(port >> 8) + char(port & 0xff) + "\x0a\x14\x1e\x28" +
                        std::string("user\0", 5);
    } else {
        fOk = Socks5Handshake(strDest, port, hClient, 1000);
        bool fRequestSent;
        nConsumed = PlainSocks5(strReply, fRequestSent);
        strExpectSent = std::string("\x05\x01\x00", 3);
        if (fRequestSent)
            strExpectSent += std::string("\x05\x01\x00\x03", 4) + char(strDest.size()) + strDest + char(port >> 8) +
                             char(port & 0xff);
    }
    FUZZ_CHECK(fOk == (nConsumed > 0));
    FUZZ_CHECK((hClient != INVALID_SOCKET) == fOk);
    if (fOk) {
        FUZZ_CHECK(ReadToEnd(hClient) == strReply.substr(nConsumed));
        CloseSocket(hClient);
    }
    FUZZ_CHECK(ReadToEnd(hProxy) == strExpectSent);
    CloseSocket(hProxy);
    return 0;
}
