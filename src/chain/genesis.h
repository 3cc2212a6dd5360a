// The genesis block of each network. Both share one coin generation that
// creates no coins; they differ only in nBits, the nonce and so the hash
// (common/netparams.h holds the hashes).
//
// The nonces were found by contrib/minegenesis.cpp: for each network the
// smallest nonce from 0 up whose block hash is no greater than the target of
// that network's nBits.
#ifndef QUORVELLA_CHAIN_GENESIS_H
#define QUORVELLA_CHAIN_GENESIS_H

#include "primitives/block.h"

#include <cstdint>

inline constexpr uint32_t GENESIS_TIME = 1470831818;  // 2016-08-10 12:23:38 UTC
inline constexpr uint32_t GENESIS_BITS = 0x1e0fffff;           // ~0 >> 20
inline constexpr uint32_t GENESIS_BITS_TESTNET = 0x1f00ffff;   // ~0 >> 16
inline constexpr uint32_t GENESIS_NONCE = 3020143;
inline constexpr uint32_t GENESIS_NONCE_TESTNET = 56474;
// The id of the coin generation, which is the root of a one-leaf tree.
inline constexpr const char* GENESIS_MERKLE_ROOT_HEX =
    "20d435ec9757b6f292ad7ae1f34ff13870c46666e906bbb80e9ad2c98c4bf719";

// The genesis block of the test network (fTestNetwork) or the main network,
// with its merkle tree built.
CBlock BuildGenesisBlock(bool fTestNetwork);

#endif  // QUORVELLA_CHAIN_GENESIS_H
