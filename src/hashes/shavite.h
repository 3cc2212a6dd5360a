// SHAvite-3 as tweaked for the second round of the SHA-3 competition, in its
// four output sizes, with the salt fixed at zero.
//
// SHAvite-3-384 and -512 share the 128-byte-block compression (a 14-round
// Feistel network of four 128-bit branches); SHAvite-3-224 and -256 share the
// 64-byte-block one (12 rounds, two branches). Both are built on keyless AES
// rounds; hashes/aes.h chooses between the table code and AES-NI.
#ifndef QUORVELLA_HASHES_SHAVITE_H
#define QUORVELLA_HASHES_SHAVITE_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct ShaviteSmallContext {
    unsigned char buf[64];  // partial block
    size_t nFill;           // bytes in buf, 0 to 63 between calls
    uint32_t h[8];          // chaining value
    uint32_t count[2];      // message bits so far, least significant word first
};

struct ShaviteBigContext {
    unsigned char buf[128];
    size_t nFill;  // 0 to 127 between calls
    uint32_t h[16];
    uint32_t count[4];
};

// The members (hashes/hashmembers.h): Shavite224Init, Shavite224Update,
// Shavite224Finish, Shavite224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Shavite, 224, ShaviteSmallContext);
HASH_MEMBERS(Shavite, 256, ShaviteSmallContext);
HASH_MEMBERS(Shavite, 384, ShaviteBigContext);
HASH_MEMBERS(Shavite, 512, ShaviteBigContext);

// The cores. A compression works on h with the context's counter as it
// stands. A finish writes nOutWords 32-bit words of h and leaves the context
// for the member to set up again.
void Shavite256Compress(ShaviteSmallContext& ctx, const unsigned char* block);
void Shavite512Compress(ShaviteBigContext& ctx, const unsigned char* block);
void ShaviteSmallUpdate(ShaviteSmallContext& ctx, const void* data, size_t nLen);
void ShaviteBigUpdate(ShaviteBigContext& ctx, const void* data, size_t nLen);
void ShaviteSmallFinish(ShaviteSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                        size_t nOutWords);
void ShaviteBigFinish(ShaviteBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                      size_t nOutWords);

#endif  // QUORVELLA_HASHES_SHAVITE_H
