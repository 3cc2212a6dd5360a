// CubeHash16/32: a 1024-bit state, 32-byte blocks, 16 rounds per block and
// 160 final rounds, in the output sizes 224, 256, 384 and 512 bits. One
// context serves every size; the size only picks the initial state and how
// many words the finish writes. Message and digest words are little-endian.
// On x86 the cores also have wide code, chosen at run time by the vector code
// level (hashes/vectorcode.h); every level gives the same digests.
#ifndef QUORVELLA_HASHES_CUBEHASH_H
#define QUORVELLA_HASHES_CUBEHASH_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct CubeHashContext {
    unsigned char buf[32];  // partial block
    size_t nFill;           // bytes in buf, 0 to 31 between calls
    uint32_t x[32];         // the state; x[i] is the word the design indexes by the bits of i
};

// The members (hashes/hashmembers.h): CubeHash224Init, CubeHash224Update,
// CubeHash224Finish, CubeHash224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(CubeHash, 224, CubeHashContext);
HASH_MEMBERS(CubeHash, 256, CubeHashContext);
HASH_MEMBERS(CubeHash, 384, CubeHashContext);
HASH_MEMBERS(CubeHash, 512, CubeHashContext);

// The cores. The finish writes the first nOutWords state words and leaves
// the context to be set up again by the caller.
void CubeHashUpdate(CubeHashContext& ctx, const void* data, size_t nLen);
void CubeHashFinish(CubeHashContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                    size_t nOutWords);

#endif  // QUORVELLA_HASHES_CUBEHASH_H
