// ECHO, as specified for the SHA-3 competition, in its four output sizes,
// with the salt fixed at zero.
//
// ECHO-384 and -512 share the big core (a 1024-bit chaining value, 128-byte
// blocks, 10 rounds); ECHO-224 and -256 share the small one (512 bits,
// 192-byte blocks, 8 rounds). The compression works on sixteen 128-bit
// words, each an AES state keyed by a counter of message bits;
// hashes/aes.h chooses between the table code and AES-NI.
//
// Every member follows hashes/hashcommon.h: Init sets a context up, Update
// absorbs bytes, Finish writes the digest and sets the context up again, and
// FinishBits first appends the top nBits (0 to 7) bits of chExtra.
#ifndef QUORVELLA_HASHES_ECHO_H
#define QUORVELLA_HASHES_ECHO_H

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

void Echo224Init(EchoSmallContext& ctx);
void Echo224Update(EchoSmallContext& ctx, const void* data, size_t nLen);
void Echo224Finish(EchoSmallContext& ctx, void* digest);  // 28 bytes
void Echo224FinishBits(EchoSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Echo256Init(EchoSmallContext& ctx);
void Echo256Update(EchoSmallContext& ctx, const void* data, size_t nLen);
void Echo256Finish(EchoSmallContext& ctx, void* digest);  // 32 bytes
void Echo256FinishBits(EchoSmallContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Echo384Init(EchoBigContext& ctx);
void Echo384Update(EchoBigContext& ctx, const void* data, size_t nLen);
void Echo384Finish(EchoBigContext& ctx, void* digest);  // 48 bytes
void Echo384FinishBits(EchoBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

void Echo512Init(EchoBigContext& ctx);
void Echo512Update(EchoBigContext& ctx, const void* data, size_t nLen);
void Echo512Finish(EchoBigContext& ctx, void* digest);  // 64 bytes
void Echo512FinishBits(EchoBigContext& ctx, unsigned chExtra, unsigned nBits, void* digest);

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
