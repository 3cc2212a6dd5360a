// The genesis block of each network. Both share one coin generation that
// creates no coins; they differ only in nBits, the nonce and so the hash
// (each network's are in common/netparams.h).
//
// The nonces were found by contrib/minegenesis.cpp: for each network the
// smallest nonce from 0 up whose block hash is no greater than the target of
// that network's nBits.
#ifndef QUORVELLA_CHAIN_GENESIS_H
#define QUORVELLA_CHAIN_GENESIS_H

#include "common/netparams.h"
#include "primitives/block.h"

#include <cstdint>

inline constexpr uint32_t GENESIS_TIME = 1470831818;  // 2016-08-10 12:23:38 UTC
// The id of the coin generation, which is the root of a one-leaf tree.
inline constexpr const char* GENESIS_MERKLE_ROOT_HEX =
    "20d435ec9757b6f292ad7ae1f34ff13870c46666e906bbb80e9ad2c98c4bf719";

// The genesis block of the network, with its merkle tree built.
CBlock BuildGenesisBlock(const CNetworkParams& params);

#endif  // QUORVELLA_CHAIN_GENESIS_H
