// The stake, reward and retarget tests' fixture: the empty chain state and
// stored transactions of the index tests, and entries added one at a time
// under chosen hashes.
#ifndef QUORVELLA_TEST_CHAIN_STAKEFIXTURE_H
#define QUORVELLA_TEST_CHAIN_STAKEFIXTURE_H

#include "chain/blockindex.h"
#include "chain/main.h"
#include "support/uint256.h"
#include "test/chain/txindexfixture.h"

#include <cstdint>

class StakeChainTest : public TxIndexTest
{
public:
    // A new entry under the hash on pprev (null for a parentless entry).
    static CBlockIndexEntry* AddEntry(const uint256& hash, CBlockIndexEntry* pprev, uint32_t nTime,
                                      uint32_t nFlags = 0, uint32_t nBits = 0)
    {
        CBlockIndexEntry* pentry = InsertBlockIndexEntry(hash);
        pentry->pprev = pprev;
        pentry->nHeight = pprev ? pprev->nHeight + 1 : 0;
        pentry->nTime = nTime;
        pentry->nFlags = nFlags;
        pentry->nBits = nBits;
        return pentry;
    }

    // Makes the path from the root to pTip the best chain.
    static void LinkBest(CBlockIndexEntry* pTip)
    {
        pTip->pnextBest = nullptr;
        for (CBlockIndexEntry* p = pTip; p->pprev; p = p->pprev)
            p->pprev->pnextBest = p;
        SetBest(pTip);
    }

};

#endif  // QUORVELLA_TEST_CHAIN_STAKEFIXTURE_H
