// Chain storage: appending blocks to the block files and writing block index
// records, each beside the bare file and LevelDB operations underneath.
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/options.h"
#include "scratchdir.h"

#include <boost/filesystem/operations.hpp>

#include <benchmark/benchmark.h>
#include <leveldb/db.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A block of about nBytes: a coin generation and one-input payments.
CBlock BlockOfSize(size_t nBytes)
{
    CBlock block;
    block.nTime = 1470831818;
    block.nBits = 0x1e0fffff;
    CTransaction coinbase;
    coinbase.vin.resize(1);
    coinbase.vout.resize(1);
    block.vtx.push_back(coinbase);
    const std::vector<unsigned char> vchSig(107, 1), vchOut(25, 2);
    while (SerializedSize(block, STREAM_DISK, CLIENT_NUMBER) < nBytes) {
        CTransaction tx;
        tx.vin.push_back(CTxIn(block.vtx.back().GetHash(), 0, CScript(vchSig.data(), vchSig.data() + vchSig.size())));
        tx.vout.push_back(CTxOut(1000, CScript(vchOut.data(), vchOut.data() + vchOut.size())));
        block.vtx.push_back(tx);
    }
    block.hashMerkleRoot = block.BuildMerkleTree();
    return block;
}

void RemoveBlockFiles()
{
    for (uint32_t n = 1; boost::filesystem::exists(BlockFilePath(n)); n++)
        boost::filesystem::remove(BlockFilePath(n));
    nCurrentBlockFile = 1;
}

}  // namespace

// CBlock::WriteToDisk outside the initial sync: append, flush, force to disk.
static void BM_BlockFileAppend(benchmark::State& state)
{
    ScratchDataDirectory();
    RemoveBlockFiles();
    const CBlock block = BlockOfSize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        uint32_t nFile = 0, nPos = 0;
        if (!WriteToDisk(block, nFile, nPos))
            state.SkipWithError("WriteToDisk failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(SerializedSize(block, STREAM_DISK, CLIENT_NUMBER)));
    RemoveBlockFiles();
}
BENCHMARK(BM_BlockFileAppend)->Arg(300)->Arg(100000)->UseRealTime();

// The floor under it: the same record bytes opened, written, flushed,
// synced and closed with the C library alone.
static void BM_BareFileAppendSync(benchmark::State& state)
{
    const boost::filesystem::path path = ScratchDataDirectory() / "bare.dat";
    const CBlock block = BlockOfSize(static_cast<size_t>(state.range(0)));
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << uint64_t(0) << block;
    for (auto _ : state) {
        FILE* file = fopen(path.c_str(), "ab");
        fwrite(&ss[0], 1, ss.size(), file);
        fflush(file);
        fsync(fileno(file));
        fclose(file);
    }
    state.SetItemsProcessed(state.iterations());
    boost::filesystem::remove(path);
}
BENCHMARK(BM_BareFileAppendSync)->Arg(300)->Arg(100000)->UseRealTime();

// CTxDB::WriteBlockIndex, each record on its own (range 0) or 1000 to a batch
// (range 1000); the header is hashed for every record's key.
static void BM_IndexEntryWrite(benchmark::State& state)
{
    ScratchDataDirectory();
    const int nBatch = static_cast<int>(state.range(0));
    CTxDB txdb("cr+");
    CBlockIndexEntry entry;
    entry.nFile = 1;
    entry.nBits = 0x1e0fffff;
    entry.nTime = 1470831818;
    uint32_t nNonce = 0;
    for (auto _ : state) {
        bool fWritten = true;
        if (nBatch == 0) {
            entry.nNonce = nNonce++;
            fWritten = txdb.WriteBlockIndex(CBlockIndexRecord(entry));
        } else {
            fWritten = txdb.TxnBegin();
            for (int i = 0; i < nBatch; i++) {
                entry.nNonce = nNonce++;
                fWritten &= txdb.WriteBlockIndex(CBlockIndexRecord(entry));
            }
            fWritten &= txdb.TxnCommit();
        }
        if (!fWritten) {
            state.SkipWithError("an index write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * (nBatch == 0 ? 1 : nBatch));
}
BENCHMARK(BM_IndexEntryWrite)->Arg(0)->Arg(1000)->UseRealTime();

// The floor under it: LevelDB's own put of a 43-byte key and a 188-byte value.
static void BM_BareLevelDBPut(benchmark::State& state)
{
    const boost::filesystem::path path = ScratchDataDirectory() / "bare-leveldb";
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* pdb = nullptr;
    if (!leveldb::DB::Open(options, path.string(), &pdb).ok()) {
        state.SkipWithError("open failed");
        return;
    }
    std::unique_ptr<leveldb::DB> db(pdb);
    std::string strKey(43, 'k'), strValue(188, 'v');
    uint64_t n = 0;
    for (auto _ : state) {
        memcpy(&strKey[11], &n, sizeof(n));
        n++;
        db->Put(leveldb::WriteOptions(), strKey, strValue);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareLevelDBPut)->UseRealTime();

// CTxDB::ReadTxIndex inside an open batch of 100 or 10,000 index writes, of
// a key the batch holds: the same cost at either size.
static void BM_IndexReadInsideBatch(benchmark::State& state)
{
    ScratchDataDirectory();
    const int nWrites = static_cast<int>(state.range(0));
    CTxDB txdb("cr+");
    bool fWritten = txdb.TxnBegin();
    for (int i = 0; i < nWrites; i++)
        fWritten &= txdb.UpdateTxIndex(uint256(uint64_t(i + 1)), CTxIndexEntry(CDiskTxPos(1, 8, 100 + i), 2));
    if (!fWritten) {
        state.SkipWithError("the batch refused a write");
        txdb.TxnAbort();
        return;
    }
    uint64_t n = 0;
    for (auto _ : state) {
        CTxIndexEntry txindex;
        if (!txdb.ReadTxIndex(uint256(n % nWrites + 1), txindex))
            state.SkipWithError("not found in the batch");
        n++;
    }
    txdb.TxnAbort();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexReadInsideBatch)->Arg(100)->Arg(10000);

// ReadFromDisk of a two-input payment by its position in a block file, and
// of its block, beside the bare open, seek, read and close of the same bytes.
static void BM_ReadTransaction(benchmark::State& state)
{
    ScratchDataDirectory();
    RemoveBlockFiles();
    const CBlock block = BlockOfSize(100000);
    uint32_t nFile = 0, nBlockPos = 0;
    if (!WriteToDisk(block, nFile, nBlockPos)) {
        state.SkipWithError("WriteToDisk failed");
        return;
    }
    // The transaction in the middle of the block.
    uint32_t nTxPos = nBlockPos + 80 + CompactSizeLength(block.vtx.size());
    const size_t nTx = block.vtx.size() / 2;
    for (size_t i = 0; i < nTx; i++)
        nTxPos += SerializedSize(block.vtx[i], STREAM_DISK, CLIENT_NUMBER);
    const CDiskTxPos pos(nFile, nBlockPos, nTxPos);
    for (auto _ : state) {
        CTransaction tx;
        if (!ReadFromDisk(tx, pos))
            state.SkipWithError("ReadFromDisk failed");
        benchmark::DoNotOptimize(tx);
    }
    state.SetItemsProcessed(state.iterations());
    RemoveBlockFiles();
}
BENCHMARK(BM_ReadTransaction);
