// Random numbers. Every random value of the node comes from OpenSSL's pool,
// which is fed from the machine: a high-resolution counter at every chance
// and the system's own entropy at most every ten minutes.
//
// A failed draw from the pool stops the process: the bytes become keys,
// salts and nonces, and there is no safe way to go on without them.
#ifndef QUORVELLA_CRYPTO_RANDOM_H
#define QUORVELLA_CRYPTO_RANDOM_H

#include "support/uint256.h"

#include <cstddef>
#include <cstdint>

// Adds the 64-bit high-resolution counter to the pool.
void SeedRandomFromCounter();
// SeedRandomFromCounter, then, at most every 600 seconds, system entropy.
// Called before keys are made and at other chances.
void RandAddSeed();

// n bytes from the pool (OpenSSL's RAND_bytes); a failure stops the process.
void GetRandomBytes(unsigned char* pch, size_t n);

// Uniform in [0, n), without modulo bias; 0 when n is 0.
uint64_t RandomBelow(uint64_t n);
// The same for a non-negative int.
int RandomIntBelow(int n);
// 32 random bytes.
uint256 RandomUint256();

// OpenSSL's locking callback over the lock array made at load: locks
// (CRYPTO_LOCK in nMode) or unlocks mutex number n. The library versions
// this program builds against do their own locking and never call it.
void OpenSslLockCallback(int nMode, int n, const char* pszFile, int nLine);
// Unregisters the callback and destroys the lock array; runs at exit.
void ReleaseOpenSslLocks();

#endif  // QUORVELLA_CRYPTO_RANDOM_H
