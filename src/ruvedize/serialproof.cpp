#include "ruvedize/serialproof.h"

#include "crypto/hash.h"
#include "support/assert.h"

ZcSerialProof::ZcSerialProof(const ZcParams* paramsIn) : params(paramsIn) {}

ZcSerialProof::ZcSerialProof(const ZcParams* paramsIn, const ZcPrivateCoin& coin,
                             const ZcCommitment& serialCommitment, const uint256& messageHash)
    : params(paramsIn)
{
    const unsigned int n = params->proofRounds;
    exponentResponses.assign(n, CBigNum());
    blindResponses.assign(n, CBigNum());
    if (params->coinGroup.modulus != params->serialGroup.groupOrder)
        throw RuvedizeException("Groups are not structured correctly.");

    const CBigNum& b = params->coinGroup.h;
    const CBigNum& Q = params->coinGroup.modulus;
    const CBigNum& s = coin.serialNumber;
    const CBigNum& r = coin.randomness;
    const CBigNum& rho = serialCommitment.randomness;

    // Every draw first, in repetition order.
    std::vector<CBigNum> vR(n), vV(n), vT(n);
    for (unsigned int i = 0; i < n; i++) {
        vR[i] = CBigNum::RandomBelow(params->coinGroup.groupOrder);
        vV[i] = CBigNum::RandomBelow(params->serialGroup.groupOrder);
    }
    for (unsigned int i = 0; i < n; i++)
        vT[i] = ChallengeValue(s, vR[i], vV[i]);

    challengeHash = Challenge(serialCommitment.commitment, s, vT, messageHash);
    for (unsigned int i = 0; i < n; i++) {
        if (ChallengeBit(i)) {
            exponentResponses[i] = vR[i];
            blindResponses[i] = vV[i];
        } else {
            exponentResponses[i] = vR[i] - r;
            blindResponses[i] = vV[i] - rho * b.pow_mod(exponentResponses[i], Q);
        }
    }
}

CBigNum ZcSerialProof::ChallengeValue(const CBigNum& x, const CBigNum& y, const CBigNum& z) const
{
    return ZcCommitTo(params->serialGroup, ZcCommitTo(params->coinGroup, x, y), z);
}

uint256 ZcSerialProof::Challenge(const CBigNum& commitmentValue, const CBigNum& serialNumber,
                                 const std::vector<CBigNum>& vT, const uint256& messageHash) const
{
    CDoubleShaWriter writer(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    writer << *params << commitmentValue << serialNumber;
    for (const CBigNum& T : vT)
        writer << T;
    writer << messageHash;
    return writer.GetHash();
}

bool ZcSerialProof::ChallengeBit(unsigned int i) const
{
    ALWAYS_ASSERT(i < 8 * challengeHash.size());
    return (challengeHash.begin()[i / 8] >> (i % 8)) & 1;
}

bool ZcSerialProof::Verify(const CBigNum& serialNumber, const CBigNum& commitmentValue,
                           const uint256& messageHash) const
{
    const unsigned int n = params->proofRounds;
    if (serialNumber < 1 || serialNumber >= params->coinGroup.groupOrder)
        return false;
    if (exponentResponses.size() != n || blindResponses.size() != n)
        return false;

    const CBigNum& b = params->coinGroup.h;
    const CBigNum& Q = params->coinGroup.modulus;
    const CBigNum& h = params->serialGroup.h;
    const CBigNum& p = params->serialGroup.modulus;
    std::vector<CBigNum> vT(n);
    for (unsigned int i = 0; i < n; i++) {
        if (ChallengeBit(i)) {
            vT[i] = ChallengeValue(serialNumber, exponentResponses[i], blindResponses[i]);
        } else {
            CBigNum x = b.pow_mod(exponentResponses[i], Q);
            vT[i] = commitmentValue.pow_mod(x, p).mul_mod(h.pow_mod(blindResponses[i], p), p);
        }
    }
    return Challenge(commitmentValue, serialNumber, vT, messageHash) == challengeHash;
}
