// Small transactions the chain tests build their cases from.
#ifndef QUORVELLA_TEST_CHAIN_TXFIXTURES_H
#define QUORVELLA_TEST_CHAIN_TXFIXTURES_H

#include "crypto/key.h"
#include "primitives/script.h"
#include "primitives/transaction.h"
#include "script/interpreter.h"
#include "support/uint256.h"

#include <cstdint>
#include <vector>

// A hash with every byte c.
inline uint256 TestHash(unsigned char c)
{
    uint256 hash;
    for (unsigned char& b : hash)
        b = c;
    return hash;
}

inline std::vector<unsigned char> TestBytes(size_t n, unsigned char c)
{
    return std::vector<unsigned char>(n, c);
}

// OP_DUP OP_HASH160 <20 bytes c> OP_EQUALVERIFY OP_CHECKSIG
inline CScript KeyHashScript(unsigned char c)
{
    CScript script;
    script << OP_DUP << OP_HASH160 << TestBytes(20, c) << OP_EQUALVERIFY << OP_CHECKSIG;
    return script;
}

// OP_HASH160 <20 bytes c> OP_EQUAL
inline CScript ScriptHashScript(unsigned char c)
{
    CScript script;
    script << OP_HASH160 << TestBytes(20, c) << OP_EQUAL;
    return script;
}

// A transaction at time 1000 with an input per out-point (empty scripts) and
// an output per value, each paying KeyHashScript(1).
inline CTransaction TestTx(const std::vector<COutPoint>& vPrevOut, const std::vector<int64_t>& vValues)
{
    CTransaction tx;
    tx.nTime = 1000;
    for (const COutPoint& prevout : vPrevOut)
        tx.vin.push_back(CTxIn(prevout.hash, prevout.n));
    for (int64_t nValue : vValues)
        tx.vout.push_back(CTxOut(nValue, KeyHashScript(1)));
    return tx;
}

// A coin generation with the given input script and one output.
inline CTransaction TestCoinBase(const CScript& scriptSig, int64_t nValue)
{
    CTransaction tx;
    tx.nTime = 1000;
    tx.vin.push_back(CTxIn());
    tx.vin[0].scriptSig = scriptSig;
    tx.vout.push_back(CTxOut(nValue, KeyHashScript(1)));
    return tx;
}

// A coinstake: one input, the empty marker output, then a paying output.
inline CTransaction TestCoinStake(const COutPoint& prevout, int64_t nValue)
{
    CTransaction tx;
    tx.nTime = 1000;
    tx.vin.push_back(CTxIn(prevout.hash, prevout.n));
    tx.vout.push_back(CTxOut());
    tx.vout.push_back(CTxOut(nValue, KeyHashScript(1)));
    return tx;
}

// <public key> OP_CHECKSIG
inline CScript KeyScript(const CKey& key)
{
    return CScript() << key.GetPubKey().Raw() << OP_CHECKSIG;
}

// Signs input nIn of tx, which spends an output locked by KeyScript(key).
inline void SignKeyInput(CTransaction& tx, unsigned int nIn, const CKey& key)
{
    const uint256 hash = SignatureHash(KeyScript(key), tx, nIn, HASHTYPE_ALL);
    std::vector<unsigned char> vchSig;
    key.SignDer(hash, vchSig);
    vchSig.push_back(HASHTYPE_ALL);
    tx.vin[nIn].scriptSig = CScript() << vchSig;
}

// Grows the script of the last output until the transaction is nSize bytes
// (the length prefix of the script grows at 253 and 65,536 bytes).
inline void PadToSize(CTransaction& tx, uint32_t nSize)
{
    CScript& script = tx.vout.back().scriptPubKey;
    while (tx.SerializedSize() < nSize)
        script.resize(script.size() + (nSize - tx.SerializedSize()), 0x51);
    while (tx.SerializedSize() > nSize)
        script.pop_back();
}

// Signs every input of tx (each spending an output locked by KeyScript(key))
// and pads its last output until the signed transaction is exactly nSize
// bytes; true once it is. A signature's length varies by a byte or two, and
// a deterministic signer gives the same signature for the same transaction,
// so each try also changes the last padding byte.
inline bool SignKeyInputsAtSize(CTransaction& tx, const CKey& key, uint32_t nSize)
{
    const size_t nUnpadded = tx.vout.back().scriptPubKey.size();
    for (int i = 0; i < 20; i++) {
        PadToSize(tx, nSize);
        CScript& script = tx.vout.back().scriptPubKey;
        if (script.size() > nUnpadded)
            script.back() = static_cast<unsigned char>(OP_1 + i % 16);
        for (unsigned int n = 0; n < tx.vin.size(); n++)
            SignKeyInput(tx, n, key);
        if (tx.SerializedSize() == nSize)
            return true;
    }
    return false;
}

#endif  // QUORVELLA_TEST_CHAIN_TXFIXTURES_H
