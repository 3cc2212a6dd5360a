/*
 * Checks how the node learns its public address from web services that echo it back, using
 * scripted servers on the loopback interface. GetMyExternalIP sends one request to one service,
 * skips the reply headers and reads an address from the body. GetExternalIPFromServices goes
 * through echoServiceEndpoints and moves on when a service fails. The tests overwrite that global
 * array, so the fixture saves it before each test and restores it after.
 */
#include "net/externalip.h"

#include "test/net/loopback.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ends with the blank line that closes the headers, so whatever a test appends is the body.
const char* const pszHttpOk = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";

class ExternalIPTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; i++)
            saved[i] = echoServiceEndpoints[i];
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; i++)
            echoServiceEndpoints[i] = saved[i];
    }

    // A port on 127.0.0.1 where nothing listens any more.
    static unsigned short ClosedPort()
    {
        // The port is read while the listener still exists; the listener is then destroyed on
        // return, which frees the port.
        CLoopbackListener listener;
        return listener.service.GetPort();
    }

    CEchoServiceEndpoint saved[2];
};

}  // namespace

TEST_F(ExternalIPTest, ReplyBodyReadInBothStylesAndOnlyPublicNumericAddressesTaken)
{
    struct Case {
        const char* pszName;
        std::string strReply;
        const char* pszKeyword;
        const char* pszAddress;  // null: refused
    } cases[] = {
        {"keyword", std::string(pszHttpOk) +
                        "<html><head><title>Current IP Check</title></head><body>Current IP Address: "
                        "1.2.3.4</body></html>\r\n",
         "Address:", "1.2.3.4"},
        {"keyword on a later line", std::string(pszHttpOk) + "<html>\r\n<body>\r\n Address:\t198.51.100.7 \r\n",
         "Address:", "198.51.100.7"},
        {"first body line", std::string(pszHttpOk) + "  198.51.100.8\t\r\n9.9.9.9\r\n", nullptr, "198.51.100.8"},
        {"private", std::string(pszHttpOk) + "192.168.1.5\r\n", nullptr, nullptr},
        {"loopback", std::string(pszHttpOk) + "127.0.0.1\r\n", nullptr, nullptr},
        {"garbage", std::string(pszHttpOk) + "1.2.3.4.5\r\n", nullptr, nullptr},
        {"keyword missing", std::string(pszHttpOk) + "Current IP: 1.2.3.4\r\n", "Address:", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CScriptedPeer service(c.strReply, true);
        CNetAddr addr;
        EXPECT_EQ(GetMyExternalIP(service.Service(), "GET / HTTP/1.1\r\n\r\n", c.pszKeyword, addr),
                  c.pszAddress != nullptr);
        // On a refusal the content of addr is not checked, so callers should not rely on it.
        if (c.pszAddress != nullptr) {
            EXPECT_EQ(addr, CNetAddr(c.pszAddress));
        }
        EXPECT_EQ(service.Received(), "GET / HTTP/1.1\r\n\r\n");
    }
}

TEST_F(ExternalIPTest, HostNameInReplyIsNotLookedUp)
{
    CScriptedPeer service(std::string(pszHttpOk) + "localhost\r\n", true);
    CLogTail log;
    CNetAddr addr;
    EXPECT_FALSE(GetMyExternalIP(service.Service(), "GET /\r\n\r\n", nullptr, addr));
    const std::string strLog = log.Text();
    EXPECT_NE(strLog.find("GetMyExternalIP() received [localhost] "), std::string::npos);
    EXPECT_EQ(strLog.find("127.0.0.1"), std::string::npos) << strLog;
}

TEST_F(ExternalIPTest, ReplyClosedBeforeHeadersEndIsLoggedAndNextServiceAnswers)
{
    // This reply has no blank line after its headers, so the reader meets the end of the
    // connection while still looking for the body.
    CScriptedPeer service1("HTTP/1.1 200 OK\r\nServer: stand-in\r\n", true);
    CScriptedPeer service2(std::string(pszHttpOk) + "198.51.100.9\r\n", true);
    // The second string is sent in the Host header, while the connection goes to the numeric
    // address.
    echoServiceEndpoints[0] = {"127.0.0.1", "echo1.test", service1.Service().GetPort()};
    echoServiceEndpoints[1] = {"127.0.0.1", "echo2.test", service2.Service().GetPort()};
    CLogTail log;
    CNetAddr addr;
    EXPECT_TRUE(GetExternalIPFromServices(addr));
    EXPECT_EQ(addr, CNetAddr("198.51.100.9"));
    EXPECT_NE(log.Text().find("ERROR: GetMyExternalIP() : connection closed\n"), std::string::npos);
    // Both requests are compared in full, since the two services are asked for different paths,
    // "/" and "/simple/".
    EXPECT_EQ(service1.Received(),
              "GET / HTTP/1.1\r\nHost: echo1.test\r\nUser-Agent: Quorvella\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(service2.Received(),
              "GET /simple/ HTTP/1.1\r\nHost: echo2.test\r\nUser-Agent: Quorvella\r\nConnection: close\r\n\r\n");
}

TEST_F(ExternalIPTest, HostNamesAreTriedAfterBothFixedAddressesFail)
{
    CScriptedPeer service1(std::string(pszHttpOk) + "Address: 198.51.100.11\r\n", true);
    // Taken while service1 is already listening, so the closed port cannot be the one service1
    // uses.
    const unsigned short closedPort = ClosedPort();
    // The fixed addresses refuse; service 1's host name leads to the stand-in.
    echoServiceEndpoints[0] = {"127.0.0.1", "127.0.0.1", closedPort};
    echoServiceEndpoints[1] = {"127.0.0.1", "", closedPort};
    CLogTail log;
    CNetAddr addr;
    EXPECT_FALSE(GetExternalIPFromServices(addr));
    EXPECT_EQ(CountOf(log.Text(), "connection to 127.0.0.1:" + std::to_string(closedPort) + " failed"), 4u);

    // The second entry keeps its closed port, so the address can come from the first service
    // alone. Its body has the "Address:" keyword in front of the address.
    echoServiceEndpoints[0].port = service1.Service().GetPort();
    echoServiceEndpoints[0].strAddress = "";
    EXPECT_TRUE(GetExternalIPFromServices(addr));
    EXPECT_EQ(addr, CNetAddr("198.51.100.11"));
}
