// The proof that the value e hidden in a commitment in the accumulator's
// internal group is a coin accumulated in an accumulator A: the prover knows
// u with u^e = A mod N, e is neither 1 nor -1 modulo the group order, and e
// lies in the coin range. Nothing reveals e, u or which coin it is.
//
// The 21 numbers below, in this order, are the stream form (each a compact
// size and its byte-vector form, which carries the sign) and the order in
// which the challenge and the spend's metadata hash take them.
#ifndef QUORVELLA_RUVEDIZE_ACCUMULATORPROOF_H
#define QUORVELLA_RUVEDIZE_ACCUMULATORPROOF_H

#include "crypto/bignum.h"
#include "ruvedize/accumulator.h"
#include "ruvedize/commitment.h"
#include "ruvedize/params.h"

class ZcAccumulatorProof
{
public:
    const ZcAccumulatorParams* params;
    CBigNum commitValue;    // to e, modulo N
    CBigNum commitWitness;  // to u, modulo N
    CBigNum commitBlind;    // to the blinding of commitWitness, modulo N
    CBigNum groupT1, groupT2, groupT3;       // first moves in the internal group
    CBigNum modT1, modT2, modT3, modT4;      // first moves modulo N
    CBigNum z1, z2, z3, z4, z5, z6, z7, z8;  // responses; all but z9 signed
    CBigNum z9, z10, z11;

    // An empty proof (all numbers 0), to be read from a stream.
    explicit ZcAccumulatorProof(const ZcAccumulatorParams* paramsIn);
    // Proves that the commitment's contents are the coin of the witness.
    // Throws bignum_error when e - 1 or e + 1 has no inverse modulo the order.
    ZcAccumulatorProof(const ZcAccumulatorParams* paramsIn, const ZcCommitment& coinCommitment,
                       const ZcAccumulatorWitness& witness);

    // Whether the proof holds for accumulator a and the commitment value.
    bool Verify(const ZcAccumulator& a, const CBigNum& commitmentValue) const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(commitValue);
        field(commitWitness);
        field(commitBlind);
        field(groupT1);
        field(groupT2);
        field(groupT3);
        field(modT1);
        field(modT2);
        field(modT3);
        field(modT4);
        field(z1);
        field(z2);
        field(z3);
        field(z4);
        field(z5);
        field(z6);
        field(z7);
        field(z8);
        field(z9);
        field(z10);
        field(z11);
    }

private:
    // The challenge over the parameters, the commitment value C and the ten
    // commitments and first moves.
    CBigNum Challenge(const CBigNum& C) const;
};

#endif  // QUORVELLA_RUVEDIZE_ACCUMULATORPROOF_H
