/*
 * Checks the four CubeHash output sizes against published digests and against a slow reference
 * written straight from the design. PlainRound is the base of that reference: PlainInitialState
 * runs it to derive a starting state, and PlainCubeHash runs it over each padded block and again
 * at the end. Unlike a table of stored digests, the reference takes any message and any count of
 * extra bits, so it reaches the block edges closely. The digest tests are repeated on each vector
 * code path, and the starting states are also compared word by word.
 */
#include "hashes/cubehash.h"

#include "hashes/hashcommon.h"
#include "test/hashes/shortmsgkat.h"
#include "test/hashes/vectorpaths.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Published known-answer tests of CubeHash16/32 (160 initial and 160 final
// rounds) with outputs of 512, 384, 256 and 224 bits.
const std::vector<CKatEntry> CUBEHASH512_KATS = {
    {0, "4a1d00bbcfcb5a9562fb981e7f7db3350fe2658639d948b9d57452c22328bb32f468b072208450bad5ee178271408be0b16e5633ac8a1e3cf9864cfbfc8e043a"},
    {1, "5c3019f2abc3471ed3a19648071cf2311503dc4202508f8d3efcb1023fd895505c4d634c1ae9d9f81de6394690366154c715bf8d68242b2c64e1ebb1e538b330"},
    {2, "7c38a32185665d3806ff1d0d7b278abe0b759230e4db6f78a80efc2cbfd50ce6aac477240e1b38888156b4e00946d1fd8e2e853f88c0ea6e29d4326003a67fa1"},
    {3, "9d626b36a1e9a849b5f1b2594b53f761ba3b3e2734cd9812849b7510fc284efc0474e4ad40de57361f695f15b8d79a7f7c8a3ae5c48ac94900bc2132340e77c5"},
    {31, "53fa007fa9d17a11388ea1968baf0dcdce902de2c0681fc0c11c8eb29a496d57321f40dd817294b5cde06dfd76c100203f9e90b24b0ad90e0c2b246d917aa6c6"},
    {32, "b08f5f327e663801c426c36e5c027741c57d121d03869db8ddedcd7e46a348bd00ca42d369dea850e281918f655d5dc52f22aa4b26804f5076dc6e4b117e18c7"},
    {33, "b34ae4a9623660c7820f3981cc8314f75e1e5f6c2aa76610ff1156f79e4f63799024fa38f8266d06e2e0c729e31fd1bc5db2affebb28563086ea5966a5d090c7"},
    {63, "32f7f7d61b6355b366e1f643ebd1fe862586373133857941743e354514dc1f5b710a72d3259b01f06fbea480db2011f5ef6f96010e28a68ae8940a707b1dc45b"},
    {64, "c096f535cab880f0d77d6aff91fcbdc863cac17fd5177122e2b9c5a0063a6182dcb1f0086618b80fe4c02872dc3ab6ab8cb2608d19d904935b392c20c520fdba"},
    {65, "59c84e6c6700b1348dc93ab83be80e5f5b69932271b6a99c2748899036d9e7ba0a242cf69fd1838b6d71971195b077f0da9b01799a83df9fd45f5886bb51573b"},
    {80, "d991cf937ce259cb4f1930b0ad8dd90913eaa8fc391abf6f6b3b68a95631cc352fe3c5e61b990867e31101d87928de59e4de5a2e9d04463a47c96a64b4b02c84"},
    {111, "f46e9452e19f9c3d538df188f434b9d03e122534b04a52f70a70f679ca5af3d7a47adf7f236fd96d72f57623d091497aadaf19ebc1e6883449920d0745443dde"},
    {112, "55aceebe0fdab2977364348a7627970d780ed5961d4f2e9cb00d56702f8b874c842a548b91b5cf4f066970e2250c51f5f577b5ae265eacabd3af9ed9606c7832"},
    {127, "b9aa476ad7e16f299c1cb78e769633b81e13675b0f9c23fbd801e158caaff5e45e9485da044c5b97182b43d401fe290cd5e4b9051fe91ec26d1c4e1105a38e5d"},
    {128, "7e695c93bd0405b847745082162da8853556a635a82f401b1aef140528d02f6036fc3653b6c19284a59a4821bbd16632cd1847c92238dcbf6cd2a0a510668722"},
    {129, "786a0f83d6d1bbf0d3ba8a9deeba208a1f8c276737c203ca0877b72f4bc20be77ae7803a326e3da91fa476cc99290154dd76ec84391ffa0da49cfcdf4dccb96f"},
    {200, "082cef1c709b7fa9aeffa19cce8efd59afe02d2496c3581d9d00a26c06fa57a634937c2add5497aa4aba4cd5ee28db54e1edee4b5a2e2b05acebb50064745855"},
    {255, "9202c87d231bdda09f69a4400fda3eea3efe01f1e59bf15ae54f05f05d518cca8135caee357d356aa5a63c0cc06e2ae73ab05d42a146bf521328a268d04191bb"},
};

// 96 hex digits for each digest, the 48 bytes given with this table in KnownAnswersOtherSizes.
const std::vector<CKatEntry> CUBEHASH384_KATS = {
    {0, "98ae93ebf4e58958497f610a22c8cf60f2292319283ca6459daed1707be06e7591c5f2d84bd3339e66c770e485bfa1fb"},
    {1, "5bfc77c26d6beb90b40a48c9a9eb7652916a8edb68ac368ff3e8c8b7f5ad7ba8fe15ca3874c4986ca8702c4affe5b18e"},
    {3, "886fdf35651034cc0c669f45e29b806251b09ac80db2f24cd104f6edbc41e8e074bf66df783b98908b285c2706c8d396"},
    {32, "6a0ae68f73e7d3c6430ee26f2fa13ddce2f6a17c68f8037ba3fea0356f1001be135346d6af3745b91de069912bd2c34a"},
    {63, "9e3d6606117ed5f8c9320f250c9bbcc67963bdf3d8d0296d66e4720b83a550e65c189bc8b5cd8060ecda548a96973745"},
    {64, "956177309941025d73d917f1fa569cbe756adf8ae483f038370a333e1f6d6613ecbbc7026ed6751445c33b7cc7964d50"},
    {65, "a707eb2a8102271bcfa37989ad74509116eb9ad254a79f73cc806fbef9b5aa471ba229e87d89f01e33a52da1114ae520"},
    {80, "8e2043f69e4b0737b3cdf680aa1b70db2d5d0ef4541f577b32a06c770ad2b7ddc6df403b130ab754c3a9a9bfd69eeaac"},
    {128, "74e61239d4f5fc0e716decf0b6df7fd78feac2555711f17647dc8193fb2332d293a1249d8573985d4f612be3a3595932"},
    {255, "fd63f58eb45a1704ad2de480a85b7f8e732f10fe31446235094c926aa8208e33cbf7c0bbca9a34aa98299e19a8832648"},
};

const std::vector<CKatEntry> CUBEHASH256_KATS = {
    {0, "44c6de3ac6c73c391bf0906cb7482600ec06b216c7c54a2a8688a6a42676577d"},
    {1, "6c38422fb21d2c2c648b25add974f29208e02a08105b6de99d745aa79e2b8466"},
    {3, "10a357968ea2f1e0d64b6c4358880cfefdd97480b9bdc3491e6d6ee9cfea315e"},
    {32, "ec499d641966df1f8fdc79604593d736ab58ed14532ffa183fe4e6aea5efae6f"},
    {63, "5c48d6a7d8d86f7d574d0574b1b23cb1efc679fa9aa7fdda9e07ac33422c423d"},
    {64, "7bc71319ccad55e166104988765523eb6757791ea2d713d4d4920c4d10fdcc51"},
    {65, "150b7d2db51d96919ba8447b972670466dc8c959dd816b89c44601fc9d6d23a8"},
    {80, "a7133962a8175703909fb4411449048c18cca7650d8cfa8be48bb0b34a380b83"},
    {128, "c4dd4d63355db397439833994b51cf61401ec93200ee17c69ff10532239d4496"},
    {255, "2c5847c1e52e7300502637785aeed986a5048da73313f4c18a3b082eab3bef6b"},
};

const std::vector<CKatEntry> CUBEHASH224_KATS = {
    {0, "f9802aa6955f4b7cf3b0f5a378fa0c9f138e0809d250966879c873ab"},
    {1, "905de883a8e50854514e928cc0f9990aa051ae0afb32e5971a1c2945"},
    {3, "3e3bd18df0f02ef0198b311552f601b112634f368113ffda1934ad35"},
    {32, "a10da14fcb1647757e05822353ab5e1890feb6a086aa397ff5169669"},
    {63, "b4e33f3aab86c5d32ae4c1a6fb104afd57febd7c7ec80aba23922d8f"},
    {64, "06a2a08f2ca14ca233b98cb195c6fc284ce6ef026961ca2278178040"},
    {65, "5bf2318cb39024677cb51d6c79f7465585a0fa3ebaf98f1325597c0d"},
    {80, "1890dcfb22f9298bc42a30067fc776297cd6f81e81969817f4abc689"},
    {128, "2a88526a857b3d02cd68e28d3b787428e8f2b646bd661df5192d2606"},
    {255, "0d7fa1ab91bd96d6325bdc38decbb7dd24e11fdd67169db2b32593de"},
};

// One round as the design lists its ten steps, with the swaps done.
void PlainRound(uint32_t x[32])
{
    // The upper half takes in the lower half, modulo 2^32 by the wrap of uint32_t. The steps can't
    // be reordered: each works on what the step before it left in place.
    for (int i = 0; i < 16; i++)
        x[16 + i] += x[i];
    for (int i = 0; i < 16; i++)
        x[i] = RotateLeft32(x[i], 7);
    // Stops at 8 since each swap moves two words. Running to 16 would leave the array's lower half
    // or undo the swaps, depending on how the partner is written.
    for (int i = 0; i < 8; i++)
        std::swap(x[i], x[i + 8]);
    for (int i = 0; i < 16; i++)
        x[i] ^= x[16 + i];
    // These are the indices of the upper half whose bit of value 2 is clear, so each pair, such as
    // 16 and 18 or 17 and 19, is swapped once. Listing the partners as well would swap them back.
    for (int i : {16, 17, 20, 21, 24, 25, 28, 29})
        std::swap(x[i], x[i + 2]);
    // The second half of the round has the same shape as the first, but rotates by 11 and swaps at
    // other distances.
    for (int i = 0; i < 16; i++)
        x[16 + i] += x[i];
    for (int i = 0; i < 16; i++)
        x[i] = RotateLeft32(x[i], 11);
    // Here the lower-half indices with the bit of value 4 clear: 0 pairs with 4, and 11 with 15.
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11})
        std::swap(x[i], x[i + 4]);
    for (int i = 0; i < 16; i++)
        x[i] ^= x[16 + i];
    // Neighbours change places: 16 with 17, up to 30 with 31. The step of 2 keeps each pair from
    // being swapped twice.
    for (int i = 16; i < 32; i += 2)
        std::swap(x[i], x[i + 1]);
}

// The initial state of CubeHash16/32-h: the parameters, then 160 rounds.
void PlainInitialState(unsigned nOutBits, uint32_t x[32])
{
    // The caller's array is uninitialised, and the words that hold no parameter have to start at
    // zero.
    for (int i = 0; i < 32; i++)
        x[i] = 0;
    // The output size goes in as bytes, so 512 bits give 64. This word alone separates the
    // starting states of the four sizes.
    x[0] = nOutBits / 8;
    // The block size in bytes, the same 32 that PlainCubeHash pads to and steps by.
    x[1] = 32;
    // The rounds per block, the same 16 that PlainCubeHash runs after taking in a block.
    x[2] = 16;
    for (int r = 0; r < 160; r++)
        PlainRound(x);
}

// Takes msg by value because it pads it in place; the caller uses the same message again for the
// next bit count.
std::vector<unsigned char> PlainCubeHash(unsigned nOutBits, std::vector<unsigned char> msg, unsigned chExtra,
                                         unsigned nBits)
{
    uint32_t x[32];
    PlainInitialState(nOutBits, x);
    // Added for every message, so one that already fills its blocks gets another: 32 bytes become
    // 33 and then 64. With 31 bytes the pad byte completes the block and no zeros follow.
    msg.push_back(FirstPadByte(chExtra, nBits));
    while (msg.size() % 32)
        msg.push_back(0);
    for (size_t b = 0; b < msg.size(); b += 32) {
        // A block touches only the first 8 of the 32 words, read as little-endian; the rounds
        // below spread it over the rest before the next block comes in.
        for (int i = 0; i < 8; i++)
            x[i] ^= DecodeLe32(&msg[b + 4 * i]);
        for (int r = 0; r < 16; r++)
            PlainRound(x);
    }
    // Marks the end of the message. It must come after the last block's 16 rounds and before the
    // 160 closing rounds, or the digest changes.
    x[31] ^= 1;
    for (int r = 0; r < 160; r++)
        PlainRound(x);
    std::vector<unsigned char> out(nOutBits / 8);
    // Only the front of the state is given out. 224 bits are 28 bytes, so x[0] to x[6]; the output
    // size has to be a multiple of 32 bits, because whole words are written.
    for (size_t i = 0; i < out.size(); i += 4)
        EncodeLe32(&out[i], x[i / 4]);
    return out;
}

// One output size with its functions. All sizes share CubeHashContext, so plain function pointers
// are enough for a test to loop over them.
struct CCubeHashMember {
    // In bits; the tests divide by 8 for the digest length in bytes.
    unsigned nOutBits;
    void (*init)(CubeHashContext&);
    void (*update)(CubeHashContext&, const void*, size_t);
    void (*finishBits)(CubeHashContext&, unsigned, unsigned, void*);
};

// The number in a row must belong to its functions, as the reference builds its starting state and
// output length from that number alone.
const CCubeHashMember CUBEHASH_MEMBERS[] = {
    {224, CubeHash224Init, CubeHash224Update, CubeHash224FinishBits},
    {256, CubeHash256Init, CubeHash256Update, CubeHash256FinishBits},
    {384, CubeHash384Init, CubeHash384Update, CubeHash384FinishBits},
    {512, CubeHash512Init, CubeHash512Update, CubeHash512FinishBits},
};

}  // namespace

TEST(CubeHashTests, KnownAnswers512)
{
    // The lambda needs no capture, because the table has static storage; the whole table is run
    // again on each path.
    ForEachVectorPath([] {
        CheckShortMsgKats<CubeHashContext>(CubeHash512Init, CubeHash512Update, CubeHash512Finish, 64,
                                           CUBEHASH512_KATS);
    });
}

TEST(CubeHashTests, KnownAnswersOtherSizes)
{
    ForEachVectorPath([] {
        CheckShortMsgKats<CubeHashContext>(CubeHash384Init, CubeHash384Update, CubeHash384Finish, 48,
                                           CUBEHASH384_KATS);
        CheckShortMsgKats<CubeHashContext>(CubeHash256Init, CubeHash256Update, CubeHash256Finish, 32,
                                           CUBEHASH256_KATS);
        CheckShortMsgKats<CubeHashContext>(CubeHash224Init, CubeHash224Update, CubeHash224Finish, 28,
                                           CUBEHASH224_KATS);
    });
}

TEST(CubeHashTests, InitialStatesFollowTheirRule)
{
    for (const CCubeHashMember& member : CUBEHASH_MEMBERS) {
        uint32_t x[32];
        PlainInitialState(member.nOutBits, x);
        CubeHashContext ctx;
        member.init(ctx);
        // Copied into vectors so that the contents are compared; comparing the arrays themselves
        // would compare addresses. All 32 words must match, in the plain order of the design.
        EXPECT_EQ(std::vector<uint32_t>(x, x + 32), std::vector<uint32_t>(ctx.x, ctx.x + 32)) << member.nOutBits;
        // No bytes may be waiting in the buffer before the first update.
        EXPECT_EQ(ctx.nFill, 0u);
    }
}

// The rounds on relabelled words agree with the plain rounds at every length
// from 0 to 200 bytes with 0 to 7 extra bits, in every output size, on each
// code path.
TEST(CubeHashTests, AgreesWithThePlainRounds)
{
    std::vector<unsigned char> data(200);
    // 71 is odd, so the 200 bytes all differ and a byte read from the wrong place is noticed. They
    // span six whole blocks and 8 bytes more.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<unsigned char>(i * 71 + 5);
    ForEachVectorPath([&] {
        for (const CCubeHashMember& member : CUBEHASH_MEMBERS) {
            // 201 lengths with 8 bit counts and 4 sizes make 6432 comparisons on each path.
            for (size_t nLen = 0; nLen <= data.size(); nLen++) {
                std::vector<unsigned char> msg(data.begin(), data.begin() + nLen);
                for (unsigned nBits = 0; nBits < 8; nBits++) {
                    const unsigned chExtra = 0x93;
                    // Large enough for 512 bits; smaller sizes leave the rest unset, so the
                    // comparison stops at nOutBits / 8.
                    unsigned char digest[64];
                    CubeHashContext ctx;
                    member.init(ctx);
                    member.update(ctx, msg.data(), nLen);
                    member.finishBits(ctx, chExtra, nBits, digest);
                    EXPECT_EQ(std::vector<unsigned char>(digest, digest + member.nOutBits / 8),
                              PlainCubeHash(member.nOutBits, msg, chExtra, nBits))
                        << member.nOutBits << " bits out, " << nLen << " bytes and " << nBits << " bits in";
                }
            }
        }
    });
}
