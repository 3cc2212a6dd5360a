#include "chain/nodestatus.h"

#include "support/plainmutex.h"

#include <atomic>
#include <set>
#include <thread>

namespace {

// Serialises the publishers and guards their copy of the record.
CPlainMutex csPublish;
CNodeStatus statusPublished GUARDED_BY(csPublish);
// Every warning text ever published, so that a reader may copy the one it
// found while a publisher moves on. Warnings are few and seldom change;
// never freed, for threads that still read while the process exits.
std::set<std::string>& WarningTexts()
{
    static auto* psetTexts = new std::set<std::string>;
    return *psetTexts;
}

// What readers see. Every word is atomic, so a read that overlaps a
// publication is a retry and never a data race.
std::atomic<uint64_t> nSequence{0};  // odd while a publication is written
std::atomic<const CBlockIndexEntry*> pBestEntryWord{nullptr};
std::atomic<int32_t> nBestHeightWord{-1};
std::atomic<int64_t> nBestBlockTimeWord{0};
std::atomic<uint64_t> nBestChainSequenceWord{0};
std::atomic<int> nPeerMedianHeightWord{0};
std::atomic<int> nPeerCountWord{0};
std::atomic<const std::string*> pWarningsWord{nullptr};  // null: none

// Applies the change to the publishers' copy and writes it out.
template <typename Change>
void Publish(Change change)
{
    CPlainLock lock(csPublish);
    change(statusPublished);
    const std::string* pWarnings = nullptr;
    if (!statusPublished.strStatusBarWarnings.empty())
        pWarnings = &*WarningTexts().insert(statusPublished.strStatusBarWarnings).first;

    const uint64_t nStart = nSequence.load(std::memory_order_relaxed);
    nSequence.store(nStart + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    pBestEntryWord.store(statusPublished.pBestEntry, std::memory_order_relaxed);
    nBestHeightWord.store(statusPublished.nBestHeight, std::memory_order_relaxed);
    nBestBlockTimeWord.store(statusPublished.nBestBlockTime, std::memory_order_relaxed);
    nBestChainSequenceWord.store(statusPublished.nBestChainSequence, std::memory_order_relaxed);
    nPeerMedianHeightWord.store(statusPublished.nPeerMedianHeight, std::memory_order_relaxed);
    nPeerCountWord.store(statusPublished.nPeerCount, std::memory_order_relaxed);
    pWarningsWord.store(pWarnings, std::memory_order_relaxed);
    nSequence.store(nStart + 2, std::memory_order_release);
}

}  // namespace

CNodeStatus ReadNodeStatus()
{
    CNodeStatus status;
    while (true) {
        const uint64_t nStart = nSequence.load(std::memory_order_acquire);
        if (nStart % 2 == 0) {
            status.pBestEntry = pBestEntryWord.load(std::memory_order_relaxed);
            status.nBestHeight = nBestHeightWord.load(std::memory_order_relaxed);
            status.nBestBlockTime = nBestBlockTimeWord.load(std::memory_order_relaxed);
            status.nBestChainSequence = nBestChainSequenceWord.load(std::memory_order_relaxed);
            status.nPeerMedianHeight = nPeerMedianHeightWord.load(std::memory_order_relaxed);
            status.nPeerCount = nPeerCountWord.load(std::memory_order_relaxed);
            const std::string* pWarnings = pWarningsWord.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (nSequence.load(std::memory_order_relaxed) == nStart) {
                // Published texts are never changed or freed.
                status.strStatusBarWarnings = pWarnings != nullptr ? *pWarnings : std::string();
                return status;
            }
        }
        std::this_thread::yield();
    }
}

void PublishBestChainStatus(const CBlockIndexEntry* pentry, int32_t nHeight, int64_t nBlockTime)
{
    Publish([&](CNodeStatus& status) {
        status.pBestEntry = pentry;
        status.nBestHeight = nHeight;
        status.nBestBlockTime = nBlockTime;
        status.nBestChainSequence++;
    });
}

void PublishPeerMedianHeight(int nHeight)
{
    Publish([&](CNodeStatus& status) { status.nPeerMedianHeight = nHeight; });
}

void PublishPeerCount(int nCount)
{
    Publish([&](CNodeStatus& status) { status.nPeerCount = nCount; });
}

void PublishStatusBarWarnings(const std::string& strWarnings)
{
    Publish([&](CNodeStatus& status) { status.strStatusBarWarnings = strWarnings; });
}
