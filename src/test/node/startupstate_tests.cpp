/*
 * Runs the node's start-up steps one after another and checks what each leaves in the log, the
 * context and the loaded wallet. The steps share process-wide state such as mainWallet,
 * mapOptions, walletFileName and fShutdownAsked, so each test body runs in a process of its own.
 * The order is fixed: check the wallet name, open the stored state, reopen the database
 * environment, load the chain index, then load the wallet; the rescan and the finish come after
 * that. Wallet problems are gathered in the context's strErrors while loading goes on, so a step
 * that returns true has not necessarily gone without errors.
 */
#include "node/startupsteps.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/startup.h"
#include "common/datadir.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "node/nodestate.h"
#include "support/serialize.h"
#include "test/chain/fixturechain.h"
#include "test/node/startupfixture.h"
#include "test/testlog.h"
#include "wallet/attachedwallets.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

TEST(StartupState, NewWalletGetsTheLatestFormatAndADefaultKeyThenLoadsAsStored)
{
    EXPECT_IN_FRESH_PROCESS([] {
        StartupContext ctx;
        CHILD_CHECK(CheckWalletFileName(ctx));
        // Opened before the first load and kept for the whole body, so the searches below cover
        // both loads of the wallet.
        CLogTail log;
        CHILD_CHECK(OpenStoredState(ctx) && ctx.fStoredStateOpen);
        CHILD_CHECK(ReopenDatabaseEnvironment(ctx));
        CHILD_CHECK(LoadChainIndex());
        CHILD_CHECK(LoadMainWallet(ctx));
        CHILD_CHECK(ctx.fFirstRun && ctx.strErrors.empty());
        CHILD_CHECK(log.Text().find("Performing wallet upgrade to 60000\n") != std::string::npos);
        CHILD_CHECK(mainWallet->nFormatLevel == WALLET_FORMAT_LATEST);
        CHILD_CHECK(mainWallet->nFormatCeiling == CLIENT_NUMBER);
        // A copy, because the wallet that owns the key is deleted before the reloaded one is
        // compared with it.
        const CPublicKey pubKeyDefault = mainWallet->vchDefaultPubKey;
        CHILD_CHECK(pubKeyDefault.IsValid());
        // The default key came out of the pool, which was topped up first.
        CHILD_CHECK(mainWallet->setKeyPool.size() == 100);
        CHILD_CHECK(mainWallet->mapAddressBook.size() == 1);
        CHILD_CHECK(mainWallet->mapAddressBook[pubKeyDefault.ComputeKeyId()] == "");
        CHILD_CHECK(setAttachedWallets.count(mainWallet) == 1);
        // The genesis alone: nothing to rescan.
        RescanMainWallet();
        CHILD_CHECK(log.Text().find("Rescanning") == std::string::npos);

        // The file again, as a restart loads it: no first run, the same key;
        // a ceiling below its format is refused and collected.
        DetachWallet(mainWallet);
        delete mainWallet;
        mapOptions["-upgradewallet"] = "10500";
        // A second context, so that the first-run flag and the errors of the first load cannot mix
        // with those of the reload.
        StartupContext ctxAgain;
        // The load still returns true although the downgrade is refused: 10500 lies below the
        // stored 60000, so the refusal goes into strErrors and the format level stays as it was.
        CHILD_CHECK(LoadMainWallet(ctxAgain));
        CHILD_CHECK(!ctxAgain.fFirstRun);
        CHILD_CHECK(mainWallet->vchDefaultPubKey == pubKeyDefault);
        CHILD_CHECK(ctxAgain.strErrors == "Cannot downgrade wallet\n");
        CHILD_CHECK(mainWallet->nFormatLevel == WALLET_FORMAT_LATEST);
        CHILD_CHECK(log.Text().find("Allowing wallet upgrade up to 10500\n") != std::string::npos);
        return true;
    });
}

TEST(StartupState, TerminationRequestDuringTheIndexLoadEndsTheStartup)
{
    EXPECT_IN_FRESH_PROCESS([] {
        StartupContext ctx;
        CHILD_CHECK(CheckWalletFileName(ctx) && OpenStoredState(ctx) && ReopenDatabaseEnvironment(ctx));
        // Starts after the opening steps, so only text written by the index load is searched.
        CLogTail log;
        // The flag is process-wide and stays set; the fresh process keeps it from reaching other
        // tests.
        fShutdownAsked = true;
        CHILD_CHECK(!LoadChainIndex());
        CHILD_CHECK(log.Text().find("Shutdown requested. Exiting.\n") != std::string::npos);
        // No message with this phrase may appear, so the request has to end the step before one is
        // written.
        CHILD_CHECK(log.Text().find(" block index ") == std::string::npos);
        return true;
    });
}

// The rescan's start: the genesis with "-rescan", else the wallet's locator,
// on the fixture chain.
TEST(StartupState, RescanStartsWhereTheWalletsLocatorPoints)
{
    EXPECT_IN_FRESH_PROCESS([] {
        mapOptions["-testnet"] = "";
        DataDirectory(false);  // the parent of "testnet", as the entry makes it
        StartupContext ctx;
        ReadFirstSettings(ctx);
        CHILD_CHECK(CheckWalletFileName(ctx) && OpenStoredState(ctx) && ReopenDatabaseEnvironment(ctx));
        CHILD_CHECK(LoadChainIndex() && LoadMainWallet(ctx));
        // The wallet is loaded before these blocks come in, so the chain grows past the genesis
        // only now and gives the rescan something to cover.
        CHILD_CHECK(LoadExternalBlockFile(fopen(FixtureChainPath().c_str(), "rb")));
        CHILD_CHECK(nBestHeight == FIXTURE_TIP_HEIGHT);

        struct Case {
            int nLocatorHeight;  // -1: no locator; -2: a locator of unknown blocks
            bool fRescanOption;
            const char* pszRescan;  // null: no rescan
        };
        // The fixture tip is 2999, so a locator at 1000 gives 2999 - 1000 = 1999 blocks, and a
        // start at the genesis gives 2999. A missing locator or one at the tip leaves nothing to
        // scan, a locator whose blocks are unknown falls back to the genesis, and "-rescan" wins
        // even over a locator at the tip.
        const Case cases[] = {
            {-1, false, nullptr},
            {FIXTURE_TIP_HEIGHT, false, nullptr},
            {1000, false, "Rescanning last 1999 blocks (from block 1000)...\n"},
            {-2, false, "Rescanning last 2999 blocks (from block 0)...\n"},
            {FIXTURE_TIP_HEIGHT, true, "Rescanning last 2999 blocks (from block 0)...\n"},
        };
        for (const Case& c : cases) {
            {
                // Lives in an inner block so that this handle is closed before the rescan reads
                // the record.
                CWalletDB walletdb(walletFileName);
                CChainLocator locator;
                if (c.nLocatorHeight >= 0) {
                    // The lock covers the lookup in the block index and the building of the
                    // locator from the entry found.
                    LOCK(cs_main);
                    locator = CChainLocator(FindBlockIndexEntryByHeight(c.nLocatorHeight));
                } else if (c.nLocatorHeight == -2) {
                    locator.vHave = {uint256(12345)};
                }
                CHILD_CHECK(c.nLocatorHeight == -1 ? walletdb.Erase(std::string("bestblock"))
                                                   : walletdb.WriteBestBlock(locator));
            }
            // Set or erased in every round, since mapOptions outlives the round and a leftover
            // option would change the next case.
            if (c.fRescanOption)
                mapOptions["-rescan"] = "";
            else
                mapOptions.erase("-rescan");
            CLogTail log;
            RescanMainWallet();
            const std::string strLog = log.Text();
            if (c.pszRescan)
                CHILD_CHECK(strLog.find(c.pszRescan) != std::string::npos);
            else
                CHILD_CHECK(strLog.find("Rescanning") == std::string::npos);
        }
        return true;
    });
}

// The wallet file's load results as the start-up meets them: a file too new
// and a damaged key are collected (the start-up goes on and fails at its
// end), a damaged address-book entry is warned of.
TEST(StartupState, WalletLoadFailuresAreCollectedOrWarnedOf)
{
    EXPECT_IN_FRESH_PROCESS([] {
        StartupContext ctx;
        CHILD_CHECK(CheckWalletFileName(ctx) && OpenStoredState(ctx) && ReopenDatabaseEnvironment(ctx));
        CHILD_CHECK(LoadChainIndex());
        // A compact size that announces two more bytes: no value reads from it.
        const unsigned char chCut = 0xfd;
        const std::vector<unsigned char> vchPubKey(33, 0x02);
        // Each case writes one record into a new file. The lambdas that capture by reference use
        // chCut and vchPubKey, which must outlive the loop below. The expected texts say
        // wallet.dat whatever the file is called.
        const struct {
            const char* pszFile;
            std::function<bool(CWalletDB&)> write;
            const char* pszCollected;
            const char* pszWarning;
        } cases[] = {
            {"toonew.dat", [](CWalletDB& db) { return db.WriteMinVersion(CLIENT_NUMBER + 1); },
             "Error loading wallet.dat: Wallet requires newer version of Quorvella\n", ""},
            {"badkey.dat",
             [&](CWalletDB& db) { return db.Write(std::make_pair(std::string("key"), vchPubKey), chCut); },
             "Error loading wallet.dat: Wallet corrupted\n", ""},
            {"badname.dat",
             [&](CWalletDB& db) { return db.Write(std::make_pair(std::string("name"), std::string("x")), chCut); },
             "",
             "Warning: error reading wallet.dat! All keys read correctly, but transaction data or address book "
             "entries might be missing or incorrect.\n"},
        };
        for (const auto& c : cases) {
            {
                // "cr+" creates the file, and the inner block closes it before the wallet load
                // opens it again.
                CWalletDB walletdb(c.pszFile, "cr+");
                CHILD_CHECK(c.write(walletdb));
            }
            walletFileName = c.pszFile;
            StartupContext ctxLoad;
            CShownMessages shown;
            // True in all three cases: even the damaged key only adds to strErrors.
            CHILD_CHECK(LoadMainWallet(ctxLoad));
            CHILD_CHECK(ctxLoad.strErrors == c.pszCollected);
            CHILD_CHECK(shown.Texts() == c.pszWarning);
            for (const CShownMessages::Message& message : shown.vMessages)
                CHILD_CHECK(message.nStyle == MSG_WARNING);
            // The collected errors end the start-up once it is done loading.
            CHILD_CHECK(FinishStartup(ctxLoad) == ctxLoad.strErrors.empty());
            // Detach, delete, then clear, so that the next round starts without a wallet and
            // nothing points to the old one.
            DetachWallet(mainWallet);
            delete mainWallet;
            mainWallet = nullptr;
        }
        return true;
    });
}
