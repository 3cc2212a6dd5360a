// Coin selection: which unspent own outputs ("coins") pay for a payment.
//
// The CWallet members (ListSpendableOutputs, SelectCoinsForPayment,
// SelectCoins) are declared in wallet/wallet.h and defined with the subset
// search in wallet/coinselection.cpp. Automatic selection tries three
// confirmation tiers in turn: own coins 1 deep and others 6, then 1 and 1,
// then own pooled coins (0) and others 1. Within a tier a coin worth the
// target is taken alone; else all smaller coins when they add up to it
// exactly; else the smallest coin that covers the target with a cent to
// spare, unless a subset of the smaller coins found by a randomised search
// comes closer above the target.
#ifndef QUORVELLA_WALLET_COINSELECTION_H
#define QUORVELLA_WALLET_COINSELECTION_H

#include "primitives/amount.h"

#include <cstdint>
#include <utility>
#include <vector>

class CWalletTx;

// The random draws of coin selection and payment building.
class CSelectionRandom
{
public:
    virtual ~CSelectionRandom() = default;
    // Uniform in [0, n); 0 when n is 0 (the shuffle, the change position).
    virtual int IntBelow(int n) = 0;
    // One coin flip of the subset search.
    virtual bool CoinFlip() = 0;
};

// The node's draws: RandomIntBelow, and for the flips the C library's
// rand() (odd takes), which the wallet never seeds.
CSelectionRandom& NodeSelectionRandom();

// (value, (wallet transaction, output index)) of one candidate coin.
typedef std::pair<int64_t, std::pair<const CWalletTx*, unsigned int>> ValuedCoin;

// Over vValue (sorted, largest value first; nTotalLower their sum), at most
// 1000 rounds of random subsets, each grown entry by entry until it reaches
// nTargetValue: the smallest sum found at or above the target in nBest
// (nTotalLower when none is smaller), its members flagged in vfBest. Stops
// early on an exact match.
void StochasticSubsetSearch(const std::vector<ValuedCoin>& vValue, int64_t nTotalLower, int64_t nTargetValue,
                            std::vector<char>& vfBest, int64_t& nBest, CSelectionRandom& random);

#endif  // QUORVELLA_WALLET_COINSELECTION_H
