// Arbitrary bytes as a block file, read at a position the input chooses, and
// as the stored records of the block index. A read of the file either fails
// or gives a block that writes back to bytes that read back to the same
// block; it never crashes or reads past the record.
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "common/netparams.h"
#include "common/options.h"
#include "support/serialize.h"
#include "test/fuzz/fuzz.h"
#include "test/fuzz/roundtrip.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char szTemplate[] = "/tmp/quorvella-fuzz-blockfile-XXXXXX";
    if (mkdtemp(szTemplate) == nullptr)
        abort();
    mapOptions["-datadir"] = szTemplate;
    std::atexit([] {
        boost::system::error_code ec;
        boost::filesystem::remove_all(mapOptions["-datadir"], ec);
    });
    // Every hash meets the work limit, so whole reads get past the
    // proof-of-work test to the end.
    static CNetworkParams easyWork = NetParams();
    easyWork.bnWorkLimit = CBigNum(~uint256());
    SetNetParamsOverride(&easyWork);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    const uint32_t nPos = bytes.TakeByte();
    const bool fReadTransactions = bytes.TakeByte() & 1;
    const std::vector<unsigned char> vchFile = bytes.TakeRest();

    FILE* file = fopen(BlockFilePath(1).c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    if (!vchFile.empty())
        FUZZ_CHECK(fwrite(vchFile.data(), 1, vchFile.size(), file) == vchFile.size());
    fclose(file);

    CBlock block;
    if (ReadFromDisk(block, 1, nPos, fReadTransactions)) {
        FUZZ_CHECK(nPos >= 8 && nPos <= vchFile.size());
        CheckRoundTrip(block, STREAM_DISK, CLIENT_NUMBER);
        if (!fReadTransactions)
            FUZZ_CHECK(block.vtx.empty() && block.vchBlockSig.empty());
    }

    CBlockIndexRecord record;
    if (ReadRecord(vchFile.data(), vchFile.size(), STREAM_DISK, CLIENT_NUMBER, record))
        CheckRoundTrip(record, STREAM_DISK, CLIENT_NUMBER);
    CChainLocator locator;
    if (ReadRecord(vchFile.data(), vchFile.size(), STREAM_DISK, CLIENT_NUMBER, locator))
        CheckRoundTrip(locator, STREAM_DISK, CLIENT_NUMBER);
    return 0;
}
