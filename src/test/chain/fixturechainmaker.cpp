/*
 * Mines the fixture blocks so that the same parent and height give the same bytes on each run.
 * MakeFixtureBlock fills the block from fixed inputs, with no clock, salt or random value.
 * MineSmallestNonce then picks the lowest nonce that meets the target, whatever the number of
 * threads, and BlockFileRecord wraps a finished block the way the bootstrap file stores it.
 */
#include "test/chain/fixturechainmaker.h"

#include "chain/difficulty.h"
#include "chain/reward.h"
#include "common/netparams.h"
#include "crypto/bignum.h"
#include "test/chain/fixturechain.h"
#include "test/chain/txfixtures.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

bool MakeFixtureBlock(const uint256& hashPrev, int nHeight, unsigned nThreads, CBlock& block)
{
    static const char szTag[] = "fixture chain";
    block.SetNull();
    block.hashPrevBlock = hashPrev;
    block.nTime = static_cast<uint32_t>(FixtureBlockTime(nHeight));
    block.nBits = TestNetParams().bnWorkLimit.ToCompact();
    CTransaction coinbase;
    coinbase.nTime = block.nTime;
    coinbase.vin.push_back(CTxIn());
    // The height keeps the coin generations apart; sizeof less one drops the closing zero byte of
    // the tag.
    coinbase.vin[0].scriptSig.AppendInteger(nHeight) << std::vector<unsigned char>(szTag, szTag + sizeof(szTag) - 1);
    // The subsidy is asked for by the parent's height: block 1 passes 0 and gets the premine.
    coinbase.vout.push_back(CTxOut(ProofOfWorkSubsidy(nHeight - 1), KeyScript(FixtureKey())));
    block.vtx.push_back(coinbase);
    return MineSmallestNonce(block, nThreads);
}

bool MineSmallestNonce(CBlock& block, unsigned nThreads)
{
    block.hashMerkleRoot = block.BuildMerkleTree();
    const uint256 target = CBigNum().FromCompact(block.nBits).ToUint256();
    // Threads take runs of nonces in increasing order and stop at the first
    // hit of their run. A run is skipped only when it starts above a nonce
    // already found, so every nonce below the smallest hit has been tried.
    constexpr uint64_t RUN = 256;
    // Needs 64 bits, since 2^32 is one past the largest nonce; as the value of nFound it means no
    // hit yet.
    constexpr uint64_t NONCE_END = uint64_t(1) << 32;
    std::atomic<uint64_t> nNextRun{0};
    std::atomic<uint64_t> nFound{NONCE_END};
    auto search = [&] {
        CBlock header = block;  // each thread its own nonce
        for (;;) {
            const uint64_t nStart = nNextRun.fetch_add(RUN);
            if (nStart >= NONCE_END || nStart >= nFound.load())
                return;
            const uint64_t nEnd = std::min(nStart + RUN, NONCE_END);
            for (uint64_t n = nStart; n < nEnd; n++) {
                header.nNonce = static_cast<uint32_t>(n);
                if (!(header.GetHash() > target)) {
                    uint64_t nSeen = nFound.load();
                    // Lowers nFound to n unless a smaller nonce is already there. A failed
                    // exchange reloads nSeen: 300 replaces a stored 700, while 700 arriving after
                    // 300 ends the loop.
                    while (n < nSeen && !nFound.compare_exchange_weak(nSeen, n)) {
                    }
                    // Later runs start above this hit, so the thread returns at its next fetch.
                    break;
                }
            }
        }
    };
    std::vector<std::thread> vThreads;
    // Starts at 1 because the calling thread searches too; a count of 0 works as 1.
    for (unsigned i = 1; i < std::max(nThreads, 1u); i++)
        vThreads.emplace_back(search);
    search();
    for (std::thread& thread : vThreads)
        thread.join();
    if (nFound.load() == NONCE_END)
        return false;
    // Written only after the joins, since each thread copies block through a reference when it
    // starts.
    block.nNonce = static_cast<uint32_t>(nFound.load());
    return true;
}

std::string BlockFileRecord(const CBlock& block)
{
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss.write(reinterpret_cast<const char*>(networkMagic), sizeof(networkMagic));
    // The size covers the block alone, not the start bytes or the size field.
    ss << static_cast<uint32_t>(SerializedSize(block, STREAM_DISK, CLIENT_NUMBER)) << block;
    return ss.str();
}
