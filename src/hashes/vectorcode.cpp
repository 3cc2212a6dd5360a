#include "hashes/vectorcode.h"

#include <atomic>

VectorCode SupportedVectorCode()
{
#ifdef QUORVELLA_HAVE_VECTOR_CODE
    // These check the processor's feature bits and that the system saves the
    // wide registers; the set-up makes them valid even before the run-time
    // library's own start-up, for a hash in a static initialiser.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512vl"))
        return VECTOR_CODE_AVX512;
    if (__builtin_cpu_supports("avx2"))
        return VECTOR_CODE_AVX2;
#endif
    return VECTOR_CODE_PLAIN;
}

// -1 until first asked, then a level. Every level gives the same results, so
// a thread that reads a stale value still hashes correctly.
static std::atomic<int> nActiveVectorCode{-1};

VectorCode ActiveVectorCode()
{
    int n = nActiveVectorCode.load(std::memory_order_relaxed);
    if (n < 0) {
        n = SupportedVectorCode();
        nActiveVectorCode.store(n, std::memory_order_relaxed);
    }
    return static_cast<VectorCode>(n);
}

void UseVectorCode(VectorCode code)
{
    VectorCode supported = SupportedVectorCode();
    nActiveVectorCode.store(code < supported ? code : supported, std::memory_order_relaxed);
}
