// Key derivation from passphrases: HMAC-SHA256 (RFC 2104), PBKDF2 with
// HMAC-SHA256 (RFC 8018), scrypt (RFC 7914) with the fixed parameters
// N = 1024, r = 1, p = 1 and a 32-byte output, and the chained scrypt rounds
// of the wallet's scrypt-based passphrase method.
//
// None of these fail or allocate; every buffer that held key material is
// wiped before it goes out of scope.
#ifndef QUORVELLA_CRYPTO_KDF_H
#define QUORVELLA_CRYPTO_KDF_H

#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>

// The keyed inner and outer SHA-256 states of one HMAC computation.
struct CHmacSha256Context {
    SHA256_CTX ctxInner;
    SHA256_CTX ctxOuter;
};

// Keys the context. A key longer than 64 bytes is replaced by its SHA-256.
void HmacSha256Begin(CHmacSha256Context* ctx, const void* pkey, size_t nKeyLen);
// Feeds message bytes.
void HmacSha256Feed(CHmacSha256Context* ctx, const void* pdata, size_t nLen);
// Writes the 32-byte MAC. The context is spent afterwards.
void HmacSha256Finish(unsigned char digest[32], CHmacSha256Context* ctx);

// PBKDF2-HMAC-SHA256 of nOutLen bytes. An iteration count of 0 acts as 1.
void Pbkdf2HmacSha256(const void* ppassword, size_t nPasswordLen, const void* psalt,
                      size_t nSaltLen, uint64_t nIterations, unsigned char* pout, size_t nOutLen);

// scrypt's mixing step: B = Salsa20/8(B xor B2), on 16 little-endian words.
void Salsa208Mix(uint32_t B[16], const uint32_t B2[16]);

// Working memory of one scrypt run: 1024 blocks of 128 bytes.
struct alignas(64) CScryptScratchpad {
    uint32_t V[1024 * 32];
};

// scrypt(N = 1024, r = 1, p = 1), 32 bytes, in the caller's scratchpad,
// which is wiped afterwards.
void ScryptHash(unsigned char out[32], const void* ppassword, size_t nPasswordLen,
                const void* psalt, size_t nSaltLen, CScryptScratchpad* pscratch);
// The same with the scratchpad (128 KiB) in its own stack frame.
void ScryptHashStack(unsigned char out[32], const void* ppassword, size_t nPasswordLen,
                     const void* psalt, size_t nSaltLen);

// Chained scrypt: the first round salts with the given salt, each further
// round with the previous round's 32-byte output; the passphrase is the
// password in every round. A round count of 0 or 1 runs one round.
void ScryptPassphraseRounds(unsigned char out[32], const void* ppassphrase, size_t nPassphraseLen,
                            const void* psalt, size_t nSaltLen, uint32_t nRounds);

#endif  // QUORVELLA_CRYPTO_KDF_H
