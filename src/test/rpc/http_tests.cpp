/*
 * Feeds HTTP text from memory through the RPC reader functions and compares the resulting status,
 * headers and body with exact values, so no socket or server is needed. Many tests go through
 * ReadMessage, which gathers the results of one read; the reply and request builders are compared
 * as strings, and some of their output is then read back by the same reader. The configured
 * credentials and the clock are process-wide state, so small guard objects change them for one
 * scope and reset them in their destructors, even when a failed ASSERT leaves the test early.
 */
#include "rpc/http.h"

#include "common/version.h"
#include "support/clock.h"
#include "support/util.h"

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>

namespace {

// Holds the results of one ReadHttpMessage call. nStatus is 0 for an ordinary request, whose
// second word is a path and not a number, and 500 when the first line could not be read or the
// announced length is refused.
struct CMessage {
    int nStatus;
    CHttpHeaders mapHeaders;
    std::string strBody;
};

// Reads one message from the start of the text. The stream is local, so bytes beyond the announced
// body are dropped with it; a test that must go on reading needs a stream of its own.
CMessage ReadMessage(const std::string& strText)
{
    std::istringstream stream(strText);
    CMessage message;
    message.nStatus = ReadHttpMessage(stream, message.mapHeaders, message.strBody);
    return message;
}

// Sets rpcUserColonPassword for its lifetime.
class CConfiguredCredentials
{
public:
    // The old value is copied in the initialiser list, before the body overwrites the global.
    // Guards may therefore nest: they are destroyed in reverse order, and each puts back what it
    // found.
    explicit CConfiguredCredentials(const std::string& str) : strSaved(rpcUserColonPassword)
    {
        rpcUserColonPassword = str;
    }
    ~CConfiguredCredentials() { rpcUserColonPassword = strSaved; }

private:
    std::string strSaved;
};

// Fixes CurrentTime() for its lifetime.
class CFixedClock
{
public:
    explicit CFixedClock(int64_t nTime) { SetFixedTime(nTime); }
    // Sets 0 and does not put back an earlier fixed time, so these guards, unlike the credentials
    // one, must not be nested.
    ~CFixedClock() { SetFixedTime(0); }
};

}  // namespace

// The second word becomes the status by its leading number: "12abc" gives 12, "-3" gives -3 and a
// path gives 0. The first word is not examined, and the protocol is the digit after "HTTP/1.", or
// 0 when there is no version.
TEST(Http, FirstLine)
{
    struct Case {
        const char* pszLine;
        int nStatus;
        int nProto;  // 99: left as it was
    } cases[] = {
        {"GET / HTTP/1.1\r\n", 0, 1},
        {"VORTA / HTTP/1.1\r\n", 0, 1},
        {"POST / HTTP/1.0\r\n", 0, 0},
        {"HTTP/1.1 200 OK\r\n", 200, 1},
        {"HTTP/1.0 401 Authorization Required\r\n", 401, 0},
        {"HTTP/1.1 404\r\n", 404, 1},
        {"GET /\r\n", 0, 0},  // no version: protocol 0
        {"X  404 HTTP/1.1", 0, 1},  // two blanks: an empty second word
        {"X 12abc", 12, 0},
        {"X -3 HTTP/1.7", -3, 7},
        {"GET\r\n", 500, 99},  // one word
        {"\r\n", 500, 99},
        {"", 500, 99},
    };
    for (const Case& c : cases) {
        std::istringstream stream(c.pszLine);
        // No case yields 99, so it shows whether nProto was written at all. A line with fewer than
        // two words must return 500 and leave it alone.
        int nProto = 99;
        EXPECT_EQ(ReadHttpStatusLine(stream, nProto), c.nStatus) << c.pszLine;
        EXPECT_EQ(nProto, c.nProto) << c.pszLine;
    }
}

// A header line is split at its first colon, so "a:b:c" survives as a value. Names are trimmed and
// put in lower case, values are trimmed, and a line without a colon is skipped without failing the
// message.
TEST(Http, Headers)
{
    CMessage m = ReadMessage("POST / HTTP/1.1\r\n"
                             "Host: 127.0.0.1\r\n"
                             "AUTHORIZATION:   Basic abc  \r\n"
                             "no colon here\r\n"
                             "  X-Odd Name : a:b:c\r\n"
                             "Content-Length: 5\r\n"
                             "host: again\r\n"
                             "\r\n"
                             "hello and more");
    EXPECT_EQ(m.nStatus, 0);
    // The whole map is compared, so an unexpected entry fails too. The second "host" has replaced
    // the first, and "connection" was not sent: the reader adds it from the version.
    EXPECT_EQ(m.mapHeaders, (CHttpHeaders{{"host", "again"},
                                          {"authorization", "Basic abc"},
                                          {"x-odd name", "a:b:c"},
                                          {"content-length", "5"},
                                          {"connection", "keep-alive"}}));
    EXPECT_EQ(m.strBody, "hello");

    // Line feeds alone end lines too; a lone carriage return line ends the headers.
    m = ReadMessage("HTTP/1.1 200 OK\nContent-Length: 2\n\r\nabcd");
    EXPECT_EQ(m.nStatus, 200);
    EXPECT_EQ(m.strBody, "ab");

    // The last content-length counts; one that is not a number is 0.
    std::istringstream twice("Content-Length: 9\r\ncontent-length: 3\r\n\r\n");
    CHttpHeaders mapHeaders;
    EXPECT_EQ(ReadHttpHeaders(twice, mapHeaders), 3);
    std::istringstream words("Content-Length: many\r\n\r\n");
    // The map still holds a length of 3 from the call above, so a result of 0 can only come from
    // the new text.
    EXPECT_EQ(ReadHttpHeaders(words, mapHeaders), 0);
}

// After a read the header holds exactly "close" or "keep-alive", so later code can compare it
// directly. Another spelling is replaced by the version's default: "Close" under HTTP/1.1 turns
// into "keep-alive".
TEST(Http, ConnectionHeaderNormalised)
{
    struct Case {
        const char* pszVersion;
        const char* pszHeader;  // null: none
        const char* pszResult;
    } cases[] = {
        {"HTTP/1.1", nullptr, "keep-alive"},
        {"HTTP/1.0", nullptr, "close"},
        {"HTTP/1.1", "Close", "keep-alive"},  // exact comparison
        {"HTTP/1.1", "close", "close"},
        {"HTTP/1.0", "keep-alive", "keep-alive"},
        {"HTTP/1.0", "Keep-Alive", "close"},
        {"", nullptr, "close"},
    };
    for (const Case& c : cases) {
        std::string strText = std::string("POST / ") + c.pszVersion + "\r\n";
        // With a null pszHeader no Connection line is sent at all, which leaves the decision to
        // the version.
        if (c.pszHeader)
            strText += std::string("Connection: ") + c.pszHeader + "\r\n";
        CMessage m = ReadMessage(strText + "\r\n");
        EXPECT_EQ(m.mapHeaders["connection"], c.pszResult) << strText;
    }
}

TEST(Http, BodyLength)
{
    const std::string strHead = "POST / HTTP/1.1\r\nAuthorization: Basic x\r\nContent-Length: ";
    // At the limit the body is read (padded here: the stream ends early).
    CMessage m = ReadMessage(strHead + "33554432\r\n\r\nabc");
    EXPECT_EQ(m.nStatus, 0);
    ASSERT_EQ(m.strBody.size(), 33554432u);
    // The length 4 is given because a string built from the bare literal would stop at the zero
    // byte and hold just "abc".
    EXPECT_EQ(m.strBody.substr(0, 4), std::string("abc\0", 4));
    EXPECT_EQ(m.strBody.find_first_not_of('\0', 3), std::string::npos);
    EXPECT_EQ(m.mapHeaders["connection"], "keep-alive");

    // Above it, or negative: 500, nothing read, no connection header made.
    for (const char* pszLength : {"33554433", "-1", "99999999999"}) {
        m = ReadMessage(strHead + pszLength + "\r\n\r\nabc");
        EXPECT_EQ(m.nStatus, 500) << pszLength;
        EXPECT_EQ(m.strBody, "") << pszLength;
        // Uses count because operator[] would insert the missing entry. The headers that were sent
        // stay in the map, as the next check shows.
        EXPECT_EQ(m.mapHeaders.count("connection"), 0u) << pszLength;
        EXPECT_EQ(m.mapHeaders["authorization"], "Basic x");
    }

    // No length: no body, whatever follows.
    m = ReadMessage("POST / HTTP/1.1\r\n\r\n{\"method\":\"x\"}");
    EXPECT_EQ(m.strBody, "");
    // A broken stream reads as an empty message.
    std::istringstream broken("POST / HTTP/1.1\r\nAuthorization: Basic x\r\n");
    broken.setstate(std::ios::badbit);
    // The map and the body start with old contents to prove that a failed read clears them. What
    // remains is the "close" that goes with protocol 0.
    CHttpHeaders mapHeaders{{"old", "entry"}};
    std::string strBody = "old";
    EXPECT_EQ(ReadHttpMessage(broken, mapHeaders, strBody), 500);
    EXPECT_EQ(mapHeaders, (CHttpHeaders{{"connection", "close"}}));
    EXPECT_EQ(strBody, "");
}

namespace {

// Delivers the text and then ends, noting at the end how much room the body
// being read has taken.
class CWatchedInput : public std::streambuf
{
public:
    CWatchedInput(const std::string& strTextIn, const std::string& strBodyIn)
        : strText(strTextIn), strBody(strBodyIn)
    {
        // The read area points into the object's own copy of the text, so the object must stay
        // where it is while a stream uses it. Bytes are served from there without a virtual call
        // until the text is used up.
        setg(&strText[0], &strText[0], &strText[0] + strText.size());
    }
    size_t nCapacityAtEnd = 0;

protected:
    // Called when a read finds the text used up, which is the moment before padding can begin. A
    // later call overwrites the figure, so the last one counts.
    int_type underflow() override
    {
        nCapacityAtEnd = strBody.capacity();
        return traits_type::eof();
    }

private:
    std::string strText;
    // A reference and not a copy, so that underflow sees the capacity of the string being filled.
    // That string must outlive this object.
    const std::string& strBody;
};

}  // namespace

TEST(Http, BodyGrowsAsItArrives)
{
    // The largest announced length with a tenth of a megabyte sent: the body
    // holds about what came while it comes, and is padded only at the end.
    CMessage m;
    CWatchedInput input("POST / HTTP/1.1\r\nContent-Length: 33554432\r\n\r\n" + std::string(100000, 'x'),
                        m.strBody);
    std::istream stream(&input);
    m.nStatus = ReadHttpMessage(stream, m.mapHeaders, m.strBody);
    // 100000 bytes were sent, so a limit of 1048576 leaves ample room for a string that grows in
    // steps, yet catches one that reserves the announced 32 MiB at once.
    EXPECT_LT(input.nCapacityAtEnd, size_t(1) << 20);
    ASSERT_EQ(m.strBody.size(), 33554432u);
    EXPECT_EQ(m.strBody.substr(0, 100000), std::string(100000, 'x'));
    EXPECT_EQ(m.strBody.find_first_not_of('\0', 100000), std::string::npos);

    // The head alone leaves the body unread, for the credentials to be
    // checked first.
    std::istringstream head("POST / HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello");
    CHttpHeaders mapHeaders;
    int nStatus = -1;
    // The return value is the announced length, and the status comes back through nStatus, which
    // starts at -1 to show that it is written.
    EXPECT_EQ(ReadHttpHead(head, mapHeaders, nStatus), 5);
    EXPECT_EQ(nStatus, 0);
    EXPECT_EQ(mapHeaders["connection"], "close");
    std::string strBody;
    // Goes on in the same stream, right after the empty line where ReadHttpHead stopped, so the
    // two calls must come in this order.
    ReadHttpBody(head, 5, strBody);
    EXPECT_EQ(strBody, "hello");
    std::istringstream tooLong("POST / HTTP/1.1\r\nContent-Length: 33554433\r\n\r\n");
    EXPECT_EQ(ReadHttpHead(tooLong, mapHeaders, nStatus), -1);
    // The map held "close" from the read before, so its absence shows that a refused head does not
    // leave an old entry behind.
    EXPECT_EQ(mapHeaders.count("connection"), 0u);
}

TEST(Http, LinesAndHeaderCountBounded)
{
    const std::string strStart = "POST / HTTP/1.1\r\nAuthorization: Basic x\r\n";
    // A header line of the longest length is read; one byte more fails the
    // message, which then has no headers and no body.
    const std::string strLongest(MAX_HTTP_LINE_SIZE, 'a');
    // "X: " takes 3 bytes and the value MAX_HTTP_LINE_SIZE - 3, which makes exactly the longest
    // line. It ends in a bare line feed so that no carriage return adds to the count.
    CMessage m = ReadMessage(strStart + "X: " + strLongest.substr(3) + "\nContent-Length: 1\r\n\r\nz");
    EXPECT_EQ(m.mapHeaders["x"].size(), MAX_HTTP_LINE_SIZE - 3);
    EXPECT_EQ(m.strBody, "z");
    // One character more in the value gives MAX_HTTP_LINE_SIZE + 1. Even the Authorization header
    // read earlier is dropped, and "keep-alive" is made from the first line alone.
    m = ReadMessage(strStart + "X: " + strLongest.substr(2) + "\nContent-Length: 1\r\n\r\nz");
    EXPECT_EQ(m.mapHeaders, (CHttpHeaders{{"connection", "keep-alive"}}));
    EXPECT_EQ(m.strBody, "");
    // The same for a first line that never ends.
    m = ReadMessage("POST /" + std::string(100000, 'a'));
    EXPECT_EQ(m.nStatus, 500);
    EXPECT_EQ(m.mapHeaders, (CHttpHeaders{{"connection", "close"}}));

    // The largest number of header lines is read, one more fails the message.
    std::string strHeaders = strStart;
    // Authorization is the first header and the loop adds MAX_HTTP_HEADER_LINES - 2 more with
    // distinct names, so none replaces another. With a limit of 100 that is 1 + 98 = 99 lines, and
    // the connection header brings the map to 100.
    for (size_t i = 2; i < MAX_HTTP_HEADER_LINES; i++)
        strHeaders += "X-" + NumberText(i) + ": v\r\n";
    m = ReadMessage(strHeaders + "\r\n");
    EXPECT_EQ(m.mapHeaders.size(), MAX_HTTP_HEADER_LINES);  // with the connection header
    EXPECT_EQ(m.mapHeaders["authorization"], "Basic x");
    m = ReadMessage(strHeaders + "X-last: v\r\n\r\n");
    EXPECT_EQ(m.mapHeaders, (CHttpHeaders{{"connection", "keep-alive"}}));
}

TEST(Http, Replies)
{
    // The Date line comes from the current time, so the clock has to stand still for whole replies
    // to be comparable.
    CFixedClock clock(784111777);  // Sun, 06 Nov 1994 08:49:37
    const std::string strDate = "Date: Sun, 06 Nov 1994 08:49:37 +0000\r\n";
    const std::string strServer = "Server: Quorvella-json-rpc/" + FullVersionText() + "\r\n";
    // The length counts bytes of the body with its line feed: 7 for the object and 1 for the end
    // of line make 8.
    EXPECT_EQ(MakeHttpReply(200, "{\"a\":1}\n", true),
              "HTTP/1.1 200 OK\r\n" + strDate + "Connection: keep-alive\r\nContent-Length: 8\r\n"
              "Content-Type: application/json\r\n" + strServer + "\r\n{\"a\":1}\n");
    EXPECT_EQ(MakeHttpReply(200, "", false),
              "HTTP/1.1 200 OK\r\n" + strDate + "Connection: close\r\nContent-Length: 0\r\n"
              "Content-Type: application/json\r\n" + strServer + "\r\n");
    const struct {
        int nStatus;
        const char* pszFirstLine;
    } lines[] = {
        {400, "HTTP/1.1 400 Bad Request\r\n"},
        {403, "HTTP/1.1 403 Forbidden\r\n"},
        {404, "HTTP/1.1 404 Not Found\r\n"},
        {500, "HTTP/1.1 500 Internal Server Error\r\n"},
        {418, "HTTP/1.1 418 \r\n"},
    };
    // Compares just the start of the reply, as the lines after it are covered above. The unknown
    // code 418 gets an empty reason, but the blank before it stays.
    for (const auto& c : lines)
        EXPECT_EQ(MakeHttpReply(c.nStatus, "x", false).substr(0, strlen(c.pszFirstLine)), c.pszFirstLine);

    // The 401 page, byte for byte, whatever the body and flag.
    const std::string strPage =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r\n"
        "\"http://www.w3.org/TR/1999/REC-html401-19991224/loose.dtd\">\r\n"
        "<HTML>\r\n<HEAD>\r\n<TITLE>Error</TITLE>\r\n"
        "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=ISO-8859-1'>\r\n"
        "</HEAD>\r\n<BODY><H1>401 Unauthorized.</H1></BODY>\r\n</HTML>\r\n";
    // Stops here if the expected page was mistyped, since the Content-Length of 296 below is
    // written out by hand.
    ASSERT_EQ(strPage.size(), 296u);
    const std::string str401 = "HTTP/1.0 401 Authorization Required\r\n" + strDate + strServer +
                               "WWW-Authenticate: Basic realm=\"jsonrpc\"\r\n"
                               "Content-Type: text/html\r\nContent-Length: 296\r\n\r\n" + strPage;
    EXPECT_EQ(MakeHttpReply(401, "", false), str401);
    EXPECT_EQ(MakeHttpReply(401, "body", true), str401);

    // A reply reads back through the reader.
    CMessage m = ReadMessage(MakeHttpReply(404, "{}", false));
    EXPECT_EQ(m.nStatus, 404);
    EXPECT_EQ(m.strBody, "{}");
    EXPECT_EQ(m.mapHeaders["connection"], "close");
}

TEST(Http, DateInEnglishWhateverTheLocale)
{
    // Copied into a string at once, because a later setlocale call may overwrite the text that the
    // returned pointer refers to.
    const std::string strSaved = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (contrib/install-deps.sh --test makes it)";
    EXPECT_EQ(Rfc1123Date(784111777), "Sun, 06 Nov 1994 08:49:37 +0000");
    EXPECT_EQ(Rfc1123Date(0), "Thu, 01 Jan 1970 00:00:00 +0000");
    // The last second of a leap day: one more would be 1 March.
    EXPECT_EQ(Rfc1123Date(1709251199), "Thu, 29 Feb 2024 23:59:59 +0000");
    EXPECT_EQ(std::string(setlocale(LC_ALL, nullptr)).substr(0, 5), "de_DE");  // left alone
    setlocale(LC_ALL, strSaved.c_str());
}

// The scheme must be "Basic" and a blank, in that case exactly; blanks around the encoded part are
// ignored. What it decodes to must equal the configured text in full.
TEST(Http, Authorization)
{
    CConfiguredCredentials configured("user:secret");
    struct Case {
        std::string strHeader;  // empty: no header
        bool fAuthorized;
    } cases[] = {
        {"Basic " + Base64Encode("user:secret"), true},
        {"Basic   " + Base64Encode("user:secret") + "  ", true},
        {"Basic " + Base64Encode("user:secret") + "!!trailing", true},  // decoding stops
        {"basic " + Base64Encode("user:secret"), false},
        {"Basic\t" + Base64Encode("user:secret"), false},
        {"Bearer " + Base64Encode("user:secret"), false},
        {"Basic " + Base64Encode("user:secre"), false},     // a prefix
        {"Basic " + Base64Encode("user:secretX"), false},   // an extension
        {"Basic " + Base64Encode("user:secretuser:secret"), false},  // a repetition
        {"Basic " + Base64Encode("user:Secret"), false},
        {"Basic " + Base64Encode(""), false},
        {"Basic", false},
        {"", false},
    };
    // The repetition case matters for a comparison that walks round the expected text cyclically:
    // without a check of the length it would accept "user:secret" twice over.
    for (const Case& c : cases) {
        CHttpHeaders mapHeaders;
        if (!c.strHeader.empty())
            mapHeaders["authorization"] = c.strHeader;
        EXPECT_EQ(IsHttpAuthorized(mapHeaders), c.fAuthorized) << c.strHeader;
    }
    // Through the reader, the header's name in any case.
    CMessage m = ReadMessage("POST / HTTP/1.1\r\nAUTHORIZATION: Basic " + Base64Encode("user:secret") + "\r\n\r\n");
    EXPECT_TRUE(IsHttpAuthorized(m.mapHeaders));

    // Nothing configured: only empty credentials pass.
    CConfiguredCredentials none("");
    EXPECT_TRUE(IsHttpAuthorized({{"authorization", "Basic "}}));
    EXPECT_FALSE(IsHttpAuthorized({{"authorization", "Basic " + Base64Encode("a")}}));
    EXPECT_FALSE(IsHttpAuthorized({}));
}

TEST(Http, ClientRequest)
{
    const std::string strBody = "{\"method\":\"getinfo\",\"params\":[],\"id\":1}\n";
    // The extra headers are passed with Zeta first but come out in name order, after the fixed
    // lines. The length of 40 includes the line feed that ends the body.
    const std::string strRequest =
        MakeHttpRequestText(strBody, {{"Zeta", "z"}, {"Authorization", "Basic abc"}});
    EXPECT_EQ(strRequest, "VORTA / HTTP/1.1\r\n"
                          "User-Agent: Quorvella-json-rpc/" + FullVersionText() + "\r\n"
                          "Host: 127.0.0.1\r\n"
                          "Content-Type: application/json\r\n"
                          "Content-Length: 40\r\n"
                          "Connection: close\r\n"
                          "Accept: application/json\r\n"
                          "Authorization: Basic abc\r\n"
                          "Zeta: z\r\n"
                          "\r\n" + strBody);
    // The server reads it whole.
    CMessage m = ReadMessage(strRequest);
    EXPECT_EQ(m.nStatus, 0);
    EXPECT_EQ(m.strBody, strBody);
    // The version alone would give "keep-alive", so "close" proves that the client's own header
    // was read.
    EXPECT_EQ(m.mapHeaders["connection"], "close");
    EXPECT_EQ(m.mapHeaders["authorization"], "Basic abc");
}
