// CTxDB::LoadBlockIndex: the block index rebuilt from the stored records at
// start-up, the derived values recomputed, the best chain restored, and the
// newest blocks checked again (see chain/txdb-leveldb.h).
#include "chain/bestchain.h"
#include "chain/blockcheck.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/synccheckpoint.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "crypto/bignum.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"

#include <leveldb/db.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The entry of the hash, created when absent; null for the null hash.
CBlockIndexEntry* GetOrCreateBlockIndex(const uint256& hash) REQUIRES(cs_main)
{
    // The null hash stands for no neighbour, as for the parent of the genesis, and must not create
    // an entry.
    if (hash == 0)
        return nullptr;
    return InsertBlockIndexEntry(hash);
}

// Every ("blockindex", hash) record into mapBlockIndex, in one pass over the
// key range. The iterator's status: an error of LevelDB's ends the pass
// early, and the index must not be taken for complete then.
leveldb::Status LoadBlockRecords(leveldb::DB* pdb) REQUIRES(cs_main)
{
    // Owned here so that every way out of the pass releases the iterator, which LevelDB requires
    // before the database is closed.
    std::unique_ptr<leveldb::Iterator> iterator(pdb->NewIterator(leveldb::ReadOptions()));
    CDataStream ssStartKey(STREAM_DISK, CLIENT_NUMBER);
    // The zero hash is the smallest in byte order, so the seek lands on the first record of this
    // type.
    ssStartKey << std::string("blockindex") << uint256();
    iterator->Seek(leveldb::Slice(&ssStartKey[0], ssStartKey.size()));
    const uint256& hashGenesis = GenesisHash();
    for (; iterator->Valid(); iterator->Next()) {
        const leveldb::Slice sliceKey = iterator->key();
        const leveldb::Slice sliceValue = iterator->value();
        CDataStream ssKey(sliceKey.data(), sliceKey.data() + sliceKey.size(), STREAM_DISK, CLIENT_NUMBER);
        CDataStream ssValue(sliceValue.data(), sliceValue.data() + sliceValue.size(), STREAM_DISK, CLIENT_NUMBER);
        std::string strType;
        ssKey >> strType;
        // Records of one type lie together, so the first other type ends the range. A shutdown
        // request also ends the pass but leaves the iterator's status good, which is why
        // LoadBlockIndex tests fShutdownAsked on its own.
        if (fShutdownAsked || strType != "blockindex")
            break;
        CBlockIndexRecord record;
        ssValue >> record;
        const uint256 hashBlock = record.GetBlockHash();

        // Records come in the order of their hashes, not of their heights, so a parent or
        // successor may not have been read yet. It then gets an empty entry here, which its own
        // record fills later; the pointers set now stay right.
        CBlockIndexEntry* pentry = GetOrCreateBlockIndex(hashBlock);
        pentry->pprev = GetOrCreateBlockIndex(record.hashPrev);
        pentry->pnextBest = GetOrCreateBlockIndex(record.hashNext);
        pentry->nFile = record.nFile;
        pentry->nBlockPos = record.nBlockPos;
        pentry->nHeight = record.nHeight;
        pentry->nMint = record.nMint;
        pentry->nMoneySupply = record.nMoneySupply;
        pentry->nFlags = record.nFlags;
        pentry->nStakeModifier = record.nStakeModifier;
        pentry->prevoutStake = record.prevoutStake;
        pentry->nStakeTime = record.nStakeTime;
        pentry->hashProof = record.hashProof;
        pentry->nVersion = record.nVersion;
        pentry->hashMerkleRoot = record.hashMerkleRoot;
        pentry->nTime = record.nTime;
        pentry->nBits = record.nBits;
        pentry->nNonce = record.nNonce;

        // ComputeDerivedValues needs pGenesisEntry to tell the one entry that may lack a parent
        // from a placeholder.
        if (!pGenesisEntry && hashBlock == hashGenesis)
            pGenesisEntry = pentry;
        // Every stored proof-of-stake entry is entered, not just those of the best chain, so a
        // stake seen on a side branch is still known after a restart.
        if (pentry->IsProofOfStake())
            setSeenStakes.insert(std::make_pair(pentry->prevoutStake, pentry->nStakeTime));
    }
    return iterator->status();
}

// A record named as a parent or successor but never stored leaves an entry
// without a block: such an index is damaged and cannot be loaded.
bool IsPlaceholder(const CBlockIndexEntry* pentry) REQUIRES(cs_main)
{
    // When no genesis was stored pGenesisEntry is null, and every entry without a parent counts as
    // a placeholder.
    return !pentry->pprev && pentry != pGenesisEntry;
}

// Whether the entry stands where its parent puts it: the genesis at height 0
// without a parent, every other entry one above its parent. When every
// entry does, each walk through the parents falls by one height a step and
// ends at the genesis: a damaged record cannot make a loop (a block naming
// itself or a descendant as its parent) that a walk would never leave.
bool FollowsItsParent(const CBlockIndexEntry* pentry) REQUIRES(cs_main)
{
    if (pentry == pGenesisEntry)
        return !pentry->pprev && pentry->nHeight == 0;
    // The parent is read without a test, so IsPlaceholder must have been asked first. The 64-bit
    // subtraction cannot overflow, even for the lowest int read from a damaged record.
    return int64_t(pentry->pprev->nHeight) == int64_t(pentry->nHeight) - 1;
}

// Trust sums and modifier checksums, parents before children.
bool ComputeDerivedValues() REQUIRES(cs_main)
{
    std::vector<std::pair<int, CBlockIndexEntry*>> vSortedByHeight;
    vSortedByHeight.reserve(mapBlockIndex.size());
    for (const auto& item : mapBlockIndex)
        vSortedByHeight.push_back(std::make_pair(item.second->nHeight, item.second));
    // Heights alone decide the order. Entries of equal height may come in any order, as none of
    // them is the other's parent.
    std::sort(vSortedByHeight.begin(), vSortedByHeight.end(),
              [](const std::pair<int, CBlockIndexEntry*>& a, const std::pair<int, CBlockIndexEntry*>& b) {
                  return a.first < b.first;
              });
    for (const auto& item : vSortedByHeight) {
        CBlockIndexEntry* pentry = item.second;
        // This test has to precede FollowsItsParent, which would otherwise follow a null parent.
        if (IsPlaceholder(pentry))
            return LogError("CTxDB::LoadBlockIndex() : no record for block %s", pentry->GetBlockHash().ToHex().c_str());
        if (!FollowsItsParent(pentry))
            return LogError("CTxDB::LoadBlockIndex() : block %s at height %d does not follow its parent",
                            pentry->GetBlockHash().ToHex().c_str(), pentry->nHeight);
        // The parent stands one height lower and so has its final sum already. Own trusts of 1, 4
        // and 2 from the genesis up give sums of 1, 5 and 7.
        pentry->chainTrust = (pentry->pprev ? pentry->pprev->chainTrust : uint256()) + pentry->ComputeTrust();
        LinkSkipEntry(pentry);
        // The parent's checksum goes into this one, so a wrong flag, proof hash or modifier in any
        // ancestor changes it too. One checkpoint therefore covers the whole chain below it.
        pentry->nStakeModifierChecksum = ComputeStakeModifierChecksum(pentry);
        // Entries on side branches are tested as well, and a single mismatch fails the load.
        if (!MatchesModifierCheckpoint(pentry->nHeight, pentry->nStakeModifierChecksum))
            return LogError("CTxDB::LoadBlockIndex() : Failed stake modifier checkpoint height=%d, modifier=0x%016llx",
                            pentry->nHeight, static_cast<unsigned long long>(pentry->nStakeModifier));
    }
    return true;
}

// Blocks the walk has passed, by file number and position in the file, which a CDiskTxPos carries
// too. The walk goes down from the tip, so while a block is being checked the map holds that block
// and the ones above it.
typedef std::map<std::pair<uint32_t, uint32_t>, CBlockIndexEntry*> VisitedBlockMap;

// The checks of one transaction of the walk above level 1; each problem is
// logged and moves the repair entry to pentry's parent.
void CheckIndexedTransaction(CTxDB& txdb, const CTransaction& tx, int nCheckLevel, CBlockIndexEntry* pentry,
                             const VisitedBlockMap& mapVisitedBlockPos, CBlockIndexEntry*& pentryRepair)
{
    const uint256 hashTx = tx.GetHash();
    CTxIndexEntry txindex;
    // A transaction without an index entry is not reported. Only the test of its inputs, from
    // level 5 on, is still made for it.
    if (txdb.ReadTxIndex(hashTx, txindex)) {
        // At level 2 the transaction is read back only when the index places it outside this
        // block; from level 3 on it is read every time.
        if (nCheckLevel > 2 || pentry->nFile != txindex.pos.nFile || pentry->nBlockPos != txindex.pos.nBlockPos) {
            CTransaction txFound;
            if (!ReadFromDisk(txFound, txindex.pos)) {
                WriteLog("LoadBlockIndex() : *** cannot read mislocated transaction %s\n", hashTx.ToHex().c_str());
                // The parent is never null here, because the walk stops before the genesis.
                pentryRepair = pentry->pprev;
            } else if (txFound.GetHash() != hashTx) {
                WriteLog("LoadBlockIndex(): *** invalid tx position for %s\n", hashTx.ToHex().c_str());
                pentryRepair = pentry->pprev;
            }
        } else if (nCheckLevel <= 2) {
            // Reached only at level 2 with the position right; the tests further down all need a
            // higher level.
            return;
        }
        if (nCheckLevel > 3) {
            unsigned int nOutput = 0;
            for (const CDiskTxPos& posSpender : txindex.vSpent) {
                if (!posSpender.IsNull()) {
                    // A spender belongs to this block or to a later one, and those have been
                    // visited already. If an output of block 90 is spent in block 95, the walk has
                    // recorded 95 before it comes to 90; a position found in no visited block is a
                    // bad spend.
                    if (!mapVisitedBlockPos.count(std::make_pair(posSpender.nFile, posSpender.nBlockPos))) {
                        WriteLog("LoadBlockIndex(): *** found bad spend at %d, hashBlock=%s, hashTx=%s\n",
                                 pentry->nHeight, pentry->GetBlockHash().ToHex().c_str(), hashTx.ToHex().c_str());
                        pentryRepair = pentry->pprev;
                    }
                    if (nCheckLevel > 5) {
                        CTransaction txSpender;
                        if (!ReadFromDisk(txSpender, posSpender)) {
                            WriteLog("LoadBlockIndex(): *** cannot read spending transaction of %s:%i from disk\n",
                                     hashTx.ToHex().c_str(), nOutput);
                            pentryRepair = pentry->pprev;
                        } else if (!CheckTransaction(txSpender)) {
                            WriteLog("LoadBlockIndex(): *** spending transaction of %s:%i is invalid\n",
                                     hashTx.ToHex().c_str(), nOutput);
                            pentryRepair = pentry->pprev;
                        } else {
                            // A readable and valid transaction may still be the wrong one, so one
                            // of its inputs must name exactly this output.
                            const COutPoint prevout(hashTx, nOutput);
                            bool fFound = false;
                            for (const CTxIn& txin : txSpender.vin)
                                fFound = fFound || txin.prevout == prevout;
                            if (!fFound) {
                                WriteLog("LoadBlockIndex(): *** spending transaction of %s:%i does not spend it\n",
                                         hashTx.ToHex().c_str(), nOutput);
                                pentryRepair = pentry->pprev;
                            }
                        }
                    }
                }
                // Unspent positions are counted too, since nOutput has to stay equal to the index
                // into vSpent.
                nOutput++;
            }
        }
    }
    if (nCheckLevel > 4) {
        // The opposite direction: what this transaction spends must be marked as spent in the
        // index. An input whose transaction has no index entry is passed over, as happens with the
        // null prevout of a coin generation.
        for (const CTxIn& txin : tx.vin) {
            CTxIndexEntry txindexPrev;
            if (!txdb.ReadTxIndex(txin.prevout.hash, txindexPrev))
                continue;
            // The size is compared first to keep the subscript in range. Adding size_t(1) widens
            // the sum, so where size_t has 64 bits an n of 0xFFFFFFFF does not wrap to 0.
            if (txindexPrev.vSpent.size() < txin.prevout.n + size_t(1) || txindexPrev.vSpent[txin.prevout.n].IsNull()) {
                WriteLog("LoadBlockIndex(): *** found unspent prevout %s:%i in %s\n",
                         txin.prevout.hash.ToHex().c_str(), txin.prevout.n, hashTx.ToHex().c_str());
                pentryRepair = pentry->pprev;
            }
        }
    }
}

}  // namespace

bool CTxDB::LoadBlockIndex()
{
    // An index already in memory is kept, so a second call does nothing.
    if (!mapBlockIndex.empty())
        return true;

    const leveldb::Status status = LoadBlockRecords(pIndexDb);
    if (!status.ok())
        return LogError("CTxDB::LoadBlockIndex() : reading the block records failed: %s", status.ToString().c_str());
    // The pass may have stopped halfway, leaving entries that look like placeholders. Returning
    // here keeps a shutdown from being reported as a damaged index.
    if (fShutdownAsked)
        return true;
    if (!ComputeDerivedValues())
        return false;

    // Without a best chain and without a genesis the database is new, which counts as success and
    // leaves pBestEntry alone. A genesis without a best chain is an error.
    if (!ReadHashBestChain(hashBestChain)) {
        if (!pGenesisEntry)
            return true;
        return LogError("CTxDB::LoadBlockIndex() : hashBestChain not loaded");
    }
    auto itBest = mapBlockIndex.find(hashBestChain);
    if (itBest == mapBlockIndex.end())
        return LogError("CTxDB::LoadBlockIndex() : hashBestChain not found in the block index");
    // The trust copied below is valid only because ComputeDerivedValues has already run.
    pBestEntry = itBest->second;
    nBestHeight = pBestEntry->nHeight;
    bestChainTrust = pBestEntry->chainTrust;
    WriteLog("LoadBlockIndex(): hashBestChain=%s  height=%d  trust=%s  date=%s\n",
             ShortHash(hashBestChain).c_str(), nBestHeight,
             CBigNum(bestChainTrust).ToString().c_str(),
             FormatUtcTime("%x %H:%M:%S", pBestEntry->GetBlockTime()).c_str());

    {
        // The inner scope holds the lock just for reading and logging the shared hash, not during
        // the long block checks.
        LOCK(Checkpoints::cs_hashSyncCheckpoint);
        if (!ReadSyncCheckpoint(Checkpoints::hashSyncCheckpoint))
            return LogError("CTxDB::LoadBlockIndex() : hashSyncCheckpoint not loaded");
        WriteLog("LoadBlockIndex(): synchronized checkpoint %s\n", Checkpoints::hashSyncCheckpoint.ToHex().c_str());
    }

    CBigNum bnInvalidTrust = 0;
    // The result is not tested, so a failed read here does not fail the load.
    ReadBestInvalidTrust(bnInvalidTrust);
    bnBestInvalidTrust = bnInvalidTrust.ToUint256();

    const int nCheckLevel = static_cast<int>(OptionInt64("-checklevel", 1));
    // A depth of 0 asks for the whole chain: the huge number is cut to nBestHeight below. A
    // negative depth puts the walk's lower bound above the tip, so no block is checked.
    int nCheckDepth = static_cast<int>(OptionInt64("-checkblocks", 2500));
    if (nCheckDepth == 0)
        nCheckDepth = 1000000000;
    nCheckDepth = std::min(nCheckDepth, nBestHeight);
    WriteLog("Verifying last %i blocks at level %i\n", nCheckDepth, nCheckLevel);

    CBlockIndexEntry* pentryRepair = nullptr;
    VisitedBlockMap mapVisitedBlockPos;
    // With nBestHeight 10000 and a depth of 2500 the walk covers heights 10000 down to 7500, both
    // included. The genesis is left out, having no parent to fall back to.
    for (CBlockIndexEntry* pentry = pBestEntry;
         pentry && pentry->pprev && !fShutdownAsked && pentry->nHeight >= int64_t(nBestHeight) - nCheckDepth;
         pentry = pentry->pprev) {
        CBlock block;
        // An unreadable block fails the load at once, whereas one that reads but fails its checks
        // only sets the repair entry.
        if (!ReadFromDisk(block, pentry))
            return LogError("LoadBlockIndex() : block.ReadFromDisk failed");
        if (nCheckLevel > 0 && !CheckBlock(block, true, true, nCheckLevel > 6)) {
            WriteLog("LoadBlockIndex() : *** found bad block at %d, hash=%s\n", pentry->nHeight,
                     pentry->GetBlockHash().ToHex().c_str());
            // Overwritten without a comparison: each later find lies lower, so the parent of the
            // lowest bad block remains at the end.
            pentryRepair = pentry->pprev;
        }
        if (nCheckLevel > 1) {
            // Recorded before the transactions are checked, so a spend within the same block finds
            // its own block.
            mapVisitedBlockPos[std::make_pair(pentry->nFile, pentry->nBlockPos)] = pentry;
            for (const CTransaction& tx : block.vtx)
                CheckIndexedTransaction(*this, tx, nCheckLevel, pentry, mapVisitedBlockPos, pentryRepair);
        }
    }

    // After a shutdown request the walk may have missed lower bad blocks, so the chain is not
    // moved on its partial result.
    if (pentryRepair && !fShutdownAsked) {
        WriteLog("LoadBlockIndex() : *** moving best chain pointer back to block %d\n", pentryRepair->nHeight);
        CBlock block;
        if (!ReadFromDisk(block, pentryRepair))
            return LogError("LoadBlockIndex() : block.ReadFromDisk failed");
        CTxDB txdbRepair("r+");
        if (!SetBestChain(block, txdbRepair, pentryRepair))
            return LogError("LoadBlockIndex() : moving the best chain back to block %d failed",
                            pentryRepair->nHeight);
    }
    // For the threads that read the best chain without cs_main: the initial
    // sync test, the minter.
    PublishBestChain(pBestEntry->GetBlockTime());
    return true;
}
