// The library's self-test: eight tests end to end on a fresh RSA modulus,
// with progress and a summary written to the log.
//
// Runtime errors inside tests 3, 4 and 6 to 8 fail that test; every standard
// exception inside test 5 fails it. std::invalid_argument and stream
// failures out of tests 6 to 8 leave the whole run, as does a failure to
// derive the parameter set at the start.
#ifndef QUORVELLA_RUVEDIZE_SELFTEST_H
#define QUORVELLA_RUVEDIZE_SELFTEST_H

#include "crypto/bignum.h"

// Runs the eight tests.
void ZcRunSelfTest();

// Logs "Testing if <description> ...", runs the test, logs "\t[PASS]" or
// "\t[FAIL]" and counts it.
void ZcLogTestResult(const char* pszDescription, bool (*test)());

// The product of two random 1024-bit primes, made once per process.
CBigNum ZcTestModulus();

#endif  // QUORVELLA_RUVEDIZE_SELFTEST_H
