// A relayed address read in each of its forms (the first byte chooses the
// stream): what was read writes back as the same bytes, but for the disk
// form's version field, which reading ignores; reading resets the record, so
// a form without a time leaves the default time and no form sets the last try.
#include "net/protocol.h"
#include "test/fuzz/fuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    struct Form {
        int nType, nVersion;
    } forms[] = {
        {STREAM_NETWORK, MIN_PEER_PROTOCOL_NUMBER},
        {STREAM_NETWORK, ADDR_TIME_PROTOCOL_NUMBER},
        {STREAM_NETWORK | STREAM_HASH, PEER_PROTOCOL_NUMBER},
        {STREAM_DISK, CLIENT_NUMBER},
    };
    const Form& form = forms[bytes.TakeByte() % 4];
    const std::vector<unsigned char> vch = bytes.TakeRest();
    CDataStream ss(vch.begin(), vch.end(), form.nType, form.nVersion);

    CPeerAddress addr(CService("192.0.2.1", 5), 77);
    addr.nTime = 5;
    addr.nLastTry = 6;
    try {
        ss >> addr;
    } catch (const CStreamFailure&) {
        static const size_t nSizes[] = {26, 30, 26, 34};
        FUZZ_CHECK(vch.size() < nSizes[&form - forms]);
        return 0;
    }
    const size_t nRead = vch.size() - ss.size();
    FUZZ_CHECK(addr.nLastTry == 0);

    CDataStream ssBack(form.nType, form.nVersion);
    ssBack << addr;
    FUZZ_CHECK(ssBack.size() == nRead);
    const size_t nSkip = (form.nType & STREAM_DISK) ? 4 : 0;
    FUZZ_CHECK(memcmp(&ssBack[nSkip], vch.data() + nSkip, nRead - nSkip) == 0);
    if (nRead == 26)
        FUZZ_CHECK(addr.nTime == 100000000);
    return 0;
}
