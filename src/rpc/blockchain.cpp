/*
 * Answers JSON-RPC commands about the best chain, single blocks, the memory pool, difficulty and
 * the synchronized checkpoint, and sets the transaction fee. BlockChainRpcHandlers hands the
 * command functions to the dispatcher by name. Both block lookups, by hash and by number, end in
 * DescribeBlockOfEntry, which reads the block from disk and passes it with its index entry to
 * BlockToJson. The chain state behind this (pBestEntry, mapBlockIndex, nBestHeight) is guarded by
 * cs_main, which the caller must already hold; the commands that read it assert this and do not
 * take the lock.
 */
#include "rpc/blockchain.h"

#include "chain/anchoredtx.h"
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/synccheckpoint.h"
#include "common/options.h"
#include "primitives/block.h"
#include "rpc/chainestimates.h"
#include "rpc/jsonrpc.h"
#include "rpc/params.h"
#include "rpc/txjson.h"
#include "support/log.h"
#include "support/serialize.h"
#include "support/util.h"
#include "wallet/payment.h"
#include "wallet/stakeminer.h"

#include <stdexcept>
#include <string>

namespace {

// Hex without its leading zeros; zero is the empty text.
std::string TrustToHex(const uint256& trust)
{
    const std::string strHex = trust.ToHex();
    const size_t nFirst = strHex.find_first_not_of('0');
    // A text of zeros alone gives npos, and substr(npos) would throw, so that case is answered
    // first. "000a3f" becomes "a3f".
    return nFirst == std::string::npos ? std::string() : strHex.substr(nFirst);
}

// A block number parameter: an integer from 0 to the best height.
int BlockNumberParam(const CJsonValue& value) REQUIRES(cs_main)
{
    const int64_t nHeight = value.GetInt64();
    // The range is tested on the 64-bit value, before the cast: narrowed first, 4294967296 would
    // turn into 0 and pass as the genesis block.
    if (nHeight < 0 || nHeight > nBestHeight)
        throw std::runtime_error("Block number out of range.");
    return int(nHeight);
}

// The block of the entry described, with the detail flag of the optional
// second parameter. A block that cannot be read is reported, never
// described from an empty record.
CJsonValue DescribeBlockOfEntry(const CBlockIndexEntry* pentry, const CJsonArray& params) REQUIRES(cs_main)
{
    CBlock block;
    if (!ReadFromDisk(block, pentry, true))
        throw std::runtime_error("Can't read block from disk");
    const bool fTxDetail = params.size() > 1 ? params[1].GetBool() : false;
    return BlockToJson(block, pentry, fTxDetail);
}

CJsonValue GetBlockCount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getblockcount\n"
                                 "Returns the number of blocks in the longest block chain.");
    // This assertion has to follow the help branch: CRpcMethodTable::Help calls the handlers
    // without taking any lock and relies on the throw above.
    AssertLockHeld(cs_main);
    return nBestHeight;
}

CJsonValue GetBestBlockHash(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getbestblockhash\n"
                                 "Returns the hash of the best block in the longest block chain.");
    AssertLockHeld(cs_main);
    return hashBestChain.ToHex();
}

CJsonValue GetBlockHash(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getblockhash <index>\n"
                                 "Returns hash of block in best-block-chain at <index>.");
    AssertLockHeld(cs_main);
    // The result of the search is dereferenced without a null test; BlockNumberParam has already
    // limited the height to the best chain's range.
    return FindBlockIndexEntryByHeight(BlockNumberParam(params[0]))->GetBlockHash().ToHex();
}

CJsonValue GetBlock(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("getblock <hash> [txinfo]\n"
                                 "txinfo optional to print more detailed tx info\n"
                                 "Returns details of a block with given block-hash.");
    AssertLockHeld(cs_main);
    const uint256 hash(params[0].GetStr());
    // The lookup goes by hash alone and does not ask whether the entry is on the best chain, so a
    // block of a side branch can be described too.
    auto mi = mapBlockIndex.find(hash);
    if (mi == mapBlockIndex.end())
        throw MakeRpcError(RPC_INVALID_ITEM, "Block not found");
    return DescribeBlockOfEntry(mi->second, params);
}

CJsonValue GetBlockByNumber(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("getblock <number> [txinfo]\n"
                                 "txinfo optional to print more detailed tx info\n"
                                 "Returns details of a block with given block-number.");
    AssertLockHeld(cs_main);
    const int nHeight = BlockNumberParam(params[0]);
    const CBlockIndexEntry* pentry = pBestEntry;
    // Walks back from the tip, so the cost grows with the distance: at best height 1000, block 990
    // takes ten steps. The range check on nHeight ends the walk at the genesis at the latest,
    // before pprev can be null.
    while (pentry->nHeight > nHeight)
        pentry = pentry->pprev;
    return DescribeBlockOfEntry(pentry, params);
}

CJsonValue GetRawMemPool(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getrawmempool\n"
                                 "Returns all transaction ids in memory pool.");
    std::vector<uint256> vHashes;
    mempool.ListTxHashes(vHashes);
    CJsonArray vIds;
    for (const uint256& hash : vHashes)
        vIds.emplace_back(hash.ToHex());
    return vIds;
}

CJsonValue GetDifficultyCommand(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getdifficulty\n"
                                 "Returns the difficulty as a multiple of the minimum difficulty.");
    AssertLockHeld(cs_main);
    return DifficultyToJson();
}

CJsonValue GetCheckpoint(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getcheckpoint\n"
                                 "Show info of synchronized checkpoint.\n");
    AssertLockHeld(cs_main);
    // Taken after cs_main and held to the end, so that the entry and hashSyncCheckpoint below
    // belong to the same checkpoint. Code that needs both locks must keep this order, or two
    // threads can deadlock.
    LOCK(Checkpoints::cs_hashSyncCheckpoint);
    const CBlockIndexEntry* pentry = Checkpoints::GetSyncCheckpoint();
    if (!pentry)
        throw MakeRpcError(RPC_INVALID_ITEM, "Block not found");
    CJsonObject result{
        {"synccheckpoint", Checkpoints::hashSyncCheckpoint.ToHex()},
        {"height", pentry->nHeight},
        {"timestamp", FormatUtcTime("%Y-%m-%d %H:%M:%S UTC", pentry->GetBlockTime())},
    };
    // A policy other than these three leaves the "policy" member out of the reply.
    if (nCheckpointPolicy == CP_STRICT)
        result.emplace_back("policy", "strict");
    else if (nCheckpointPolicy == CP_ADVISORY)
        result.emplace_back("policy", "advisory");
    else if (nCheckpointPolicy == CP_PERMISSIVE)
        result.emplace_back("policy", "permissive");
    // The presence of the option is enough; its value is not looked at here.
    if (mapOptions.count("-checkpointkey"))
        result.emplace_back("checkpointmaster", true);
    return result;
}

const char* const pszSetTxFeeHelp = "settxfee <amount>\n"
                                    "<amount> is a real and is rounded to the nearest 0.01";

CJsonValue SetTxFee(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error(pszSetTxFeeHelp);
    const int64_t nAmount = AmountFromJson(params[0]);
    // A smaller amount is answered with the help text as an error, and nTransactionFee keeps its
    // value.
    if (nAmount < 10000000)
        throw std::runtime_error(pszSetTxFeeHelp);
    // The integer division drops the remainder: 12345678 becomes 12000000. As the minimum is
    // itself a multiple of 1000000, the stored fee cannot fall below it.
    nTransactionFee = (nAmount / 1000000) * 1000000;
    return true;
}

}  // namespace

CJsonObject DifficultyToJson()
{
    return CJsonObject{
        {"proof-of-work", GetDifficulty(nullptr)},
        {"proof-of-stake", GetDifficulty(FindLastIndexEntryOfKind(pBestEntry, true))},
        {"search-interval", LowWordAsInt32(uint64_t(nLastStakeSearchSpan.load()))},
    };
}

// Needs a non-null entry that belongs to this block, and a block with at least one transaction:
// vtx.at(0) throws on an empty list. Fields come partly from the block and partly from the entry,
// which holds what depends on the chain, such as height, trust and neighbours.
CJsonObject BlockToJson(const CBlock& block, const CBlockIndexEntry* pentry, bool fTxDetail)
{
    const uint256 hash = block.GetHash();
    // The tree's first row is the transactions' ids: each is hashed once, for
    // the coin generation's branch and for the list.
    block.BuildMerkleTree();
    CAnchoredTx txFirst(block.vtx.at(0));
    // Ties the copy of the first transaction to this block, so that its ChainDepth below can serve
    // as the block's confirmations.
    txFirst.SetMerkleBranch(&block);

    CJsonObject result{
        {"hash", hash.ToHex()},
        {"confirmations", txFirst.ChainDepth()},
        {"size", uint64_t(SerializedSize(block, STREAM_NETWORK, PEER_PROTOCOL_NUMBER))},
        {"height", pentry->nHeight},
        {"version", block.nVersion},
        {"merkleroot", block.hashMerkleRoot.ToHex()},
        {"mint", AmountToJson(pentry->nMint)},
        {"time", int64_t(block.nTime)},
        {"nonce", uint64_t(block.nNonce)},
        {"bits", CompactBitsToHex(block.nBits)},
        {"difficulty", GetDifficulty(pentry)},
        {"blocktrust", TrustToHex(pentry->ComputeTrust())},
        {"chaintrust", TrustToHex(pentry->chainTrust)},
    };
    // The genesis has no predecessor and the tip no successor; the member is then left out, not
    // set to null.
    if (pentry->pprev)
        result.emplace_back("previousblockhash", pentry->pprev->GetBlockHash().ToHex());
    if (pentry->pnextBest)
        result.emplace_back("nextblockhash", pentry->pnextBest->GetBlockHash().ToHex());
    result.emplace_back("flags", std::string(pentry->IsProofOfStake() ? "proof-of-stake" : "proof-of-work") +
                                     (pentry->GeneratedStakeModifier() ? " stake-modifier" : ""));
    // A proof-of-work block is proved by its own hash, so "hash" and "proofhash" are equal for it;
    // a proof-of-stake block shows the hash kept in its entry.
    result.emplace_back("proofhash",
                        pentry->IsProofOfStake() ? pentry->hashProof.ToHex() : hash.ToHex());
    // The entropy bit is bit 1 of the flags: flags 6 (binary 110) give 1, flags 5 (binary 101)
    // give 0.
    result.emplace_back("entropybit", int((pentry->nFlags >> 1) & 1));
    // Padded to 16 digits, and the checksum to 8, so unlike the trust values these keep their
    // leading zeros: 0x1f prints as 000000000000001f.
    result.emplace_back("modifier", FormatText("%016llx", (unsigned long long)pentry->nStakeModifier));
    result.emplace_back("modifierchecksum", FormatText("%08x", (unsigned int)pentry->nStakeModifierChecksum));

    CJsonArray vtx;
    vtx.reserve(block.vtx.size());
    for (size_t i = 0; i < block.vtx.size(); i++) {
        // Valid for each i because the tree was built above and its first row has one node per
        // transaction, in block order.
        const std::string strTxId = block.vMerkleTree[i].ToHex();
        if (fTxDetail) {
            CJsonObject entry{{"txid", strTxId}};
            TxToJson(block.vtx[i], uint256(), entry);
            vtx.emplace_back(std::move(entry));
        } else {
            vtx.emplace_back(strTxId);
        }
    }
    result.emplace_back("tx", std::move(vtx));
    if (block.IsProofOfStake())
        result.emplace_back("signature", BytesToHex(block.vchBlockSig));
    return result;
}

std::vector<CRpcNamedHandler> BlockChainRpcHandlers()
{
    // Each name must match a row of the command table exactly; SetHandlers asserts on a name it
    // cannot find.
    return {
        {"getblockcount", GetBlockCount},
        {"getbestblockhash", GetBestBlockHash},
        {"getblockhash", GetBlockHash},
        {"getblock", GetBlock},
        {"getblockbynumber", GetBlockByNumber},
        {"getrawmempool", GetRawMemPool},
        {"getdifficulty", GetDifficultyCommand},
        {"getcheckpoint", GetCheckpoint},
        {"settxfee", SetTxFee},
    };
}
