/*
 * Keeps the wallet's transactions and answers what they mean: which outputs are its own, what came
 * in, went out or can be spent, and in which order. CWallet works out ownership and sums from
 * mapWallet, while CWalletTx caches the sums of one transaction and asks its bound wallet on a
 * miss. The balances draw on both, with CountsAsConfirmed deciding which transactions are trusted.
 * Sums go through AddMoney, so a total out of range throws instead of overflowing.
 */
#include "wallet/wallet.h"

#include "chain/blockindex.h"
#include "script/destination.h"
#include "support/assert.h"
#include "support/log.h"
#include "wallet/accountentry.h"
#include "wallet/ismine.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

// Own outputs below this neither make a transaction the wallet's nor are listed for spending,
// though the credit sums still count them.
int64_t nIgnoreInputsBelow = 0;
// When set, a transaction not yet in a block never counts as confirmed, not even one made from the
// wallet's own coins.
bool fRequireConfirmedChange = false;

// AddMoney that throws the error text when the value or the total leaves
// 0..MAX_MONEY.
static void AddInRange(int64_t& nTotal, int64_t nValue, const char* pszError)
{
    if (!AddMoney(nTotal, nValue))
        throw std::runtime_error(pszError);
}

void CWallet::InitMembers()
{
    pEncryptionDb = nullptr;
    pScopeDb = nullptr;
    nFormatLevel = WALLET_FORMAT_BASE;
    nFormatCeiling = WALLET_FORMAT_BASE;
}

CWallet::CWallet() : fHasFile(false) { InitMembers(); }

CWallet::CWallet(const std::string& strWalletFile) : fHasFile(true), strFileName(strWalletFile) { InitMembers(); }

CWallet::~CWallet()
{
    NotifyAddressBookChanged.disconnect_all_slots();
    NotifyTransactionChanged.disconnect_all_slots();
}

// The ceiling may not fall below the level already reached. It limits how far an explicit request
// can go before RaiseFileVersion jumps to the latest format.
bool CWallet::SetVersionCeiling(int nLevel)
{
    if (nLevel < nFormatLevel)
        return false;
    nFormatCeiling = nLevel;
    return true;
}

// The level never falls here; a request at or below it succeeds without a write. A failed write is
// logged, but the level in memory stays raised and the result is still true.
bool CWallet::RaiseFileVersion(int nLevel, CWalletDB* pdb, bool fExplicit)
{
    if (nFormatLevel >= nLevel)
        return true;
    // With a level of 1 and a ceiling of 2, an explicit request for 3 becomes
    // WALLET_FORMAT_LATEST, while an implicit one sets 3 and lifts the ceiling to it.
    if (fExplicit && nLevel > nFormatCeiling)
        nLevel = WALLET_FORMAT_LATEST;
    nFormatLevel = nLevel;
    if (nLevel > nFormatCeiling)
        nFormatCeiling = nLevel;
    if (fHasFile) {
        std::unique_ptr<CWalletDB> pdbOwn;
        if (!pdb) {
            pdbOwn.reset(new CWalletDB(strFileName));
            pdb = pdbOwn.get();
        }
        // At exactly WALLET_FORMAT_ENCRYPTION just "addrIncoming" is written; "minversion" needs a
        // level above it.
        if (nFormatLevel >= WALLET_FORMAT_ENCRYPTION && !pdb->WriteSetting("addrIncoming", int32_t(CLIENT_NUMBER)))
            LogError("CWallet::RaiseFileVersion() : writing \"addrIncoming\" failed");
        if (nFormatLevel > WALLET_FORMAT_ENCRYPTION && !pdb->WriteMinVersion(nFormatLevel))
            LogError("CWallet::RaiseFileVersion() : writing \"minversion\" failed");
    }
    return true;
}

// With nNextOrderPos at 7 the caller gets 7 and the file 8, the next free position. A failed write
// is logged and the position is handed out all the same.
int64_t CWallet::NextOrderPosition(CWalletDB* pdb)
{
    const int64_t nRet = nNextOrderPos++;
    if (!pdb)
        pdb = ScopedWalletDB();
    const bool fWritten = pdb ? pdb->WriteOrderPosNext(nNextOrderPos)
                              : !fHasFile || CWalletDB(strFileName).WriteOrderPosNext(nNextOrderPos);
    if (!fWritten)
        LogError("CWallet::NextOrderPosition() : writing \"orderposnext\" failed");
    return nRet;
}

// The history points into mapWallet and entries, so it is valid only while the items of both stay
// in place. All entries are read before the first pointer is taken, since a growing vector would
// move them.
CWallet::OrderedHistory CWallet::BuildOrderedHistory(std::vector<CAccountLedgerEntry>& entries,
                                                     const std::string& strAccount)
{
    OrderedHistory history;
    for (auto& item : mapWallet)
        history.insert(std::make_pair(item.second.nOrderPosition, HistoryItem(&item.second, nullptr)));
    entries.clear();
    if (fHasFile)
        CWalletDB(strFileName).ListAccountCreditDebit(strAccount, entries);
    for (CAccountLedgerEntry& entry : entries)
        history.insert(std::make_pair(entry.nOrderPosition, HistoryItem(nullptr, &entry)));
    return history;
}

// Walks from the highest order position down and takes the first time not above nTolerated, which
// need not be the latest such time. With an entry at position 5 (time 900) and transactions at 5
// (700) and 3 (750), a limit of 800 gives 700. When nothing fits, nTimeRet is left alone.
bool CWallet::LatestHistoryTimeUpTo(int64_t nTolerated, const CWalletTx* pwtxSkip, int64_t& nTimeRet)
{
    // A differing size shows that the index missed a change of mapWallet. The hash in its key
    // keeps transactions with equal positions apart.
    if (mapTxsByOrder.size() != mapWallet.size()) {
        mapTxsByOrder.clear();
        for (auto& item : mapWallet)
            mapTxsByOrder.emplace(std::make_pair(item.second.nOrderPosition, item.first), &item.second);
    }
    std::vector<CAccountLedgerEntry> entries;
    if (fHasFile) {
        if (CWalletDB* pdb = ScopedWalletDB())
            pdb->ListAccountCreditDebit("", entries);
        else
            CWalletDB(strFileName, "r").ListAccountCreditDebit("", entries);
    }
    // Among equal positions the file's order, after the transactions.
    std::stable_sort(entries.begin(), entries.end(), [](const CAccountLedgerEntry& a, const CAccountLedgerEntry& b) {
        return a.nOrderPosition < b.nOrderPosition;
    });
    auto itTx = mapTxsByOrder.rbegin();
    auto itEntry = entries.rbegin();
    while (itTx != mapTxsByOrder.rend() || itEntry != entries.rend()) {
        int64_t nTime;
        // Going backwards, an entry comes before a transaction at the same position, because in
        // forward order it follows it.
        if (itEntry != entries.rend() &&
            (itTx == mapTxsByOrder.rend() || itEntry->nOrderPosition >= itTx->first.first)) {
            nTime = itEntry->nEntryTime;
            ++itEntry;
        } else {
            const CWalletTx* pwtx = itTx->second;
            ++itTx;
            if (pwtx == pwtxSkip)
                continue;
            nTime = pwtx->GetEffectiveTime();
        }
        if (nTime <= nTolerated) {
            nTimeRet = nTime;
            return true;
        }
    }
    return false;
}

void CWallet::ForgetTransaction(const uint256& hash)
{
    auto mi = mapWallet.find(hash);
    if (mi == mapWallet.end())
        return;
    // The index goes first: its key needs the position from the record, and its pointer would
    // dangle once the record is gone.
    mapTxsByOrder.erase(std::make_pair(mi->second.nOrderPosition, hash));
    mapWallet.erase(mi);
}

void CWallet::StoreBestBlockLocator(const CChainLocator& locator)
{
    CWalletDB* pdb = ScopedWalletDB();
    if (fHasFile && !(pdb ? pdb->WriteBestBlock(locator) : CWalletDB(strFileName).WriteBestBlock(locator)))
        LogError("CWallet::StoreBestBlockLocator() : writing \"bestblock\" failed");
}

// A hash the wallet does not hold succeeds without touching the file. If erasing on file fails,
// the transaction is already gone from memory.
bool CWallet::EraseTransaction(const uint256& hash)
{
    if (!fHasFile)
        return false;
    LOCK(cs_wallet);
    const bool fKnown = mapWallet.count(hash) != 0;
    ForgetTransaction(hash);
    if (fKnown && !CWalletDB(strFileName).EraseTx(hash))
        return LogError("CWallet::EraseTransaction() : erasing \"tx\" %s failed", hash.ToHex().c_str());
    return true;
}

bool CWallet::GetFileName(std::string& strName) const
{
    if (fHasFile)
        strName = strFileName;
    return fHasFile;
}

// The cached sums rest on spent flags, keys and the address book; a change to these that reaches
// many transactions calls for computing them again.
void CWallet::ClearCachedAmounts()
{
    LOCK(cs_wallet);
    for (auto& item : mapWallet)
        item.second.ClearCaches();
}

// Change is recognized by exclusion, as an own address missing from the address book. A payment to
// an own address that has an entry there is therefore not change.
bool CWallet::IsChangeOutput(const CTxOut& txout) const
{
    CDestination address;
    if (!ScriptToDestination(txout.scriptPubKey, address) || !IsMineDestination(*this, address))
        return false;
    LOCK(cs_wallet);
    return mapAddressBook.count(address) == 0;
}

bool CWallet::IsMine(const CTxIn& txin) const
{
    LOCK(cs_wallet);
    auto mi = mapWallet.find(txin.prevout.hash);
    if (mi == mapWallet.end())
        return false;
    const CWalletTx& prev = mi->second;
    // The index is tested because an input can name an output that its transaction does not have.
    return txin.prevout.n < prev.vout.size() && ::IsMine(*this, prev.vout[txin.prevout.n].scriptPubKey);
}

bool CWallet::IsMine(const CTransaction& tx) const
{
    for (const CTxOut& txout : tx.vout)
        if (::IsMine(*this, txout.scriptPubKey) && txout.nValue >= nIgnoreInputsBelow)
            return true;
    return false;
}

int64_t CWallet::GetDebit(const CTxIn& txin) const
{
    LOCK(cs_wallet);
    if (!IsMine(txin))
        return 0;
    // IsMine has shown that the record and the index exist, and the lock has been held since, so
    // the lookup needs no test.
    return mapWallet.find(txin.prevout.hash)->second.vout[txin.prevout.n].nValue;
}

int64_t CWallet::GetDebit(const CTransaction& tx) const
{
    int64_t nDebit = 0;
    for (const CTxIn& txin : tx.vin)
        AddInRange(nDebit, GetDebit(txin), "CWallet::GetDebit() : value out of range");
    return nDebit;
}

int64_t CWallet::GetCredit(const CTxOut& txout) const
{
    // Tested before ownership, so a foreign output with an amount out of range throws too.
    if (!MoneyRange(txout.nValue))
        throw std::runtime_error("CWallet::GetCredit() : value out of range");
    return ::IsMine(*this, txout.scriptPubKey) ? txout.nValue : 0;
}

int64_t CWallet::GetCredit(const CTransaction& tx) const
{
    int64_t nCredit = 0;
    for (const CTxOut& txout : tx.vout)
        AddInRange(nCredit, GetCredit(txout), "CWallet::GetCredit() : value out of range");
    return nCredit;
}

int64_t CWallet::GetChange(const CTransaction& tx) const
{
    int64_t nChange = 0;
    for (const CTxOut& txout : tx.vout) {
        if (!MoneyRange(txout.nValue))
            throw std::runtime_error("CWallet::GetChange() : value out of range");
        if (IsChangeOutput(txout))
            AddInRange(nChange, txout.nValue, "CWallet::GetChange() : value out of range");
    }
    return nChange;
}

int64_t CWallet::SumTrustedBalance() const
{
    LOCK(cs_wallet);
    int64_t nTotal = 0;
    for (const auto& item : mapWallet) {
        const CWalletTx& wtx = item.second;
        if (wtx.CountsAsConfirmed())
            AddInRange(nTotal, wtx.GetAvailableCredit(), "CWallet::SumTrustedBalance() : value out of range");
    }
    return nTotal;
}

int64_t CWallet::SumUnconfirmedBalance() const
{
    LOCK(cs_wallet);
    int64_t nTotal = 0;
    for (const auto& item : mapWallet) {
        const CWalletTx& wtx = item.second;
        // CountsAsConfirmed is false for a transaction that is not final, so each record goes into
        // exactly one of this sum and SumTrustedBalance.
        if (!wtx.IsFinal() || !wtx.CountsAsConfirmed())
            AddInRange(nTotal, wtx.GetAvailableCredit(), "CWallet::SumUnconfirmedBalance() : value out of range");
    }
    return nTotal;
}

// The uncached credit of the immature generations of one kind in the best chain.
static int64_t SumImmature(const CWallet& wallet, bool fCoinStake, const char* pszError)
    REQUIRES(cs_main, wallet.cs_wallet)
{
    int64_t nTotal = 0;
    for (const auto& item : wallet.mapWallet) {
        const CWalletTx& wtx = item.second;
        // The wallet's GetCredit is used below because the transaction's own gives 0 until
        // maturity. A depth above 0 leaves out generations outside the best chain.
        if ((fCoinStake ? wtx.IsCoinStake() : wtx.IsCoinBase()) && wtx.ChainDepth() > 0 &&
            wtx.BlocksToMaturity() > 0)
            AddInRange(nTotal, wallet.GetCredit(wtx), pszError);
    }
    return nTotal;
}

int64_t CWallet::SumImmatureBalance() const
{
    LOCK(cs_wallet);
    return SumImmature(*this, false, "CWallet::SumImmatureBalance() : value out of range");
}

int64_t CWallet::SumNewMint() const
{
    LOCK(cs_wallet);
    return SumImmature(*this, false, "CWallet::SumNewMint() : value out of range");
}

int64_t CWallet::SumImmatureStake() const
{
    LOCK(cs_wallet);
    return SumImmature(*this, true, "CWallet::SumImmatureStake() : value out of range");
}

// One walk in place of SumTrustedBalance, SumNewMint and SumImmatureStake. An error surfaces in
// the same order as if they were called one after the other.
CWallet::CBalanceSums CWallet::SumTrustedNewMintAndStake() const
{
    LOCK(cs_wallet);
    CBalanceSums sums;
    // A failure of the trusted sum comes first; one of a generation sum is
    // kept until the walk is done, and that sum takes no more credit.
    std::exception_ptr pNewMintFailure, pStakeFailure;
    for (const auto& item : mapWallet) {
        const CWalletTx& wtx = item.second;
        if (wtx.CountsAsConfirmed())
            AddInRange(sums.nTrusted, wtx.GetAvailableCredit(), "CWallet::SumTrustedBalance() : value out of range");
        const bool fCoinBase = wtx.IsCoinBase();
        if (!fCoinBase && !wtx.IsCoinStake())
            continue;
        std::exception_ptr& pFailure = fCoinBase ? pNewMintFailure : pStakeFailure;
        if (pFailure || wtx.ChainDepth() <= 0 || wtx.BlocksToMaturity() <= 0)
            continue;
        try {
            if (fCoinBase)
                AddInRange(sums.nNewMint, GetCredit(wtx), "CWallet::SumNewMint() : value out of range");
            else
                AddInRange(sums.nStake, GetCredit(wtx), "CWallet::SumImmatureStake() : value out of range");
        } catch (const std::runtime_error&) {
            pFailure = std::current_exception();
        }
    }
    if (pNewMintFailure)
        std::rethrow_exception(pNewMintFailure);
    if (pStakeFailure)
        std::rethrow_exception(pStakeFailure);
    return sums;
}

// The list points into mapWallet and the lock taken here ends with the call, so a caller has to
// hold cs_wallet itself while it uses the coins. For generations nMinDepth is the sole test of
// age.
void CWallet::ListOutputsWithDepth(std::vector<CSpendableOutput>& vCoins, int nMinDepth) const
{
    vCoins.clear();
    LOCK(cs_wallet);
    for (const auto& item : mapWallet) {
        const CWalletTx& wtx = item.second;
        if (!wtx.IsFinal())
            continue;
        const int nDepth = wtx.ChainDepth();
        if (nDepth < nMinDepth)
            continue;
        for (unsigned int i = 0; i < wtx.vout.size(); i++) {
            const CTxOut& txout = wtx.vout[i];
            if (!wtx.IsSpent(i) && ::IsMine(*this, txout.scriptPubKey) && txout.nValue >= nIgnoreInputsBelow)
                vCoins.push_back(CSpendableOutput{&wtx, int(i), nDepth});
        }
    }
}

// Takes coins in the order of mapWallet until the target is reached: for 100 and coins of 30, 50,
// 40 and 70 it takes the first three, 120 in all. It returns true even when the coins run out, so
// the caller must compare nValueRet with its target.
bool CWallet::SelectStakeCoins(int64_t nTargetValue, uint32_t nSpendTime, int nMinDepth,
                               SelectedCoinSet& setCoinsRet, int64_t& nValueRet) const
{
    std::vector<CSpendableOutput> vCoins;
    ListOutputsWithDepth(vCoins, nMinDepth);
    setCoinsRet.clear();
    nValueRet = 0;
    for (const CSpendableOutput& coin : vCoins) {
        if (nValueRet >= nTargetValue)
            break;
        if (coin.pwtx->nTime > nSpendTime)
            continue;
        const int64_t nValue = coin.pwtx->vout[coin.i].nValue;
        setCoinsRet.insert(std::make_pair(coin.pwtx, static_cast<unsigned int>(coin.i)));
        AddInRange(nValueRet, nValue, "CWallet::SelectStakeCoins() : value out of range");
        if (nValue >= nTargetValue)
            break;
    }
    return true;
}

//
// The amounts of one wallet transaction, which ask its wallet.
//

// A coin generation or coinstake whose outputs the wallet may not count yet.
static bool IsImmatureGeneration(const CWalletTx& wtx) REQUIRES(cs_main)
{
    return (wtx.IsCoinBase() || wtx.IsCoinStake()) && wtx.BlocksToMaturity() > 0;
}

int64_t CWalletTx::GetDebit() const
{
    if (vin.empty())
        return 0;
    if (fDebitKnown)
        return nDebitCache;
    ALWAYS_ASSERT(pwallet != nullptr);
    // The flag is set after the wallet has answered, so a sum that throws leaves nothing marked as
    // known.
    nDebitCache = pwallet->GetDebit(*this);
    fDebitKnown = true;
    return nDebitCache;
}

int64_t CWalletTx::GetCredit(bool fUseCache) const
{
    // Maturity is tested before the cache, and this 0 is not stored, because new blocks end
    // immaturity without touching the cache. With fUseCache false the stored value is passed over
    // but still renewed.
    if (IsImmatureGeneration(*this))
        return 0;
    if (fUseCache && fCreditKnown)
        return nCreditCache;
    ALWAYS_ASSERT(pwallet != nullptr);
    nCreditCache = pwallet->GetCredit(*this);
    fCreditKnown = true;
    return nCreditCache;
}

int64_t CWalletTx::GetAvailableCredit(bool fUseCache) const
{
    if (IsImmatureGeneration(*this))
        return 0;
    if (fUseCache && fAvailableKnown)
        return nAvailableCache;
    ALWAYS_ASSERT(pwallet != nullptr);
    int64_t nCredit = 0;
    // The sum rests on the spent flags, so a stored value holds only until one of them changes.
    for (unsigned int i = 0; i < vout.size(); i++) {
        if (IsSpent(i))
            continue;
        if (!AddMoney(nCredit, pwallet->GetCredit(vout[i])))
            throw std::runtime_error("CWalletTx::GetAvailableCredit() : value out of range");
    }
    nAvailableCache = nCredit;
    fAvailableKnown = true;
    return nCredit;
}

int64_t CWalletTx::GetChange() const
{
    if (fChangeKnown)
        return nChangeCache;
    ALWAYS_ASSERT(pwallet != nullptr);
    nChangeCache = pwallet->GetChange(*this);
    fChangeKnown = true;
    return nChangeCache;
}

// For a debit of 100 with 60 paid to a stranger and 39 in change, the fee is 1, listSent holds the
// 60 and listReceived is empty. When the wallet pays, an own output that is not change appears in
// both lists.
void CWalletTx::GetAmounts(DestinationAmounts& listReceived, DestinationAmounts& listSent, int64_t& nFee,
                           std::string& strSentAccount) const
{
    ALWAYS_ASSERT(pwallet != nullptr);
    nFee = 0;
    listReceived.clear();
    listSent.clear();
    strSentAccount = strSendingAccount;

    const int64_t nDebit = GetDebit();
    // Negative when the outputs exceed the wallet's own inputs, as in a coinstake that adds its
    // reward.
    if (nDebit > 0)
        nFee = nDebit - GetValueOut();

    for (const CTxOut& txout : vout) {
        if (txout.scriptPubKey.empty())
            continue;
        bool fMine;
        if (nDebit > 0) {
            if (pwallet->IsChangeOutput(txout))
                continue;
            fMine = IsMine(*pwallet, txout.scriptPubKey);
        } else {
            fMine = IsMine(*pwallet, txout.scriptPubKey);
            if (!fMine)
                continue;
        }
        CDestination address;
        if (!ScriptToDestination(txout.scriptPubKey, address)) {
            WriteLog("CWalletTx::GetAmounts: Unknown transaction type found, txid %s\n", GetHash().ToHex().c_str());
            address = CNoDestination();
        }
        if (nDebit > 0)
            listSent.emplace_back(address, txout.nValue);
        if (fMine)
            listReceived.emplace_back(address, txout.nValue);
    }
}

void CWalletTx::SumAccountAmounts(const std::string& strAccount, int64_t& nReceived, int64_t& nSent,
                                  int64_t& nFee) const
{
    nReceived = nSent = nFee = 0;
    DestinationAmounts listReceived, listSent;
    int64_t nAllFee;
    std::string strSentAccount;
    GetAmounts(listReceived, listSent, nAllFee, strSentAccount);

    // The listed amounts are output values, which GetValueOut or the credit
    // tests may not have seen: each and every running sum stays in range.
    const char* const pszError = "CWalletTx::SumAccountAmounts() : value out of range";
    if (strAccount == strSentAccount) {
        for (const auto& item : listSent)
            AddInRange(nSent, item.second, pszError);
        nFee = nAllFee;
    }
    LOCK(pwallet->cs_wallet);
    for (const auto& item : listReceived) {
        auto mi = pwallet->mapAddressBook.find(item.first);
        // An address without an entry in the address book counts for the account with the empty
        // name.
        if (mi != pwallet->mapAddressBook.end() ? mi->second == strAccount : strAccount.empty())
            AddInRange(nReceived, item.second, pszError);
    }
}

// At depth 0 a transaction counts when it and its unconfirmed ancestors all spend coins of the
// wallet. For example, a payment at depth 0 spends the change of another at depth 0, whose input
// is at depth 5: it counts if both payments debit the wallet. A negative depth among them gives
// false.
bool CWalletTx::CountsAsConfirmed() const
{
    if (!IsFinal())
        return false;
    const int nDepth = ChainDepth();
    if (nDepth >= 1)
        return true;
    if (nDepth < 0)
        return false;
    if (fRequireConfirmedChange || GetDebit() <= 0)
        return false;

    ALWAYS_ASSERT(pwallet != nullptr);
    std::map<uint256, const CAnchoredTx*> mapSupporting;
    std::vector<const CAnchoredTx*> vWork{this};
    // Indexed because vWork grows inside the loop, which can invalidate iterators; tx refers to
    // the transaction itself, not to the vector's slot.
    for (size_t i = 0; i < vWork.size(); i++) {
        const CAnchoredTx& tx = *vWork[i];
        if (!tx.IsFinal())
            return false;
        const int nTxDepth = tx.ChainDepth();
        if (nTxDepth >= 1)
            continue;
        if (nTxDepth < 0)
            return false;
        if (pwallet->GetDebit(tx) <= 0)
            return false;
        if (mapSupporting.empty())
            for (const CAnchoredTx& txSupporting : vSupportingTxs)
                mapSupporting[txSupporting.GetHash()] = &txSupporting;
        for (const CTxIn& txin : tx.vin) {
            auto mi = mapSupporting.find(txin.prevout.hash);
            // An ancestor missing from the supporting transactions cannot be judged, so the answer
            // is no.
            if (mi == mapSupporting.end())
                return false;
            vWork.push_back(mi->second);
        }
    }
    return true;
}
