// The messages of the published short-message known-answer tests of the
// hash modules (the same bytes for every algorithm and output size), and the
// check of a module member against a table of published digests.
#ifndef QUORVELLA_TEST_SHORTMSGKAT_H
#define QUORVELLA_TEST_SHORTMSGKAT_H

#include "support/uint256.h"
#include "support/util.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// One type serves both kinds of table: the messages below, and the digest tables of the hash
// tests, where nLen is still the length of the message and not of the digest.
struct CKatEntry {
    size_t nLen;        // message length in bytes
    const char* pszHex; // the message or the digest, hex
};

// Looks the message up by length, which works as a key because the table holds one message per
// length. A digest table can therefore name its messages by length alone, but only by lengths
// listed here.
inline std::vector<unsigned char> ShortMsgKatMessage(size_t nLen)
{
    // The hex text of an entry must be twice nLen digits long, since the caller hashes as many
    // bytes as the text decodes to. The lengths cluster around 32, 64, 112 and 128 bytes, where
    // block and padding limits of hash functions often lie.
    static const CKatEntry messages[] = {
        {0, ""},
        {1, "cc"},
        {2, "41fb"},
        {3, "1f877c"},
        {31, "84fb51b517df6c5accb5d022f8f28da09b10232d42320ffc32dbecc3835b29"},
        {32, "9f2fcc7c90de090d6b87cd7e9718c1ea6cb21118fc2d5de9f97e5db6ac1e9c10"},
        {33, "de8f1b3faa4b7040ed4563c3b8e598253178e87e4d0df75e4ff2f2dedd5a0be046"},
        {63, "f57c64006d9ea761892e145c99df1b24640883da79d9ed5262859dcda8c3c32e05b03d984f1ab4a230242ab6b78d368dc5aaa1e6d3498d53371e84b0c1d4ba"},
        {64, "e926ae8b0af6e53176dbffcc2a6b88c6bd765f939d3d178a9bde9ef3aa131c61e31c1e42cdfaf4b4dcde579a37e150efbef5555b4c1cb40439d835a724e2fae7"},
        {65, "16e8b3d8f988e9bb04de9c96f2627811c973ce4a5296b4772ca3eefeb80a652bdf21f50df79f32db23f9f73d393b2d57d9a0297f7a2f2e79cfda39fa393df1ac00"},
        {80, "871a0d7a5f36c3da1dfce57acd8ab8487c274fad336bc137ebd6ff4658b547c1dcfab65f037aa58f35ef16aff4abe77ba61f65826f7be681b5b6d5a1ea8085e2ae9cd5cf0991878a311b549a6d6af230"},
        {111, "f690a132ab46b28edfa6479283d6444e371c6459108afd9c35dbd235e0b6b6ff4c4ea58e7554bd002460433b2164ca51e868f7947d7d7a0d792e4abf0be5f450853cc40d85485b2b8857ea31b5ea6e4ccfa2f3a7ef3380066d7d8979fdac618aad3d7e886dea4f005ae4ad05e5065f"},
        {112, "58d6a99bc6458824b256916770a8417040721cccfd4b79eacd8b65a3767ce5ba7e74104c985ac56b8cc9aebd16febd4cda5adb130b0ff2329cc8d611eb14dac268a2f9e633c99de33997fea41c52a7c5e1317d5b5daed35eba7d5a60e45d1fa7eaabc35f5c2b0a0f2379231953322c4e"},
        {127, "a62fc595b4096e6336e53fcdfc8d1cc175d71dac9d750a6133d23199eaac288207944cea6b16d27631915b4619f743da2e30a0c00bbdb1bbb35ab852ef3b9aec6b0a8dcc6e9e1abaa3ad62ac0a6c5de765de2c3711b769e3fde44a74016fff82ac46fa8f1797d3b2a726b696e3dea5530439acee3a45c2a51bc32dd055650b"},
        {128, "2b6db7ced8665ebe9deb080295218426bdaa7c6da9add2088932cdffbaa1c14129bccdd70f369efb149285858d2b1d155d14de2fdb680a8b027284055182a0cae275234cc9c92863c1b4ab66f304cf0621cd54565f5bff461d3b461bd40df28198e3732501b4860eadd503d26d6e69338f4e0456e9e9baf3d827ae685fb1d817"},
        {129, "10db509b2cdcaba6c062ae33be48116a29eb18e390e1bbada5ca0a2718afbcd23431440106594893043cc7f2625281bf7de2655880966a23705f0c5155c2f5cca9f2c2142e96d0a2e763b70686cd421b5db812daced0c6d65035fde558e94f26b3e6dde5bd13980cc80292b723013bd033284584bff27657871b0cf07a849f4ae2"},
        {200, "8c3798e51bc68482d7337d3abb75dc9ffe860714a9ad73551e120059860dde24ab87327222b64cf774415a70f724cdf270de3fe47dda07b61c9ef2a3551f45a5584860248fabde676e1cd75f6355aa3eaeabe3b51dc813d9fb2eaa4f0f1d9f834d7cad9c7c695ae84b329385bc0bef895b9f1edf44a03d4b410cc23a79a6b62e4f346a5e8dd851c2857995ddbf5b2d717aeb847310e1f6a46ac3d26a7f9b44985af656d2b7c9406e8a9e8f47dcb4ef6b83caacf9aefb6118bfcff7e44bef6937ebddc89186839b77"},
        {255, "3a3a819c48efde2ad914fbf00e18ab6bc4f14513ab27d0c178a188b61431e7f5623cb66b23346775d386b50e982c493adbbfc54b9a3cd383382336a1a0b2150a15358f336d03ae18f666c7573d55c4fd181c29e6ccfde63ea35f0adf5885cfc0a3d84a2b2e4dd24496db789e663170cef74798aa1bbcd4574ea0bba40489d764b2f83aadc66b148b4a0cd95246c127d5871c4f11418690a5ddf01246a0c80a43c70088b6183639dcfda4125bd113a8f49ee23ed306faac576c3fb0c1e256671d817fc2534a52f5b439f72e424de376f4c565cca82307dd9ef76da5b7c4eb7e085172e328807c02d011ffbf33785378d79dc266f6a5be6bb0e4a92eceebaeb1"},
    };
    for (const CKatEntry& m : messages)
        if (m.nLen == nLen)
            return HexToBytes(m.pszHex);
    // Not fatal, and it could not be: gtest's fatal assertions return without a value, which a
    // function returning a vector does not allow. The caller goes on with an empty message.
    ADD_FAILURE() << "no known-answer message of " << nLen << " bytes";
    return {};
}

// Checks a member family (Init, Update, Finish of one output size) against the
// digests: each message in one update, then in pieces of 1, 31 and 65 bytes,
// and a second finish on the same context, which must hash the empty message.
template <class Context, class Init, class Update, class Finish>
void CheckShortMsgKats(Init init, Update update, Finish finish, size_t nDigestLen,
                       const std::vector<CKatEntry>& kats)
{
    // Must come before the next check, which reads the first entry.
    ASSERT_FALSE(kats.empty());
    // Entry 0 supplies the digest that a repeated finish is compared with, so a table in another
    // order would give false failures.
    ASSERT_EQ(kats[0].nLen, 0u) << "the table begins with the empty message";
    for (const CKatEntry& kat : kats) {
        SCOPED_TRACE("message of " + std::to_string(kat.nLen) + " bytes");
        std::vector<unsigned char> msg = ShortMsgKatMessage(kat.nLen);
        // Fits digests up to 512 bits, so nDigestLen must not exceed 64.
        unsigned char digest[64];
        Context ctx;
        init(ctx);
        // Also called for the empty message, with size 0 and a pointer that may be null, so an
        // update has to accept both.
        update(ctx, msg.data(), msg.size());
        finish(ctx, digest);
        // A std::string against a C string compares the text, so the tables must use the same
        // letter case as BytesToHex.
        EXPECT_EQ(BytesToHex(digest, digest + nDigestLen), kat.pszHex);
        // No Init in between: the first finish must itself have returned the context to its
        // starting state. A buffer, length or chaining value left over from the message would
        // change this digest.
        finish(ctx, digest);
        EXPECT_EQ(BytesToHex(digest, digest + nDigestLen), kats[0].pszHex) << "after a finish";
        // Single bytes fill the buffer step by step, 31 leaves a block boundary inside a piece,
        // and 65 exceeds a 64-byte block, so one update both fills a block and leaves a rest.
        for (size_t nPiece : {1, 31, 65}) {
            // Starts afresh, so the result in pieces does not hang on the reset by the earlier
            // finish.
            init(ctx);
            // An 80-byte message goes in as 31, 31 and 18 bytes, or as 65 and 15. The empty
            // message gets no update here, so Init followed directly by Finish is covered too.
            for (size_t i = 0; i < msg.size(); i += nPiece)
                update(ctx, msg.data() + i, std::min(nPiece, msg.size() - i));
            finish(ctx, digest);
            EXPECT_EQ(BytesToHex(digest, digest + nDigestLen), kat.pszHex) << "in pieces of " << nPiece;
        }
    }
}

#endif  // QUORVELLA_TEST_SHORTMSGKAT_H
