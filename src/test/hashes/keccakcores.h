// Runs a test body on each core of the Keccak module.
#ifndef QUORVELLA_TEST_KECCAKCORES_H
#define QUORVELLA_TEST_KECCAKCORES_H

#include "hashes/keccak.h"
#include "hashes/vectorcode.h"

#include <gtest/gtest.h>

// Chooses the interleaved core (0), the 64-bit-lane core's plain code (1) or
// its AVX-512 code (2), which runs at that vector code level.
inline void UseKeccakCore(int nCore)
{
    EnableKeccakLanes64(nCore > 0);
    UseVectorCode(nCore == 2 ? VECTOR_CODE_AVX512 : VECTOR_CODE_PLAIN);
}

inline bool KeccakCoreSupported(int nCore) { return nCore < 2 || SupportedVectorCode() == VECTOR_CODE_AVX512; }

// Runs f on the interleaved core, then on the 64-bit-lane core's plain code
// and its AVX-512 code where the processor has it.
template <class F>
void ForEachKeccakCore(F f)
{
    static const char* const names[] = {"interleaved core", "64-bit-lane core", "64-bit-lane core, AVX-512"};
    for (int nCore : {0, 1, 2}) {
        if (!KeccakCoreSupported(nCore))
            continue;
        UseKeccakCore(nCore);
        SCOPED_TRACE(names[nCore]);
        f();
    }
    EnableKeccakLanes64(true);
    UseVectorCode(SupportedVectorCode());
}

#endif  // QUORVELLA_TEST_KECCAKCORES_H
