// Arbitrary bytes for public-key import, DER verification and compact
// recovery, through libsecp256k1 and through the OpenSSL reference: any
// difference in what the two leave (loaded or not, key bytes, compressed
// flag, verdict) is a finding.
//
// The first byte chooses: even, a verification (a length byte, that many
// key bytes, a 32-byte hash, then the signature); odd, a recovery (a 32-byte
// hash, then the signature).
#include "test/crypto/ecdifferential.h"
#include "test/fuzz/fuzz.h"

#include <cstdio>

namespace {

uint256 TakeHash(CFuzzBytes& in)
{
    uint256 hash;
    for (unsigned char& b : hash)
        b = in.TakeByte();
    return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes in(data, size);
    const bool fRecovery = in.TakeByte() & 1;
    ecdiff::Outcome outcome, reference;
    if (fRecovery) {
        const uint256 hash = TakeHash(in);
        const std::vector<unsigned char> vchSig = in.TakeRest();
        outcome = ecdiff::Recover(hash, vchSig, false);
        reference = ecdiff::Recover(hash, vchSig, true);
    } else {
        std::vector<unsigned char> vchPubKey(in.TakeByte());
        for (unsigned char& b : vchPubKey)
            b = in.TakeByte();
        const uint256 hash = TakeHash(in);
        const std::vector<unsigned char> vchSig = in.TakeRest();
        outcome = ecdiff::Verify(vchPubKey, hash, vchSig, false);
        reference = ecdiff::Verify(vchPubKey, hash, vchSig, true);
    }
    if (outcome != reference)
        fprintf(stderr, "libsecp256k1: %s\nOpenSSL:      %s\n", outcome.ToString().c_str(),
                reference.ToString().c_str());
    FUZZ_CHECK(outcome == reference);
    return 0;
}
