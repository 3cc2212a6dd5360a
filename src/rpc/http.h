// The small HTTP/1.x layer of the RPC server and its client: reading one
// message (first line, headers, body) from a character stream, the server's
// replies, the client's request, and the check of the Basic credentials.
//
// The reader never throws for malformed input: short lines, missing colons
// and lengths that are not numbers fall back to defaults, and a closed or
// broken stream reads as empty lines and an empty body. Lines end at a line
// feed (a carriage return before it stays in the line); the writers end
// every line with carriage return and line feed.
#ifndef QUORVELLA_RPC_HTTP_H
#define QUORVELLA_RPC_HTTP_H

#include <cstdint>
#include <istream>
#include <map>
#include <string>

// Header name (lower-cased) -> value (as sent, white space trimmed at both
// ends). A later header of a name replaces an earlier one.
typedef std::map<std::string, std::string> CHttpHeaders;

// A body is read only when its announced length is at most this.
constexpr uint64_t MAX_HTTP_BODY_SIZE = 0x2000000;
// A line longer than this, or more header lines than this, end the reading:
// the stream is put in the failed state, so the rest of the message reads
// as empty.
constexpr size_t MAX_HTTP_LINE_SIZE = 8192;
constexpr size_t MAX_HTTP_HEADER_LINES = 100;

// "-rpcuser", ":" and "-rpcpassword", against which requests are authorized;
// set by the server before it listens.
extern std::string rpcUserColonPassword;

// Reads the first line of a request or a reply. Fewer than two words (split
// at each blank): 500, nProto unchanged. Else nProto becomes the number after
// "HTTP/1." anywhere in the line (0 without it), and the result is the
// leading number of the second word ("GET / HTTP/1.1" gives 0 and 1).
[[nodiscard]] int ReadHttpStatusLine(std::istream& stream, int& nProto);

// Reads header lines up to an empty line (or one holding only a carriage
// return); lines without a colon are skipped. Returns the number in the last
// "content-length" header, 0 without one.
[[nodiscard]] int ReadHttpHeaders(std::istream& stream, CHttpHeaders& mapHeaders);

// Reads the first line (its status into nStatus) and the headers of a
// message into the cleared map. Returns the announced body length, or -1 when
// it, taken as unsigned, is above MAX_HTTP_BODY_SIZE; in that case only, the
// "connection" header is left as sent, else it is normalised as
// ReadHttpMessage says. The server checks the credentials between this and
// ReadHttpBody.
[[nodiscard]] int64_t ReadHttpHead(std::istream& stream, CHttpHeaders& mapHeaders, int& nStatus);

// Reads a body of the announced length into strBody, which grows as the
// bytes arrive; bytes the stream does not deliver stay zero bytes. Every
// buffer it gives up is wiped first.
void ReadHttpBody(std::istream& stream, size_t nLength, std::string& strBody);

// Reads one message into the cleared map and body; returns the first line's
// status, or 500 when the announced body length, taken as unsigned, is above
// MAX_HTTP_BODY_SIZE (the body is then not read). A body that ends early is
// padded with zero bytes to its announced length. A "connection" header that
// is neither "close" nor "keep-alive" (or missing) becomes "keep-alive" on
// HTTP/1.1 and later, else "close".
[[nodiscard]] int ReadHttpMessage(std::istream& stream, CHttpHeaders& mapHeaders, std::string& strBody);

// Overwrites the text's characters with zero bytes (a request body may hold
// a passphrase); its length stays.
void WipeString(std::string& str);

// The server's complete reply. Status 401 gives the fixed "Authorization
// Required" page whatever the body and flag.
std::string MakeHttpReply(int nStatus, const std::string& strBody, bool fKeepAlive);

// The time as the "Date" header writes it, in English whatever the locale:
// "Sun, 06 Nov 1994 08:49:37 +0000".
std::string Rfc1123Date(int64_t nTime);
std::string Rfc1123DateNow();

// Whether the "authorization" header carries "Basic " and the Base64 of
// rpcUserColonPassword, compared in time that does not depend on where they
// differ.
[[nodiscard]] bool IsHttpAuthorized(const CHttpHeaders& mapHeaders);

// The client's complete request: the fixed lines, then the extra headers in
// name order, then the body.
std::string MakeHttpRequestText(const std::string& strBody, const CHttpHeaders& mapExtraHeaders);

#endif  // QUORVELLA_RPC_HTTP_H
