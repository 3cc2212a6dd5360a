// Host and port splitting of arbitrary text: the port stays the default or
// becomes one in 1..65535; the host is a prefix of the text, or that prefix
// without one pair of enclosing brackets; and a host and port joined as a
// user writes them ("host:port", "[host]:port" for a host with colons)
// split back into that host and port.
#include "net/netresolve.h"
#include "test/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    const int portDefault = static_cast<int>(bytes.TakeUint32() % 70000);
    const std::string strText = bytes.TakeRestAsText();

    int port = portDefault;
    std::string strHost;
    SplitHostAndPort(strText, port, strHost);
    FUZZ_CHECK(port == portDefault || (port >= 1 && port <= 65535));
    const bool fCut = strText.compare(0, strHost.size(), strHost) == 0 ||
                      strText.compare(0, strHost.size() + 2, "[" + strHost + "]") == 0;
    FUZZ_CHECK(fCut);
    if (port != portDefault)
        FUZZ_CHECK(strText.rfind(':') != std::string::npos);

    if (port >= 1 && port <= 65535 && strHost.find_first_of("[]") == std::string::npos) {
        const bool fColons = strHost.find(':') != std::string::npos;
        const std::string strJoined =
            (fColons ? "[" + strHost + "]" : strHost) + ":" + std::to_string(port);
        int portBack = portDefault == 1 ? 2 : 1;
        std::string strHostBack;
        SplitHostAndPort(strJoined, portBack, strHostBack);
        FUZZ_CHECK(strHostBack == strHost);
        FUZZ_CHECK(portBack == port);
    }
    return 0;
}
