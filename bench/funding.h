// The benchmarks' funding: a scratch data directory with an index, and
// signed payments from stored, indexed outputs of one coin each.
#ifndef QUORVELLA_BENCH_FUNDING_H
#define QUORVELLA_BENCH_FUNDING_H

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "crypto/key.h"
#include "primitives/block.h"
#include "script/interpreter.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace benchfunding {

const int64_t COIN = 100000000;

inline CKey BenchKey()
{
    CSecretBytes vchSecret(32, 0);
    vchSecret[31] = 42;
    CKey key;
    key.SetSecret(vchSecret, true);
    return key;
}

inline CScript KeyScript(const CKey& key)
{
    return CScript() << key.GetPubKey().Raw() << OP_CHECKSIG;
}

inline void SignInputs(CTransaction& tx, const CKey& key)
{
    for (unsigned int i = 0; i < tx.vin.size(); i++) {
        std::vector<unsigned char> vchSig;
        key.SignDer(SignatureHash(KeyScript(key), tx, i, HASHTYPE_ALL), vchSig);
        vchSig.push_back(HASHTYPE_ALL);
        tx.vin[i].scriptSig = CScript() << vchSig;
    }
}

// A scratch data directory with an index, and funding transactions of
// nOutputs outputs of one coin each to the bench key, stored in the block
// files and indexed.
class CFunding
{
public:
    const CKey key = BenchKey();
    std::vector<COutPoint> vOutPoints;
    uint256 hashBlock;  // the block that holds the funding

    explicit CFunding(int nOutputs)
    {
        static bool fDataDir = false;
        if (!fDataDir) {
            std::string strTemplate =
                (boost::filesystem::temp_directory_path() / "quorvella-bench-XXXXXX").string();
            if (!mkdtemp(&strTemplate[0]))
                std::abort();
            setenv("XDG_DATA_HOME", strTemplate.c_str(), 1);
            SetLogFilePath((boost::filesystem::path(strTemplate) / "debug.log").string());
            fDataDir = true;
        }
        static unsigned char cSalt = 0;
        // A coin generation and a coinstake first: a proof-of-stake block,
        // which reads back whole without proof of work.
        CBlock block;
        block.vtx.resize(2);
        block.vtx[0].vin.resize(1);
        block.vtx[0].vin[0].scriptSig = CScript() << std::vector<unsigned char>(4, ++cSalt);
        block.vtx[0].vout.push_back(CTxOut(0, CScript()));
        block.vtx[1].vin.push_back(CTxIn(uint256(cSalt * 100000), 0));
        block.vtx[1].vout.push_back(CTxOut(0, CScript()));
        block.vtx[1].vout.push_back(CTxOut(COIN, KeyScript(key)));
        // Funding transactions of ten outputs each, like ordinary payments.
        for (int n = 0; n < nOutputs; n += 10) {
            CTransaction tx;
            tx.nTime = 1000;
            tx.vin.push_back(CTxIn(uint256(cSalt * 100000 + n + 1), 0));
            for (int i = n; i < nOutputs && i < n + 10; i++)
                tx.vout.push_back(CTxOut(COIN, KeyScript(key)));
            block.vtx.push_back(tx);
        }
        uint32_t nFile, nBlockPos;
        if (!WriteToDisk(block, nFile, nBlockPos))
            std::abort();
        hashBlock = block.GetHash();
        CTxDB txdb("cr+");
        uint32_t nTxPos = nBlockPos + 80 + (block.vtx.size() < 253 ? 1 : 3);
        for (const CTransaction& tx : block.vtx) {
            if (!txdb.UpdateTxIndex(tx.GetHash(), CTxIndexEntry(CDiskTxPos(nFile, nBlockPos, nTxPos), tx.vout.size())))
                std::abort();
            nTxPos += tx.SerializedSize();
            if (&tx == &block.vtx[0] || &tx == &block.vtx[1])
                continue;
            for (uint32_t i = 0; i < tx.vout.size(); i++)
                vOutPoints.push_back(COutPoint(tx.GetHash(), i));
        }
    }

    // Signed payments, each spending nInputs funding outputs of its own and
    // paying them less a fee of 0.1 coin.
    std::vector<CTransaction> Payments(int nInputs) const
    {
        std::vector<CTransaction> vtx;
        for (size_t n = 0; n + nInputs <= vOutPoints.size(); n += nInputs) {
            CTransaction tx;
            tx.nTime = 2000;
            for (int i = 0; i < nInputs; i++)
                tx.vin.push_back(CTxIn(vOutPoints[n + i].hash, vOutPoints[n + i].n));
            tx.vout.push_back(CTxOut(nInputs * COIN - COIN / 10, KeyScript(key)));
            SignInputs(tx, key);
            vtx.push_back(tx);
        }
        return vtx;
    }
};

// Frees every index entry and empties the best chain.
inline void ClearBlockIndex()
{
    LOCK(cs_main);
    for (auto& item : mapBlockIndex)
        delete item.second;
    mapBlockIndex.clear();
    ForgetBlockIndexEntries();
    pGenesisEntry = pBestEntry = nullptr;
    hashBestChain = uint256();
    nBestHeight = -1;
}

inline void ClearPool()
{
    LOCK(mempool.cs);
    mempool.mapPoolTx.clear();
    mempool.mapPoolSpends.clear();
}

}  // namespace benchfunding

#endif  // QUORVELLA_BENCH_FUNDING_H
