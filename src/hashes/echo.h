// ECHO, as specified for the SHA-3 competition, in its four output sizes,
// with the salt fixed at zero.
//
// ECHO-384 and -512 share the big core (a 1024-bit chaining value, 128-byte
// blocks, 10 rounds); ECHO-224 and -256 share the small one (512 bits,
// 192-byte blocks, 8 rounds). The compression works on sixteen 128-bit
// words, each an AES state keyed by a counter of message bits;
// hashes/aes.h chooses between the table code, AES-NI and the wide AES code.
#ifndef QUORVELLA_HASHES_ECHO_H
#define QUORVELLA_HASHES_ECHO_H

#include "hashes/hashmembers.h"

#include <cstddef>
#include <cstdint>

struct EchoSmallContext {
    unsigned char buf[192];  // partial block
    size_t nFill;            // bytes in buf, 0 to 191 between calls
    uint32_t v[16];          // chaining value: four 128-bit words as AES columns
    uint32_t count[4];       // message bits so far, least significant word first
};

struct EchoBigContext {
    unsigned char buf[128];
    size_t nFill;  // 0 to 127 between calls
    uint32_t v[32];
    uint32_t count[4];
};

// The members (hashes/hashmembers.h): Echo224Init, Echo224Update,
// Echo224Finish, Echo224FinishBits and the same for 256, 384 and 512.
HASH_MEMBERS(Echo, 224, EchoSmallContext);
HASH_MEMBERS(Echo, 256, EchoSmallContext);
HASH_MEMBERS(Echo, 384, EchoBigContext);
HASH_MEMBERS(Echo, 512, EchoBigContext);

// The cores. A compression absorbs the buffer into v with the context's
// counter as it stands, and leaves the counter alone. A finish writes
// nOutWords 32-bit words and sets the context up again for 32 * nOutWords bits.
void EchoBigInit(EchoBigContext& ctx, unsigned nDigestBits);
void EchoSmallCompress(EchoSmallContext& ctx);
void EchoBigCompress(EchoBigContext& ctx);
void EchoSmallUpdate(EchoSmallContext& ctx, const void* data, size_t nLen);
void EchoBigUpdate(EchoBigContext& ctx, const void* data, size_t nLen);
void EchoSmallFinish(EchoSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                     size_t nOutWords);
void EchoBigFinish(EchoBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest,
                   size_t nOutWords);

#endif  // QUORVELLA_HASHES_ECHO_H
