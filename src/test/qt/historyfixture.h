// The fixture of the transaction history tests: a wallet without a file
// holding two keys, over a hand-built best chain of 40 index entries
// (heights 0 to 39), with the clock fixed. Wallet transactions are placed
// straight into the wallet, anchored in a best-chain block at a chosen
// height (their branch taken as checked), in the pool, or nowhere, with a
// chosen age and peer request count.
#ifndef QUORVELLA_TEST_QT_HISTORYFIXTURE_H
#define QUORVELLA_TEST_QT_HISTORYFIXTURE_H

#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/mempool.h"
#include "common/base58.h"
#include "primitives/script.h"
#include "support/clock.h"
#include "test/chain/chainfixture.h"
#include "test/chain/txfixtures.h"
#include "test/fixtures.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class HistoryWalletTest : public ChainStateTest
{
protected:
    static constexpr int64_t nCoin = 100000000;
    static constexpr int64_t nNow = 1700000000;
    static constexpr int nTipHeight = 39;
    const CKey keyMine = KeyFromNumber(31, true);
    const CKey keySavings = KeyFromNumber(32, true);
    const CKey keyOther = KeyFromNumber(33, true);
    std::unique_ptr<CWallet> pwallet;
    std::vector<CBlockIndexEntry*> vChain;
    uint32_t nNextTime = 1000;

    void SetUp() override
    {
        ChainStateTest::SetUp();
        SetFixedTime(nNow);
        pwallet.reset(new CWallet());
        LOCK2(cs_main, pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->AddKey(keyMine));
        ASSERT_TRUE(pwallet->AddKey(keySavings));
        vChain = MakeChain(nTipHeight + 1);
    }
    void TearDown() override
    {
        EmptyPool();
        pwallet.reset();
        ChainStateTest::TearDown();
    }
    static void EmptyPool()
    {
        LOCK2(cs_main, mempool.cs);
        mempool.mapPoolTx.clear();
        mempool.mapPoolSpends.clear();
    }

    static std::string AddressOf(const CKey& key) { return CBase58Address(KeyIdOf(key)).ToText(); }
    void Label(const CKey& key, const std::string& strLabel)
    {
        LOCK(pwallet->cs_wallet);
        pwallet->mapAddressBook[CDestination(KeyIdOf(key))] = strLabel;
    }

    // A transaction with a time of its own (so an id of its own): inputs
    // from the out-points (a foreign coin when none), the outputs given.
    CTransaction MakeTx(const std::vector<COutPoint>& vPrevOut, const std::vector<CTxOut>& vOut)
    {
        CTransaction tx;
        tx.nTime = nNextTime++;
        for (const COutPoint& prevout : vPrevOut)
            tx.vin.push_back(CTxIn(prevout.hash, prevout.n));
        if (vPrevOut.empty())
            tx.vin.push_back(CTxIn(FilledHash(0xee), tx.nTime));
        tx.vout = vOut;
        return tx;
    }
    CTransaction MakeCoinBase(const std::vector<CTxOut>& vOut)
    {
        CTransaction tx;
        tx.nTime = nNextTime++;
        tx.vin.push_back(CTxIn());
        tx.vin[0].scriptSig = CScript() << std::vector<unsigned char>{1, 2};
        tx.vout = vOut;
        return tx;
    }
    // Spends the out-points; the first output empty, then the outputs given.
    CTransaction MakeCoinStake(const std::vector<COutPoint>& vPrevOut, const std::vector<CTxOut>& vOut)
    {
        std::vector<CTxOut> vAll{CTxOut()};
        vAll.insert(vAll.end(), vOut.begin(), vOut.end());
        return MakeTx(vPrevOut, vAll);
    }
    static CTxOut Pay(int64_t nValue, const CKey& key) { return CTxOut(nValue, KeyScript(key)); }
    // An output the wallet can spend but that pays no address: a bare
    // one-of-one multisig of the key.
    static CTxOut PayBare(int64_t nValue, const CKey& key)
    {
        CScript script;
        EXPECT_TRUE(script.AssignMultisig(1, {key}));
        return CTxOut(nValue, script);
    }
    // An output without destination.
    static CTxOut PayScript(int64_t nValue) { return CTxOut(nValue, CScript() << OP_1); }

    // Where a wallet transaction lies: in the best block at that height, in
    // the pool, or nowhere.
    enum Place { InPool = -1, Nowhere = -2 };

    // Puts the transaction into the wallet at the place (a height or a
    // Place), received nAge seconds ago, with the peer request count of the
    // transaction and of its block (-1: not counted).
    CWalletTx& Add(const CTransaction& tx, int nPlace, int64_t nAge = 0, int nRequests = 1)
    {
        LOCK2(cs_main, pwallet->cs_wallet);
        CWalletTx& wtx = pwallet->mapWallet[tx.GetHash()];
        wtx = CWalletTx(pwallet.get(), tx);
        wtx.nReceivedTime = uint32_t(nNow - nAge);
        if (nPlace >= 0) {
            wtx.hashBlock = vChain[nPlace]->GetBlockHash();
            wtx.nIndexInBlock = 0;
            wtx.fBranchChecked = true;
        }
        if (nPlace == InPool) {
            LOCK(mempool.cs);
            EXPECT_TRUE(mempool.insert(tx.GetHash(), tx));
        }
        if (nRequests >= 0) {
            // A payment in a block counts its block's requests when it has none.
            if (!tx.IsCoinBase() && !tx.IsCoinStake())
                pwallet->mapPeerRequestCounts[tx.GetHash()] = nRequests;
            if (nPlace >= 0)
                pwallet->mapPeerRequestCounts[wtx.hashBlock] = nRequests;
        }
        return wtx;
    }
    // A confirmed coin of the wallet to spend: its out-point.
    COutPoint Fund(int64_t nValue, const CKey& key)
    {
        const CTransaction tx = MakeTx({}, {Pay(nValue, key)});
        Add(tx, 1);
        return COutPoint(tx.GetHash(), 0);
    }
    // Extends the best chain by one entry.
    void AppendBlock()
    {
        LOCK(cs_main);
        std::vector<CBlockIndexEntry*> v = MakeChain(1, true, vChain.back(), 5000 + vChain.size());
        vChain.push_back(v[0]);
    }
};

#endif  // QUORVELLA_TEST_QT_HISTORYFIXTURE_H
