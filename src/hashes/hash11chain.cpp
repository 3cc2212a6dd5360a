/*
 * Runs the input through eleven instances of one stage template, each bound at compile time to a
 * context type and its three members. Data moves through a local array of 64-byte slots, and the
 * last slot is cut down to the result. The order of the stages is part of the hash: swapping two
 * gives different block hashes.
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

#include <cstring>

namespace {

// One stage on a fresh context: the digest of nLen bytes into out.
template <class Context, void (*Init)(Context&), void (*Update)(Context&, const void*, size_t),
          void (*Finish)(Context&, void*)>
inline void Stage(const unsigned char* p, size_t nLen, unsigned char* out)
{
    // Holds no defined values until Init, which must therefore come before Update.
    Context ctx;
    Init(ctx);
    Update(ctx, p, nLen);
    // Writes 64 bytes for the 512-bit members used here, so out needs that much room.
    Finish(ctx, out);
}

}  // namespace

uint256 Hash11Chain(const void* pbegin, const void* pend)
{
    const unsigned char* p = static_cast<const unsigned char*>(pbegin);
    // pend must not lie before pbegin, or the negative difference wraps to a huge length; equal
    // pointers give 0.
    size_t nLen = static_cast<size_t>(static_cast<const unsigned char*>(pend) - p);

    // Stage k writes slot k - 1, which stage k + 1 reads whole.
    unsigned char digest[11][64];
    // Only this stage depends on the caller's length; the later ones take 512 / 8 = 64 bytes.
    Stage<BlakeBigContext, Blake512Init, Blake512Update, Blake512Finish>(p, nLen, digest[0]);
    Stage<BmwBigContext, Bmw512Init, Bmw512Update, Bmw512Finish>(digest[0], 64, digest[1]);
    Stage<GroestlBigContext, Groestl512Init, Groestl512Update, Groestl512Finish>(digest[1], 64, digest[2]);
    Stage<SkeinContext, Skein512Init, Skein512Update, Skein512Finish>(digest[2], 64, digest[3]);
    Stage<JhContext, Jh512Init, Jh512Update, Jh512Finish>(digest[3], 64, digest[4]);
    Stage<KeccakContext, Keccak512Init, Keccak512Update, Keccak512Finish>(digest[4], 64, digest[5]);
    Stage<Luffa512Context, Luffa512Init, Luffa512Update, Luffa512Finish>(digest[5], 64, digest[6]);
    Stage<CubeHashContext, CubeHash512Init, CubeHash512Update, CubeHash512Finish>(digest[6], 64, digest[7]);
    Stage<ShaviteBigContext, Shavite512Init, Shavite512Update, Shavite512Finish>(digest[7], 64, digest[8]);
    Stage<SimdBigContext, Simd512Init, Simd512Update, Simd512Finish>(digest[8], 64, digest[9]);
    Stage<EchoBigContext, Echo512Init, Echo512Update, Echo512Finish>(digest[9], 64, digest[10]);

    uint256 hash;
    // Keeps digest bytes 0 to 31 in order and drops bytes 32 to 63.
    memcpy(hash.begin(), digest[10], hash.size());
    return hash;
}
