// Runs a test body on each core of the Keccak module.
#ifndef QUORVELLA_TEST_KECCAKCORES_H
#define QUORVELLA_TEST_KECCAKCORES_H

#include "hashes/keccak.h"

#include <gtest/gtest.h>

// Runs f on the interleaved 32-bit core, then on the 64-bit-lane core.
template <class F>
void ForEachKeccakCore(F f)
{
    for (bool fLanes64 : {false, true}) {
        EnableKeccakLanes64(fLanes64);
        SCOPED_TRACE(fLanes64 ? "64-bit-lane core" : "interleaved core");
        f();
    }
    EnableKeccakLanes64(true);
}

#endif  // QUORVELLA_TEST_KECCAKCORES_H
