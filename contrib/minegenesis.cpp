// Finds each network's genesis nonce by the rule recorded in
// chain/genesis.h: the smallest nonce from 0 up whose block hash meets the
// target of that network's nBits. Prints the values to record in
// chain/genesis.h, common/netparams.h and the stake-modifier checkpoint
// tables, and, once the recorded hashes are built in, the genesis entries'
// stake-modifier checksums.
//   build/quorvella-minegenesis
#include "chain/blockindex.h"
#include "chain/genesis.h"
#include "chain/kernel.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "crypto/bignum.h"

#include <cstdio>

namespace
{

// The checksum of the genesis entry as the index gets it: no parent, no
// proof hash, modifier 0 marked as generated, the entropy bit of the hash.
uint32_t GenesisModifierChecksum(const uint256& hash)
{
    CBlockIndexEntry entry;
    entry.phashBlock = &hash;
    entry.nFlags = ENTRY_STAKE_MODIFIER | ((hash.begin()[0] & 1) ? uint32_t(ENTRY_STAKE_ENTROPY) : 0u);
    LOCK(cs_main);
    return ComputeStakeModifierChecksum(&entry);
}

void Mine(const CNetworkParams& params, const char* pszName)
{
    CBlock block = BuildGenesisBlock(params);
    const uint256 target = CBigNum().FromCompact(block.nBits).ToUint256();
    for (block.nNonce = 0;; ++block.nNonce) {
        if (!(block.GetHash() > target))
            break;
        if (block.nNonce == 0xFFFFFFFF) {
            std::printf("%s: no nonce meets the target\n", pszName);
            return;
        }
    }
    const uint256 hash = block.GetHash();
    std::printf("%s network:\n  merkle root %s\n  nonce       %u\n  hash        %s\n", pszName,
                block.hashMerkleRoot.ToHex().c_str(), block.nNonce, hash.ToHex().c_str());
    fTestNet = params.fTestNet;
    if (hash == GenesisHash())
        std::printf("  modifier checksum at height 0: 0x%08x\n", GenesisModifierChecksum(hash));
    else
        std::printf("  (record the hash and run again for the modifier checksum)\n");
}

}  // namespace

int main()
{
    Mine(MainNetParams(), "main");
    Mine(TestNetParams(), "test");
    return 0;
}
