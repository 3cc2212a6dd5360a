// Byte-order and rotation helpers shared by the block hash modules.
//
// The members every module has are in hashes/hashmembers.h, the buffered
// update its cores share in hashes/blockfeed.h.
//
// The helpers read and write through byte pointers of any alignment and give
// the same bytes on any host.
#ifndef QUORVELLA_HASHES_HASHCOMMON_H
#define QUORVELLA_HASHES_HASHCOMMON_H

#include <cstddef>
#include <cstdint>

// A helper that must be inlined, also into the cores compiled for wider
// instruction sets (hashes/vectorcode.h), whose code it then takes.
#define ALWAYS_INLINE inline __attribute__((always_inline))

inline uint32_t DecodeLe32(const void* src)
{
    const unsigned char* p = static_cast<const unsigned char*>(src);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t DecodeBe32(const void* src)
{
    const unsigned char* p = static_cast<const unsigned char*>(src);
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

inline uint64_t DecodeLe64(const void* src)
{
    const unsigned char* p = static_cast<const unsigned char*>(src);
    return uint64_t(DecodeLe32(p)) | uint64_t(DecodeLe32(p + 4)) << 32;
}

inline uint64_t DecodeBe64(const void* src)
{
    const unsigned char* p = static_cast<const unsigned char*>(src);
    return uint64_t(DecodeBe32(p)) << 32 | uint64_t(DecodeBe32(p + 4));
}

inline void EncodeLe32(void* dst, uint32_t v)
{
    unsigned char* p = static_cast<unsigned char*>(dst);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline void EncodeBe32(void* dst, uint32_t v)
{
    unsigned char* p = static_cast<unsigned char*>(dst);
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline void EncodeLe64(void* dst, uint64_t v)
{
    unsigned char* p = static_cast<unsigned char*>(dst);
    EncodeLe32(p, uint32_t(v));
    EncodeLe32(p + 4, uint32_t(v >> 32));
}

inline void EncodeBe64(void* dst, uint64_t v)
{
    unsigned char* p = static_cast<unsigned char*>(dst);
    EncodeBe32(p, uint32_t(v >> 32));
    EncodeBe32(p + 4, uint32_t(v));
}

// Rotations by 0 to width-1 bits; a right rotation by r is a left one by width-r.
inline uint32_t RotateLeft32(uint32_t v, unsigned n)
{
    return (v << (n & 31)) | (v >> ((32 - n) & 31));
}

inline uint64_t RotateLeft64(uint64_t v, unsigned n)
{
    return (v << (n & 63)) | (v >> ((64 - n) & 63));
}

// The first padding byte of the algorithms whose padding begins with one 1 bit:
// the top nBits bits of chExtra, then the 1 bit, then zeros.
inline unsigned char FirstPadByte(unsigned chExtra, unsigned nBits)
{
    unsigned z = 0x80u >> nBits;
    return static_cast<unsigned char>(((chExtra & -z) | z) & 0xFF);
}

#endif  // QUORVELLA_HASHES_HASHCOMMON_H
