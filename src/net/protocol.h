// The wire records every peer message is built from: the 24-byte message
// header, the inventory item, the relayed address and the "version" payload,
// and the protocol versions that switch parts of the format on.
//
// Header (always 24 bytes): networkMagic (4), the command in ASCII padded
// with zero bytes (12), the payload size (uint32), the first four bytes of the
// payload's double SHA-256 (4, at CHECKSUM_OFFSET). Inventory item (36 bytes):
// int32 type, then the 32-byte hash. Integers are little-endian; a vector is
// a compact size of its count, then the elements.
#ifndef QUORVELLA_NET_PROTOCOL_H
#define QUORVELLA_NET_PROTOCOL_H

#include "net/netaddress.h"
#include "support/serialize.h"
#include "support/uint256.h"

#include <algorithm>
#include <cstdint>
#include <string>

// The protocol versions that switch parts of the format: a peer's streams
// start at MIN_PEER_PROTOCOL_NUMBER, which is also the lowest version a peer
// may speak; from ADDR_TIME_PROTOCOL_NUMBER on, an address in a network
// stream carries its time. (This node speaks PEER_PROTOCOL_NUMBER.)
constexpr int MIN_PEER_PROTOCOL_NUMBER = 209;
constexpr int ADDR_TIME_PROTOCOL_NUMBER = 31402;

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
    // "<command> <first 20 hex digits of the hash>"; for an unknown type
    // "type=<n> <hash digits>" (never throws).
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

// A relayed peer address: the service, the services it offers, when it was
// last seen and, in memory only, when we last tried it.
//
// Byte form by stream (the service is the 16 address bytes and the port
// big-endian; integers little-endian):
//   disk                                     int32 version, uint32 nTime, uint64 nServices, service (34)
//   network at ADDR_TIME_PROTOCOL_NUMBER or
//   more, not hashing                        uint32 nTime, uint64 nServices, service (30)
//   any other                                uint64 nServices, service (26)
// Reading resets the record first (Init). The disk form's version field holds
// the stream's version and is ignored when read.
class CPeerAddress : public CService
{
public:
    uint64_t nServices;  // service bits; 1: a full node
    uint32_t nTime;      // seconds: when the address was last seen
    int64_t nLastTry;    // seconds: our last attempt to reach it; 0: never

    // Address ::, port 0, services 1, time 100000000, last try 0.
    CPeerAddress();
    // The service with the services, time 100000000, last try 0.
    explicit CPeerAddress(const CService& service, uint64_t nServicesIn = 1);

    // Services 1, time 100000000, last try 0.
    void Init();

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        SerializeForm(s, field, s.nVersion);
    }

protected:
    // The form above with nDiskVersion in the disk form's version field.
    template <typename Stream, typename Fields>
    void SerializeForm(Stream& s, Fields& field, int32_t nDiskVersion)
    {
        if constexpr (Fields::fReading)
            Init();
        const bool fDisk = (s.nType & STREAM_DISK) != 0;
        if (fDisk)
            field(nDiskVersion);
        if (fDisk || (s.nVersion >= ADDR_TIME_PROTOCOL_NUMBER && !(s.nType & STREAM_HASH)))
            field(nTime);
        field(nServices);
        CService::SerializeFields(s, field);
    }
};

// The longest sub-version kept from a peer's "version".
constexpr size_t MAX_SUBVERSION_LENGTH = 256;

// The payload of "version". Its two addresses always take their 26-byte form
// (services and service, no time), whatever the stream's version. Reading
// starts from the defaults and takes the fields from the sender's address on
// only while bytes remain, in three groups: the sender's address with the
// nonce, the sub-version, the best height; a group not sent keeps its default
// (nonce 1, no sub-version, height -1). A group cut short fails as any short
// read does. Of a sub-version longer than MAX_SUBVERSION_LENGTH the first
// MAX_SUBVERSION_LENGTH bytes are kept and the rest skipped; nothing is
// allocated for a length whose bytes are not there.
struct CVersionPayload {
    int32_t nVersion = 0;
    uint64_t nServices = 0;
    int64_t nTime = 0;        // the sender's clock, seconds
    CPeerAddress addrYou;     // the receiver, as the sender sees it
    CPeerAddress addrMe;      // the sender
    uint64_t nNonce = 1;      // tells a connection to ourselves
    std::string strSubVer;
    int32_t nStartingHeight = -1;  // the sender's best height

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        if constexpr (Fields::fReading)
            *this = CVersionPayload();
        field(nVersion);
        field(nServices);
        field(nTime);
        ShortAddressFields(s, field, addrYou);
        if (GroupPresent<Fields>(s)) {
            ShortAddressFields(s, field, addrMe);
            field(nNonce);
        }
        if (GroupPresent<Fields>(s)) {
            if constexpr (Fields::fReading)
                ReadSubVersion(s);
            else
                field(strSubVer);
        }
        if (GroupPresent<Fields>(s))
            field(nStartingHeight);
    }

private:
    template <typename Stream>
    void ReadSubVersion(Stream& s)
    {
        uint64_t nLength = ReadCompactSize(s);
        if (nLength > s.size())
            s.ignore(nLength);  // fails: the text is cut short
        strSubVer.resize(static_cast<size_t>(std::min<uint64_t>(nLength, MAX_SUBVERSION_LENGTH)));
        if (!strSubVer.empty())
            s.read(&strSubVer[0], strSubVer.size());
        s.ignore(static_cast<size_t>(nLength - strSubVer.size()));
    }
    template <typename Fields, typename Stream>
    static bool GroupPresent(Stream& s)
    {
        if constexpr (Fields::fReading)
            return !s.empty();
        else
            return true;
    }
    template <typename Stream, typename Fields>
    static void ShortAddressFields(Stream& s, Fields& field, CPeerAddress& addr)
    {
        field(addr.nServices);
        addr.CService::SerializeFields(s, field);
    }
};

#endif  // QUORVELLA_NET_PROTOCOL_H
