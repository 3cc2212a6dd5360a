// Keys, key ids and signatures: secp256k1 key pairs on OpenSSL's EC keys,
// public keys in octet form, DER and compact (recoverable) signatures, and
// the hash of signed messages.
//
// Secrets live in byte vectors on the locked-page allocator: locked in RAM
// while they live, wiped before their memory is freed.
#ifndef QUORVELLA_CRYPTO_KEY_H
#define QUORVELLA_CRYPTO_KEY_H

#include "crypto/ecverify.h"
#include "crypto/keyid.h"
#include "support/allocators.h"
#include "support/uint256.h"

#include <openssl/ec.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// The raw secret of a secp256k1 key: 32 bytes, big-endian.
typedef std::vector<unsigned char, LockedPageAllocator<unsigned char>> CSecretBytes;
// A private key in its DER form.
typedef std::vector<unsigned char, LockedPageAllocator<unsigned char>> CPrivKey;
// Other key material, such as the wallet's master key.
typedef std::vector<unsigned char, LockedPageAllocator<unsigned char>> CLockedBytes;

// Failures of the key code; the text names the failing method.
class key_error : public std::runtime_error
{
public:
    explicit key_error(const std::string& str) : std::runtime_error(str) {}
};

// A public key in SEC 1 octet form: 33 bytes (0x02 or 0x03, then X) when
// compressed, 65 bytes (0x04, X, Y) when not. Stored and sent as a byte
// vector.
class CPublicKey
{
public:
    CPublicKey() {}
    explicit CPublicKey(const std::vector<unsigned char>& vchIn) : vchPubKey(vchIn) {}

    // 33 or 65 bytes; the bytes themselves are not checked.
    bool IsValid() const { return vchPubKey.size() == 33 || vchPubKey.size() == 65; }
    // RIPEMD-160 of SHA-256 of the bytes (an empty key hashes zero bytes).
    CKeyID ComputeKeyId() const;
    // SHA-256 of SHA-256 of the bytes.
    uint256 ComputeHash() const;

    const std::vector<unsigned char>& Raw() const { return vchPubKey; }
    size_t size() const { return vchPubKey.size(); }
    bool empty() const { return vchPubKey.empty(); }
    std::vector<unsigned char>::const_iterator begin() const { return vchPubKey.begin(); }
    std::vector<unsigned char>::const_iterator end() const { return vchPubKey.end(); }

    friend bool operator==(const CPublicKey& a, const CPublicKey& b) { return a.vchPubKey == b.vchPubKey; }
    friend bool operator!=(const CPublicKey& a, const CPublicKey& b) { return a.vchPubKey != b.vchPubKey; }
    friend bool operator<(const CPublicKey& a, const CPublicKey& b) { return a.vchPubKey < b.vchPubKey; }

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(vchPubKey);
    }

private:
    std::vector<unsigned char> vchPubKey;
};

// A secp256k1 key pair, or a public key alone, on an OpenSSL EC key, which
// holds the key and gives its stored forms. Public-key import, DER
// verification and public-key recovery run on libsecp256k1
// (crypto/ecverify.h), and so do signing, key generation and the public point
// of a secret (crypto/ecsign.h) for every secret in 1 .. n - 1 (n the group
// order); OpenSSL signs with the rest, as it did before.
//
// Signatures are made over 32-byte hashes given by the caller, whose bytes
// are used in their stored order. DER signatures made here always carry a low
// s (at most half the group order); so do compact signatures (65 bytes:
// header 27 + recovery id + 4 when compressed, then r and s, 32 bytes each,
// big-endian) made on libsecp256k1, whose nonces follow RFC 6979. Library
// failures in the accessors throw key_error; imports, signing, verification
// and recovery report false instead.
//
// A key belongs to one thread at a time.
class CKey
{
public:
    // An empty key: a fresh secp256k1 key object, both flags clear.
    CKey();
    CKey(const CKey& b);
    CKey& operator=(const CKey& b);
    ~CKey();

    // Back to empty, with a fresh key object.
    void ResetToEmpty();
    bool IsEmpty() const { return !fSet; }
    bool HasCompressedPubKey() const { return fCompressedPubKey; }
    // Switches the point encoding to compressed and sets the compressed flag.
    void UseCompressedEncoding();

    // A fresh key pair; compressed switches to the compressed encoding (an
    // already compressed key stays compressed).
    void MakeNewKey(bool fCompressed);

    // Loads a 32-byte big-endian private scalar and rebuilds the public
    // point; compressed as for MakeNewKey. Returns true; failures throw, and
    // leave the key empty.
    bool SetSecret(const CSecretBytes& vchSecret, bool fCompressed = false);
    // SetSecret with the public point that this secret gave before (from
    // GetPublicPoint), so that no point is computed again; with the OpenSSL
    // signer in use (UseSecp256k1Signing) the point is computed as SetSecret
    // computes it.
    bool SetSecretWithPoint(const CSecretBytes& vchSecret, bool fCompressed, const PublicPointXY& point);
    // The public point's coordinates; false when the key has none.
    bool GetPublicPoint(PublicPointXY& point) const;
    // The 32-byte private scalar, left-padded with zeros; the compressed flag
    // through fCompressed. Throws when the key has no private part.
    CSecretBytes GetSecret(bool& fCompressed) const;

    // The private key in DER form (SEC 1 ECPrivateKey with the curve's name).
    CPrivKey GetPrivKey() const;
    // Loads a DER private key on secp256k1, with the curve given by name or by
    // explicit parameters, and checks it. False, with the key reset, when it
    // is bad or on another curve.
    // The encoding and the compressed flag follow the DER public key.
    bool ImportDerPrivKey(const CPrivKey& vchPrivKey);

    // The public key in the key's current encoding.
    CPublicKey GetPubKey() const;
    // Replaces the whole key by a public key alone (a point on the curve, in
    // any SEC 1 form; never the point at infinity). False, with the key
    // reset, when it is bad. The compressed encoding and flag are set for 33
    // bytes and cleared otherwise.
    bool ImportPubKey(const CPublicKey& vchPubKey);

    // A DER signature of the hash, with low s.
    bool SignDer(const uint256& hash, std::vector<unsigned char>& vchSig) const;
    // Whether vchSig is a valid DER signature of the hash by this key. The
    // encoding must be exactly the canonical DER of its (r, s); a high s is
    // accepted. A key whose point is the point at infinity verifies nothing.
    bool VerifyDer(const uint256& hash, const std::vector<unsigned char>& vchSig) const;

    // A 65-byte compact signature of the hash from which the public key can
    // be recovered. Throws when no recovery id gives this key back.
    bool SignCompact(const uint256& hash, std::vector<unsigned char>& vchSig) const;
    // Replaces this key by the public key recovered from a compact signature
    // of the hash, compressed as the header says. False for a signature that
    // is not 65 bytes with a header of 27 to 34, or that recovers no key.
    bool RecoverFromCompact(const uint256& hash, const std::vector<unsigned char>& vchSig);
    // Whether a compact signature of the hash recovers this key's public key.
    bool CheckCompactSignature(const uint256& hash, const std::vector<unsigned char>& vchSig) const;

    // The OpenSSL code that public-key import, verification and recovery ran
    // on before libsecp256k1 (with the import refusing the point at infinity
    // and replacing the whole key): the reference that the tests, the
    // benchmarks and the fuzz targets hold the three operations above to.
    // The OpenSSL signers are chosen with UseSecp256k1Signing below.
    bool ImportPubKeyOpenSSL(const CPublicKey& vchPubKey);
    bool VerifyDerOpenSSL(const uint256& hash, const std::vector<unsigned char>& vchSig) const;
    bool RecoverFromCompactOpenSSL(const uint256& hash, const std::vector<unsigned char>& vchSig);

    // Whether the key is set, passes the library's key check, and its secret
    // rebuilds the same public key. Throws, as GetSecret does, for a public
    // key alone.
    bool IsConsistent() const;

private:
    EC_KEY* pkey;
    bool fSet;
    bool fCompressedPubKey;

    // Frees the key object and puts a fresh, empty one in its place, or
    // returns false and keeps the old one.
    bool ReplaceKeyObject();
    // SetSecret's steps, with the public point taken from ppoint when it is
    // not null and computed from the secret otherwise.
    bool LoadSecret(const CSecretBytes& vchSecret, bool fCompressed, const PublicPointXY* ppoint);
};

// Sets the key object's private scalar and computes its public point as
// scalar times the generator. 1 on success, 0 on failure.
int RegenerateKeyFromSecret(EC_KEY* eckey, const BIGNUM* privKey);

// Whether CKey signs, makes keys and computes public points of secrets on
// libsecp256k1 (the default) or, as before, on OpenSSL (with random nonces,
// and compact signatures with any s). Both give keys, public keys and
// signatures that every verifier takes; choosing serves the tests and the
// benchmarks.
void UseSecp256k1Signing(bool fUse);
bool Secp256k1SigningInUse();

// Public-key recovery from an ECDSA signature (SEC 1 v2, 4.1.6): stores in
// the key object the public point for which (r, s) signs the digest, given
// the recovery id (0 to 3). With fCheck, n*R must be the point at infinity.
// 1 on success; 0 when the signature admits no key for this id; -1 or -2 on
// an allocation or arithmetic failure.
int RecoverPubKeyFromSignature(EC_KEY* eckey, const ECDSA_SIG* ecsig, const unsigned char* pDigest,
                               int nDigestLen, int nRecId, bool fCheck);

// "Quorvella Signed Message:\n": written before the message of a signed message.
extern const std::string strMessageMagic;

// The hash that signed messages sign: double SHA-256 of strMessageMagic and
// the message, each as a compact-size length and its bytes.
uint256 SignedMessageHash(const std::string& strMessage);

#endif  // QUORVELLA_CRYPTO_KEY_H
