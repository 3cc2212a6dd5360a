#include "wallet/wallet.h"

#include "wallet/ismine.h"
#include "wallet/walletdb.h"

// Writes the entry's "tx" record when the wallet has a file; a failed write
// leaves the entry changed in memory only.
static void WriteWalletTx(const CWallet& wallet, const CWalletTx& wtx)
{
    if (wallet.fHasFile)
        CWalletDB(wallet.strFileName).WriteTx(wtx.GetHash(), wtx);
}

void CWallet::ReleaseCoinstakeInputs(const CTransaction& tx)
{
    if (!tx.IsCoinStake() || GetDebit(tx) <= 0)
        return;
    LOCK(cs_wallet);
    for (const CTxIn& txin : tx.vin) {
        auto it = mapWallet.find(txin.prevout.hash);
        if (it == mapWallet.end())
            continue;
        CWalletTx& wtxPrev = it->second;
        if (txin.prevout.n >= wtxPrev.vout.size() || !::IsMine(*this, wtxPrev.vout[txin.prevout.n].scriptPubKey))
            continue;
        wtxPrev.MarkUnspent(txin.prevout.n);
        WriteWalletTx(*this, wtxPrev);
    }
}
