/*
 * Checks how ReceiveLine splits a stream into lines, over a connected socket pair on loopback. The
 * bytes are sent before any reading starts, so one thread is enough. Ending the server's sending
 * side shows the client a close; leaving it open makes the client wait until its time limit.
 */
#include "net/linereader.h"

#include "common/shutdown.h"
#include "test/net/loopback.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// A connected pair whose server end has sent the bytes; with fClose it has
// ended its sending side too.
struct CLinePair {
    CLinePair(const std::string& strSent, bool fClose)
    {
        ConnectedPair(hClient, hServer);
        EXPECT_TRUE(SendAllBytes(hServer, strSent.data(), strSent.size(), 10000));
        if (fClose)
            shutdown(hServer, SHUT_WR);
    }
    ~CLinePair()
    {
        CloseSocket(hClient);
        CloseSocket(hServer);
        fShuttingDown = false;
    }
    SOCKET hClient = INVALID_SOCKET;
    SOCKET hServer = INVALID_SOCKET;
};

}  // namespace

TEST(LineReaderTest, LinesEndAtCarriageReturnDropLineFeedsAndAreCut)
{
    const std::string strLong(10000, 'a');
    struct Case {
        std::string strSent;
        std::vector<std::string> vLines;
    } cases[] = {
        {"abc\r\ndef\r", {"abc", "def"}},
        {"\n\nab\n c\r", {"ab c"}},
        {"\r\r\n\r", {"", "", ""}},
        {strLong + "\r", {std::string(9000, 'a'), std::string(1000, 'a')}},
        // The cut ends the line: the carriage return after it ends an empty one.
        {std::string(9000, 'b') + "\r", {std::string(9000, 'b'), ""}},
        // What came before the peer closed is a line of its own.
        {"one\r\ntail", {"one", "tail"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strSent.substr(0, 20));
        CLinePair pair(c.strSent, true);
        CLogTail log;
        std::vector<std::string> vLines;
        // The old text shows that a failing call empties the string: in the last case no line is
        // read at all, yet strLine ends up empty.
        std::string strLine = "stale";
        while (ReceiveLine(pair.hClient, strLine, 10000))
            vLines.push_back(strLine);
        EXPECT_EQ(vLines, c.vLines);
        EXPECT_EQ(strLine, "");
        // In the "tail" case the end of the stream is met twice, first by the call that returns
        // "tail", yet it is logged once.
        EXPECT_EQ(CountOf(log.Text(), "socket closed\n"), 1u);
    }
}

TEST(LineReaderTest, SilentPeerRunsOutOfTimeAfterPartialLine)
{
    CLinePair pair("part", false);
    CLogTail log;
    std::string strLine;
    // Bytes received before the time ran out are handed over as a line; only the next call, with
    // nothing to give, reports the timeout.
    EXPECT_TRUE(ReceiveLine(pair.hClient, strLine, 100));
    EXPECT_EQ(strLine, "part");
    EXPECT_FALSE(ReceiveLine(pair.hClient, strLine, 100));
    EXPECT_EQ(strLine, "");
    EXPECT_NE(log.Text().find(FormatText("recv failed: %d\n", ETIMEDOUT)), std::string::npos);
}

TEST(LineReaderTest, ShutdownEndsReadingEvenWithDataWaiting)
{
    CLinePair pair("abc\r", false);
    fShuttingDown = true;
    std::string strLine;
    EXPECT_FALSE(ReceiveLine(pair.hClient, strLine, 10000));
}

TEST(LineReaderTest, LeavesWhatFollowsTheLineInTheSocket)
{
    CLinePair pair("first\r\n" + std::string(9005, 'z') + "\rrest", true);
    std::string strLine;
    ASSERT_TRUE(ReceiveLine(pair.hClient, strLine, 10000));
    EXPECT_EQ(strLine, "first");
    ASSERT_TRUE(ReceiveLine(pair.hClient, strLine, 10000));
    EXPECT_EQ(strLine, std::string(9000, 'z'));
    char buf[16];
    size_t nReceived = 0;
    // Of the 9005 z's the cut took 9000, so 5 z's, the carriage return and "rest" remain, 10
    // bytes. That is fewer than the 16 asked for, so the call fails and nReceived tells how many
    // came.
    EXPECT_FALSE(RecvExactBytes(pair.hClient, buf, sizeof(buf), 10000, &nReceived));
    EXPECT_EQ(std::string(buf, nReceived), "zzzzz\rrest");
}
