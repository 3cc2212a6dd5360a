// The user's manual coin choice (the send page's coin control): the coins a
// payment must spend, and where its change goes.
//
// With at least one out-point selected, a payment spends exactly the listed
// selected coins, whatever their confirmations or times. The send page keeps
// one for its whole life; the coin-control dialog edits the public fields.
#ifndef QUORVELLA_WALLET_COINCONTROL_H
#define QUORVELLA_WALLET_COINCONTROL_H

#include "crypto/keyid.h"
#include "primitives/transaction.h"
#include "support/uint256.h"

#include <cstdint>
#include <set>

class CManualCoinSelection
{
public:
    // CNoDestination: change goes to a new key from the key pool.
    CDestination destChange;
    std::set<COutPoint> setSelected;

    CManualCoinSelection() : destChange(CNoDestination()) {}

    bool HasSelection() const { return !setSelected.empty(); }
    bool Contains(const uint256& hash, uint32_t n) const { return setSelected.count(COutPoint(hash, n)) != 0; }
};

#endif  // QUORVELLA_WALLET_COINCONTROL_H
