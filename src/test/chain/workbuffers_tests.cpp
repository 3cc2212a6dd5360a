/*
 * Checks the SHA-256 block compression and the work buffers made from a block header against
 * independently computed results. The code under test takes each four-byte word with its bytes
 * reversed, while the local compression reads plain message bytes, so Swapped stands between the
 * two forms. The first test pins the compression itself, from the usual start and from an
 * arbitrary state. The second builds the 80 header bytes by hand, compares the buffers with them,
 * then runs that same compression over the buffers as a hasher would.
 */
#include "chain/workbuffers.h"

#include "crypto/hash.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The state a SHA-256 message starts from. A later block of the same message starts from the state
// the block before it left.
const uint32_t INITIAL[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// A plain SHA-256 compression of 64 message bytes (FIPS 180-4, 6.2.2), the
// message words read big-endian, as the second opinion on the midstate.
void PlainCompress(uint32_t* state, const unsigned char* msg)
{
    // The state is both input and output, so callers copy their starting values in first.
    static const uint32_t K[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    // Valid for n from 1 to 31, since 0 would shift by 32 bits, which is undefined. The calls
    // below pass constants from 2 to 25.
    auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    uint32_t w[64];
    for (int t = 0; t < 16; t++)
        w[t] = uint32_t(msg[4 * t]) << 24 | uint32_t(msg[4 * t + 1]) << 16 | uint32_t(msg[4 * t + 2]) << 8 |
               uint32_t(msg[4 * t + 3]);
    // Each word needs the ones 2, 7, 15 and 16 places back, so the words must be filled in rising
    // order. The sums are meant to wrap at 32 bits.
    for (int t = 16; t < 64; t++) {
        uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
             h = state[7];
    for (int t = 0; t < 64; t++) {
        uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[t] + w[t];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // Shift from h down to a, so that each variable takes its neighbour's value before that is
        // overwritten. t1 and t2 were taken from the old values above.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the incoming state, not replacing it, is what lets the result serve as the start
    // of the next block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// Reverses each group of four bytes, so 01 02 03 04 becomes 04 03 02 01. Doing it twice gives the
// input back, which is why it serves both to prepare input and to undo the swap in output. n must
// be a multiple of 4, or the last group would reach past the end.
std::vector<unsigned char> Swapped(const unsigned char* p, size_t n)
{
    std::vector<unsigned char> v(p, p + n);
    for (size_t i = 0; i < n; i += 4) {
        std::swap(v[i], v[i + 3]);
        std::swap(v[i + 1], v[i + 2]);
    }
    return v;
}

// Turns digest bytes into words comparable with a compression state: ba 78 16 bf gives 0xba7816bf.
// Reads 4 * nWords bytes.
std::vector<uint32_t> BigEndianWords(const unsigned char* p, size_t nWords)
{
    std::vector<uint32_t> v;
    for (size_t i = 0; i < nWords; i++)
        v.push_back(uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
                    uint32_t(p[4 * i + 3]));
    return v;
}

// Appends the least significant byte first whatever the host's byte order: 6 becomes 06 00 00 00.
void PutLE32(std::vector<unsigned char>& v, uint32_t n)
{
    for (int i = 0; i < 4; i++)
        v.push_back(static_cast<unsigned char>(n >> (8 * i)));
}

}  // namespace

// The one-block messages "" and "abc" of FIPS 180-4, padded, in the
// word-swapped form; and a chained state against the plain compression.
TEST(Sha256CompressBlockTest, PublishedDigestsAndAGivenState)
{
    struct Case {
        const char* pszMessage;
        uint32_t digest[8];
    } cases[] = {
        {"", {0xe3b0c442, 0x98fc1c14, 0x9afbf4c8, 0x996fb924, 0x27ae41e4, 0x649b934c, 0xa495991b, 0x7852b855}},
        {"abc", {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223, 0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad}},
    };
    for (const Case& c : cases) {
        unsigned char block[64] = {};
        const size_t nLen = strlen(c.pszMessage);
        memcpy(block, c.pszMessage, nLen);
        block[nLen] = 0x80;
        // The length in bits goes at the end: 24 for "abc". One byte holds it only for messages
        // under 32 bytes.
        block[63] = static_cast<unsigned char>(8 * nLen);
        uint32_t state[8];
        Sha256CompressBlock(state, Swapped(block, 64).data(), INITIAL);
        EXPECT_EQ(std::vector<uint32_t>(state, state + 8), std::vector<uint32_t>(c.digest, c.digest + 8))
            << c.pszMessage;
    }

    unsigned char msg[64];
    uint32_t init[8];
    // The 64 byte values all differ, so a misplaced byte changes the input; the cast wraps the
    // larger ones, 444 becoming 188.
    for (int i = 0; i < 64; i++)
        msg[i] = static_cast<unsigned char>(7 * i + 3);
    for (int i = 0; i < 8; i++)
        init[i] = 0x01234567u * (i + 1);
    uint32_t state[8], expected[8];
    memcpy(expected, init, sizeof(init));
    PlainCompress(expected, msg);
    Sha256CompressBlock(state, Swapped(msg, 64).data(), init);
    EXPECT_EQ(std::vector<uint32_t>(state, state + 8), std::vector<uint32_t>(expected, expected + 8));
}

TEST(FormatWorkBuffersTest, LayoutAndMidstate)
{
    CBlock block;
    block.nVersion = 6;
    // The two hashes share no byte value, so exchanged fields or reversed bytes would show.
    for (int i = 0; i < 32; i++) {
        block.hashPrevBlock.begin()[i] = static_cast<unsigned char>(i + 1);
        block.hashMerkleRoot.begin()[i] = static_cast<unsigned char>(0xa0 + i);
    }
    block.nTime = 1470831818;
    block.nBits = 0x1e0fffff;
    block.nNonce = 0x12345678;

    std::vector<unsigned char> vHeader;
    PutLE32(vHeader, 6);
    vHeader.insert(vHeader.end(), block.hashPrevBlock.begin(), block.hashPrevBlock.end());
    vHeader.insert(vHeader.end(), block.hashMerkleRoot.begin(), block.hashMerkleRoot.end());
    PutLE32(vHeader, block.nTime);
    PutLE32(vHeader, block.nBits);
    PutLE32(vHeader, block.nNonce);
    ASSERT_EQ(vHeader.size(), 80u);

    unsigned char midstate[32], data[128], hash1[64];
    // Filled with a pattern so that bytes the call fails to write do not pass by chance.
    memset(midstate, 0xcc, sizeof(midstate));
    FormatWorkBuffers(block, midstate, data, hash1);

    // Before the swap: the header, 0x80, zeros, 0x02 0x80; and for hash1
    // zeros, 0x80, zeros, 0x01 0x00.
    std::vector<unsigned char> vData = vHeader;
    // The growth is filled with zeros. The closing 0x0280 is 640, the bits in 80 bytes; the 0x0100
    // in hash1 is 256, the bits in a 32-byte digest.
    vData.resize(128);
    vData[80] = 0x80;
    vData[126] = 0x02;
    vData[127] = 0x80;
    EXPECT_EQ(Swapped(data, 128), vData);
    std::vector<unsigned char> vHash1(64);
    vHash1[32] = 0x80;
    vHash1[62] = 0x01;
    EXPECT_EQ(Swapped(hash1, 64), vHash1);
    // The same bytes as they are sent: each word reversed.
    EXPECT_EQ(data[83], 0x80);
    // Byte i of the plain form lands at i ^ 3, so 126 is found at 125 and 127 at 124.
    EXPECT_EQ(data[125], 0x02);
    EXPECT_EQ(data[124], 0x80);
    EXPECT_EQ(hash1[35], 0x80);
    EXPECT_EQ(hash1[61], 0x01);

    // The midstate is the plain compression of the first 64 header bytes,
    // each word least significant byte first.
    uint32_t expected[8];
    memcpy(expected, INITIAL, sizeof(INITIAL));
    PlainCompress(expected, vHeader.data());
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(midstate[4 * i + j], static_cast<unsigned char>(expected[i] >> (8 * j))) << i;

    // What a hasher does with the buffers gives OpenSSL's SHA-256 of the
    // header, and from hash1 the double SHA-256 of the block hash routine.
    uint32_t state[8];
    // The second half of data holds the last 16 header bytes and the padding, so it must continue
    // from the midstate and not from INITIAL.
    Sha256CompressBlock(state, data + 64, expected);
    unsigned char digest[32];
    SHA256(vHeader.data(), vHeader.size(), digest);
    EXPECT_EQ(std::vector<uint32_t>(state, state + 8), BigEndianWords(digest, 8));

    unsigned char second[64];
    // hash1 supplies the padding in its upper half; the first digest, swapped into the same form,
    // replaces its lower 32 bytes. The second hash is a new message and so starts from INITIAL.
    memcpy(second, hash1, 64);
    std::vector<unsigned char> vFirst = Swapped(digest, 32);
    memcpy(second, vFirst.data(), 32);
    Sha256CompressBlock(state, second, INITIAL);
    const uint256 hashDouble = DoubleSha256(vHeader.begin(), vHeader.end());
    EXPECT_EQ(std::vector<uint32_t>(state, state + 8), BigEndianWords(hashDouble.begin(), 8));
}
