// The 512-bit member of each block hash module on a 64-byte message (the
// input of every stage after the first) and an 80-byte one (the block header,
// the first stage's input); items per second = hashes per second. Each module
// adds one HASH512_BENCH line (AES_HASH512_BENCH for the AES-based ones,
// VECTOR_HASH512_BENCH for those with several levels of vector code).
#include "hashes/aes.h"
#include "hashes/blake.h"
#include "hashes/bmw.h"
#include "hashes/cubehash.h"
#include "hashes/echo.h"
#include "hashes/groestl.h"
#include "hashes/jh.h"
#include "hashes/keccak.h"
#include "hashes/luffa.h"
#include "hashes/shavite.h"
#include "hashes/simd.h"
#include "hashes/skein.h"
#include "hashes/vectorcode.h"

#include <benchmark/benchmark.h>

template <class Context, void (*Init)(Context&), void (*Update)(Context&, const void*, size_t),
          void (*Finish)(Context&, void*)>
static void BM_Hash512(benchmark::State& state)
{
    const size_t nLen = static_cast<size_t>(state.range(0));
    unsigned char msg[80], digest[64];
    for (int i = 0; i < 80; i++)
        msg[i] = static_cast<unsigned char>(i);
    Context ctx;
    for (auto _ : state) {
        Init(ctx);
        Update(ctx, msg, nLen);
        Finish(ctx, digest);
        msg[0] = digest[0];
        benchmark::DoNotOptimize(digest);
    }
    state.SetItemsProcessed(state.iterations());
}

#define HASH512_BENCH(Prefix, Context)                                                    \
    BENCHMARK_TEMPLATE(BM_Hash512, Context, Prefix##512Init, Prefix##512Update,           \
                       Prefix##512Finish)                                                 \
        ->Name(#Prefix "512")                                                             \
        ->Arg(64)                                                                         \
        ->Arg(80)

HASH512_BENCH(Blake, BlakeBigContext);
HASH512_BENCH(Bmw, BmwBigContext);
HASH512_BENCH(Skein, SkeinContext);

// Keccak on each of its cores: core:0 runs the interleaved 32-bit core,
// core:1 the 64-bit-lane core's plain code, core:2 its AVX-512 code (skipped
// where missing).
template <class Context, void (*Init)(Context&), void (*Update)(Context&, const void*, size_t),
          void (*Finish)(Context&, void*)>
static void BM_Hash512OnKeccakCore(benchmark::State& state)
{
    const int nCore = static_cast<int>(state.range(1));
    if (nCore == 2 && SupportedVectorCode() != VECTOR_CODE_AVX512) {
        state.SkipWithError("this processor lacks AVX-512");
        return;
    }
    EnableKeccakLanes64(nCore > 0);
    UseVectorCode(nCore == 2 ? VECTOR_CODE_AVX512 : VECTOR_CODE_PLAIN);
    BM_Hash512<Context, Init, Update, Finish>(state);
    EnableKeccakLanes64(true);
    UseVectorCode(SupportedVectorCode());
}

BENCHMARK_TEMPLATE(BM_Hash512OnKeccakCore, KeccakContext, Keccak512Init, Keccak512Update, Keccak512Finish)
    ->Name("Keccak512")
    ->ArgNames({"", "core"})
    ->ArgsProduct({{64, 80}, {0, 1, 2}});

// The modules built on AES rounds, on each code path side by side: aesni:0
// runs the table code, aesni:1 the AES instructions, aesni:2 the wide AES
// code (Groestl and ECHO; each skipped where missing).
template <class Context, void (*Init)(Context&), void (*Update)(Context&, const void*, size_t),
          void (*Finish)(Context&, void*)>
static void BM_Hash512OnAesPath(benchmark::State& state)
{
    const int nPath = static_cast<int>(state.range(1));
    const VectorCode supported = SupportedVectorCode();
    const bool fWide = VaesSupported() && supported == VECTOR_CODE_AVX512;
    if ((nPath == 1 && !AesNiSupported()) || (nPath == 2 && !fWide)) {
        state.SkipWithError("this processor lacks that code");
        return;
    }
    // The AES-NI code runs below the AVX-512 vector code level, the wide code at it.
    EnableAesNi(nPath > 0);
    UseVectorCode(nPath == 1 && fWide ? VECTOR_CODE_AVX2 : supported);
    BM_Hash512<Context, Init, Update, Finish>(state);
    EnableAesNi(true);
    UseVectorCode(supported);
}

#define AES_HASH512_BENCH(Prefix, Context, ...)                                           \
    BENCHMARK_TEMPLATE(BM_Hash512OnAesPath, Context, Prefix##512Init, Prefix##512Update,  \
                       Prefix##512Finish)                                                 \
        ->Name(#Prefix "512")                                                             \
        ->ArgNames({"", "aesni"})                                                         \
        ->ArgsProduct({{64, 80}, {__VA_ARGS__}})

AES_HASH512_BENCH(Groestl, GroestlBigContext, 0, 1, 2);
AES_HASH512_BENCH(Shavite, ShaviteBigContext, 0, 1);
AES_HASH512_BENCH(Echo, EchoBigContext, 0, 1, 2);

// The modules with several levels of vector code, likewise: vector:0 runs
// the plain code, vector:1 the AVX2 code, vector:2 the AVX-512 code (each
// skipped where missing).
template <class Context, void (*Init)(Context&), void (*Update)(Context&, const void*, size_t),
          void (*Finish)(Context&, void*)>
static void BM_Hash512OnVectorPath(benchmark::State& state)
{
    const VectorCode code = static_cast<VectorCode>(state.range(1));
    if (code > SupportedVectorCode()) {
        state.SkipWithError("this processor lacks that vector code");
        return;
    }
    UseVectorCode(code);
    BM_Hash512<Context, Init, Update, Finish>(state);
    UseVectorCode(SupportedVectorCode());
}

#define VECTOR_HASH512_BENCH(Prefix, Context)                                               \
    BENCHMARK_TEMPLATE(BM_Hash512OnVectorPath, Context, Prefix##512Init, Prefix##512Update, \
                       Prefix##512Finish)                                                   \
        ->Name(#Prefix "512")                                                               \
        ->ArgNames({"", "vector"})                                                          \
        ->ArgsProduct({{64, 80}, {0, 1, 2}})

VECTOR_HASH512_BENCH(CubeHash, CubeHashContext);
VECTOR_HASH512_BENCH(Jh, JhContext);
VECTOR_HASH512_BENCH(Luffa, Luffa512Context);
VECTOR_HASH512_BENCH(Simd, SimdBigContext);
