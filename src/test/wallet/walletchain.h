// The fixture of the tests of a wallet following a built chain: a wallet on
// a file of its own, attached to the chain, holding one key the builder's
// coins are paid to, over 12 blocks whose first coin generations are mature
// enough to spend.
#ifndef QUORVELLA_TEST_WALLET_WALLETCHAIN_H
#define QUORVELLA_TEST_WALLET_WALLETCHAIN_H

#include "chain/blockaccept.h"
#include "chain/mempool.h"
#include "chain/txdb-leveldb.h"
#include "common/options.h"
#include "test/chain/chainbuilder.h"
#include "test/fixtures.h"
#include "test/wallet/walletfixture.h"
#include "wallet/attachedwallets.h"
#include "wallet/wallet.h"
#include "wallet/walletsettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class WalletChainTest : public BlockChainTest
{
protected:
    static constexpr int64_t nCoin = 100000000;
    const CKey keyWallet = KeyFromNumber(21, true);
    std::string strFile = FreshWalletFile();
    std::unique_ptr<CWallet> pwallet;
    std::vector<CBlock> vBlocks;
    // What NotifyTransactionChanged told: "<status> <id>".
    std::vector<std::string> vChanged;

    void SetUp() override
    {
        BlockChainTest::SetUp();
        { CWalletDB db(strFile, "cr+"); }
        pwallet.reset(new CWallet(strFile));
        {
            LOCK(pwallet->cs_wallet);
            ASSERT_TRUE(pwallet->AddKey(keyWallet));
        }
        pwallet->NotifyTransactionChanged.connect([this](CWallet*, const uint256& hash, ChangeType status) {
            vChanged.push_back(std::string(status == CT_NEW ? "new " : "updated ") + hash.ToHex());
        });
        AttachWallet(pwallet.get());
        vBlocks = builder->MakeChain(GenesisHash(), 12);
        for (CBlock& block : vBlocks)
            ASSERT_TRUE(AcceptBlock(block));
    }
    void TearDown() override
    {
        DetachWallet(pwallet.get());
        pwallet.reset();
        mapOptions.erase("-walletnotify");
        LoadWalletSettingsFromOptions();
        BlockChainTest::TearDown();
    }

    // Pays nValue of output n of the builder's txFrom to the wallet, the
    // rest less a fee back to the builder.
    CTransaction PayWallet(const CTransaction& txFrom, uint32_t n, int64_t nValue) const
    {
        CTransaction tx;
        tx.nTime = txFrom.nTime;
        tx.vin.push_back(CTxIn(txFrom.GetHash(), n));
        tx.vout.push_back(CTxOut(nValue, KeyScript(keyWallet)));
        tx.vout.push_back(CTxOut(txFrom.vout[n].nValue - nValue - BASE_FEE_UNITS, KeyScript(builder->key)));
        SignKeyInput(tx, 0, builder->key);
        return tx;
    }
    // Spends output n of the wallet's txFrom: nValue to the builder, the
    // rest less a fee back to the wallet.
    CTransaction SpendFromWallet(const CTransaction& txFrom, uint32_t n, int64_t nValue) const
    {
        CTransaction tx;
        tx.nTime = txFrom.nTime;
        tx.vin.push_back(CTxIn(txFrom.GetHash(), n));
        tx.vout.push_back(CTxOut(nValue, KeyScript(builder->key)));
        tx.vout.push_back(CTxOut(txFrom.vout[n].nValue - nValue - BASE_FEE_UNITS, KeyScript(keyWallet)));
        SignKeyInput(tx, 0, keyWallet);
        return tx;
    }

    // What the peer "tx" handler does with a transaction it admits.
    static bool Admit(CTransaction tx)
    {
        LOCK(cs_main);
        CTxDB txdb("r");
        if (!SubmitToMemPool(tx, txdb, true, nullptr))
            return false;
        NotifyWalletsOfTx(tx, nullptr, true);
        return true;
    }
    // A block on the best block holding vtx, accepted.
    CBlock Confirm(const std::vector<CTransaction>& vtx)
    {
        CBlock block = builder->Make(hashBestChain, vtx);
        EXPECT_TRUE(AcceptBlock(block));
        return block;
    }

    const CWalletTx* Find(const uint256& hash) const
    {
        auto mi = pwallet->mapWallet.find(hash);
        return mi == pwallet->mapWallet.end() ? nullptr : &mi->second;
    }
    int Depth(const CTransaction& tx) const
    {
        LOCK(cs_main);
        const CWalletTx* pwtx = Find(tx.GetHash());
        EXPECT_NE(pwtx, nullptr);
        return pwtx ? pwtx->ChainDepth() : -2;
    }
};

#endif  // QUORVELLA_TEST_WALLET_WALLETCHAIN_H
