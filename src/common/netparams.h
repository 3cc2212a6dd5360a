// What tells this coin's two networks apart from other networks and from
// each other: the start bytes that open every peer message and every record
// of the block files, and the hash of each network's genesis block.
#ifndef QUORVELLA_COMMON_NETPARAMS_H
#define QUORVELLA_COMMON_NETPARAMS_H

#include "support/uint256.h"

// b2 c4 d1 a3, the same on the main and the test network.
inline constexpr unsigned char networkMagic[4] = {0xb2, 0xc4, 0xd1, 0xa3};

// The genesis block hashes as 64 hex digits, most significant first (the
// blocks themselves: chain/genesis.h).
inline constexpr const char* GENESIS_HASH_HEX =
    "00000d509b2bde8d33600c8c800b1a1cd4a7180dffb11ab11e4606c99f57775c";
inline constexpr const char* GENESIS_HASH_TESTNET_HEX =
    "0000c897722040fc5dec4e1386f9fa12e7875f52c0e0aadf9762924350f0b89a";

extern const uint256 hashGenesisBlock;         // main network
extern const uint256 hashGenesisBlockTestNet;  // test network

// The genesis hash of the network in use (fTestNet).
const uint256& GenesisHash();

#endif  // QUORVELLA_COMMON_NETPARAMS_H
