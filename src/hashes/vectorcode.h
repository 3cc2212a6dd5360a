// The run-time choice of the vector code of the JH, Luffa, SIMD and CubeHash
// modules, of Keccak's 64-bit-lane core and, with the AES-NI switch, of the
// wide AES code of Groestl and ECHO.
//
// Those modules compile their cores several times: as plain code, which the
// compiler maps onto whatever vector unit the target always has, and, on x86,
// for processors with AVX2, whose 256-bit registers hold a whole row of their
// state, and with AVX-512 (F and VL) on top, which adds rotations and
// three-input logic on those registers and twice the registers. All give the
// same digests.
#ifndef QUORVELLA_HASHES_VECTORCODE_H
#define QUORVELLA_HASHES_VECTORCODE_H

#if defined(__x86_64__) || defined(__i386__)
// Mark functions compiled for those instruction sets; call them only where
// ActiveVectorCode() says so.
#define QUORVELLA_AVX2_CODE __attribute__((target("avx2")))
#define QUORVELLA_AVX512_CODE __attribute__((target("avx2,avx512f,avx512vl")))
#define QUORVELLA_HAVE_VECTOR_CODE 1
#endif

// Each level includes the ones before it.
enum VectorCode { VECTOR_CODE_PLAIN = 0, VECTOR_CODE_AVX2 = 1, VECTOR_CODE_AVX512 = 2 };

// The highest level this processor (and the system) supports.
VectorCode SupportedVectorCode();

// The level the modules run; the supported one by default. Choosing serves
// the tests and the benchmarks; a level above the supported one gives the
// supported one.
VectorCode ActiveVectorCode();
void UseVectorCode(VectorCode code);

#endif  // QUORVELLA_HASHES_VECTORCODE_H
