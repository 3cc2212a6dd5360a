/*
 * Computes what a new block may pay its creator. The proof-of-work side reads the subsidy from a
 * height table through nBestHeight; the proof-of-stake side turns the coin age that ComputeCoinAge
 * sums over a transaction's inputs into a subsidy, with AsSigned bridging the unsigned age and the
 * signed reward argument.
 */
#include "chain/reward.h"

#include "chain/blockfile.h"
#include "chain/chainsettings.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/netparams.h"
#include "crypto/bignum.h"
#include "primitives/amount.h"
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "support/clock.h"
#include "support/log.h"

#include <algorithm>
#include <cstdint>

int64_t AsSigned(uint64_t n)
{
    if (n <= static_cast<uint64_t>(INT64_MAX))
        return static_cast<int64_t>(n);
    // Inverting first keeps the cast in range: 2^64 - 1 inverts to 0 and gives -1, and 2^63
    // inverts to INT64_MAX and gives INT64_MIN.
    return -static_cast<int64_t>(~n) - 1;
}

int64_t ProofOfWorkSubsidy(int nHeight)
{
    if (nHeight == 0)
        return 3000000 * UNITS_PER_COIN;
    if (nHeight < 1575360)
        return 31 * UNITS_PER_COIN;
    if (nHeight == 1575360)
        return 1 * UNITS_PER_COIN;
    return 23 * UNITS_PER_COIN;
}

int64_t GetProofOfWorkReward(int64_t nFees)
{
    const int64_t nSubsidy = ProofOfWorkSubsidy(nBestHeight);
    if (fDebugOutput && ChainSettings().fPrintCreation)
        WriteLog("GetProofOfWorkReward() : create=%s nSubsidy=%lld\n", AmountToText(nSubsidy).c_str(),
                 static_cast<long long>(nSubsidy));
    if (nBestHeight == 0)
        return nSubsidy;
    return nSubsidy + nFees;
}

int64_t GetProofOfStakeReward(int64_t nCoinAge, int64_t nFees)
{
    // Multiplied unsigned because signed overflow is undefined. One coin held 365 days has a coin
    // age of 36,500,000,000 and earns 100,000,000 units, one coin.
    const int64_t nProduct = AsSigned(static_cast<uint64_t>(nCoinAge) * static_cast<uint64_t>(UNITS_PER_COIN));
    const int64_t nSubsidy = nProduct / 36500000000LL;
    if (fDebugOutput && ChainSettings().fPrintCreation)
        WriteLog("GetProofOfStakeReward(): create=%s nCoinAge=%lld\n", AmountToText(nSubsidy).c_str(),
                 static_cast<long long>(nCoinAge));
    return nSubsidy + nFees;
}

// On false nCoinAge is left at 0, as it is assigned again only after the last input.
bool ComputeCoinAge(const CTransaction& tx, CTxDB& txdb, uint64_t& nCoinAge)
{
    nCoinAge = 0;
    if (tx.IsCoinBase())
        return true;
    const bool fPrint = fDebugOutput && ChainSettings().fPrintCoinAge;
    CBigNum bnCentSecond(0);
    for (const CTxIn& txin : tx.vin) {
        CTransaction txPrev;
        CTxIndexEntry txindex;
        if (!ReadFromDisk(txPrev, txdb, txin.prevout, txindex))
            continue;  // not in the index: counts nothing
        if (tx.nTime < txPrev.nTime)
            return false;
        CBlock block;
        if (!ReadFromDisk(block, txindex.pos.nFile, txindex.pos.nBlockPos, false))
            return false;
        // The minimum age runs from the time of the containing block, whereas the seconds counted
        // below run from the spent transaction's own time.
        if (static_cast<int64_t>(block.nTime) + NetParams().nMinStakeAge > static_cast<int64_t>(tx.nTime))
            continue;  // too young
        const int64_t nValueIn = txPrev.vout[txin.prevout.n].nValue;
        const int64_t nTimeDiff = static_cast<int64_t>(tx.nTime) - txPrev.nTime;
        // Truncation per input is part of the result: 10 units held 86,400 seconds give 864,000 /
        // 1,000,000 = 0. Dividing once after the sum would change ages and therefore rewards.
        bnCentSecond += CBigNum(nValueIn) * CBigNum(nTimeDiff) / CBigNum(UNITS_PER_CENT);
        if (fPrint)
            WriteLog("coin age nValueIn=%lld nTimeDiff=%d bnCentSecond=%s\n", static_cast<long long>(nValueIn),
                     static_cast<int>(nTimeDiff), bnCentSecond.ToString().c_str());
    }
    const CBigNum bnCoinDay = bnCentSecond * CBigNum(UNITS_PER_CENT) / CBigNum(int64_t(86400));
    if (fPrint)
        WriteLog("coin age bnCoinDay=%s\n", bnCoinDay.ToString().c_str());
    nCoinAge = bnCoinDay.ToUint64();
    return true;
}

void RefreshTime(CBlock& block)
{
    block.nTime = static_cast<uint32_t>(std::max<int64_t>(block.nTime, NetworkTime()));
}
