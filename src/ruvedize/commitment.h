// Commitments C = g^m · h^r mod p in one prime-order group, and the proof
// that two commitments in two groups hold the same value.
//
// The equality proof is non-interactive: its challenge is the double SHA-256
// of the statement and the first-move values. Stream form: s1, s2, s3,
// challenge, each a compact size and its byte-vector form.
#ifndef QUORVELLA_RUVEDIZE_COMMITMENT_H
#define QUORVELLA_RUVEDIZE_COMMITMENT_H

#include "crypto/bignum.h"
#include "ruvedize/params.h"

// g^x · h^y mod p of the group, the form of every commitment.
CBigNum ZcCommitTo(const ZcIntegerGroupParams& group, const CBigNum& x, const CBigNum& y);

class ZcCommitment
{
public:
    const ZcIntegerGroupParams* group;
    CBigNum commitment;  // g^contents · h^randomness mod p
    CBigNum randomness;  // uniform below the group order
    CBigNum contents;    // any non-negative value, also one above the group order

    ZcCommitment(const ZcIntegerGroupParams* groupIn, const CBigNum& m);

    const CBigNum& GetCommitment() const { return commitment; }
    const CBigNum& GetRandomness() const { return randomness; }
    const CBigNum& GetContents() const { return contents; }
};

class ZcEqualityProof
{
public:
    const ZcIntegerGroupParams* groupA;
    const ZcIntegerGroupParams* groupB;
    CBigNum s1;         // response for the value
    CBigNum s2;         // response for a's randomness
    CBigNum s3;         // response for b's randomness
    CBigNum challenge;  // at most 256 bits

    // An empty proof, to be read from a stream or assigned.
    ZcEqualityProof(const ZcIntegerGroupParams* groupAIn, const ZcIntegerGroupParams* groupBIn);
    // Proves that a (in groupA) and b (in groupB) hold the same value; throws
    // std::invalid_argument when they do not.
    ZcEqualityProof(const ZcIntegerGroupParams* groupAIn, const ZcIntegerGroupParams* groupBIn,
                    const ZcCommitment& a, const ZcCommitment& b);

    // Whether the proof holds for the commitment values A in groupA and B in
    // groupB. Responses out of range fail before any exponentiation.
    bool Verify(const CBigNum& A, const CBigNum& B) const;

    // The hash of the statement and the first-move values T1, T2.
    CBigNum Challenge(const CBigNum& A, const CBigNum& B, const CBigNum& T1,
                      const CBigNum& T2) const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(s1);
        field(s2);
        field(s3);
        field(challenge);
    }

private:
    // The bit length of the random values: 768 beyond the longest modulus
    // or order of the two groups.
    int RandomBits() const;
};

#endif  // QUORVELLA_RUVEDIZE_COMMITMENT_H
