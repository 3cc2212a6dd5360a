// Runs a test body on each AES code path of the hash modules.
#ifndef QUORVELLA_TEST_AESPATHS_H
#define QUORVELLA_TEST_AESPATHS_H

#include "hashes/aes.h"

#include <gtest/gtest.h>

// Runs f on the table code, then on the AES-NI code where the processor has it.
template <class F>
void ForEachAesPath(F f)
{
    for (bool fAesNi : {false, true}) {
        if (fAesNi && !AesNiSupported())
            continue;
        EnableAesNi(fAesNi);
        SCOPED_TRACE(fAesNi ? "AES-NI" : "table code");
        f();
    }
    EnableAesNi(true);
}

#endif  // QUORVELLA_TEST_AESPATHS_H
