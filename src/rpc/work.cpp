/*
 * Builds proof-of-work candidates and takes solved ones back for four RPC commands. A command that
 * hands out work passes through CheckCanWork, takes its CWorkState from StateOf and lets
 * RefreshWork decide whether the stored block still serves. For getwork and getworkex, NewWorkUnit
 * then gives the block a new merkle root and files it in the state; a later submission finds the
 * block again by that root in SubmittedBlock and goes on to SubmitWork. getblocktemplate only
 * describes its block, and submitblock uses no stored state at all.
 */
#include "rpc/work.h"

#include "chain/blockaccept.h"
#include "chain/blockcheck.h"
#include "chain/blockindex.h"
#include "chain/blockprocess.h"
#include "chain/fetchedinputs.h"
#include "chain/main.h"
#include "chain/miner.h"
#include "chain/reward.h"
#include "chain/status.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "chain/workbuffers.h"
#include "crypto/bignum.h"
#include "net/peerlist.h"
#include "node/nodestate.h"
#include "primitives/block.h"
#include "rpc/jsonrpc.h"
#include "rpc/params.h"
#include "rpc/rawtransactions.h"
#include "support/clock.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "support/uint256.h"
#include "support/util.h"
#include "wallet/keypool.h"
#include "wallet/stakeminer.h"
#include "wallet/wallet.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// The last help line of the two template commands: where the template protocol is described.
const char* const TEMPLATE_PROTOCOL_LINE = "See BIP 22 (https://en.bitcoin.it/wiki/BIP_0022) for the whole template protocol.";

// One command's work: the block built last on pWorkPrevEntry and, for
// getwork and getworkex, every block built since the best block changed and
// every unit handed out for them (by merkle root: the block and its coin
// generation's input script at the time).
struct CWorkState {
    // The block pointers own nothing: they point into vWorkBlocks, so the two containers must be
    // cleared together.
    std::map<uint256, std::pair<CBlock*, CScript>> mapWorkTemplates;
    std::vector<std::unique_ptr<CBlock>> vWorkBlocks;
    std::unique_ptr<CBlock> templateBlock;  // getblocktemplate's one block
    CReserveKey workReserveKey{mainWallet};
    // Null means that no usable block is held. It differs from the best entry, so the next
    // RefreshWork builds a block.
    const CBlockIndexEntry* pWorkPrevEntry = nullptr;
    uint32_t nWorkUpdateSnapshot = 0;
    int64_t nWorkBuildTime = 0;
    // The block that new units are cut from, owned by vWorkBlocks or templateBlock. It is null
    // from the start of a rebuild until CreateNewBlock succeeds.
    CBlock* pWorkBlock = nullptr;
    // Carried over from one block to the next: RefreshWork leaves it alone.
    unsigned int nWorkExtraNonce = 0;
};

// Each command has its own state, so a unit from getwork is not found by getworkex, nor the other
// way round.
std::unique_ptr<CWorkState> getworkState;
std::unique_ptr<CWorkState> getworkexState;
std::unique_ptr<CWorkState> templateState;

CWorkState& StateOf(std::unique_ptr<CWorkState>& state)
{
    // Made at first use, so the reserve key is bound to mainWallet as it is then, not during
    // static initialization.
    if (!state)
        state = std::make_unique<CWorkState>();
    return *state;
}

// The checks before any work: peers, the sync, the height limit.
void CheckCanWork() REQUIRES(cs_main)
{
    {
        // The peer list has its own lock, held just for this test and released before the chain is
        // looked at.
        LOCK(cs_vNodes);
        if (vNodes.empty())
            throw MakeRpcError(RPC_NOT_CONNECTED, "Quorvella is not connected!");
    }
    if (IsInitialSync())
        throw MakeRpcError(RPC_DOWNLOADING, "Quorvella is downloading blocks...");
    // This tests the tip, not the block to be built: if the limit were 1000, a tip at 999 would
    // pass and the work would be for height 1000. Submissions through getwork and getworkex pass
    // the same test.
    if (pBestEntry->nHeight >= LAST_PROOF_OF_WORK_HEIGHT)
        throw MakeRpcError(RPC_FAILURE, "No more PoW blocks");
}

// A new block when the best block changed, or when the pool changed and the
// block is older than nLimitSeconds. fKeepOld: getwork's and getworkex's
// blocks stay submittable until the best block changes.
void RefreshWork(CWorkState& state, int64_t nLimitSeconds, bool fKeepOld) REQUIRES(cs_main)
{
    const bool fNewTip = state.pWorkPrevEntry != pBestEntry;
    // On an unchanged tip both conditions must hold for a rebuild. With a limit of 60, a block
    // built at time 1000 is kept at 1060 whatever the pool did, and replaced at 1061 if the
    // counter has moved.
    if (!fNewTip && (nTxUpdateCounter == state.nWorkUpdateSnapshot ||
                     CurrentTime() - state.nWorkBuildTime <= nLimitSeconds))
        return;
    if (fKeepOld) {
        // On the same tip the older blocks stay in memory beside the new one, because miners may
        // still return units cut from them. On a new tip the map goes first, as it points into the
        // blocks.
        if (fNewTip) {
            state.mapWorkTemplates.clear();
            state.vWorkBlocks.clear();
        }
    } else {
        state.templateBlock.reset();
    }
    // Both pointers are cleared before the build. If CreateNewBlock fails, the throw leaves a null
    // previous entry behind, and the next call tries again instead of using a missing block.
    state.pWorkBlock = nullptr;
    state.pWorkPrevEntry = nullptr;
    // Noted before the build, so a pool change arriving during it would count as newer than the
    // block.
    state.nWorkUpdateSnapshot = nTxUpdateCounter;
    const CBlockIndexEntry* pPrevEntry = pBestEntry;
    state.nWorkBuildTime = CurrentTime();

    CWalletCoinbaseKey coinbaseKey(mainWallet);
    std::unique_ptr<CBlock> block = CreateNewBlock(&coinbaseKey, false);
    if (!block)
        throw MakeRpcError(RPC_OUT_OF_MEMORY, "Out of memory");
    // Taken before the move below; moving the unique_ptr passes on ownership but leaves the block
    // at the same address.
    state.pWorkBlock = block.get();
    if (fKeepOld)
        state.vWorkBlocks.push_back(std::move(block));
    else
        state.templateBlock = std::move(block);
    // Set last: a non-null entry here says that pWorkBlock is complete and was built on it.
    state.pWorkPrevEntry = pPrevEntry;
}

uint32_t ReadLittleEndian32(const unsigned char* p)
{
    // The bytes 78 56 34 12 give 0x12345678. Each byte is widened to uint32_t before its shift,
    // since shifting a promoted int by 24 could run into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Two digits a byte, in memory order, with no reversal.
std::string HexOf(const unsigned char* p, size_t n) { return BytesToHex(p, p + n); }

// The target of the bits, least significant byte first.
std::string TargetHex(uint32_t nBits)
{
    // For bits 0x1d00ffff the number is 0xffff shifted left by 26 bytes, so the text is 52 zeros,
    // then ffff, then 8 zeros.
    CBigNum bnTarget;
    bnTarget.FromCompact(nBits);
    const uint256 target = bnTarget.ToUint256();
    return HexOf(target.begin(), target.size());
}

// A fresh unit of the state's block: a new extra nonce, so a new merkle
// root, entered for its submission; its data buffer.
std::string NewWorkUnit(CWorkState& state, unsigned char* pmidstate, unsigned char* phash1) REQUIRES(cs_main)
{
    // RefreshWork must have succeeded first, as the block is used without a null test. The caller
    // also sets the block's time beforehand, because the header is copied into the buffer here.
    CBlock& block = *state.pWorkBlock;
    block.nNonce = 0;
    IncrementBlockExtraNonce(&block, state.pWorkPrevEntry, state.nWorkExtraNonce);
    // Units cut from one block share that block, and each new one overwrites the input script.
    // Saving the script with its root lets unit A be returned after unit B has been handed out.
    state.mapWorkTemplates[block.hashMerkleRoot] = std::make_pair(&block, block.vtx[0].vin[0].scriptSig);
    unsigned char data[128];
    FormatWorkBuffers(block, pmidstate, data, phash1);
    return HexOf(data, sizeof(data));
}

// The stored block of a submitted unit with its time and nonce, or null
// when its merkle root was never handed out (or is no longer current). The
// coin generation's input script is restored.
CBlock* SubmittedBlock(CWorkState& state, const std::string& strData)
{
    std::vector<unsigned char> vchData = HexToBytes(strData);
    // A unit is exactly 128 bytes, or 256 hex digits; the fixed offsets read below depend on this.
    if (vchData.size() != 128)
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid parameter");
    // Must precede the reads below, which expect the fields at their places in a serialized block
    // header.
    SwapWorkWords(vchData.data(), vchData.size());
    uint256 hashMerkleRoot;
    // The merkle root fills header bytes 36 to 67, the time 68 to 71 and the nonce 76 to 79. The
    // version, previous hash and bits that the miner sends are not read; the stored block's own
    // values stand.
    memcpy(hashMerkleRoot.begin(), &vchData[36], 32);
    auto it = state.mapWorkTemplates.find(hashMerkleRoot);
    if (it == state.mapWorkTemplates.end())
        return nullptr;
    CBlock* pblock = it->second.first;
    pblock->nTime = ReadLittleEndian32(&vchData[68]);
    pblock->nNonce = ReadLittleEndian32(&vchData[76]);
    pblock->vtx[0].vin[0].scriptSig = it->second.second;
    return pblock;
}

// The block's proof of work checked and the block handed to the chain.
bool SubmitWork(CWorkState& state, CBlock& block)
{
    // The stored root belongs to the unit cut last, while the coin generation may just have been
    // restored or replaced. Rebuilding the root makes the header match the transactions before the
    // work is checked.
    block.hashMerkleRoot = block.BuildMerkleTree();
    return CheckWork(block, *mainWallet, state.workReserveKey);
}

}  // namespace

CJsonValue RpcGetWork(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error(
            "getwork [data]\n"
            "If [data] is not specified, returns formatted hash data to work on:\n"
            "  \"midstate\" : precomputed hash state after hashing the first half of the data (DEPRECATED)\n"
            "  \"data\" : block data\n"
            "  \"hash1\" : formatted hash buffer for second hash (DEPRECATED)\n"
            "  \"target\" : little endian hash target\n"
            "If [data] is specified, tries to solve the block and returns true if it was successful.");
    AssertLockHeld(cs_main);
    CheckCanWork();
    CWorkState& state = StateOf(getworkState);
    if (params.empty()) {
        RefreshWork(state, 60, true);
        // The time must be fresh before NewWorkUnit, which writes it into the data the miner
        // receives.
        RefreshTime(*state.pWorkBlock);
        unsigned char midstate[32];
        unsigned char hash1[64];
        const std::string strData = NewWorkUnit(state, midstate, hash1);
        return CJsonObject{{"midstate", HexOf(midstate, sizeof(midstate))},
                           {"data", strData},
                           {"hash1", HexOf(hash1, sizeof(hash1))},
                           {"target", TargetHex(state.pWorkBlock->nBits)}};
    }
    CBlock* pblock = SubmittedBlock(state, params[0].GetStr());
    // An unknown or outdated merkle root gives a plain false, not an error.
    return pblock != nullptr && SubmitWork(state, *pblock);
}

CJsonValue RpcGetWorkEx(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 2)
        throw std::runtime_error("getworkex [data, coinbase]\n"
                                 "If [data, coinbase] is not specified, returns extended work data.\n");
    AssertLockHeld(cs_main);
    CheckCanWork();
    CWorkState& state = StateOf(getworkexState);
    if (params.empty()) {
        RefreshWork(state, 60, true);
        CBlock& block = *state.pWorkBlock;
        // A block's time must lie above the median of its predecessors: with a median of 1000 and
        // a network time of 990, the block gets 1001.
        block.nTime = static_cast<uint32_t>(std::max(state.pWorkPrevEntry->GetMedianTimePast() + 1, NetworkTime()));
        unsigned char midstate[32];
        unsigned char hash1[64];
        // Comes before the coinbase is serialized below, so that the coinbase text carries the
        // same extra nonce as the merkle root in the data.
        const std::string strData = NewWorkUnit(state, midstate, hash1);

        CJsonArray vMerkle;
        // The branch for position 0 holds the hashes to combine with the coinbase's hash on the
        // way to the root; four transactions give two. It does not depend on the coinbase, so a
        // miner can change that and still work out the new root.
        for (const uint256& hash : block.GetMerkleBranch(0))
            vMerkle.push_back(HexOf(hash.begin(), hash.size()));
        return CJsonObject{{"data", strData},
                           {"target", TargetHex(block.nBits)},
                           {"coinbase", TxToRawHex(block.vtx[0])},
                           {"merkle", std::move(vMerkle)}};
    }
    const std::string& strData = params[0].GetStr();
    const std::vector<unsigned char> vchCoinbase =
        params.size() > 1 ? HexToBytes(params[1].GetStr()) : std::vector<unsigned char>();
    // The lookup needs the root that was handed out, even when the miner sends a changed coinbase;
    // SubmitWork works out the new root afterwards.
    CBlock* pblock = SubmittedBlock(state, strData);
    if (pblock == nullptr)
        return false;
    // A coinbase that is left out, or decodes to no bytes, keeps the stored one with its restored
    // script.
    if (!vchCoinbase.empty()) {
        CDataStream ssCoinbase(vchCoinbase.begin(), vchCoinbase.end(), STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
        CTransaction coinbase;
        // Decoded into a local first, so an exception thrown while decoding leaves the block's
        // coinbase as it was.
        ssCoinbase >> coinbase;
        pblock->vtx[0] = coinbase;
    }
    return SubmitWork(state, *pblock);
}

CJsonValue RpcGetBlockTemplate(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error(
            std::string("getblocktemplate [params]\n"
                        "Returns data needed to construct a block to work on:\n"
                        "  \"version\" : block version\n"
                        "  \"previousblockhash\" : hash of current highest block\n"
                        "  \"transactions\" : contents of non-coinbase transactions that should be included in "
                        "the next block\n"
                        "  \"coinbaseaux\" : data that should be included in coinbase\n"
                        "  \"coinbasevalue\" : maximum allowable input to coinbase transaction, including the "
                        "generation award and transaction fees\n"
                        "  \"target\" : hash target\n"
                        "  \"mintime\" : minimum timestamp appropriate for next block\n"
                        "  \"curtime\" : current timestamp\n"
                        "  \"mutable\" : list of ways the block template may be changed\n"
                        "  \"noncerange\" : range of valid nonces\n"
                        "  \"sigoplimit\" : limit of sigops in blocks\n"
                        "  \"sizelimit\" : limit of block size\n"
                        "  \"bits\" : compressed target of next block\n"
                        "  \"height\" : height of the next block\n") +
            TEMPLATE_PROTOCOL_LINE);
    AssertLockHeld(cs_main);
    std::string strMode = "template";
    if (!params.empty()) {
        // A missing mode counts as "template". The mode is settled before CheckCanWork, so a bad
        // request fails the same way whatever the node's condition.
        const CJsonValue& mode = FindJsonMember(params[0].GetObj(), "mode");
        if (mode.Type() == JSON_STR)
            strMode = mode.GetStr();
        else if (!mode.IsNull())
            throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid mode");
    }
    if (strMode != "template")
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Invalid mode");

    CheckCanWork();
    CWorkState& state = StateOf(templateState);
    // With fKeepOld false a rebuild drops the previous block, as no submission has to find it
    // again: finished blocks come back whole through submitblock.
    RefreshWork(state, 5, false);
    CBlock& block = *state.pWorkBlock;
    RefreshTime(block);
    block.nNonce = 0;

    CTxDB txdb("r");
    // Positions count the coinbase as 0, so the first listed transaction is number 1. In a block
    // of coinbase, A and B where B spends A, B's "depends" is [1].
    std::map<uint256, int64_t> mapTxNumbers;
    for (size_t i = 0; i < block.vtx.size(); i++)
        mapTxNumbers[block.vtx[i].GetHash()] = int64_t(i);
    CJsonArray vTransactions;
    for (CTransaction& tx : block.vtx) {
        if (tx.IsCoinBase() || tx.IsCoinStake())
            continue;
        CJsonObject entry{{"data", TxToRawHex(tx)}, {"hash", tx.GetHash().ToHex()}};
        FetchedInputs inputs;
        bool fMalformed = false;
        // When the inputs can't be fetched, the transaction is still listed, but with its data and
        // hash alone.
        if (FetchInputs(tx, txdb, PendingIndexMap(), false, false, inputs, fMalformed)) {
            entry.emplace_back("fee", SumInputValues(tx, inputs) - tx.GetValueOut());
            CJsonArray vDepends;
            for (const auto& input : inputs) {
                // Parents outside this block are not in the map and are left out; "depends" names
                // only transactions of the same template.
                auto it = mapTxNumbers.find(input.first);
                if (it != mapTxNumbers.end())
                    vDepends.push_back(it->second);
            }
            entry.emplace_back("depends", std::move(vDepends));
            // Script-hash operations sit in the scripts the inputs reveal, and the spent outputs
            // tell which inputs those are, hence the need for the fetched inputs.
            entry.emplace_back("sigops", CountLegacySigOps(tx) + CountScriptHashSigOps(tx, inputs));
        }
        vTransactions.push_back(std::move(entry));
    }

    static const CJsonArray aTemplateMutable{"time", "transactions", "prevblock"};
    CBigNum bnTarget;
    bnTarget.FromCompact(block.nBits);
    // The minimum time and the height come from the entry the block was built on, so they agree
    // with its previous hash. The nonce range spans all 32 bits.
    return CJsonObject{
        {"version", block.nVersion},
        {"previousblockhash", block.hashPrevBlock.ToHex()},
        {"transactions", std::move(vTransactions)},
        {"coinbaseaux", CJsonObject{{"flags", BytesToHex(COINBASE_FLAGS.begin(), COINBASE_FLAGS.end())}}},
        {"coinbasevalue", block.vtx[0].vout[0].nValue},
        {"target", bnTarget.ToUint256().ToHex()},
        {"mintime", state.pWorkPrevEntry->GetMedianTimePast() + 1},
        {"mutable", aTemplateMutable},
        {"noncerange", "00000000ffffffff"},
        {"sigoplimit", int64_t(MAX_BLOCK_SIGOPS)},
        {"sizelimit", int64_t(MAX_BLOCK_BYTES)},
        {"curtime", block.nTime},
        {"bits", CompactBitsToHex(block.nBits)},
        {"height", state.pWorkPrevEntry->nHeight + 1},
    };
}

CJsonValue RpcSubmitBlock(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error(std::string("submitblock <hex data> [optional-params-obj]\n"
                                             "[optional-params-obj] parameter is currently ignored.\n"
                                             "Attempts to submit new block to network.\n") +
                                 TEMPLATE_PROTOCOL_LINE);
    AssertLockHeld(cs_main);
    // The block is a local copy decoded from the caller's bytes, so it need not come from a
    // template of this node. CheckCanWork is not called here.
    CBlock block = ReadRawHex<CBlock>(params[0].GetStr(), "Block decode failed");
    if (!ProcessBlock(nullptr, &block))
        return "rejected";
    // A null result means the block was accepted; a refusal is the string above, not an RPC error.
    return CJsonValue();
}

std::vector<CRpcNamedHandler> WorkRpcHandlers()
{
    return {
        {"getwork", RpcGetWork},
        {"getworkex", RpcGetWorkEx},
        {"getblocktemplate", RpcGetBlockTemplate},
        {"submitblock", RpcSubmitBlock},
    };
}

void ResetWorkStates()
{
    // Frees the blocks and reserve keys as well, so units handed out earlier are no longer found.
    // StateOf makes a new state at the next call.
    getworkState.reset();
    getworkexState.reset();
    templateState.reset();
}
