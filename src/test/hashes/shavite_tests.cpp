/*
 * Tests SHAvite-3 against published digests, then checks its finish and its counter handling
 * through the core compressions. The finish test builds the padded blocks itself, sets the counter
 * in the context before each compression, and compares the resulting state with what Init, Update
 * and FinishBits produce. The last test gives the same block and counter to the compression with
 * AES-NI off and on, and compares the chaining words. The 224 and 256-bit sizes use the small
 * context with 64-byte blocks, the 384 and 512-bit sizes the big one with 128-byte blocks.
 */
#include "hashes/shavite.h"

#include "hashes/hashcommon.h"
#include "test/hashes/aespaths.h"
#include "test/hashes/shortmsgkat.h"

#include <gtest/gtest.h>

#include <algorithm>

// Published known-answer tests of second-round (tweaked) SHAvite-3, in the
// reading with the designers' correction that later libraries implement.
static const std::vector<CKatEntry> shavite512Kats = {
    {0, "a485c1b2578459d1efc5dddd840bb0b4a650ac82fe68f58c4442ccda747da006b2d1dc6b4a4eb7d84ff91e1f466fef429d259acd995dddcad16fa545c7a6e5ba"},
    {1, "3fe519289541f0ec62f2247b55844f9dfce6d008c9062e4ae2821a0dd9e47b7e37e9b859e1b2d0e0cf1090c68223034c94314a190b92bf71f3810ee32b2732e6"},
    {2, "8def5b88bc6d60da48f14e88ef66dde72ad2dfffa51fe5ab2a165598b2b4698c46bedc79f4f147bb033e9ec8fd2697596db4329b9c524885b313559bbe2f8e7f"},
    {3, "eea90031f7e5954f8d65a58480dd29e7014e03bbe24fefa9b0f3dd37a3e6f9a1cf4803584c0e19155732c100eecf3f035e00f7debec7f90ce386a9ecd363c3f6"},
    {31, "3c4599fe90f49a699ca7bc2381644b3377172ee8c0f84d9dad25a8e621c910c8640716673cb6094b6dda8c0c1b91205061787e2cb3277e040ba41adf58dc41b7"},
    {32, "377106f78e09b8281269af888f1c61af7e04c3d715c70bb27843e854a799c359ea89d3c1236f220f1b4ebed213d43dfea88ffbef610333367979d3456ec18205"},
    {33, "1a0fe826c6442315c825cb1b6f3cb6332f5c72cc97764b4d8a779f614a00818573cf1edf5ed286d7f7ac0f37da8e922773dbf6fca21a38002a57ba8fd34de1f5"},
    {63, "3ac25e698e481a3168e2e4fb6b38a7fa10709a7f8659434dc9580cfa7f83d534a34fc7d0e838daf42308cd8b8914b3abe500c6ec5ae9a60f3fbe3dc60604c16f"},
    {64, "70c537a050bfba2d977148e5bf5475774aa6438c0141994bb0f484c00e310d11517511b92a6af06462ba5c89165633efd4ff2ba101e75c171de23e162bb13dff"},
    {65, "3ca072cf726ab7ace9e3da8f64b1327b3d8fbdb0413402183690b4461ea06a6ba7260026899267c1e2a03cc207e2a1fd73fc1fdb08bf010a759267129eba956c"},
    {80, "adecf698b0133cd08c96c86dc70a6cbb76846d42e6cbe863ebeb638f46bbd494f1717066476540dcc23282f6e9cf17bd9b758716d5a1b971c410000bb9a1e81d"},
    {111, "6a8ddfe336f42cb9717f4482bf50ba8488501f39bc66cdfda00cc1157c32098e1cfded37dc23f515fb988d445c99dbd25ad7f51d756179b5b014aa4f8980739b"},
    {112, "b9a167b5804fec4d07e7c45091abf03f27c315569041c42b60d7ebd8380701eaeae6e375cc57fb937c24691fc87801ef4defebc55bd904921581364d13f50646"},
    {127, "dc67098514edc61407e6fda1cc38e5d08275ce6db06f443813ce50bc74dc76052525ae8d1b916d92147229c86af898ea966cb40b5b72fab4924573146115f122"},
    {128, "14732b9fbf23b86b9ec182a29893de5c58d91f61361cbbedec03220afa974538ac891de4408a0d82de63319fdf23364ea0768920cfab82563358d924b6977ce3"},
    {129, "6cafb1f0826526f17467cb4a908882676ebfaf352f3f104b8ec48dda7953489c293044da9dc3c885cfd356ce74de2167ef3a92f081ff36b7742cd85fbf1c8f9a"},
    {200, "6f401649ddcd3bcb4049a6ddd903eb64292a25991e0cc2baf175b405914f75a165d5ef32be27a728d6b8d8de2825a2f86880315c379dec93d447bffbfa57f897"},
    {255, "e74db7957ad8573bf14f5adbaaca6cce1eda7ede890c16ec8f6a5b3676de7da0d8273b442f1a9becf5bfc8889ee0f3d01e242e99725b35dd2409d1be26243b7d"},
};

// Lengths 63 to 65 straddle the 64-byte block. At 63 the padding byte completes the first block
// and the trailer goes alone into a second; at 64 the second block is padding only; at 65 it holds
// one message byte.
static const std::vector<CKatEntry> shavite224Kats = {
    {0, "b33f761f0d3a86bb1051905aec7a691bd0b5a24c3721f67d8e48d839"},
    {1, "47b8fee436662cf2a3d3da3aae797319946cd3cdc31654f09217dc9c"},
    {3, "623a1f7c9fa33d3a481c996c55e70f44eaa5de42a58174ba5220d6d3"},
    {32, "c88f29a2f678d1c1a64c42618c3c515eb12381a3ca0fb865f650f0cd"},
    {63, "53d55f49de0376fc41a45782fbebefb47f6729a943c5dd7ca748def4"},
    {64, "eaf7e78be4f0524a0413d8bac7b834d0a7af04f37754cdb2b199e21a"},
    {65, "b6655a73622ae73efb57d51b252ab1ef727d949b495a9ec2f7458191"},
    {80, "b39b9b87512201e8003c28acfd88d88ccf19a9094fd4f56a24f59289"},
    {128, "75712c45613124a058b4a925751bfca229eb10d3c3875d9b9ad01a0a"},
    {255, "bc6eec204b44ac6f39b560b76047f8dba0729a1e0688bbf874d6d2a1"},
};

// Same lengths as the 224-bit table. The 255-byte message is the longest path here: with its
// padding byte it fills four blocks exactly, and the trailer needs a fifth.
static const std::vector<CKatEntry> shavite256Kats = {
    {0, "08c5825af2e9e5947286a8fe208bd5f8c6a7c8e4da598947d7ff8eda0fcd2bd7"},
    {1, "a0ee13af2658a165434e3b5afe81cc053cb051cb08a40c0768a77209d10eff86"},
    {3, "cdce33f661886fe9f63382c6a3e40b0de15f1b164dff83f5eea0288f2bf39214"},
    {32, "c766278fdf27149349ffdaa419f2db238c16c8832a1fdad20e04bb69215f13b7"},
    {63, "69615c88ebee95933a2698c877c8c60f2fe5a362ed0bdcffaa827ae1f338c71e"},
    {64, "dfe4203862b934e8742f35155ad1e1a0ef076376c10846cfceed9439c5681dd7"},
    {65, "d126b5fd936a0aed77505ffd4aed3d138d1d0a3bd06b10cfa83c617278b83dc0"},
    {80, "878bc6d7283e8cdee7c109b499d70cbadd25a3e1eee700deb3f0ac748f60b1e4"},
    {128, "613f2df6ea157f8a32a37bbf6cfc0b66f6308f2d17e5688550263802a4133d90"},
    {255, "05947dd9e19d95fbd89ea631c118bf4b6dc9be40a3f560a6309abba010a7d40c"},
};

// Here the block is 128 bytes, so messages up to 80 bytes fit in one block with their trailer, 128
// bytes need a second block of padding only, and 255 bytes need a third for the trailer.
static const std::vector<CKatEntry> shavite384Kats = {
    {0, "814b55553ce7c0841f8ff0321e6287f9f50a8e0cae811932385ecc1b7c386b4eb14edb79c8381babf09276b69d1bb3ee"},
    {1, "35dc52e484750c578bb53516d7299b0ae0b7b7c74c301a301b70b2c5dc627082a389b4eac9085317d5e123a46dec1acb"},
    {3, "b22e87c107a7135abf1dad9d2800fc5162631a49d2f727a30c991715a22adb62ebdac57defbfc95bd2c506b13071457f"},
    {32, "4311c03cc810010e22c06294ca341e52cb6b7dda76ccbbc03508890b8c6b31b4e240397d94de3805076f430ced771029"},
    {63, "19d33a0094f71247af5158e7949b9c3a2e22b16410deb7c8147b7b9cbabe8023d44c7098d745adc360e70590c8892fe9"},
    {64, "9710ba37744697948e1db2e2768b799e06144f11e0d7ffaf7b7a77961d3a86b6e645e08b557c0a7230139786d5d277d1"},
    {65, "e5cd6af2c63a23773515342c3c7aadab7cc76ef9909f1dc33c235726d278a90eaaa9d8989cbeb36ee052178b2445be5a"},
    {80, "f11b7d480768aa6ef3757098fde2ea60be9a0e0d127c9623a74ae8719928ae95f804d00d47088c8796954d038592437a"},
    {128, "dd6979bd41e70ac388d1f45644d036a118758a3443b28f85f2c2adf54884e2f570d2dcb59b37ad03378d60c4a4107006"},
    {255, "8fc360c40ec8eafcc2ec428a68650710a93eac1c580ff9b1167befb2a2a24ba38a08e1a86f487d592fdd56afa857c06c"},
};

TEST(Shavite, KnownAnswers512)
{
    ForEachAesPath([] {
        CheckShortMsgKats<ShaviteBigContext>(Shavite512Init, Shavite512Update, Shavite512Finish, 64, shavite512Kats);
    });
}

TEST(Shavite, KnownAnswersOtherSizes)
{
    // The digest length passed is in bytes, and the context type has to match the functions: 384
    // bits goes with the big context although it is tested beside the small sizes.
    ForEachAesPath([] {
        CheckShortMsgKats<ShaviteSmallContext>(Shavite224Init, Shavite224Update, Shavite224Finish, 28, shavite224Kats);
        CheckShortMsgKats<ShaviteSmallContext>(Shavite256Init, Shavite256Update, Shavite256Finish, 32, shavite256Kats);
        CheckShortMsgKats<ShaviteBigContext>(Shavite384Init, Shavite384Update, Shavite384Finish, 48, shavite384Kats);
    });
}

namespace {

// The blocks of the published padding of a message plus nBits extra bits: a 1
// bit, zeros, the message length in bits (128 or 64 bits) and the digest size
// in 16 bits, little-endian, ending on a block boundary. Each block goes with
// the counter it is compressed with: the message bits up to its end, or 0 for
// a block that holds no message bit.
struct CPaddedBlock {
    // Exactly one block long, ready to be passed to a compression.
    std::vector<unsigned char> block;
    // In bits. The caller splits it into 32-bit counter words, low word first.
    uint64_t nCount;
};

// Builds the whole padded message as one byte string and then cuts it up. The extra bits and the 1
// bit share a single byte, so nBits must be from 0 to 7.
std::vector<CPaddedBlock> PadForShavite(const std::vector<unsigned char>& msg, unsigned chExtra,
                                        unsigned nBits, size_t nBlock, unsigned nDigestBits)
{
    const uint64_t nMsgBits = 8 * msg.size() + nBits;
    // The length field is 128 bits wide for the big block and 64 bits for the small one.
    const size_t nLengthField = nBlock == 128 ? 16 : 8;
    std::vector<unsigned char> bytes = msg;
    // Added even when nBits is 0, since the 1 bit is always needed; a message that ends on a block
    // boundary therefore gets a further block.
    bytes.push_back(FirstPadByte(chExtra, nBits));
    // Stops where just the length field and the two size bytes still fit: offset 54 of a 64-byte
    // block, 110 of a 128-byte one. A 53-byte message plus its padding byte is at 54 already and
    // stays in one small block; a 54-byte message is at 55 and gets 63 zeros, up to 118, hence two
    // blocks.
    while (bytes.size() % nBlock != nBlock - nLengthField - 2)
        bytes.push_back(0);
    // The length is held in 64 bits, so the upper half of the wide field is zero. The test on i
    // also keeps the shift below 64, beyond which it would be undefined.
    for (size_t i = 0; i < nLengthField; ++i)
        bytes.push_back(i < 8 ? static_cast<unsigned char>(nMsgBits >> (8 * i)) : 0);
    // Low byte first: 512 is written as 00 02, and 256 as 00 01.
    bytes.push_back(static_cast<unsigned char>(nDigestBits));
    bytes.push_back(static_cast<unsigned char>(nDigestBits >> 8));

    std::vector<CPaddedBlock> blocks;
    // The trailer ended on a block boundary, so the last slice is a full block and never reads
    // past the end.
    for (size_t i = 0; i < bytes.size(); i += nBlock) {
        uint64_t nStart = 8 * i, nEnd = 8 * (i + nBlock);
        // For 54 bytes (432 bits) in small blocks, the first block gets min(512, 432) = 432 and
        // the second, starting at bit 512, gets 0. For 65 bytes (520 bits) they get 512 and 520.
        // For 64 bytes and 3 bits the second starts at 512, below 515, so it gets 515 and not 0.
        uint64_t nCount = nStart < nMsgBits ? std::min(nEnd, nMsgBits) : 0;
        blocks.push_back({std::vector<unsigned char>(bytes.begin() + i, bytes.begin() + i + nBlock), nCount});
    }
    return blocks;
}

// Adding the length to each byte makes messages of nearby lengths differ from their first byte on,
// so one is not a prefix of the next.
std::vector<unsigned char> TestMessage(size_t nLen)
{
    std::vector<unsigned char> msg(nLen);
    for (size_t i = 0; i < nLen; ++i)
        msg[i] = static_cast<unsigned char>(i * 37 + nLen);
    return msg;
}

}  // namespace

// The finish against the padding rule, block by block through the core
// compressions: where the 1 bit and the trailer go, which blocks are
// compressed, and with which counter (a block with no message bit gets 0, a
// FinishBits on an empty buffer does not).
TEST(Shavite, FinishFollowsThePaddingAndCounterRule)
{
    // The lengths sit on both sides of where the trailer stops fitting and where a block fills:
    // 53/54 and 63/64/65 for small blocks, 109/110 and 127/128/129 for big ones, and 237/238 for
    // the second big block. Extra bits are tried both where they share a block with message bytes
    // and where they start a new one, as in 64 bytes and 3 bits.
    struct {
        size_t nLen;
        unsigned nBits;
    } const cases[] = {
        {0, 0}, {0, 1}, {0, 7}, {1, 0}, {53, 0}, {54, 0}, {54, 6}, {63, 0}, {64, 0}, {64, 3}, {65, 0},
        {109, 0}, {109, 7}, {110, 0}, {127, 0}, {127, 5}, {128, 0}, {128, 2}, {129, 0}, {237, 0}, {238, 0}, {256, 0},
    };
    // Passed in every case, even with nBits 0, when none of its bits belong to the message and it
    // must not affect the digest.
    const unsigned chExtra = 0xA5;
    ForEachAesPath([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.nLen) + " bytes and " + std::to_string(c.nBits) + " bits");
            std::vector<unsigned char> msg = TestMessage(c.nLen);
            unsigned char digest[64], expected[64];

            ShaviteBigContext big;
            Shavite512Init(big);
            // Bypasses Update and Finish: the counter is written before each compression because
            // the compression takes it from the context. The big context has four counter words,
            // and the upper two stay 0 at these lengths.
            for (const CPaddedBlock& b : PadForShavite(msg, chExtra, c.nBits, 128, 512)) {
                big.count[0] = uint32_t(b.nCount);
                big.count[1] = uint32_t(b.nCount >> 32);
                big.count[2] = big.count[3] = 0;
                Shavite512Compress(big, b.block.data());
            }
            // The digest is the chaining state written out as little-endian words, 16 of them for
            // 512 bits.
            for (int i = 0; i < 16; ++i)
                EncodeLe32(expected + 4 * i, big.h[i]);
            // The same context is used again, so it has to be initialised to drop the state and
            // counter left by the compressions above.
            Shavite512Init(big);
            Shavite512Update(big, msg.data(), msg.size());
            Shavite512FinishBits(big, chExtra, c.nBits, digest);
            EXPECT_EQ(BytesToHex(digest, digest + 64), BytesToHex(expected, expected + 64)) << "SHAvite-3-512";

            ShaviteSmallContext small;
            Shavite256Init(small);
            // The small context has only two counter words, matching its 64-bit length field.
            for (const CPaddedBlock& b : PadForShavite(msg, chExtra, c.nBits, 64, 256)) {
                small.count[0] = uint32_t(b.nCount);
                small.count[1] = uint32_t(b.nCount >> 32);
                Shavite256Compress(small, b.block.data());
            }
            // Overwrites just the first 32 bytes of expected; the rest still holds the 512-bit
            // result, so only 32 bytes are compared.
            for (int i = 0; i < 8; ++i)
                EncodeLe32(expected + 4 * i, small.h[i]);
            Shavite256Init(small);
            Shavite256Update(small, msg.data(), msg.size());
            Shavite256FinishBits(small, chExtra, c.nBits, digest);
            EXPECT_EQ(BytesToHex(digest, digest + 32), BytesToHex(expected, expected + 32)) << "SHAvite-3-256";
        }
    });
}

// The known answers never set the upper counter words; the two code paths
// must agree on where those enter the key schedule.
TEST(Shavite, CodePathsAgreeOnFullWidthCounters)
{
    // Without AES-NI there is no second path to compare with.
    if (!AesNiSupported())
        GTEST_SKIP() << "no AES-NI on this processor";
    // Low word first. The first row is an ordinary count, 0x400 = 1024 bits for one full block.
    // The next two isolate the lower pair and the third word, the fourth has four different words
    // so that an exchange of two would show, and the last sets every bit.
    const uint32_t counters[][4] = {
        {0x00000400, 0x00000000, 0x00000000, 0x00000000},
        {0x89ABCDEF, 0x01234567, 0x00000000, 0x00000000},
        {0x00000000, 0x00000000, 0xDEADBEEF, 0x00000000},
        {0x11111111, 0x22222222, 0x33333333, 0x44444444},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    std::vector<unsigned char> block = TestMessage(128);
    for (const auto& c : counters) {
        uint32_t h[2][16];
        for (int nPath = 0; nPath < 2; ++nPath) {
            // Path 0 runs with AES-NI off, path 1 with it on; the rest of the loop body is the
            // same for both.
            EnableAesNi(nPath == 1);
            ShaviteBigContext ctx;
            Shavite512Init(ctx);
            // Placed between Init and the compression, so the chosen counter is the one compressed
            // with.
            std::copy(c, c + 4, ctx.count);
            Shavite512Compress(ctx, block.data());
            std::copy(ctx.h, ctx.h + 16, h[nPath]);
        }
        // Restored before the check, so the setting is back to on whatever the comparison gives.
        EnableAesNi(true);
        EXPECT_TRUE(std::equal(h[0], h[0] + 16, h[1])) << std::hex << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
}
