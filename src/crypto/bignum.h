// Arbitrary-precision signed integers: targets and their compact form, chain
// trust, coin age, script numbers, base58 and the Ruvedize library.
//
// CBigNum is a value over one OpenSSL BIGNUM; every arithmetic step is one
// library call, and every failure of such a call throws bignum_error with a
// fixed text. The digits are cleared before their memory is freed.
//
// Forms of a value:
//   MPI          4-byte big-endian length, then the magnitude most significant
//                byte first; the top bit of the first byte is the sign, so a
//                magnitude whose top bit is set gets an extra 00 (or 80) in
//                front. Zero is the length 0 alone.
//   byte vector  the MPI bytes without the length, reversed: least significant
//                first, the sign in the top bit of the last byte; zero is the
//                empty vector (1 is 01, -1 is 81, 128 is 80 00, -128 is 80 80).
//                Script numbers and the serialized form use it.
//   compact      32 bits: the MPI magnitude length s in the top byte, then its
//                first three bytes (so 0x00800000 is the sign); the value is
//                that 24-bit mantissa times 256^(s-3). Targets use it.
#ifndef QUORVELLA_CRYPTO_BIGNUM_H
#define QUORVELLA_CRYPTO_BIGNUM_H

#include "support/serialize.h"
#include "support/uint256.h"

#include <openssl/bn.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class bignum_error : public std::runtime_error
{
public:
    explicit bignum_error(const std::string& str) : std::runtime_error(str) {}
};

// A scratch context of OpenSSL for the length of one operation.
class CAutoBN_CTX
{
public:
    CAutoBN_CTX();
    ~CAutoBN_CTX() { BN_CTX_free(pctx); }
    CAutoBN_CTX(const CAutoBN_CTX&) = delete;
    CAutoBN_CTX& operator=(const CAutoBN_CTX&) = delete;

    operator BN_CTX*() { return pctx; }

private:
    BN_CTX* pctx;
};

class CBigNum
{
public:
    // 0.
    CBigNum();
    CBigNum(const CBigNum& b);
    CBigNum& operator=(const CBigNum& b);
    ~CBigNum();

    CBigNum(int n);
    CBigNum(int64_t n) : CBigNum() { FromInt64(n); }
    CBigNum(uint32_t n) : CBigNum() { FromULong(n); }
    CBigNum(uint64_t n) : CBigNum() { FromUint64(n); }
    explicit CBigNum(const uint256& n) : CBigNum() { FromUint256(n); }
    explicit CBigNum(const std::vector<unsigned char>& vch) : CBigNum() { FromBytes(vch); }

    // The setters replace the value.
    void FromInt64(int64_t n);  // the smallest value, -2^63, included
    void FromULong(uint32_t n);
    void FromUint64(uint64_t n);
    void FromUint256(const uint256& n);
    // From the byte-vector form; any form is accepted (01 00 is 1, 80 is 0).
    void FromBytes(const std::vector<unsigned char>& vch);
    // From the compact form; the size byte may be anything up to 255.
    CBigNum& FromCompact(uint32_t nCompact);

    // The shortest compact form: only the top three MPI bytes survive.
    uint32_t ToCompact() const;
    // The low 256 or 64 bits of the magnitude; the sign is dropped.
    uint256 ToUint256() const;
    uint64_t ToUint64() const;
    // The value, saturated to INT_MIN..INT_MAX.
    int ToInt() const;
    // The shortest byte-vector form; empty for 0.
    std::vector<unsigned char> ToBytes() const;
    // Digits in the base (2 to 16, lower case), "-" before a negative value.
    std::string ToString(int nBase = 10) const;

    // The number of significant bits of the magnitude.
    int bitSize() const { return BN_num_bits(pbn); }

    // The OpenSSL number, for the library's own routines.
    BIGNUM* get() { return pbn; }
    const BIGNUM* get() const { return pbn; }

    CBigNum& operator+=(const CBigNum& b);
    CBigNum& operator-=(const CBigNum& b);
    CBigNum& operator*=(const CBigNum& b);
    CBigNum& operator<<=(unsigned int nShift);
    // Values below 2^nShift, all negative values among them, become 0.
    CBigNum& operator>>=(unsigned int nShift);

    CBigNum gcd(const CBigNum& b) const;
    CBigNum pow(const CBigNum& e) const;
    CBigNum pow(int e) const { return pow(CBigNum(e)); }
    // The inverse modulo m; throws when there is none.
    CBigNum inverse(const CBigNum& m) const;
    // Probabilistic test with nChecks rounds; 0 lets the library choose.
    // fTrialDivision first divides by small primes, which rejects most
    // composites at once: the same answers, faster for random candidates.
    bool isPrime(int nChecks, bool fTrialDivision = false) const;
    CBigNum mul_mod(const CBigNum& b, const CBigNum& m) const;
    // this^e mod m; a negative e raises the inverse modulo m to -e.
    CBigNum pow_mod(const CBigNum& e, const CBigNum& m) const;

    // Uniform in [0, range).
    static CBigNum RandomBelow(const CBigNum& range);
    // A random prime of nBits bits; with fSafe, (p-1)/2 is prime too.
    static CBigNum generatePrime(int nBits, bool fSafe = false);

    friend CBigNum operator+(const CBigNum& a, const CBigNum& b);
    friend CBigNum operator-(const CBigNum& a, const CBigNum& b);
    friend CBigNum operator-(const CBigNum& a);
    friend CBigNum operator*(const CBigNum& a, const CBigNum& b);
    // Quotient truncated toward zero.
    friend CBigNum operator/(const CBigNum& a, const CBigNum& b);
    // Remainder in [0, |b|).
    friend CBigNum operator%(const CBigNum& a, const CBigNum& b);
    friend CBigNum operator<<(const CBigNum& a, unsigned int nShift);
    friend CBigNum operator>>(const CBigNum& a, unsigned int nShift);

    friend bool operator==(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) == 0; }
    friend bool operator!=(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) != 0; }
    friend bool operator<(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) < 0; }
    friend bool operator<=(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) <= 0; }
    friend bool operator>(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) > 0; }
    friend bool operator>=(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) >= 0; }

private:
    BIGNUM* pbn;

    void FromMpi(const std::vector<unsigned char>& vchMpi);
    std::vector<unsigned char> ToMpi() const;
};

// Serialized as its byte-vector form, written as a byte vector.
template <typename Stream>
void Serialize(Stream& s, const CBigNum& bn)
{
    Serialize(s, bn.ToBytes());
}
template <typename Stream>
void Deserialize(Stream& s, CBigNum& bn)
{
    std::vector<unsigned char> vch;
    Deserialize(s, vch);
    bn.FromBytes(vch);
}

#endif  // QUORVELLA_CRYPTO_BIGNUM_H
