// Runs a test body on each code path of the modules with AVX2 code.
#ifndef QUORVELLA_TEST_AVX2PATHS_H
#define QUORVELLA_TEST_AVX2PATHS_H

#include <hashes/avx2.h>

#include <gtest/gtest.h>

// Runs f on the plain code, then on the AVX2 code where the processor has it.
template <class F>
void ForEachAvx2Path(F f)
{
    for (bool fAvx2 : {false, true}) {
        if (fAvx2 && !Avx2Supported())
            continue;
        EnableAvx2(fAvx2);
        SCOPED_TRACE(fAvx2 ? "AVX2" : "plain code");
        f();
    }
    EnableAvx2(true);
}

#endif  // QUORVELLA_TEST_AVX2PATHS_H
