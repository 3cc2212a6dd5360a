// The wallet's keys: new keys, what the key store accepts written to the
// wallet file, key creation times and the default key.
#include "wallet/wallet.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "support/clock.h"
#include "wallet/ismine.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

// A refused or failed AddKey ends in an exception, so a caller that gets a public key back knows
// that its private key was accepted and, for a wallet with a file, written.
CPublicKey CWallet::GenerateNewKey()
{
    const bool fCompressed = nFormatCeiling >= WALLET_FORMAT_COMPRESSED_KEYS;

    RandAddSeed();
    CKey key;
    key.MakeNewKey(fCompressed);

    if (fCompressed)
        RaiseFileVersion(WALLET_FORMAT_COMPRESSED_KEYS, nullptr, false);

    const CPublicKey pubKey = key.GetPubKey();
    const int64_t nCreationTime = CurrentTime();
    // The metadata must be in the map before AddKey runs: AddKey and StoreEncryptedKey take the
    // "keymeta" record they write from mapKeyMeta, and a missing entry would be created there with
    // time 0, meaning not known.
    mapKeyMeta[pubKey.ComputeKeyId()] = CKeyMetaRecord(nCreationTime);
    if (nFirstKeyTime == 0 || nCreationTime < nFirstKeyTime)
        nFirstKeyTime = nCreationTime;

    if (!AddKey(key)) {
        const std::string strRefusal = fHasFile ? dbEnv.WriteRefusal() : std::string();
        throw std::runtime_error(strRefusal.empty() ? "CWallet::GenerateNewKey() : AddKey failed"
                                                    : "Error: " + strRefusal);
    }
    return pubKey;
}

// False covers both a refusal by the key store and a failed write. The key store comes first, so a
// key it refuses leaves no record in the file.
bool CWallet::AddKey(const CKey& key)
{
    const CPublicKey pubKey = key.GetPubKey();
    if (!CCryptoKeyStore::AddKey(key))
        return false;
    // A sealed key was written by StoreEncryptedKey.
    if (!fHasFile || IsEncrypted())
        return true;
    LOCK(cs_wallet);
    return CWalletDB(strFileName).WriteKey(pubKey, key.GetPrivKey(), mapKeyMeta[pubKey.ComputeKeyId()]);
}

bool CWallet::StoreEncryptedKey(const CPublicKey& pubKey, const std::vector<unsigned char>& vchSealedSecret)
{
    if (!CCryptoKeyStore::StoreEncryptedKey(pubKey, vchSealedSecret))
        return false;
    if (!fHasFile)
        return true;

    LOCK(cs_wallet);
    const CKeyMetaRecord& keyMeta = mapKeyMeta[pubKey.ComputeKeyId()];
    // During the first encryption the write joins its database transaction.
    if (pEncryptionDb)
        return pEncryptionDb->WriteCryptedKey(pubKey, vchSealedSecret, keyMeta);
    return CWalletDB(strFileName).WriteCryptedKey(pubKey, vchSealedSecret, keyMeta);
}

// WriteCScript does not replace a record, so adding a script that the file already holds returns
// false.
bool CWallet::AddRedeemScript(const CScript& redeemScript)
{
    if (!CCryptoKeyStore::AddRedeemScript(redeemScript))
        return false;
    if (!fHasFile)
        return true;
    const CScriptID scriptId(Hash160(redeemScript.begin(), redeemScript.end()));
    return CWalletDB(strFileName).WriteCScript(scriptId, redeemScript);
}

bool CWallet::LoadCryptedKey(const CPublicKey& pubKey, const std::vector<unsigned char>& vchSealedSecret)
{
    // The qualified call goes past CWallet::StoreEncryptedKey, which would write the record being
    // loaded back to the file.
    return CCryptoKeyStore::StoreEncryptedKey(pubKey, vchSealedSecret);
}

bool CWallet::LoadKeyMeta(const CPublicKey& pubKey, const CKeyMetaRecord& keyMeta)
{
    // A time of 0 leaves nFirstKeyTime alone, but the record is still stored and replaces an
    // earlier guess for the same key.
    if (keyMeta.nCreateTime != 0 && (nFirstKeyTime == 0 || keyMeta.nCreateTime < nFirstKeyTime))
        nFirstKeyTime = keyMeta.nCreateTime;
    mapKeyMeta[pubKey.ComputeKeyId()] = keyMeta;
    return true;
}

bool CWallet::StoreDefaultKey(const CPublicKey& pubKey)
{
    // The file goes first: when the write fails, the key in memory stays as it was and still
    // agrees with the file.
    if (fHasFile && !CWalletDB(strFileName).WriteDefaultKey(pubKey))
        return false;
    vchDefaultPubKey = pubKey;
    return true;
}

void CWallet::EstimateKeyBirthTimes(std::map<CKeyID, int64_t>& mapKeyBirth) const
{
    mapKeyBirth.clear();
    for (const auto& item : mapKeyMeta)
        if (item.second.nCreateTime != 0)
            mapKeyBirth[item.first] = item.second.nCreateTime;

    // Keys without a known time start at a block a day behind the tip and
    // move to the earliest best-chain block with a payment to them.
    CBlockIndexEntry* pindexAnchor = FindBlockIndexEntryByHeight(std::max(0, nBestHeight - 144));
    std::map<CKeyID, CBlockIndexEntry*> mapCandidates;
    std::set<CKeyID> setKeyIds;
    ListKeyIds(setKeyIds);
    for (const CKeyID& keyId : setKeyIds)
        if (mapKeyBirth.count(keyId) == 0)
            mapCandidates[keyId] = pindexAnchor;
    if (mapCandidates.empty())
        return;

    std::vector<CKeyID> vKeyIds;
    for (const auto& item : mapWallet) {
        const CWalletTx& wtx = item.second;
        auto mi = mapBlockIndex.find(wtx.hashBlock);
        // Only a block on the best chain can date a key; an unconfirmed transaction or one in a
        // stale block is passed over.
        if (mi == mapBlockIndex.end() || !mi->second->IsInMainChain())
            continue;
        CBlockIndexEntry* pindex = mi->second;
        for (const CTxOut& txout : wtx.vout) {
            vKeyIds.clear();
            CollectScriptKeyIds(*this, txout.scriptPubKey, vKeyIds);
            for (const CKeyID& keyId : vKeyIds) {
                auto ci = mapCandidates.find(keyId);
                // A candidate only moves down. With the tip at 10000 the anchor is 9856: payments
                // at 9000 and 8000 leave the key at 8000, while one at 9900 alone leaves it at
                // 9856.
                if (ci != mapCandidates.end() && ci->second->nHeight > pindex->nHeight)
                    ci->second = pindex;
            }
        }
    }

    // The two hours taken off are a margin, since a block's stated time need not match the real
    // time it was made. Known creation times were copied above without it.
    for (const auto& item : mapCandidates)
        mapKeyBirth[item.first] = item.second->GetBlockTime() - 7200;
}
