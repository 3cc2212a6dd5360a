#include "node/startupsteps.h"

#include "chain/main.h"
#include "common/datadir.h"
#include "common/options.h"
#include "node/nodestate.h"
#include "support/serialize.h"
#include "test/node/startupfixture.h"
#include "test/testlog.h"
#include "wallet/attachedwallets.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

TEST(StartupState, NewWalletGetsTheLatestFormatAndADefaultKeyThenLoadsAsStored)
{
    EXPECT_IN_FRESH_PROCESS([] {
        StartupContext ctx;
        CHILD_CHECK(CheckWalletFileName(ctx));
        CLogTail log;
        CHILD_CHECK(OpenStoredState(ctx) && ctx.fStoredStateOpen);
        CHILD_CHECK(ReopenDatabaseEnvironment(ctx));
        CHILD_CHECK(LoadChainIndex());
        CHILD_CHECK(LoadMainWallet(ctx));
        CHILD_CHECK(ctx.fFirstRun && ctx.strErrors.empty());
        CHILD_CHECK(log.Text().find("Performing wallet upgrade to 60000\n") != std::string::npos);
        CHILD_CHECK(mainWallet->nFormatLevel == WALLET_FORMAT_LATEST);
        CHILD_CHECK(mainWallet->nFormatCeiling == CLIENT_NUMBER);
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
        StartupContext ctxAgain;
        CHILD_CHECK(LoadMainWallet(ctxAgain));
        CHILD_CHECK(!ctxAgain.fFirstRun);
        CHILD_CHECK(mainWallet->vchDefaultPubKey == pubKeyDefault);
        CHILD_CHECK(ctxAgain.strErrors == "Cannot downgrade wallet\n");
        CHILD_CHECK(mainWallet->nFormatLevel == WALLET_FORMAT_LATEST);
        CHILD_CHECK(log.Text().find("Allowing wallet upgrade up to 10500\n") != std::string::npos);
        return true;
    });
}
