#include "common/netparams.h"

#include "common/datadir.h"

#include <string>

const uint256 hashGenesisBlock{std::string(GENESIS_HASH_HEX)};
const uint256 hashGenesisBlockTestNet{std::string(GENESIS_HASH_TESTNET_HEX)};

const uint256& GenesisHash()
{
    return fTestNet ? hashGenesisBlockTestNet : hashGenesisBlock;
}
