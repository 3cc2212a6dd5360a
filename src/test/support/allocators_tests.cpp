#include "support/allocators.h"
#include "crypto/key.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A registry whose page locking is recorded instead of done, and may be
// refused as a system over its limit refuses it.
class CRecordingRegistry : public LockedPageRegistry
{
public:
    explicit CRecordingRegistry(bool fRefuseIn = false) : fRefuse(fRefuseIn) {}

    std::vector<size_t> vLocked;
    std::vector<size_t> vUnlocked;

protected:
    bool LockPages(const void* p, size_t n) override
    {
        EXPECT_EQ(n, PageSize());
        vLocked.push_back(reinterpret_cast<size_t>(p));
        return !fRefuse;
    }
    bool UnlockPages(const void* p, size_t n) override
    {
        EXPECT_EQ(n, PageSize());
        vUnlocked.push_back(reinterpret_cast<size_t>(p));
        return !fRefuse;
    }

private:
    bool fRefuse;
};

// Addresses are only counted, never touched, so any page number will do.
const void* At(size_t nPage, size_t nOffset, size_t nPageSize)
{
    return reinterpret_cast<const void*>(nPage * nPageSize + nOffset);
}

// Locked memory of this process in KiB, as the kernel counts it.
long LockedKiB()
{
    std::ifstream file("/proc/self/status");
    std::string strLine;
    while (std::getline(file, strLine)) {
        if (strLine.compare(0, 6, "VmLck:") == 0)
            return strtol(strLine.c_str() + 6, nullptr, 10);
    }
    return -1;
}

bool SystemLocksPages()
{
    size_t nPageSize = lockedPageRegistry.PageSize();
    void* p = aligned_alloc(nPageSize, nPageSize);
    bool fLocked = mlock(p, nPageSize) == 0;
    if (fLocked)
        munlock(p, nPageSize);
    free(p);
    return fLocked && LockedKiB() >= 0;
}

// The address sanitizer's runtime intercepts mlock and munlock and locks
// nothing, so under it the kernel's count of locked memory never moves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool fMlockIntercepted = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool fMlockIntercepted = true;
#else
constexpr bool fMlockIntercepted = false;
#endif
#else
constexpr bool fMlockIntercepted = false;
#endif
const char* const pszMlockIntercepted =
    "the sanitizer runtime intercepts mlock: the kernel's locked-memory count cannot be checked";

// Keeps the compiler from dropping stores to the memory at p before it is
// freed, or assuming what a fresh block holds.
void MemoryBarrier(const void* p) { __asm__ __volatile__("" : : "r"(p) : "memory"); }

// Whether the heap hands block p straight back for a new request of n bytes
// (it keeps freed blocks of one size on a last-in, first-out list); if so,
// vchSeen gets what the block held, apart from the first 16 bytes, where the
// heap keeps its own list links.
bool ReadBackFreedBlock(const void* p, size_t n, std::vector<unsigned char>& vchSeen)
{
    unsigned char* q = static_cast<unsigned char*>(malloc(n));
    MemoryBarrier(q);
    bool fSame = q == p;
    if (fSame)
        vchSeen.assign(q + 16, q + n);
    free(q);
    return fSame;
}

bool AllZero(const std::vector<unsigned char>& v)
{
    for (unsigned char c : v) {
        if (c != 0)
            return false;
    }
    return true;
}

// The check above needs a heap that shows what a plain block leaves behind.
bool HeapShowsLeftovers()
{
    const size_t n = 200;
    unsigned char* p = static_cast<unsigned char*>(malloc(n));
    memset(p, 0xa5, n);
    MemoryBarrier(p);
    free(p);
    std::vector<unsigned char> vchSeen;
    return ReadBackFreedBlock(p, n, vchSeen) && vchSeen == std::vector<unsigned char>(n - 16, 0xa5);
}

}  // namespace

TEST(LockedPageRegistry, CountsBlocksPerPage)
{
    struct Case {
        const char* pszName;
        std::vector<std::pair<size_t, size_t>> vBlocks;  // offset from page 100, length
        std::vector<size_t> vPages;                     // pages locked once all are in
        size_t nUnlockedBeforeLast;                     // after releasing all but the last
    };
    CRecordingRegistry probe;
    const size_t P = probe.PageSize();
    const Case cases[] = {
        {"two small blocks on one page", {{16, 32}, {64, 32}}, {100}, 0},
        {"blocks on neighbouring pages", {{0, 8}, {P, 8}}, {100, 101}, 1},
        {"block over a page boundary", {{P - 8, 16}}, {100, 101}, 0},
        {"block ending exactly at the boundary", {{P - 8, 8}}, {100}, 0},
        {"block one byte past the boundary", {{P - 8, 9}}, {100, 101}, 0},
        {"block of three whole pages", {{0, 3 * P}}, {100, 101, 102}, 0},
        {"empty block", {{16, 0}}, {}, 0},
        {"blocks sharing two pages", {{P - 8, 16}, {P + 8, 8}, {0, 1}}, {100, 101}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CRecordingRegistry registry;
        for (const auto& block : c.vBlocks)
            registry.LockRange(At(100, block.first, P), block.second);
        std::vector<size_t> vExpect;
        for (size_t nPage : c.vPages)
            vExpect.push_back(nPage * P);
        EXPECT_EQ(registry.vLocked, vExpect);  // each page once, however many blocks share it
        EXPECT_TRUE(registry.vUnlocked.empty());

        for (size_t i = 0; i + 1 < c.vBlocks.size(); i++)
            registry.UnlockRange(At(100, c.vBlocks[i].first, P), c.vBlocks[i].second);
        EXPECT_EQ(registry.vUnlocked.size(), c.nUnlockedBeforeLast);
        registry.UnlockRange(At(100, c.vBlocks.back().first, P), c.vBlocks.back().second);
        std::vector<size_t> vUnlocked = registry.vUnlocked;
        std::sort(vUnlocked.begin(), vUnlocked.end());
        EXPECT_EQ(vUnlocked, vExpect);  // the last release unlocks every page, once
    }
}

TEST(LockedPageRegistry, RefusedLocksAreCountedAndReleasedAsUsual)
{
    CRecordingRegistry registry(true);
    const size_t P = registry.PageSize();
    registry.LockRange(At(7, 0, P), 10);
    registry.LockRange(At(7, 100, P), 10);
    EXPECT_EQ(registry.vLocked.size(), 1u);
    registry.UnlockRange(At(7, 0, P), 10);
    EXPECT_TRUE(registry.vUnlocked.empty());
    registry.UnlockRange(At(7, 100, P), 10);
    EXPECT_EQ(registry.vUnlocked, std::vector<size_t>{7 * P});
    // Counted as released: locking again starts afresh.
    registry.LockRange(At(7, 0, P), 10);
    EXPECT_EQ(registry.vLocked.size(), 2u);
}

TEST(LockedPageRegistry, ReleasingAnUnregisteredPageStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CRecordingRegistry registry;
    const size_t P = registry.PageSize();
    registry.LockRange(At(3, 0, P), 10);
    EXPECT_DEATH(registry.UnlockRange(At(3, P - 1, P), 2), "it != histogram.end\\(\\)");
}

TEST(LockedPageAllocator, BlocksAreLockedInRamWhileTheyLive)
{
    if (fMlockIntercepted)
        GTEST_SKIP() << pszMlockIntercepted;
    if (!SystemLocksPages())
        GTEST_SKIP() << "this process may not lock memory";
    long nBefore = LockedKiB();
    {
        CSecretBytes vchSecret(32, 0x11);
        CPrivKey vchDer(300, 0x22);
        EXPECT_GE(LockedKiB(), nBefore + long(lockedPageRegistry.PageSize() / 1024));
    }
    EXPECT_EQ(LockedKiB(), nBefore);
}

TEST(LockedPageAllocator, ReleaseWipesTheWholeBlock)
{
    if (!HeapShowsLeftovers())
        GTEST_SKIP() << "the heap does not hand freed blocks straight back";
    const size_t n = 200;
    LockedPageAllocator<unsigned char> allocator;
    unsigned char* p = allocator.allocate(n);
    memset(p, 0xa5, n);
    allocator.deallocate(p, n);
    std::vector<unsigned char> vchSeen;
    ASSERT_TRUE(ReadBackFreedBlock(p, n, vchSeen));
    EXPECT_TRUE(AllZero(vchSeen));
}

TEST(LockedPageAllocator, GrowingVectorWipesItsOldBlockInFull)
{
    if (!HeapShowsLeftovers())
        GTEST_SKIP() << "the heap does not hand freed blocks straight back";
    CLockedBytes vch;
    vch.reserve(100);
    vch.assign(60, 0x5a);  // only part of the block is in use
    const unsigned char* pOld = vch.data();
    vch.resize(1000, 0x5a);
    ASSERT_NE(vch.data(), pOld);
    std::vector<unsigned char> vchSeen;
    ASSERT_TRUE(ReadBackFreedBlock(pOld, 100, vchSeen));
    EXPECT_TRUE(AllZero(vchSeen));
    EXPECT_EQ(vch, CLockedBytes(1000, 0x5a));
}

// The standard string keeps up to 15 characters inside the object, out of the
// allocator's reach; a LockedString must not.
TEST(LockedString, ShortSecretsLiveInLockedMemory)
{
    if (fMlockIntercepted)
        GTEST_SKIP() << pszMlockIntercepted;
    for (const char* psz : {"a", "hunter2", "fifteen chars!!"}) {
        SCOPED_TRACE(psz);
        long nBefore = LockedKiB();
        {
            LockedString str(psz);
            const char* p = str.c_str();
            const char* pObject = reinterpret_cast<const char*>(&str);
            EXPECT_TRUE(p < pObject || p >= pObject + sizeof(str));
            EXPECT_STREQ(p, psz);
            if (SystemLocksPages()) {
                EXPECT_GE(LockedKiB(), nBefore + long(lockedPageRegistry.PageSize() / 1024));
            }
            LockedString strCopy(str);
            LockedString strMoved(std::move(strCopy));
            for (const LockedString* pstr : {&strCopy, &strMoved}) {
                const char* q = pstr->c_str();
                const char* qObject = reinterpret_cast<const char*>(pstr);
                EXPECT_TRUE(q < qObject || q >= qObject + sizeof(*pstr));
            }
            EXPECT_EQ(strMoved, str);
        }
        EXPECT_EQ(LockedKiB(), nBefore);
    }
}

TEST(LockedString, DestroyedOrOutgrownStorageIsWiped)
{
    if (!HeapShowsLeftovers())
        GTEST_SKIP() << "the heap does not hand freed blocks straight back";
    const char* pszSecret = "correct horse battery staple, and more of it";
    const size_t nBlock = strlen(pszSecret) + 1;
    std::vector<unsigned char> vchSeen;

    const char* pBlock;
    {
        LockedString str(pszSecret);
        pBlock = str.c_str();
    }
    ASSERT_TRUE(ReadBackFreedBlock(pBlock, nBlock, vchSeen));
    EXPECT_TRUE(AllZero(vchSeen));

    LockedString str(pszSecret);
    pBlock = str.c_str();
    str.append(" and a longer tail that needs a bigger block");
    ASSERT_NE(str.c_str(), pBlock);
    ASSERT_TRUE(ReadBackFreedBlock(pBlock, nBlock, vchSeen));
    EXPECT_TRUE(AllZero(vchSeen));

    // A moved-in string replaces the old text's block, which goes wiped.
    pBlock = str.c_str();
    const size_t nGrown = str.capacity() + 1;
    str = LockedString("other");
    ASSERT_TRUE(ReadBackFreedBlock(pBlock, nGrown, vchSeen));
    EXPECT_TRUE(AllZero(vchSeen));
}

TEST(LockedString, BehavesAsAString)
{
    LockedString str;
    EXPECT_TRUE(str.empty());
    EXPECT_STREQ(str.c_str(), "");
    EXPECT_EQ(str.begin(), str.end());

    // The passphrase dialog's pattern: reserve, then fill without moving.
    str.reserve(1024);
    const char* pBlock = str.c_str();
    EXPECT_GE(str.capacity(), 1024u);
    str.assign("pass");
    str += ' ';
    str.push_back('w');
    str.append("ord", 2);
    EXPECT_STREQ(str.c_str(), "pass wor");
    EXPECT_EQ(str.size(), 8u);
    EXPECT_EQ(str.c_str(), pBlock);
    EXPECT_EQ(std::string(str.begin(), str.end()), "pass wor");

    // Appending or assigning the string's own text.
    str.append(str.c_str(), str.size());
    EXPECT_STREQ(str.c_str(), "pass worpass wor");
    str.assign(str.c_str() + 4, 4);
    EXPECT_STREQ(str.c_str(), " wor");
    LockedString strGrow("ab");
    for (int i = 0; i < 5; i++)
        strGrow.append(strGrow.c_str(), strGrow.size());
    EXPECT_EQ(strGrow.size(), 64u);
    std::string strExpect;
    for (int i = 0; i < 32; i++)
        strExpect += "ab";
    EXPECT_EQ(std::string(strGrow.c_str()), strExpect);

    str.resize(2);
    EXPECT_STREQ(str.c_str(), " w");
    str.resize(5, 'x');
    EXPECT_STREQ(str.c_str(), " wxxx");
    EXPECT_EQ(str[1], 'w');
    str[0] = '_';
    EXPECT_STREQ(str.c_str(), "_wxxx");
    str.clear();
    EXPECT_TRUE(str.empty());
    EXPECT_EQ(str.c_str(), pBlock);  // the block stays for the next text

    // Passphrases may hold zero bytes and bytes above 0x7f.
    LockedString strBinary("a\0b\xff", 4);
    EXPECT_EQ(strBinary.size(), 4u);

    LockedString strMovedFrom("secret");
    LockedString strTaken = std::move(strMovedFrom);
    EXPECT_TRUE(strMovedFrom.empty());
    EXPECT_STREQ(strMovedFrom.c_str(), "");
    EXPECT_STREQ(strTaken.c_str(), "secret");
    strMovedFrom = "reused";
    EXPECT_STREQ(strMovedFrom.c_str(), "reused");

    LockedString strSelf("self");
    const LockedString& strAlias = strSelf;
    strSelf = strAlias;
    EXPECT_STREQ(strSelf.c_str(), "self");
}

TEST(LockedString, ComparesBytewise)
{
    struct Case {
        LockedString a, b;
        int nSign;
    };
    const Case cases[] = {
        {"", "", 0},
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"", "a", -1},
        {LockedString("\xff", 1), "a", 1},  // unsigned bytes
        {LockedString("a\0b", 3), LockedString("a\0c", 3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a.c_str()) + " vs " + c.b.c_str());
        int nCmp = c.a.compare(c.b);
        EXPECT_EQ((nCmp > 0) - (nCmp < 0), c.nSign);
        EXPECT_EQ(c.a == c.b, c.nSign == 0);
        EXPECT_EQ(c.a != c.b, c.nSign != 0);
        EXPECT_EQ(c.a < c.b, c.nSign < 0);
        EXPECT_EQ(c.b < c.a, c.nSign > 0);
    }
}
