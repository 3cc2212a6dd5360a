// Runs a test body with each signing engine of CKey: OpenSSL, as before,
// then libsecp256k1, the default, which it leaves in use.
#ifndef QUORVELLA_TEST_CRYPTO_SIGNINGENGINES_H
#define QUORVELLA_TEST_CRYPTO_SIGNINGENGINES_H

#include "crypto/key.h"

#include <gtest/gtest.h>

template <class F>
void ForEachSigningEngine(F f)
{
    for (bool fSecp256k1 : {false, true}) {
        UseSecp256k1Signing(fSecp256k1);
        SCOPED_TRACE(fSecp256k1 ? "signing on libsecp256k1" : "signing on OpenSSL");
        f();
    }
    UseSecp256k1Signing(true);
}

#endif  // QUORVELLA_TEST_CRYPTO_SIGNINGENGINES_H
