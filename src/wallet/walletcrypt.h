// Passphrase encryption of the wallet: the derivation method of new master
// key records and the calibration of their round count. The encryption,
// unlocking and passphrase change themselves are CWallet members
// (wallet/walletcrypt.cpp).
#ifndef QUORVELLA_WALLET_WALLETCRYPT_H
#define QUORVELLA_WALLET_WALLETCRYPT_H

#include <cstdint>
#include <functional>

// 1 makes the first encryption derive with KEY_DERIVATION_SCRYPT_SHA512,
// anything else with KEY_DERIVATION_SHA512. The start-up sets it to 0.
extern int nMasterKeyMethodIndex;

// Round count of the first encryption's probe, and the least count written.
static const uint32_t MIN_DERIVE_ROUNDS = 25000;

// The round count that makes one derivation take about 100 ms, never below
// MIN_DERIVE_ROUNDS. fnDeriveMillis derives with a round count and returns
// the milliseconds it took; it is called with nProbeRounds, then with the
// first estimate, which the second measurement refines. A measurement of 0
// ms (or less: the clock went back) tells nothing, and ends at the minimum.
uint32_t CalibrateDeriveRounds(uint32_t nProbeRounds, const std::function<int64_t(uint32_t)>& fnDeriveMillis);

#endif  // QUORVELLA_WALLET_WALLETCRYPT_H
