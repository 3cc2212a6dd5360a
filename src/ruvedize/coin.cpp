/*
 * Mints coins by searching for a commitment to a random serial number that is a prime within the
 * accumulator's range. The private coin keeps the serial number and the randomness that open the
 * commitment, and the commitment's value becomes the public coin. The two minting methods differ
 * only in how they reach the next candidate.
 */
#include "ruvedize/coin.h"

#include "ruvedize/commitment.h"

#include <stdexcept>

namespace {

// Returns the pointer it tested, so a constructor can check it in its initializer list.
const ZcParams* RequireInitialised(const ZcParams* params)
{
    if (!params->initialised)
        throw std::invalid_argument("Params are not initialized");
    return params;
}

const int MAX_MINT_ATTEMPTS = 10000;
const char* const strMintFailure = "Unable to mint a new Ruvedize (too many attempts)";

}  // namespace

ZcPublicCoin::ZcPublicCoin(const ZcParams* paramsIn)
    : params(RequireInitialised(paramsIn)), denomination(50)
{
}

ZcPublicCoin::ZcPublicCoin(const ZcParams* paramsIn, const CBigNum& valueIn, int32_t denominationIn)
    : params(RequireInitialised(paramsIn)), value(valueIn), denomination(denominationIn)
{
}

bool ZcPublicCoin::IsValid() const
{
    const ZcAccumulatorParams& acc = params->accumulatorParams;
    // The cheap range comparison comes first and spares the prime test for values outside it.
    return acc.minCoinValue < value && value < acc.maxCoinValue &&
           value.isPrime(static_cast<int>(params->proofRounds));
}

ZcPrivateCoin::ZcPrivateCoin(const ZcParams* paramsIn, int32_t denomination)
    : params(paramsIn), publicCoin(paramsIn)
{
    RequireInitialised(params);
    MintFast(denomination);
}

bool ZcPrivateCoin::IsMintable(const CBigNum& C) const
{
    const ZcAccumulatorParams& acc = params->accumulatorParams;
    // Most candidates have a small factor: trial division spares their tests.
    return C >= acc.minCoinValue && C <= acc.maxCoinValue && C.isPrime(20, true);
}

void ZcPrivateCoin::MintFast(int32_t denomination)
{
    const ZcIntegerGroupParams& group = params->coinGroup;
    const CBigNum& p = group.modulus;
    const CBigNum& q = group.groupOrder;
    CBigNum s = CBigNum::RandomBelow(q);
    CBigNum r = CBigNum::RandomBelow(q);
    CBigNum C = ZcCommitTo(group, s, r);
    // The candidate is tested before it is moved, so the first commitment counts as an attempt.
    for (int nAttempt = 0; nAttempt < MAX_MINT_ATTEMPTS; nAttempt++) {
        if (IsMintable(C)) {
            serialNumber = s;
            randomness = r;
            publicCoin = ZcPublicCoin(params, C, denomination);
            return;
        }
        // h^d moves the blinding by d; the serial number stays.
        CBigNum d = CBigNum::RandomBelow(q);
        // r and C must move together, or the stored randomness would no longer open the coin. With
        // q = 11, r = 7 and d = 9, r becomes 5, and C gains the factor h^9.
        r = (r + d) % q;
        C = C.mul_mod(group.h.pow_mod(d, p), p);
    }
    throw RuvedizeException(strMintFailure);
}

void ZcPrivateCoin::MintStandard(int32_t denomination)
{
    const ZcIntegerGroupParams& group = params->coinGroup;
    for (int nAttempt = 0; nAttempt < MAX_MINT_ATTEMPTS; nAttempt++) {
        // Every attempt draws a new serial number and computes a whole commitment, where MintFast
        // needs one further power of h.
        CBigNum s = CBigNum::RandomBelow(group.groupOrder);
        ZcCommitment commitment(&group, s);
        if (IsMintable(commitment.commitment)) {
            serialNumber = s;
            randomness = commitment.randomness;
            publicCoin = ZcPublicCoin(params, commitment.commitment, denomination);
            return;
        }
    }
    // The members are assigned only on success, so a failed search leaves them as they were.
    throw RuvedizeException(strMintFailure);
}
