// CubeHash16/32: a 1024-bit state, 32-byte blocks, 16 rounds per block and
// 160 final rounds, in the output sizes 224, 256, 384 and 512 bits. One
// context serves every size; the size only picks the initial state and how
// many words the finish writes. Message and digest words are little-endian.
// On x86 the cores also have wide code, chosen at run time by the vector code
// level (hashes/vectorcode.h); every level gives the same digests.
//
// Every member follows hashes/hashcommon.h: Init sets a context up, Update
// absorbs bytes, Finish writes the digest and sets the context up again, and
// FinishBits first appends the top nBits (0 to 7) bits of chExtra.
#ifndef QUORVELLA_HASHES_CUBEHASH_H
#define QUORVELLA_HASHES_CUBEHASH_H

#include <cstddef>
#include <cstdint>

struct CubeHashContext {
    unsigned char buf[32];  // partial block
    size_t nFill;           // bytes in buf, 0 to 31 between calls
    uint32_t x[32];         // the state; x[i] is the word the design indexes by the bits of i
};

void CubeHash224Init(CubeHashContext& ctx);
void CubeHash224Update(CubeHashContext& ctx, const void* data, size_t nLen);
void CubeHash224Finish(CubeHashContext& ctx, void* digest);  // 28 bytes
void CubeHash224FinishBits(CubeHashContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void CubeHash256Init(CubeHashContext& ctx);
void CubeHash256Update(CubeHashContext& ctx, const void* data, size_t nLen);
void CubeHash256Finish(CubeHashContext& ctx, void* digest);  // 32 bytes
void CubeHash256FinishBits(CubeHashContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void CubeHash384Init(CubeHashContext& ctx);
void CubeHash384Update(CubeHashContext& ctx, const void* data, size_t nLen);
void CubeHash384Finish(CubeHashContext& ctx, void* digest);  // 48 bytes
void CubeHash384FinishBits(CubeHashContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void CubeHash512Init(CubeHashContext& ctx);
void CubeHash512Update(CubeHashContext& ctx, const void* data, size_t nLen);
void CubeHash512Finish(CubeHashContext& ctx, void* digest);  // 64 bytes
void CubeHash512FinishBits(CubeHashContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

// The cores. The finish writes the first nOutWords state words and leaves
// the context to be set up again by the caller.
void CubeHashUpdate(CubeHashContext& ctx, const void* data, size_t nLen);
void CubeHashFinish(CubeHashContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                    size_t nOutWords);

#endif  // QUORVELLA_HASHES_CUBEHASH_H
