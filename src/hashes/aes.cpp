#include "hashes/aes.h"

#include "hashes/vectorcode.h"

#include <atomic>

#ifdef HASHES_HAVE_AESNI
#include <cpuid.h>
#endif

static_assert(aesTables.sbox[0x00] == 0x63 && aesTables.sbox[0x01] == 0x7C &&
                  aesTables.sbox[0x53] == 0xED && aesTables.sbox[0xFF] == 0x16,
              "AES S-box");

bool AesNiSupported()
{
#ifdef HASHES_HAVE_AESNI
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const unsigned nSsse3 = 1u << 9, nAes = 1u << 25;
    return (c & (nSsse3 | nAes)) == (nSsse3 | nAes);
#else
    return false;
#endif
}

// -1 until first asked, then 0 or 1. Both paths give the same results, so a
// thread that reads a stale value still hashes correctly.
static std::atomic<int> nAesNiState{-1};

bool AesNiEnabled()
{
    int n = nAesNiState.load(std::memory_order_relaxed);
    if (n < 0) {
        n = AesNiSupported() ? 1 : 0;
        nAesNiState.store(n, std::memory_order_relaxed);
    }
    return n != 0;
}

void EnableAesNi(bool fEnable)
{
    nAesNiState.store(fEnable && AesNiSupported() ? 1 : 0, std::memory_order_relaxed);
}

bool VaesSupported()
{
#ifdef HASHES_HAVE_VAES
    // Leaf 7: GFNI and VAES are bits 8 and 9 of ECX, AVX-512 BW bit 30 of
    // EBX. Whether the system saves the wide registers is the vector code
    // level's check.
    unsigned a, b, c, d;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    const unsigned nGfni = 1u << 8, nVaes = 1u << 9, nAvx512Bw = 1u << 30;
    return (c & (nGfni | nVaes)) == (nGfni | nVaes) && (b & nAvx512Bw) != 0;
#else
    return false;
#endif
}

bool VaesEnabled()
{
    // The processor's features do not change; asked once.
    static const bool fSupported = VaesSupported();
    return fSupported && AesNiEnabled() && ActiveVectorCode() == VECTOR_CODE_AVX512;
}
