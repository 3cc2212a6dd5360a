// The key pool: keys made ahead of use, so that a backup of the wallet file
// already holds the keys of future receiving addresses and change outputs.
//
// A pool key is an ordinary wallet key plus a record ("pool", index). Its
// index is free (in CWallet::setKeyPool, record present), reserved (taken
// out of the set, record present) or kept (record erased). Reserving takes
// the smallest free index; returning puts it back; keeping erases its
// record for good. A reservation neither returned nor kept (the process
// ended) is free again after the next load, since its record stays.
//
// The pool operations themselves are CWallet members (wallet/keypool.cpp).
#ifndef QUORVELLA_WALLET_KEYPOOL_H
#define QUORVELLA_WALLET_KEYPOOL_H

#include "chain/miner.h"
#include "crypto/key.h"

#include <cstdint>

class CWallet;

// One reservation of a pool key, owned by the thread that made it. The
// destructor returns a held reservation unless the shutdown has begun.
class CReserveKey
{
public:
    explicit CReserveKey(CWallet* pwalletIn) : pwallet(pwalletIn), nIndex(-1) {}
    ~CReserveKey();
    CReserveKey(const CReserveKey&) = delete;
    CReserveKey& operator=(const CReserveKey&) = delete;

    // The reserved key, reserving one first when none is held. An empty
    // pool gives the wallet's default key (logged) and holds no index, so
    // the next call tries the pool again; throws std::runtime_error when
    // that is no valid key either.
    CPublicKey GetReservedKey();
    // The held key leaves the pool for good; throws as
    // CWallet::KeepPoolKey does, the key then still held.
    void KeepReservedKey();
    // The held key goes back to the pool.
    void ReturnReservedKey();

private:
    CWallet* pwallet;  // not owned
    int64_t nIndex;    // -1: nothing reserved
    CPublicKey vchPubKey;
};

// The reward key of a proof-of-work template (chain/miner.h): a pool key
// of the wallet, reserved while CreateNewBlock builds the template.
class CWalletCoinbaseKey : public CCoinbaseKeySource
{
public:
    explicit CWalletCoinbaseKey(CWallet* pwalletIn) : reservekey(pwalletIn) {}
    CPublicKey ReserveCoinbaseKey() override { return reservekey.GetReservedKey(); }
    void ReturnCoinbaseKey() override { reservekey.ReturnReservedKey(); }

private:
    CReserveKey reservekey;
};

#endif  // QUORVELLA_WALLET_KEYPOOL_H
