/*
 * Checks ECHO against published digests and checks two parts of it more closely. The first is the
 * finish: PadForEcho builds the padded blocks and their counters by the rule, CompressPadded feeds
 * them straight to the compression cores, and the result must equal what update and finish give.
 * The second is the counter inside the cores, which is started near a carry and compared between
 * code paths. The sizes 224 and 256 use the small context with 192-byte blocks, 384 and 512 the
 * big one with 128-byte blocks.
 */
#include "hashes/echo.h"

#include "hashes/hashcommon.h"
#include "test/hashes/aespaths.h"
#include "test/hashes/shortmsgkat.h"

#include <gtest/gtest.h>

#include <algorithm>

// Published known-answer tests of ECHO (second-round package).
static const std::vector<CKatEntry> echo512Kats = {
    {0, "158f58cc79d300a9aa292515049275d051a28ab931726d0ec44bdd9faef4a702c36db9e7922fff077402236465833c5cc76af4efc352b4b44c7fa15aa0ef234e"},
    {1, "dfce37ca6f32ba4c3a72e77bca20e511a39b31a6075815f083db2ecfd5c32cfd6a4e0dd9bd51921199758edd2fe8ed0fa31e06aa821c7030653d15408e8728dd"},
    {2, "ed784a0fad759baa6504c30c46ace26a24cc982f1df81d3833eb7fa0b9d82afe4bc33a211bdec1e4b29ce0a30fc9e2d71b947b2ec1b23d4787ad3578836b8481"},
    {3, "98f61fcd1e1305994c9af873b9aec05d27aa301c5a7974c9c63a3c71758b92e5510da8e652ca7a27fce4f7d8c74183467ccb1addeb1f8c6de87584ca31bb7367"},
    {31, "34309bf83b6182d719f6c9d4f580602907af22b116dca33a02d537b5cc5e5da757bc70dfe9db325e1843bdf3888a45053f01f739b9804cf9ddf6927fa09a084a"},
    {32, "a5f8a3305dc2e84529db679a9cd7602ba08a9d805bd5cf8d2b1917912a86b59346cbea61c50acc2ac25b10861d6d65b446e6d814d90cdef8ce1e4a35c470251e"},
    {33, "d2e87cc6abd77450db883ea0993a45af767012cb5df7ab2724c85900dee78bc3eb3dde16d6a7226d629f4da9b0bec2baa2037c0ec77c8e5f36d80ed2ff0a6a23"},
    {63, "d72261198469dc5f80b61afcb1b157b632177dcb3fc59ba32bf34c45110487514d65989350541f4fc3082cf95346230893cb5c30bc04ea3eddc6e43a02b5e5ae"},
    {64, "ec6e7384fa2c16f125a736f57c936d07044a0ac2ebb3ef4adc2775168f94f7a837dc5125aad549f02af856c19198f0e70f329cade4c319b6ec91c5fc82b6eeb9"},
    {65, "53006cb314670b633bca36ecb8d041691f9e97a9599f3a802ccb09ca79fdce4ba89c7e76c818f127d1a3a09c0c0eb9efb4fbed1eb3a3c87e0ed142032f6568da"},
    {80, "669e75eb53282a32774915ac81e47a88c6712d0511a7f6ecd12b4c1bcfde90371870a5bb897cabffa5b1dd2a1102eac86d7ec215a8eec71e9badfe8e2774ac94"},
    {111, "256cc5f13594e89894da97b0297e325c5b3209e92a5a61c28892aa533419a25170d7a0944eaab95821af8facea15d54f859aaedf614b43d47b2aaedecc2e1d3e"},
    {112, "6ecfd9dcb3fb7695e8b6fbfd7cc47d34ac35f08ebc3faf47ca9f643564cfd22ddad3c5164eb29a8bc2a4d3996dff4e5cd8aace62cddcc5fd2d2516110f599db6"},
    {127, "564eff0f0249ef30e7e9fc2ddab6543b39c5bccd7464c626694c9e16822950e2519f4fceb77e645b701d7e9a7d94962ac41214f706a4f9be9c65b2ca9cb41633"},
    {128, "f286dbf18d8320b44098e99be7b974ebdf0da2c7b6e580bce54f6a27e2a114de140e4f49802d79008ec5f405f58f17077f24d5da007a24db96c72dce2343991e"},
    {129, "cc6e4c03e096bda1160a33c343e536fdfc2b6ddb76b4be868ed6eae2341060382ef881b7304d22bca90ab20ccecbf82f04f1df4938f15b1d162c5ff8f5c2177f"},
    {200, "9aacb0f6e446b42b881af55b5452839ebeed356a76fde6778495cb1f20f6037054bfd250c001ef911433e4ef600e292cb9f57bbae08d21cf4b021260ffff6ae1"},
    {255, "9bfee65eb915bb72e8c3b213399c4f6b3f26466ddf7df39773a0e08ed2066419d4c68f8480f7d79522a244f9a1c73b1f1ed2ef8ad8bb73167b2be438810f65fd"},
};

// 56 hex digits for each digest, the 28 bytes passed with this table in KnownAnswersOtherSizes.
static const std::vector<CKatEntry> echo224Kats = {
    {0, "17da087595166f733fff7cdb0bca6438f303d0e00c48b5e7a3075905"},
    {1, "34d81c434b63c8fbcf023b6417af87d906942ebd7b56c1d7b08baddc"},
    {3, "ed7a2952cbc3068c58ff4c870ab850afa0a499fe64fb2e943655ab88"},
    {32, "6d36008b8178c85c79c4e501b95f654b01123a4aad6951d13a420fd6"},
    {63, "ddeca087b44b107aba83ba0d92632e061dcd76d0c01928b6cd954e5a"},
    {64, "9469acfade22153a470374ed35fcd576898da8d084311d42f381b735"},
    {65, "3a88fafef6c5a205d209aa55f82b8dc50c0c477ee1257d8535f80a83"},
    {80, "908b37894b2220ad45f558b97f73a1de7314a18d1f20a7ce53b406ae"},
    {128, "da9e9e064f307c70ded9c7d3e3439eba127842ceef2834f4fff43836"},
    {255, "01ad62ea368d29cfa58723f8eb62bdf1affc8fd9ce366627663a3b54"},
};

static const std::vector<CKatEntry> echo256Kats = {
    {0, "4496cd09d425999aefa75189ee7fd3c97362aa9e4ca898328002d20a4b519788"},
    {1, "01c382b5b9d7d10ec36c98785c27eaccfb2f772a7e58b6b97bf62212b8584ae5"},
    {3, "e8ca26c44e8efba4f0392b9691853baaf79c6ffe567e6232520a053310d10888"},
    {32, "d972b69fbde639a4035ce4ab3985692f4da4bb7d66997c6f5b9ddafab64fcfe8"},
    {63, "2c38ab2d34cfa545667044610eabc8079d856e1c90f58ef627b0c8356ffacfd2"},
    {64, "653a4a61b6ab33fe5eef3e3d8c8b78982b09097f685f63011c1372be5c4afa59"},
    {65, "46d7a19772fe775bb919be8e8eafdc45badced36030d4631e63f01b91a1e4906"},
    {80, "a8b8c1a6518f430a30346d5b73003d9b7b407f2247223f2f91a31995ca2ff4b2"},
    {128, "8cceb620fd5e295299d8ff8d3b96ce2df5815e1a03495a20e2cb4a0a1c1654c9"},
    {255, "716f607321b3673e0f5da3c4ca66be9a0cb3b7d6373dd30fac0a37a608687d16"},
};

static const std::vector<CKatEntry> echo384Kats = {
    {0, "134040763f840559b84b7a1ae5d6d64fc3659821a789cc64a7f1444c09ee7f81a54d72beee8273bae5ef18ec43aa5f34"},
    {1, "90875a2649cab90018ff8aecd334482c92b15d76b378574eeaacd3b7598020db11e2c7480614eea8793de3daf2093f73"},
    {3, "91f2a4a29cfee555751c388afb63317842e3ef02d7b02fb35acf3f1cc18366bd37f2b0aef1f329cf9658e03ccd8fb6c6"},
    {32, "8c985c68deb2e29ad4760da39779bfcce29a5c59fb082d16158c33dc290e0f11fa240cc6fb32ed1673a23012ca19fbac"},
    {63, "7d65575f8ae0f300b7d060a7971011e6adfdaaacf7b8aebc1e7fb5dee34251c621062109b8c74e28bec56749a9adea22"},
    {64, "e9866471683e04ad10b937d34c68b201b75cf3d9bfb691ec007677e29182c1f833d167264f185b32840efccec1f59340"},
    {65, "1afebc5e87b28c66f03f2c54da62f55b2c019b99657f8c8029fdaeeed1f52b0cf894a21c4ee70fe85ce0c7a480bfacb9"},
    {80, "2f18888b2b698ebc5f7624bf86b828847201c486f8b98ed5ef5d3e37c1d611255919211c7ac436fe7eb615c593f6420e"},
    {128, "1c5ab536e0f0eba20d31e98f582d78922cb31132c897d0269fbdf93d1ef10dc178ac80001ac4d2d2db970061d95b0e56"},
    {255, "c2178ed359c8a8fc2e7d8a9830cb9c206b9c930c9e93c456210a6b27ad2b03ea8e68952a40e9506cd119c6d72b69417e"},
};

TEST(Echo, KnownAnswers512)
{
    // The tables have static storage, so the lambda can use them without a capture on every AES
    // path.
    ForEachAesPath([] {
        CheckShortMsgKats<EchoBigContext>(Echo512Init, Echo512Update, Echo512Finish, 64, echo512Kats);
    });
}

TEST(Echo, KnownAnswersOtherSizes)
{
    ForEachAesPath([] {
        CheckShortMsgKats<EchoSmallContext>(Echo224Init, Echo224Update, Echo224Finish, 28, echo224Kats);
        CheckShortMsgKats<EchoSmallContext>(Echo256Init, Echo256Update, Echo256Finish, 32, echo256Kats);
        // 384 bits belong with the big context, although this test otherwise uses the small one.
        CheckShortMsgKats<EchoBigContext>(Echo384Init, Echo384Update, Echo384Finish, 48, echo384Kats);
    });
}

namespace {

// The blocks of the published padding of a message plus nBits extra bits: a 1
// bit, zeros, the digest size in 16 bits and the message length in 128 bits,
// little-endian, ending on a block boundary. Each block goes with the counter
// it is compressed with: the message bits up to its end, or 0 for a block
// that holds no message bit.
struct CPaddedBlock {
    // Always a full block, as long as the buf of the context it is copied into.
    std::vector<unsigned char> block;
    // In bits. 64 bits are enough for these messages, and CompressPadded sets the upper half of
    // the 128-bit counter to zero.
    uint64_t nCount;
};

std::vector<CPaddedBlock> PadForEcho(const std::vector<unsigned char>& msg, unsigned chExtra,
                                     unsigned nBits, size_t nBlock, unsigned nDigestBits)
{
    // Leaves out all padding, since both the length field and the counters count message bits
    // only.
    const uint64_t nMsgBits = 8 * msg.size() + nBits;
    std::vector<unsigned char> bytes = msg;
    bytes.push_back(FirstPadByte(chExtra, nBits));
    // 18 bytes are kept for the trailer, 2 for the digest size and 16 for the length. In a
    // 128-byte block, 109 bytes plus the pad byte reach 110 and need no zeros; 110 bytes make 111,
    // and zeros run on to 238, into a second block.
    while (bytes.size() % nBlock != nBlock - 18)
        bytes.push_back(0);
    // Low byte first: 512 is 0x0200 and goes in as 00 02.
    bytes.push_back(static_cast<unsigned char>(nDigestBits));
    bytes.push_back(static_cast<unsigned char>(nDigestBits >> 8));
    // nMsgBits has 64 bits, so the upper 8 bytes are written as zero directly; shifting by 64 or
    // more would be undefined.
    for (size_t i = 0; i < 16; ++i)
        bytes.push_back(i < 8 ? static_cast<unsigned char>(nMsgBits >> (8 * i)) : 0);

    std::vector<CPaddedBlock> blocks;
    for (size_t i = 0; i < bytes.size(); i += nBlock) {
        uint64_t nStart = 8 * i, nEnd = 8 * (i + nBlock);
        // For 110 bytes in 128-byte blocks, nMsgBits is 880: the first block gets min(1024, 880) =
        // 880, and the second starts at 1024 and gets 0. With 128 bytes and 2 bits the second
        // block starts at 1024, below 1026, and gets 1026. The comparison is strict, so a message
        // that ends exactly on a block edge gives the padding block 0.
        uint64_t nCount = nStart < nMsgBits ? std::min(nEnd, nMsgBits) : 0;
        blocks.push_back({std::vector<unsigned char>(bytes.begin() + i, bytes.begin() + i + nBlock), nCount});
    }
    return blocks;
}

// Runs the padded blocks through the core compression of a freshly set-up
// context and returns the first nOutWords words of the chaining value.
template <class Context>
std::string CompressPadded(Context& ctx, const std::vector<CPaddedBlock>& blocks, size_t nOutWords,
                           void (*compress)(Context&))
{
    for (const CPaddedBlock& b : blocks) {
        // Writes into the context directly, past update, so that nothing but the core is taken
        // from the code under test. The block must not be longer than buf.
        std::copy(b.block.begin(), b.block.end(), ctx.buf);
        // The counter is held as four 32-bit words, lowest first. It is set anew for each block,
        // as it can also fall back to 0.
        ctx.count[0] = uint32_t(b.nCount);
        ctx.count[1] = uint32_t(b.nCount >> 32);
        ctx.count[2] = ctx.count[3] = 0;
        compress(ctx);
    }
    unsigned char out[64];
    // At most 16 words fit in out. The digest is the front of v: 16 words for 512 bits and 8 for
    // 256.
    for (size_t i = 0; i < nOutWords; ++i)
        EncodeLe32(out + 4 * i, ctx.v[i]);
    return BytesToHex(out, out + 4 * nOutWords);
}

}  // namespace

// The finish against the padding rule, block by block through the core
// compressions: where the 1 bit and the trailer go, which blocks are
// compressed, and with which counter (a block with no message bit gets 0).
TEST(Echo, FinishFollowsThePaddingAndCounterRule)
{
    // Lengths on both sides of each edge: 109 and 110 for the trailer in 128-byte blocks, 173 and
    // 174 in 192-byte blocks, and around the full blocks at 128 and 192. 237 and 238 repeat the
    // trailer edge in the second big block. 366 is both 2 * 128 + 110 and 192 + 174, so the
    // trailer spills over in both cores.
    struct {
        size_t nLen;
        unsigned nBits;
    } const cases[] = {
        {0, 0},   {0, 1},   {0, 7},   {1, 0},   {64, 0},  {64, 3},  {109, 0}, {109, 7}, {110, 0},
        {127, 0}, {127, 5}, {128, 0}, {128, 2}, {129, 0}, {173, 0}, {174, 0}, {191, 0}, {192, 0},
        {193, 0}, {237, 0}, {238, 0}, {256, 0}, {366, 0},
    };
    const unsigned chExtra = 0x5A;
    ForEachAesPath([&] {
        for (const auto& c : cases) {
            // Names the case in every failure inside this scope, as the comparisons themselves
            // show only digests.
            SCOPED_TRACE(std::to_string(c.nLen) + " bytes and " + std::to_string(c.nBits) + " bits");
            std::vector<unsigned char> msg(c.nLen);
            // The length is mixed into the bytes, so messages of different lengths don't simply
            // begin alike.
            for (size_t i = 0; i < c.nLen; ++i)
                msg[i] = static_cast<unsigned char>(i * 53 + c.nLen);
            unsigned char digest[64];

            EchoBigContext big;
            Echo512Init(big);
            std::string strExpected = CompressPadded(big, PadForEcho(msg, chExtra, c.nBits, 128, 512), 16, EchoBigCompress);
            // Set up again because CompressPadded has changed the chaining value, buffer and
            // counter of this context.
            Echo512Init(big);
            Echo512Update(big, msg.data(), msg.size());
            Echo512FinishBits(big, chExtra, c.nBits, digest);
            EXPECT_EQ(BytesToHex(digest, digest + 64), strExpected) << "ECHO-512";

            EchoSmallContext small;
            Echo256Init(small);
            // The small core takes 192-byte blocks, so the trailer starts at byte 174, and the
            // digest size in it is 256.
            strExpected = CompressPadded(small, PadForEcho(msg, chExtra, c.nBits, 192, 256), 8, EchoSmallCompress);
            Echo256Init(small);
            Echo256Update(small, msg.data(), msg.size());
            Echo256FinishBits(small, chExtra, c.nBits, digest);
            EXPECT_EQ(BytesToHex(digest, digest + 32), strExpected) << "ECHO-256";
        }
    });
}

// The known answers never carry the working counter out of its low words;
// the code paths must agree with the table code where it does (it runs
// through 160 values in one compression of the big core, 128 in the small
// one; the wide code keys a whole round at once, so a carry may fall inside
// a round or on its edge).
TEST(Echo, CodePathsAgreeWhereTheCounterCarries)
{
    // Without AES-NI there is no second path to compare with. The skip leaves the test before any
    // path has been selected.
    if (!AesNiSupported())
        GTEST_SKIP() << "no AES-NI on this processor";
    // Words run from lowest to highest, and each round uses 16 values. The first row wraps its low
    // word after 128 values, on a round edge that only the big core passes. The second wraps after
    // 16 and carries one word up. The third wraps all 128 bits to zero after 64. The fourth wraps
    // after 121 = 7 * 16 + 9, inside a round, and carries into the third word. In the last no word
    // wraps, but the upper words are not zero.
    const uint32_t counters[][4] = {
        {0xFFFFFF80, 0xFFFFFFFF, 0x00000000, 0x00000000},
        {0xFFFFFFF0, 0x00000000, 0x00000000, 0x00000000},
        {0xFFFFFFC0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {0xFFFFFF87, 0xFFFFFFFF, 0x00000000, 0x00000000},
        {0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF},
    };
    // Paths are numbered from 0, the table code; the wide path is number 2 and is tried only where
    // the processor has it.
    const int nPaths = WideAesSupported() ? 3 : 2;
    for (const auto& c : counters) {
        // One row for each path, holding the whole chaining value and not just the digest words.
        // Rows from nPaths on stay unset and are not read.
        uint32_t vBig[3][32], vSmall[3][16];
        for (int nPath = 0; nPath < nPaths; ++nPath) {
            UseAesPath(nPath);
            EchoBigContext big;
            Echo512Init(big);
            for (size_t i = 0; i < sizeof(big.buf); ++i)
                big.buf[i] = static_cast<unsigned char>(i * 7);
            // Set by hand after the set-up, since a message long enough to bring the counter here
            // could not be hashed in practice.
            std::copy(c, c + 4, big.count);
            EchoBigCompress(big);
            std::copy(big.v, big.v + 32, vBig[nPath]);

            EchoSmallContext small;
            Echo256Init(small);
            for (size_t i = 0; i < sizeof(small.buf); ++i)
                small.buf[i] = static_cast<unsigned char>(i * 11);
            // The same start for the small core, which runs through only 128 values, so a carry
            // due later than that does not happen in it.
            std::copy(c, c + 4, small.count);
            EchoSmallCompress(small);
            std::copy(small.v, small.v + 16, vSmall[nPath]);
        }
        // Row 0 is the reference, so the comparison starts at 1.
        for (int nPath = 1; nPath < nPaths; ++nPath) {
            EXPECT_TRUE(std::equal(vBig[0], vBig[0] + 32, vBig[nPath]))
                << "path " << nPath << ": " << std::hex << c[0] << " " << c[1];
            EXPECT_TRUE(std::equal(vSmall[0], vSmall[0] + 16, vSmall[nPath]))
                << "path " << nPath << ": " << std::hex << c[0] << " " << c[1];
        }
    }
    // The loop ends on path 1 where the wide path is not supported; this makes the selection after
    // the test the same in either case.
    UseAesPath(2);
}
