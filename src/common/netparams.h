// Each network's parameters in one table: what tells this coin's two
// networks apart from other networks and from each other (the start bytes
// of every peer message and block-file record, the genesis block), the
// consensus limits that differ between them, their checkpoints, address
// versions and relay rules. The start-up chooses the network once, through
// fTestNet ("-testnet"); everything reads the chosen table through
// NetParams() and nothing writes it.
//
// A new per-network value is one field here and one line in each network's
// table in common/netparams.cpp (the test network's only where it differs).
#ifndef QUORVELLA_COMMON_NETPARAMS_H
#define QUORVELLA_COMMON_NETPARAMS_H

#include "crypto/bignum.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>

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

struct CNetworkParams {
    bool fTestNet;  // the test network

    // The genesis block: its hash, nBits and nonce (the nonce found by
    // contrib/minegenesis.cpp, the smallest that meets the nBits target).
    uint256 hashGenesisBlock;
    uint32_t nGenesisBits;
    uint32_t nGenesisNonce;

    // The easiest proof-of-work target.
    CBigNum bnWorkLimit;
    // A staked output's block must be this old at the coinstake's time
    // (seconds); also taken off the age weight.
    uint32_t nMinStakeAge;

    // Hard checkpoints: height -> block hash, the genesis at height 0.
    std::map<int, uint256> mapHardCheckpoints;
    // Stake-modifier checksums the index must reach: height -> checksum.
    std::map<int, uint32_t> mapModifierCheckpoints;
    // Sync checkpoints bind the chain (CheckSync), and a new checkpoint key
    // falls back to the newest hard checkpoint.
    bool fEnforceSyncCheckpoints;

    // Base58 version bytes of key-id and script-id addresses and of
    // exported secrets.
    unsigned char PUBKEY_ADDRESS;
    unsigned char SCRIPT_ADDRESS;
    unsigned char SECRET_KEY;

    // The pool relays only standard transactions with standard inputs.
    bool fRequireStandard;

    // The peer port ("-port" when not given).
    int nDefaultPort;
    // The RPC server's port, where the client connects too ("-rpcport" when
    // not given).
    int nDefaultRpcPort;

    // Peers are found on IRC unless "-irc" says otherwise.
    bool fIrcByDefault;
    // The IRC channel where the network's nodes meet.
    const char* pszIrcChannel;
    // The DNS seed entry is looked up, and the built-in seed addresses are
    // tried when the address table stays empty.
    bool fUseSeeds;
};

const CNetworkParams& MainNetParams();
const CNetworkParams& TestNetParams();

// The table of the network in use: the test network's when fTestNet.
const CNetworkParams& NetParams();
// For tests and benchmarks that need other limits: a table of their own in
// place of the chosen network's while set; null gives the chosen one back.
void SetNetParamsOverride(const CNetworkParams* pparams);

// The genesis hash of the network in use.
const uint256& GenesisHash();

#endif  // QUORVELLA_COMMON_NETPARAMS_H
