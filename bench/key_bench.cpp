// Signature checks, public-key recovery and signing three ways in one run:
// through CKey (libsecp256k1), through CKey's OpenSSL reference, and
// libsecp256k1's own calls on inputs it has already parsed, the floor CKey
// is measured against.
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

// A key of the process's fixed secret, as the signers and the derivation use.
static CSecretBytes BenchSecret()
{
    CSecretBytes vchSecret(32);
    for (unsigned int i = 0; i < vchSecret.size(); i++)
        vchSecret[i] = static_cast<unsigned char>(i * 13 + 5);
    return vchSecret;
}

// Signing through CKey: compact:0 a DER signature, compact:1 a compact one
// as signed messages make it; secp:1 on libsecp256k1, secp:0 on OpenSSL as
// before.
static void BM_Sign(benchmark::State& state)
{
    const bool fCompact = state.range(0) != 0;
    UseSecp256k1Signing(state.range(1) != 0);
    CKey key;
    key.SetSecret(BenchSecret(), true);
    uint256 hash = BenchHash();
    std::vector<unsigned char> vchSig;
    for (auto _ : state) {
        hash.begin()[0]++;
        if (!(fCompact ? key.SignCompact(hash, vchSig) : key.SignDer(hash, vchSig)))
            state.SkipWithError("not signed");
    }
    UseSecp256k1Signing(true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sign)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"compact", "secp"});

// libsecp256k1's own signing and DER encoding, the secret already in bytes.
static void BM_Secp256k1SignDer(benchmark::State& state)
{
    const secp256k1_context* ctx = BenchContext();
    const CSecretBytes vchSecret = BenchSecret();
    uint256 hash = BenchHash();
    for (auto _ : state) {
        hash.begin()[0]++;
        secp256k1_ecdsa_signature sig;
        unsigned char der[72];
        size_t nSize = sizeof(der);
        if (!secp256k1_ecdsa_sign(ctx, &sig, hash.begin(), vchSecret.data(), nullptr, nullptr) ||
            !secp256k1_ecdsa_signature_serialize_der(ctx, der, &nSize, &sig))
            state.SkipWithError("not signed");
        benchmark::DoNotOptimize(der);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Secp256k1SignDer);

// A key from its secret, public point included, as every key-store lookup
// makes it.
static void BM_KeyFromSecret(benchmark::State& state)
{
    UseSecp256k1Signing(state.range(0) != 0);
    CSecretBytes vchSecret = BenchSecret();
    for (auto _ : state) {
        vchSecret[31]++;
        CKey key;
        key.SetSecret(vchSecret, true);
        benchmark::DoNotOptimize(key);
    }
    UseSecp256k1Signing(true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyFromSecret)->ArgName("secp")->Arg(0)->Arg(1);
