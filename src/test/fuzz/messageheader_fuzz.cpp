// The message header from any 24 bytes: it writes back as the same bytes,
// its validity is the rule checked apart here (start bytes, a printable
// command up to its first zero and only zeros after it, a size of at most
// MAX_SIZE), and a valid header's command and size build the same header.
#include "common/netparams.h"
#include "net/protocol.h"
#include "test/fuzz/fuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < CMessageHeader::HEADER_SIZE)
        return 0;
    CDataStream ss(data, data + CMessageHeader::HEADER_SIZE, STREAM_NETWORK, MIN_PEER_PROTOCOL_NUMBER);
    CMessageHeader header;
    ss >> header;
    FUZZ_CHECK(ss.empty());

    CDataStream ssBack(STREAM_NETWORK, MIN_PEER_PROTOCOL_NUMBER);
    ssBack << header;
    FUZZ_CHECK(ssBack.size() == CMessageHeader::HEADER_SIZE);
    FUZZ_CHECK(memcmp(&ssBack[0], data, CMessageHeader::HEADER_SIZE) == 0);

    bool fValid = memcmp(data, networkMagic, 4) == 0;
    bool fZero = false;
    for (size_t i = 4; i < 16; i++) {
        if (data[i] == 0)
            fZero = true;
        else if (fZero || data[i] < 32 || data[i] > 126)
            fValid = false;
    }
    const uint32_t nSize = data[16] | data[17] << 8 | data[18] << 16 | uint32_t(data[19]) << 24;
    fValid = fValid && nSize <= MAX_SIZE;
    FUZZ_CHECK(header.IsValid() == fValid);

    const std::string strCommand = header.GetCommand();
    FUZZ_CHECK(strCommand.size() <= CMessageHeader::COMMAND_SIZE);
    FUZZ_CHECK(strCommand.find('\0') == std::string::npos);
    if (fValid) {
        const CMessageHeader rebuilt(strCommand.c_str(), header.nMessageSize);
        FUZZ_CHECK(memcmp(rebuilt.pchCommand, header.pchCommand, CMessageHeader::COMMAND_SIZE) == 0);
        FUZZ_CHECK(rebuilt.IsValid());
    }
    return 0;
}
