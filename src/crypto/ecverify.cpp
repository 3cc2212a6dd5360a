#include "crypto/ecverify.h"

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <cstring>

namespace {

// Made on first use and only read afterwards; never freed, so that threads
// still verifying while the process exits keep a valid context.
const secp256k1_context* Context()
{
    static const secp256k1_context* const ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    return ctx;
}

// The group order n and the field prime p, big-endian.
const unsigned char ORDER[32] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe,
    0xba, 0xae, 0xdc, 0xe6, 0xaf, 0x48, 0xa0, 0x3b, 0xbf, 0xd2, 0x5e, 0x8c, 0xd0, 0x36, 0x41, 0x41};
const unsigned char FIELD_PRIME[32] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe, 0xff, 0xff, 0xfc, 0x2f};

bool IsZero(const unsigned char* pch32)
{
    for (int i = 0; i < 32; i++)
        if (pch32[i])
            return false;
    return true;
}

// a -= b for 32-byte big-endian numbers with a >= b.
void Subtract(unsigned char* a, const unsigned char* b)
{
    int nBorrow = 0;
    for (int i = 31; i >= 0; i--) {
        int nDiff = a[i] - b[i] - nBorrow;
        nBorrow = nDiff < 0;
        a[i] = static_cast<unsigned char>(nDiff + (nBorrow ? 256 : 0));
    }
}

void ToPoint(const secp256k1_pubkey& pubkey, PublicPointXY& point)
{
    unsigned char buf[65];
    size_t nSize = sizeof(buf);
    secp256k1_ec_pubkey_serialize(Context(), buf, &nSize, &pubkey, SECP256K1_EC_UNCOMPRESSED);
    memcpy(point.data(), buf + 1, 64);
}

bool FromPoint(const PublicPointXY& point, secp256k1_pubkey& pubkey)
{
    unsigned char buf[65] = {0x04};
    memcpy(buf + 1, point.data(), 64);
    return secp256k1_ec_pubkey_parse(Context(), &pubkey, buf, sizeof(buf));
}

// OpenSSL's verification reads the signature and writes it again, and fails
// unless the two byte strings are equal; what passes is exactly the DER form
// read here. Its reader takes a length in the short form below 128, or after
// 0x81 (one byte) or 0x82 (two bytes); writing again refuses such a long form
// for a length that needs fewer bytes.
bool ReadDerLength(const unsigned char*& p, const unsigned char* pEnd, size_t& nLen)
{
    if (p == pEnd)
        return false;
    unsigned int nFirst = *p++;
    if (nFirst < 0x80) {
        nLen = nFirst;
    } else if (nFirst == 0x81) {
        if (pEnd - p < 1 || p[0] < 0x80)
            return false;
        nLen = p[0];
        p += 1;
    } else if (nFirst == 0x82) {
        if (pEnd - p < 2 || p[0] == 0)
            return false;
        nLen = (size_t(p[0]) << 8) | p[1];
        p += 2;
    } else {
        return false;  // indefinite (0x80), or longer than two bytes
    }
    return static_cast<size_t>(pEnd - p) >= nLen;
}

// An INTEGER of at least one byte, not negative, with a leading zero byte
// only where the next byte has its top bit set (as it is written again). The
// value becomes 32 bytes big-endian, or fFits is cleared when it is 2^256 or
// more.
bool ReadDerInteger(const unsigned char*& p, const unsigned char* pEnd, unsigned char* pch32, bool& fFits)
{
    size_t nLen;
    if (p == pEnd || *p++ != 0x02 || !ReadDerLength(p, pEnd, nLen) || nLen == 0)
        return false;
    const unsigned char* pValue = p;
    p += nLen;
    if (pValue[0] & 0x80)
        return false;
    if (pValue[0] == 0 && nLen > 1) {
        if (!(pValue[1] & 0x80))
            return false;
        pValue++;
        nLen--;
    }
    fFits = nLen <= 32;
    if (fFits) {
        memset(pch32, 0, 32);
        memcpy(pch32 + 32 - nLen, pValue, nLen);
    }
    return true;
}

// Q for a signature whose s is 0 modulo n. The library refuses a zero s,
// while the SEC 1 arithmetic gives Q = -(e / r) * G, a key unless e is 0
// modulo n. From the library's own recovery with s = 1: P0 = R / r (hash 0)
// and P1 = (R - e * G) / r, so that Q = P1 - P0; when P1 is the point at
// infinity, R = e * G and Q = -P0.
bool RecoverWithZeroS(const uint256& hash, const unsigned char* pchR, int nRecId, secp256k1_pubkey& pubkeyQ)
{
    const secp256k1_context* ctx = Context();
    unsigned char rs[64] = {0};
    memcpy(rs, pchR, 32);
    rs[63] = 1;
    const unsigned char hashZero[32] = {0};
    secp256k1_ecdsa_recoverable_signature sig;
    secp256k1_pubkey pubkeyP0, pubkeyP1;
    // P0 fails exactly when R does not exist or r is 0: as the SEC 1 steps do.
    if (!secp256k1_ecdsa_recoverable_signature_parse_compact(ctx, &sig, rs, nRecId) ||
        !secp256k1_ecdsa_recover(ctx, &pubkeyP0, &sig, hashZero) ||
        !secp256k1_ec_pubkey_negate(ctx, &pubkeyP0))
        return false;
    if (!secp256k1_ecdsa_recover(ctx, &pubkeyP1, &sig, hash.begin())) {
        pubkeyQ = pubkeyP0;
        return true;
    }
    // The sum is the point at infinity exactly when e is 0 modulo n.
    const secp256k1_pubkey* terms[2] = {&pubkeyP1, &pubkeyP0};
    return secp256k1_ec_pubkey_combine(ctx, &pubkeyQ, terms, 2);
}

}  // namespace

bool ParsePublicPoint(const unsigned char* pch, size_t nSize, PublicPointXY& point)
{
    // The library takes the forms and applies the checks of OpenSSL's point
    // decoding, except for the one byte 00, the point at infinity, which it
    // cannot hold: refused here on purpose, since it is no key. The length
    // test also keeps an empty input's null pointer from the library.
    if (nSize != 33 && nSize != 65)
        return false;
    secp256k1_pubkey pubkey;
    if (!secp256k1_ec_pubkey_parse(Context(), &pubkey, pch, nSize))
        return false;
    ToPoint(pubkey, point);
    return true;
}

bool VerifyDerSignature(const PublicPointXY& point, const uint256& hash, const std::vector<unsigned char>& vchSig)
{
    // The exact DER form (see ReadDerLength): the library's own DER reader is
    // not used, so that this rule is written down in one place.
    const unsigned char* p = vchSig.data();
    const unsigned char* pEnd = p + vchSig.size();
    size_t nLen;
    unsigned char rs[64];
    bool fFitsR = false, fFitsS = false;
    if (p == pEnd || *p++ != 0x30 || !ReadDerLength(p, pEnd, nLen) || p + nLen != pEnd ||
        !ReadDerInteger(p, pEnd, rs, fFitsR) || !ReadDerInteger(p, pEnd, rs + 32, fFitsS) || p != pEnd)
        return false;

    // OpenSSL refuses r or s of 0 or of n and above. The library would take a
    // zero (and then fail it) and refuse the rest too; tested here, so that
    // both rules are plain.
    if (!fFitsR || !fFitsS || IsZero(rs) || IsZero(rs + 32) || memcmp(rs, ORDER, 32) >= 0 ||
        memcmp(rs + 32, ORDER, 32) >= 0)
        return false;

    const secp256k1_context* ctx = Context();
    secp256k1_ecdsa_signature sig;
    secp256k1_pubkey pubkey;
    if (!secp256k1_ecdsa_signature_parse_compact(ctx, &sig, rs) || !FromPoint(point, pubkey))
        return false;
    // OpenSSL accepts s and n - s alike; the library only the lower one.
    secp256k1_ecdsa_signature_normalize(ctx, &sig, &sig);
    // Both take the hash modulo n, and both compare r with R's x modulo n.
    return secp256k1_ecdsa_verify(ctx, &sig, hash.begin(), &pubkey) == 1;
}

bool RecoverPublicPoint(const uint256& hash, const unsigned char* pchSig64, int nRecId, PublicPointXY& point)
{
    if (nRecId < 0 || nRecId > 3)
        return false;
    unsigned char rs[64];
    memcpy(rs, pchSig64, 64);
    unsigned char* r = rs;
    unsigned char* s = rs + 32;

    // The library reads r as a number below n, and R's x as r + n for ids 2
    // and 3. The SEC 1 steps take any r whose x = r + (id / 2) * n lies below
    // the field prime: for ids 0 and 1 also r from n up to p, where R's x is
    // the library's (r - n) + n of ids 2 and 3, and r and r - n have the same
    // inverse modulo n. For ids 2 and 3, r >= n puts x beyond p.
    if (memcmp(r, ORDER, 32) >= 0) {
        if (nRecId >= 2 || memcmp(r, FIELD_PRIME, 32) >= 0)
            return false;
        Subtract(r, ORDER);
        nRecId += 2;
    }
    // The SEC 1 steps use s modulo n; the library refuses s >= n. Since
    // s < 2^256 < 2n, one subtraction reduces it.
    if (memcmp(s, ORDER, 32) >= 0)
        Subtract(s, ORDER);

    const secp256k1_context* ctx = Context();
    secp256k1_pubkey pubkey;
    if (IsZero(s)) {
        if (!RecoverWithZeroS(hash, r, nRecId, pubkey))
            return false;
    } else {
        // A zero r (r = 0 or r = n) fails in the library, as it does in the
        // SEC 1 steps, which find no inverse of it.
        secp256k1_ecdsa_recoverable_signature sig;
        if (!secp256k1_ecdsa_recoverable_signature_parse_compact(ctx, &sig, rs, nRecId) ||
            !secp256k1_ecdsa_recover(ctx, &pubkey, &sig, hash.begin()))
            return false;
    }
    ToPoint(pubkey, point);
    return true;
}
