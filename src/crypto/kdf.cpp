/*
 * Builds scrypt in layers: HMAC-SHA256, PBKDF2 over it, the Salsa20/8 mixing step, and the
 * memory-filling hash that joins them. ScryptPassphraseRounds chains that hash to make a
 * passphrase slower to try. An HMAC context goes through Begin, any number of Feeds and one
 * Finish, and may be copied in between to reuse its keyed state. Working buffers that held key
 * material are wiped before each function returns.
 */
#include "crypto/kdf.h"

#include "hashes/hashcommon.h"

#include <openssl/crypto.h>

#include <cstring>

void HmacSha256Begin(CHmacSha256Context* ctx, const void* pkey, size_t nKeyLen)
{
    unsigned char keyHash[32];
    // HMAC keys fill one 64-byte SHA-256 block. A longer key is replaced by its digest, so a
    // 100-byte key becomes 32 digest bytes and 32 zeros; a shorter one is only padded with zeros.
    if (nKeyLen > 64) {
        SHA256(static_cast<const unsigned char*>(pkey), nKeyLen, keyHash);
        pkey = keyHash;
        nKeyLen = sizeof(keyHash);
    }

    unsigned char pad[64];
    memset(pad, 0, sizeof(pad));
    // The test keeps a null pointer for an empty key away from memcpy.
    if (nKeyLen > 0)
        memcpy(pad, pkey, nKeyLen);
    for (unsigned char& c : pad)
        c ^= 0x36;
    SHA256_Init(&ctx->ctxInner);
    SHA256_Update(&ctx->ctxInner, pad, sizeof(pad));
    // Takes the inner pad off and puts the outer one on in a single pass, since c ^ 0x36 ^ 0x36 ^
    // 0x5c is c ^ 0x5c.
    for (unsigned char& c : pad)
        c ^= 0x36 ^ 0x5c;
    SHA256_Init(&ctx->ctxOuter);
    SHA256_Update(&ctx->ctxOuter, pad, sizeof(pad));

    OPENSSL_cleanse(pad, sizeof(pad));
    OPENSSL_cleanse(keyHash, sizeof(keyHash));
}

void HmacSha256Feed(CHmacSha256Context* ctx, const void* pdata, size_t nLen)
{
    SHA256_Update(&ctx->ctxInner, pdata, nLen);
}

// Finishes both hashes, so the context can't be fed or finished again; a caller that needs the
// same key again must have kept a copy.
void HmacSha256Finish(unsigned char digest[32], CHmacSha256Context* ctx)
{
    unsigned char inner[32];
    SHA256_Final(inner, &ctx->ctxInner);
    SHA256_Update(&ctx->ctxOuter, inner, sizeof(inner));
    SHA256_Final(digest, &ctx->ctxOuter);
    OPENSSL_cleanse(inner, sizeof(inner));
}

void Pbkdf2HmacSha256(const void* ppassword, size_t nPasswordLen, const void* psalt,
                      size_t nSaltLen, uint64_t nIterations, unsigned char* pout, size_t nOutLen)
{
    // Keyed once; copies of it serve every HMAC below.
    CHmacSha256Context keyed;
    HmacSha256Begin(&keyed, ppassword, nPasswordLen);
    // The salt is absorbed once too, as each output block starts with the HMAC of the salt and its
    // block number.
    CHmacSha256Context salted = keyed;
    HmacSha256Feed(&salted, psalt, nSaltLen);

    CHmacSha256Context ctx;
    unsigned char U[32], T[32], ivec[4];
    // One pass per 32 bytes of output, with block numbers from 1. For 40 bytes, block 1 gives 32
    // and block 2 the first 8 of its own; for a length of 0 nothing is written.
    for (uint32_t i = 1; nOutLen > 0; i++) {
        EncodeBe32(ivec, i);
        ctx = salted;
        HmacSha256Feed(&ctx, ivec, sizeof(ivec));
        HmacSha256Finish(U, &ctx);
        memcpy(T, U, sizeof(T));

        // The first HMAC above counts as iteration 1, so a count of 1, as scrypt uses, skips this
        // loop, and 0 gives the same result as 1.
        for (uint64_t j = 2; j <= nIterations; j++) {
            ctx = keyed;
            // U is both input and output: Feed has absorbed it before Finish overwrites it.
            HmacSha256Feed(&ctx, U, sizeof(U));
            HmacSha256Finish(U, &ctx);
            for (int k = 0; k < 32; k++)
                T[k] ^= U[k];
        }

        size_t nTake = nOutLen < sizeof(T) ? nOutLen : sizeof(T);
        memcpy(pout, T, nTake);
        pout += nTake;
        nOutLen -= nTake;
    }

    OPENSSL_cleanse(U, sizeof(U));
    OPENSSL_cleanse(T, sizeof(T));
    OPENSSL_cleanse(&ctx, sizeof(ctx));
    OPENSSL_cleanse(&keyed, sizeof(keyed));
    OPENSSL_cleanse(&salted, sizeof(salted));
}

// XORs B2 into B, runs Salsa20/8 on the result and adds that result back in. Sums wrap modulo 2^32
// as the cipher requires. B2 is only read.
void Salsa208Mix(uint32_t B[16], const uint32_t B2[16])
{
    uint32_t x[16];
    for (int k = 0; k < 16; k++)
        x[k] = (B[k] ^= B2[k]);

    // Each pass does a column round and a row round, so four passes make the 8 rounds. Later lines
    // use words changed by earlier ones, so their order within a quarter matters.
    for (int i = 0; i < 8; i += 2) {
        // Columns.
        x[4] ^= RotateLeft32(x[0] + x[12], 7);
        x[8] ^= RotateLeft32(x[4] + x[0], 9);
        x[12] ^= RotateLeft32(x[8] + x[4], 13);
        x[0] ^= RotateLeft32(x[12] + x[8], 18);
        x[9] ^= RotateLeft32(x[5] + x[1], 7);
        x[13] ^= RotateLeft32(x[9] + x[5], 9);
        x[1] ^= RotateLeft32(x[13] + x[9], 13);
        x[5] ^= RotateLeft32(x[1] + x[13], 18);
        x[14] ^= RotateLeft32(x[10] + x[6], 7);
        x[2] ^= RotateLeft32(x[14] + x[10], 9);
        x[6] ^= RotateLeft32(x[2] + x[14], 13);
        x[10] ^= RotateLeft32(x[6] + x[2], 18);
        x[3] ^= RotateLeft32(x[15] + x[11], 7);
        x[7] ^= RotateLeft32(x[3] + x[15], 9);
        x[11] ^= RotateLeft32(x[7] + x[3], 13);
        x[15] ^= RotateLeft32(x[11] + x[7], 18);
        // Rows.
        x[1] ^= RotateLeft32(x[0] + x[3], 7);
        x[2] ^= RotateLeft32(x[1] + x[0], 9);
        x[3] ^= RotateLeft32(x[2] + x[1], 13);
        x[0] ^= RotateLeft32(x[3] + x[2], 18);
        x[6] ^= RotateLeft32(x[5] + x[4], 7);
        x[7] ^= RotateLeft32(x[6] + x[5], 9);
        x[4] ^= RotateLeft32(x[7] + x[6], 13);
        x[5] ^= RotateLeft32(x[4] + x[7], 18);
        x[11] ^= RotateLeft32(x[10] + x[9], 7);
        x[8] ^= RotateLeft32(x[11] + x[10], 9);
        x[9] ^= RotateLeft32(x[8] + x[11], 13);
        x[10] ^= RotateLeft32(x[9] + x[8], 18);
        x[12] ^= RotateLeft32(x[15] + x[14], 7);
        x[13] ^= RotateLeft32(x[12] + x[15], 9);
        x[14] ^= RotateLeft32(x[13] + x[12], 13);
        x[15] ^= RotateLeft32(x[14] + x[13], 18);
    }

    for (int k = 0; k < 16; k++)
        B[k] += x[k];
}

// Scrypt with N = 1024, r = 1 and p = 1: PBKDF2 spreads the password and salt over 128 bytes, two
// loops mix them through the scratchpad, and a second PBKDF2 squeezes them into 32 bytes. The
// scratchpad needs no preparation, but two calls must not share one at the same time.
void ScryptHash(unsigned char out[32], const void* ppassword, size_t nPasswordLen,
                const void* psalt, size_t nSaltLen, CScryptScratchpad* pscratch)
{
    static const uint32_t N = 1024;
    unsigned char B[128];
    uint32_t X[32];
    uint32_t* V = pscratch->V;

    Pbkdf2HmacSha256(ppassword, nPasswordLen, psalt, nSaltLen, 1, B, sizeof(B));
    for (int k = 0; k < 32; k++)
        X[k] = DecodeLe32(&B[4 * k]);

    for (uint32_t i = 0; i < N; i++) {
        // Saves the state before each mix, filling 1024 * 32 words (128 KiB) in total.
        memcpy(&V[i * 32], X, sizeof(X));
        Salsa208Mix(&X[0], &X[16]);
        // The second half mixes with the first half just computed, so these two calls can't be
        // swapped.
        Salsa208Mix(&X[16], &X[0]);
    }
    for (uint32_t i = 0; i < N; i++) {
        // The state itself picks the saved entry to read, so it isn't known ahead. N is a power of
        // two, which lets the mask stand for modulo: X[16] = 0x12345 gives entry 0x345 = 837, at
        // word 26784.
        const uint32_t* Vj = &V[(X[16] & (N - 1)) * 32];
        for (int k = 0; k < 32; k++)
            X[k] ^= Vj[k];
        Salsa208Mix(&X[0], &X[16]);
        Salsa208Mix(&X[16], &X[0]);
    }

    for (int k = 0; k < 32; k++)
        EncodeLe32(&B[4 * k], X[k]);
    // The mixed block now serves as the salt, while the password is used a second time as the key.
    Pbkdf2HmacSha256(ppassword, nPasswordLen, B, sizeof(B), 1, out, 32);

    OPENSSL_cleanse(B, sizeof(B));
    OPENSSL_cleanse(X, sizeof(X));
    // The scratchpad holds states derived from the password, so it is wiped even though the caller
    // owns it.
    OPENSSL_cleanse(pscratch, sizeof(*pscratch));
}

void ScryptHashStack(unsigned char out[32], const void* ppassword, size_t nPasswordLen,
                     const void* psalt, size_t nSaltLen)
{
    CScryptScratchpad scratch;
    ScryptHash(out, ppassword, nPasswordLen, psalt, nSaltLen, &scratch);
}

void ScryptPassphraseRounds(unsigned char out[32], const void* ppassphrase, size_t nPassphraseLen,
                            const void* psalt, size_t nSaltLen, uint32_t nRounds)
{
    ScryptHashStack(out, ppassphrase, nPassphraseLen, psalt, nSaltLen);
    unsigned char prev[32];
    // Each round takes the previous output as its salt, with the passphrase unchanged. Three
    // rounds give S(S(S(salt))), where S is the scrypt of the passphrase under that salt. The
    // first round has run already, so 0 and 1 give the same result.
    for (uint32_t i = 1; i < nRounds; i++) {
        memcpy(prev, out, sizeof(prev));
        ScryptHashStack(out, ppassphrase, nPassphraseLen, prev, sizeof(prev));
    }
    OPENSSL_cleanse(prev, sizeof(prev));
}
