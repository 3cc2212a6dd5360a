/*
 * Plays a scripted proxy on loopback against the SOCKS 5 and SOCKS 4 client exchanges and checks
 * what a caller can see: the result, the socket variable, the exact log text and the bytes that
 * reached the proxy. In the tables a row holds the proxy's whole answer in hex, given without
 * regard to what the client sends, and whether the proxy then closes or stays silent. The expected
 * log line also picks the expected result: a line starting with 'S' means success, anything else
 * failure. A successful exchange must leave the socket open with the bytes after the reply still
 * unread, and a failed one must leave INVALID_SOCKET behind.
 */
#include "net/socks.h"

#include "net/netconnect.h"
#include "support/util.h"
#include "test/net/loopback.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// The string is built from a range, not a C string, so the many zero bytes in the scripts stay in
// it.
std::string Bytes(const std::string& strHex)
{
    const std::vector<unsigned char> v = HexToBytes(strHex);
    return std::string(v.begin(), v.end());
}

std::string Hex(const std::string& str)
{
    return BytesToHex(str.begin(), str.end());
}

// A connection to the scripted proxy.
SOCKET ConnectTo(const CScriptedPeer& proxy)
{
    SOCKET hSocket = INVALID_SOCKET;
    // An ASSERT can't be used in a function that returns a value, so a failed connection is
    // recorded here and the test carries on.
    EXPECT_TRUE(OpenServiceSocketDirect(proxy.Service(), hSocket, 10000));
    return hSocket;
}

// Version 5, one method offered, method 0 (no authentication).
const std::string strGreeting = "050100";
// "peer.example", port 80, by name.
const std::string strRequest = "050100030c" + Hex("peer.example") + "0050";

}  // namespace

TEST(Socks, Socks5Replies)
{
    // A full reply is the method choice "0500", then version, result, a zero byte and address
    // type, then the address and port. Type 01 is followed by 4 address bytes, 04 by 16 (hence 32
    // hex digits), and 03 by a length byte and that many characters, where a length of 0 is
    // accepted too. The port "1f90" is 8080.
    struct Case {
        std::string strReplyHex;
        bool fCloseAfter;  // false: the proxy then says nothing more
        const char* pszLog;  // the result's line: "SOCKS5 connected ..." or the error
        // Just the greeting where the exchange ends at the method choice; once "0500" has arrived,
        // the request has gone out as well.
        std::string strSentHex;
    } cases[] = {
        {"0500" "05000001" "01020304" "1f90", true, "SOCKS5 connected peer.example\n", strGreeting + strRequest},
        {"0500" "05000004" + std::string(32, 'a') + "1f90", true, "SOCKS5 connected peer.example\n",
         strGreeting + strRequest},
        {"0500" "05000003" "03" + Hex("abc") + "1f90", true, "SOCKS5 connected peer.example\n",
         strGreeting + strRequest},
        {"0500" "05000003" "00" "1f90", true, "SOCKS5 connected peer.example\n", strGreeting + strRequest},
        {"0500" "05010001" "01020304" "1f90", true, "ERROR: Proxy error: general failure\n", strGreeting + strRequest},
        {"0500" "05020001", true, "ERROR: Proxy error: connection not allowed\n", strGreeting + strRequest},
        {"0500" "05030001", true, "ERROR: Proxy error: network unreachable\n", strGreeting + strRequest},
        {"0500" "05040001", true, "ERROR: Proxy error: host unreachable\n", strGreeting + strRequest},
        {"0500" "05050001", true, "ERROR: Proxy error: connection refused\n", strGreeting + strRequest},
        {"0500" "05060001", true, "ERROR: Proxy error: TTL expired\n", strGreeting + strRequest},
        {"0500" "05070001", true, "ERROR: Proxy error: protocol error\n", strGreeting + strRequest},
        {"0500" "05080001", true, "ERROR: Proxy error: address type not supported\n", strGreeting + strRequest},
        {"0500" "05090001", true, "ERROR: Proxy error: unknown\n", strGreeting + strRequest},
        {"0500" "05ff0001", true, "ERROR: Proxy error: unknown\n", strGreeting + strRequest},
        // Malformed replies.
        {"05ff", true, "ERROR: Proxy failed to initialize\n", strGreeting},
        {"0502", true, "ERROR: Proxy failed to initialize\n", strGreeting},
        {"0400", true, "ERROR: Proxy failed to initialize\n", strGreeting},
        // A refused header ends the exchange; the reply stops there, since
        // bytes the client leaves unread reset the connection, and the
        // stand-in could lose the request it has not read yet.
        {"0500" "04000001", true, "ERROR: Proxy failed to accept request\n", strGreeting + strRequest},
        {"0500" "05000101", true, "ERROR: Error: malformed proxy response\n", strGreeting + strRequest},
        {"0500" "05000002", true, "ERROR: Error: malformed proxy response\n", strGreeting + strRequest},
        {"0500" "05000000", true, "ERROR: Error: malformed proxy response\n", strGreeting + strRequest},
        // Cut short: the proxy closes.
        {"", true, "ERROR: Error reading proxy response\n", strGreeting},
        {"05", true, "ERROR: Error reading proxy response\n", strGreeting},
        {"0500", true, "ERROR: Error reading proxy response\n", strGreeting + strRequest},
        {"0500" "050000", true, "ERROR: Error reading proxy response\n", strGreeting + strRequest},
        {"0500" "05000001" "010203", true, "ERROR: Error reading from proxy\n", strGreeting + strRequest},
        {"0500" "05000001" "01020304" "1f", true, "ERROR: Error reading from proxy\n", strGreeting + strRequest},
        {"0500" "05000004" + std::string(30, 'a'), true, "ERROR: Error reading from proxy\n",
         strGreeting + strRequest},
        {"0500" "05000003", true, "ERROR: Error reading from proxy\n", strGreeting + strRequest},
        {"0500" "05000003" "05" + Hex("abc"), true, "ERROR: Error reading from proxy\n", strGreeting + strRequest},
        // Silent: each read gives up after the time-out.
        {"", false, "ERROR: Error reading proxy response\n", strGreeting},
        {"0500", false, "ERROR: Error reading proxy response\n", strGreeting + strRequest},
        {"0500" "05000001" "0102", false, "ERROR: Error reading from proxy\n", strGreeting + strRequest},
    };
    for (const Case& c : cases) {
        // Two bytes past the reply: never read by the exchange.
        const bool fOk = c.pszLog[0] == 'S';
        // Failing rows get no extra bytes, as they leave no socket to read them from.
        CScriptedPeer proxy(Bytes(c.strReplyHex) + (fOk ? "zz" : ""), c.fCloseAfter);
        SOCKET hSocket = ConnectTo(proxy);
        // Created after connecting, so that the exact comparison below sees the exchange's lines
        // alone.
        CLogTail tail;
        const auto start = std::chrono::steady_clock::now();
        // The last argument is the time-out in milliseconds, kept short because the silent rows
        // wait it out in full.
        EXPECT_EQ(Socks5Handshake("peer.example", 80, hSocket, 300), fOk) << c.strReplyHex;
        const int64_t nElapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count();
        EXPECT_EQ(tail.Text(), std::string("SOCKS5 connecting peer.example\n") + c.pszLog) << c.strReplyHex;
        // Rows where the proxy closes pass whatever they took. A silent row must have lasted the
        // whole 300 ms, which tells a real time-out from an early failure with the same log line.
        EXPECT_TRUE(c.fCloseAfter || nElapsedMs >= 300) << c.strReplyHex << " " << nElapsedMs;
        if (fOk) {
            // Stops the test here, since the reads below need an open socket.
            ASSERT_NE(hSocket, INVALID_SOCKET);
            char buf[2];
            // Had the exchange read one byte too many, only one 'z' would be left and this read of
            // two would fail; one byte too few, and the text would not be "zz".
            EXPECT_TRUE(RecvExactBytes(hSocket, buf, 2, 10000));
            EXPECT_EQ(std::string(buf, 2), "zz");
            // Closing also resets the variable, so the check after this block holds for both
            // outcomes.
            CloseSocket(hSocket);
        }
        EXPECT_EQ(hSocket, INVALID_SOCKET);
        EXPECT_EQ(Hex(proxy.Received()), c.strSentHex) << c.strReplyHex;
    }
}

TEST(Socks, Socks5Destinations)
{
    // 255 characters go in one request with their length; 256 are refused
    // before anything is sent.
    const std::string strLongest(255, 'n');
    CScriptedPeer proxy(Bytes("0500" "05000001" "01020304" "1f90"), true);
    SOCKET hSocket = ConnectTo(proxy);
    EXPECT_TRUE(Socks5Handshake(strLongest, 65535, hSocket, 10000));
    CloseSocket(hSocket);
    // The length byte is "ff" (255), the most it can hold, and port 65535 is "ffff".
    EXPECT_EQ(Hex(proxy.Received()), strGreeting + "05010003ff" + Hex(strLongest) + "ffff");

    CScriptedPeer proxyRefused(Bytes("0500"), true);
    hSocket = ConnectTo(proxyRefused);
    CLogTail tail;
    EXPECT_FALSE(Socks5Handshake(strLongest + "n", 80, hSocket, 10000));
    EXPECT_EQ(hSocket, INVALID_SOCKET);
    // The connecting line is logged before the length is checked, so it appears for a refused name
    // too.
    EXPECT_EQ(tail.Text(), "SOCKS5 connecting " + strLongest + "n\nERROR: Hostname too long\n");
    // Not even the greeting went out.
    EXPECT_EQ(proxyRefused.Received(), "");
}

TEST(Socks, Socks4)
{
    const CService dest("1.2.3.4:3530");
    // Version 4, command 1, then the port before the address: 3530 is 0x0dca. The user id ends
    // with a zero byte.
    const std::string strRequest4 = "0401" "0dca" "01020304" + Hex("user") + "00";
    // A reply is 8 bytes, with the result in the second: 5a (90) is granted, 5b (91) refused, and
    // others are logged by number. That number is a signed byte, so 80 shows as -128 and not 128.
    // The last three rows stop short of 8 bytes.
    struct Case {
        std::string strReplyHex;
        bool fCloseAfter;
        const char* pszLog;  // after "SOCKS4 connecting 1.2.3.4:3530\n"
    } cases[] = {
        {"005a" "000000000000", true, "SOCKS4 connected 1.2.3.4:3530\n"},
        {"005b" "000000000000", true, ""},  // refused: no error line
        {"005c" "000000000000", true, "ERROR: Proxy returned error 92\n"},
        {"0000" "000000000000", true, "ERROR: Proxy returned error 0\n"},
        {"0080" "000000000000", true, "ERROR: Proxy returned error -128\n"},
        {"005a" "0000", true, "ERROR: Error reading proxy response\n"},
        {"", true, "ERROR: Error reading proxy response\n"},
        {"005a", false, "ERROR: Error reading proxy response\n"},
    };
    for (const Case& c : cases) {
        // The refused row's text is empty, so its first character is the terminating zero and the
        // row counts as a failure.
        const bool fOk = c.pszLog[0] == 'S';
        CScriptedPeer proxy(Bytes(c.strReplyHex) + (fOk ? "zz" : ""), c.fCloseAfter);
        SOCKET hSocket = ConnectTo(proxy);
        CLogTail tail;
        EXPECT_EQ(Socks4Connect(dest, hSocket, 300), fOk) << c.strReplyHex;
        EXPECT_EQ(tail.Text(), std::string("SOCKS4 connecting 1.2.3.4:3530\n") + c.pszLog) << c.strReplyHex;
        if (fOk) {
            char buf[2];
            EXPECT_TRUE(RecvExactBytes(hSocket, buf, 2, 10000));
            EXPECT_EQ(std::string(buf, 2), "zz");
            CloseSocket(hSocket);
        }
        EXPECT_EQ(hSocket, INVALID_SOCKET);
        EXPECT_EQ(Hex(proxy.Received()), strRequest4) << c.strReplyHex;
    }

    // SOCKS 4 reaches IPv4 destinations only: nothing is sent for others.
    for (const char* pszDest : {"[2001:4860::1]:80", "quorvellanetaddr.onion:80"}) {
        CScriptedPeer proxy("", true);
        SOCKET hSocket = ConnectTo(proxy);
        CLogTail tail;
        EXPECT_FALSE(Socks4Connect(CService(pszDest), hSocket, 10000));
        EXPECT_EQ(hSocket, INVALID_SOCKET);
        // The expected text is built with ToString, so it follows however the address is written
        // out.
        EXPECT_EQ(tail.Text(), "SOCKS4 connecting " + CService(pszDest).ToString() +
                                   "\nERROR: Proxy destination is not IPv4\n");
        EXPECT_EQ(proxy.Received(), "");
    }
}
