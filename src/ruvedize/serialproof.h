// The proof that a revealed serial number s belongs to the coin
// y = a^s · b^r mod Q hidden in a commitment Cs = g^y · h^ρ mod p of the
// serial group, bound to a 256-bit message hash.
//
// (a, b, Q) are the coin group's generators and modulus, (g, h, p) the serial
// group's; the serial group's order is Q. The proof is cut and choose: one
// repetition per proofRounds, whose challenge bit is bit i mod 8 of byte i/8
// of challengeHash as stored.
//
// Stream form: exponentResponses and blindResponses (each a compact-size
// count, then the numbers), then the 32 bytes of challengeHash.
#ifndef QUORVELLA_RUVEDIZE_SERIALPROOF_H
#define QUORVELLA_RUVEDIZE_SERIALPROOF_H

#include "crypto/bignum.h"
#include "ruvedize/coin.h"
#include "ruvedize/commitment.h"
#include "ruvedize/params.h"
#include "support/uint256.h"

#include <vector>

class ZcSerialProof
{
public:
    const ZcParams* params;
    uint256 challengeHash;
    std::vector<CBigNum> exponentResponses;  // one per repetition
    std::vector<CBigNum> blindResponses;     // one per repetition

    // An empty proof, to be read from a stream.
    explicit ZcSerialProof(const ZcParams* paramsIn);
    // serialCommitment commits to the coin's public value in the serial group.
    // Throws RuvedizeException "Groups are not structured correctly." when the
    // serial group's order is not the coin group's modulus.
    ZcSerialProof(const ZcParams* paramsIn, const ZcPrivateCoin& coin,
                  const ZcCommitment& serialCommitment, const uint256& messageHash);

    // Whether the proof holds for the serial number, the commitment value and
    // the message hash. A serial number outside [1, coin group order) and
    // response vectors of another length than proofRounds fail.
    bool Verify(const CBigNum& serialNumber, const CBigNum& commitmentValue,
                const uint256& messageHash) const;

    // g^((a^x mod Q) · (b^y mod Q) mod Q) · h^z mod p.
    CBigNum ChallengeValue(const CBigNum& x, const CBigNum& y, const CBigNum& z) const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(exponentResponses);
        field(blindResponses);
        field(challengeHash);
    }

private:
    // The hash over the parameters, Cs, s, the first moves and the message hash.
    uint256 Challenge(const CBigNum& commitmentValue, const CBigNum& serialNumber,
                      const std::vector<CBigNum>& vT, const uint256& messageHash) const;
    // The challenge bit of repetition i.
    bool ChallengeBit(unsigned int i) const;
};

#endif  // QUORVELLA_RUVEDIZE_SERIALPROOF_H
