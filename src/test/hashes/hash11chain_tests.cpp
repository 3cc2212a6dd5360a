/*
 * Checks the chained hash in three ways: against stored answers, against its eleven stages run one
 * after another from here, and for how it treats single bits, range ends and concurrent calls. The
 * stage functions are wrapped so that each takes and returns a byte vector, which lets the output
 * of one be passed straight to the next. The tests that need a block header build it from a seed,
 * so their input is fixed from run to run. Expected values are either literals or come from those
 * separate stages, except where a test only compares two results of the chain itself.
 */
#include "hashes/hash11chain.h"

#include "hashes/blake.h"
#include "hashes/bmw.h"
#include "hashes/cubehash.h"
#include "hashes/echo.h"
#include "hashes/groestl.h"
#include "hashes/jh.h"
#include "hashes/keccak.h"
#include "hashes/luffa.h"
#include "hashes/shavite.h"
#include "hashes/simd.h"
#include "hashes/skein.h"
#include "test/hashes/aespaths.h"
#include "test/hashes/vectorpaths.h"
#include "support/uint256.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The three functions are template arguments, so instantiations for different context types all
// share one plain signature. That is what lets StageTrace keep them in a single array.
template <class Context, void (*Init)(Context&), void (*Update)(Context&, const void*, size_t),
          void (*Finish)(Context&, void*)>
std::vector<unsigned char> Digest512(const std::vector<unsigned char>& msg)
{
    // A new context for each call, so no state passes from one stage to the next except the
    // digest.
    Context ctx;
    unsigned char digest[64];
    Init(ctx);
    Update(ctx, msg.data(), msg.size());
    Finish(ctx, digest);
    return std::vector<unsigned char>(digest, digest + 64);
}

// The eleven stage digests of a message, each stage run on its own, as text
// for a failure message: a wrong stage shows where the chain first departs.
std::string StageTrace(const std::vector<unsigned char>& msg)
{
    std::vector<unsigned char> (*const stages[11])(const std::vector<unsigned char>&) = {
        Digest512<BlakeBigContext, Blake512Init, Blake512Update, Blake512Finish>,
        Digest512<BmwBigContext, Bmw512Init, Bmw512Update, Bmw512Finish>,
        Digest512<GroestlBigContext, Groestl512Init, Groestl512Update, Groestl512Finish>,
        Digest512<SkeinContext, Skein512Init, Skein512Update, Skein512Finish>,
        Digest512<JhContext, Jh512Init, Jh512Update, Jh512Finish>,
        Digest512<KeccakContext, Keccak512Init, Keccak512Update, Keccak512Finish>,
        Digest512<Luffa512Context, Luffa512Init, Luffa512Update, Luffa512Finish>,
        Digest512<CubeHashContext, CubeHash512Init, CubeHash512Update, CubeHash512Finish>,
        Digest512<ShaviteBigContext, Shavite512Init, Shavite512Update, Shavite512Finish>,
        Digest512<SimdBigContext, Simd512Init, Simd512Update, Simd512Finish>,
        Digest512<EchoBigContext, Echo512Init, Echo512Update, Echo512Finish>,
    };
    std::string str;
    // The first stage reads the message at its own length; each later one reads the 64 bytes the
    // stage before it returned.
    std::vector<unsigned char> data = msg;
    for (int k = 0; k < 11; k++) {
        data = stages[k](data);
        str += "stage " + std::to_string(k + 1) + ": " + BytesToHex(data) + "\n";
    }
    return str;
}

// Byte i is chSeed + 29 * i modulo 256: seed 7 gives 7, 36, 65 and so on, and byte 9 wraps from
// 268 to 12. As 29 is odd, the 80 bytes are all different, so swapped or repeated bytes would
// alter the input.
std::vector<unsigned char> Header(unsigned char chSeed)
{
    std::vector<unsigned char> header(80);
    for (size_t i = 0; i < header.size(); i++)
        header[i] = static_cast<unsigned char>(chSeed + 29 * i);
    return header;
}

}  // namespace

// The block hash's own known answers, as the hex text of the uint256, on
// every code path of the modules.
TEST(Hash11ChainTests, KnownAnswers)
{
    const std::vector<unsigned char> abc = {'a', 'b', 'c'}, zeros(80, 0);
    const struct {
        const std::vector<unsigned char>* pmsg;
        const char* pszHash;
    } answers[] = {
        {nullptr, "ba4e5867eb17cdc33dccb6cc7175256320e2b4627ec221a26e5783902072b551"},
        {&abc, "f436558e99a70493b0f242f1ef355bbf6b1a8736f55cb8855dab0f86555f67cb"},
        {&zeros, "a33e7ae4978d4c851d725e5ed811a662f52ab65d011ef656ce5b968061842883"},
    };
    // The loops are nested so that each AES path runs together with each vector path, since one
    // chain uses stages of both kinds.
    ForEachAesPath([&] {
        ForEachVectorPath([&] {
            for (const auto& answer : answers) {
                std::vector<unsigned char> msg = answer.pmsg ? *answer.pmsg : std::vector<unsigned char>();
                // The trace is computed before the hash, even when the check passes, and on the
                // paths now chosen, so it shows a stage that goes wrong on this path only.
                SCOPED_TRACE(StageTrace(msg));
                // The empty input comes as two null pointers.
                uint256 hash = Hash11Chain(msg.data(), msg.data() + msg.size());
                EXPECT_EQ(hash.ToHex(), answer.pszHash);
            }
        });
    });
}

// The hash is the first 32 bytes of the last stage's digest, byte 0 least
// significant; the hex text shows them reversed.
TEST(Hash11ChainTests, IsTheFirstHalfOfTheLastDigest)
{
    std::vector<unsigned char> header = Header(7);
    std::vector<unsigned char> data = header;
    // The stages are written out in order, each reading the digest before it; changing the order
    // changes the result.
    data = Digest512<BlakeBigContext, Blake512Init, Blake512Update, Blake512Finish>(data);
    data = Digest512<BmwBigContext, Bmw512Init, Bmw512Update, Bmw512Finish>(data);
    data = Digest512<GroestlBigContext, Groestl512Init, Groestl512Update, Groestl512Finish>(data);
    data = Digest512<SkeinContext, Skein512Init, Skein512Update, Skein512Finish>(data);
    data = Digest512<JhContext, Jh512Init, Jh512Update, Jh512Finish>(data);
    data = Digest512<KeccakContext, Keccak512Init, Keccak512Update, Keccak512Finish>(data);
    data = Digest512<Luffa512Context, Luffa512Init, Luffa512Update, Luffa512Finish>(data);
    data = Digest512<CubeHashContext, CubeHash512Init, CubeHash512Update, CubeHash512Finish>(data);
    data = Digest512<ShaviteBigContext, Shavite512Init, Shavite512Update, Shavite512Finish>(data);
    data = Digest512<SimdBigContext, Simd512Init, Simd512Update, Simd512Finish>(data);
    data = Digest512<EchoBigContext, Echo512Init, Echo512Update, Echo512Finish>(data);
    uint256 hash = Hash11Chain(header.data(), header.data() + header.size());
    EXPECT_EQ(std::vector<unsigned char>(hash.begin(), hash.end()),
              std::vector<unsigned char>(data.begin(), data.begin() + 32));
    // In reverse order the last 32 positions are bytes 31 down to 0, the half that the hash keeps.
    EXPECT_EQ(hash.ToHex(), BytesToHex(data.rend() - 32, data.rend()));
}

// Every one of the 640 header bits changes the hash; only the given range
// counts, whatever lies beyond it.
TEST(Hash11ChainTests, EveryHeaderBitCounts)
{
    std::vector<unsigned char> header = Header(3);
    uint256 hash = Hash11Chain(header.data(), header.data() + 80);
    for (size_t bit = 0; bit < 640; bit++) {
        // Bit 13, for example, is mask 0x20 in byte 1. The same XOR below restores it, so each try
        // differs from the base header in one bit.
        header[bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
        EXPECT_NE(Hash11Chain(header.data(), header.data() + 80), hash) << "bit " << bit;
        header[bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
    }
    // The header is back to its first value here, so the old hash still applies while the range
    // ends at byte 80.
    header.push_back(0x55);
    EXPECT_EQ(Hash11Chain(header.data(), header.data() + 80), hash);
    EXPECT_NE(Hash11Chain(header.data(), header.data() + 81), hash);
}

// An empty range hashes the empty message whatever its pointers are: null,
// or anywhere in or one past the end of a buffer.
TEST(Hash11ChainTests, EmptyRangeAnywhere)
{
    std::vector<unsigned char> buffer(16, 0xEE);
    uint256 empty = Hash11Chain(nullptr, nullptr);
    EXPECT_EQ(Hash11Chain(buffer.data() + 16, buffer.data() + 16), empty);
    EXPECT_EQ(Hash11Chain(buffer.data() + 3, buffer.data() + 3), empty);
}

TEST(Hash11ChainTests, ThreadsHashingAtOnceAgree)
{
    const std::vector<unsigned char> header = Header(11);
    const uint256 expected = Hash11Chain(header.data(), header.data() + 80);
    std::vector<std::thread> threads;
    std::vector<int> vMismatches(8, 0);
    for (int t = 0; t < 8; t++) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference, so the threads must be joined before those locals go away.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; i++)
                if (Hash11Chain(header.data(), header.data() + 80) != expected)
                    vMismatches[t]++;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Each thread wrote only its own counter, so no lock is needed, and the joins make the counts
    // visible here.
    for (int t = 0; t < 8; t++)
        EXPECT_EQ(vMismatches[t], 0) << "thread " << t;
}
