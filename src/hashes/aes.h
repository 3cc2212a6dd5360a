// AES building blocks of the Groestl, SHAvite-3 and ECHO modules.
//
// The S-box and the four round tables are computed by the compiler from
// their definition: arithmetic in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1,
// the S-box as the affine map of the multiplicative inverse. They are
// read-only data; nothing is built at run time.
//
// An AES state is four 32-bit columns; the low byte of a column is row 0,
// so a column is the little-endian word of four consecutive state bytes.
#ifndef QUORVELLA_HASHES_AES_H
#define QUORVELLA_HASHES_AES_H

#include <cstdint>

// Product of two field elements.
constexpr uint8_t AesMultiply(uint8_t a, uint8_t b)
{
    unsigned nProduct = 0, x = a;
    for (int i = 0; i < 8; ++i) {
        if (b & (1u << i))
            nProduct ^= x;
        x = (x << 1) ^ ((x & 0x80) ? 0x11B : 0);
    }
    return static_cast<uint8_t>(nProduct);
}

// The S-box entry of x: the inverse of x (0 for 0), then the affine map.
constexpr uint8_t AesSboxEntry(uint8_t x)
{
    // x^254 is the inverse of x in the field, and 0 for 0.
    uint8_t nInverse = 1, nPower = x;
    for (unsigned e = 254; e != 0; e >>= 1) {
        if (e & 1)
            nInverse = AesMultiply(nInverse, nPower);
        nPower = AesMultiply(nPower, nPower);
    }
    unsigned b = nInverse, s = b;
    for (int i = 1; i <= 4; ++i)
        s ^= ((b << i) | (b >> (8 - i))) & 0xFF;
    return static_cast<uint8_t>(s ^ 0x63);
}

struct CAesTables {
    uint8_t sbox[256];
    // round[r][x]: the column that SubBytes and MixColumns make of byte x
    // standing in row r; round[0][x] holds 2S(x), S(x), S(x), 3S(x) from the
    // low byte up, and round[r] is round[0] rotated left by 8r bits.
    uint32_t round[4][256];
};

constexpr CAesTables BuildAesTables()
{
    CAesTables t{};
    for (unsigned x = 0; x < 256; ++x) {
        uint8_t s = AesSboxEntry(static_cast<uint8_t>(x));
        t.sbox[x] = s;
        uint32_t w = uint32_t(AesMultiply(s, 2)) | uint32_t(s) << 8 | uint32_t(s) << 16 |
                     uint32_t(AesMultiply(s, 3)) << 24;
        for (int r = 0; r < 4; ++r)
            t.round[r][x] = r == 0 ? w : (w << (8 * r)) | (w >> (32 - 8 * r));
    }
    return t;
}

inline constexpr CAesTables aesTables = BuildAesTables();

// One AES encryption round without its round key (SubBytes, ShiftRows,
// MixColumns) on the columns x0..x3, into y0..y3 (which must not alias them).
inline void AesRound(uint32_t x0, uint32_t x1, uint32_t x2, uint32_t x3,
                     uint32_t& y0, uint32_t& y1, uint32_t& y2, uint32_t& y3)
{
    const uint32_t (*T)[256] = aesTables.round;
    y0 = T[0][x0 & 0xFF] ^ T[1][(x1 >> 8) & 0xFF] ^ T[2][(x2 >> 16) & 0xFF] ^ T[3][x3 >> 24];
    y1 = T[0][x1 & 0xFF] ^ T[1][(x2 >> 8) & 0xFF] ^ T[2][(x3 >> 16) & 0xFF] ^ T[3][x0 >> 24];
    y2 = T[0][x2 & 0xFF] ^ T[1][(x3 >> 8) & 0xFF] ^ T[2][(x0 >> 16) & 0xFF] ^ T[3][x1 >> 24];
    y3 = T[0][x3 & 0xFF] ^ T[1][(x0 >> 8) & 0xFF] ^ T[2][(x1 >> 16) & 0xFF] ^ T[3][x2 >> 24];
}

// The AES-NI code paths exist on x86 with a compiler that builds single
// functions for the AES and SSSE3 instructions; they are chosen at run time.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define HASHES_HAVE_AESNI 1
#define HASHES_AESNI_TARGET __attribute__((target("aes,ssse3")))
#endif

// Whether this processor has the AES instructions (and the SSSE3 ones that
// the AES-NI code paths also use).
bool AesNiSupported();

// Whether the modules run their AES-NI code; on by default where supported.
// Both code paths give the same digests; switching serves the tests and the
// benchmarks, and asking for AES-NI where it is missing keeps the portable code.
bool AesNiEnabled();
void EnableAesNi(bool fEnable);

// The wide AES code: AES rounds on two or four blocks at once in 256-bit or
// 512-bit registers (VAES) and products in GF(2^8) by one instruction (GFNI),
// with AVX-512 (F, VL, and BW for the products on 512-bit registers) for its
// 32 registers and three-input logic, for a module that has several states
// to run side by side. It runs in place of the AES-NI code where that is
// enabled, the vector code level (hashes/vectorcode.h) is AVX-512 and the
// processor has VAES, GFNI and AVX-512 BW; the tests and the benchmarks
// choose it through those two switches.
#ifdef HASHES_HAVE_AESNI
#define HASHES_HAVE_VAES 1
#define HASHES_VAES_TARGET __attribute__((target("aes,ssse3,avx2,avx512f,avx512vl,avx512bw,vaes,gfni")))
#endif

// Whether this processor has VAES, GFNI and AVX-512 BW.
bool VaesSupported();

// Whether the modules run their wide AES code.
bool VaesEnabled();

#endif  // QUORVELLA_HASHES_AES_H
