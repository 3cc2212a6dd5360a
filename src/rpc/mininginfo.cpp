/*
 * Builds the JSON replies to three queries about block production from chain state, the last
 * template's size and transaction count, and the main wallet's stake weights. Each handler throws
 * its usage text as a runtime error, for a help request and for a wrong parameter count alike,
 * before it touches any state. It then asserts that the caller holds cs_main and takes no lock
 * itself.
 */
#include "rpc/mininginfo.h"

#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "chain/miner.h"
#include "chain/reward.h"
#include "chain/warnings.h"
#include "common/datadir.h"
#include "node/nodesettings.h"
#include "node/nodestate.h"
#include "rpc/blockchain.h"
#include "rpc/chainestimates.h"
#include "rpc/params.h"
#include "wallet/stakeminer.h"
#include "wallet/wallet.h"

#include <stdexcept>

namespace {

// The main wallet's stake weights; zeros without a wallet or coins to stake.
struct CStakeWeights {
    uint64_t nMin = 0;
    uint64_t nMax = 0;
    uint64_t nTotal = 0;
};

CStakeWeights MainWalletStakeWeights() REQUIRES(cs_main)
{
    CStakeWeights weights;
    // Without a wallet nothing writes the fields, so their zero initialisers are the answer and
    // callers need no null check.
    if (mainWallet)
        mainWallet->ComputeStakeWeights(*mainWallet, weights.nMin, weights.nMax, weights.nTotal);
    return weights;
}

CJsonValue GetSubsidy(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("getsubsidy [nTarget]\n"
                                 "Returns proof-of-work subsidy value for the specified value of target.");
    AssertLockHeld(cs_main);
    // The target is read for its type only: the subsidy depends on the height.
    if (!params.empty())
        params[0].GetStr();
    return uint64_t(GetProofOfWorkReward(0));
}

CJsonValue GetMiningInfo(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getmininginfo\n"
                                 "Returns an object containing mining-related information.");
    AssertLockHeld(cs_main);
    const CStakeWeights weights = MainWalletStakeWeights();
    // The network estimate goes out unconverted here, while getstakinginfo cuts it to an integer,
    // so the two replies can differ.
    return CJsonObject{
        {"blocks", nBestHeight},
        {"currentblocksize", nLastTemplateSize},
        {"currentblocktx", nLastTemplateTxCount},
        {"difficulty", DifficultyToJson()},
        {"blockvalue", uint64_t(GetProofOfWorkReward(0))},
        {"netmhashps", GetPowMegaHashesPerSecond()},
        {"netstakeweight", GetStakeKernelsPerSecond()},
        {"errors", GetWarnings("statusbar")},
        {"pooledtx", uint64_t(mempool.size())},
        {"stakeweight", CJsonObject{{"minimum", weights.nMin},
                                    {"maximum", weights.nMax},
                                    {"combined", weights.nTotal}}},
        {"stakeinterest", uint64_t(5000000)},
        {"testnet", fTestNet},
    };
}

CJsonValue GetStakingInfo(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getstakinginfo\n"
                                 "Returns an object containing staking-related information.");
    AssertLockHeld(cs_main);
    const uint64_t nWeight = MainWalletStakeWeights().nTotal;
    const uint64_t nNetworkWeight = StakeWeightFigure(GetStakeKernelsPerSecond());
    // Copied once, so that "staking" and "search-interval" describe the same value.
    const int64_t nSearchSpan = nLastStakeSearchSpan;
    // The weight test also guards the division below against zero.
    const bool fStaking = nSearchSpan != 0 && nWeight != 0;
    // Multiplying before dividing keeps the fraction: spacing 60, network weight 150 and own
    // weight 100 give 90, where dividing first would give 60. -1 means no estimate.
    const int32_t nExpectedTime =
        fStaking ? LowWordAsInt32(uint64_t(nTargetSpacing) * nNetworkWeight / nWeight) : -1;
    return CJsonObject{
        {"enabled", NodeSettings().fStaking},
        {"staking", fStaking},
        {"errors", GetWarnings("statusbar")},
        {"currentblocksize", nLastTemplateSize},
        {"currentblocktx", nLastTemplateTxCount},
        {"pooledtx", uint64_t(mempool.size())},
        {"difficulty", GetDifficulty(FindLastIndexEntryOfKind(pBestEntry, true))},
        {"search-interval", LowWordAsInt32(uint64_t(nSearchSpan))},
        {"weight", nWeight},
        {"netstakeweight", nNetworkWeight},
        {"expectedtime", nExpectedTime},
    };
}

}  // namespace

uint64_t StakeWeightFigure(double dEstimate)
{
    // Written as a negation so that NaN, which fails every ordered comparison, also yields 0
    // instead of reaching the cast.
    if (!(dEstimate > 0))
        return 0;
    // The bound is 2^64, which a double holds exactly; casting a value that large to uint64_t
    // would be undefined.
    if (dEstimate >= 18446744073709551616.0)
        return UINT64_MAX;
    return uint64_t(dEstimate);
}

std::vector<CRpcNamedHandler> MiningInfoRpcHandlers()
{
    return {
        {"getsubsidy", GetSubsidy},
        {"getmininginfo", GetMiningInfo},
        {"getstakinginfo", GetStakingInfo},
    };
}
