// Runs a test body on each AES code path of the hash modules.
#ifndef QUORVELLA_TEST_AESPATHS_H
#define QUORVELLA_TEST_AESPATHS_H

#include "hashes/aes.h"
#include "hashes/vectorcode.h"

#include <gtest/gtest.h>

// Whether this processor runs the wide AES code when asked.
inline bool WideAesSupported() { return VaesSupported() && SupportedVectorCode() == VECTOR_CODE_AVX512; }

// Chooses the table code (0), the AES-NI code (1) or the wide AES code (2);
// the AES-NI code runs below the AVX-512 vector code level.
inline void UseAesPath(int nPath)
{
    EnableAesNi(nPath > 0);
    VectorCode supported = SupportedVectorCode();
    UseVectorCode(nPath == 1 && supported == VECTOR_CODE_AVX512 ? VECTOR_CODE_AVX2 : supported);
}

// Runs f on the table code, then on the AES-NI code and the wide AES code
// where the processor has them.
template <class F>
void ForEachAesPath(F f)
{
    static const char* const names[] = {"table code", "AES-NI", "wide AES code"};
    for (int nPath : {0, 1, 2}) {
        if ((nPath == 1 && !AesNiSupported()) || (nPath == 2 && !WideAesSupported()))
            continue;
        UseAesPath(nPath);
        SCOPED_TRACE(names[nPath]);
        f();
    }
    UseAesPath(2);
}

#endif  // QUORVELLA_TEST_AESPATHS_H
