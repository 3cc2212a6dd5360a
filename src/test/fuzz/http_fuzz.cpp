// The HTTP reader on arbitrary bytes: header names come out lower-cased and
// values trimmed, every line within the bound, a body exactly as long as
// announced (or none), the connection header normalised unless the length
// was refused; a request built from the fuzzer's header and body reads back
// to them; the credential check agrees with a plain comparison.
#include "rpc/http.h"
#include "support/util.h"
#include "test/fuzz/fuzz.h"

#include <sstream>

namespace {

bool IsTrimmed(const std::string& str)
{
    return str.empty() || (!IsSpace(str.front()) && !IsSpace(str.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strInput(reinterpret_cast<const char*>(data), size);

    std::istringstream stream(strInput);
    CHttpHeaders mapHeaders;
    std::string strBody;
    const int nStatus = ReadHttpMessage(stream, mapHeaders, strBody);
    for (const auto& header : mapHeaders) {
        for (char c : header.first)
            FUZZ_CHECK(!(c >= 'A' && c <= 'Z') && c != '\n');
        FUZZ_CHECK(IsTrimmed(header.first) && IsTrimmed(header.second));
        FUZZ_CHECK(header.second.size() < MAX_HTTP_LINE_SIZE);
        FUZZ_CHECK(header.second.find('\n') == std::string::npos);
    }
    auto itLength = mapHeaders.find("content-length");
    const int nLength = itLength == mapHeaders.end() ? 0 : LeadingInteger<int>(itLength->second);
    auto itConnection = mapHeaders.find("connection");
    if (nLength < 0 || nLength > int(MAX_HTTP_BODY_SIZE)) {
        FUZZ_CHECK(nStatus == 500 && strBody.empty());
    } else {
        FUZZ_CHECK(strBody.size() == size_t(nLength));
        FUZZ_CHECK(itConnection != mapHeaders.end());
        FUZZ_CHECK(itConnection->second == "close" || itConnection->second == "keep-alive");
    }

    // The credential check against the plain reading of the header.
    CFuzzBytes bytes(data, size);
    const std::string strConfigured = bytes.TakeUntilZero();
    const std::string strValue = bytes.TakeUntilZero();
    const std::string strSaved = rpcUserColonPassword;
    rpcUserColonPassword = strConfigured;
    CHttpHeaders mapAuth{{"authorization", strValue}};
    std::string strRest = strValue.size() >= 6 ? strValue.substr(6) : "";
    while (!strRest.empty() && IsSpace(strRest.front()))
        strRest.erase(0, 1);
    const bool fPlain = strValue.compare(0, 6, "Basic ") == 0 && Base64Decode(strRest) == strConfigured;
    FUZZ_CHECK(IsHttpAuthorized(mapAuth) == fPlain);
    mapAuth["authorization"] = "Basic " + Base64Encode(strConfigured);
    FUZZ_CHECK(IsHttpAuthorized(mapAuth));
    rpcUserColonPassword = strSaved;

    // A request of a header without line ends and the rest as body reads back.
    std::string strName, strHeaderValue;
    for (char c : bytes.TakeUntilZero()) {
        if (c != '\n' && c != '\r' && c != ':' && !(c >= 'A' && c <= 'Z'))
            strName += c;
    }
    for (char c : bytes.TakeUntilZero()) {
        if (c != '\n')
            strHeaderValue += c;
    }
    strName = strName.substr(0, 100);
    strHeaderValue = strHeaderValue.substr(0, 1000);
    while (!strName.empty() && IsSpace(strName.back()))
        strName.pop_back();
    while (!strName.empty() && IsSpace(strName.front()))
        strName.erase(0, 1);
    while (!strHeaderValue.empty() && IsSpace(strHeaderValue.back()))
        strHeaderValue.pop_back();
    while (!strHeaderValue.empty() && IsSpace(strHeaderValue.front()))
        strHeaderValue.erase(0, 1);
    const std::string strRequestBody = bytes.TakeRestAsText();
    if (strName.empty() || strName == "content-length" || strName == "connection")
        strName = "x-fuzz";
    std::istringstream request(MakeHttpRequestText(strRequestBody, {{strName, strHeaderValue}}));
    CHttpHeaders mapRead;
    std::string strReadBody;
    FUZZ_CHECK(ReadHttpMessage(request, mapRead, strReadBody) == 0);
    FUZZ_CHECK(strReadBody == strRequestBody);
    FUZZ_CHECK(mapRead[strName] == strHeaderValue);
    FUZZ_CHECK(mapRead["connection"] == "close");
    return 0;
}
