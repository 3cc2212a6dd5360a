// The buffers that the RPC work commands hand to an outside proof-of-work
// hasher, and the single SHA-256 compression behind their midstate.
//
// Both buffers are written with every 32-bit word byte-swapped, as the
// hashers read them:
//   data   128 bytes: the 80-byte header, then SHA-256 padding of a
//          640-bit message (byte 80 0x80, bytes 126 and 127 0x02 0x80)
//   hash1   64 bytes: room for a first digest (zero), then padding of a
//          256-bit message (byte 32 0x80, byte 62 0x01)
// (byte positions before the swap). The midstate is the SHA-256 state after
// the first 64 header bytes, eight words each stored least significant byte
// first.
#ifndef QUORVELLA_CHAIN_WORKBUFFERS_H
#define QUORVELLA_CHAIN_WORKBUFFERS_H

#include "primitives/block.h"

#include <cstddef>
#include <cstdint>

// pmidstate 32 bytes, pdata 128 bytes, phash1 64 bytes.
void FormatWorkBuffers(const CBlock& block, unsigned char* pmidstate, unsigned char* pdata, unsigned char* phash1);

// Reverses the bytes of every 32-bit word of the buffer, turning a buffer
// into its handed-out form and back (a trailing part word stays).
void SwapWorkWords(unsigned char* p, size_t nBytes);

// One SHA-256 compression of a 64-byte block from the state pinit (eight
// words) into pstate, with no padding or length. The input is in the
// word-swapped form of the buffers above: each of its 16 words is swapped
// back before it is compressed.
void Sha256CompressBlock(uint32_t* pstate, const unsigned char* pinput, const uint32_t* pinit);

#endif  // QUORVELLA_CHAIN_WORKBUFFERS_H
