/*
 * Computes double SHA-256, Hash160 and MurmurHash3 over whole byte ranges, and double SHA-256 over
 * data that arrives in pieces. The one-call forms and CDoubleShaWriter all end their double hash
 * in FinishDouble, so equal bytes give equal hashes however they were split. The writer holds
 * bytes back in its buffer, which has to reach the SHA-256 context before any later bytes and
 * before the end.
 */
#include "crypto/hash.h"

#include "hashes/hashcommon.h"

#include <openssl/ripemd.h>

// The low-level SHA-256 calls cost a fraction of the EVP one-shot, which
// fetches the digest on every call.

static void FinishDouble(SHA256_CTX& ctx, uint256& hash)
{
    // The first digest is copied out because the same context is then started afresh for the
    // second pass. The caller's context is used up afterwards.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_Final(digest, &ctx);
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, digest, sizeof(digest));
    SHA256_Final(hash.begin(), &ctx);
}

uint256 DoubleSha256Bytes(const void* p, size_t n)
{
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, p, n);
    uint256 hash;
    FinishDouble(ctx, hash);
    return hash;
}

uint256 DoubleSha256Bytes(const void* p1, size_t n1, const void* p2, size_t n2)
{
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, p1, n1);
    SHA256_Update(&ctx, p2, n2);
    uint256 hash;
    FinishDouble(ctx, hash);
    return hash;
}

Digest160 Hash160Bytes(const void* p, size_t n)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, p, n);
    SHA256_Final(digest, &ctx);
    Digest160 hash;
    // RIPEMD-160 reads the 32 raw digest bytes, and its 20-byte result fills the Digest160.
    RIPEMD160_CTX rctx;
    RIPEMD160_Init(&rctx);
    RIPEMD160_Update(&rctx, digest, sizeof(digest));
    RIPEMD160_Final(hash.begin(), &rctx);
    return hash;
}

CDoubleShaWriter::CDoubleShaWriter(int nTypeIn, int nVersionIn) : nType(nTypeIn), nVersion(nVersionIn)
{
    SHA256_Init(&ctx);
}

void CDoubleShaWriter::WriteThrough(const char* pch, size_t n)
{
    // Older bytes go in first to keep the order of the stream. With 250 bytes buffered and 10 more
    // written, the 250 are hashed here and the 10 start the new buffer; a write of 256 or more
    // skips the buffer.
    SHA256_Update(&ctx, buf, nBuffered);
    nBuffered = 0;
    if (n < sizeof(buf)) {
        memcpy(buf, pch, n);
        nBuffered = n;
    } else {
        SHA256_Update(&ctx, pch, n);
    }
}

uint256 CDoubleShaWriter::GetHash()
{
    // Whatever is still buffered belongs to the message, so it must be hashed before the context
    // is finished.
    SHA256_Update(&ctx, buf, nBuffered);
    nBuffered = 0;
    uint256 hash;
    FinishDouble(ctx, hash);
    return hash;
}

uint32_t MurmurHash3(uint32_t nSeed, const std::vector<unsigned char>& vData)
{
    const uint32_t c1 = 0xcc9e2d51;
    const uint32_t c2 = 0x1b873593;
    const size_t nBlocks = vData.size() / 4;
    const unsigned char* p = vData.data();

    uint32_t h1 = nSeed;
    for (size_t i = 0; i < nBlocks; i++) {
        uint32_t k1 = DecodeLe32(p + 4 * i);
        k1 *= c1;
        k1 = RotateLeft32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
        h1 = RotateLeft32(h1, 13);
        h1 = h1 * 5 + 0xe6546b64;
    }

    // The last 0 to 3 bytes. For 7 bytes, one block is mixed above and tail[0] to tail[2] are
    // bytes 4 to 6, joined little-endian by falling through the cases. With no bytes left, no case
    // applies and tail is not read.
    const unsigned char* tail = p + 4 * nBlocks;
    uint32_t k1 = 0;
    switch (vData.size() & 3) {
    case 3:
        k1 ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k1 ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k1 ^= tail[0];
        k1 *= c1;
        k1 = RotateLeft32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
    }

    // The length tells apart inputs whose tails mix to nothing: a single zero byte leaves h1 as
    // the empty input does until this step.
    h1 ^= static_cast<uint32_t>(vData.size());
    h1 ^= h1 >> 16;
    h1 *= 0x85ebca6b;
    h1 ^= h1 >> 13;
    h1 *= 0xc2b2ae35;
    h1 ^= h1 >> 16;
    return h1;
}
