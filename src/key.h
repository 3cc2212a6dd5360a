// Keys and key ids.
//
// Secrets live in byte vectors on the locked-page allocator: locked in RAM
// while they live, wiped before their memory is freed.
#ifndef QUORVELLA_KEY_H
#define QUORVELLA_KEY_H

#include "allocators.h"
#include "uint256.h"

#include <vector>

// The raw secret of a secp256k1 key: 32 bytes, big-endian.
typedef std::vector<unsigned char, LockedPageAllocator<unsigned char>> CSecretBytes;
// A private key in its DER form.
typedef std::vector<unsigned char, LockedPageAllocator<unsigned char>> CPrivKey;
// Other key material, such as the wallet's master key.
typedef std::vector<unsigned char, LockedPageAllocator<unsigned char>> CLockedBytes;

// The id of a public key: RIPEMD-160 of SHA-256 of its bytes, 20 bytes in
// digest order, and nothing else.
class CKeyID : public Digest160
{
public:
    CKeyID() {}
    explicit CKeyID(const Digest160& digest) : Digest160(digest) {}
};

#endif  // QUORVELLA_KEY_H
