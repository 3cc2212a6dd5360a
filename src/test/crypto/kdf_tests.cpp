/*
 * Checks HMAC-SHA256, PBKDF2, the Salsa20/8 mix and scrypt in three ways: against known vectors,
 * against identities between their own results, and against a JavaScript implementation run
 * through Node. Small wrappers in the unnamed namespace turn routines that write into a caller's
 * buffer into functions returning hex, so that expectations are string compares. The cross-check
 * first fills two parallel lists, the requests and our own results, then runs the script once and
 * pairs the answers by index.
 */
#include "crypto/kdf.h"

#include "support/uint256.h"
#include "test/fixtures.h"
#include "test/xcheck.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const std::string& str)
{
    return std::vector<unsigned char>(str.begin(), str.end());
}

std::vector<unsigned char> Repeat(unsigned char c, size_t n)
{
    return std::vector<unsigned char>(n, c);
}

// Runs one whole Begin, Feed, Finish sequence on a fresh context. The result has 64 hex digits,
// two for each byte, so a truncated MAC can be compared with a prefix of it.
std::string Hmac(const std::vector<unsigned char>& key, const std::vector<unsigned char>& data)
{
    CHmacSha256Context ctx;
    HmacSha256Begin(&ctx, key.data(), key.size());
    HmacSha256Feed(&ctx, data.data(), data.size());
    unsigned char mac[32];
    HmacSha256Finish(mac, &ctx);
    return BytesToHex(mac, mac + 32);
}

// nLen counts bytes, so the returned hex is twice as long. A length of 0 gives the empty string.
std::string Pbkdf2(const std::string& password, const std::string& salt, uint64_t nIter,
                   size_t nLen)
{
    std::vector<unsigned char> out(nLen);
    Pbkdf2HmacSha256(password.data(), password.size(), salt.data(), salt.size(), nIter,
                     out.data(), out.size());
    return BytesToHex(out);
}

// The output is fixed at 32 bytes and the cost parameters are not arguments, so password and salt
// are the sole inputs a test can vary.
std::string Scrypt(const std::vector<unsigned char>& password,
                   const std::vector<unsigned char>& salt)
{
    unsigned char out[32];
    ScryptHashStack(out, password.data(), password.size(), salt.data(), salt.size());
    return BytesToHex(out, out + 32);
}

}  // namespace

// RFC 4231, test cases 1 to 7 (case 5 compares the first 128 bits).
TEST(Kdf, HmacSha256Rfc4231)
{
    // pszMac may be shorter than a full MAC; the loop below compares just as many digits as it
    // holds.
    struct Case {
        std::vector<unsigned char> key, data;
        const char* pszMac;
    };
    const Case cases[] = {
        {Repeat(0x0b, 20), Bytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {Bytes("Jefe"), Bytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Repeat(0xaa, 20), Repeat(0xdd, 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {HexBytes("0102030405060708090a0b0c0d0e0f10111213141516171819"), Repeat(0xcd, 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {Repeat(0x0c, 20), Bytes("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
        {Repeat(0xaa, 131), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {Repeat(0xaa, 131),
         Bytes("This is a test using a larger than block-size key and a larger than block-size "
               "data. The key needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) {
        std::string strMac = Hmac(c.key, c.data);
        // For the truncated case strlen is 32, which is 16 bytes or 128 bits. For the others it is
        // 64, so the whole MAC is compared.
        EXPECT_EQ(strMac.substr(0, strlen(c.pszMac)), c.pszMac);
    }
}

TEST(Kdf, HmacKeyLengthsAroundTheBlock)
{
    std::vector<unsigned char> data = Bytes("message");
    // 64 bytes is used as it is; 65 bytes is first hashed to 32.
    std::vector<unsigned char> key64 = Repeat(0x42, 64);
    std::vector<unsigned char> key65 = Repeat(0x42, 65);
    std::vector<unsigned char> hashed(32);
    SHA256(key65.data(), key65.size(), hashed.data());
    // The 32-byte digest is itself shorter than the block, so it enters as a plain zero-padded
    // key. Equality shows that the 65-byte key was replaced by its SHA-256.
    EXPECT_EQ(Hmac(key65, data), Hmac(hashed, data));
    // Both keys repeat the same byte, so an implementation that cut long keys at 64 bytes would
    // give equal MACs here.
    EXPECT_NE(Hmac(key64, data), Hmac(key65, data));
    // A key shorter than the block is zero-padded: trailing zeros do not count.
    std::vector<unsigned char> key3 = Bytes("abc"), key3z = Bytes("abc");
    // The key is now 61 62 63 00. Padded to 64 bytes, it is the same block as the padded "abc".
    key3z.push_back(0);
    EXPECT_EQ(Hmac(key3, data), Hmac(key3z, data));

    // Feeding in pieces gives the MAC of the whole.
    CHmacSha256Context ctx;
    HmacSha256Begin(&ctx, key3.data(), key3.size());
    HmacSha256Feed(&ctx, "mess", 4);
    // An empty piece between two others must leave the running hash as it was.
    HmacSha256Feed(&ctx, "", 0);
    HmacSha256Feed(&ctx, "age", 3);
    unsigned char mac[32];
    HmacSha256Finish(mac, &ctx);
    EXPECT_EQ(BytesToHex(mac, mac + 32), Hmac(key3, data));
}

// RFC 7914 section 11, and the block boundaries of the output.
TEST(Kdf, Pbkdf2HmacSha256)
{
    EXPECT_EQ(Pbkdf2("passwd", "salt", 1, 64),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // 64 bytes of output take two 32-byte blocks, and PBKDF2 runs the full 80000 iterations for
    // each of them.
    EXPECT_EQ(Pbkdf2("Password", "NaCl", 80000, 64),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");

    // 33 bytes: the first block whole and one byte of the second.
    std::string str64 = Pbkdf2("passwd", "salt", 1, 64);
    // PBKDF2 output blocks do not depend on the requested length, so a shorter output is a prefix
    // of a longer one. 33 bytes are 66 hex digits, and 1 byte is 2.
    EXPECT_EQ(Pbkdf2("passwd", "salt", 1, 33), str64.substr(0, 66));
    EXPECT_EQ(Pbkdf2("passwd", "salt", 1, 1), str64.substr(0, 2));
    EXPECT_EQ(Pbkdf2("passwd", "salt", 1, 0), "");
    // Zero iterations act as one.
    EXPECT_EQ(Pbkdf2("passwd", "salt", 0, 64), str64);
}

// RFC 7914 sections 8 and 9: the block mix's first step on the example block,
// whose two halves xor to the Salsa20/8 core example input.
TEST(Kdf, Salsa208MixRfc7914)
{
    std::vector<unsigned char> b0 = HexBytes(
        "f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"
        "89f68f4811d1e87bcc3bd7400a9ffd29094f0184639574f39ae5a1315217bcd7");
    std::vector<unsigned char> b1 = HexBytes(
        "894991447213bb226c25b54da86370fbcd984380374666bb8ffcb5bf40c254b0"
        "67d27c51ce4ad5fed829c90b505a571b7f4d1cad6a523cda770e67bceaaf7e89");
    uint32_t B[16], B2[16];
    for (int k = 0; k < 16; k++) {
        // Salsa20 reads its input as little-endian words: the bytes f7 ce 0b 65 become 0x650bcef7.
        // The casts come before the shifts because an unsigned char would be promoted to int,
        // where a byte of 0x80 or more shifted by 24 does not fit.
        B[k] = uint32_t(b0[4 * k]) | uint32_t(b0[4 * k + 1]) << 8 |
               uint32_t(b0[4 * k + 2]) << 16 | uint32_t(b0[4 * k + 3]) << 24;
        B2[k] = uint32_t(b1[4 * k]) | uint32_t(b1[4 * k + 1]) << 8 |
                uint32_t(b1[4 * k + 2]) << 16 | uint32_t(b1[4 * k + 3]) << 24;
    }
    // The result replaces the contents of B, which is what the next check reads.
    Salsa208Mix(B, B2);
    // Viewing the words as bytes gives the published byte order on a little-endian host.
    EXPECT_EQ(BytesToHex(reinterpret_cast<unsigned char*>(B),
                         reinterpret_cast<unsigned char*>(B) + 64),
              "a41f859c6608cc993b81cacb020cef05044b2181a2fd337dfd7b1c6396682f29"
              "b4393168e3c9e6bcfe6bc5b7a06d96bae424cc102c91745c24ad673dc7618f81");
}

// scrypt with N = 1024, r = 1, p = 1 and 32 bytes of output, as
// `openssl kdf -kdfopt n:1024 -kdfopt r:1 -kdfopt p:1 SCRYPT` gives it.
TEST(Kdf, ScryptKnownAnswers)
{
    struct Case {
        std::vector<unsigned char> password, salt;
        const char* pszHash;
    };
    // The entry at index 1 is used again below for the scratchpad variant, so its place in the
    // table matters.
    const Case cases[] = {
        {{}, {}, "b34ab7cd1ce0c308146ab970fa75517bcf20f95c7ed7a34efc0d5f096469b2e1"},
        {Bytes("password"), Bytes("NaCl"),
         "8bb740a753619bbb66185549639d5f540396aea07bbd123032197014c28f8aff"},
        {Bytes("pleaseletmein"), Bytes("SodiumChloride"),
         "d42e6c0310ed4d37c18fa5a864bf7d08b7cb611153e1530b5bc26a1db63f4d7c"},
        {Bytes("correct horse"), HexBytes("0102030405060708"),
         "ca7d946c948f6e41249bf60778efe34c249dfd2c4a5dd2237d5c1e602871ff13"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scrypt(c.password, c.salt), c.pszHash);

    // The caller's scratchpad gives the same and is wiped afterwards.
    auto pscratch = std::make_unique<CScryptScratchpad>();
    unsigned char out[32];
    ScryptHash(out, "password", 8, "NaCl", 4, pscratch.get());
    EXPECT_EQ(BytesToHex(out, out + 32), cases[1].pszHash);
    // ASSERT stops at the first nonzero word; EXPECT would report a failure for every word left
    // over.
    for (uint32_t w : pscratch->V)
        ASSERT_EQ(w, 0u);
}

TEST(Kdf, ScryptPassphraseRoundsChain)
{
    const std::string strPass = "correct horse";
    std::vector<unsigned char> salt = HexBytes("0102030405060708");
    unsigned char out[32];
    // Round counts 0 and 1 run one round.
    for (uint32_t nRounds : {0u, 1u}) {
        ScryptPassphraseRounds(out, strPass.data(), strPass.size(), salt.data(), salt.size(),
                               nRounds);
        EXPECT_EQ(BytesToHex(out, out + 32),
                  "ca7d946c948f6e41249bf60778efe34c249dfd2c4a5dd2237d5c1e602871ff13");
    }
    // Two rounds: scrypt(pass, salt = scrypt(pass, salt)).
    ScryptPassphraseRounds(out, strPass.data(), strPass.size(), salt.data(), salt.size(), 2);
    EXPECT_EQ(BytesToHex(out, out + 32),
              "cab2ee8812453b90ba92cf36ea43479f8787315e80260446d16c2a26973ca376");
    // Three rounds keep the passphrase as the password.
    unsigned char expect[32];
    // out still holds the two-round result, which is the salt of the third round. The expected
    // value must be computed before the next call overwrites out.
    ScryptHashStack(expect, strPass.data(), strPass.size(), out, 32);
    ScryptPassphraseRounds(out, strPass.data(), strPass.size(), salt.data(), salt.size(), 3);
    EXPECT_EQ(BytesToHex(out, out + 32), BytesToHex(expect, expect + 32));
}

// Against @noble/hashes, over lengths around the 64-byte block and the
// 32-byte output: HMAC keys and data, PBKDF2 lengths and counts, scrypt
// passwords and salts.
TEST(Kdf, CrossCheckNobleHashes)
{
    XCHECK_REQUIRE_NODE();
    // Deterministic test bytes that differ by seed, so key and data are not alike. Seed 1 gives 1,
    // 38, 75 and so on; at i = 8 the sum is 1 + 296 + 1 = 298, stored as 42. The shifted term
    // breaks the plain arithmetic pattern.
    auto Filler = [](size_t n, unsigned char seed) {
        std::vector<unsigned char> v(n);
        for (size_t i = 0; i < n; i++)
            v[i] = static_cast<unsigned char>(seed + 37 * i + (i >> 3));
        return v;
    };
    // An empty argument would leave nothing between the spaces of a request line, so "-" takes its
    // place.
    auto HexArg = [](const std::vector<unsigned char>& v) {
        return v.empty() ? std::string("-") : BytesToHex(v);
    };

    // Each request is pushed together with our own result, so index i means the same case in both
    // lists.
    std::vector<std::string> vRequests, vExpect;
    for (size_t nKey : {0, 1, 31, 32, 63, 64, 65, 100, 200}) {
        // SHA-256 padding takes at least 9 bytes, so 55 bytes of data are the most that share one
        // block with it, and 119 = 64 + 55 the most that end in a second one.
        for (size_t nData : {0, 1, 55, 64, 119, 300}) {
            auto key = Filler(nKey, 1), data = Filler(nData, 2);
            vRequests.push_back("hmac " + HexArg(key) + " " + HexArg(data));
            vExpect.push_back(Hmac(key, data));
        }
    }
    // Lengths on both sides of a block edge. 100 bytes need four blocks, the last cut to 4 bytes.
    for (size_t nLen : {1, 31, 32, 33, 64, 65, 100}) {
        for (uint64_t nIter : {1, 2, 3, 1000}) {
            std::string strPass = "pass" + std::to_string(nLen), strSalt = "salt";
            vRequests.push_back("pbkdf2 " + HexArg(Bytes(strPass)) + " " + HexArg(Bytes(strSalt)) +
                                " " + std::to_string(nIter) + " " + std::to_string(nLen));
            vExpect.push_back(Pbkdf2(strPass, strSalt, nIter, nLen));
        }
    }
    // scrypt uses the password as an HMAC key, so 64 and 65 bytes fall on either side of the rule
    // that long keys are hashed first.
    for (size_t nPass : {0, 1, 8, 64, 65, 128}) {
        for (size_t nSalt : {0, 8, 32, 80}) {
            auto pass = Filler(nPass, 3), salt = Filler(nSalt, 4);
            vRequests.push_back("scrypt " + HexArg(pass) + " " + HexArg(salt));
            vExpect.push_back(Scrypt(pass, salt));
        }
    }

    std::vector<std::string> vAnswers;
    ASSERT_TRUE(xcheck::RunNode("keys.mjs", vRequests, vAnswers));
    // The loop indexes vAnswers by the positions of vExpect, so a count mismatch has to end the
    // test here.
    ASSERT_EQ(vAnswers.size(), vExpect.size());
    for (size_t i = 0; i < vExpect.size(); i++)
        EXPECT_EQ(vAnswers[i], vExpect[i]) << vRequests[i];
}
