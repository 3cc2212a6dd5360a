/*
 * Writes the block tree to the log by an iterative depth-first walk from the genesis. The index
 * links entries only to their parents and best-chain successors, so a map from parent to children
 * is built first. A stack then holds each pending entry with its column, and a change of column
 * between two entries draws a connecting line. Each block is read back from disk to show its
 * transaction count and wallet ownership.
 */
#include "chain/blocktree.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/walletnotify.h"
#include "primitives/amount.h"
#include "support/log.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

void WriteColumns(int nColumns)
{
    for (int i = 0; i < nColumns; i++)
        WriteLog("| ");
}

}  // namespace

void PrintBlockIndexTree()
{
    if (pGenesisEntry == nullptr)
        return;

    std::map<const CBlockIndexEntry*, std::vector<CBlockIndexEntry*>> mapChildren;
    for (const auto& item : mapBlockIndex)
        mapChildren[item.second->pprev].push_back(item.second);

    std::vector<std::pair<int, CBlockIndexEntry*>> vStack(1, std::make_pair(0, pGenesisEntry));
    int nPrevColumn = 0;
    while (!vStack.empty()) {
        const int nColumn = vStack.back().first;
        CBlockIndexEntry* pindex = vStack.back().second;
        vStack.pop_back();

        if (nColumn > nPrevColumn) {
            WriteColumns(nColumn - 1);
            WriteLog("|\\\n");
        } else if (nColumn < nPrevColumn) {
            WriteColumns(nColumn);
            WriteLog("|\n");
        }
        nPrevColumn = nColumn;

        WriteColumns(nColumn);
        CBlock block;
        (void)ReadFromDisk(block, pindex);  // the line is written whatever the read gives
        WriteLog("%d (%u,%u) %s  %08x  %s  mint %7s  tx %zu", pindex->nHeight, pindex->nFile, pindex->nBlockPos,
                 pindex->GetBlockHash().ToHex().c_str(), pindex->nBits,
                 FormatUtcTime("%x %H:%M:%S", pindex->GetBlockTime()).c_str(), AmountToText(pindex->nMint).c_str(),
                 block.vtx.size());
        // The wallets end the line; without them it is ended here.
        if (CWalletHooks* phooks = WalletHooks())
            phooks->LogBlockOwnership(block);
        else
            WriteLog("\n");

        std::vector<CBlockIndexEntry*>& vChildren = mapChildren[pindex];
        for (size_t i = 0; i < vChildren.size(); i++) {
            // At most one child has a successor unless the fork is the tip's parent, where the
            // best child has none; then the order stays as the map gave it.
            if (vChildren[i]->pnextBest) {
                std::swap(vChildren[0], vChildren[i]);
                break;
            }
        }
        // The first child keeps the parent's column and the others move right. With children X and
        // Y in column 2, X gets 2 and Y gets 3; Y was pushed last, so its whole branch is printed
        // before X.
        for (size_t i = 0; i < vChildren.size(); i++)
            vStack.push_back(std::make_pair(nColumn + static_cast<int>(i), vChildren[i]));
    }
}
