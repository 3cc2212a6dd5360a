/*
 * Checks the byte-order helpers at eight successive offsets, and the rotation and padding helpers
 * on edge values.
 */
#include "hashes/hashcommon.h"

#include <gtest/gtest.h>

TEST(HashCommon, ByteOrderAtAnyAlignment)
{
    // At the last offset, 7, the 8-byte write ends at index 14, within the buffer.
    unsigned char buf[16] = {0};
    for (int off = 0; off < 8; ++off) {
        unsigned char* p = buf + off;
        EncodeLe64(p, 0x0102030405060708ULL);
        EXPECT_EQ(p[0], 0x08);
        EXPECT_EQ(DecodeLe64(p), 0x0102030405060708ULL);
        EXPECT_EQ(DecodeBe64(p), 0x0807060504030201ULL);
        EncodeBe32(p, 0xA1B2C3D4u);
        EXPECT_EQ(p[0], 0xA1);
        EXPECT_EQ(DecodeBe32(p), 0xA1B2C3D4u);
        EXPECT_EQ(DecodeLe32(p), 0xD4C3B2A1u);
    }
}

TEST(HashCommon, RotationsAndFirstPadByte)
{
    EXPECT_EQ(RotateLeft32(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(RotateLeft32(0x12345678u, 0), 0x12345678u);
    EXPECT_EQ(RotateLeft64(0x8000000000000001ULL, 63), 0xC000000000000000ULL);
    // Bit count 0: always 0x80; otherwise the top bits of the extra byte, then a 1 bit.
    EXPECT_EQ(FirstPadByte(0xFF, 0), 0x80);
    EXPECT_EQ(FirstPadByte(0xFF, 1), 0xC0);
    EXPECT_EQ(FirstPadByte(0x7F, 1), 0x40);
    // The top seven bits 1010010 followed by the 1 bit give 10100101, the input again.
    EXPECT_EQ(FirstPadByte(0xA5, 7), 0xA5);
}
