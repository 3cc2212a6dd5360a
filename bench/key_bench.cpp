// Signature checks and public-key recovery three ways in one run: through
// CKey (libsecp256k1), through CKey's OpenSSL reference, and libsecp256k1's
// own calls on inputs it has already parsed, the floor CKey is measured
// against.
#include "crypto/key.h"

#include "support/uint256.h"

#include <benchmark/benchmark.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <vector>

namespace {

uint256 BenchHash()
{
    uint256 hash;
    for (unsigned int i = 0; i < hash.size(); i++)
        hash.begin()[i] = static_cast<unsigned char>(i * 7 + 1);
    return hash;
}

// A compressed key known only by its public key, as scripts load it, and a
// DER signature by it.
struct VerifyInputs {
    CKey key;
    CPublicKey pubkey;
    uint256 hash = BenchHash();
    std::vector<unsigned char> vchSig;

    explicit VerifyInputs(bool fReference)
    {
        CKey keySigner;
        keySigner.MakeNewKey(true);
        pubkey = keySigner.GetPubKey();
        keySigner.SignDer(hash, vchSig);
        if (fReference)
            key.ImportPubKeyOpenSSL(pubkey);
        else
            key.ImportPubKey(pubkey);
    }
};

struct CompactInputs {
    uint256 hash = BenchHash();
    std::vector<unsigned char> vchSig;

    CompactInputs()
    {
        CKey key;
        key.MakeNewKey(true);
        key.SignCompact(hash, vchSig);
    }
};

const secp256k1_context* BenchContext()
{
    static const secp256k1_context* const ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    return ctx;
}

}  // namespace

// DER signature checks with an imported key.
static void BM_VerifyDer(benchmark::State& state)
{
    VerifyInputs in(false);
    for (auto _ : state) {
        bool fValid = in.key.VerifyDer(in.hash, in.vchSig);
        benchmark::DoNotOptimize(fValid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyDer);

static void BM_VerifyDerOpenSSL(benchmark::State& state)
{
    VerifyInputs in(true);
    for (auto _ : state) {
        bool fValid = in.key.VerifyDerOpenSSL(in.hash, in.vchSig);
        benchmark::DoNotOptimize(fValid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyDerOpenSSL);

// libsecp256k1's verification alone: signature and key parsed beforehand.
static void BM_Secp256k1Verify(benchmark::State& state)
{
    VerifyInputs in(false);
    const secp256k1_context* ctx = BenchContext();
    secp256k1_ecdsa_signature sig;
    secp256k1_pubkey pubkey;
    if (!secp256k1_ecdsa_signature_parse_der(ctx, &sig, in.vchSig.data(), in.vchSig.size()) ||
        !secp256k1_ec_pubkey_parse(ctx, &pubkey, in.pubkey.Raw().data(), in.pubkey.size())) {
        state.SkipWithError("parse failed");
        return;
    }
    for (auto _ : state) {
        int nValid = secp256k1_ecdsa_verify(ctx, &sig, in.hash.begin(), &pubkey);
        benchmark::DoNotOptimize(nValid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Secp256k1Verify);

// A script's signature check: load the compressed public key, then verify.
static void BM_ImportAndVerifyDer(benchmark::State& state)
{
    VerifyInputs in(false);
    for (auto _ : state) {
        CKey key;
        bool fValid = key.ImportPubKey(in.pubkey) && key.VerifyDer(in.hash, in.vchSig);
        benchmark::DoNotOptimize(fValid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImportAndVerifyDer);

static void BM_ImportAndVerifyDerOpenSSL(benchmark::State& state)
{
    VerifyInputs in(true);
    for (auto _ : state) {
        CKey key;
        bool fValid = key.ImportPubKeyOpenSSL(in.pubkey) && key.VerifyDerOpenSSL(in.hash, in.vchSig);
        benchmark::DoNotOptimize(fValid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImportAndVerifyDerOpenSSL);

// libsecp256k1 from the same bytes: key and DER parsed, s normalised, verified.
static void BM_Secp256k1ParseAndVerify(benchmark::State& state)
{
    VerifyInputs in(false);
    const secp256k1_context* ctx = BenchContext();
    for (auto _ : state) {
        secp256k1_ecdsa_signature sig;
        secp256k1_pubkey pubkey;
        bool fValid = secp256k1_ec_pubkey_parse(ctx, &pubkey, in.pubkey.Raw().data(), in.pubkey.size()) &&
                      secp256k1_ecdsa_signature_parse_der(ctx, &sig, in.vchSig.data(), in.vchSig.size());
        secp256k1_ecdsa_signature_normalize(ctx, &sig, &sig);
        fValid = fValid && secp256k1_ecdsa_verify(ctx, &sig, in.hash.begin(), &pubkey);
        benchmark::DoNotOptimize(fValid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Secp256k1ParseAndVerify);

// Public-key recoveries from a compact signature, as signed-message checks
// make them.
static void BM_RecoverFromCompact(benchmark::State& state)
{
    CompactInputs in;
    for (auto _ : state) {
        CKey keyRec;
        bool fRecovered = keyRec.RecoverFromCompact(in.hash, in.vchSig);
        benchmark::DoNotOptimize(fRecovered);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecoverFromCompact);

static void BM_RecoverFromCompactOpenSSL(benchmark::State& state)
{
    CompactInputs in;
    for (auto _ : state) {
        CKey keyRec;
        bool fRecovered = keyRec.RecoverFromCompactOpenSSL(in.hash, in.vchSig);
        benchmark::DoNotOptimize(fRecovered);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecoverFromCompactOpenSSL);

// libsecp256k1's recovery alone, from the signature parsed beforehand.
static void BM_Secp256k1Recover(benchmark::State& state)
{
    CompactInputs in;
    const secp256k1_context* ctx = BenchContext();
    secp256k1_ecdsa_recoverable_signature sig;
    if (!secp256k1_ecdsa_recoverable_signature_parse_compact(ctx, &sig, &in.vchSig[1], (in.vchSig[0] - 27) & 3)) {
        state.SkipWithError("parse failed");
        return;
    }
    for (auto _ : state) {
        secp256k1_pubkey pubkey;
        int nRecovered = secp256k1_ecdsa_recover(ctx, &pubkey, &sig, in.hash.begin());
        benchmark::DoNotOptimize(nRecovered);
        benchmark::DoNotOptimize(pubkey);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Secp256k1Recover);
