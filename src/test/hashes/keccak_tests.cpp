/*
 * Tests the Keccak module in three ways: against published digests, against itself with the core
 * switched in mid-message, and against an independent implementation run under Node. Messages go
 * through the Init, Update and Finish of one output size, and digests are compared as hex text.
 * The choice of core is a setting outside the context, made by UseKeccakCore or ForEachKeccakCore,
 * so it outlasts a test body and is put back to the 64-bit lanes and the best supported vector
 * code afterwards. The published tables take their messages from ShortMsgKatMessage by length
 * alone.
 */
#include "hashes/keccak.h"

#include "test/hashes/keccakcores.h"
#include "test/hashes/shortmsgkat.h"
#include "test/xcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Published known-answer tests of the final-round Keccak submission (padding
// byte 0x01), which differ from those of SHA3.
static const std::vector<CKatEntry> keccak512Kats = {
    {0, "0eab42de4c3ceb9235fc91acffe746b29c29a8c366b7c60e4e67c466f36a4304c00fa9caf9d87976ba469bcbe06713b435f091ef2769fb160cdab33d3670680e"},
    {1, "8630c13cbd066ea74bbe7fe468fec1dee10edc1254fb4c1b7c5fd69b646e44160b8ce01d05a0908ca790dfb080f4b513bc3b6225ece7a810371441a5ac666eb9"},
    {2, "551da6236f8b96fce9f97f1190e901324f0b45e06dbbb5cdb8355d6ed1dc34b3f0eae7dcb68622ff232fa3cece0d4616cdeb3931f93803662a28df1cd535b731"},
    {3, "eb7f2a98e00af37d964f7d8c44c1fb6e114d8ee21a7b976ae736539efdc1e3fe43becef5015171e6da30168cae99a82c53fa99042774ef982c01626a540f08c0"},
    {31, "9d8098d8d6edbbaa2bcfc6fb2f89c3eac67fec25cdfe75aa7bd570a648e8c8945ff2ec280f6dcf73386109155c5bbc444c707bb42eab873f5f7476657b1bc1a8"},
    {32, "1eafedce7292ba73b80ae6151745f43ac95bfc9f31694d422473abca2e69d695cb6544db65506078cb20dbe0762f84aa6afd14a60ab597955be73f3f5c50f7a8"},
    {33, "9a7688e31aaf40c15575fc58c6b39267aad3722e696e518a9945cf7f7c0fea84cb3cb2e9f0384a6b5dc671ade7fb4d2b27011173f3eeeaf17cb451cf26542031"},
    {63, "ef8aaf08159bbcb88efac49a33a5248b7ed0544960d8dd54d748a91c0d84c69f308bb54cb5ec97d3f81cdf76e68e0320815b93f2a00942f2168cbc18e8377708"},
    {64, "c0a4d8dca967772dbf6e5508c913e7beba1b749a2b1ac963d0676e6f1dcd4ebaa3f909ef87dd849882dc8253347a5f6520b5b9f510973f443976455f923cfcb9"},
    {65, "cf03c946eb7022f60fb5439462ac22684e47eaacbffe19b797760b4a24a5238be9d90e17d40ea6fe7b2885cef7dfb8bb489401caa94f2dd6e04592e33e76b9d1"},
    {80, "5fbe194557b0426f96ba60712176df073eafe04f2a50515455412ea3d80c116758ad952598f48031612181d82a16efe4668ffb3bcce9563a772fe416ff6db3b3"},
    {111, "edcb59984267bb00402a78f2ca345ef2494956172e10927ee63aff23d0c834bca50c47cdbffd8995036307e9ed4b143e853450367d0e14afc8490073653cd850"},
    {112, "d0b453fbe709c69125dc8fe9e8ae9245211612970373b454f8656a755e8435b321dd3a980fa28719641747e254dc42c9bf012b4d6dbd7ed13020a83b44c504aa"},
    {127, "11e0e521b55f02befc7207c06444fcc0c16dcf6f34962921b709a322f35e2193477b0dfa21f213f209705ff3958531a75d94346075feb29a288b62e2315ae270"},
    {128, "aebba57c8ed5af6ec93f4aa45772ff5167b7ea88dfa71364f37d8fc5fdb7dc3b2c8331a08023f21d110b7d821e2dc7e860826235e7e6291912ac521384747354"},
    {129, "2df1e09540b53a17222dab66275cebeceb1f8a5db26b0c41f955fa0549f3367e82299e0cd673958af7dfa04d741aa63ba2c1ad351764dc9228d215f22c24ca58"},
    {200, "2a11cb6921ea662a39ddee7982e3cf5b317195661d5505ad04d11ee23e178ed65f3e06a7f096f4eaf1ff6a09239cf5a0a39dc9f4c92af63fdf7211e1cf467653"},
    {255, "81950e7096d31d4f22e3db71cac725bf59e81af54c7ca9e6aeee71c010fc5467466312a01aa5c137cfb140646941556796f612c9351268737c7e9a2b9631d1fa"},
};

// Each length here must be one that ShortMsgKatMessage knows, and the empty message must come
// first, since CheckShortMsgKats compares a repeated finish with entry 0. Keccak-224 absorbs 144
// bytes per block, so only the 255-byte entry (144 + 111) fills a block before the finish.
static const std::vector<CKatEntry> keccak224Kats = {
    {0, "f71837502ba8e10837bdd8d365adb85591895602fc552b48b7390abd"},
    {1, "a9cab59eb40a10b246290f2d6086e32e3689faf1d26b470c899f2802"},
    {3, "6f9d2898efd096baaaaab2e97482ddb6389b8e6caa964b7a0e347e13"},
    {32, "a27a051a36a1501974ad8e9873e9df231aa9ad90ec1d7a8bbf8f639a"},
    {63, "294a1e5a0629a2736f188691a35fe1abb55472785daff6cd88c6d537"},
    {64, "c533dcf88cd1a5dff22b914d3875bd57fc17b2e1f474ae360c3877d2"},
    {65, "c9b7ad7a32b70dfb5a8a2ff9d98b300e484b996ed752a732d84db6f7"},
    {80, "7dac046254808464024617d63a038267fe2ca65052bdeb569a0a9c15"},
    {128, "af3e0cc6e64501f10fd39722e852355fd6d80d32190631e2f06c22ad"},
    {255, "5af56987ea9cf11fcd0eac5ebc14b037365e9b1123e31cb2dfc7929a"},
};

// The block is 136 bytes at this size: the 128-byte message stops 8 bytes short of it, and 255
// bytes make one full block and 119 bytes left for the finish.
static const std::vector<CKatEntry> keccak256Kats = {
    {0, "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"},
    {1, "eead6dbfc7340a56caedc044696a168870549a6a7f6f56961e84a54bd9970b8a"},
    {3, "627d7bc1491b2ab127282827b8de2d276b13d7d70fb4c5957fdf20655bc7ac30"},
    {32, "24dd2ee02482144f539f810d2caa8a7b75d0fa33657e47932122d273c3f6f6d1"},
    {63, "24ab37a93674ccb1ceec9e5681efc8bdf9fcc7721cf1cac175e0b20e461575b8"},
    {64, "574271cd13959e8ddeae5bfbdb02a3fdf54f2babfd0cbeb893082a974957d0c1"},
    {65, "1947e901fa59ea789845775f2a4db9b4848f8a776073d53d84cbd5d927a96bff"},
    {80, "9e3d4bcf580eece39bcf13e5716e5bb8f5e8c3fc3723f66246f836d8db1238f1"},
    {128, "d82e257d000dc9fa279a00e2961e3286d2fe1c02ef59833ab8a6a7101bc25054"},
    {255, "348fb774adc970a16b1105669442625e6adaa8257a89effdb5a802f161b862ea"},
};

// With a 104-byte block, the 128-byte entry already spills into a second block (104 + 24), and the
// 255-byte one fills two and leaves 47 bytes.
static const std::vector<CKatEntry> keccak384Kats = {
    {0, "2c23146a63a29acf99e73b88f8c24eaa7dc60aa771780ccc006afbfa8fe2479b2dd2b21362337441ac12b515911957ff"},
    {1, "1b84e62a46e5a201861754af5dc95c4a1a69caf4a796ae405680161e29572641f5fa1e8641d7958336ee7b11c58f73e9"},
    {3, "b0665c345f45e6de145b0190335ef5d5aa59e0b49fc1425d5eae7355ea442284cb8a2152d565ebdf2810eccab15af04f"},
    {32, "64d11adc77af5c568f37e44efac5fd03c460391aa833abec4e464237a8937eedd23ec513dd2a71d0329beaa8bef395c9"},
    {63, "81edf06e9b64f3016b1547535aba4db08760fd23e9580163192f663ff62106001006a1393cf20de4656dbcb029fb6314"},
    {64, "14aa679b0c11f9c363f549330261b45e1e90ce31f4a1b0ce5cb9eb81bd6079a3742d8602356c50985d0d3e540fdfdcfb"},
    {65, "e430ce80bcc61d87fde0a278cff54d730c03a03377f4ac10b93ed59c5880117acb20f1705aefd29be033d2f202594655"},
    {80, "2990d7ea068a0307047b151d5dd6b1b2358a9ec8ad9b6b826cf1bef399d488bd68d77df8be99f7df7af14ae0ce636379"},
    {128, "3adeb7eeecf9069f143a10151fd4506aeef3a0ef94ca65d4448acf1e892b8ebb0887631804dd64e153ad41fae0127a85"},
    {255, "6bff1c8405a3fe594e360e3bccea1ebcd509310dc79b9e45c263783d7a5dd662c6789b18bd567dbdda1554f5bee6a860"},
};

TEST(Keccak, KnownAnswers512)
{
    ForEachKeccakCore([] {
        // The context type is spelled out because it appears in no parameter and cannot be
        // deduced. The 64 is the digest length in bytes, not bits.
        CheckShortMsgKats<KeccakContext>(Keccak512Init, Keccak512Update, Keccak512Finish, 64, keccak512Kats);
    });
}

TEST(Keccak, KnownAnswersOtherSizes)
{
    // A fatal assertion inside CheckShortMsgKats returns only from that call, so the sizes after
    // it are still checked on the same core.
    ForEachKeccakCore([] {
        CheckShortMsgKats<KeccakContext>(Keccak224Init, Keccak224Update, Keccak224Finish, 28, keccak224Kats);
        CheckShortMsgKats<KeccakContext>(Keccak256Init, Keccak256Update, Keccak256Finish, 32, keccak256Kats);
        CheckShortMsgKats<KeccakContext>(Keccak384Init, Keccak384Update, Keccak384Finish, 48, keccak384Kats);
    });
}

// The cores keep the one stored form, so the core may change between any
// two calls on a context: a message absorbed by some cores and finished by
// another, in every order, gives the digest of any one.
TEST(Keccak, CoresShareTheStoredState)
{
    std::vector<unsigned char> msg(300);
    // The factor 89 is odd, so the bytes run through all 256 values before repeating, and a block
    // absorbed twice, dropped or swapped with another does not go unnoticed as it could with
    // constant data.
    for (size_t i = 0; i < msg.size(); ++i)
        msg[i] = static_cast<unsigned char>(i * 89 + 3);
    // Cores 0 and 1 need no processor support, so the patterns are counted in base 2 or base 3: 16
    // or 81 of them per length.
    const int nCores = KeccakCoreSupported(2) ? 3 : 2;
    // Chosen around the 72-byte block of Keccak-512: nothing, part of a block, one byte short of a
    // block, exactly one and two blocks, then 217 = 3 * 72 + 1 and 300 = 4 * 72 + 12.
    for (size_t nLen : {0, 64, 71, 72, 144, 217, 300}) {
        unsigned char expected[64], digest[64];
        KeccakContext ctx;
        // The reference digest comes from the interleaved core alone, in a single update, so a
        // mismatch below is due to the split or to the change of core.
        UseKeccakCore(0);
        Keccak512Init(ctx);
        Keccak512Update(ctx, msg.data(), nLen);
        Keccak512Finish(ctx, expected);
        // Updates of 73 bytes, each of which absorbs a block: digit k % 3 of
        // the pattern (base nCores) picks the core of update k, digit 3 that
        // of the finish.
        for (int nPattern = 0; nPattern < nCores * nCores * nCores * nCores; ++nPattern) {
            // With three cores, pattern 47 gives the digits 2, 0, 2, 1: 47 % 3 = 2, 15 % 3 = 0, 5
            // % 3 = 2 and 5 / 3 = 1. Updates 0 to 2 then use cores 2, 0 and 2, and the finish uses
            // core 1.
            int nDigits[4] = {nPattern % nCores, nPattern / nCores % nCores, nPattern / nCores / nCores % nCores,
                              nPattern / nCores / nCores / nCores};
            // This runs on whichever core the previous finish left selected, so the initial state
            // too has to be independent of the core.
            Keccak512Init(ctx);
            // A length of 300 gives updates of 73, 73, 73, 73 and 8 bytes, the fourth and fifth
            // reusing digits 0 and 1. A length of 0 gives no update at all, so only the finish
            // digit matters there.
            for (size_t k = 0; 73 * k < nLen; ++k) {
                UseKeccakCore(nDigits[k % 3]);
                Keccak512Update(ctx, msg.data() + 73 * k, std::min<size_t>(73, nLen - 73 * k));
            }
            UseKeccakCore(nDigits[3]);
            Keccak512Finish(ctx, digest);
            EXPECT_EQ(BytesToHex(digest, digest + 64), BytesToHex(expected, expected + 64))
                << nLen << " bytes, pattern " << nPattern;
        }
    }
    EnableKeccakLanes64(true);
    UseVectorCode(SupportedVectorCode());
}

// Against an independent implementation (@noble/hashes, test-only) at every
// length from 0 to 300 bytes: every fill position of every rate, and both the
// one-block and the two-block finish, on each core.
TEST(Keccak, MatchesAnIndependentImplementationAtEveryLength)
{
    XCHECK_REQUIRE_NODE();
    // Plain function pointers fit all four sizes because they share KeccakContext and the same
    // signatures.
    struct {
        unsigned nSize;
        void (*init)(KeccakContext&);
        void (*update)(KeccakContext&, const void*, size_t);
        void (*finish)(KeccakContext&, void*);
    } const members[] = {
        {224, Keccak224Init, Keccak224Update, Keccak224Finish},
        {256, Keccak256Init, Keccak256Update, Keccak256Finish},
        {384, Keccak384Init, Keccak384Update, Keccak384Finish},
        {512, Keccak512Init, Keccak512Update, Keccak512Finish},
    };
    // Requests are stored size by size and, within a size, by rising length. The module's own
    // digests go into vExpected in the same order, one per core that ran, and the comparison at
    // the end relies on that layout.
    std::vector<std::string> vRequests, vExpected;
    for (const auto& m : members)
        for (size_t nLen = 0; nLen <= 300; ++nLen) {
            std::vector<unsigned char> msg(nLen);
            for (size_t i = 0; i < nLen; ++i)
                msg[i] = static_cast<unsigned char>(i * 37 + nLen);
            // A dash stands for the empty message, so a request always has two fields: "224 -" for
            // length 0, "224 01" for length 1.
            vRequests.push_back(std::to_string(m.nSize) + " " + (nLen ? BytesToHex(msg) : "-"));
            ForEachKeccakCore([&] {
                unsigned char digest[64];
                KeccakContext ctx;
                m.init(ctx);
                m.update(ctx, msg.data(), msg.size());
                m.finish(ctx, digest);
                // The buffer fits the largest digest; a smaller size writes and compares only its
                // own bytes, 28 for 224 bits.
                vExpected.push_back(BytesToHex(digest, digest + m.nSize / 8));
            });
        }
    std::vector<std::string> vAnswers;
    ASSERT_TRUE(xcheck::RunNode("keccak.mjs", vRequests, vAnswers));
    // Fatal, because the loop below indexes vAnswers by request number.
    ASSERT_EQ(vAnswers.size(), vRequests.size());
    ASSERT_EQ(vExpected.size() % vRequests.size(), 0u);
    // The number of cores that ran is recovered from the counts: 4 * 301 = 1204 requests with 3612
    // digests mean three cores. The remainder check above guards this division.
    const size_t nCores = vExpected.size() / vRequests.size();
    // Request i owns the digests from nCores * i onwards. In the failure text, i % 301 gives back
    // the length, as each size has 301 requests: i = 605 is Keccak-384 of 3 bytes. Only the last
    // core can be skipped, so nCore matches the number UseKeccakCore takes.
    for (size_t i = 0; i < vRequests.size(); ++i)
        for (size_t nCore = 0; nCore < nCores; ++nCore)
            EXPECT_EQ(vExpected[nCores * i + nCore], vAnswers[i])
                << "Keccak-" << vRequests[i].substr(0, vRequests[i].find(' ')) << " of " << i % 301 << " bytes, core "
                << nCore;
}
