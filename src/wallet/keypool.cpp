/*
 * Makes keys ahead of use, hands them out and settles each reservation. Adding a key writes its
 * record before its index enters setKeyPool; reserving removes the index but leaves the record; a
 * reservation then ends by erasing the record or by putting the index back. TakeKeyFromPool
 * reserves and keeps in one call, while CReserveKey holds a reservation open until its owner
 * settles it or it is destroyed. An index of -1 means that nothing was reserved.
 */
#include "wallet/keypool.h"

#include "chain/main.h"
#include "common/shutdown.h"
#include "support/clock.h"
#include "support/log.h"
#include "wallet/wallet.h"
#include "wallet/walletsettings.h"

#include <stdexcept>

// The index after the largest one of the set, 1 for an empty set.
static int64_t NextPoolIndex(const std::set<int64_t>& setKeyPool)
{
    // A set of 3, 4 and 7 gives 8. Gaps are not refilled, so a new key queues behind those already
    // free, since reserving takes the smallest index.
    return setKeyPool.empty() ? 1 : *setKeyPool.rbegin() + 1;
}

bool CWallet::NewKeyPool()
{
    LOCK(cs_wallet);
    CWalletDB walletdb(strFileName);
    // An index leaves the set only with its record.
    while (!setKeyPool.empty()) {
        const int64_t nIndex = *setKeyPool.begin();
        if (!walletdb.ErasePool(nIndex))
            return LogError("CWallet::NewKeyPool() : erasing pool entry %lld failed", static_cast<long long>(nIndex));
        setKeyPool.erase(setKeyPool.begin());
    }

    // The old entries are already erased at this point: a locked wallet gets false and an empty
    // pool.
    if (IsLocked())
        return false;

    const int64_t nKeys = WalletSettings().nKeyPoolSize;
    // The set is empty here, so numbering restarts at 1; a size of 100 fills indexes 1 to 100.
    // After a failure part way, the entries written so far stay in the pool.
    for (int64_t nIndex = 1; nIndex <= nKeys; nIndex++) {
        if (fHasFile && !dbEnv.WriteRefusal().empty())
            return LogError("CWallet::NewKeyPool() : %s", dbEnv.WriteRefusal().c_str());
        // An index without its record would hand out a key the file does
        // not know as a pool key.
        if (!walletdb.WritePool(nIndex, CKeyPoolEntry(CurrentTime(), GenerateNewKey())))
            return LogError("CWallet::NewKeyPool() : writing generated key %lld failed",
                            static_cast<long long>(nIndex));
        setKeyPool.insert(nIndex);
    }
    WriteLog("CWallet::NewKeyPool wrote %lld new keys\n", static_cast<long long>(nKeys));
    return true;
}

bool CWallet::TopUpKeyPool(uint32_t nTargetSize)
{
    LOCK(cs_wallet);
    if (IsLocked())
        return false;

    const uint32_t nTarget = nTargetSize != 0 ? nTargetSize : static_cast<uint32_t>(WalletSettings().nKeyPoolSize);
    CWalletDB walletdb(strFileName);
    // The pool is filled to one above the target, so that a target of 100 still leaves 100 keys
    // once the reservation that asked for the top-up has taken one. The sum is made in 64 bits
    // because the largest 32-bit target plus one would wrap to zero and add nothing.
    while (setKeyPool.size() < uint64_t(nTarget) + 1) {
        // The keys written so far stay; the rest waits for the next start.
        if (fShuttingDown)
            return false;
        // No key is made that the file would not take.
        if (fHasFile && !dbEnv.WriteRefusal().empty())
            throw std::runtime_error("Error: " + dbEnv.WriteRefusal());
        const int64_t nIndex = NextPoolIndex(setKeyPool);
        if (!walletdb.WritePool(nIndex, CKeyPoolEntry(CurrentTime(), GenerateNewKey())))
            throw std::runtime_error("TopUpKeyPool() : writing generated key failed: " + WalletWriteFailure());
        setKeyPool.insert(nIndex);
        WriteLog("keypool added key %lld, size=%zu\n", static_cast<long long>(nIndex), setKeyPool.size());
    }
    return true;
}

void CWallet::ReserveKeyFromKeyPool(int64_t& nIndex, CKeyPoolEntry& keypool)
{
    nIndex = -1;
    keypool.vchPubKey = CPublicKey();

    LOCK(cs_wallet);
    // The result is not needed: after a false return, whatever the pool still holds can serve. An
    // exception leaves with nIndex at -1 and nothing reserved.
    if (!IsLocked())
        TopUpKeyPool(0);
    if (setKeyPool.empty())
        return;

    nIndex = *setKeyPool.begin();
    // The index leaves the set before its record is read, so a throw below finds it already
    // reserved and named in nIndex. CReserveKey passes its own field here, and can therefore still
    // return the index afterwards.
    setKeyPool.erase(setKeyPool.begin());
    if (!CWalletDB(strFileName).ReadPool(nIndex, keypool))
        throw std::runtime_error("ReserveKeyFromKeyPool() : read failed");
    // This test needs only the key id, so it works on a locked wallet too.
    if (!ContainsKey(keypool.vchPubKey.ComputeKeyId()))
        throw std::runtime_error("ReserveKeyFromKeyPool() : unknown key in key pool");
    if (!keypool.vchPubKey.IsValid())
        throw std::runtime_error("ReserveKeyFromKeyPool() : invalid public key in key pool");
    if (fDebugOutput && WalletSettings().fPrintKeyPool)
        WriteLog("keypool reserve %lld\n", static_cast<long long>(nIndex));
}

// The set needs no change, because reserving has already taken the index out. A wallet without a
// file has no record to erase.
void CWallet::KeepPoolKey(int64_t nIndex)
{
    // A key handed out while its pool record stays would be handed out again
    // after the next start.
    if (fHasFile && !CWalletDB(strFileName).ErasePool(nIndex)) {
        LogError("CWallet::KeepPoolKey() : erasing pool entry %lld failed", static_cast<long long>(nIndex));
        throw std::runtime_error("Error: " + WalletWriteFailure());
    }
    if (fDebugOutput)
        WriteLog("keypool keep %lld\n", static_cast<long long>(nIndex));
}

void CWallet::ReturnPoolKey(int64_t nIndex)
{
    {
        LOCK(cs_wallet);
        // No file access is needed, since the record stayed during the reservation. The index
        // regains its old place: 4 returned to a set of 5 and 6 is the next one handed out.
        setKeyPool.insert(nIndex);
    }
    if (fDebugOutput)
        WriteLog("keypool return %lld\n", static_cast<long long>(nIndex));
}

bool CWallet::TakeKeyFromPool(CPublicKey& pubKeyOut, bool fAllowReuse)
{
    LOCK(cs_wallet);
    int64_t nIndex = -1;
    CKeyPoolEntry keypool;
    ReserveKeyFromKeyPool(nIndex, keypool);
    if (nIndex != -1) {
        try {
            KeepPoolKey(nIndex);
        } catch (const std::runtime_error&) {
            // A failed erase puts the index back, so the key is free again in this run too;
            // pubKeyOut has not been written.
            ReturnPoolKey(nIndex);
            throw;
        }
        pubKeyOut = keypool.vchPubKey;
        return true;
    }
    // When reuse is allowed, the default key is preferred to a newly generated one, and it also
    // serves a locked wallet. Without reuse, a locked wallet with an empty pool gets false.
    if (fAllowReuse && vchDefaultPubKey.IsValid()) {
        pubKeyOut = vchDefaultPubKey;
        return true;
    }
    if (IsLocked())
        return false;
    pubKeyOut = GenerateNewKey();
    return true;
}

// Looks at the lowest free entry by reserving it and giving it back. The call can therefore top up
// an unlocked pool, and an empty pool reports the current time.
int64_t CWallet::OldestPoolKeyTime()
{
    int64_t nIndex = -1;
    CKeyPoolEntry keypool(CurrentTime(), CPublicKey());
    ReserveKeyFromKeyPool(nIndex, keypool);
    if (nIndex == -1)
        return CurrentTime();
    ReturnPoolKey(nIndex);
    return keypool.nTime;
}

void CWallet::GetAllReserveKeyHashes(std::set<CKeyID>& setKeyIds)
{
    setKeyIds.clear();
    CWalletDB walletdb(strFileName);
    // cs_main is taken before cs_wallet, as in AddReserveKey; the opposite order in one of them
    // could deadlock the two. Only free indexes are visited, so reserved keys are not reported.
    LOCK2(cs_main, cs_wallet);
    for (int64_t nIndex : setKeyPool) {
        CKeyPoolEntry keypool;
        if (!walletdb.ReadPool(nIndex, keypool))
            throw std::runtime_error("GetAllReserveKeyHashes() : read failed");
        if (!keypool.vchPubKey.IsValid())
            throw std::runtime_error("GetAllReserveKeyHashes() : invalid public key in key pool");
        const CKeyID keyId = keypool.vchPubKey.ComputeKeyId();
        if (!ContainsKey(keyId))
            throw std::runtime_error("GetAllReserveKeyHashes() : unknown key in key pool");
        setKeyIds.insert(keyId);
    }
}

int64_t CWallet::AddReserveKey(const CKeyPoolEntry& keypool)
{
    LOCK2(cs_main, cs_wallet);
    const int64_t nIndex = NextPoolIndex(setKeyPool);
    if (!CWalletDB(strFileName).WritePool(nIndex, keypool))
        throw std::runtime_error("AddReserveKey() : writing added key failed");
    setKeyPool.insert(nIndex);
    return nIndex;
}

CReserveKey::~CReserveKey()
{
    if (!fShuttingDown)
        ReturnReservedKey();
}

CPublicKey CReserveKey::GetReservedKey()
{
    // While an index is held, further calls give the same key; a new one is reserved only after a
    // keep or a return.
    if (nIndex == -1) {
        CKeyPoolEntry keypool(CurrentTime(), CPublicKey());
        pwallet->ReserveKeyFromKeyPool(nIndex, keypool);
        if (nIndex == -1) {
            WriteLog("CReserveKey::GetReservedKey(): Warning: Using default key instead of a new key, top up your "
                     "keypool!\n");
            LOCK(pwallet->cs_wallet);
            // nIndex stays -1 with the default key, so a later keep or return just clears
            // vchPubKey and leaves the pool alone.
            vchPubKey = pwallet->vchDefaultPubKey;
        } else {
            vchPubKey = keypool.vchPubKey;
        }
    }
    // An empty pool of a locked wallet without a default key.
    if (!vchPubKey.IsValid())
        throw std::runtime_error("CReserveKey::GetReservedKey() : no valid key to reserve");
    return vchPubKey;
}

void CReserveKey::KeepReservedKey()
{
    if (nIndex != -1)
        pwallet->KeepPoolKey(nIndex);
    // Not reached when the erase throws: the index then stays set and the destructor can still
    // return it.
    nIndex = -1;
    vchPubKey = CPublicKey();
}

void CReserveKey::ReturnReservedKey()
{
    if (nIndex != -1)
        pwallet->ReturnPoolKey(nIndex);
    nIndex = -1;
    vchPubKey = CPublicKey();
}
