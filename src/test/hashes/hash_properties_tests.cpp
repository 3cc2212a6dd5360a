// Properties every member of every hash module must have, whatever its
// algorithm: the digest depends only on the bytes, not on how they are split
// or aligned; a finish sets the context up again; FinishBits takes exactly
// the top nBits bits of its extra byte. Each module adds one row per output
// size to HASH_MEMBERS below; a module with several code paths names them in
// its rows, and every property is checked on each path.
#include "hashes/blake.h"
#include "hashes/bmw.h"
#include "hashes/cubehash.h"
#include "hashes/echo.h"
#include "hashes/groestl.h"
#include "hashes/jh.h"
#include "hashes/keccak.h"
#include "hashes/luffa.h"
#include "hashes/shavite.h"
#include "hashes/simd.h"
#include "hashes/skein.h"
#include "hashes/vectorcode.h"
#include "test/hashes/aespaths.h"
#include "test/hashes/keccakcores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// One member (one output size of one module) behind a common face, with a
// context of its own.
class CHashMember
{
public:
    virtual ~CHashMember() = default;
    virtual void Init() = 0;
    virtual void Update(const unsigned char* p, size_t nLen) = 0;
    virtual void Finish(unsigned char* digest) = 0;
    virtual void FinishBits(unsigned chExtra, unsigned nBits, unsigned char* digest) = 0;
};

template <class Context, void (*InitFn)(Context&), void (*UpdateFn)(Context&, const void*, size_t),
          void (*FinishFn)(Context&, void*), void (*FinishBitsFn)(Context&, unsigned, unsigned, void*)>
class CHashMemberOf : public CHashMember
{
public:
    void Init() override { InitFn(ctx); }
    void Update(const unsigned char* p, size_t nLen) override { UpdateFn(ctx, p, nLen); }
    void Finish(unsigned char* digest) override { FinishFn(ctx, digest); }
    void FinishBits(unsigned chExtra, unsigned nBits, unsigned char* digest) override
    {
        FinishBitsFn(ctx, chExtra, nBits, digest);
    }

private:
    Context ctx;
};

template <class Context, void (*InitFn)(Context&), void (*UpdateFn)(Context&, const void*, size_t),
          void (*FinishFn)(Context&, void*), void (*FinishBitsFn)(Context&, unsigned, unsigned, void*)>
std::unique_ptr<CHashMember> MakeMember()
{
    return std::make_unique<CHashMemberOf<Context, InitFn, UpdateFn, FinishFn, FinishBitsFn>>();
}

// One code path of a module and the switch that chooses it.
struct CCodePath {
    const char* pszName;
    bool (*available)();
    void (*choose)();
};

// The paths of a module, ending with a null name.
typedef CCodePath CCodePaths[4];

bool Always() { return true; }

const CCodePaths AES_PATHS = {
    {"Tables", Always, [] { UseAesPath(0); }},
    {"AesNi", AesNiSupported, [] { UseAesPath(1); }},
};

const CCodePaths GROESTL_PATHS = {
    {"Tables", Always, [] { UseAesPath(0); }},
    {"AesNi", AesNiSupported, [] { UseAesPath(1); }},
    {"WideAes", WideAesSupported, [] { UseAesPath(2); }},
};

const CCodePaths VECTOR_PATHS = {
    {"Plain", Always, [] { UseVectorCode(VECTOR_CODE_PLAIN); }},
    {"Avx2", [] { return SupportedVectorCode() >= VECTOR_CODE_AVX2; }, [] { UseVectorCode(VECTOR_CODE_AVX2); }},
    {"Avx512", [] { return SupportedVectorCode() >= VECTOR_CODE_AVX512; }, [] { UseVectorCode(VECTOR_CODE_AVX512); }},
};

const CCodePaths KECCAK_CORES = {
    {"Interleaved", Always, [] { UseKeccakCore(0); }},
    {"Lanes64", Always, [] { UseKeccakCore(1); }},
    {"Lanes64Avx512", [] { return KeccakCoreSupported(2); }, [] { UseKeccakCore(2); }},
};

// Every switch back to its default.
void ChooseDefaultPaths()
{
    EnableAesNi(true);
    UseVectorCode(SupportedVectorCode());
    EnableKeccakLanes64(true);
}

struct CHashRow {
    const char* pszName;
    size_t nDigestLen;  // bytes
    size_t nBlockLen;   // bytes the core compresses at a time
    std::unique_ptr<CHashMember> (*make)();
    const CCodePaths* pPaths;  // null where the module has one path
};

// A row for the members Prefix<Bits>Init, Update, Finish and FinishBits, and
// one for those of a module with the code paths given.
#define HASH_ROW(Prefix, Bits, Context, nBlockLen) HASH_ROW_ON(Prefix, Bits, Context, nBlockLen, nullptr)
#define HASH_ROW_ON(Prefix, Bits, Context, nBlockLen, pPaths)                                          \
    CHashRow                                                                                          \
    {                                                                                                 \
        #Prefix #Bits, (Bits) / 8, nBlockLen,                                                         \
            &MakeMember<Context, Prefix##Bits##Init, Prefix##Bits##Update, Prefix##Bits##Finish,      \
                        Prefix##Bits##FinishBits>,                                                    \
            pPaths                                                                                    \
    }

const CHashRow HASH_MEMBERS[] = {
    HASH_ROW(Blake, 224, BlakeSmallContext, 64),
    HASH_ROW(Blake, 256, BlakeSmallContext, 64),
    HASH_ROW(Blake, 384, BlakeBigContext, 128),
    HASH_ROW(Blake, 512, BlakeBigContext, 128),
    HASH_ROW(Bmw, 224, BmwSmallContext, 64),
    HASH_ROW(Bmw, 256, BmwSmallContext, 64),
    HASH_ROW(Bmw, 384, BmwBigContext, 128),
    HASH_ROW(Bmw, 512, BmwBigContext, 128),
    HASH_ROW(Skein, 224, SkeinContext, 64),
    HASH_ROW(Skein, 256, SkeinContext, 64),
    HASH_ROW(Skein, 384, SkeinContext, 64),
    HASH_ROW(Skein, 512, SkeinContext, 64),
    HASH_ROW(Jh, 224, JhContext, 64),
    HASH_ROW(Jh, 256, JhContext, 64),
    HASH_ROW(Jh, 384, JhContext, 64),
    HASH_ROW(Jh, 512, JhContext, 64),
    HASH_ROW(Luffa, 224, LuffaSmallContext, 32),
    HASH_ROW(Luffa, 256, LuffaSmallContext, 32),
    HASH_ROW(Luffa, 384, Luffa384Context, 32),
    HASH_ROW(Luffa, 512, Luffa512Context, 32),
    HASH_ROW_ON(CubeHash, 224, CubeHashContext, 32, &VECTOR_PATHS),
    HASH_ROW_ON(CubeHash, 256, CubeHashContext, 32, &VECTOR_PATHS),
    HASH_ROW_ON(CubeHash, 384, CubeHashContext, 32, &VECTOR_PATHS),
    HASH_ROW_ON(CubeHash, 512, CubeHashContext, 32, &VECTOR_PATHS),
    HASH_ROW_ON(Groestl, 224, GroestlSmallContext, 64, &GROESTL_PATHS),
    HASH_ROW_ON(Groestl, 256, GroestlSmallContext, 64, &GROESTL_PATHS),
    HASH_ROW_ON(Groestl, 384, GroestlBigContext, 128, &GROESTL_PATHS),
    HASH_ROW_ON(Groestl, 512, GroestlBigContext, 128, &GROESTL_PATHS),
    HASH_ROW_ON(Keccak, 224, KeccakContext, 144, &KECCAK_CORES),
    HASH_ROW_ON(Keccak, 256, KeccakContext, 136, &KECCAK_CORES),
    HASH_ROW_ON(Keccak, 384, KeccakContext, 104, &KECCAK_CORES),
    HASH_ROW_ON(Keccak, 512, KeccakContext, 72, &KECCAK_CORES),
    HASH_ROW_ON(Shavite, 224, ShaviteSmallContext, 64, &AES_PATHS),
    HASH_ROW_ON(Shavite, 256, ShaviteSmallContext, 64, &AES_PATHS),
    HASH_ROW_ON(Shavite, 384, ShaviteBigContext, 128, &AES_PATHS),
    HASH_ROW_ON(Shavite, 512, ShaviteBigContext, 128, &AES_PATHS),
    HASH_ROW_ON(Echo, 224, EchoSmallContext, 192, &AES_PATHS),
    HASH_ROW_ON(Echo, 256, EchoSmallContext, 192, &AES_PATHS),
    HASH_ROW_ON(Echo, 384, EchoBigContext, 128, &AES_PATHS),
    HASH_ROW_ON(Echo, 512, EchoBigContext, 128, &AES_PATHS),
    HASH_ROW(Simd, 224, SimdSmallContext, 64),
    HASH_ROW(Simd, 256, SimdSmallContext, 64),
    HASH_ROW(Simd, 384, SimdBigContext, 128),
    HASH_ROW(Simd, 512, SimdBigContext, 128),
};

// A row on one of its paths (path null where it has one).
struct CHashCase {
    const CHashRow* pRow;
    const CCodePath* pPath;
};

std::vector<CHashCase> HashCases()
{
    std::vector<CHashCase> vCases;
    for (const CHashRow& row : HASH_MEMBERS) {
        if (!row.pPaths)
            vCases.push_back({&row, nullptr});
        else
            for (const CCodePath* pPath = *row.pPaths; pPath->pszName; ++pPath)
                vCases.push_back({&row, pPath});
    }
    return vCases;
}

std::string CaseName(const testing::TestParamInfo<CHashCase>& info)
{
    std::string strName = info.param.pRow->pszName;
    if (info.param.pPath)
        strName += std::string("_") + info.param.pPath->pszName;
    return strName;
}

void PrintTo(const CHashCase& c, std::ostream* os)
{
    *os << c.pRow->pszName << (c.pPath ? " on " : "") << (c.pPath ? c.pPath->pszName : "");
}

class HashProperties : public testing::TestWithParam<CHashCase>
{
protected:
    void SetUp() override
    {
        if (const CCodePath* pPath = GetParam().pPath) {
            if (!pPath->available())
                GTEST_SKIP() << "this processor lacks the path";
            pPath->choose();
        }
        member = GetParam().pRow->make();
    }

    void TearDown() override { ChooseDefaultPaths(); }

    size_t DigestLen() const { return GetParam().pRow->nDigestLen; }
    size_t BlockLen() const { return GetParam().pRow->nBlockLen; }

    // A message of nLen bytes that differ from block to block (never a null
    // pointer, also when empty).
    static Bytes Message(size_t nLen)
    {
        Bytes msg;
        msg.reserve(nLen + 1);
        msg.resize(nLen);
        for (size_t i = 0; i < nLen; i++)
            msg[i] = static_cast<unsigned char>((i * 167 + 13) ^ (i >> 8));
        return msg;
    }

    // The digest of the message in one update, on a fresh context.
    Bytes Digest(const Bytes& msg)
    {
        member->Init();
        member->Update(msg.data(), msg.size());
        return Finish();
    }

    Bytes Finish()
    {
        unsigned char digest[64];
        member->Finish(digest);
        return Bytes(digest, digest + DigestLen());
    }

    Bytes FinishBits(unsigned chExtra, unsigned nBits)
    {
        unsigned char digest[64];
        member->FinishBits(chExtra, nBits, digest);
        return Bytes(digest, digest + DigestLen());
    }

    // The lengths where buffering and padding change: around one, two and
    // three blocks, and the 64 and 80 bytes the block hash feeds.
    std::vector<size_t> EdgeLengths() const
    {
        std::vector<size_t> v = {0, 1, 63, 64, 65, 79, 80, 81};
        for (size_t k = 1; k <= 3; k++)
            for (size_t d : {BlockLen() - 17, BlockLen() - 9, BlockLen() - 8, BlockLen() - 2, BlockLen() - 1,
                             BlockLen(), BlockLen() + 1})
                v.push_back((k - 1) * BlockLen() + d);
        return v;
    }

    std::unique_ptr<CHashMember> member;
};

// Two pieces split at every position, three pieces with an empty one in the
// middle, and runs of equal pieces of every size up to a block and one more.
TEST_P(HashProperties, SplitAtEveryPosition)
{
    Bytes msg = Message(3 * BlockLen() + 5);
    Bytes whole = Digest(msg);
    for (size_t k = 0; k <= msg.size(); k++) {
        member->Init();
        member->Update(msg.data(), k);
        member->Update(msg.data() + k, 0);
        member->Update(msg.data() + k, msg.size() - k);
        EXPECT_EQ(Finish(), whole) << "split at " << k;
    }
    for (size_t nPiece = 1; nPiece <= BlockLen() + 1; nPiece++) {
        member->Init();
        for (size_t i = 0; i < msg.size(); i += nPiece)
            member->Update(msg.data() + i, std::min(nPiece, msg.size() - i));
        EXPECT_EQ(Finish(), whole) << "pieces of " << nPiece;
    }
}

// An update of no bytes changes nothing at any fill position, and its
// pointer may then be null.
TEST_P(HashProperties, EmptyUpdateWithNullPointer)
{
    for (size_t nLen : EdgeLengths()) {
        Bytes msg = Message(nLen);
        Bytes expected = Digest(msg);
        member->Init();
        member->Update(nullptr, 0);
        member->Update(msg.data(), nLen);
        member->Update(nullptr, 0);
        EXPECT_EQ(Finish(), expected) << nLen;
    }
}

TEST_P(HashProperties, UnalignedInputAndDigest)
{
    for (size_t nLen : EdgeLengths()) {
        Bytes msg = Message(nLen);
        Bytes expected = Digest(msg);
        for (size_t nOffset = 1; nOffset < 8; nOffset++) {
            std::vector<unsigned char> in(nLen + 8), out(64 + 8);
            if (nLen)
                std::memcpy(&in[nOffset], msg.data(), nLen);
            member->Init();
            member->Update(&in[nOffset], nLen);
            member->Finish(&out[nOffset]);
            EXPECT_EQ(Bytes(&out[nOffset], &out[nOffset] + DigestLen()), expected)
                << nLen << " bytes at offset " << nOffset;
            member->Update(&in[nOffset], nLen);
            member->FinishBits(0xA7, 5, &out[8 - nOffset]);
            member->Update(msg.data(), nLen);
            EXPECT_EQ(Bytes(&out[8 - nOffset], &out[8 - nOffset] + DigestLen()), FinishBits(0xA7, 5))
                << nLen << " bytes and 5 bits at offset " << nOffset;
        }
    }
}

// After Finish or FinishBits the context hashes the next message as a fresh
// one would; a finish right after a finish hashes the empty message.
TEST_P(HashProperties, FinishSetsTheContextUpAgain)
{
    Bytes empty = Digest(Message(0));
    for (size_t nLen : EdgeLengths()) {
        Bytes msg = Message(nLen);
        Bytes expected = Digest(msg);
        member->Init();
        member->Update(msg.data(), nLen);
        Finish();
        EXPECT_EQ(Finish(), empty) << nLen;
        member->Update(msg.data(), nLen);
        EXPECT_EQ(Finish(), expected) << nLen;
        member->Update(msg.data(), nLen);
        FinishBits(0xFF, 7);
        member->Update(msg.data(), nLen);
        EXPECT_EQ(Finish(), expected) << nLen << " after FinishBits";
    }
}

// Bit count 0 is Finish whatever the extra byte holds; with n bits only the
// top n bits of the byte count, and each of them does.
TEST_P(HashProperties, FinishBitsTakesTheTopBits)
{
    for (size_t nLen : EdgeLengths()) {
        Bytes msg = Message(nLen);
        Bytes plain = Digest(msg);
        std::set<Bytes> seen = {plain};
        for (unsigned chExtra : {0x00u, 0xFFu, 0x5Au, 0x180u}) {
            member->Update(msg.data(), nLen);
            EXPECT_EQ(FinishBits(chExtra, 0), plain) << nLen << " bytes, extra " << chExtra;
        }
        for (unsigned nBits = 1; nBits < 8; nBits++) {
            const unsigned chExtra = 0xC9;
            unsigned nLowBits = 0xFFu >> nBits;
            member->Update(msg.data(), nLen);
            Bytes digest = FinishBits(chExtra, nBits);
            member->Update(msg.data(), nLen);
            EXPECT_EQ(FinishBits((chExtra ^ nLowBits) | 0x300, nBits), digest)
                << nLen << " bytes and " << nBits << " bits: the lower bits and bits above 8 are ignored";
            member->Update(msg.data(), nLen);
            EXPECT_NE(FinishBits(chExtra ^ (nLowBits + 1), nBits), digest)
                << nLen << " bytes and " << nBits << " bits: the last bit taken counts";
            EXPECT_TRUE(seen.insert(digest).second) << nLen << " bytes and " << nBits << " bits";
        }
    }
}

// Messages of zero bytes of every length up to three blocks have distinct
// digests: the padding tells every length apart, also across block ends.
TEST_P(HashProperties, LengthsUpToThreeBlocksDiffer)
{
    std::set<Bytes> seen;
    for (size_t nLen = 0; nLen <= 3 * BlockLen() + 1; nLen++)
    {
        Bytes msg = Message(nLen);
        std::fill(msg.begin(), msg.end(), 0);
        EXPECT_TRUE(seen.insert(Digest(msg)).second) << nLen;
    }
}

INSTANTIATE_TEST_SUITE_P(AllMembers, HashProperties, testing::ValuesIn(HashCases()), CaseName);

}  // namespace
