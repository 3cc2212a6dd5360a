// Fixed-width unsigned integers: uint256 (block, transaction and other ids,
// targets) and Digest160 (the base of key ids and script ids).
//
// A value is a row of 32-bit words, word 0 the least significant, each word
// stored least significant byte first. So the bytes in storage order run from
// the least significant (byte 0) to the most significant, and that is also the
// serialized form: the raw bytes, no prefix. Hash routines write their digest
// straight into the byte view, the first digest byte becoming byte 0.
//
// Hex text runs the other way: the most significant byte first, two
// lower-case digits per byte. An id in text therefore shows its serialized
// bytes reversed.
#ifndef QUORVELLA_SUPPORT_UINT256_H
#define QUORVELLA_SUPPORT_UINT256_H

#include "support/util.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The byte view of uint256 and Digest160 assumes a little-endian host"
#endif

// Lower-case hex text of a byte range (pointers or contiguous iterators over
// bytes), two digits per byte in the range's order, no separators; "" for an
// empty range.
template <typename It>
std::string BytesToHex(It itbegin, It itend)
{
    static const char digits[] = "0123456789abcdef";
    std::string str;
    str.reserve(2 * (itend - itbegin));
    for (; itbegin != itend; ++itbegin) {
        unsigned char c = static_cast<unsigned char>(*itbegin);
        str += digits[c >> 4];
        str += digits[c & 15];
    }
    return str;
}

// The same for a whole container of bytes.
template <typename Range>
std::string BytesToHex(const Range& range)
{
    return BytesToHex(range.begin(), range.end());
}

// Common part of the fixed-width values; WORDS 32-bit words.
template <unsigned int WORDS>
class CFixedWidth
{
public:
    static constexpr unsigned int WIDTH = WORDS * 4;  // bytes

    CFixedWidth() { memset(pn, 0, sizeof(pn)); }

    // The bytes in storage order: least significant first.
    unsigned char* begin() { return reinterpret_cast<unsigned char*>(pn); }
    unsigned char* end() { return begin() + WIDTH; }
    const unsigned char* begin() const { return reinterpret_cast<const unsigned char*>(pn); }
    const unsigned char* end() const { return begin() + WIDTH; }
    static constexpr unsigned int size() { return WIDTH; }

    // Hex text, most significant byte first: 2 * WIDTH lower-case digits.
    std::string ToHex() const
    {
        static const char digits[] = "0123456789abcdef";
        std::string str(2 * WIDTH, '0');
        const unsigned char* p = begin();
        for (unsigned int i = 0; i < WIDTH; i++) {
            unsigned char c = p[WIDTH - 1 - i];
            str[2 * i] = digits[c >> 4];
            str[2 * i + 1] = digits[c & 15];
        }
        return str;
    }

    // Replaces the value with the hex text psz: leading white space and one
    // "0x"/"0X" are skipped, then the run of hex digits is taken from its last
    // digit backwards, two per byte from byte 0 up. The run ends at the first
    // other character; surplus leading digits beyond the width are ignored.
    // Never fails: text without digits gives zero.
    void AssignHex(const char* psz)
    {
        memset(pn, 0, sizeof(pn));
        while (IsSpace(*psz))
            psz++;
        if (psz[0] == '0' && (psz[1] == 'x' || psz[1] == 'X'))
            psz += 2;
        const char* pbegin = psz;
        while (HexDigit(*psz) >= 0)
            psz++;
        unsigned char* p = begin();
        unsigned char* pstop = end();
        while (psz != pbegin && p != pstop) {
            psz--;
            unsigned char c = static_cast<unsigned char>(HexDigit(*psz));
            if (psz != pbegin) {
                psz--;
                c |= static_cast<unsigned char>(HexDigit(*psz) << 4);
            }
            *p++ = c;
        }
    }

    friend bool operator==(const CFixedWidth& a, const CFixedWidth& b)
    {
        return memcmp(a.pn, b.pn, sizeof(a.pn)) == 0;
    }
    friend bool operator!=(const CFixedWidth& a, const CFixedWidth& b) { return !(a == b); }

    // Unsigned order, decided by the most significant differing word.
    friend bool operator<(const CFixedWidth& a, const CFixedWidth& b)
    {
        for (int i = WORDS - 1; i >= 0; i--) {
            if (a.pn[i] != b.pn[i])
                return a.pn[i] < b.pn[i];
        }
        return false;
    }
    friend bool operator>(const CFixedWidth& a, const CFixedWidth& b) { return b < a; }

protected:
    uint32_t pn[WORDS];
};

// 256-bit unsigned integer of eight 32-bit words.
class uint256 : public CFixedWidth<8>
{
public:
    uint256() {}
    // Words 0 and 1 take the low and high halves; the rest are zero.
    uint256(uint64_t n)
    {
        pn[0] = static_cast<uint32_t>(n);
        pn[1] = static_cast<uint32_t>(n >> 32);
    }
    // The value of the hex text, as AssignHex gives it.
    explicit uint256(const std::string& strHex) { AssignHex(strHex.c_str()); }

    // Equal to a 64-bit integer only when words 2 to 7 are zero.
    friend bool operator==(const uint256& a, uint64_t n)
    {
        if (a.pn[0] != static_cast<uint32_t>(n) || a.pn[1] != static_cast<uint32_t>(n >> 32))
            return false;
        for (int i = 2; i < 8; i++) {
            if (a.pn[i] != 0)
                return false;
        }
        return true;
    }
    friend bool operator!=(const uint256& a, uint64_t n) { return !(a == n); }

    // The value modulo 2^64.
    uint64_t GetLow64() const { return pn[0] | static_cast<uint64_t>(pn[1]) << 32; }

    friend uint256 operator^(const uint256& a, const uint256& b)
    {
        uint256 r;
        for (int i = 0; i < 8; i++)
            r.pn[i] = a.pn[i] ^ b.pn[i];
        return r;
    }

    friend uint256 operator~(const uint256& a)
    {
        uint256 r;
        for (int i = 0; i < 8; i++)
            r.pn[i] = ~a.pn[i];
        return r;
    }

    // Sum modulo 2^256.
    friend uint256 operator+(const uint256& a, const uint256& b)
    {
        uint256 r;
        uint64_t carry = 0;
        for (int i = 0; i < 8; i++) {
            uint64_t n = carry + a.pn[i] + b.pn[i];
            r.pn[i] = static_cast<uint32_t>(n);
            carry = n >> 32;
        }
        return r;
    }

    // Difference modulo 2^256.
    friend uint256 operator-(const uint256& a, const uint256& b)
    {
        uint256 r;
        uint64_t carry = 1;  // a + ~b + 1
        for (int i = 0; i < 8; i++) {
            uint64_t n = carry + a.pn[i] + static_cast<uint32_t>(~b.pn[i]);
            r.pn[i] = static_cast<uint32_t>(n);
            carry = n >> 32;
        }
        return r;
    }

    // Logical right shift; a count of 256 or more gives zero.
    uint256& operator>>=(unsigned int nShift)
    {
        uint32_t a[8];
        memcpy(a, pn, sizeof(a));
        memset(pn, 0, sizeof(pn));
        if (nShift >= 256)
            return *this;
        unsigned int nWords = nShift / 32, nBits = nShift % 32;
        for (unsigned int i = 0; i + nWords < 8; i++) {
            uint32_t n = a[i + nWords] >> nBits;
            if (nBits && i + nWords + 1 < 8)
                n |= a[i + nWords + 1] << (32 - nBits);
            pn[i] = n;
        }
        return *this;
    }
    friend uint256 operator>>(uint256 a, unsigned int nShift) { return a >>= nShift; }
};

// The first nDigits of ToHex: how log lines name blocks and transactions.
inline std::string ShortHash(const uint256& hash, size_t nDigits = 20) { return hash.ToHex().substr(0, nDigits); }

// 160-bit value of five 32-bit words; CKeyID and CScriptID derive from it.
class Digest160 : public CFixedWidth<5>
{
};

#endif  // QUORVELLA_SUPPORT_UINT256_H
