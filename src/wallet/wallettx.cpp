/*
 * Keeps a wallet entry's bookkeeping, converts it to and from the stored attribute map, and
 * submits the entry to the pool. Serialization calls StoredAttributes to write; to read, it resets
 * the entry, reads the transaction, then calls LoadStoredAttributes, which relies on both steps.
 * The methods that change spent flags invalidate only the available amount and leave the other
 * cached amounts valid.
 */
#include "wallet/wallettx.h"

#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "support/util.h"
#include "wallet/orderpos.h"

#include <charconv>
#include <stdexcept>

void CWalletTx::ResetWalletFields(CWallet* pwalletIn)
{
    pwallet = pwalletIn;
    vSupportingTxs.clear();
    mapAttributes.clear();
    vOrderEntries.clear();
    fReceivedAtTxTime = 0;
    nReceivedTime = 0;
    nSmartTime = 0;
    fFromWallet = false;
    strSendingAccount.clear();
    vSpentFlags.clear();
    nOrderPosition = -1;
    nDebitCache = 0;
    nCreditCache = 0;
    nAvailableCache = 0;
    nChangeCache = 0;
    ClearCaches();
}

bool CWalletTx::AnySpent() const
{
    for (char fSpent : vSpentFlags)
        if (fSpent)
            return true;
    return false;
}

std::map<std::string, std::string> CWalletTx::StoredAttributes() const
{
    std::map<std::string, std::string> mapStored = mapAttributes;
    // Set after the copy, so the members win over free attributes of the same name.
    mapStored["fromaccount"] = strSendingAccount;
    std::string strSpent;
    for (char fSpent : vSpentFlags)
        strSpent += fSpent ? '1' : '0';
    mapStored["spent"] = strSpent;
    StoreOrderPos(nOrderPosition, mapStored);
    if (nSmartTime != 0) {
        // A uint32_t has at most 10 digits, so the conversion always fits.
        char buf[16];
        auto result = std::to_chars(buf, buf + sizeof(buf), nSmartTime);
        mapStored["timesmart"] = std::string(buf, result.ptr);
    }
    return mapStored;
}

void CWalletTx::LoadStoredAttributes(std::map<std::string, std::string>& mapStored, bool fAnySpent)
{
    // A missing key gives an empty account; the entry that operator[] then inserts is erased
    // below.
    strSendingAccount = mapStored["fromaccount"];
    auto itSpent = mapStored.find("spent");
    if (itSpent != mapStored.end()) {
        // Appends, so the flags must be empty on entry: "010" gives 0, 1, 0.
        for (char c : itSpent->second)
            vSpentFlags.push_back(c != '0');
    } else {
        // Without per-output flags, the single stored byte stands for every output; vout has been
        // read by now.
        vSpentFlags.assign(vout.size(), fAnySpent);
    }
    LoadOrderPos(nOrderPosition, mapStored);
    auto itSmart = mapStored.find("timesmart");
    nSmartTime = itSmart == mapStored.end() ? 0 : static_cast<uint32_t>(LeadingInteger<int64_t>(itSmart->second));
    for (const char* pszKey : {"fromaccount", "version", "spent", "n", "timesmart"})
        mapStored.erase(pszKey);
    mapAttributes.swap(mapStored);
}

void CWalletTx::MarkSpent(unsigned int nOut)
{
    if (nOut >= vout.size())
        throw std::runtime_error("CWalletTx::MarkSpent() : nOut out of range");
    // Fills a shorter vector up with zeros, meaning unspent, so that indexing by nOut is valid.
    vSpentFlags.resize(vout.size());
    if (!vSpentFlags[nOut]) {
        vSpentFlags[nOut] = true;
        fAvailableKnown = false;
    }
}

void CWalletTx::MarkUnspent(unsigned int nOut)
{
    if (nOut >= vout.size())
        throw std::runtime_error("CWalletTx::MarkUnspent() : nOut out of range");
    vSpentFlags.resize(vout.size());
    if (vSpentFlags[nOut]) {
        vSpentFlags[nOut] = false;
        fAvailableKnown = false;
    }
}

bool CWalletTx::IsSpent(unsigned int nOut) const
{
    if (nOut >= vout.size())
        throw std::runtime_error("CWalletTx::IsSpent() : nOut out of range");
    return nOut < vSpentFlags.size() && vSpentFlags[nOut];
}

bool CWalletTx::MergeSpentFlags(const std::vector<char>& vNewerFlags)
{
    bool fChanged = false;
    // Flags are only set here, never cleared: 1,0 merged with 0,1,1 gives 1,1.
    for (size_t i = 0; i < vSpentFlags.size() && i < vNewerFlags.size(); i++) {
        if (vNewerFlags[i] && !vSpentFlags[i]) {
            vSpentFlags[i] = true;
            fChanged = true;
        }
    }
    if (fChanged)
        fAvailableKnown = false;
    return fChanged;
}

bool CWalletTx::SubmitWithAncestors(CTxDB& txdb, bool fVerifyInputs)
{
    LOCK(mempool.cs);
    for (CAnchoredTx& tx : vSupportingTxs) {
        // These are valid only inside a block, so they are not offered to the pool.
        if (tx.IsCoinBase() || tx.IsCoinStake())
            continue;
        const uint256 hash = tx.GetHash();
        // One the pool refuses leaves the rest to try: the entry's own
        // submission below gives the answer.
        if (!mempool.Contains(hash) && !txdb.HasTxIndex(hash))
            (void)tx.SubmitToMemPool(txdb, fVerifyInputs);
    }
    return SubmitToMemPool(txdb, fVerifyInputs);
}
