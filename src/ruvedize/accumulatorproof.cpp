/*
 * Makes and checks a non-interactive proof that a committed value is an accumulated coin. The
 * prover blinds its secrets, fixes the first moves, derives the challenge c by hashing them, and
 * answers with the z numbers. Verify derives the same c from the proof's public numbers and
 * rebuilds each first move from the answers; the terms holding secrets cancel only if the answers
 * fit.
 */
#include "ruvedize/accumulatorproof.h"

#include "crypto/hash.h"

namespace {

// Uniform below range, then negated two times in three: the draw of d in
// {0, 1, 2} negates when d is even.
CBigNum SignedRandomBelow(const CBigNum& range)
{
    CBigNum r = CBigNum::RandomBelow(range);
    CBigNum d = CBigNum::RandomBelow(3);
    // A draw of 0 or 2 negates and a draw of 1 keeps the sign.
    if (d % 2 == 0)
        r = -r;
    return r;
}

// x^a · y^b mod m; negative exponents go through the inverse.
CBigNum PowProduct(const CBigNum& x, const CBigNum& a, const CBigNum& y, const CBigNum& b,
                   const CBigNum& m)
{
    return x.pow_mod(a, m).mul_mod(y.pow_mod(b, m), m);
}

// x^a · y^b · z^c mod m.
CBigNum PowProduct(const CBigNum& x, const CBigNum& a, const CBigNum& y, const CBigNum& b,
                   const CBigNum& z, const CBigNum& c, const CBigNum& m)
{
    return PowProduct(x, a, y, b, m).mul_mod(z.pow_mod(c, m), m);
}

}  // namespace

ZcAccumulatorProof::ZcAccumulatorProof(const ZcAccumulatorParams* paramsIn) : params(paramsIn) {}

ZcAccumulatorProof::ZcAccumulatorProof(const ZcAccumulatorParams* paramsIn,
                                       const ZcCommitment& coinCommitment,
                                       const ZcAccumulatorWitness& witness)
    : params(paramsIn)
{
    const CBigNum& N = params->modulus;
    const CBigNum& sg = params->internalGroup.g;
    const CBigNum& sh = params->internalGroup.h;
    const CBigNum& P = params->internalGroup.modulus;
    const CBigNum& q = params->internalGroup.groupOrder;
    const CBigNum& gN = params->qrnGroup.g;
    const CBigNum& hN = params->qrnGroup.h;
    // S widens the ranges of the signed masks, so that a response such as w1 - c * e reveals
    // little of e. Slack sizes of 3 and 2 bits would give S = 32.
    const CBigNum S = CBigNum(1) << (params->slackBitsA + params->slackBitsB);
    const CBigNum quarterN = N / 4;

    const CBigNum& e = coinCommitment.contents;
    const CBigNum& r = coinCommitment.randomness;
    const CBigNum& C = coinCommitment.commitment;
    const CBigNum& u = witness.GetValue();

    CBigNum k1 = CBigNum::RandomBelow(quarterN);
    CBigNum k2 = CBigNum::RandomBelow(quarterN);
    CBigNum k3 = CBigNum::RandomBelow(quarterN);

    // Plain products, not reduced modulo N.
    commitValue = gN.pow_mod(e, N) * hN.pow_mod(k1, N);
    // Hides u behind hN^k2. commitBlind below commits to that same k2, which lets the later
    // equations remove the blinding without revealing it.
    commitWitness = u * hN.pow_mod(k2, N);
    commitBlind = gN.pow_mod(k2, N) * hN.pow_mod(k3, N);

    // Each w masks the z of the same number and must be fresh for every proof: two answers w1 - c
    // * e and w1 - c' * e with one w1 would differ by (c' - c) * e and give e away.
    CBigNum w1 = SignedRandomBelow(params->maxCoinValue * S);
    CBigNum w10 = CBigNum::RandomBelow(P);
    CBigNum w9 = CBigNum::RandomBelow(P);
    CBigNum w11 = CBigNum::RandomBelow(P);
    CBigNum w4 = CBigNum::RandomBelow(P);
    CBigNum w8 = CBigNum::RandomBelow(P);
    CBigNum w6 = SignedRandomBelow(quarterN * S);
    CBigNum w5 = SignedRandomBelow(quarterN * S);
    CBigNum w3 = SignedRandomBelow(quarterN * S);
    CBigNum w2 = SignedRandomBelow(quarterN * P * S);
    CBigNum w7 = SignedRandomBelow(quarterN * P * S);

    // The equations need hN and gN to negative powers; raising the inverses to w2 and w7 gives
    // them.
    const CBigNum hNInverse = hN.inverse(N);
    const CBigNum gNInverse = gN.inverse(N);
    groupT1 = PowProduct(sg, w1, sh, w9, P);
    groupT2 = PowProduct(C.mul_mod(sg.inverse(P), P), w10, sh, w11, P);
    groupT3 = PowProduct(sg.mul_mod(C, P), w4, sh, w8, P);
    modT1 = PowProduct(hN, w3, gN, w6, N);
    modT2 = PowProduct(hN, w5, gN, w1, N);
    modT3 = PowProduct(commitWitness, w1, hNInverse, w2, N);
    modT4 = PowProduct(commitBlind, w1, hNInverse, w7, gNInverse, w2, N);

    // Has to follow the commitments and first moves above, since Challenge hashes those members as
    // they stand.
    CBigNum c = Challenge(C);
    // These inverses exist only if e is neither -1 nor 1 modulo q, which is how the proof rules
    // those values out. With q = 11 and e = 3 they are 3 and 6.
    CBigNum inversePlus = (e + 1).inverse(q);
    CBigNum inverseMinus = (e - 1).inverse(q);
    // With w1 = 100, c = 2 and e = 3, z1 is 94. Verify multiplies C^c by sg^z1, so the exponent of
    // sg is 2 * 3 + 94 = 100 again, the one in groupT1.
    z1 = w1 - c * e;
    z2 = w2 - c * k2 * e;
    z3 = w3 - c * k3;
    z4 = w4 - c * inversePlus;
    z5 = w5 - c * k1;
    z6 = w6 - c * k2;
    z7 = w7 - c * k3 * e;
    z8 = w8 + c * r * inversePlus;
    // z9 serves only as an exponent of sh, in the group of order q, so reducing it modulo q leaves
    // the check unchanged.
    z9 = (w9 - c * r) % q;
    z10 = w10 - c * inverseMinus;
    z11 = w11 + c * r * inverseMinus;
}

CBigNum ZcAccumulatorProof::Challenge(const CBigNum& C) const
{
    CDoubleShaWriter writer(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    // Prover and verifier must write the same items in the same order; a change here gives another
    // c, and proofs made before it no longer verify.
    writer << *params << params->internalGroup.g << params->internalGroup.h << params->qrnGroup.g
           << params->qrnGroup.h << C << commitValue << commitWitness << commitBlind << groupT1
           << groupT2 << groupT3 << modT1 << modT2 << modT3 << modT4;
    return CBigNum(writer.GetHash());
}

bool ZcAccumulatorProof::Verify(const ZcAccumulator& a, const CBigNum& commitmentValue) const
{
    const CBigNum& N = params->modulus;
    const CBigNum& sg = params->internalGroup.g;
    const CBigNum& sh = params->internalGroup.h;
    const CBigNum& P = params->internalGroup.modulus;
    const CBigNum& gN = params->qrnGroup.g;
    const CBigNum& hN = params->qrnGroup.h;
    const CBigNum& C = commitmentValue;

    // Twice the range of w1, leaving as much room again for c * e. With a largest coin of 1000 and
    // slack of 3 and 2 bits, w1 stays below 32000 in size and the bound is 64000. This limit on z1
    // is what ties e to the coin range.
    const CBigNum bnBound =
        params->maxCoinValue << (params->slackBitsA + params->slackBitsB + 1);
    if (z1 < -bnBound || z1 > bnBound)
        return false;

    CBigNum c = Challenge(C);
    const CBigNum hNInverse = hN.inverse(N);
    const CBigNum gNInverse = gN.inverse(N);
    // z1 appears in the checks of groupT1, modT2, modT3 and modT4, which forces one and the same e
    // in the internal group and modulo N. Dropping any of these equations would break that link.
    return groupT1 == PowProduct(C, c, sg, z1, sh, z9, P) &&
           groupT2 == PowProduct(sg, c, C.mul_mod(sg.inverse(P), P), z10, sh, z11, P) &&
           groupT3 == PowProduct(sg, c, sg.mul_mod(C, P), z4, sh, z8, P) &&
           modT1 == PowProduct(commitBlind, c, hN, z3, gN, z6, N) &&
           modT2 == PowProduct(commitValue, c, hN, z5, gN, z1, N) &&
           modT3 == PowProduct(a.value, c, commitWitness, z1, hNInverse, z2, N) &&
           modT4 == PowProduct(commitBlind, z1, hNInverse, z7, gNInverse, z2, N);
}
