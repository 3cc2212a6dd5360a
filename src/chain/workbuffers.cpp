/*
 * Lays out a block header and a digest slot as padded SHA-256 messages in word-swapped form, and
 * computes the state after the header's first 64 bytes. FormatWorkBuffers swaps its data before
 * Sha256CompressBlock swaps a copy back, so the two swaps must stay paired or the midstate would
 * be wrong.
 */
#include "chain/workbuffers.h"

#include "support/serialize.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace {

// The SHA-256 initial state (FIPS 180-4).
const uint32_t SHA256_INITIAL_STATE[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

}  // namespace

void SwapWorkWords(unsigned char* p, size_t nBytes)
{
    // Bytes 01 02 03 04 become 04 03 02 01.
    for (size_t i = 0; i + 4 <= nBytes; i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}

void Sha256CompressBlock(uint32_t* pstate, const unsigned char* pinput, const uint32_t* pinit)
{
    unsigned char block[64];
    std::memcpy(block, pinput, sizeof(block));
    SwapWorkWords(block, sizeof(block));
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    // Replaces the state that SHA256_Init has just set.
    for (int i = 0; i < 8; i++)
        ctx.h[i] = pinit[i];
    SHA256_Transform(&ctx, block);
    for (int i = 0; i < 8; i++)
        pstate[i] = ctx.h[i];
}

void FormatWorkBuffers(const CBlock& block, unsigned char* pmidstate, unsigned char* pdata, unsigned char* phash1)
{
    CDataStream ssHeader(STREAM_NETWORK | STREAM_HEADER_ONLY, PEER_PROTOCOL_NUMBER);
    ssHeader << block;

    unsigned char data[128] = {};
    std::copy(ssHeader.begin(), ssHeader.end(), data);
    data[80] = 0x80;
    // 0x0280 is 640, the header's 80 bytes in bits.
    data[126] = 0x02;
    data[127] = 0x80;
    unsigned char hash1[64] = {};
    hash1[32] = 0x80;
    hash1[62] = 0x01;
    SwapWorkWords(data, sizeof(data));
    SwapWorkWords(hash1, sizeof(hash1));

    uint32_t state[8];
    Sha256CompressBlock(state, data, SHA256_INITIAL_STATE);
    // The word 0x6a09e667 would be stored as 67 e6 09 6a.
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 4; j++)
            pmidstate[4 * i + j] = static_cast<unsigned char>(state[i] >> (8 * j));
    std::memcpy(pdata, data, sizeof(data));
    std::memcpy(phash1, hash1, sizeof(hash1));
}
