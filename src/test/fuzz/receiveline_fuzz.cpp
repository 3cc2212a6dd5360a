// The line reader on arbitrary bytes, over a connected socket pair whose
// other end has sent them and closed: the lines read are exactly those of the
// plain reading (line feeds dropped, a carriage return or the length limit
// ends a line, what is left at the end is a last line), none is longer than
// the limit, and after them the reader reports the end.
#include "net/linereader.h"
#include "test/fuzz/fuzz.h"

#include <sys/socket.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> PlainLines(const std::string& strBytes)
{
    std::vector<std::string> vLines;
    std::string strLine;
    for (const char c : strBytes) {
        if (c == '\n')
            continue;
        if (c == '\r') {
            vLines.push_back(strLine);
            strLine.clear();
            continue;
        }
        strLine += c;
        if (strLine.size() == MAX_RECEIVED_LINE_LENGTH) {
            vLines.push_back(strLine);
            strLine.clear();
        }
    }
    if (!strLine.empty())
        vLines.push_back(strLine);
    return vLines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The socket's buffer holds every input the fuzzer makes of the seeds.
    if (size > 65536)
        return 0;
    const std::string strBytes(reinterpret_cast<const char*>(data), size);
    int fds[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    SOCKET hReader = fds[0];
    SOCKET hWriter = fds[1];
    FUZZ_CHECK(SendAllBytes(hWriter, strBytes.data(), strBytes.size(), 10000));
    shutdown(hWriter, SHUT_WR);

    std::vector<std::string> vLines;
    std::string strLine;
    // Every byte is there already: only a process starved of the processor
    // for this long would see the time-out.
    while (ReceiveLine(hReader, strLine, 600000)) {
        FUZZ_CHECK(strLine.size() <= MAX_RECEIVED_LINE_LENGTH);
        FUZZ_CHECK(strLine.find_first_of("\r\n") == std::string::npos);
        vLines.push_back(strLine);
    }
    FUZZ_CHECK(strLine.empty());
    FUZZ_CHECK(vLines == PlainLines(strBytes));
    CloseSocket(hReader);
    CloseSocket(hWriter);
    return 0;
}
