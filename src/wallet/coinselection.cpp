/*
 * Narrows the wallet's transactions down to a set of coins that pays for a spend.
 * ListSpendableOutputs filters mapWallet under cs_wallet; SelectCoinsForPayment then takes the
 * whole filtered list when the user picked coins, or passes a copy of it to SelectCoins tier by
 * tier until one succeeds. SelectCoins shuffles and sorts out the candidates and calls
 * StochasticSubsetSearch only when the smaller coins add up to more than the target. The results
 * point at the wallet's own CWalletTx entries, so they are usable only while those entries stay in
 * the map.
 */
#include "wallet/coinselection.h"

#include "chain/chainsettings.h"
#include "crypto/random.h"
#include "primitives/amount.h"
#include "support/log.h"
#include "wallet/coincontrol.h"
#include "wallet/ismine.h"
#include "wallet/wallet.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

class CNodeSelectionRandom : public CSelectionRandom
{
public:
    int IntBelow(int n) override { return RandomIntBelow(n); }
    bool CoinFlip() override { return (std::rand() & 1) != 0; }
};

}  // namespace

CSelectionRandom& NodeSelectionRandom()
{
    static CNodeSelectionRandom random;
    return random;
}

void StochasticSubsetSearch(const std::vector<ValuedCoin>& vValue, int64_t nTotalLower, int64_t nTargetValue,
                            std::vector<char>& vfBest, int64_t& nBest, CSelectionRandom& random)
{
    // The whole list is the starting answer and stays so when no round beats it, so the caller
    // must pass a total that is at least the target.
    vfBest.assign(vValue.size(), true);
    nBest = nTotalLower;
    std::vector<char> vfIncluded;
    for (int nRep = 0; nRep < 1000 && nBest != nTargetValue; nRep++) {
        vfIncluded.assign(vValue.size(), false);
        int64_t nTotal = 0;
        bool fReachedTarget = false;
        // The first pass takes coins by flips; if that falls short, the second adds the skipped
        // ones in order, so a round reaches the target whenever the full list can.
        for (int nPass = 0; nPass < 2 && !fReachedTarget; nPass++) {
            for (size_t i = 0; i < vValue.size(); i++) {
                if (nPass == 0 ? !random.CoinFlip() : vfIncluded[i])
                    continue;
                nTotal += vValue[i].first;
                vfIncluded[i] = true;
                if (nTotal >= nTargetValue) {
                    fReachedTarget = true;
                    if (nTotal < nBest) {
                        nBest = nTotal;
                        vfBest = vfIncluded;
                    }
                    // Takes the coin that reached the target out again, so that a smaller one
                    // further on may land closer. Target 10 with coins 8, 5, 3, all flips taking:
                    // 8+5=13 is recorded, 5 goes out, and 8+3=11 replaces it.
                    nTotal -= vValue[i].first;
                    vfIncluded[i] = false;
                }
            }
        }
    }
}

void CWallet::ListSpendableOutputs(std::vector<CSpendableOutput>& vCoins, bool fOnlyConfirmed,
                                   const CManualCoinSelection* pCoinControl) const
{
    vCoins.clear();
    LOCK(cs_wallet);
    const bool fManual = pCoinControl && pCoinControl->HasSelection();
    for (const auto& item : mapWallet) {
        const CWalletTx& wtx = item.second;
        if (!wtx.IsFinal())
            continue;
        if (fOnlyConfirmed && !wtx.CountsAsConfirmed())
            continue;
        if ((wtx.IsCoinBase() || wtx.IsCoinStake()) && wtx.BlocksToMaturity() > 0)
            continue;
        const int nDepth = wtx.ChainDepth();
        // Depth 0 passes here; the minimum depths are applied later, by the tiers of SelectCoins.
        if (nDepth < 0)
            continue;
        for (unsigned int i = 0; i < wtx.vout.size(); i++) {
            const CTxOut& txout = wtx.vout[i];
            // The value floor and the checks above hold for hand-picked coins too: a selected coin
            // that fails one is simply not listed.
            if (!wtx.IsSpent(i) && ::IsMine(*this, txout.scriptPubKey) && txout.nValue >= nIgnoreInputsBelow &&
                (!fManual || pCoinControl->Contains(item.first, i)))
                vCoins.push_back(CSpendableOutput{&wtx, int(i), nDepth});
        }
    }
}

bool CWallet::SelectCoinsForPayment(int64_t nTargetValue, uint32_t nSpendTime, SelectedCoinSet& setCoinsRet,
                                    int64_t& nValueRet, const CManualCoinSelection* pCoinControl) const
{
    std::vector<CSpendableOutput> vCoins;
    ListSpendableOutputs(vCoins, true, pCoinControl);

    if (pCoinControl && pCoinControl->HasSelection()) {
        // Adds to both results without resetting them, so the caller passes an empty set and zero.
        for (const CSpendableOutput& coin : vCoins) {
            setCoinsRet.insert(std::make_pair(coin.pwtx, static_cast<unsigned int>(coin.i)));
            nValueRet += coin.pwtx->vout[coin.i].nValue;
        }
        return nValueRet >= nTargetValue;
    }

    return SelectCoins(nTargetValue, nSpendTime, 1, 6, vCoins, setCoinsRet, nValueRet) ||
           SelectCoins(nTargetValue, nSpendTime, 1, 1, vCoins, setCoinsRet, nValueRet) ||
           SelectCoins(nTargetValue, nSpendTime, 0, 1, vCoins, setCoinsRet, nValueRet);
}

// Fails only when the eligible smaller coins fall short and no larger coin exists. The list is a
// copy because it is shuffled in place.
bool CWallet::SelectCoins(int64_t nTargetValue, uint32_t nSpendTime, int nConfMine, int nConfTheirs,
                          std::vector<CSpendableOutput> vCoins, SelectedCoinSet& setCoinsRet,
                          int64_t& nValueRet) const
{
    CSelectionRandom& random = pSelectionRandom ? *pSelectionRandom : NodeSelectionRandom();
    setCoinsRet.clear();
    nValueRet = 0;

    // The smallest coin of at least the target and a cent; none while the
    // value is the largest int64.
    ValuedCoin coinLowestLarger(std::numeric_limits<int64_t>::max(), std::make_pair(nullptr, 0u));
    std::vector<ValuedCoin> vValue;
    int64_t nTotalLower = 0;

    // Position i swaps with one of 0 to i, which makes every order equally likely. The order
    // decides which of several coins of equal value is taken.
    for (size_t i = 1; i < vCoins.size(); i++)
        std::swap(vCoins[i], vCoins[random.IntBelow(static_cast<int>(i) + 1)]);

    for (const CSpendableOutput& output : vCoins) {
        const CWalletTx* pcoin = output.pwtx;
        if (output.nDepth < (pcoin->GetDebit() > 0 ? nConfMine : nConfTheirs))
            continue;
        if (pcoin->nTime > nSpendTime)
            continue;

        const int64_t n = pcoin->vout[output.i].nValue;
        const ValuedCoin coin(n, std::make_pair(pcoin, static_cast<unsigned int>(output.i)));
        if (n == nTargetValue) {
            setCoinsRet.insert(coin.second);
            nValueRet = n;
            return true;
        }
        // Coins less than a cent above the target count as smaller ones, since alone they would
        // leave change under a cent. Target 5.00: 5.004 goes into vValue, 5.01 competes for
        // coinLowestLarger.
        if (n < nTargetValue + UNITS_PER_CENT) {
            vValue.push_back(coin);
            nTotalLower += n;
        } else if (n < coinLowestLarger.first) {
            coinLowestLarger = coin;
        }
    }
    const bool fHaveLarger = coinLowestLarger.second.first != nullptr;

    if (nTotalLower == nTargetValue) {
        for (const ValuedCoin& coin : vValue)
            setCoinsRet.insert(coin.second);
        nValueRet = nTotalLower;
        return true;
    }
    if (nTotalLower < nTargetValue) {
        if (!fHaveLarger)
            return false;
        setCoinsRet.insert(coinLowestLarger.second);
        nValueRet = coinLowestLarger.first;
        return true;
    }

    std::sort(vValue.begin(), vValue.end(),
              [](const ValuedCoin& a, const ValuedCoin& b) { return a.first > b.first; });
    std::vector<char> vfBest;
    int64_t nBest;
    StochasticSubsetSearch(vValue, nTotalLower, nTargetValue, vfBest, nBest, random);
    // Without an exact match, searches again for a cent more so that the change is at least a
    // cent. The total must reach the raised target, being the search's starting answer.
    if (nBest != nTargetValue && nTotalLower >= nTargetValue + UNITS_PER_CENT)
        StochasticSubsetSearch(vValue, nTotalLower, nTargetValue + UNITS_PER_CENT, vfBest, nBest, random);

    // For a target of 5.00, a 7.00 coin beats a subset of 5.004, whose change is too small, and a
    // 5.50 coin beats a subset of 6.00.
    if (fHaveLarger &&
        ((nBest != nTargetValue && nBest < nTargetValue + UNITS_PER_CENT) || coinLowestLarger.first <= nBest)) {
        setCoinsRet.insert(coinLowestLarger.second);
        nValueRet = coinLowestLarger.first;
        return true;
    }

    const bool fLog = fDebugOutput && ChainSettings().fPrintPriority;
    if (fLog)
        WriteLog("SelectCoins() best subset: ");
    // The flags go by position in the sorted vValue, which must not be reordered after the search.
    for (size_t i = 0; i < vValue.size(); i++) {
        if (!vfBest[i])
            continue;
        setCoinsRet.insert(vValue[i].second);
        nValueRet += vValue[i].first;
        if (fLog)
            WriteLog("%s ", AmountToText(vValue[i].first).c_str());
    }
    if (fLog)
        WriteLog("total %s\n", AmountToText(nBest).c_str());
    return true;
}
