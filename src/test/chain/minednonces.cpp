/*
 * Finds nonces for test blocks, from a sorted table of recorded ones where possible and by
 * counting up from 0 otherwise. MineTestBlock picks the path: normally it looks up the header's
 * key and checks the nonce found by hashing the block, and while recording it searches and appends
 * the result to a text file. A wrong or outdated entry therefore costs a search but cannot yield a
 * block that misses its target.
 */
#include "test/chain/minednonces.h"

#include "crypto/bignum.h"
#include "crypto/hash.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace
{

constexpr size_t ENTRY_SIZE = 12;
// Version 4, previous hash 32, merkle root 32, time 4 and bits 4 bytes.
constexpr size_t KEYED_HEADER_SIZE = 76;

// Works from the last byte down, so the bytes 44 33 22 11 give 0x11223344 on any host. nBytes may
// be at most 8.
uint64_t ReadLE(const unsigned char* p, size_t nBytes)
{
    uint64_t n = 0;
    for (size_t i = nBytes; i-- > 0;)
        n = (n << 8) | p[i];
    return n;
}

uint256 TargetOf(const CBlock& block)
{
    CBigNum bnTarget;
    bnTarget.FromCompact(block.nBits);
    return bnTarget.ToUint256();
}

// Call only when RecordingMinedNonces() is true: a null from getenv must not reach std::string.
// The mutex keeps threads apart and the process id in the name keeps processes apart.
void Record(const CBlock& block)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string strPath =
        std::string(std::getenv("QUORVELLA_RECORD_MINED")) + "/mined-" + std::to_string(getpid()) + ".txt";
    FILE* file = std::fopen(strPath.c_str(), "a");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot append to %s\n", strPath.c_str());
        return;
    }
    std::fprintf(file, "%016" PRIx64 " %08" PRIx32 "\n", MinedNonceKey(block), block.nNonce);
    std::fclose(file);
}

}  // namespace

uint64_t MinedNonceKey(const CBlock& block)
{
    // The header's fields lie back to back from nVersion, as the block
    // hash reads them.
    const uint256 hash = DoubleSha256Bytes(&block.nVersion, KEYED_HEADER_SIZE);
    return ReadLE(hash.begin(), 8);
}

bool CMinedNonceTable::Load(const std::string& strPath)
{
    // Cleared before anything can fail, so each return of false leaves an empty table.
    vEntries.clear();
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return false;
    const std::string strBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An empty file passes, as 0 is a multiple of 12, and gives an empty table.
    if (file.bad() || strBytes.size() % ENTRY_SIZE != 0)
        return false;
    std::vector<std::pair<uint64_t, uint32_t>> vRead;
    vRead.reserve(strBytes.size() / ENTRY_SIZE);
    const auto* p = reinterpret_cast<const unsigned char*>(strBytes.data());
    for (size_t i = 0; i < strBytes.size(); i += ENTRY_SIZE)
        vRead.emplace_back(ReadLE(p + i, 8), static_cast<uint32_t>(ReadLE(p + i + 8, 4)));
    Assign(std::move(vRead));
    return true;
}

void CMinedNonceTable::Assign(std::vector<std::pair<uint64_t, uint32_t>> vEntriesIn)
{
    vEntries = std::move(vEntriesIn);
    // Find's binary search depends on this order.
    std::sort(vEntries.begin(), vEntries.end());
}

bool CMinedNonceTable::Find(uint64_t nKey, uint32_t& nNonce) const
{
    // Nonce 0 makes this the lowest possible pair for nKey, so if a key occurs twice the smaller
    // nonce is found.
    auto it = std::lower_bound(vEntries.begin(), vEntries.end(), std::make_pair(nKey, uint32_t(0)));
    if (it == vEntries.end() || it->first != nKey)
        return false;
    nNonce = it->second;
    return true;
}

const CMinedNonceTable& CommittedMinedNonces()
{
    static const CMinedNonceTable table = [] {
        CMinedNonceTable loaded;
        if (!loaded.Load(QUORVELLA_MINED_NONCES_FILE))
            std::fprintf(stderr, "cannot read the mined nonces of %s: every test block is mined\n",
                         QUORVELLA_MINED_NONCES_FILE);
        return loaded;
    }();
    return table;
}

bool MineFromZero(CBlock& block)
{
    const uint256 target = TargetOf(block);
    // The last nonce is hashed before the loop gives up. Stopping there also keeps the increment
    // from wrapping to 0 and searching for ever.
    for (block.nNonce = 0; block.GetHash() > target; block.nNonce++)
        if (block.nNonce == 0xFFFFFFFFu)
            return false;
    return true;
}

bool MineWithTable(CBlock& block, const CMinedNonceTable& table)
{
    uint32_t nNonce;
    if (table.Find(MinedNonceKey(block), nNonce)) {
        block.nNonce = nNonce;
        // A hash equal to the target is good enough. An outdated entry, or another header with the
        // same 8-byte key, fails here and falls through to the search.
        if (!(block.GetHash() > TargetOf(block)))
            return true;
    }
    return MineFromZero(block);
}

bool RecordingMinedNonces()
{
    const char* pszDir = std::getenv("QUORVELLA_RECORD_MINED");
    return pszDir != nullptr && *pszDir != '\0';
}

bool MineTestBlock(CBlock& block)
{
    // The table is left out while recording, so what is written comes from a real search and not
    // from older entries.
    if (!RecordingMinedNonces())
        return MineWithTable(block, CommittedMinedNonces());
    if (!MineFromZero(block))
        return false;
    Record(block);
    return true;
}
