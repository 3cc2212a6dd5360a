/*
 * Checks the four BMW digest sizes in two ways: against published digests, and against a plain
 * reference that pads the whole message up front. Both ways drive the hash through init, update
 * and a finish call on a context. The reference calls the same compression cores as the hash and
 * borrows the initial state that init leaves in a context. It therefore tests buffering, padding
 * and the choice of output words, while a wrong core or a wrong initial state is left for the
 * published digests to show.
 */
#include "hashes/bmw.h"

#include "hashes/hashcommon.h"
#include "test/hashes/shortmsgkat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Published known-answer tests of Blue Midnight Wish (the second-round tweak).
const std::vector<CKatEntry> BMW512_KATS = {
    {0, "6a725655c42bc8a2a20549dd5a233a6a2beb01616975851fd122504e604b46af7d96697d0b6333db1d1709d6df328d2a6c786551b0cce2255e8c7332b4819c0e"},
    {1, "0309cd7a44e6022671e84c43cdb92f613931d1c6b71467c039034b1263c2bf92203e27604bc53fcea9c2df3b10862c9b6fb6e8c617754ef49a2b80f51c74acd3"},
    {2, "1fd4ac6551d39ef27b5f1f886d7a3a72ec60e0ae2966649c3701952f29b2dbf858ab6e18101d038bbf019299c7fe5f62a4bc3973e089ef929aaf25b9a8bb7d39"},
    {3, "8987d458cf27d4c1b1ddd115fe5c15a67af431561812b1d2028c3af0a52fb8f7334205cbe003ceab1446261550870eea6921c2315d750f9c49ad7877590a9bde"},
    {31, "b3483c99d6b488dc2e34f5024bbee33b55d9a66b7efe39657748650ac4301ba6dc64a3e3e8c15945575da963d29399ba0b1ac3a6cecf549e132a5e2db3b5bbe7"},
    {32, "da79a14b066580178121d3f60e0d3370f667a297fd9c0435cf8c65d35bb3b4aa894af7946f65ccaa5f7d9fc199cbca9be3fbfa958c0dabc992a50db2236ed51c"},
    {33, "4a7873d42769da269b9869e0dfd5695ae343dbd69ff8a68d93542b5ebbe794806b2d84adc69deaa58f54008164fb3e2ab02577865fbdea88a8be7d23eaa9441c"},
    {63, "a94a8bbaaf30da2d1bc52efce0541b8bd109663ad73830261b6179ca31d08cc5abf512ce3de1118de1230b31afd5a01b5d6a49b370beee77a3988f9cbd32618c"},
    {64, "548d7a65d8beebe56c466da17f8dd80722a7a2a59352465a150f58c1cdc75e8049f5734ea16f32f5ce5b339cdfd99d930d20a6b8655b6f20de4e7e7438c405e8"},
    {65, "19152cbecbb159ed38d70436671a47cc9373ebc74ebb31fb22e36dd22e0da92115745ad7b1b0114596f940b6bc90c19edd53a9ad012bf1f5b6b419fc8a1a6597"},
    {80, "f69bd0f7b6aef0ba7fca622865756298b881a4e747090c77f48b5be74ba70db22bdfaa758ff43698ca821472a121d46b3cdcfc62d139243b757a9456660843b4"},
    {111, "ca5fa777561c6c13ecbcad526527343009bb1eb77b4bce263fc24e00a5a5fb9296d2ba13598a646bf936397e43a7bf9d303cae83e3654cc25f636f7fab03c2b1"},
    {112, "fbcae8c494c5fd0adb640ceb4a15bf634293ec37ccf119aff5bec95f55578ed90d26861a045e0f242302158d3eac801185498d6d8033662f2e0e6ba5b6f04ace"},
    {127, "b2dcddf444c51976f2d71d020bef76810c8ccae2b94c34178c600ccdd04b233ba2d27db4e8f07ee01d611e490564b6071858bc8b8f8d23bc6b8da746dad4a132"},
    {128, "447c299f7e5c90cee70a7577ec148fef194f40ba7c3c8cbc96ff81d14490a16e397ca01f3c0883e050f805239fbd4189122b45b1101ee1f303281d2ac1580e2c"},
    {129, "e21aeb7109ca41f1c41f4b66e80a6a4248aed43341f1effabb61341c3f0b6355efe3daa8d28d60f9bf851e6837625bf2ebfd8a68cdcb50718660d5ccbfd93910"},
    {200, "e4ece8fa8a82c0c44328a5b11c0c0eab3b165a919555b8ecd121a828b0892e1686ef62eaad10c87b41bccd85e60f37aeae96503fbce970d895e1e1e551ce1a85"},
    {255, "59d674c09e78b40fadd298ee83fb2cb4468ca96afaa75ce3f4b451c0d353c28a632a0de753800d49fdbd6ea190025c5340036910bdbacc91c2d988b6fb2f8789"},
};

// Each digest here has 96 hex digits, the 48 bytes that KnownAnswersOtherSizes passes together
// with this table; table and length have to change together.
const std::vector<CKatEntry> BMW384_KATS = {
    {0, "1db2643911391720e712a8c24457ee456fabfd555f479156e4b24278d6f6bcfb03fab1ec2a2626b79f2880216bc29b29"},
    {1, "45d80a7a71b2437242bf0f856a02d4520ffdc3a40c7494bfad67d696f4931a8664605a92b403511208d8fbe0bafde746"},
    {3, "cc0e007927bb15ed4394285367a5b20c121c3a3d542611c90d6f66cdae3fac843a8ac4194852297f73ba790d73324082"},
    {32, "01b1c39214ece79d75b4d53d25213efdb5f873cbaebefa60ad431e0c9f623f6bc128b63ddef000f08cd1cd9bcb3bb1c1"},
    {63, "262ec683b885bc065e61011cccada13f86e0993a509c95c44900bd18b53c6f518a1849b75ff47884c37703c6b2aadc7a"},
    {64, "e9d8e705e241d44026b62d4cfda2f5f26e89f14de79b3b323dbb407fd0f1368c8311563c647e8b8bbae0e0ae6859fc3a"},
    {65, "61809792e0b9c37dbe26e7869161ee2657a3c830cac2ed88959718d945e85ed4dfd1c0183ed28d06d1fcc13fd9239aec"},
    {80, "9c6e2fa747801e79ed67c954294f740ba6a66c054747b793989efa591d163d92b05eac560669af41e5eb38255aba8ba0"},
    {128, "eb8588b59687520a0ba563440901bd90bb0556e6f5a73ad139f97aea5f0311c8bb4c1754911c9c743e0adbb4a487581e"},
    {255, "7aa9e0d9af6aaae485c0773934d710b8e7161465aecdbb5340a9247605651e1cb4d9ae0ffd368091d2c59796a10b6c1f"},
};

const std::vector<CKatEntry> BMW256_KATS = {
    {0, "82cac4bf6f4c2b41fbcc0e0984e9d8b76d7662f8e1789cdfbd85682acc55577a"},
    {1, "f71289cd66d22657801ae25f5db946f6d2cc9884d70080d84282a5ef083cb70f"},
    {3, "afc964b8ec55fc0bf5880008e484c85cc08f85f10bc9dea42249412c376eba0d"},
    {32, "27945df57f7d82e06fea8fba71c54a9635cc99054f26526e7cf388763bd33d74"},
    {63, "b24c29300d4ebf8d692ff12085d93ba401b707b7ba53903de3517e20bafb7c98"},
    {64, "9ab4af5d3234723a313a2e549c6d41a4d9c4c91e21e2c6a89a2aefe8a1120f99"},
    {65, "3b3db088c8e14e095d9713b655cd8a4e593cce8fd78590c82e80079c82e73183"},
    {80, "c516fe164e943808b55ab7030e18dd59717603eeb1771c2b73b5e662ea82b501"},
    {128, "43d5b6bf86f2cbec3d6eab293d20250a61c5a03ab946fcd2ca078b8ff6e4b60c"},
    {255, "01124a5dfa151b34b89465254bf26a540c7c889b2fe7946d06cd03e443703631"},
};

// 56 hex digits, 28 bytes: seven 32-bit words, which is the nOutWords that the padding test uses
// for this size.
const std::vector<CKatEntry> BMW224_KATS = {
    {0, "e57c183da7e2cd3e90258ca04499b222420f9b6797bbab131b4d286e"},
    {1, "6cf1f720cc1a79eb0a5462bf13efd47499ca52179c6f575147217577"},
    {3, "d94d4e14316300d08f1d34cc6d9d68311b727312be18b0fe5642607c"},
    {32, "a51b18d97d1191bfc4fff7bef0dd5084a74ca46b7c14558661fed033"},
    {63, "19c93ea4ef6a0d579ca1495b2f46d202831718cd30443dd3da92bd63"},
    {64, "8296d466da1656af91860d09b72c73da2422d0035d6365095a4f2f95"},
    {65, "495d3ff41e05854a6379bfcc2798e41f15b161f19024df7b5f8f7dd8"},
    {80, "b7bdcaa2c7659cd2109a647310cde7ad208a7c95774404eaf257564e"},
    {128, "7c4a66e78a74d7d0b8ae22b4b84e589117b7364122c2805373f628f9"},
    {255, "f4eda10a445a35aaeb02b58784882f96668e7018f5d8875472d43fa4"},
};

// The word type picks the overload, so the same call in PaddedBmw writes 8 bytes for a uint64_t
// word and 4 bytes for a uint32_t word.
inline void StoreLe(unsigned char* p, uint64_t v) { EncodeLe64(p, v); }
inline void StoreLe(unsigned char* p, uint32_t v) { EncodeLe32(p, v); }

// BMW from the design's padding, whole blocks only: the message, its extra
// bits with the 1 bit after them, zeros up to the last 8 bytes of a block and
// the length in bits there, little-endian; every block through the
// compression core in turn, then one more compression of the result under
// the final constants 0xAA..A0 + i.
template <class Word>
std::vector<unsigned char> PaddedBmw(const std::vector<unsigned char>& msg, unsigned chExtra, unsigned nBits,
                                     const Word iv[16], size_t nOutWords,
                                     void (*compress)(const unsigned char*, const Word*, Word*))
{
    // Sixteen words make a block: 128 bytes with uint64_t and 64 bytes with uint32_t.
    const size_t nBlock = 16 * sizeof(Word);
    std::vector<unsigned char> padded(msg);
    // This byte is added even when nBits is 0, because the 1 bit is always needed. With at most 7
    // extra bits, they and the 1 bit fit in one byte.
    padded.push_back(FirstPadByte(chExtra, nBits));
    // The test comes before the first zero, so a message may need none. With 64-byte blocks, 55
    // bytes plus the pad byte make 56 and the length fits in the same block; 56 bytes make 57, and
    // zeros run on to 120, which gives a second block.
    while (padded.size() % nBlock != nBlock - 8)
        padded.push_back(0);
    // Counted from msg, not from padded, so the padding is left out. 3 bytes and 5 bits give 8 * 3
    // + 5 = 29.
    uint64_t nBitLen = 8 * msg.size() + nBits;
    for (int i = 0; i < 8; i++)
        padded.push_back(static_cast<unsigned char>(nBitLen >> (8 * i)));
    // h is the chaining value going into a compression and next the one coming out; they are kept
    // apart so that the core never writes over its own input.
    Word h[16], next[16], finalConst[16];
    std::memcpy(h, iv, sizeof h);
    // The size is an exact multiple of nBlock here, since the zeros stop 8 bytes short of a block
    // end and the length fills those 8. An empty message still gives one block.
    for (size_t i = 0; i < padded.size(); i += nBlock) {
        compress(&padded[i], h, next);
        std::memcpy(h, next, sizeof h);
    }
    // For the last compression the roles change: the chaining value is written out as the message
    // block, and the constants take the place of the chaining value.
    std::vector<unsigned char> block(nBlock);
    for (int i = 0; i < 16; i++) {
        StoreLe(&block[i * sizeof(Word)], h[i]);
        // The cast to Word cuts the constant to 0xAAAAAAA0 for 32-bit words. Adding i, at most 15,
        // changes only the last hex digit, up to 0xAF, so nothing carries.
        finalConst[i] = static_cast<Word>(Word(0xAAAAAAAAAAAAAAA0) + i);
    }
    compress(block.data(), finalConst, next);
    std::vector<unsigned char> digest(nOutWords * sizeof(Word));
    // The digest is the tail of the result. Six output words of 64 bits are next[10] to next[15],
    // and seven of 32 bits are next[9] to next[15].
    for (size_t i = 0; i < nOutWords; i++)
        StoreLe(&digest[i * sizeof(Word)], next[16 - nOutWords + i]);
    return digest;
}

// Every length from 0 to 300 bytes with 0 to 7 extra bits, against the
// whole-block padding.
template <class Context, class Word>
void CheckAgainstPadding(void (*init)(Context&), void (*update)(Context&, const void*, size_t),
                         void (*finishBits)(Context&, unsigned, unsigned, void*), size_t nOutWords,
                         void (*compress)(const unsigned char*, const Word*, Word*))
{
    // This context is never updated, so fresh.h stays the initial state and can serve as the
    // reference's iv for every message.
    Context fresh;
    init(fresh);
    std::vector<unsigned char> data(300);
    // The factor 29 is odd, so the pattern repeats only after 256 bytes. Neighbouring blocks of 64
    // or 128 bytes differ, and a block that is skipped, repeated or swapped changes the digest.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<unsigned char>(i * 29 + 3);
    for (size_t nLen = 0; nLen <= data.size(); nLen++) {
        std::vector<unsigned char> msg(data.begin(), data.begin() + nLen);
        for (unsigned nBits = 0; nBits < 8; nBits++) {
            const unsigned chExtra = 0xB5;
            // Room for the longest digest, 8 words of 8 bytes; the shorter sizes fill only the
            // front, and only that part is compared.
            unsigned char digest[64];
            // A new context for each bit count, because the finish before it has used up the
            // state.
            Context ctx;
            init(ctx);
            // With nLen 0 the vector is empty and data() may be null, so update has to accept a
            // zero length with such a pointer.
            update(ctx, msg.data(), nLen);
            finishBits(ctx, chExtra, nBits, digest);
            EXPECT_EQ(std::vector<unsigned char>(digest, digest + nOutWords * sizeof(Word)),
                      PaddedBmw<Word>(msg, chExtra, nBits, fresh.h, nOutWords, compress))
                << nLen << " bytes and " << nBits << " bits";
        }
    }
}

}  // namespace

TEST(BmwTests, KnownAnswers512)
{
    // 64 is the digest length in bytes, half the number of hex digits in each table entry.
    CheckShortMsgKats<BmwBigContext>(Bmw512Init, Bmw512Update, Bmw512Finish, 64, BMW512_KATS);
}

TEST(BmwTests, KnownAnswersOtherSizes)
{
    CheckShortMsgKats<BmwBigContext>(Bmw384Init, Bmw384Update, Bmw384Finish, 48, BMW384_KATS);
    // The sizes up to 256 bits run on the small context, those above on the big one, so each size
    // must be paired with its own context type.
    CheckShortMsgKats<BmwSmallContext>(Bmw256Init, Bmw256Update, Bmw256Finish, 32, BMW256_KATS);
    CheckShortMsgKats<BmwSmallContext>(Bmw224Init, Bmw224Update, Bmw224Finish, 28, BMW224_KATS);
}

// The buffered update and the finish (one or two padding blocks) agree with
// the whole-block padding.
TEST(BmwTests, FinishAgreesWithWholeBlockPadding)
{
    // Word has to be the word type of the core: it sets the block size, the place of the length
    // and the width of the final constants.
    CheckAgainstPadding<BmwBigContext, uint64_t>(Bmw512Init, Bmw512Update, Bmw512FinishBits, 8, BmwBigCompress);
    // The same core and padding as for 512 bits; the reference differs only in the initial state
    // taken from Bmw384Init and in keeping 6 words, 48 bytes.
    CheckAgainstPadding<BmwBigContext, uint64_t>(Bmw384Init, Bmw384Update, Bmw384FinishBits, 6, BmwBigCompress);
    CheckAgainstPadding<BmwSmallContext, uint32_t>(Bmw256Init, Bmw256Update, Bmw256FinishBits, 8, BmwSmallCompress);
    CheckAgainstPadding<BmwSmallContext, uint32_t>(Bmw224Init, Bmw224Update, Bmw224FinishBits, 7, BmwSmallCompress);
}
