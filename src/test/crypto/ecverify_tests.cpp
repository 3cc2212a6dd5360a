// The libsecp256k1 engine against the OpenSSL reference: crafted edge cases
// with their known verdicts, then random and mutated inputs, all of which
// both must judge alike (import outcome, key bytes, flags and verdict).
#include "crypto/ecverify.h"
#include "crypto/key.h"
#include "support/uint256.h"
#include "support/util.h"
#include "test/crypto/ecdifferential.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/obj_mac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// The group order n and the field prime p, in hex. n is below p, so an x coordinate from n up to p
// - 1 is a proper field element but not an r below n. The recovery cases work in that gap.
const char* const pszOrder = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141";
const char* const pszPrime = "fffffffffffffffffffffffffffffffffffffffffffffffffffffffefffffc2f";

// Joins the parts in order. A nested brace list becomes one part, so single tag and length bytes
// can stand beside whole vectors.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes v;
    for (const Bytes& part : parts)
        v.insert(v.end(), part.begin(), part.end());
    return v;
}

uint256 HashOf(const std::string& str)
{
    uint256 hash;
    SHA256(reinterpret_cast<const unsigned char*>(str.data()), str.size(), hash.begin());
    return hash;
}

// Copies byte for byte, with no reversal, so byte 0 of the vector is byte 0 of the hash. The size
// is not checked: v must not be longer than the hash.
uint256 HashFromBytes(const Bytes& v)
{
    uint256 hash;
    std::copy(v.begin(), v.end(), hash.begin());
    return hash;
}

// A number of up to 256 bits as 32 bytes, big-endian.
class Num
{
public:
    // BN_hex2bn allocates a new number only when the pointer it is given is null, hence the
    // initializer.
    explicit Num(const std::string& strHex) : bn(nullptr) { BN_hex2bn(&bn, strHex.c_str()); }
    explicit Num(const Bytes& v) : bn(BN_bin2bn(v.data(), static_cast<int>(v.size()), nullptr)) {}
    // Each Num owns its BIGNUM. The copy duplicates it, because the destructor frees it; a copied
    // pointer would be freed twice, which is also why assignment is deleted.
    Num(const Num& b) : bn(BN_dup(b.bn)) {}
    Num& operator=(const Num&) = delete;
    ~Num() { BN_free(bn); }

    // Big-endian, at least 32 bytes.
    Bytes Be32() const
    {
        // A value wider than 256 bits keeps all its bytes: n + r takes 33 bytes once r reaches
        // 2^256 - n. Smaller values are padded with zeros on the left. The sign is not written, so
        // a negative difference would come out as its absolute value.
        Bytes v(std::max(32, BN_num_bytes(bn)));
        BN_bn2binpad(bn, v.data(), static_cast<int>(v.size()));
        return v;
    }
    // Plain integer addition, with no reduction modulo n or p. The cases need this to build values
    // such as n + s, which are congruent to a good value but out of range.
    Num Plus(const Num& b) const
    {
        Num sum(*this);
        BN_add(sum.bn, bn, b.bn);
        return sum;
    }
    // Also without reduction. The callers subtract the smaller number from the larger, since Be32
    // drops the sign.
    Num Minus(const Num& b) const
    {
        Num diff(*this);
        BN_sub(diff.bn, bn, b.bn);
        return diff;
    }
    BIGNUM* bn;
};

const Num& Order()
{
    // Built on the first call and then shared. Callers get a const reference, and Plus and Minus
    // return new numbers, so n itself stays as it is.
    static const Num n(pszOrder);
    return n;
}

// The shortest DER length for up to 0xffff bytes: 70 gives 46, 200 gives 81 c8, and 300 gives 82
// 01 2c. A larger length would lose its upper bits in the two-byte form.
Bytes DerLength(size_t nLen)
{
    if (nLen < 0x80)
        return {static_cast<unsigned char>(nLen)};
    if (nLen < 0x100)
        return {0x81, static_cast<unsigned char>(nLen)};
    return {0x82, static_cast<unsigned char>(nLen >> 8), static_cast<unsigned char>(nLen)};
}

// A DER INTEGER of the big-endian bytes: leading zeros dropped, a zero byte
// before a set top bit.
Bytes DerInt(Bytes v)
{
    // The size test keeps the last byte, so 32 zero bytes become 02 01 00 and not an integer
    // without content.
    while (v.size() > 1 && v[0] == 0)
        v.erase(v.begin());
    if (v.empty())
        v.push_back(0);
    // A set top bit would make the DER integer negative. For example, the bytes 00 80 are first
    // cut to 80, then get their zero back, and the result is 02 02 00 80.
    if (v[0] & 0x80)
        v.insert(v.begin(), 0);
    return Cat({{0x02}, DerLength(v.size()), v});
}

Bytes DerSeq(const Bytes& content)
{
    return Cat({{0x30}, DerLength(content.size()), content});
}

Bytes Der(const Bytes& r, const Bytes& s)
{
    return DerSeq(Cat({DerInt(r), DerInt(s)}));
}

// The 32-byte r and s of a DER signature made here.
void SplitDer(const Bytes& vchSig, Bytes& r, Bytes& s)
{
    // d2i_ECDSA_SIG moves the pointer it is given past the bytes it has read, so it gets a local
    // copy.
    const unsigned char* p = vchSig.data();
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(vchSig.size()));
    // A fatal assertion returns from this function only, which is why it returns void and hands r
    // and s back by reference. The caller goes on after a failure, with r and s unchanged.
    ASSERT_NE(sig, nullptr);
    const BIGNUM* rSig;
    const BIGNUM* sSig;
    // The two numbers still belong to sig, so they must be copied out before it is freed.
    ECDSA_SIG_get0(sig, &rSig, &sSig);
    r.assign(32, 0);
    s.assign(32, 0);
    // Padding to 32 bytes matters when r or s has leading zero bytes: DER drops them, but the
    // compact form needs fixed positions.
    BN_bn2binpad(rSig, r.data(), 32);
    BN_bn2binpad(sSig, s.data(), 32);
    ECDSA_SIG_free(sig);
}

// The flag does not change the key pair, only the encoding of its public key: 33 bytes when
// compressed, 65 when not.
CKey KeyFromSecret(const Bytes& vchSecret, bool fCompressed)
{
    CKey key;
    key.SetSecret(CSecretBytes(vchSecret.begin(), vchSecret.end()), fCompressed);
    return key;
}

// The hybrid form of an uncompressed key, with its right or its wrong parity.
Bytes Hybrid(const Bytes& vchUncompressed, bool fRightParity)
{
    // Needs the 65-byte form: byte 64 is the last byte of y, and its lowest bit is the parity. Tag
    // 07 claims an odd y and 06 an even one, so an odd y with fRightParity false gets 06.
    Bytes v = vchUncompressed;
    bool fOdd = v[64] & 1;
    v[0] = static_cast<unsigned char>((fOdd == fRightParity) ? 0x07 : 0x06);
    return v;
}

::testing::AssertionResult SameVerification(const Bytes& vchPubKey, const uint256& hash, const Bytes& vchSig,
                                            ecdiff::Outcome& outcome)
{
    // The outcome handed back is the engine's. Agreement alone would not show that both are right,
    // so callers with a known verdict compare it with this outcome too.
    outcome = ecdiff::Verify(vchPubKey, hash, vchSig, false);
    ecdiff::Outcome reference = ecdiff::Verify(vchPubKey, hash, vchSig, true);
    if (outcome == reference)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "engine " << outcome.ToString() << ", OpenSSL " << reference.ToString() << "\n  key "
           << BytesToHex(vchPubKey) << "\n  hash " << BytesToHex(hash.begin(), hash.end()) << "\n  sig "
           << BytesToHex(vchSig);
}

::testing::AssertionResult SameRecovery(const uint256& hash, const Bytes& vchSig, ecdiff::Outcome& outcome)
{
    outcome = ecdiff::Recover(hash, vchSig, false);
    ecdiff::Outcome reference = ecdiff::Recover(hash, vchSig, true);
    if (outcome == reference)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "engine " << outcome.ToString() << ", OpenSSL " << reference.ToString() << "\n  hash "
           << BytesToHex(hash.begin(), hash.end()) << "\n  sig " << BytesToHex(vchSig);
}

// The x of a point for which the given y parity exists, at or above start.
Num NextCurveX(const Num& start, int nParity)
{
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp256k1);
    EC_POINT* point = EC_POINT_new(group);
    Num x(start);
    // The call fails when x^3 + 7 has no square root. About half of the field elements have one,
    // so the walk ends after a few steps. Where a point exists both parities do, and nParity just
    // picks one.
    while (!EC_POINT_set_compressed_coordinates(group, point, x.bn, nParity, nullptr))
        BN_add_word(x.bn, 1);
    EC_POINT_free(point);
    EC_GROUP_free(group);
    return x;
}

// The x of no point: x^3 + 7 has no square root.
Num NextNonCurveX(const Num& start)
{
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp256k1);
    EC_POINT* point = EC_POINT_new(group);
    Num x(start);
    // The same walk with the test turned round: it moves on while a point is found. Starting from
    // 1 it takes at least one step, as 1 + 7 = 8 is a square modulo p.
    while (EC_POINT_set_compressed_coordinates(group, point, x.bn, 0, nullptr))
        BN_add_word(x.bn, 1);
    EC_POINT_free(point);
    EC_GROUP_free(group);
    return x;
}

// The affine x and the y parity of e * G.
void MultipleOfG(const uint256& hash, Bytes& x, int& nParity)
{
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp256k1);
    EC_POINT* point = EC_POINT_new(group);
    // The hash is read as a big-endian number, the way ECDSA takes it. It must not be 0 modulo n,
    // for the point at infinity has no affine coordinates to read.
    Num e(Bytes(hash.begin(), hash.end()));
    BIGNUM* bnX = BN_new();
    BIGNUM* bnY = BN_new();
    EC_POINT_mul(group, point, e.bn, nullptr, nullptr, nullptr);
    EC_POINT_get_affine_coordinates(group, point, bnX, bnY, nullptr);
    x.assign(32, 0);
    BN_bn2binpad(bnX, x.data(), 32);
    nParity = BN_is_odd(bnY);
    BN_free(bnX);
    BN_free(bnY);
    EC_POINT_free(point);
    EC_GROUP_free(group);
}

// The header is 27 plus a recovery id from 0 to 3, plus 4 for a compressed key. So 29 is id 2
// uncompressed, 33 is id 2 compressed, and 27 to 34 is the whole range. r and s must be 32 bytes
// each to make 65 in all; no size is checked here.
Bytes Compact(int nHeader, const Bytes& r, const Bytes& s)
{
    return Cat({{static_cast<unsigned char>(nHeader)}, r, s});
}

// A fixed secret, so that the crafted cases use the same key on each run. Its first byte, 0f, puts
// it well below n.
const Bytes vchSecret = HexToBytes("0f11842317358bb9c675b99302314276cfd986e37240d1b1c1a83aa72cbbb6ce");

}  // namespace

TEST(EcVerify, CraftedVerificationCases)
{
    const CKey key = KeyFromSecret(vchSecret, true);
    const Bytes pubC = key.GetPubKey().Raw();
    const Bytes pubU = KeyFromSecret(vchSecret, false).GetPubKey().Raw();
    // An uncompressed key is the tag 04, then 32 bytes of x, then 32 bytes of y.
    const Bytes x(pubU.begin() + 1, pubU.begin() + 33);
    const Bytes y(pubU.begin() + 33, pubU.end());
    const Bytes p = Num(pszPrime).Be32();
    const Bytes n = Order().Be32();
    const uint256 hash = HashOf("crafted");
    Bytes vchSig, r, s;
    ASSERT_TRUE(key.SignDer(hash, vchSig));
    SplitDer(vchSig, r, s);
    // Proves that the local DER helpers write the same bytes as the signer. Without this, a case
    // below could be rejected for the helper's encoding and not for the change it is named after.
    ASSERT_EQ(Der(r, s), vchSig);
    // If (r, s) verifies then so does (r, n - s): negating s negates R, and R and -R have the same
    // x.
    const Bytes sHigh = Order().Minus(Num(s)).Be32();
    // Whole DER integers, with tag and length. r and s have at most 33 content bytes, so the
    // length is a single byte and the content starts at offset 2, where the cases below cut.
    const Bytes rInt = DerInt(r);
    const Bytes sInt = DerInt(s);
    // An x has just two y values on the curve, y and p - y. Changing the lowest bit of y gives
    // neither of them here, so the point leaves the curve while x stays good.
    Bytes yFlipped = y;
    yFlipped[31] ^= 1;
    Bytes vchOtherKeySig;
    ASSERT_TRUE(KeyFromSecret(HexToBytes(std::string(62, '0') + "07"), true).SignDer(hash, vchOtherKeySig));

    // Signatures over extreme hashes; the hash counts modulo n.
    Bytes vchSigZero, vchSigOne, vchSigMax;
    const uint256 hashZero = HashFromBytes(Bytes(32, 0));
    const uint256 hashOne = HashFromBytes(Num("1").Be32());
    // n and n + 1 still fit in 32 bytes, so they are possible hashes. They reduce to 0 and 1, and
    // the signatures made for those two must verify for them as well.
    const uint256 hashN = HashFromBytes(n);
    const uint256 hashNPlusOne = HashFromBytes(Order().Plus(Num("1")).Be32());
    const uint256 hashMax = HashFromBytes(Bytes(32, 0xff));
    ASSERT_TRUE(key.SignDer(hashZero, vchSigZero));
    ASSERT_TRUE(key.SignDer(hashOne, vchSigOne));
    ASSERT_TRUE(key.SignDer(hashMax, vchSigMax));

    // The expected fValid can be true only together with fLoaded, because a key that did not load
    // is never asked to verify.
    struct Case {
        const char* pszName;
        Bytes vchPubKey;
        uint256 hash;
        Bytes vchSig;
        bool fLoaded;
        bool fValid;
    };
    // Most cases change one thing in the valid input, so a wrong verdict points at one rule. r + n
    // and n + s are congruent to good values and must fail on range, not be reduced. The 200-byte
    // r needs the length 81 c8, the 300-byte one 82 01 2c. The hybrid key off the curve has a tag
    // that fits its changed y, which leaves the curve equation as the reason to refuse it.
    const Case cases[] = {
        {"valid", pubC, hash, vchSig, true, true},
        {"high s", pubC, hash, Der(r, sHigh), true, true},
        {"uncompressed key", pubU, hash, vchSig, true, true},
        {"hybrid key, right parity", Hybrid(pubU, true), hash, vchSig, true, true},
        {"hybrid key, wrong parity", Hybrid(pubU, false), hash, vchSig, false, false},
        {"other hash", pubC, HashOf("other"), vchSig, true, false},
        {"other key's signature", pubC, hash, vchOtherKeySig, true, false},
        {"swapped r and s", pubC, hash, Der(s, r), true, false},

        // r and s out of range.
        {"r = 0", pubC, hash, Der({0}, s), true, false},
        {"s = 0", pubC, hash, Der(r, {0}), true, false},
        {"r = n", pubC, hash, Der(n, s), true, false},
        {"s = n", pubC, hash, Der(r, n), true, false},
        {"r + n", pubC, hash, Der(Order().Plus(Num(r)).Be32(), s), true, false},
        {"s = n + s", pubC, hash, Der(r, Order().Plus(Num(s)).Be32()), true, false},
        {"s = n - 1", pubC, hash, Der(r, Order().Minus(Num("1")).Be32()), true, false},
        {"r = 2^256 - 1", pubC, hash, Der(Bytes(32, 0xff), s), true, false},
        {"r of 33 bytes", pubC, hash, Der(Cat({{0x01}, r}), s), true, false},
        {"r of 200 bytes (long-form lengths)", pubC, hash, Der(Cat({Bytes(168, 0x01), r}), s), true, false},
        {"r of 300 bytes (two-byte lengths)", pubC, hash, Der(Cat({Bytes(268, 0x01), r}), s), true, false},

        // DER forms that OpenSSL does not write back byte for byte.
        {"one byte appended", pubC, hash, Cat({vchSig, {0x00}}), true, false},
        {"last byte dropped", pubC, hash, Bytes(vchSig.begin(), vchSig.end() - 1), true, false},
        {"sequence length in long form", pubC, hash,
         Cat({{0x30, 0x81, static_cast<unsigned char>(rInt.size() + sInt.size())}, rInt, sInt}), true, false},
        {"sequence length 0x82", pubC, hash,
         Cat({{0x30, 0x82, 0x00, static_cast<unsigned char>(rInt.size() + sInt.size())}, rInt, sInt}), true,
         false},
        {"indefinite length", pubC, hash, Cat({{0x30, 0x80}, rInt, sInt, {0x00, 0x00}}), true, false},
        {"integer length in long form", pubC, hash,
         DerSeq(Cat({{0x02, 0x81, static_cast<unsigned char>(rInt.size() - 2)},
                     Bytes(rInt.begin() + 2, rInt.end()), sInt})),
         true, false},
        {"r with an extra zero byte", pubC, hash,
         DerSeq(Cat({{0x02, static_cast<unsigned char>(rInt.size() - 1)}, {0x00},
                     Bytes(rInt.begin() + 2, rInt.end()), sInt})),
         true, false},
        {"negative r", pubC, hash, DerSeq(Cat({{0x02, 0x21, 0x80}, r, sInt})), true, false},
        {"empty r", pubC, hash, DerSeq(Cat({{0x02, 0x00}, sInt})), true, false},
        {"sequence tag 0x31", pubC, hash, Cat({{0x31}, Bytes(vchSig.begin() + 1, vchSig.end())}), true, false},
        {"integer tag 0x03", pubC, hash, DerSeq(Cat({{0x03}, Bytes(rInt.begin() + 1, rInt.end()), sInt})), true,
         false},
        {"sequence length one too long", pubC, hash,
         Cat({{0x30, static_cast<unsigned char>(vchSig[1] + 1)}, Bytes(vchSig.begin() + 2, vchSig.end())}), true,
         false},
        {"sequence length one too short", pubC, hash,
         Cat({{0x30, static_cast<unsigned char>(vchSig[1] - 1)}, Bytes(vchSig.begin() + 2, vchSig.end())}), true,
         false},
        {"a third integer", pubC, hash, DerSeq(Cat({rInt, sInt, DerInt({1})})), true, false},
        {"only r", pubC, hash, DerSeq(rInt), true, false},
        {"empty sequence", pubC, hash, {0x30, 0x00}, true, false},
        {"tag alone", pubC, hash, {0x30}, true, false},
        {"no bytes", pubC, hash, {}, true, false},

        // Hashes of any value, taken modulo n.
        {"hash 0", pubC, hashZero, vchSigZero, true, true},
        {"hash n, signed as 0", pubC, hashN, vchSigZero, true, true},
        {"hash n + 1, signed as 1", pubC, hashNPlusOne, vchSigOne, true, true},
        {"hash 2^256 - 1", pubC, hashMax, vchSigMax, true, true},

        // Public keys that do not load.
        {"tag 05", Cat({{0x05}, x, y}), hash, vchSig, false, false},
        {"tag 01", Cat({{0x01}, x}), hash, vchSig, false, false},
        {"tag 04 with 33 bytes", Cat({{0x04}, x}), hash, vchSig, false, false},
        {"tag 02 with 65 bytes", Cat({{0x02}, x, y}), hash, vchSig, false, false},
        {"point at infinity", {0x00}, hash, vchSig, false, false},
        {"00 and 32 bytes", Cat({{0x00}, x}), hash, vchSig, false, false},
        {"x = p", Cat({{0x02}, p}), hash, vchSig, false, false},
        {"x = p, uncompressed", Cat({{0x04}, p, y}), hash, vchSig, false, false},
        {"y = p", Cat({{0x04}, x, p}), hash, vchSig, false, false},
        {"off the curve", Cat({{0x04}, x, yFlipped}), hash, vchSig, false, false},
        {"hybrid off the curve", Cat({{static_cast<unsigned char>(yFlipped[31] & 1 ? 0x07 : 0x06)}, x, yFlipped}),
         hash, vchSig, false, false},
        {"x of no point", Cat({{0x02}, NextNonCurveX(Num("1")).Be32()}), hash, vchSig, false, false},
        {"64 bytes", Bytes(pubU.begin() + 1, pubU.end()), hash, vchSig, false, false},
        {"66 bytes", Cat({pubU, {0x00}}), hash, vchSig, false, false},
        {"no key", {}, hash, vchSig, false, false},
    };
    for (const Case& c : cases) {
        ecdiff::Outcome outcome;
        // Non-fatal checks, so that one failing case does not hide the ones after it. The first
        // compares the two engines, the next two compare the engine with the table.
        EXPECT_TRUE(SameVerification(c.vchPubKey, c.hash, c.vchSig, outcome)) << c.pszName;
        EXPECT_EQ(outcome.fLoaded, c.fLoaded) << c.pszName;
        EXPECT_EQ(outcome.fValid, c.fValid) << c.pszName;
    }
}

TEST(EcVerify, CraftedRecoveryCases)
{
    // An uncompressed key, so the header made here is 27 to 30, and adding 4 turns it into the
    // compressed form of the same id.
    const CKey key = KeyFromSecret(vchSecret, false);
    const uint256 hash = HashOf("recovery");
    Bytes vchCompact;
    ASSERT_TRUE(key.SignCompact(hash, vchCompact));
    const int nHeader = vchCompact[0];
    const Bytes r(vchCompact.begin() + 1, vchCompact.begin() + 33);
    const Bytes s(vchCompact.begin() + 33, vchCompact.end());
    const Bytes n = Order().Be32();
    const Bytes p = Num(pszPrime).Be32();
    const Bytes one = Num("1").Be32();
    const Bytes zero(32, 0);

    // An x from n up to p with a point on the curve: r = x for ids 0 and 1,
    // and r = x - n for ids 2 and 3, give the same R.
    const Num xAboveN = NextCurveX(Order().Plus(Num("1")), 0);
    // The search starts at n + 1 since r = n is 0 modulo n and has no inverse. Ids 0 and 1 take r
    // as x itself, so these bytes recover a key even though verification refuses an r of n or
    // more.
    const Bytes rAboveN = xAboveN.Be32();
    const Bytes rSmall = xAboveN.Minus(Order()).Be32();
    // R = e * G: with s = 0, (s * R - e * G) / r is -e / r * G all the same.
    Bytes xEG;
    int nParityEG;
    // The recovered key is (s * R - e * G) / r. With R = e * G and s = 1 the two terms cancel, and
    // the point at infinity is no key. With R = -e * G they add up to -2e * G, which is one.
    MultipleOfG(hash, xEG, nParityEG);

    struct Case {
        const char* pszName;
        uint256 hash;
        Bytes vchSig;
        bool fRecovered;
    };
    // Unlike r, s has no range here: 0, n and 2^256 - 1 are taken modulo n, and recovery fails
    // only if the result is the point at infinity, as with s = 0 and hash 0. Ids 2 and 3 add n to
    // r, and the sum must stay below p: r = p - n gives exactly p and fails. Flipping the lowest
    // bit of the id picks -R, hence another key. The header 28 - nParityEG does the same for e *
    // G.
    const Case cases[] = {
        {"made here", hash, vchCompact, true},
        {"compressed header", hash, Compact(nHeader + 4, r, s), true},
        {"other parity", hash, Compact(27 + ((nHeader - 27) ^ 1), r, s), true},
        {"header 26", hash, Compact(26, r, s), false},
        {"header 35", hash, Compact(35, r, s), false},
        {"64 bytes", hash, Bytes(vchCompact.begin(), vchCompact.end() - 1), false},
        {"66 bytes", hash, Cat({vchCompact, {0x00}}), false},
        {"no bytes", hash, {}, false},

        {"r = 0", hash, Compact(27, zero, s), false},
        {"r = n", hash, Compact(27, n, s), false},
        {"r = n, id 2", hash, Compact(29, n, s), false},
        {"r from n to p, id 0", hash, Compact(27, rAboveN, s), true},
        {"r from n to p, id 2", hash, Compact(29, rAboveN, s), false},
        {"r below p - n, id 2", hash, Compact(29, rSmall, s), true},
        {"r below p - n, id 3", hash, Compact(30, rSmall, s), true},
        {"r = p - n, id 2", hash, Compact(29, Num(p).Minus(Order()).Be32(), s), false},
        {"r = p", hash, Compact(27, p, s), false},
        {"r = 2^256 - 1", hash, Compact(27, Bytes(32, 0xff), s), false},
        {"x of no point", hash, Compact(27, NextNonCurveX(Num("1")).Be32(), s), false},

        {"s = 0", hash, Compact(nHeader, r, zero), true},
        {"s = n", hash, Compact(nHeader, r, n), true},
        {"s = n + 1", hash, Compact(nHeader, r, Order().Plus(Num("1")).Be32()), true},
        {"s = 2^256 - 1", hash, Compact(nHeader, r, Bytes(32, 0xff)), true},
        {"s = n - s", hash, Compact(nHeader, r, Order().Minus(Num(s)).Be32()), true},
        {"s = 0, hash 0", HashFromBytes(zero), Compact(nHeader, r, zero), false},
        {"s = n, hash n", HashFromBytes(n), Compact(nHeader, r, n), false},
        {"s = 0, R = e * G", hash, Compact(27 + nParityEG, xEG, zero), true},
        {"s = 1, R = e * G: the point at infinity", hash, Compact(27 + nParityEG, xEG, one), false},
        {"s = 1, R = -e * G", hash, Compact(28 - nParityEG, xEG, one), true},
        {"hash 0", HashFromBytes(zero), vchCompact, true},
        {"hash 2^256 - 1", HashFromBytes(Bytes(32, 0xff)), vchCompact, true},
    };
    for (const Case& c : cases) {
        ecdiff::Outcome outcome;
        EXPECT_TRUE(SameRecovery(c.hash, c.vchSig, outcome)) << c.pszName;
        // Only success or failure is known in advance here. That both engines recover the same key
        // bytes is covered by the comparison above.
        EXPECT_EQ(outcome.fLoaded, c.fRecovered) << c.pszName;
    }

    // The signature made here gives its key back, in the header's encoding.
    ecdiff::Outcome outcome;
    ASSERT_TRUE(SameRecovery(hash, vchCompact, outcome));
    EXPECT_EQ(outcome.vchPubKey, key.GetPubKey().Raw());
    ASSERT_TRUE(SameRecovery(hash, Compact(nHeader + 4, r, s), outcome));
    EXPECT_EQ(outcome.vchPubKey, KeyFromSecret(vchSecret, true).GetPubKey().Raw());
    EXPECT_TRUE(outcome.fCompressed);
    // The two spellings of the same R recover the same key.
    ecdiff::Outcome outcomeSmall;
    ASSERT_TRUE(SameRecovery(hash, Compact(27, rAboveN, s), outcome));
    ASSERT_TRUE(SameRecovery(hash, Compact(29, rSmall, s), outcomeSmall));
    EXPECT_EQ(outcome.vchPubKey, outcomeSmall.vchPubKey);
}

// Only a secret of 0 modulo n gives a key whose point is the point at
// infinity. OpenSSL accepts, for it, a signature that no key made (r = x(G),
// s = e, so that e / s * G = G); the engine verifies nothing with it.
TEST(EcVerify, AKeyAtInfinityVerifiesNothing)
{
    CKey key;
    key.SetSecret(CSecretBytes(32, 0), true);
    // The point at infinity is encoded as a single zero byte, with no coordinates.
    EXPECT_EQ(BytesToHex(key.GetPubKey().Raw()), "00");
    uint256 hash = HashOf("infinity");
    hash.begin()[0] = 0x01;  // e < n, so that s = e is in range
    // The x coordinate of the generator G. Any multiple of the point at infinity adds nothing, so
    // e / s * G is the whole sum, and s = e makes it G.
    const Bytes xG = HexToBytes("79be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");
    const Bytes vchForged = Der(xG, Bytes(hash.begin(), hash.end()));
    // The engines differ here on purpose, so they are called directly; SameVerification would
    // report a mismatch.
    EXPECT_TRUE(key.VerifyDerOpenSSL(hash, vchForged));
    EXPECT_FALSE(key.VerifyDer(hash, vchForged));
    // Its public key does not load in either engine.
    ecdiff::Outcome outcome;
    EXPECT_TRUE(SameVerification(key.GetPubKey().Raw(), hash, vchForged, outcome));
    EXPECT_FALSE(outcome.fLoaded);
}

// Random keys in every form, their signatures, high-s twins, and mutations of
// keys, hashes and signature bytes; compact signatures and their mutations.
TEST(EcVerify, RandomAndMutatedInputsAgree)
{
    // The fixed seed gives the same sequence of numbers on each run.
    std::mt19937 rng(20261226);
    auto Byte = [&] { return static_cast<unsigned char>(rng() & 0xff); };
    auto RandomBytes = [&](size_t nSize) {
        Bytes v(nSize);
        for (unsigned char& b : v)
            b = Byte();
        return v;
    };
    // Takes a copy and makes one to three edits: flip a bit, set a byte, insert, erase or cut
    // short. The result may be empty, and may even equal the input, for instance when a byte is
    // set to its old value. So callers can ask only that the engines agree, not that the input is
    // refused.
    auto Mutate = [&](Bytes v) {
        int nEdits = 1 + rng() % 3;
        for (int i = 0; i < nEdits; i++) {
            switch (rng() % 5) {
            case 0:
                // An earlier edit can leave nothing, and a remainder by a size of 0 is undefined.
                if (!v.empty())
                    v[rng() % v.size()] ^= static_cast<unsigned char>(1 << (rng() % 8));
                break;
            case 1:
                if (!v.empty())
                    v[rng() % v.size()] = Byte();
                break;
            case 2:
                // The + 1 allows an insert at the very end, and keeps the divisor above 0 for an
                // empty vector.
                v.insert(v.begin() + rng() % (v.size() + 1), Byte());
                break;
            case 3:
                if (!v.empty())
                    v.erase(v.begin() + rng() % v.size());
                break;
            default:
                v.resize(rng() % (v.size() + 1));
                break;
            }
        }
        return v;
    };

    // The lower bound of 450 for nValid adds up like this: 75 compressed keys have one right form
    // and 75 uncompressed keys have two, plain and hybrid. Each form verifies two signatures, low
    // and high s, so 75 * 2 + 75 * 4 = 450. Mutations that happen to verify can only raise it.
    int nValid = 0, nRecovered = 0;
    for (int i = 0; i < 150; i++) {
        Bytes vchKeySecret = RandomBytes(32);
        vchKeySecret[0] &= 0x7f;  // below n
        const CKey key = KeyFromSecret(vchKeySecret, i % 2 == 0);
        const Bytes pub = key.GetPubKey().Raw();
        std::vector<Bytes> vPubForms = {pub, Mutate(pub)};
        // The hybrid form exists only for 65-byte keys, and Hybrid reads byte 64.
        if (pub.size() == 65) {
            vPubForms.push_back(Hybrid(pub, true));
            vPubForms.push_back(Hybrid(pub, false));
        }

        const uint256 hash = HashFromBytes(RandomBytes(32));
        Bytes vchSig, r, s;
        ASSERT_TRUE(key.SignDer(hash, vchSig));
        SplitDer(vchSig, r, s);
        std::vector<Bytes> vSigs = {vchSig, Der(r, Order().Minus(Num(s)).Be32()), Mutate(vchSig), Mutate(vchSig),
                                    RandomBytes(rng() % 80)};
        for (const Bytes& vchPub : vPubForms) {
            for (const Bytes& vchTry : vSigs) {
                ecdiff::Outcome outcome;
                EXPECT_TRUE(SameVerification(vchPub, hash, vchTry, outcome));
                nValid += outcome.fValid;
            }
        }
        uint256 hashMutated = hash;
        // Flipping one bit always gives a different hash.
        hashMutated.begin()[rng() % 32] ^= static_cast<unsigned char>(1 << (rng() % 8));
        ecdiff::Outcome outcome;
        EXPECT_TRUE(SameVerification(pub, hashMutated, vchSig, outcome));

        Bytes vchCompact;
        ASSERT_TRUE(key.SignCompact(hash, vchCompact));
        Bytes vchOtherHeader = vchCompact;
        // 27 to 34, so the header is in range and the bytes get as far as the curve arithmetic.
        vchOtherHeader[0] = static_cast<unsigned char>(27 + rng() % 8);
        Bytes vchRandom = RandomBytes(65);
        vchRandom[0] = static_cast<unsigned char>(27 + rng() % 8);
        for (const Bytes& vchTry : {vchCompact, vchOtherHeader, Mutate(vchCompact), Mutate(vchCompact), vchRandom}) {
            EXPECT_TRUE(SameRecovery(hash, vchTry, outcome));
            nRecovered += outcome.fLoaded;
        }
        EXPECT_TRUE(SameRecovery(hashMutated, vchCompact, outcome));
    }
    // The inputs reach the arithmetic, not only the parsers: every signature
    // made here and its high-s twin verify under each right form of its key.
    EXPECT_GE(nValid, 450) << nValid;
    // The 150 unchanged compact signatures recover their keys. The rest must come from the other
    // tries, for example another header with id 0 or 1, where the same x still has a point.
    EXPECT_GT(nRecovered, 200) << nRecovered;
}

// Verification and recovery from several threads at once, on the one
// context, give the answers of a single thread.
TEST(EcVerify, ThreadsShareTheContext)
{
    const CKey key = KeyFromSecret(vchSecret, true);
    PublicPointXY point;
    const Bytes pub = key.GetPubKey().Raw();
    // Parsed once, before the threads start; they all read this one point.
    ASSERT_TRUE(ParsePublicPoint(pub.data(), pub.size(), point));
    std::vector<uint256> vHashes;
    std::vector<Bytes> vSigs, vCompacts;
    for (int i = 0; i < 8; i++) {
        vHashes.push_back(HashOf("thread " + std::to_string(i)));
        Bytes vchSig, vchCompact;
        ASSERT_TRUE(key.SignDer(vHashes.back(), vchSig));
        ASSERT_TRUE(key.SignCompact(vHashes.back(), vchCompact));
        vSigs.push_back(vchSig);
        vCompacts.push_back(vchCompact);
    }
    // The threads only count failures, and the single check comes after they have ended.
    std::atomic<int> nWrong{0};
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 4; t++) {
        // t is captured by value because the loop changes it while earlier threads run. The rest
        // is captured by reference and only read, apart from the atomic counter.
        vThreads.emplace_back([&, t] {
            for (int i = 0; i < 50; i++) {
                // Each thread starts at a different signature, so the threads tend to work on
                // different inputs at the same moment.
                int k = (i + t) % 8;
                PublicPointXY pointRec;
                // A round checks a good signature, the same one against the next hash, which must
                // fail, and recovery of the shared point. The key is compressed, so its header is
                // 31 to 34, and & 3 drops the 4: 32 - 27 = 5 gives id 1.
                if (!VerifyDerSignature(point, vHashes[k], vSigs[k]) ||
                    VerifyDerSignature(point, vHashes[(k + 1) % 8], vSigs[k]) ||
                    !RecoverPublicPoint(vHashes[k], &vCompacts[k][1], (vCompacts[k][0] - 27) & 3, pointRec) ||
                    pointRec != point)
                    nWrong++;
            }
        });
    }
    // The threads hold references to locals of this test, so they must end before it returns and
    // before nWrong is read.
    for (std::thread& thread : vThreads)
        thread.join();
    EXPECT_EQ(nWrong, 0);
}
