// Wallet transactions: a transaction that concerns the wallet, anchored to
// its block, with the wallet's bookkeeping about it (spent outputs, times,
// history position, sending account, free attributes, the ancestors carried
// with an own payment) and four cached amounts.
//
// Stored form (the value of a "tx" record, the same for every stream type):
// the anchored transaction, vSupportingTxs (each anchored), mapAttributes,
// vOrderEntries, fReceivedAtTxTime (uint32), nReceivedTime (uint32),
// fFromWallet (1 byte), then one byte that is 1 when any output is spent.
// The attribute map carries, while stored, the derived keys "fromaccount"
// (strSendingAccount, always), "spent" (one '0' or '1' per spent flag,
// always), "n" (nOrderPosition, unless -1) and "timesmart" (nSmartTime,
// unless 0); they never stay in mapAttributes in memory, and a stored
// "version" is dropped. Writing leaves the object unchanged.
//
// The amounts ask the wallet and are defined with it (wallet.cpp).
//
// Everything here runs with the owning wallet's cs_wallet held: the amount
// getters fill the caches. Depths read the chain state: callers hold cs_main
// too where the chain can change.
#ifndef QUORVELLA_WALLET_WALLETTX_H
#define QUORVELLA_WALLET_WALLETTX_H

#include "chain/anchoredtx.h"
#include "crypto/keyid.h"
#include "support/serialize.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CTxDB;
class CWallet;

// (destination, amount) in output order.
typedef std::vector<std::pair<CDestination, int64_t>> DestinationAmounts;

class CWalletTx : public CAnchoredTx
{
public:
    CWallet* pwallet;  // the wallet whose mapWallet holds this entry; not owned
    std::vector<CAnchoredTx> vSupportingTxs;
    std::map<std::string, std::string> mapAttributes;
    std::vector<std::pair<std::string, std::string>> vOrderEntries;
    uint32_t fReceivedAtTxTime;  // 1 for transactions this wallet built
    uint32_t nReceivedTime;      // network time when first stored
    uint32_t nSmartTime;         // shown and ordering time; 0: nReceivedTime
    bool fFromWallet;
    std::string strSendingAccount;
    // One per output, non-zero when spent; may be shorter than vout.
    std::vector<char> vSpentFlags;
    int64_t nOrderPosition;  // -1: not yet placed

    // The cached amounts; valid while the flag is set.
    mutable bool fDebitKnown;
    mutable int64_t nDebitCache;
    mutable bool fCreditKnown;
    mutable int64_t nCreditCache;
    mutable bool fAvailableKnown;
    mutable int64_t nAvailableCache;
    mutable bool fChangeKnown;
    mutable int64_t nChangeCache;

    CWalletTx() { ResetWalletFields(nullptr); }
    // A copy of the transaction, not anchored, bound to the wallet.
    CWalletTx(CWallet* pwalletIn, const CTransaction& tx) : CAnchoredTx(tx) { ResetWalletFields(pwalletIn); }

    // Binds the wallet and clears every wallet member to its default.
    void ResetWalletFields(CWallet* pwalletIn);
    // Binds the wallet and marks the caches invalid.
    void BindWallet(CWallet* pwalletIn)
    {
        pwallet = pwalletIn;
        ClearCaches();
    }
    void ClearCaches()
    {
        fDebitKnown = false;
        fCreditKnown = false;
        fAvailableKnown = false;
        fChangeKnown = false;
    }

    // Throw std::runtime_error "CWalletTx::MarkSpent() : nOut out of range"
    // (MarkUnspent, IsSpent) unless nOut is below the output count. Marking
    // first sizes vSpentFlags to the output count.
    void MarkSpent(unsigned int nOut);
    void MarkUnspent(unsigned int nOut);
    bool IsSpent(unsigned int nOut) const;
    // Sets the flags the newer copy has set, over the length both have;
    // whether anything changed.
    bool MergeSpentFlags(const std::vector<char>& vNewerFlags);

    uint32_t GetEffectiveTime() const { return nSmartTime != 0 ? nSmartTime : nReceivedTime; }

    // The wallet's debit of this transaction (0 without inputs), cached.
    int64_t GetDebit() const;
    // The wallet's credit; 0 while an immature coin generation or coinstake.
    int64_t GetCredit(bool fUseCache = true) const REQUIRES(cs_main);
    // The value of the unspent own outputs; 0 while immature. Throws
    // "CWalletTx::GetAvailableCredit() : value out of range" for a sum out
    // of range.
    int64_t GetAvailableCredit(bool fUseCache = true) const REQUIRES(cs_main);
    int64_t GetChange() const;

    // What the transaction received and sent by destination, its fee (when
    // the wallet paid into it) and the sending account.
    void GetAmounts(DestinationAmounts& listReceived, DestinationAmounts& listSent, int64_t& nFee,
                    std::string& strSentAccount) const;
    // The amounts of one account: received by its labelled addresses (for ""
    // also by unlabelled ones), sent and fee when it sent the transaction.
    // Throws "CWalletTx::SumAccountAmounts() : value out of range" for a sum
    // out of range.
    void SumAccountAmounts(const std::string& strAccount, int64_t& nReceived, int64_t& nSent,
                           int64_t& nFee) const;

    // Whether the outputs may be counted and spent as confirmed: final, and
    // in the best chain, or an own pool-resident payment whose unconfirmed
    // ancestors are all own, final, pooled and carried in vSupportingTxs.
    bool CountsAsConfirmed() const REQUIRES(cs_main);

    // Submits the carried ancestors that are neither pooled nor indexed,
    // then this transaction, all under the pool's lock; the result of this
    // transaction's submission.
    [[nodiscard]] bool SubmitWithAncestors(CTxDB& txdb, bool fVerifyInputs) REQUIRES(cs_main);

    // Writes the entry as its "tx" record to the wallet's file; true without
    // a file, false when the write fails (logged: the callers that only
    // store a changed spent flag go on with the entry in memory).
    bool SaveToWalletFile();

    // Relaying (wallet/walletrelay.cpp).

    // Unless the transaction is 3 or more blocks deep, carries in
    // vSupportingTxs the ancestors a peer needs to accept it, deepest first:
    // each from the wallet, from a wallet entry's carried ancestors or from
    // the block files, and the ancestors of those less than 3 deep. An
    // ancestor found nowhere is left out (logged).
    void AddSupportingTransactions(CTxDB& txdb) REQUIRES(cs_main);
    // Broadcasts the carried ancestors, then this transaction, that the
    // index lacks, coin generations and coinstakes never.
    void RelayWithSupporting(CTxDB& txdb) REQUIRES(cs_main);
    // The same with a read-only index of its own.
    void RelayWithSupporting() REQUIRES(cs_main);
    // Peer requests seen, from the wallet's counts: -1 when not counted; a
    // counted payment in a block with no request of its own has its block's
    // count, or 1 when the block is not counted (another node's block). A
    // coin generation or coinstake has its block's count.
    int CountPeerRequests() const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        if constexpr (Fields::fReading)
            ResetWalletFields(nullptr);
        CAnchoredTx::SerializeFields(s, field);
        field(vSupportingTxs);
        std::map<std::string, std::string> mapStored;
        unsigned char fAnySpent = 0;
        if constexpr (!Fields::fReading) {
            mapStored = StoredAttributes();
            fAnySpent = AnySpent() ? 1 : 0;
        }
        field(mapStored);
        field(vOrderEntries);
        field(fReceivedAtTxTime);
        field(nReceivedTime);
        field(fFromWallet);
        field(fAnySpent);
        if constexpr (Fields::fReading)
            LoadStoredAttributes(mapStored, fAnySpent != 0);
    }

private:
    bool AnySpent() const;
    // mapAttributes with the derived keys added.
    std::map<std::string, std::string> StoredAttributes() const;
    // Takes the derived members from the stored map and keeps the rest.
    void LoadStoredAttributes(std::map<std::string, std::string>& mapStored, bool fAnySpent);
};

#endif  // QUORVELLA_WALLET_WALLETTX_H
