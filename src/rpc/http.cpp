/*
 * Reads and writes the HTTP messages that carry JSON-RPC, for the server and the client alike. The
 * head is read apart from the body, so that the server can check the credentials in between: a
 * first line, headers up to a blank line, then a body of the announced length. An ended or failed
 * stream reads as empty lines and zero bytes, which lets the loops finish. While a body is read,
 * each buffer it outgrows is wiped before it is freed.
 */
#include "rpc/http.h"

#include "common/version.h"
#include "support/log.h"
#include "support/clock.h"
#include "support/util.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <vector>

std::string rpcUserColonPassword;

namespace {

// The body's first buffer; it doubles as the bytes come.
const size_t HTTP_BODY_FIRST_CAPACITY = 64 * 1024;


// Reads one line without its line feed; the end of the stream reads as an
// empty line. False for a line longer than MAX_HTTP_LINE_SIZE, which leaves
// the stream failed. Through the stream's own reading, so that a failing
// device only fails the stream.
bool ReadHttpLine(std::istream& stream, std::string& strLine)
{
    char buffer[MAX_HTTP_LINE_SIZE + 1];
    stream.getline(buffer, sizeof(buffer));
    const size_t nCount = size_t(stream.gcount());
    // getline fails both when nothing was left to read and when the buffer filled before a line
    // feed; only the latter leaves a full count without the end of the stream.
    if (stream.fail()) {
        strLine.clear();
        return !(nCount == MAX_HTTP_LINE_SIZE && !stream.eof());
    }
    // A line feed that ended the line is counted, not stored.
    strLine.assign(buffer, stream.eof() ? nCount : nCount - 1);
    return true;
}

std::string TrimSpace(const std::string& str)
{
    size_t nBegin = 0, nEnd = str.size();
    while (nBegin < nEnd && IsSpace(str[nBegin]))
        nBegin++;
    while (nEnd > nBegin && IsSpace(str[nEnd - 1]))
        nEnd--;
    return str.substr(nBegin, nEnd - nBegin);
}

// The 401 page: nine lines, 296 bytes.
const char* const pszUnauthorizedPage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r\n"
    "\"http://www.w3.org/TR/1999/REC-html401-19991224/loose.dtd\">\r\n"
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<TITLE>Error</TITLE>\r\n"
    "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=ISO-8859-1'>\r\n"
    "</HEAD>\r\n"
    "<BODY><H1>401 Unauthorized.</H1></BODY>\r\n"
    "</HTML>\r\n";

const char* HttpStatusText(int nStatus)
{
    switch (nStatus) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    }
    return "";
}

}  // namespace

// Also reads a request's first line, where the serving thread makes no use of the status. From
// "HTTP/1.1 200 OK" the text after the seven characters "HTTP/1." gives nProto 1, and the second
// word gives 200. With fewer than two words nProto stays as the caller set it.
int ReadHttpStatusLine(std::istream& stream, int& nProto)
{
    std::string strLine;
    ReadHttpLine(stream, strLine);
    std::vector<std::string> vWords;
    SplitOnChar(strLine, ' ', vWords);
    if (vWords.size() < 2)
        return 500;
    nProto = 0;
    size_t nPos = strLine.find("HTTP/1.");
    if (nPos != std::string::npos)
        nProto = LeadingInteger<int>(strLine.substr(nPos + 7));
    return LeadingInteger<int>(vWords[1]);
}

int ReadHttpHeaders(std::istream& stream, CHttpHeaders& mapHeaders)
{
    int nLength = 0;
    for (size_t nLines = 0;; nLines++) {
        // Too many lines or too long a line: refused as a broken message.
        std::string strLine;
        // The blank line must come within the first MAX_HTTP_HEADER_LINES lines. The failed state
        // keeps later reads from taking the rest of the message for a new one, and the emptied map
        // leaves no credentials to find.
        if (nLines == MAX_HTTP_HEADER_LINES || !ReadHttpLine(stream, strLine)) {
            stream.setstate(std::ios::failbit);
            mapHeaders.clear();
            return 0;
        }
        if (strLine.empty() || strLine == "\r")
            break;
        size_t nColon = strLine.find(':');
        if (nColon == std::string::npos)
            continue;
        std::string strName = TrimSpace(strLine.substr(0, nColon));
        for (char& c : strName) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        const std::string strValue = TrimSpace(strLine.substr(nColon + 1));
        // A repeated name overwrites the earlier value, and nLength likewise follows the last
        // content-length.
        mapHeaders[strName] = strValue;
        if (strName == "content-length")
            nLength = LeadingInteger<int>(strValue);
    }
    return nLength;
}

int64_t ReadHttpHead(std::istream& stream, CHttpHeaders& mapHeaders, int& nStatus)
{
    mapHeaders.clear();
    int nProto = 0;
    nStatus = ReadHttpStatusLine(stream, nProto);
    const int nLength = ReadHttpHeaders(stream, mapHeaders);
    // A negative length is tested first, as the cast would turn it into a huge number. This return
    // comes before the connection default is filled in.
    if (nLength < 0 || uint64_t(nLength) > MAX_HTTP_BODY_SIZE)
        return -1;

    auto it = mapHeaders.find("connection");
    // Any other value, or none, is replaced by the protocol's default: HTTP/1.1 stays open,
    // HTTP/1.0 closes.
    if (it == mapHeaders.end() || (it->second != "close" && it->second != "keep-alive"))
        mapHeaders["connection"] = nProto >= 1 ? "keep-alive" : "close";
    return nLength;
}

void ReadHttpBody(std::istream& stream, size_t nLength, std::string& strBody)
{
    WipeString(strBody);
    strBody.clear();
    // The body grows with what arrives, so an announced length costs memory
    // only as its bytes come; a buffer outgrown is wiped before it is freed,
    // as the body may carry a passphrase.
    size_t nCapacity = std::min(nLength, HTTP_BODY_FIRST_CAPACITY);
    strBody.reserve(nCapacity);
    char buffer[4096];
    while (strBody.size() < nLength && stream) {
        stream.read(buffer, std::streamsize(std::min(sizeof(buffer), nLength - strBody.size())));
        const size_t nCount = size_t(stream.gcount());
        if (strBody.size() + nCount > strBody.capacity()) {
            // For 200,000 bytes the capacity asked for goes from 65,536 to 131,072 and then to
            // 200,000, not 262,144.
            nCapacity = std::min(nLength, std::max(strBody.capacity() * 2, strBody.size() + nCount));
            std::string strLarger;
            // Reserved before the copy, so that neither the copy nor the append below has to move
            // the text and free a buffer unwiped.
            strLarger.reserve(nCapacity);
            strLarger.assign(strBody);
            WipeString(strBody);
            strBody.swap(strLarger);
        }
        strBody.append(buffer, nCount);
    }
    OPENSSL_cleanse(buffer, sizeof(buffer));
    // What the stream did not deliver stays zero bytes.
    if (strBody.size() < nLength) {
        // Resizing strBody itself could move the text and free the old buffer unwiped.
        std::string strPadded;
        strPadded.reserve(nLength);
        strPadded.assign(strBody);
        WipeString(strBody);
        strPadded.resize(nLength, '\0');
        strBody.swap(strPadded);
    }
}

int ReadHttpMessage(std::istream& stream, CHttpHeaders& mapHeaders, std::string& strBody)
{
    strBody.clear();
    int nStatus = 0;
    const int64_t nLength = ReadHttpHead(stream, mapHeaders, nStatus);
    if (nLength < 0)
        return 500;
    if (nLength > 0)
        ReadHttpBody(stream, size_t(nLength), strBody);
    return nStatus;
}

// OPENSSL_cleanse is used because a plain memset just before a free may be optimized away. The
// string keeps its length.
void WipeString(std::string& str)
{
    if (!str.empty())
        OPENSSL_cleanse(&str[0], str.size());
}

std::string Rfc1123Date(int64_t nTime)
{
    return FormatUtcTime("%a, %d %b %Y %H:%M:%S +0000", nTime);
}

std::string Rfc1123DateNow()
{
    return Rfc1123Date(CurrentTime());
}

std::string MakeHttpReply(int nStatus, const std::string& strBody, bool fKeepAlive)
{
    // A 401 ignores strBody and fKeepAlive. Its Content-Length is a literal and has to change with
    // the page.
    if (nStatus == 401) {
        return "HTTP/1.0 401 Authorization Required\r\n"
               "Date: " + Rfc1123DateNow() + "\r\n"
               "Server: Quorvella-json-rpc/" + FullVersionText() + "\r\n"
               "WWW-Authenticate: Basic realm=\"jsonrpc\"\r\n"
               "Content-Type: text/html\r\n"
               "Content-Length: 296\r\n"
               "\r\n" + pszUnauthorizedPage;
    }
    return "HTTP/1.1 " + NumberText(nStatus) + " " + HttpStatusText(nStatus) + "\r\n"
           "Date: " + Rfc1123DateNow() + "\r\n"
           "Connection: " + (fKeepAlive ? "keep-alive" : "close") + "\r\n"
           "Content-Length: " + NumberText(strBody.size()) + "\r\n"
           "Content-Type: application/json\r\n"
           "Server: Quorvella-json-rpc/" + FullVersionText() + "\r\n"
           "\r\n" + strBody;
}

bool IsHttpAuthorized(const CHttpHeaders& mapHeaders)
{
    auto it = mapHeaders.find("authorization");
    const std::string strAuth = it != mapHeaders.end() ? it->second : std::string();
    if (strAuth.compare(0, 6, "Basic ") != 0)
        return false;
    const std::string strGiven = Base64Decode(TrimSpace(strAuth.substr(6)));
    const std::string& strWanted = rpcUserColonPassword;
    if (strWanted.empty())
        return strGiven.empty();
    // Every character of the given text is compared, so the time tells only
    // the given length.
    size_t nDiff = strGiven.size() ^ strWanted.size();
    // Unequal lengths have already made nDiff nonzero: with ab wanted and abab given, every byte
    // matches through the modulo, but 4 ^ 2 is 6. strWanted is not empty here, so the modulo does
    // not divide by zero.
    for (size_t i = 0; i < strGiven.size(); i++)
        nDiff |= (unsigned char)strGiven[i] ^ (unsigned char)strWanted[i % strWanted.size()];
    return nDiff == 0;
}

// The request asks to close, so the serving thread leaves its loop after one reply. The blank line
// after the extra headers ends the head.
std::string MakeHttpRequestText(const std::string& strBody, const CHttpHeaders& mapExtraHeaders)
{
    std::string strRequest = "VORTA / HTTP/1.1\r\n"
                             "User-Agent: Quorvella-json-rpc/" + FullVersionText() + "\r\n"
                             "Host: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\n"
                             "Content-Length: " + NumberText(strBody.size()) + "\r\n"
                             "Connection: close\r\n"
                             "Accept: application/json\r\n";
    for (const auto& header : mapExtraHeaders)
        strRequest += header.first + ": " + header.second + "\r\n";
    return strRequest + "\r\n" + strBody;
}
