/*
 * Checks the SIMD hash functions against known digests and checks that their built-in initial
 * values can be recomputed. Both kinds of check run inside ForEachVectorPath, which calls the test
 * body for the plain code and again for each wider vector level the processor supports, then
 * switches back to the highest supported level. The 384 and 512-bit functions share SimdBigContext
 * and the 224 and 256-bit ones share SimdSmallContext, so the checks are grouped by context. The
 * initial-value test goes below the init, update and finish calls: it fills a context by hand and
 * calls the compression directly.
 */
#include "hashes/simd.h"

#include "test/hashes/shortmsgkat.h"
#include "test/hashes/vectorpaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Published known-answer tests of SIMD version 1.1.
const std::vector<CKatEntry> SIMD512_KATS = {
    {0, "51a5af7e243cd9a5989f7792c880c4c3168c3d60c4518725fe5757d1f7a69c6366977eaba7905ce2da5d7cfd07773725f0935b55f3efb954996689a49b6d29e0"},
    {1, "6fd2d5e6104bd3966283321234cd40f4ed380cb53a03911b610746466c10a93e41c9b745c79dfde3275980fe82fc8372efc406a9b0bdc8c63a375954e63436e2"},
    {2, "6dae77bb11d866244840b90196d8268d7b4564593fcaf1ce925e672eb878f8c0ac4fdbe547c4524275a5c982a483c97d4d92ef975447f454c2049139c71bd13c"},
    {3, "a15ef9ab0143bf37807c1d5f654106fe1e877adf94aed7e1746f452374359e904f3f996812e6ab16ffcc7c358357dc4e97fbaaaaefdeb02b8e12d59c88be44bd"},
    {31, "83fe9ccf157b014a33a3b3b7bd92e3852903f3b2cfa5d333aef7773baacae15ee462d0449748b60f297142ba50a1d2872419fb2d243195c49783c9be721ddddb"},
    {32, "7377ce2d64c09673931abf6eef15c61b4fcd860acace072f77fe0fe0f5942e5a87eea324105958f0762c597b4747bdafaec52dfabad669cb2ff4f097722e119e"},
    {33, "742f5bb38e9c0c6cd85f53371992c733405b4df4ea56e865f6b3c0be6bd25beff201059e1ae40de7ddb3522f5e48174565792db5ac0294d522def7e310e89a47"},
    {63, "90ef3bcece1726088d0521ec848a9cb75d7a6e5013dc7d8dabe6be1c37f50fd080cc19c552f82e38b3880db8bdd96ab6e946247bf7ae171de353020ac73d467d"},
    {64, "f1c23c1573c37f1491606318203057fea497cc96edd0b307365e76f4f80624dc618c1726b37896f79a19ee48801dfe17cbce495c77c2b4ea5d9baee6b3c3f19e"},
    {65, "3f70591d6934723a6d997462b9523515cd8a6fe27c07e3c44fe014c58980ff90e439c46260ed34183e29e6b913b524dd93086e44a82d7063f0ef243f5a3c7235"},
    {80, "c51e398199bb616416c123694386c896d34bda64d63adfc41fb469865ec2727580671311d780613b8f36290cca8d87ec339f090aebf376af3fc2d6f6cdc88305"},
    {111, "a91b39d8d765ca803db306a7cddcfa290c8cbc012d971a185c817fab5adf1add23e5a949ac22dd1885ac3bee5302b6507b7a5910fff5f859c92027f8d3e489f4"},
    {112, "50cba77a8e5e8857633a34af67eac9abfc6005e619deab916fe38ff0d454288ca9b61ae00cba786f710ba7d961c5dd5587fb904a4b1fee17aa33cc0b9496ed25"},
    {127, "9e3d4e077146316aa59afe04f35a2438d0effda3ff015ef3c64c1620af9b8f0c5174689424d178cfe646a2ca33b1c889e0e97a6c040708390da3cc4bef9b7fe1"},
    {128, "71dde0f958761d254257b2c1517f5f57c12d78a5f62b830124d99241eb536c7d9a1421d226b92522b287566f26b28670da96cdce7d5179d9ad3c470d98dfad5e"},
    {129, "46499ad2a5cba333b788c26c514c2a73b45469ea3a59dee7225ec48eef5cdb7513f451139fe0555a6c26a8ce66abe27896b37bdc4d5d6b80f06a046d14fb8152"},
    {200, "98190338466352f5065473580d613aee82cb3aa2347267c3567138747c2efacacee6447937e183603b44b5cc7e3a86980f03e6ee5f51ce576e3c7d4260fee18c"},
    {255, "8532f096207980408feba3b0fe457f305d57975b2d2b8950b30baaff88fb3c315eb533eb9aa351fa5d4dbaba9136d31dcb71f3d0f2bad1484ea0ca2e15706e2d"},
};

// The digests are 96 hex digits long, two for each of the 48 bytes that the test passes as the
// digest size.
const std::vector<CKatEntry> SIMD384_KATS = {
    {0, "5fdd62778fc213221890ad3bac742a4af107ce2692d6112e795b54b25dcd5e0f4bf3ef1b770ab34b38f074a5e0ecfcb5"},
    {1, "33154248a9e2bda03d5e3704ef2871c33365d4ba176bc02ff71e00a28c4630f3b8b74239a480a743867f4e984b7b842f"},
    {3, "d0e2373343277839b89df8dbd79a6a7d0a8a8026fb2d7b2f02300a8785ccaec567612a56e4ddd16bea238c6ed4832aeb"},
    {32, "0f561cc2c0f2abed11f4e25d8759522301d7d9b1eebe85e0af19b0f0d2006ca698e3a0f644716fa6ce2f54d3ee63f088"},
    {63, "14ff05b29c070ce9ca66f9a94d6002cf4d730519998531d9b8ff67caa9ef6e94634d29aa0781573969a95b327e02e3fd"},
    {64, "9568ee8e14bd0df84b3dd5751c4f83ee2667c388ca1133160fba04b1947be39565fb9a5f406e01b3745b66d1a7e58742"},
    {65, "af2e5d047b83aa659b1836bbd8f0ad47ccf00d423b78efaee6f8f2659b802bf26c33500790511df4397eec1221852225"},
    {80, "a20d2a02656356c19a2499dda76ddc324684abfc4973f15c0880731295e2d2bf7a085249bcce4762ed599a3f98051e80"},
    {128, "816ad729728d5c8c4e2c327d70a846d5c579ff674c311be72305bd9505dd3c518024959cf3d24326bd1a84ead29fa7d4"},
    {255, "dc49fb549c9182fcd139853ac8aa9e11e8a3d1f03419110e0021c56f5779b10faf6fd53e0db337a64ea972441a53365f"},
};

// These rows have 64 hex digits for 32 bytes. The smaller SIMD functions work on 64-byte blocks,
// so lengths 63, 64 and 65 fall just before, on and just after a block edge.
const std::vector<CKatEntry> SIMD256_KATS = {
    {0, "8029e81e7320e13ed9001dc3d8021fec695b7a25cd43ad805260181c35fcaea8"},
    {1, "4acb11b332c3cb462b60ebbb0dec32ef7a2a3470af49ec5c10aa52a484a640d4"},
    {3, "42a770e206a956289532677562fac28d19249b9fae54d4e595494a2e4e15aec4"},
    {32, "2aed9f2fc47e087c8e84ebf5c0e901cee4a3fd4736632f88cd4d2b9e364ee13e"},
    {63, "34177cea433844ee8784589218109eef3335f10098b8754566bc21520641d510"},
    {64, "baeefb38adf9cbebe4fba6a3bacc4350bbd4741d0186492c83728f06eb912341"},
    {65, "6ac9d6cc099904e5b37621147692f9f2f5127c5a5665ad1b23a3e4e0280bdcde"},
    {80, "9497324eb9bb8868eb4e574c0bcc81934e7b411ee2d3f62fd11626c17d218fab"},
    {128, "11469a5cd8ece2ed101a655293a07bcf6212366a2f22073375e4005acca401a4"},
    {255, "4300bfc479f0ec8fcbe1b2acf01b6cc6cd8f35658ba1233d139506341d6207ce"},
};

// These rows have 56 hex digits for 28 bytes. SIMD-224 starts from its own initial value, so its
// digests are not SIMD-256 digests cut short and need a table of their own.
const std::vector<CKatEntry> SIMD224_KATS = {
    {0, "43e1d53656d7b85d10d5499e28afdef90bb497730d2853c8609b534b"},
    {1, "1f32c0acdce1581c02c93aafac852bba621544aaf9a9259cce7fa169"},
    {3, "962e228a4f942e51c2451198bbce4127b571d3811b6d564efd1f9625"},
    {32, "307787a5e8fc8e0dc2a52f461ff21bf123312ac058cce13255a48e25"},
    {63, "43fb1d2567600cdbaa6d4f13ecaeba1a4d09fcbe0db33f62ae6ec1fd"},
    {64, "9a14c9f31c1ed0ca4eca10dc01137e69934049b98b6908bf44703972"},
    {65, "d8f90e1dabb197e9ae570a60d9e8988c984a3024a8249c07bc49d616"},
    {80, "505f322371a05eabec57b089a2b2787c4a34484ecbb1156e3f2919dc"},
    {128, "3c8e9ed7cf0adf97fb5ea40b32f1b2f4f84a971f1b03f38803006901"},
    {255, "73e9908a650e871ea29b3011097a92d8c438c3b5eed1850b6f6cccd1"},
};

}  // namespace

// The vector levels must all give the same digests. When one fails, the trace set by
// ForEachVectorPath names the level in the failure message.
TEST(SimdTests, KnownAnswers512)
{
    ForEachVectorPath([] {
        // The context type is named explicitly and must be the one these three functions take. The
        // 64 is the digest size in bytes, half the 128 hex digits of a row.
        CheckShortMsgKats<SimdBigContext>(Simd512Init, Simd512Update, Simd512Finish, 64, SIMD512_KATS);
    });
}

TEST(SimdTests, KnownAnswersOtherSizes)
{
    ForEachVectorPath([] {
        CheckShortMsgKats<SimdBigContext>(Simd384Init, Simd384Update, Simd384Finish, 48, SIMD384_KATS);
        // The context type changes here together with the functions; the big and small contexts
        // are separate types and can't be swapped.
        CheckShortMsgKats<SimdSmallContext>(Simd256Init, Simd256Update, Simd256Finish, 32, SIMD256_KATS);
        CheckShortMsgKats<SimdSmallContext>(Simd224Init, Simd224Update, Simd224Finish, 28, SIMD224_KATS);
    });
}

// Each initial value is the compression, final flag clear, of the block that
// holds the function's name and version followed by zero bytes into an
// all-zero chaining value; with the final flag set it comes out otherwise.
TEST(SimdTests, InitialValuesFollowTheirRule)
{
    ForEachVectorPath([] {
        // Since iv is a plain pointer, the length of the array behind it is lost. The comparisons
        // below therefore take their size from ctx.h.
        const struct {
            const char* pszName;
            const uint32_t* iv;
        } big[] = {{"SIMD-384 v1.1", SIMD384_IV}, {"SIMD-512 v1.1", SIMD512_IV}},
          small[] = {{"SIMD-224 v1.1", SIMD224_IV}, {"SIMD-256 v1.1", SIMD256_IV}};
        // With fFinal false the memory must match, so the expectation reads true == true; with
        // fFinal true it must differ, so it reads false == false. The second pass shows that the
        // flag changes the result of the compression.
        for (bool fFinal : {false, true}) {
            for (const auto& size : big) {
                // The empty braces zero the whole context, which supplies both the all-zero
                // chaining value and the zero bytes after the name. A new context is needed on
                // each pass because the compression leaves its result in ctx.h.
                SimdBigContext ctx = {};
                // For "SIMD-384 v1.1" this copies 13 bytes, and the rest of the block stays zero.
                memcpy(ctx.buf, size.pszName, strlen(size.pszName));
                SimdBigCompress(ctx, fFinal);
                EXPECT_EQ(memcmp(ctx.h, size.iv, sizeof(ctx.h)) == 0, !fFinal) << size.pszName;
            }
            for (const auto& size : small) {
                // The same steps as for the big sizes, in a loop of their own because the context
                // type and the compression function differ.
                SimdSmallContext ctx = {};
                memcpy(ctx.buf, size.pszName, strlen(size.pszName));
                SimdSmallCompress(ctx, fFinal);
                // The comparison with !fFinal covers both passes in one line, and the name printed
                // on failure tells which size broke.
                EXPECT_EQ(memcmp(ctx.h, size.iv, sizeof(ctx.h)) == 0, !fFinal) << size.pszName;
            }
        }
    });
}
