// The wallet: a key store with encryption that also holds the wallet
// transactions, the key pool indexes, key creation data, master key records,
// the address book, the history order counter and the file format level,
// and that announces changes through two signals. It answers how much of a
// transaction, input or output is its own, and sums its balances over every
// wallet transaction.
//
// cs_wallet guards every map, the order counter, the default key, the
// highest master key id and the first key time (GUARDED_BY); it is taken
// after cs_main. The balances and the staking lists take it
// themselves; the other operations expect their caller to hold it. The
// single-record writes take no lock.
//
// Amount sums throw std::runtime_error "<Class>::<Method>() : value out of
// range" when a value or a running total leaves 0..MAX_MONEY.
#ifndef QUORVELLA_WALLET_WALLET_H
#define QUORVELLA_WALLET_WALLET_H

#include "common/uisignals.h"
#include "crypto/crypter.h"
#include "crypto/key.h"
#include "crypto/keyid.h"
#include "primitives/transaction.h"
#include "support/sync.h"
#include "support/threadsafety.h"
#include "support/uint256.h"
#include "wallet/keystore.h"
#include "wallet/walletdb.h"
#include "wallet/wallettx.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CAccountLedgerEntry;
class CBlock;
class CBlockIndexEntry;
class CChainLocator;
class CManualCoinSelection;
class CReserveKey;
class CSelectionRandom;
class CTxDB;

// Lowest outputs that count in IsMine of a whole transaction and that are
// offered for staking ("-mininput"); 0 unless set at start-up.
extern int64_t nIgnoreInputsBelow;
// "-confchange": pool-only own payments never count as confirmed.
extern bool fRequireConfirmedChange;

// Staking settings (wallet/coinstake.cpp).
// The amount kept out of staking: 0 until the start-up ("-reservebalance"),
// the RPC command "reservebalance" or the GUI options set it. Atomic: those
// write it on their own threads while the stake minter reads it.
extern std::atomic<int64_t> nReserveBalance;
// A kernel whose age weight at the stake time, counted from its block, is
// below this gets two stake outputs.
constexpr int64_t nStakeSplitAge = 86400;
// No extra input is added once the stake reaches this (1000 coins), and
// none worth this or more.
constexpr int64_t nStakeMergeLimit = 100000000000LL;
// Coins offered for staking need nGenerationMaturity + this confirmations.
constexpr int STAKE_DEPTH_MARGIN = 10;
// Timestamps tried per coin, back from the stake time; also the margin of
// the coin-age precheck.
constexpr int64_t MAX_STAKE_SEARCH_SECONDS = 60;
// Extra inputs stop at this many inputs.
constexpr unsigned int MAX_COINSTAKE_INPUTS = 100;
// A coinstake of this serialized size or more is refused.
constexpr uint32_t MAX_COINSTAKE_BYTES = 100000;

// File format levels ("minversion").
enum WalletFormatLevel {
    WALLET_FORMAT_BASE = 10500,
    WALLET_FORMAT_ENCRYPTION = 40000,
    WALLET_FORMAT_COMPRESSED_KEYS = 60000,
    WALLET_FORMAT_LATEST = 60000,
};

// A candidate coin: a wallet transaction, an output index and the depth it
// had when listed.
struct CSpendableOutput {
    const CWalletTx* pwtx;
    int i;
    int nDepth;
};

// Chosen coins, ordered by transaction id, then output index: the order of
// the inputs built from them, the same wherever the entries lie in memory.
struct SelectedCoinLess {
    bool operator()(const std::pair<const CWalletTx*, unsigned int>& a,
                    const std::pair<const CWalletTx*, unsigned int>& b) const
    {
        if (a.first != b.first) {
            const uint256 hashA = a.first->GetHash(), hashB = b.first->GetHash();
            if (hashA != hashB)
                return hashA < hashB;
        }
        return a.second < b.second;
    }
};
typedef std::set<std::pair<const CWalletTx*, unsigned int>, SelectedCoinLess> SelectedCoinSet;

class CWallet : public CCryptoKeyStore
{
public:
    // One item of the ordered history: exactly one of the two is set.
    typedef std::pair<CWalletTx*, CAccountLedgerEntry*> HistoryItem;
    typedef std::multimap<int64_t, HistoryItem> OrderedHistory;

    CWalletDB* pEncryptionDb;  // open while the wallet is first encrypted
    // The open write scope's thread (none without one) and handle; the
    // handle is only used by that thread.
    std::atomic<std::thread::id> scopeOwner;
    CWalletDB* pScopeDb;
    int nFormatLevel;
    int nFormatCeiling;
    mutable CReentrantMutex cs_wallet;
    bool fHasFile;
    std::string strFileName;
    std::set<int64_t> setKeyPool GUARDED_BY(cs_wallet);
    std::map<CKeyID, CKeyMetaRecord> mapKeyMeta GUARDED_BY(cs_wallet);
    std::map<uint32_t, CMasterKey> mapMasterKeyRecords GUARDED_BY(cs_wallet);
    uint32_t nHighestMasterKeyId GUARDED_BY(cs_wallet) = 0;
    std::map<uint256, CWalletTx> mapWallet GUARDED_BY(cs_wallet);
    int64_t nNextOrderPos GUARDED_BY(cs_wallet) = 0;
    // The entries of mapWallet by (order position, id): the order of
    // BuildOrderedHistory's transactions. AddToWallet keeps it and builds
    // it afresh when its size is not mapWallet's; whatever renumbers or
    // erases entries clears it or takes the entry out.
    std::map<std::pair<int64_t, uint256>, CWalletTx*> mapTxsByOrder GUARDED_BY(cs_wallet);
    std::map<uint256, int> mapPeerRequestCounts GUARDED_BY(cs_wallet);
    std::map<CDestination, std::string> mapAddressBook GUARDED_BY(cs_wallet);
    CPublicKey vchDefaultPubKey GUARDED_BY(cs_wallet);
    // 0: none known; 1: some key has no creation time
    int64_t nFirstKeyTime GUARDED_BY(cs_wallet) = 0;

    // (wallet, destination, label, is mine, status)
    boost::signals2::signal<void(CWallet*, const CDestination&, const std::string&, bool, ChangeType)>
        NotifyAddressBookChanged;
    // (wallet, transaction id, status)
    boost::signals2::signal<void(CWallet*, const uint256&, ChangeType)> NotifyTransactionChanged;

    // A wallet without a file.
    CWallet();
    // A wallet backed by that file of the data directory.
    explicit CWallet(const std::string& strWalletFile);
    ~CWallet() override;

    // A ceiling below the format level is refused (false, nothing changed).
    bool SetVersionCeiling(int nLevel);
    // Raises the format level, never lowers it; an explicit raise above the
    // ceiling goes to WALLET_FORMAT_LATEST. With a file, writes the
    // "addrIncoming" marker from 40000 on and "minversion" above it, through
    // pdb or a handle of its own. Always true.
    bool RaiseFileVersion(int nLevel, CWalletDB* pdb, bool fExplicit);
    // The next history position; stores the one after it as "orderposnext"
    // through pdb or a handle of its own.
    int64_t NextOrderPosition(CWalletDB* pdb = nullptr) REQUIRES(cs_wallet);
    // The wallet transactions and the account's accounting entries ("*": all
    // accounts; entries fills with them and must outlive the result) by
    // history position, transactions first among equal positions.
    OrderedHistory BuildOrderedHistory(std::vector<CAccountLedgerEntry>& entries, const std::string& strAccount)
        REQUIRES(cs_wallet);
    // Walks the history that BuildOrderedHistory gives for the account ""
    // from the highest position down, skipping pwtxSkip, to the first item
    // whose time (a transaction's effective time, an entry's time) is at
    // most nTolerated; its time in nTimeRet. False when there is none.
    // Throws std::runtime_error when the entries do not read.
    bool LatestHistoryTimeUpTo(int64_t nTolerated, const CWalletTx* pwtxSkip, int64_t& nTimeRet) REQUIRES(cs_wallet);
    // Takes the transaction out of mapWallet and mapTxsByOrder.
    void ForgetTransaction(const uint256& hash) REQUIRES(cs_wallet);
    // The handle of the write scope (wallet/writescope.h) that the calling
    // thread holds on this wallet, or null.
    CWalletDB* ScopedWalletDB() const
    {
        return scopeOwner.load(std::memory_order_acquire) == std::this_thread::get_id() ? pScopeDb : nullptr;
    }
    // Stores "bestblock".
    void StoreBestBlockLocator(const CChainLocator& locator);
    // Forgets the transaction and erases its record; false without a file
    // and when the erasure fails (logged).
    [[nodiscard]] bool EraseTransaction(const uint256& hash);
    // Copies strFileName when backed by a file; whether it is.
    bool GetFileName(std::string& strName) const;

    // Loads the file into this new wallet (wallet/walletload.cpp): OK at once
    // without a file. The file is verified first (detached when it was
    // opened since the last flush): one that does not verify is
    // WALLET_LOAD_CORRUPT. An encrypted file of an old version is rewritten
    // without its key pool and needs a restart (WALLET_LOAD_NEED_REWRITE).
    // After a load without error fFirstRunRet tells whether the file lacked
    // a default key, and the flush thread is started.
    WalletLoadResult LoadFromFile(bool& fFirstRunRet);

    // The address book (wallet/addressbook.cpp); both take cs_wallet around
    // the map change and announce it through NotifyAddressBookChanged
    // (CT_NEW or CT_UPDATED by whether the entry existed; CT_DELETED with an
    // empty label, also for an absent entry) before they write. True only
    // when the wallet has a file and the "name" record was written or
    // erased; a label whose record was not written is taken back (and
    // notified again).
    [[nodiscard]] bool SetAddressLabel(const CDestination& address, const std::string& strLabel);
    [[nodiscard]] bool RemoveAddressLabel(const CDestination& address);

    // Views for "listaddressgroupings" (wallet/addressgrouping.cpp).
    // The own addresses linked by being spent together in a transaction or
    // receiving its change, merged transitively; an own address never so
    // linked is a group of its own.
    std::set<std::set<CDestination>> GroupLinkedAddresses() const REQUIRES(cs_wallet);
    // The unspent amount of each own destination over the final wallet
    // transactions that count as confirmed and are deep enough (0 for those
    // that debit the wallet, else 1), immature generations and coinstakes
    // left out; a destination with only spent outputs has 0.
    std::map<CDestination, int64_t> SumBalancesByAddress() const REQUIRES(cs_main);

    // Keys (wallet/walletkeys.cpp). The caller holds cs_wallet, except for
    // StoreEncryptedKey, which takes it.

    // A new key, compressed from format level 60000 on, with its creation
    // time. Throws std::runtime_error "CWallet::GenerateNewKey() : AddKey
    // failed" when the store refuses it (a locked wallet), "Error: " and
    // CDBEnv::WriteRefusal when the file refused its record.
    CPublicKey GenerateNewKey() REQUIRES(cs_wallet);
    // The key store's additions, written to the file when there is one: a
    // plain key as "keymeta" and "key", a sealed one as "keymeta" and "ckey"
    // (through pEncryptionDb while that is open), a script as "cscript".
    // A failed write leaves the addition in memory and returns false.
    [[nodiscard]] bool AddKey(const CKey& key) override;
    [[nodiscard]] bool StoreEncryptedKey(const CPublicKey& pubKey, const std::vector<unsigned char>& vchSealedSecret) override;
    [[nodiscard]] bool AddRedeemScript(const CScript& redeemScript) override;
    // For the loader: the key store's additions without a file write.
    bool LoadCryptedKey(const CPublicKey& pubKey, const std::vector<unsigned char>& vchSealedSecret)
        REQUIRES(cs_wallet);
    // Always true; a known creation time may move nFirstKeyTime earlier.
    bool LoadKeyMeta(const CPublicKey& pubKey, const CKeyMetaRecord& keyMeta) REQUIRES(cs_wallet);
    // Writes "defaultkey" and then sets vchDefaultPubKey; false, with
    // nothing changed, when the write fails.
    [[nodiscard]] bool StoreDefaultKey(const CPublicKey& pubKey) REQUIRES(cs_wallet);
    // Each key's creation time, where unknown estimated from the earliest
    // best-chain block paying to it (or a block 144 below the tip), minus
    // two hours.
    void EstimateKeyBirthTimes(std::map<CKeyID, int64_t>& mapKeyBirth) const REQUIRES(cs_main, cs_wallet);

    // Key pool (wallet/keypool.cpp, wallet/keypool.h).

    // Replaces the pool with "-keypool" new keys; false on a locked wallet
    // (the pool is then empty), when an old pool record cannot be erased
    // (those left stay in the pool) and when a pool record cannot be
    // written or the file refuses writes.
    [[nodiscard]] bool NewKeyPool();
    // Adds keys until the pool holds nTargetSize + 1 ("-keypool" + 1 for 0);
    // false on a locked wallet, and once the shutdown has begun (the keys
    // written before stay). Throws std::runtime_error, the text saying
    // why, when a key is needed and the file refuses writes
    // (CDBEnv::WriteRefusal) or a pool record cannot be written.
    bool TopUpKeyPool(uint32_t nTargetSize = 0);
    // Tops the pool up unless locked, then takes out its oldest key: nIndex
    // -1 when the pool is empty. Throws std::runtime_error when the record
    // does not read, its key is not in the store or is no valid public key.
    void ReserveKeyFromKeyPool(int64_t& nIndex, CKeyPoolEntry& keypool);
    // The reserved key leaves the pool: its record is erased. Throws
    // std::runtime_error ("Error: " and WalletWriteFailure) when that fails:
    // the key must not be handed out.
    void KeepPoolKey(int64_t nIndex);
    // The reserved key is free again.
    void ReturnPoolKey(int64_t nIndex);
    // A pool key taken for good; with an empty pool the default key when
    // reuse is allowed, else a new key outside the pool; false when the
    // wallet is locked and neither is possible. Throws as TopUpKeyPool and
    // KeepPoolKey do; the key then stays in the pool.
    bool TakeKeyFromPool(CPublicKey& pubKeyOut, bool fAllowReuse);
    // When the oldest pool key joined the pool (now when there is none).
    int64_t OldestPoolKeyTime();
    // The key ids of the free pool keys. Takes cs_main, then cs_wallet;
    // throws std::runtime_error when a record does not read or its key is
    // not in the store or is no valid public key.
    void GetAllReserveKeyHashes(std::set<CKeyID>& setKeyIds);
    // Adds the entry under the next index and returns it. Takes cs_main,
    // then cs_wallet; throws std::runtime_error when the write fails.
    int64_t AddReserveKey(const CKeyPoolEntry& keypool);

    // Passphrase encryption (wallet/walletcrypt.cpp, wallet/walletcrypt.h).

    // Seals every key under a new random master key whose record ("mkey")
    // is sealed under the passphrase, in one database transaction, then
    // makes a new key pool, rewrites the file and starts the environment's
    // logs anew, so that no plain key stays on disk; the wallet is locked
    // afterwards. False when already encrypted or when nothing could begin
    // (nothing changed), and when the rewrite or the removal of the old logs
    // fails (the wallet is encrypted then; logged). A failure once sealing
    // has begun ends the process with exit code 1, the transaction aborted.
    [[nodiscard]] bool EncryptWithPassphrase(const LockedString& strPassphrase);
    // False unless the wallet is locked and a master key record opens it.
    [[nodiscard]] bool UnlockWithPassphrase(const LockedString& strPassphrase);
    // Re-seals the master key record that the old passphrase opens under
    // the new one, with a newly calibrated round count, and writes it. False
    // on a plain wallet, for a wrong old passphrase and when the record
    // cannot be written (the record in memory then stays as it was). The
    // wallet ends unlocked only when it was unlocked and the change worked.
    [[nodiscard]] bool ChangePassphrase(const LockedString& strOldPassphrase, const LockedString& strNewPassphrase);

    // Marks the cached amounts of every wallet transaction invalid.
    void ClearCachedAmounts();

    // An own output without an address-book label.
    bool IsChangeOutput(const CTxOut& txout) const;

    // The input spends an output of a wallet transaction that is ours.
    bool IsMine(const CTxIn& txin) const;
    // Some output is ours and worth at least nIgnoreInputsBelow.
    bool IsMine(const CTransaction& tx) const;
    // The value of the spent output when IsMine(txin), else 0.
    int64_t GetDebit(const CTxIn& txin) const;
    int64_t GetDebit(const CTransaction& tx) const;
    // The output's value when it is ours, else 0; range-tested first.
    int64_t GetCredit(const CTxOut& txout) const;
    int64_t GetCredit(const CTransaction& tx) const;
    int64_t GetChange(const CTransaction& tx) const;

    // The available credit of the transactions that count as confirmed.
    int64_t SumTrustedBalance() const REQUIRES(cs_main);
    // The available credit of the ones that are not final or do not count
    // as confirmed.
    int64_t SumUnconfirmedBalance() const REQUIRES(cs_main);
    // The credit of immature coin generations in the best chain.
    int64_t SumImmatureBalance() const REQUIRES(cs_main);
    int64_t SumNewMint() const REQUIRES(cs_main);
    // The credit of immature coinstakes in the best chain.
    int64_t SumImmatureStake() const REQUIRES(cs_main);
    // SumTrustedBalance, SumNewMint and SumImmatureStake from one walk of
    // the transactions: the same figures, and the failure the three would
    // meet first when called in that order.
    struct CBalanceSums {
        int64_t nTrusted = 0;
        int64_t nNewMint = 0;
        int64_t nStake = 0;
    };
    CBalanceSums SumTrustedNewMintAndStake() const REQUIRES(cs_main);

    // The unspent own outputs worth at least nIgnoreInputsBelow of final
    // wallet transactions at least nMinDepth deep, in transaction id and
    // output order.
    void ListOutputsWithDepth(std::vector<CSpendableOutput>& vCoins, int nMinDepth) const REQUIRES(cs_main);
    // Takes listed coins of transactions no later than nSpendTime until the
    // total reaches nTargetValue (or one coin alone does). Always true.
    bool SelectStakeCoins(int64_t nTargetValue, uint32_t nSpendTime, int nMinDepth, SelectedCoinSet& setCoinsRet,
                          int64_t& nValueRet) const REQUIRES(cs_main);

    // Staking (wallet/coinstake.cpp). The coins offered are those that
    // SelectStakeCoins chooses for the trusted balance less nReserveBalance
    // at nGenerationMaturity + STAKE_DEPTH_MARGIN confirmations; every call
    // takes cs_main and then cs_wallet itself, around each chain read.

    // Builds the coinstake of a proof-of-stake block with target nBits into
    // txNew, whose nTime is the proposed stake time. Each coin in turn is
    // tried as the kernel at that time and up to 59 seconds before it (no
    // more tries than nSearchInterval; none for 0 or less) until one meets
    // the target. Then txNew holds the kernel as input 0, the empty output
    // 0, and output 1 paying the kernel's public key (its own script when
    // that pays a public key); a second, equal output 2 when the kernel's
    // block was less than nStakeSplitAge old in age weight, else extra coins
    // of the same script as more inputs, each at least twice nMinStakeAge
    // old, while the stake stays below nStakeMergeLimit. The outputs carry
    // the inputs' value plus the reward for the coin age and nFees, split in
    // two halves rounded down to whole cents for output 1. When that reward
    // is 0 or less (the coin age wraps it), the last extra input is dropped
    // until it is positive, down to the kernel alone; with "-debug" and
    // "-printcoinage" each dropped input is logged. Every input is
    // signed with the wallet's keys. On true nTime may have moved back by up
    // to 59 seconds and keyRet is the key of output 1, which keystore gave.
    // False, with txNew partly built, when the balance is not above the
    // reserve, no kernel is found, the best block changes or shutdown starts
    // during the search, the reward is 0 or less even for the kernel
    // alone, signing fails or the coinstake reaches
    // MAX_COINSTAKE_BYTES.
    bool CreateCoinStake(const CKeyStore& keystore, uint32_t nBits, int64_t nSearchInterval, int64_t nFees,
                         CTransaction& txNew, CKey& keyRet);
    // Adds the coin-day weights (value * age weight now / UNITS_PER_COIN /
    // 86,400) of the coins offered now to nWeight, those below the full age
    // weight to nMinWeight and those at nMaxStakeAge to nMaxWeight. The key
    // store is not used. False when the balance is not above the reserve or
    // no coin is offered.
    bool ComputeStakeWeights(const CKeyStore& keystore, uint64_t& nMinWeight, uint64_t& nMaxWeight,
                             uint64_t& nWeight);


    // For a coinstake of a disconnected block that spent coins of this
    // wallet: marks each own output it spent unspent again and writes that
    // entry. Anything else changes nothing. Takes cs_wallet.
    void ReleaseCoinstakeInputs(const CTransaction& tx);

    // Coin selection (wallet/coinselection.cpp, wallet/coinselection.h).
    // The caller holds cs_main; the listing takes cs_wallet itself, the
    // selections expect it held.

    // The draws of selection and payment building; null: the node's own.
    CSelectionRandom* pSelectionRandom = nullptr;

    // The unspent own outputs worth at least nIgnoreInputsBelow of the final
    // wallet transactions at depth 0 or more (only those that count as
    // confirmed when fOnlyConfirmed), immature generations and coinstakes
    // left out; with a manual selection of some coins only those, in
    // transaction id and output order.
    void ListSpendableOutputs(std::vector<CSpendableOutput>& vCoins, bool fOnlyConfirmed,
                              const CManualCoinSelection* pCoinControl) const REQUIRES(cs_main);
    // The coins of a payment of nTargetValue and their value: with a manual
    // selection of some coins exactly those, added to the set and to
    // nValueRet, with no time or depth test (false when they fall short);
    // otherwise the result of the first of the three tiers that succeeds.
    bool SelectCoinsForPayment(int64_t nTargetValue, uint32_t nSpendTime, SelectedCoinSet& setCoinsRet,
                               int64_t& nValueRet, const CManualCoinSelection* pCoinControl) const
        REQUIRES(cs_main, cs_wallet);
    // One tier: among the candidates (shuffled) no later than nSpendTime and
    // at least nConfMine deep (transactions that debit the wallet) or
    // nConfTheirs deep (the others), a set worth at least nTargetValue;
    // false when they fall short.
    bool SelectCoins(int64_t nTargetValue, uint32_t nSpendTime, int nConfMine, int nConfTheirs,
                     std::vector<CSpendableOutput> vCoins, SelectedCoinSet& setCoinsRet, int64_t& nValueRet) const
        REQUIRES(cs_main, cs_wallet);

    // Following the chain (wallet/walletsync.cpp). Each takes cs_wallet
    // itself; they read depths and the block index, so callers hold cs_main
    // where the chain can change, except ReacceptWalletTransactions, which
    // takes it.

    // Stores a copy of the entry under its id, or merges into the entry
    // already held its block anchoring, merkle branch, fFromWallet and set
    // spent flags (nothing else of the copy is taken). A new entry gets its
    // received time, history position and smart time: the block's time, but
    // no earlier than the newest history item at most 300 s after the
    // received time and no later than the received time or that item's
    // time. A new or changed entry is written at once; then, on every
    // success, the spent flags follow (WalletUpdateSpent, in block when the
    // copy names a block), NotifyTransactionChanged is emitted and the
    // "-walletnotify" command runs with the id. False only when the write
    // failed (the merged entry stays in memory).
    [[nodiscard]] bool AddToWallet(const CWalletTx& wtxIn) REQUIRES(cs_main);
    // Records the transaction, anchored in pblock when given, when it pays
    // the wallet (IsMine) or spends its coins, or, with fUpdate, when it is
    // already held; true when AddToWallet was called and succeeded.
    bool RecordIfRelevant(const CTransaction& tx, const CBlock* pblock, bool fUpdate) REQUIRES(cs_main);
    // Marks spent the own outputs the transaction spends. With fInBlock the
    // transaction's own outputs are marked unspent, except those that a
    // wallet transaction in the best chain or in the pool spends.
    void WalletUpdateSpent(const CTransaction& tx, bool fInBlock) REQUIRES(cs_main);
    // Emits CT_UPDATED for the transaction when the wallet holds it.
    void NotifyTransactionUpdated(const uint256& hashTx);
    // Copies the entry; false when there is none.
    bool LookupWalletTx(const uint256& hashTx, CWalletTx& wtxRet) const;
    // Offers every transaction of the best chain from pindexStart on to
    // RecordIfRelevant, skipping blocks more than two hours older than
    // nFirstKeyTime; the number recorded.
    int RescanChain(const CBlockIndexEntry* pindexStart, bool fUpdate) REQUIRES(cs_main);
    // Sets the spent flags the transaction index knows of (rescanning the
    // chain for the spenders while that finds new ones) and submits the
    // unconfirmed transactions that the index lacks, with their carried
    // ancestors, to the pool. Takes cs_main, then cs_wallet, per pass.
    void ReacceptWalletTransactions();
    // Counts the own outputs whose spent flag disagrees with the index, with
    // their value, over the transactions the index holds; unless fCheckOnly,
    // sets each flag as the index says and writes the entry. A coin that an
    // own transaction outside the index spends (a pending payment) counts
    // as spent.
    void FixSpentCoins(int& nMismatchFound, int64_t& nBalanceInQuestion, bool fCheckOnly);
    // Ends the block-tree dump's line of the block with the depth, blocks to
    // maturity and credit of its coin generation or coinstake, when held.
    void LogBlockOwnership(const CBlock& block) REQUIRES(cs_main);

    // Resending (wallet/walletrelay.cpp). Unforced, the first call only
    // schedules, and later ones run once per random spread of up to 1800 s
    // when a block arrived since the last resend, relaying the transactions
    // stored more than 300 s before that block; forced, all of them. Either
    // way only transactions the index lacks go out, with their carried
    // ancestors.
    void ResendWalletTransactions(bool fForce) REQUIRES(cs_main);
    // The unforced schedule, shared by every wallet of the process: the
    // earliest next resend, 0 until the first call; the last resend.
    static int64_t nextResendTime;
    static int64_t lastResendTime;

    // Payments (wallet/payment.cpp, wallet/payment.h).

    // (output script, amount) per recipient, in output order.
    typedef std::vector<std::pair<CScript, int64_t>> RecipientList;

    // Builds and signs a payment to the recipients, changing nothing but the
    // reserve key (held for the change, returned without change) and wtxNew;
    // nFeeRet holds the fee of the last round, also on failure. Takes
    // cs_main, then cs_wallet. False, with nothing touched, for no
    // recipients, an amount outside 0..MAX_MONEY or a total above MAX_MONEY;
    // false when no coins suffice, an input does not sign or the payment
    // reaches 100,000 bytes.
    bool BuildTransaction(const RecipientList& vecSend, CWalletTx& wtxNew, CReserveKey& reservekey,
                          int64_t& nFeeRet, const CManualCoinSelection* pCoinControl = nullptr);
    bool BuildTransaction(const CScript& scriptPubKey, int64_t nValue, CWalletTx& wtxNew, CReserveKey& reservekey,
                          int64_t& nFeeRet, const CManualCoinSelection* pCoinControl = nullptr);
    // Records a built payment for good: the change key kept, the payment
    // stored, its coins marked spent and written; then hands it to the pool
    // and relays it. False when the payment cannot be written to the file
    // (logged; nothing is sent, marked or kept in memory), and when the pool
    // refuses it: the payment then stays recorded with its coins spent and
    // is offered again by the resends.
    // Takes cs_main, then cs_wallet.
    [[nodiscard]] bool CommitTransaction(CWalletTx& wtxNew, CReserveKey& reservekey);
    // Builds and commits a payment of nValue to the script, asking the fee
    // question first when fAskFee: "" when sent, "ABORTED" when the fee was
    // declined, else the localized error text. Takes cs_main, then
    // cs_wallet, for the whole payment.
    std::string SendMoney(const CScript& scriptPubKey, int64_t nValue, CWalletTx& wtxNew, bool fAskFee);
    // SendMoney to the destination's script, after refusing an amount of 0
    // or less or above MAX_MONEY ("Invalid amount") and one that the trusted
    // balance cannot pay with nTransactionFee ("Insufficient funds").
    std::string SendToDestination(const CDestination& address, int64_t nValue, CWalletTx& wtxNew, bool fAskFee);

private:
    void InitMembers();
    // Some wallet transaction in the best chain or in the pool spends the
    // out-point.
    bool HasLiveSpender(const COutPoint& prevout, CTxDB& txdb) const REQUIRES(cs_main, cs_wallet);
};

#endif  // QUORVELLA_WALLET_WALLET_H
