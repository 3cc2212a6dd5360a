/*
 * Assembles the block from constants, with only nBits and the nonce taken from params. The
 * transaction's bytes decide the merkle root and the header's decide the block hash, so changing a
 * value gives another genesis.
 */
#include "chain/genesis.h"

#include "primitives/script.h"
#include "primitives/transaction.h"

#include <string>
#include <vector>

CBlock BuildGenesisBlock(const CNetworkParams& params)
{
    static const char pszTimestamp[] = "Genesis of Quorvella. 8/10/2016";
    CTransaction txNew;
    txNew.nVersion = 1;
    txNew.nTime = GENESIS_TIME;
    txNew.nLockTime = 0;
    txNew.vin.resize(1);
    txNew.vin[0].prevout.SetNull();
    txNew.vin[0].nSequence = 0xFFFFFFFF;
    txNew.vin[0].scriptSig = CScript() << OP_0 << std::vector<unsigned char>{42}
                                       << std::vector<unsigned char>(pszTimestamp,
                                                                     pszTimestamp + sizeof(pszTimestamp) - 1);
    txNew.vout.assign(1, CTxOut(0, CScript()));

    CBlock block;
    block.vtx.push_back(txNew);
    block.nVersion = 1;
    block.hashPrevBlock = uint256();
    // Needs the transaction in vtx already, since the root is computed from it.
    block.hashMerkleRoot = block.BuildMerkleTree();
    block.nTime = GENESIS_TIME;
    block.nBits = params.nGenesisBits;
    block.nNonce = params.nGenesisNonce;
    return block;
}
