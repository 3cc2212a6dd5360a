// The run-time choice of the AVX2 code of the JH, Luffa and SIMD modules.
//
// Those modules compile their cores twice: as plain code, which the compiler
// maps onto whatever vector unit the target always has, and, on x86, once
// more for processors with AVX2, whose 256-bit registers hold a whole row of
// their state. Both give the same digests.
#ifndef QUORVELLA_HASHES_AVX2_H
#define QUORVELLA_HASHES_AVX2_H

#if defined(__x86_64__) || defined(__i386__)
// Marks a function compiled for AVX2; call it only where Avx2Enabled() holds.
#define QUORVELLA_AVX2_CODE __attribute__((target("avx2")))
#define QUORVELLA_HAVE_AVX2_CODE 1
#endif

// Whether this processor (and the system) supports AVX2.
bool Avx2Supported();

// Whether the modules run their AVX2 code; on by default where supported.
// Switching serves the tests and the benchmarks; asking for AVX2 where it is
// missing keeps the plain code.
bool Avx2Enabled();
void EnableAvx2(bool fEnable);

#endif  // QUORVELLA_HASHES_AVX2_H
