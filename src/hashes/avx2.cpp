#include <hashes/avx2.h>

#include <atomic>

bool Avx2Supported()
{
#ifdef QUORVELLA_HAVE_AVX2_CODE
    // Checks the processor's feature bit and that the system saves the
    // 256-bit registers.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// -1 until first asked, then 0 or 1. Both paths give the same results, so a
// thread that reads a stale value still hashes correctly.
static std::atomic<int> nAvx2State{-1};

bool Avx2Enabled()
{
    int n = nAvx2State.load(std::memory_order_relaxed);
    if (n < 0) {
        n = Avx2Supported() ? 1 : 0;
        nAvx2State.store(n, std::memory_order_relaxed);
    }
    return n != 0;
}

void EnableAvx2(bool fEnable)
{
    nAvx2State.store(fEnable && Avx2Supported() ? 1 : 0, std::memory_order_relaxed);
}
