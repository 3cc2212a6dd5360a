// Runs a test body on each vector code level of the modules that have them.
#ifndef QUORVELLA_TEST_VECTORPATHS_H
#define QUORVELLA_TEST_VECTORPATHS_H

#include "hashes/vectorcode.h"

#include <gtest/gtest.h>

// Runs f on the plain code, then on each wider level the processor has.
template <class F>
void ForEachVectorPath(F f)
{
    static const char* const names[] = {"plain code", "AVX2", "AVX-512"};
    for (VectorCode code : {VECTOR_CODE_PLAIN, VECTOR_CODE_AVX2, VECTOR_CODE_AVX512}) {
        if (code > SupportedVectorCode())
            continue;
        UseVectorCode(code);
        SCOPED_TRACE(names[code]);
        f();
    }
    UseVectorCode(SupportedVectorCode());
}

#endif  // QUORVELLA_TEST_VECTORPATHS_H
