// Base58 texts: payment addresses and exported secret keys as users see and
// type them.
//
// A byte string is written as one big-endian number in base 58 over the
// alphabet "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz" (no 0,
// O, I or l), preceded by one "1" for each leading zero byte. The checksummed
// form appends the first four bytes of the string's double SHA-256 before
// encoding. Decoding skips white space (the six ASCII white-space characters)
// before and after the digits, never between them.
//
// CBase58Payload is a version byte and payload bytes in checksummed form;
// CBase58Address and CBase58Secret are its forms for payment addresses (key
// ids and script ids) and secp256k1 secrets. Their version bytes are the
// network's (common/netparams.h).
#ifndef QUORVELLA_COMMON_BASE58_H
#define QUORVELLA_COMMON_BASE58_H

#include "crypto/key.h"
#include "crypto/keyid.h"
#include "support/serialize.h"

#include <string>
#include <vector>

std::string EncodeBase58(const unsigned char* pbegin, const unsigned char* pend);
std::string EncodeBase58(const std::vector<unsigned char>& vch);
// False, with vchRet empty, on any character outside the alphabet other than
// leading and trailing white space.
bool DecodeBase58(const char* psz, std::vector<unsigned char>& vchRet);
bool DecodeBase58(const std::string& str, std::vector<unsigned char>& vchRet);

// The text of vchIn followed by its four check bytes.
std::string EncodeBase58WithChecksum(const std::vector<unsigned char>& vchIn);
// Decodes, checks and removes the four check bytes. False, with vchRet
// empty, on a bad character, fewer than four bytes or a wrong checksum.
bool DecodeBase58WithChecksum(const char* psz, std::vector<unsigned char>& vchRet);
bool DecodeBase58WithChecksum(const std::string& str, std::vector<unsigned char>& vchRet);

// A version byte and payload bytes. The payload's memory is wiped whenever it
// is released.
class CBase58Payload
{
public:
    // Version 0, no payload.
    CBase58Payload() : nVersion(0) {}

    // Reads the checksummed text; on any failure, or when nothing but the
    // check bytes is there, sets version 0 and an empty payload and returns
    // false.
    bool FromText(const char* psz);
    bool FromText(const std::string& str) { return FromText(str.c_str()); }
    std::string ToText() const;

    // Orders by version, then by payload bytes, a prefix first.
    friend bool operator<(const CBase58Payload& a, const CBase58Payload& b);
    friend bool operator==(const CBase58Payload& a, const CBase58Payload& b)
    {
        return a.nVersion == b.nVersion && a.vchPayload == b.vchPayload;
    }
    friend bool operator!=(const CBase58Payload& a, const CBase58Payload& b) { return !(a == b); }

protected:
    unsigned char nVersion;
    std::vector<unsigned char, ZeroOnFreeAllocator<unsigned char>> vchPayload;

    // The version and a copy of n payload bytes at p.
    void SetData(unsigned char nVersionIn, const void* p, size_t n);
};

// A payment address: the 20 bytes of a key id or a script id. Its version
// byte names the kind and the network:
//
//                 main network   test network
//    key id            115            111
//    script id          28            196
class CBase58Address : public CBase58Payload
{
public:
    CBase58Address() {}
    // The address of a key id or script id on the current network; no
    // destination leaves the empty payload.
    explicit CBase58Address(const CDestination& dest);
    explicit CBase58Address(const char* psz) { FromText(psz); }
    explicit CBase58Address(const std::string& str) { FromText(str); }

    // A version of the current network and 20 payload bytes. An address of
    // the other network is not valid.
    bool IsValid() const;
    // No destination unless valid.
    CDestination Destination() const;
    // True, with keyID set, for a valid key-id address.
    bool KeyId(CKeyID& keyID) const;

    friend bool AddressFromDestination(CBase58Address& address, const CDestination& dest);
};

// Sets address to dest and returns true for a key id or a script id; leaves
// it unchanged and returns false for no destination.
bool AddressFromDestination(CBase58Address& address, const CDestination& dest);

// An exported secp256k1 secret: version 243 (test network 239), the 32
// secret bytes, and one byte 1 when the public key is used compressed.
class CBase58Secret : public CBase58Payload
{
public:
    CBase58Secret() {}
    CBase58Secret(const CSecretBytes& vchSecret, bool fCompressed) { SetSecret(vchSecret, fCompressed); }

    // The secret must be 32 bytes; anything else stops the process.
    void SetSecret(const CSecretBytes& vchSecret, bool fCompressed);
    // A version of the current network, and 32 payload bytes or 33 ending in 1.
    bool IsValid() const;
    // The first 32 payload bytes; fCompressed is set when there are 33. Test
    // IsValid first.
    CSecretBytes Secret(bool& fCompressed) const;
};

#endif  // QUORVELLA_COMMON_BASE58_H
