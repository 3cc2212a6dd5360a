// Writes the fixture chain's bootstrap file (test/chain/fixturechain.h):
// blocks 1 to FIXTURE_TIP_HEIGHT on the test network's genesis, each nonce
// searched by all cores unless a thread count is given; the bytes do not
// depend on it.
//   build/quorvella-fixturechain src/test/data/fixturechain.dat [threads]
#include "common/netparams.h"
#include "support/clock.h"
#include "test/chain/fixturechain.h"
#include "test/chain/fixturechainmaker.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <thread>

// Blocks are made strictly in height order, because each one needs the hash of the block before
// it; the threads share only the nonce search within a block. Each record is written as soon as
// its block is mined, so a run that stops early can leave a shortened file. The exit status is 2
// for bad arguments, found before the output is opened, and 1 for a failed search or file
// operation.
int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <output file> [threads]\n", argv[0]);
        return 2;
    }
    // hardware_concurrency() may return 0 when the count is unknown; the search then gets one
    // thread.
    unsigned nThreads = std::max(1u, std::thread::hardware_concurrency());
    if (argc == 3) {
        const char* pend = argv[2] + std::strlen(argv[2]);
        const std::from_chars_result result = std::from_chars(argv[2], pend, nThreads);
        // from_chars stops at the first non-digit, so "4x" parses as 4 and only the end pointer
        // rejects it.
        if (result.ec != std::errc() || result.ptr != pend || nThreads == 0) {
            std::fprintf(stderr, "bad thread count: %s\n", argv[2]);
            return 2;
        }
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const int64_t nStart = CurrentTimeMillis();
    uint256 hashPrev = hashGenesisBlockTestNet;
    for (int nHeight = 1; nHeight <= FIXTURE_TIP_HEIGHT; nHeight++) {
        CBlock block;
        if (!MakeFixtureBlock(hashPrev, nHeight, nThreads, block)) {
            std::fprintf(stderr, "no nonce meets the target at height %d\n", nHeight);
            return 1;
        }
        const std::string strRecord = BlockFileRecord(block);
        if (std::fwrite(strRecord.data(), 1, strRecord.size(), file) != strRecord.size()) {
            std::perror(argv[1]);
            return 1;
        }
        hashPrev = block.GetHash();
        if (nHeight % 500 == 0)
            std::printf("height %d\n", nHeight);
    }
    // Buffered bytes may reach the disk only here, so a write error can first show at the close.
    if (std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("tip height %d\ntip hash   %s\n%u threads, %lld ms\n", FIXTURE_TIP_HEIGHT, hashPrev.ToHex().c_str(),
                nThreads, static_cast<long long>(CurrentTimeMillis() - nStart));
    return 0;
}
