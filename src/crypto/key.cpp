#include "crypto/key.h"

#include "crypto/ecsign.h"
#include "crypto/ecverify.h"
#include "crypto/hash.h"
#include "crypto/random.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/obj_mac.h>

#include <atomic>
#include <cstring>

const std::string strMessageMagic = "Quorvella Signed Message:\n";

namespace {

std::atomic<bool> fSecp256k1Signing{true};

// 32 bytes of a secret, wiped when they go.
struct CSecret32 {
    unsigned char ch[32];
    ~CSecret32() { OPENSSL_cleanse(ch, sizeof(ch)); }
};

// The public point as OpenSSL computes it.
int RegenerateKeyFromSecretOpenSSL(EC_KEY* eckey, const BIGNUM* privKey)
{
    const EC_GROUP* group = EC_KEY_get0_group(eckey);
    BN_CTX* ctx = BN_CTX_new();
    EC_POINT* pubKey = group ? EC_POINT_new(group) : nullptr;
    int nResult = ctx && pubKey && EC_POINT_mul(group, pubKey, privKey, nullptr, nullptr, ctx) &&
                  EC_KEY_set_private_key(eckey, privKey) && EC_KEY_set_public_key(eckey, pubKey);
    EC_POINT_free(pubKey);
    BN_CTX_free(ctx);
    return nResult ? 1 : 0;
}

// Stores a point from the engine as the key object's public point; the point
// encoding is left as it was.
bool SetPublicPoint(EC_KEY* eckey, const PublicPointXY& point)
{
    unsigned char buf[65] = {0x04};
    memcpy(buf + 1, point.data(), 64);
    const EC_GROUP* group = EC_KEY_get0_group(eckey);
    EC_POINT* pubKey = group ? EC_POINT_new(group) : nullptr;
    bool fOk = pubKey && EC_POINT_oct2point(group, pubKey, buf, sizeof(buf), nullptr) &&
               EC_KEY_set_public_key(eckey, pubKey);
    EC_POINT_free(pubKey);
    return fOk;
}

// The key object's private scalar as 32 bytes, when the libsecp256k1 signer
// is in use and takes it.
bool SigningSecret(const EC_KEY* eckey, CSecret32& secret)
{
    const BIGNUM* bn = EC_KEY_get0_private_key(eckey);
    return fSecp256k1Signing.load(std::memory_order_relaxed) && bn && !BN_is_negative(bn) &&
           BN_bn2binpad(bn, secret.ch, 32) == 32 && IsSigningSecret(secret.ch);
}

}  // namespace

int RegenerateKeyFromSecret(EC_KEY* eckey, const BIGNUM* privKey)
{
    if (!eckey)
        return 0;
    CSecret32 secret;
    PublicPointXY point;
    if (!fSecp256k1Signing.load(std::memory_order_relaxed) || BN_is_negative(privKey) ||
        BN_bn2binpad(privKey, secret.ch, 32) != 32 || !IsSigningSecret(secret.ch))
        return RegenerateKeyFromSecretOpenSSL(eckey, privKey);
    if (!DerivePublicPoint(secret.ch, point) || !EC_KEY_set_private_key(eckey, privKey) ||
        !SetPublicPoint(eckey, point))
        return 0;
    return 1;
}

void UseSecp256k1Signing(bool fUse)
{
    fSecp256k1Signing.store(fUse, std::memory_order_relaxed);
}

bool Secp256k1SigningInUse()
{
    return fSecp256k1Signing.load(std::memory_order_relaxed);
}

int RecoverPubKeyFromSignature(EC_KEY* eckey, const ECDSA_SIG* ecsig, const unsigned char* pDigest,
                               int nDigestLen, int nRecId, bool fCheck)
{
    if (!eckey || nRecId < 0 || nRecId > 3)
        return 0;
    const EC_GROUP* group = EC_KEY_get0_group(eckey);
    if (!group)
        return 0;
    const BIGNUM* r;
    const BIGNUM* s;
    ECDSA_SIG_get0(ecsig, &r, &s);

    int nResult = -1;
    EC_POINT* R = nullptr;
    EC_POINT* Q = nullptr;
    EC_POINT* O = nullptr;
    BN_CTX* ctx = BN_CTX_new();
    if (!ctx)
        return -1;
    BN_CTX_start(ctx);
    BIGNUM* order = BN_CTX_get(ctx);
    BIGNUM* x = BN_CTX_get(ctx);
    BIGNUM* field = BN_CTX_get(ctx);
    BIGNUM* e = BN_CTX_get(ctx);
    BIGNUM* zero = BN_CTX_get(ctx);
    BIGNUM* rInv = BN_CTX_get(ctx);
    BIGNUM* u1 = BN_CTX_get(ctx);
    BIGNUM* u2 = BN_CTX_get(ctx);
    const int nDegree = EC_GROUP_get_degree(group);

    do {
        if (!u2 || !EC_GROUP_get_order(group, order, ctx))
            break;
        // R has x = r + (id / 2) * n, which must be a field element, and the
        // y parity id % 2.
        if (!BN_copy(x, order) || !BN_mul_word(x, nRecId / 2) || !BN_add(x, x, r))
            break;
        if (!EC_GROUP_get_curve(group, field, nullptr, nullptr, ctx))
            break;
        if (BN_cmp(x, field) >= 0) {
            nResult = 0;
            break;
        }
        if (!(R = EC_POINT_new(group)))
            break;
        if (!EC_POINT_set_compressed_coordinates(group, R, x, nRecId % 2, ctx)) {
            nResult = 0;  // no point has this x
            break;
        }
        if (fCheck) {
            if (!(O = EC_POINT_new(group)) || !EC_POINT_mul(group, O, nullptr, R, order, ctx))
                break;
            if (!EC_POINT_is_at_infinity(group, O)) {
                nResult = 0;
                break;
            }
        }
        // e: the digest's leftmost bits, as many as the order has.
        if (!BN_bin2bn(pDigest, nDigestLen, e))
            break;
        if (8 * nDigestLen > nDegree && !BN_rshift(e, e, 8 * nDigestLen - nDegree))
            break;
        // Q = (-e / r) * G + (s / r) * R.
        BN_zero(zero);
        if (!BN_mod_sub(e, zero, e, order, ctx) || !BN_mod_inverse(rInv, r, order, ctx) ||
            !BN_mod_mul(u1, e, rInv, order, ctx) || !BN_mod_mul(u2, s, rInv, order, ctx))
            break;
        if (!(Q = EC_POINT_new(group)) || !EC_POINT_mul(group, Q, u1, R, u2, ctx)) {
            nResult = -2;
            break;
        }
        // The point at infinity is no public key.
        if (EC_POINT_is_at_infinity(group, Q)) {
            nResult = 0;
            break;
        }
        if (!EC_KEY_set_public_key(eckey, Q)) {
            nResult = -2;
            break;
        }
        nResult = 1;
    } while (false);

    EC_POINT_free(O);
    EC_POINT_free(Q);
    EC_POINT_free(R);
    BN_CTX_end(ctx);
    BN_CTX_free(ctx);
    return nResult;
}

namespace {

// The group order n of the key's curve, and n / 2.
bool OrderAndHalf(const EC_KEY* eckey, BIGNUM* order, BIGNUM* half)
{
    const EC_GROUP* group = EC_KEY_get0_group(eckey);
    const BIGNUM* n = group ? EC_GROUP_get0_order(group) : nullptr;
    return n && BN_copy(order, n) && BN_rshift1(half, n);
}

// Replaces s by n - s when s > n / 2.
bool MakeLowS(const EC_KEY* eckey, ECDSA_SIG* sig)
{
    BIGNUM* order = BN_new();
    BIGNUM* half = BN_new();
    bool fOk = order && half && OrderAndHalf(eckey, order, half);
    if (fOk) {
        const BIGNUM* r;
        const BIGNUM* s;
        ECDSA_SIG_get0(sig, &r, &s);
        if (BN_cmp(s, half) > 0) {
            BIGNUM* rNew = BN_dup(r);
            BIGNUM* sNew = BN_new();
            if (rNew && sNew && BN_sub(sNew, order, s) && ECDSA_SIG_set0(sig, rNew, sNew)) {
                rNew = sNew = nullptr;  // owned by sig now
            } else {
                fOk = false;
            }
            BN_free(rNew);
            BN_free(sNew);
        }
    }
    BN_free(order);
    BN_free(half);
    return fOk;
}

// secp256k1's group, built once (a function-local static, whose set-up C++
// makes thread-safe) and only read afterwards. A key object takes a copy of
// it, which costs far less than building the curve anew for every key.
const EC_GROUP* Secp256k1Group()
{
    static const EC_GROUP* const group = EC_GROUP_new_by_curve_name(NID_secp256k1);
    return group;
}

// A fresh, empty secp256k1 key object, or null.
EC_KEY* NewKeyObject()
{
    const EC_GROUP* group = Secp256k1Group();
    EC_KEY* eckey = group ? EC_KEY_new() : nullptr;
    if (eckey && !EC_KEY_set_group(eckey, group)) {
        EC_KEY_free(eckey);
        eckey = nullptr;
    }
    return eckey;
}

// Whether the group is secp256k1, however it was given: by name, or by
// explicit parameters equal to the curve's, generator and cofactor included.
bool IsSecp256k1(const EC_GROUP* group)
{
    const EC_GROUP* groupSecp256k1 = Secp256k1Group();
    return group && groupSecp256k1 && EC_GROUP_cmp(group, groupSecp256k1, nullptr) == 0;
}

// The key object's public point, for the verification engine. False when
// it has none, or holds the point at infinity.
bool PointOfKeyObject(const EC_KEY* eckey, PublicPointXY& point)
{
    const EC_GROUP* group = EC_KEY_get0_group(eckey);
    const EC_POINT* pubKey = EC_KEY_get0_public_key(eckey);
    unsigned char buf[65];
    if (!group || !pubKey ||
        EC_POINT_point2oct(group, pubKey, POINT_CONVERSION_UNCOMPRESSED, buf, sizeof(buf), nullptr) != 65)
        return false;
    memcpy(point.data(), buf + 1, 64);
    return true;
}

// The recovery id and the compressed flag of a compact signature's header;
// false unless the signature has 65 bytes and a header of 27 to 34.
bool ReadCompactHeader(const std::vector<unsigned char>& vchSig, int& nRecId, bool& fCompressed)
{
    if (vchSig.size() != 65 || vchSig[0] < 27 || vchSig[0] > 34)
        return false;
    fCompressed = vchSig[0] >= 31;
    nRecId = vchSig[0] - (fCompressed ? 31 : 27);
    return true;
}

}  // namespace

CKey::CKey() : fSet(false), fCompressedPubKey(false)
{
    pkey = NewKeyObject();
    if (!pkey)
        throw key_error("CKey::CKey() : EC_KEY_new_by_curve_name failed");
}

CKey::CKey(const CKey& b) : fSet(b.fSet), fCompressedPubKey(b.fCompressedPubKey)
{
    pkey = EC_KEY_dup(b.pkey);
    if (!pkey)
        throw key_error("CKey::CKey(const CKey&) : EC_KEY_dup failed");
}

CKey& CKey::operator=(const CKey& b)
{
    if (this == &b)
        return *this;
    // Into a fresh object: a copy into the old one would keep its private
    // scalar and public point where b has none.
    EC_KEY* pkeyNew = EC_KEY_new();
    if (!pkeyNew || !EC_KEY_copy(pkeyNew, b.pkey)) {
        EC_KEY_free(pkeyNew);
        throw key_error("CKey::operator=(const CKey&) : EC_KEY_copy failed");
    }
    EC_KEY_free(pkey);
    pkey = pkeyNew;
    fSet = b.fSet;
    fCompressedPubKey = b.fCompressedPubKey;
    return *this;
}

CKey::~CKey()
{
    EC_KEY_free(pkey);
}

bool CKey::ReplaceKeyObject()
{
    EC_KEY* pkeyNew = NewKeyObject();
    if (!pkeyNew)
        return false;
    EC_KEY_free(pkey);
    pkey = pkeyNew;
    fSet = false;
    return true;
}

void CKey::ResetToEmpty()
{
    fCompressedPubKey = false;
    if (!ReplaceKeyObject())
        throw key_error("CKey::CKey() : EC_KEY_new_by_curve_name failed");
}

void CKey::UseCompressedEncoding()
{
    EC_KEY_set_conv_form(pkey, POINT_CONVERSION_COMPRESSED);
    fCompressedPubKey = true;
}

void CKey::MakeNewKey(bool fCompressed)
{
    bool fMade;
    if (fSecp256k1Signing.load(std::memory_order_relaxed)) {
        // A uniform secret in 1 .. n - 1: draws at or above n are rare.
        CSecret32 secret;
        do {
            GetRandomBytes(secret.ch, sizeof(secret.ch));
        } while (!IsSigningSecret(secret.ch));
        BIGNUM* bn = BN_bin2bn(secret.ch, sizeof(secret.ch), BN_secure_new());
        fMade = bn && RegenerateKeyFromSecret(pkey, bn);
        BN_clear_free(bn);
    } else {
        fMade = EC_KEY_generate_key(pkey);
    }
    if (!fMade)
        throw key_error("CKey::MakeNewKey() : EC_KEY_generate_key failed");
    if (fCompressed)
        UseCompressedEncoding();
    fSet = true;
}

bool CKey::SetSecret(const CSecretBytes& vchSecret, bool fCompressed)
{
    return LoadSecret(vchSecret, fCompressed, nullptr);
}

bool CKey::SetSecretWithPoint(const CSecretBytes& vchSecret, bool fCompressed, const PublicPointXY& point)
{
    const bool fPointTaken = fSecp256k1Signing.load(std::memory_order_relaxed) && vchSecret.size() == 32 &&
                             IsSigningSecret(vchSecret.data());
    return LoadSecret(vchSecret, fCompressed, fPointTaken ? &point : nullptr);
}

bool CKey::LoadSecret(const CSecretBytes& vchSecret, bool fCompressed, const PublicPointXY* ppoint)
{
    if (!ReplaceKeyObject())
        throw key_error("CKey::SetSecret() : EC_KEY_new_by_curve_name failed");
    if (vchSecret.size() != 32)
        throw key_error("CKey::SetSecret() : secret must be 32 bytes");
    BIGNUM* bn = BN_bin2bn(vchSecret.data(), 32, BN_secure_new());
    if (!bn)
        throw key_error("CKey::SetSecret() : BN_bin2bn failed");
    const bool fLoaded = ppoint ? EC_KEY_set_private_key(pkey, bn) && SetPublicPoint(pkey, *ppoint)
                                : RegenerateKeyFromSecret(pkey, bn) != 0;
    BN_clear_free(bn);
    if (!fLoaded) {
        ReplaceKeyObject();
        throw key_error("CKey::SetSecret() : EC_KEY_regenerate_key failed");
    }
    fSet = true;
    if (fCompressed || fCompressedPubKey)
        UseCompressedEncoding();
    return true;
}

bool CKey::GetPublicPoint(PublicPointXY& point) const
{
    return PointOfKeyObject(pkey, point);
}

CSecretBytes CKey::GetSecret(bool& fCompressed) const
{
    const BIGNUM* bn = EC_KEY_get0_private_key(pkey);
    if (!bn)
        throw key_error("CKey::GetSecret() : EC_KEY_get0_private_key failed");
    CSecretBytes vchSecret(32, 0);
    if (BN_bn2binpad(bn, vchSecret.data(), 32) != 32)
        throw key_error("CKey::GetSecret(): BN_bn2bin failed");
    fCompressed = fCompressedPubKey;
    return vchSecret;
}

CPrivKey CKey::GetPrivKey() const
{
    int nSize = i2d_ECPrivateKey(pkey, nullptr);
    if (nSize <= 0)
        throw key_error("CKey::GetPrivKey() : i2d_ECPrivateKey failed");
    CPrivKey vchPrivKey(nSize, 0);
    unsigned char* p = vchPrivKey.data();
    if (i2d_ECPrivateKey(pkey, &p) != nSize)
        throw key_error("CKey::GetPrivKey() : i2d_ECPrivateKey returned unexpected size");
    return vchPrivKey;
}

bool CKey::ImportDerPrivKey(const CPrivKey& vchPrivKey)
{
    const unsigned char* p = vchPrivKey.data();
    // On failure the reader leaves the key object allocated and partly
    // filled; the reset frees it.
    if (d2i_ECPrivateKey(&pkey, &p, static_cast<long>(vchPrivKey.size())) &&
        EC_KEY_check_key(pkey) == 1 && IsSecp256k1(EC_KEY_get0_group(pkey))) {
        fSet = true;
        // The reader set the encoding of the public key inside the DER
        // structure (or kept the one before when it holds none).
        fCompressedPubKey = EC_KEY_get_conv_form(pkey) == POINT_CONVERSION_COMPRESSED;
        return true;
    }
    ResetToEmpty();
    return false;
}

CPublicKey CKey::GetPubKey() const
{
    int nSize = i2o_ECPublicKey(pkey, nullptr);
    if (nSize <= 0)
        throw key_error("CKey::GetPubKey() : i2o_ECPublicKey failed");
    std::vector<unsigned char> vchPubKey(nSize, 0);
    unsigned char* p = vchPubKey.data();
    if (i2o_ECPublicKey(pkey, &p) != nSize)
        throw key_error("CKey::GetPubKey() : i2o_ECPublicKey returned unexpected size");
    return CPublicKey(vchPubKey);
}

bool CKey::ImportPubKey(const CPublicKey& vchPubKey)
{
    // Into a fresh key object, so that no secret of the key held before
    // survives; the compressed flag comes from the form read.
    fCompressedPubKey = false;
    if (!ReplaceKeyObject())
        return false;
    PublicPointXY point;
    if (ParsePublicPoint(vchPubKey.Raw().data(), vchPubKey.size(), point) && SetPublicPoint(pkey, point)) {
        fSet = true;
        // The encoding of the form read, as OpenSSL's decoding sets it.
        if (vchPubKey.size() == 33)
            UseCompressedEncoding();
        else if (vchPubKey.Raw()[0] != 0x04)
            EC_KEY_set_conv_form(pkey, POINT_CONVERSION_HYBRID);
        return true;
    }
    ResetToEmpty();
    return false;
}

bool CKey::ImportPubKeyOpenSSL(const CPublicKey& vchPubKey)
{
    fCompressedPubKey = false;
    if (!ReplaceKeyObject())
        return false;
    const unsigned char* p = vchPubKey.Raw().data();
    if (o2i_ECPublicKey(&pkey, &p, static_cast<long>(vchPubKey.size())) &&
        !EC_POINT_is_at_infinity(EC_KEY_get0_group(pkey), EC_KEY_get0_public_key(pkey))) {
        fSet = true;
        if (vchPubKey.size() == 33)
            UseCompressedEncoding();
        return true;
    }
    ResetToEmpty();
    return false;
}

bool CKey::SignDer(const uint256& hash, std::vector<unsigned char>& vchSig) const
{
    CSecret32 secret;
    if (SigningSecret(pkey, secret))
        return SignDerWithSecret(secret.ch, hash, vchSig);
    vchSig.clear();
    ECDSA_SIG* sig = ECDSA_do_sign(hash.begin(), hash.size(), pkey);
    if (!sig)
        return false;
    bool fOk = MakeLowS(pkey, sig);
    if (fOk) {
        vchSig.resize(ECDSA_size(pkey));
        unsigned char* p = vchSig.data();
        int nSize = i2d_ECDSA_SIG(sig, &p);
        fOk = nSize > 0 && static_cast<size_t>(nSize) <= vchSig.size();
        vchSig.resize(fOk ? nSize : 0);
    }
    ECDSA_SIG_free(sig);
    return fOk;
}

bool CKey::VerifyDer(const uint256& hash, const std::vector<unsigned char>& vchSig) const
{
    // A key without a public point verifies nothing. Nor does the point at
    // infinity, which only a secret of 0 modulo n gives: OpenSSL would accept
    // signatures for it that no key made.
    PublicPointXY point;
    return PointOfKeyObject(pkey, point) && VerifyDerSignature(point, hash, vchSig);
}

bool CKey::VerifyDerOpenSSL(const uint256& hash, const std::vector<unsigned char>& vchSig) const
{
    // 1 is valid; 0 is invalid and -1 an error, such as a malformed encoding.
    return ECDSA_verify(0, hash.begin(), hash.size(), vchSig.data(), static_cast<int>(vchSig.size()),
                        pkey) == 1;
}

bool CKey::SignCompact(const uint256& hash, std::vector<unsigned char>& vchSig) const
{
    CSecret32 secret;
    if (SigningSecret(pkey, secret)) {
        unsigned char sig64[64];
        int nRecId;
        if (!SignRecoverableWithSecret(secret.ch, hash, sig64, nRecId))
            return false;
        // The id must give this key's own public point back, as it does
        // unless the key object's point does not belong to its secret.
        PublicPointXY pointKey, pointRecovered;
        if (!PointOfKeyObject(pkey, pointKey) || !RecoverPublicPoint(hash, sig64, nRecId, pointRecovered) ||
            pointRecovered != pointKey)
            throw key_error("CKey::SignCompact() : unable to construct recoverable key");
        vchSig.assign(1, static_cast<unsigned char>(27 + nRecId + (fCompressedPubKey ? 4 : 0)));
        vchSig.insert(vchSig.end(), sig64, sig64 + 64);
        return true;
    }
    ECDSA_SIG* sig = ECDSA_do_sign(hash.begin(), hash.size(), pkey);
    if (!sig)
        return false;
    vchSig.clear();
    vchSig.resize(65, 0);
    const BIGNUM* r;
    const BIGNUM* s;
    ECDSA_SIG_get0(sig, &r, &s);
    if (BN_num_bits(r) > 256 || BN_num_bits(s) > 256) {
        ECDSA_SIG_free(sig);
        return false;
    }

    const CPublicKey vchPubKey = GetPubKey();
    int nRecId = -1;
    for (int i = 0; i < 4 && nRecId < 0; i++) {
        CKey keyRec;
        keyRec.fSet = true;
        if (fCompressedPubKey)
            keyRec.UseCompressedEncoding();
        if (RecoverPubKeyFromSignature(keyRec.pkey, sig, hash.begin(), hash.size(), i, true) == 1 &&
            keyRec.GetPubKey() == vchPubKey)
            nRecId = i;
    }
    if (nRecId < 0) {
        ECDSA_SIG_free(sig);
        throw key_error("CKey::SignCompact() : unable to construct recoverable key");
    }

    vchSig[0] = static_cast<unsigned char>(27 + nRecId + (fCompressedPubKey ? 4 : 0));
    BN_bn2binpad(r, &vchSig[1], 32);
    BN_bn2binpad(s, &vchSig[33], 32);
    ECDSA_SIG_free(sig);
    return true;
}

bool CKey::RecoverFromCompact(const uint256& hash, const std::vector<unsigned char>& vchSig)
{
    int nRecId;
    bool fCompressed;
    if (!ReadCompactHeader(vchSig, nRecId, fCompressed))
        return false;

    fCompressedPubKey = false;
    PublicPointXY point;
    if (!ReplaceKeyObject() || !RecoverPublicPoint(hash, &vchSig[1], nRecId, point) ||
        !SetPublicPoint(pkey, point))
        return false;
    if (fCompressed)
        UseCompressedEncoding();
    fSet = true;
    return true;
}

bool CKey::RecoverFromCompactOpenSSL(const uint256& hash, const std::vector<unsigned char>& vchSig)
{
    int nRecId;
    bool fCompressed;
    if (!ReadCompactHeader(vchSig, nRecId, fCompressed))
        return false;

    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(&vchSig[1], 32, nullptr);
    BIGNUM* s = BN_bin2bn(&vchSig[33], 32, nullptr);
    if (!sig || !r || !s || !ECDSA_SIG_set0(sig, r, s)) {
        BN_free(r);
        BN_free(s);
        ECDSA_SIG_free(sig);
        return false;
    }

    fCompressedPubKey = false;
    bool fOk = ReplaceKeyObject();
    if (fOk) {
        if (fCompressed)
            UseCompressedEncoding();
        fOk = RecoverPubKeyFromSignature(pkey, sig, hash.begin(), hash.size(), nRecId, false) == 1;
        fSet = fOk;
    }
    ECDSA_SIG_free(sig);
    return fOk;
}

bool CKey::CheckCompactSignature(const uint256& hash, const std::vector<unsigned char>& vchSig) const
{
    CKey keyRec;
    if (!keyRec.RecoverFromCompact(hash, vchSig))
        return false;
    return keyRec.GetPubKey() == GetPubKey();
}

bool CKey::IsConsistent() const
{
    if (!fSet || EC_KEY_check_key(pkey) != 1)
        return false;
    bool fCompressed;
    CSecretBytes vchSecret = GetSecret(fCompressed);
    CKey keyCheck;
    keyCheck.SetSecret(vchSecret, fCompressed);
    return GetPubKey() == keyCheck.GetPubKey();
}

CKeyID CPublicKey::ComputeKeyId() const
{
    return CKeyID(Hash160(vchPubKey.begin(), vchPubKey.end()));
}

uint256 CPublicKey::ComputeHash() const
{
    return DoubleSha256(vchPubKey.begin(), vchPubKey.end());
}

uint256 SignedMessageHash(const std::string& strMessage)
{
    CDoubleShaWriter writer(STREAM_HASH, PEER_PROTOCOL_NUMBER);
    writer << strMessageMagic << strMessage;
    return writer.GetHash();
}
