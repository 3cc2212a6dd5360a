/*
 * Wraps OpenSSL's number routines so that each object owns one BIGNUM from construction to
 * destruction. Byte vectors and compact values pass through a temporary MPI buffer in both
 * directions, while fixed-width integers are loaded as plain magnitudes. The binary operators and
 * number theory methods write into a fresh result and leave their operands alone; the compound
 * operators change the left one. Calls that need scratch space get a CAutoBN_CTX that lives for
 * that one operation.
 */
#include "crypto/bignum.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

CAutoBN_CTX::CAutoBN_CTX()
{
    pctx = BN_CTX_new();
    if (pctx == nullptr)
        throw bignum_error("CAutoBN_CTX : BN_CTX_new() returned NULL");
}

namespace {

// A fresh OpenSSL number; running out of memory is no library failure.
BIGNUM* NewNumber()
{
    BIGNUM* pbn = BN_new();
    if (pbn == nullptr)
        throw std::bad_alloc();
    return pbn;
}

}  // namespace

CBigNum::CBigNum() : pbn(NewNumber()) {}

CBigNum::CBigNum(const CBigNum& b) : pbn(NewNumber())
{
    // A constructor that throws here gets no destructor call, so the new number must be freed by
    // hand first.
    if (!BN_copy(pbn, b.pbn)) {
        BN_clear_free(pbn);
        throw bignum_error("CBigNum::CBigNum(const CBigNum&) : BN_copy failed");
    }
}

CBigNum& CBigNum::operator=(const CBigNum& b)
{
    // BN_copy returns at once when both sides are the same number, so self-assignment is harmless.
    if (!BN_copy(pbn, b.pbn))
        throw bignum_error("CBigNum::operator= : BN_copy failed");
    return *this;
}

CBigNum::~CBigNum() { BN_clear_free(pbn); }

// Once the delegated constructor has finished, the object counts as built: if a setter then
// throws, the destructor still frees pbn. The other converting constructors rely on this too.
CBigNum::CBigNum(int n) : CBigNum()
{
    // The unsigned cast would turn a negative n into a large positive number, so negatives take
    // the signed path.
    if (n >= 0)
        FromULong(static_cast<uint32_t>(n));
    else
        FromInt64(n);
}

//
// Setting
//

void CBigNum::FromInt64(int64_t n)
{
    bool fNegative = n < 0;
    // The magnitude as unsigned, so that -2^63 needs no positive signed form.
    uint64_t nMagnitude = fNegative ? ~static_cast<uint64_t>(n) + 1 : static_cast<uint64_t>(n);
    // The magnitude goes in first and the sign is put on it afterwards: for -5 the complement is
    // 4, plus 1 is 5, which is then marked negative.
    FromUint64(nMagnitude);
    BN_set_negative(pbn, fNegative);
}

void CBigNum::FromULong(uint32_t n)
{
    if (!BN_set_word(pbn, n))
        throw bignum_error("CBigNum conversion from unsigned long : BN_set_word failed");
}

void CBigNum::FromUint64(uint64_t n)
{
    unsigned char buf[8];
    // Shifting fixes the order as least significant first whatever the host's byte order: 258
    // becomes 02 01 and six zero bytes.
    for (int i = 0; i < 8; i++)
        buf[i] = static_cast<unsigned char>(n >> (8 * i));
    BN_lebin2bn(buf, sizeof(buf), pbn);
}

void CBigNum::FromUint256(const uint256& n) { BN_lebin2bn(n.begin(), n.size(), pbn); }

void CBigNum::FromMpi(const std::vector<unsigned char>& vchMpi)
{
    BN_mpi2bn(vchMpi.data(), static_cast<int>(vchMpi.size()), pbn);
}

void CBigNum::FromBytes(const std::vector<unsigned char>& vch)
{
    size_t nSize = vch.size();
    // The length prefix is big-endian and the digits are reversed behind it: 80 00 becomes 00 00
    // 00 02 00 80, which is 128. An empty vector leaves the length 0 alone, which reads as zero.
    std::vector<unsigned char> vchMpi(4 + nSize);
    vchMpi[0] = static_cast<unsigned char>(nSize >> 24);
    vchMpi[1] = static_cast<unsigned char>(nSize >> 16);
    vchMpi[2] = static_cast<unsigned char>(nSize >> 8);
    vchMpi[3] = static_cast<unsigned char>(nSize);
    std::reverse_copy(vch.begin(), vch.end(), vchMpi.begin() + 4);
    FromMpi(vchMpi);
}

CBigNum& CBigNum::FromCompact(uint32_t nCompact)
{
    // The size is at most 255, so the last length byte can hold it and the other three stay 0.
    // 0x1d00ffff has size 29: the bytes 00 ff ff followed by 26 zeros, or 0xffff times 256^26.
    unsigned int nSize = nCompact >> 24;
    std::vector<unsigned char> vchMpi(4 + nSize);
    vchMpi[3] = static_cast<unsigned char>(nSize);
    // A size below 3 drops the low mantissa bytes: 0x01123456 keeps only 12 and gives 18.
    if (nSize >= 1)
        vchMpi[4] = static_cast<unsigned char>(nCompact >> 16);
    if (nSize >= 2)
        vchMpi[5] = static_cast<unsigned char>(nCompact >> 8);
    if (nSize >= 3)
        vchMpi[6] = static_cast<unsigned char>(nCompact);
    FromMpi(vchMpi);
    return *this;
}

//
// Conversion out
//

std::vector<unsigned char> CBigNum::ToMpi() const
{
    // With a null buffer BN_bn2mpi writes nothing and returns the length needed; the second call
    // fills the vector.
    std::vector<unsigned char> vchMpi(BN_bn2mpi(pbn, nullptr));
    BN_bn2mpi(pbn, vchMpi.data());
    return vchMpi;
}

uint32_t CBigNum::ToCompact() const
{
    std::vector<unsigned char> vchMpi = ToMpi();
    // A sign-padding byte counts towards the size: 128 has the MPI digits 00 80 and gives
    // 0x02008000. Longer values lose their tail: 0x12345678 gives 0x04123456, which reads back as
    // 0x12345600.
    uint32_t nSize = static_cast<uint32_t>(vchMpi.size() - 4);
    uint32_t nCompact = nSize << 24;
    if (nSize >= 1)
        nCompact |= uint32_t(vchMpi[4]) << 16;
    if (nSize >= 2)
        nCompact |= uint32_t(vchMpi[5]) << 8;
    if (nSize >= 3)
        nCompact |= uint32_t(vchMpi[6]);
    return nCompact;
}

namespace {

// The low n bytes of the magnitude of bn, least significant first.
void LowBytes(const BIGNUM* pbn, unsigned char* p, size_t n)
{
    std::vector<unsigned char> vch(BN_num_bytes(pbn));  // most significant first
    BN_bn2bin(pbn, vch.data());
    // Zeroed first so that a short number is padded at the top. A long one is cut: 0x010203 with n
    // = 2 leaves 03 02.
    memset(p, 0, n);
    for (size_t i = 0; i < n && i < vch.size(); i++)
        p[i] = vch[vch.size() - 1 - i];
}

}  // namespace

uint256 CBigNum::ToUint256() const
{
    uint256 n;
    LowBytes(pbn, n.begin(), n.size());
    return n;
}

uint64_t CBigNum::ToUint64() const
{
    unsigned char buf[8];
    LowBytes(pbn, buf, sizeof(buf));
    uint64_t n = 0;
    for (int i = 0; i < 8; i++)
        n |= uint64_t(buf[i]) << (8 * i);
    return n;
}

int CBigNum::ToInt() const
{
    // The magnitude, or all ones when it needs more than one word.
    BN_ULONG n = BN_get_word(pbn);
    // The all-ones answer is above INT_MAX as well, so oversized values saturate through the same
    // comparison.
    if (!BN_is_negative(pbn))
        return n > static_cast<BN_ULONG>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    // A magnitude of 2^31 also lands on INT_MIN, which is then the exact value.
    return n > static_cast<BN_ULONG>(INT_MAX) ? INT_MIN : -static_cast<int>(n);
}

std::vector<unsigned char> CBigNum::ToBytes() const
{
    std::vector<unsigned char> vchMpi = ToMpi();
    // Walking backwards and stopping 4 short of the end drops the length prefix: 256, with the MPI
    // digits 01 00, becomes 00 01.
    return std::vector<unsigned char>(vchMpi.rbegin(), vchMpi.rend() - 4);
}

std::string CBigNum::ToString(int nBase) const
{
    static const char digits[] = "0123456789abcdef";
    if (nBase < 2 || nBase > 16)
        throw bignum_error("CBigNum::ToString() : base out of range");
    CAutoBN_CTX pctx;
    CBigNum bnBase = nBase;
    CBigNum bn = *this;
    // Digits are taken from the magnitude of the copy; the sign is read from the untouched
    // original at the end.
    BN_set_negative(bn.pbn, 0);
    CBigNum bnQuotient, bnDigit;
    std::string str;
    // Digits come out lowest first: -26 in base 16 collects "a", then "1", then "-", and reversing
    // gives "-1a". Zero never enters the loop, hence the explicit "0" below.
    while (!BN_is_zero(bn.pbn)) {
        if (!BN_div(bnQuotient.pbn, bnDigit.pbn, bn.pbn, bnBase.pbn, pctx))
            throw bignum_error("CBigNum::ToString() : BN_div failed");
        str += digits[BN_get_word(bnDigit.pbn)];
        // Exchanging the pointers makes the quotient the next dividend without copying digits, and
        // each object still frees exactly one number.
        std::swap(bn.pbn, bnQuotient.pbn);
    }
    if (str.empty())
        str = "0";
    if (BN_is_negative(pbn))
        str += "-";
    std::reverse(str.begin(), str.end());
    return str;
}

//
// Arithmetic
//

CBigNum& CBigNum::operator+=(const CBigNum& b)
{
    if (!BN_add(pbn, pbn, b.pbn))
        throw bignum_error("CBigNum::operator+= : BN_add failed");
    return *this;
}

// The difference is built in a temporary before being assigned, so b may be this same object.
CBigNum& CBigNum::operator-=(const CBigNum& b)
{
    *this = *this - b;
    return *this;
}

CBigNum& CBigNum::operator*=(const CBigNum& b)
{
    CAutoBN_CTX pctx;
    if (!BN_mul(pbn, pbn, b.pbn, pctx))
        throw bignum_error("CBigNum::operator*= : BN_mul failed");
    return *this;
}

CBigNum& CBigNum::operator<<=(unsigned int nShift)
{
    if (!BN_lshift(pbn, pbn, static_cast<int>(nShift)))
        throw bignum_error("CBigNum:operator<<= : BN_lshift failed");
    return *this;
}

CBigNum& CBigNum::operator>>=(unsigned int nShift)
{
    CBigNum bnPower = 1;
    bnPower <<= nShift;
    // The comparison is signed, so a negative value is below every power of two: -16 >> 2 is 0,
    // not -4. For 5 >> 3, 8 exceeds 5 and the result is 0; 8 >> 3 goes on to the real shift and
    // gives 1.
    if (BN_cmp(bnPower.pbn, pbn) > 0) {
        BN_zero(pbn);
        return *this;
    }
    if (!BN_rshift(pbn, pbn, static_cast<int>(nShift)))
        throw bignum_error("CBigNum:operator>>= : BN_rshift failed");
    return *this;
}

CBigNum operator+(const CBigNum& a, const CBigNum& b)
{
    CBigNum r;
    if (!BN_add(r.pbn, a.pbn, b.pbn))
        throw bignum_error("CBigNum::operator+ : BN_add failed");
    return r;
}

CBigNum operator-(const CBigNum& a, const CBigNum& b)
{
    CBigNum r;
    if (!BN_sub(r.pbn, a.pbn, b.pbn))
        throw bignum_error("CBigNum::operator- : BN_sub failed");
    return r;
}

CBigNum operator-(const CBigNum& a)
{
    CBigNum r(a);
    // BN_set_negative leaves zero unsigned, so negating 0 gives plain 0.
    BN_set_negative(r.pbn, !BN_is_negative(r.pbn));
    return r;
}

CBigNum operator*(const CBigNum& a, const CBigNum& b)
{
    CAutoBN_CTX pctx;
    CBigNum r;
    if (!BN_mul(r.pbn, a.pbn, b.pbn, pctx))
        throw bignum_error("CBigNum::operator* : BN_mul failed");
    return r;
}

CBigNum operator/(const CBigNum& a, const CBigNum& b)
{
    CAutoBN_CTX pctx;
    CBigNum r;
    // The null argument says that no remainder is wanted. A zero divisor makes BN_div fail and so
    // throws.
    if (!BN_div(r.pbn, nullptr, a.pbn, b.pbn, pctx))
        throw bignum_error("CBigNum::operator/ : BN_div failed");
    return r;
}

CBigNum operator%(const CBigNum& a, const CBigNum& b)
{
    CAutoBN_CTX pctx;
    CBigNum r;
    // Unlike the built-in operator, -7 % 3 is 2, not -1. Since -7 / 3 is -2, quotient times
    // divisor plus remainder does not restore a negative dividend.
    if (!BN_nnmod(r.pbn, a.pbn, b.pbn, pctx))
        throw bignum_error("CBigNum::operator% : BN_div failed");
    return r;
}

CBigNum operator<<(const CBigNum& a, unsigned int nShift)
{
    CBigNum r;
    if (!BN_lshift(r.pbn, a.pbn, static_cast<int>(nShift)))
        throw bignum_error("CBigNum:operator<< : BN_lshift failed");
    return r;
}

CBigNum operator>>(const CBigNum& a, unsigned int nShift)
{
    CBigNum r = a;
    // Shares the member's rule that negative values become 0.
    r >>= nShift;
    return r;
}

//
// Number theory
//

CBigNum CBigNum::gcd(const CBigNum& b) const
{
    CAutoBN_CTX pctx;
    CBigNum r;
    if (!BN_gcd(r.pbn, pbn, b.pbn, pctx))
        throw bignum_error("CBigNum::gcd*= :BN_gcd");
    return r;
}

CBigNum CBigNum::pow(const CBigNum& e) const
{
    CAutoBN_CTX pctx;
    CBigNum r;
    // There is no modulus, so the result's length grows in proportion to the exponent; pow_mod
    // keeps it bounded.
    if (!BN_exp(r.pbn, pbn, e.pbn, pctx))
        throw bignum_error("CBigNum::pow : BN_exp failed");
    return r;
}

CBigNum CBigNum::inverse(const CBigNum& m) const
{
    CAutoBN_CTX pctx;
    CBigNum r;
    // 3 modulo 7 gives 5, while 2 modulo 4 has no inverse and returns null, which throws.
    if (!BN_mod_inverse(r.pbn, pbn, m.pbn, pctx))
        throw bignum_error("CBigNum::inverse*= :BN_mod_inverse");
    return r;
}

bool CBigNum::isPrime(int nChecks, bool fTrialDivision) const
{
    CAutoBN_CTX pctx;
    int nResult = BN_is_prime_fasttest_ex(pbn, nChecks, pctx, fTrialDivision, nullptr);
    // The library returns 1 for probably prime, 0 for composite and -1 for an error; without this
    // test an error would read as composite.
    if (nResult < 0)
        throw bignum_error("CBigNum::isPrime :BN_is_prime");
    return nResult == 1;
}

CBigNum CBigNum::mul_mod(const CBigNum& b, const CBigNum& m) const
{
    CAutoBN_CTX pctx;
    CBigNum r;
    if (!BN_mod_mul(r.pbn, pbn, b.pbn, m.pbn, pctx))
        throw bignum_error("CBigNum::mul_mod : BN_mod_mul failed");
    return r;
}

CBigNum CBigNum::pow_mod(const CBigNum& e, const CBigNum& m) const
{
    CAutoBN_CTX pctx;
    CBigNum r;
    // 3^-2 mod 7 becomes 5^2 mod 7, which is 4. A base that shares a factor with m has no inverse,
    // so inverse throws here.
    if (BN_is_negative(e.pbn)) {
        CBigNum bnInverse = inverse(m);
        CBigNum eMagnitude = e * CBigNum(-1);
        if (!BN_mod_exp(r.pbn, bnInverse.pbn, eMagnitude.pbn, m.pbn, pctx))
            throw bignum_error("CBigNum::pow_mod: BN_mod_exp failed on negative exponent");
    } else if (!BN_mod_exp(r.pbn, pbn, e.pbn, m.pbn, pctx)) {
        throw bignum_error("CBigNum::pow_mod : BN_mod_exp failed");
    }
    return r;
}

CBigNum CBigNum::RandomBelow(const CBigNum& range)
{
    CBigNum r;
    // A zero or negative range makes the call fail, and so throws.
    if (!BN_rand_range(r.pbn, range.pbn))
        throw bignum_error("CBigNum:rand element : BN_rand_range failed");
    return r;
}

CBigNum CBigNum::generatePrime(int nBits, bool fSafe)
{
    CBigNum r;
    // The null arguments ask for no extra congruence on the prime and no progress callback.
    if (!BN_generate_prime_ex(r.pbn, nBits, fSafe, nullptr, nullptr, nullptr))
        throw bignum_error("CBigNum::generatePrime*= :BN_generate_prime_ex");
    return r;
}
