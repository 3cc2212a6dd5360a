/*
 * Builds and signs coinstakes, weighs the wallet's coins for staking, and releases the inputs of a
 * coinstake that was disconnected. CreateCoinStake and ComputeStakeWeights both start from
 * ListStakeCoins, which copies the chosen coins under the locks, so that the long work afterwards
 * takes cs_main and cs_wallet only for short stretches, in that order. CreateCoinStake then finds
 * a kernel, merges further coins, settles the reward, divides the credit and signs; each step
 * relies on the inputs, outputs and vSpent left by the one before.
 */
#include "wallet/wallet.h"

#include "chain/blockfile.h"
#include "chain/chainsettings.h"
#include "chain/kernel.h"
#include "chain/main.h"
#include "chain/reward.h"
#include "chain/txdb-leveldb.h"
#include "chain/txinputs.h"
#include "common/netparams.h"
#include "common/shutdown.h"
#include "crypto/bignum.h"
#include "primitives/amount.h"
#include "primitives/block.h"
#include "script/destination.h"
#include "script/interpreter.h"
#include "script/sign.h"
#include "support/clock.h"
#include "support/log.h"
#include "wallet/coinselection.h"
#include "wallet/ismine.h"
#include "wallet/walletsettings.h"

#include <algorithm>
#include <vector>

// Coins worth this much are kept out of staking. It is read without a lock; CreateCoinStake reads
// it once, so that one value holds for the whole call.
std::atomic<int64_t> nReserveBalance{0};

namespace {


// A coin offered for staking, copied while the wallet lock was held.
struct CStakeCoin {
    // A full copy, because the wallet's own entry may change or go once the lock is released.
    CTransaction tx;
    uint256 hash;
    unsigned int n;

    const CTxOut& Output() const { return tx.vout[n]; }
};

// The trusted balance and copies of the coins SelectStakeCoins chooses for
// it less nReserve at nSpendTime; false when the balance is not above the
// reserve or no coin is chosen. The depths read the chain: cs_main is held.
bool ListStakeCoins(const CWallet& wallet, int64_t nReserve, uint32_t nSpendTime, int64_t& nBalanceRet,
                    std::vector<CStakeCoin>& vCoinsRet)
{
    vCoinsRet.clear();
    LOCK2(cs_main, wallet.cs_wallet);
    nBalanceRet = wallet.SumTrustedBalance();
    if (nBalanceRet <= nReserve)
        return false;
    SelectedCoinSet setCoins;
    int64_t nValueIn = 0;
    if (!wallet.SelectStakeCoins(nBalanceRet - nReserve, nSpendTime, nGenerationMaturity + STAKE_DEPTH_MARGIN,
                                 setCoins, nValueIn))
        return false;
    // Copied before the locks go: setCoins holds pointers into the wallet.
    for (const auto& coin : setCoins)
        vCoinsRet.push_back(CStakeCoin{CTransaction(*coin.first), coin.first->GetHash(), coin.second});
    return !vCoinsRet.empty();
}

bool ReadCoinIndex(const CWallet& wallet, CTxDB& txdb, const uint256& hash, CTxIndexEntry& txindex)
{
    // Locks for a single lookup, so that other threads get their turn between coins. A coin
    // without an index entry is passed over by both callers.
    LOCK2(cs_main, wallet.cs_wallet);
    return txdb.ReadTxIndex(hash, txindex);
}

// The kind of a kernel coin's script scriptCoin, the stake output's script
// and the key that must sign the block; false, logged when fPrint, for a
// kernel that cannot be staked.
bool FindStakeKey(const CKeyStore& keystore, const CScript& scriptCoin, bool fPrint, ScriptTemplateType& type,
                  CScript& scriptStakeRet, CKey& keyRet)
{
    ScriptTemplateItems vItems;
    if (!MatchScriptTemplate(scriptCoin, type, vItems)) {
        if (fPrint)
            WriteLog("CreateCoinStake : failed to parse kernel\n");
        return false;
    }
    if (fPrint)
        WriteLog("CreateCoinStake : parsed kernel type=%d\n", static_cast<int>(type));
    if (type != TEMPLATE_PUBKEY && type != TEMPLATE_PUBKEYHASH) {
        if (fPrint)
            WriteLog("CreateCoinStake : no support for kernel type=%d\n", static_cast<int>(type));
        return false;
    }
    const std::vector<unsigned char>& vchItem = vItems[0];
    // A key-hash script already carries the id; a public key has to be hashed to get it.
    const CKeyID keyId = type == TEMPLATE_PUBKEYHASH ? IdFromBytes<CKeyID>(vchItem) : KeyIdOfPubKey(vchItem);
    if (!keystore.LookupKey(keyId, keyRet)) {
        if (fPrint)
            WriteLog("CreateCoinStake : failed to get key for kernel type=%d\n", static_cast<int>(type));
        return false;
    }
    if (type == TEMPLATE_PUBKEYHASH) {
        // The stake output of a key-hash kernel names the full public key, so the key that signs
        // the block can be read from the output itself.
        scriptStakeRet = CScript() << keyRet.GetPubKey().Raw() << OP_CHECKSIG;
        return true;
    }
    // The lookup went by id alone. The key found must also serialise to the very bytes of the
    // script, since that script becomes the stake output.
    if (keyRet.GetPubKey().Raw() != vchItem) {
        if (fPrint)
            WriteLog("CreateCoinStake : invalid key for kernel type=%d\n", static_cast<int>(type));
        return false;
    }
    scriptStakeRet = scriptCoin;
    return true;
}

}  // namespace

// The caller sets txNew.nTime to the latest time to try; on success it holds the kernel's time. A
// false return may leave txNew half built, so it must be thrown away. The kernel's key is looked
// up in keystore, while the inputs are signed with this wallet's keys.
bool CWallet::CreateCoinStake(const CKeyStore& keystore, uint32_t nBits, int64_t nSearchInterval, int64_t nFees,
                              CTransaction& txNew, CKey& keyRet)
{
    const CBlockIndexEntry* pBestAtStart;
    {
        LOCK(cs_main);
        pBestAtStart = pBestEntry;
    }
    const int64_t nReserve = nReserveBalance;
    const bool fPrint = fDebugOutput && WalletSettings().fPrintCoinStake;

    txNew.vin.clear();
    txNew.vout.clear();
    // The empty first output marks the transaction as a coinstake; the payouts start at index 1.
    txNew.vout.push_back(CTxOut());

    int64_t nBalance = 0;
    std::vector<CStakeCoin> vCoins;
    if (!ListStakeCoins(*this, nReserve, txNew.nTime, nBalance, vCoins))
        return false;

    CTxDB txdb("r");
    bool fKernel = false;
    int64_t nCredit = 0;
    CScript scriptKernel;
    // The spent coins, one per input, in input order.
    std::vector<const CStakeCoin*> vSpent;
    const int64_t nTries = std::min(nSearchInterval, MAX_STAKE_SEARCH_SECONDS);
    for (const CStakeCoin& coin : vCoins) {
        if (fKernel)
            break;
        CTxIndexEntry txindex;
        if (!ReadCoinIndex(*this, txdb, coin.hash, txindex))
            continue;
        CBlock blockFrom;
        {
            LOCK2(cs_main, cs_wallet);
            if (!ReadFromDisk(blockFrom, txindex.pos.nFile, txindex.pos.nBlockPos, false))
                continue;
        }
        // The block must be old enough even at the earliest time the search can reach, so the
        // single times tried below need no age check of their own.
        if (int64_t(blockFrom.nTime) + NetParams().nMinStakeAge > int64_t(txNew.nTime) - MAX_STAKE_SEARCH_SECONDS)
            continue;
        // Where the transaction lies within its stored block, an input of the kernel hash: a block
        // at 5000 with the transaction at 5300 gives 300.
        const uint32_t nTxPrevOffset = txindex.pos.nTxPos - txindex.pos.nBlockPos;
        for (int64_t t = 0; t < nTries; t++) {
            if (fShuttingDown)
                return false;
            // Goes back a second at a time from the latest: with nTime 1000 and three tries, 1000,
            // 999 and 998.
            const uint32_t nTimeTry = txNew.nTime - static_cast<uint32_t>(t);
            uint256 hashProof, target;
            {
                // cs_main is released between tries, so the chain can advance during the search;
                // hence the comparison on every try.
                LOCK(cs_main);
                // A new best block: no kernel of this call would still fit.
                if (pBestEntry != pBestAtStart)
                    return false;
                if (!CheckStakeKernelHash(nBits, blockFrom, nTxPrevOffset, coin.tx, COutPoint(coin.hash, coin.n),
                                          nTimeTry, hashProof, target, false))
                    continue;
            }
            if (fPrint)
                WriteLog("CreateCoinStake : kernel found\n");
            ScriptTemplateType type;
            CScript scriptStake;
            // Another time would meet the same script and key, so this coin is given up and the
            // next one tried.
            if (!FindStakeKey(keystore, coin.Output().scriptPubKey, fPrint, type, scriptStake, keyRet))
                break;
            txNew.nTime = nTimeTry;
            txNew.vin.push_back(CTxIn(coin.hash, coin.n));
            nCredit += coin.Output().nValue;
            // vSpent points into vCoins, which must therefore not grow or be reordered from here
            // on.
            vSpent.push_back(&coin);
            fKernel = true;
            scriptKernel = coin.Output().scriptPubKey;
            txNew.vout.push_back(CTxOut(0, scriptStake));
            // A young kernel gets a second payout, which splits the stake. The output count then
            // tells the later steps which case holds: 3 when split, 2 when not.
            if (ComputeStakeAgeWeight(int64_t(blockFrom.nTime), txNew.nTime) < nStakeSplitAge)
                txNew.vout.push_back(CTxOut(0, scriptStake));
            if (fPrint)
                WriteLog("CreateCoinStake : added kernel type=%d\n", static_cast<int>(type));
            break;
        }
        if (fShuttingDown)
            return false;
    }
    // No credit means no kernel was found. A kernel that would eat into the reserve is refused
    // too: with a balance of 100 and a reserve of 30, one of 80 fails.
    if (nCredit == 0 || nCredit > nBalance - nReserve)
        return false;

    // Extra coins of the kernel's owner, only when the stake is not split.
    for (const CStakeCoin& coin : vCoins) {
        if (txNew.vout.size() != 2)
            break;
        const CTxOut& txout = coin.Output();
        // The second test passes over the kernel itself together with any other output of its
        // transaction.
        if ((txout.scriptPubKey != scriptKernel && txout.scriptPubKey != txNew.vout[1].scriptPubKey) ||
            coin.hash == txNew.vin[0].prevout.hash)
            continue;
        const int64_t nWeight = ComputeStakeAgeWeight(coin.tx.nTime, txNew.nTime);
        // Reaching a limit ends the merging, even where a later, smaller coin would still fit; a
        // coin that is merely too large or too young is passed over.
        if (txNew.vin.size() >= MAX_COINSTAKE_INPUTS || nCredit >= nStakeMergeLimit ||
            nCredit + txout.nValue > nBalance - nReserve)
            break;
        if (txout.nValue >= nStakeMergeLimit || nWeight < NetParams().nMinStakeAge)
            continue;
        txNew.vin.push_back(CTxIn(coin.hash, coin.n));
        nCredit += txout.nValue;
        vSpent.push_back(&coin);
    }

    // The reward wraps in the 64-bit arithmetic every node applies, so a
    // merged stake may earn nothing where a shorter one earns: drop the last
    // merged input until the reward is positive, down to the kernel alone.
    const bool fPrintAge = fDebugOutput && ChainSettings().fPrintCoinAge;
    int64_t nReward = 0;
    for (;;) {
        // The coin age covers all inputs, so it is worked out anew after each dropped one.
        uint64_t nCoinAge = 0;
        {
            LOCK2(cs_main, cs_wallet);
            if (!ComputeCoinAge(txNew, txdb, nCoinAge))
                return LogError("CreateCoinStake : failed to calculate coin age");
        }
        nReward = GetProofOfStakeReward(AsSigned(nCoinAge), nFees);
        if (nReward > 0)
            break;
        if (txNew.vin.size() == 1)
            return false;
        const CStakeCoin& coinDropped = *vSpent.back();
        if (fPrintAge)
            WriteLog("CreateCoinStake : reward %lld not positive, dropped input %s:%u\n",
                     static_cast<long long>(nReward), coinDropped.hash.ToHex().c_str(), coinDropped.n);
        // Credit, inputs and vSpent shrink together; signing relies on their indexes agreeing.
        nCredit -= coinDropped.Output().nValue;
        txNew.vin.pop_back();
        vSpent.pop_back();
    }
    nCredit += nReward;

    if (txNew.vout.size() == 3) {
        // Half, rounded down to a cent, goes to the first payout and the rest to the second, so
        // nothing is lost: 10.05 becomes 5.02 and 5.03.
        txNew.vout[1].nValue = (nCredit / (2 * UNITS_PER_CENT)) * UNITS_PER_CENT;
        txNew.vout[2].nValue = nCredit - txNew.vout[1].nValue;
    } else {
        txNew.vout[1].nValue = nCredit;
    }

    // Signing waits until inputs, outputs and time are final, because HASHTYPE_ALL signatures
    // cover all inputs and outputs.
    for (unsigned int i = 0; i < vSpent.size(); i++)
        if (!SignInput(*this, vSpent[i]->tx, txNew, i, HASHTYPE_ALL))
            return LogError("CreateCoinStake : failed to sign coinstake");

    // Measured after signing, since the signatures add to the size.
    if (txNew.SerializedSize() >= MAX_COINSTAKE_BYTES)
        return LogError("CreateCoinStake : exceeded coinstake size limit");
    return true;
}

// Adds to the three weights without resetting them, so the caller passes zeros. Coins younger than
// nMaxStakeAge count into nMinWeight, the others into nMaxWeight, and both kinds into nWeight.
bool CWallet::ComputeStakeWeights(const CKeyStore&, uint64_t& nMinWeight, uint64_t& nMaxWeight, uint64_t& nWeight)
{
    const int64_t nNow = CurrentTime();
    int64_t nBalance = 0;
    std::vector<CStakeCoin> vCoins;
    if (!ListStakeCoins(*this, nReserveBalance, static_cast<uint32_t>(nNow), nBalance, vCoins))
        return false;

    CTxDB txdb("r");
    for (const CStakeCoin& coin : vCoins) {
        CTxIndexEntry txindex;
        if (!ReadCoinIndex(*this, txdb, coin.hash, txindex))
            continue;
        const int64_t nAgeWeight = ComputeStakeAgeWeight(coin.tx.nTime, nNow);
        if (nAgeWeight <= 0)
            continue;
        // Value times age can exceed 64 bits, hence the big numbers. 50 coins with a weight of
        // 172800 seconds give 100 coin-days; half a coin over one day rounds down to 0.
        const uint64_t nCoinDays = (CBigNum(coin.Output().nValue) * CBigNum(nAgeWeight) / CBigNum(UNITS_PER_COIN) /
                                    CBigNum(int64_t(86400)))
                                       .ToUint64();
        nWeight += nCoinDays;
        if (nAgeWeight < nMaxStakeAge)
            nMinWeight += nCoinDays;
        else
            nMaxWeight += nCoinDays;
    }
    return true;
}

void CWallet::ReleaseCoinstakeInputs(const CTransaction& tx)
{
    // A coinstake that spent nothing of this wallet has nothing to release.
    if (!tx.IsCoinStake() || GetDebit(tx) <= 0)
        return;
    LOCK(cs_wallet);
    for (const CTxIn& txin : tx.vin) {
        auto it = mapWallet.find(txin.prevout.hash);
        if (it == mapWallet.end())
            continue;
        CWalletTx& wtxPrev = it->second;
        // The index is checked first, because the script lookup after it reads vout at that index.
        if (txin.prevout.n >= wtxPrev.vout.size() || !::IsMine(*this, wtxPrev.vout[txin.prevout.n].scriptPubKey))
            continue;
        wtxPrev.MarkUnspent(txin.prevout.n);
        // Stored at once, so that the released output is still unspent after a restart.
        wtxPrev.SaveToWalletFile();
    }
}
