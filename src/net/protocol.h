// The wire records every peer message is built from: the 24-byte message
// header and the inventory item.
//
// Header (always 24 bytes): networkMagic (4), the command in ASCII padded
// with zero bytes (12), the payload size (uint32), the first four bytes of the
// payload's double SHA-256 (4, at CHECKSUM_OFFSET). Inventory item (36 bytes):
// int32 type, then the 32-byte hash.
#ifndef QUORVELLA_NET_PROTOCOL_H
#define QUORVELLA_NET_PROTOCOL_H

#include "support/serialize.h"
#include "support/uint256.h"

#include <cstdint>
#include <string>

class CMessageHeader
{
public:
    static constexpr size_t COMMAND_SIZE = 12;
    static constexpr size_t CHECKSUM_OFFSET = 20;
    static constexpr size_t HEADER_SIZE = 24;

    char pchMessageStart[4];
    char pchCommand[COMMAND_SIZE];
    uint32_t nMessageSize;
    uint32_t nChecksum;

    // The start bytes, a command of zeros but for a 1 in its second byte,
    // size 0xFFFFFFFF: not valid until read over.
    CMessageHeader();
    // At most 12 bytes of the command, zero-padded; checksum 0.
    CMessageHeader(const char* pszCommand, uint32_t nMessageSizeIn);

    // The command up to its first zero byte (all 12 bytes without one).
    std::string GetCommand() const;
    // The start bytes match, the command is printable up to its first zero
    // and zero after it, and the size is at most MAX_SIZE.
    bool IsValid() const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        if constexpr (Fields::fReading)
            s.read(pchMessageStart, sizeof(pchMessageStart));
        else
            s.write(pchMessageStart, sizeof(pchMessageStart));
        if constexpr (Fields::fReading)
            s.read(pchCommand, sizeof(pchCommand));
        else
            s.write(pchCommand, sizeof(pchCommand));
        field(nMessageSize);
        field(nChecksum);
    }
};

// Inventory types.
enum : int32_t {
    MSG_TX = 1,
    MSG_BLOCK = 2,
};

class CInv
{
public:
    int32_t type;
    uint256 hash;

    CInv() : type(0) {}
    CInv(int32_t typeIn, const uint256& hashIn) : type(typeIn), hash(hashIn) {}
    // From "tx" or "block"; any other name throws std::out_of_range
    // "CInv::CInv(string, uint256) : unknown type '<name>'".
    CInv(const std::string& strType, const uint256& hashIn);

    bool IsKnownType() const { return type == MSG_TX || type == MSG_BLOCK; }
    // "tx" or "block"; throws std::out_of_range
    // "CInv::GetCommand() : type=<n> unknown type" for any other type.
    const char* GetCommand() const;
    // "<command> <first 20 hex digits of the hash>".
    std::string ToString() const;

    // By type as a signed number, then by hash.
    friend bool operator<(const CInv& a, const CInv& b)
    {
        return a.type < b.type || (a.type == b.type && a.hash < b.hash);
    }
    friend bool operator==(const CInv& a, const CInv& b) { return a.type == b.type && a.hash == b.hash; }

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(type);
        field(hash);
    }
};

#endif  // QUORVELLA_NET_PROTOCOL_H
