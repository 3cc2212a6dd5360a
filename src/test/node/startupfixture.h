// The node tests' fixtures: options from a command line, the messages the
// node shows, and every setting the start-up's early steps write, kept and
// put back.
#ifndef QUORVELLA_TEST_NODE_STARTUPFIXTURE_H
#define QUORVELLA_TEST_NODE_STARTUPFIXTURE_H

#include "chain/main.h"
#include "chain/synccheckpoint.h"
#include "chain/txcheck.h"
#include "common/datadir.h"
#include "common/options.h"
#include "common/uisignals.h"
#include "net/alert.h"
#include "net/netconnect.h"
#include "node/nodestate.h"
#include "node/startupsequence.h"
#include "node/startupsteps.h"
#include "support/log.h"
#include "wallet/db.h"
#include "wallet/payment.h"
#include "wallet/stakeminer.h"
#include "wallet/wallet.h"
#include "wallet/walletcrypt.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Replaces the option store with the options of a command line.
inline void SetCommandLine(std::initializer_list<const char*> args)
{
    std::vector<const char*> vArgs = {"quorvellad"};
    vArgs.insert(vArgs.end(), args.begin(), args.end());
    ParseCommandLineOptions(int(vArgs.size()), vArgs.data());
}

// The messages shown through uiSignals while it lives.
class CShownMessages
{
public:
    struct Message {
        std::string strText;
        std::string strCaption;
        int nStyle;
    };
    std::vector<Message> vMessages;

    CShownMessages()
        : connection(uiSignals.ShowMessage.connect(
              [this](const std::string& strText, const std::string& strCaption, int nStyle) {
                  vMessages.push_back({strText, strCaption, nStyle});
              }))
    {
    }
    // The texts shown, one per line.
    std::string Texts() const
    {
        std::string str;
        for (const Message& message : vMessages)
            str += message.strText + "\n";
        return str;
    }

private:
    boost::signals2::scoped_connection connection;
};

// Keeps the option store, the log file's path and switches, and the
// settings of the start-up's steps 2 to 5; puts them back after the test
// (the typed settings of step 3 read again from the options put back).
class StartupSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mapOptionsSaved = mapOptions;
        mapMultiOptionsSaved = mapMultiOptions;
        strLogPathSaved = LogFilePath();
        fDebugSaved = fDebugOutput;
        fDebugNetSaved = fDebugNetOutput;
        fConsoleSaved = fLogToConsole;
        fDebuggerSaved = fLogToDebugger;
        fStampsSaved = fStampLogLines;
        nAddrLifespanSaved = nAddrLifespan;
        fFastIndexSaved = fUseFastIndex;
        nMinterSleepSaved = nMinterSleepMs;
        nPolicySaved = nCheckpointPolicy;
        nMethodSaved = nMasterKeyMethodIndex;
        fTestNetSaved = fTestNet;
        fDetachSaved = dbEnv.fDetachDatabases;
        fServerSaved = fServerEnabled;
        nTimeoutSaved = connectTimeoutMs;
        nFeeSaved = nTransactionFee;
        fConfChangeSaved = fRequireConfirmedChange;
        fCanonicalSaved = fRequireCanonical;
        nMinInputSaved = nIgnoreInputsBelow;
        strWalletSaved = walletFileName;
        strAlertPubKeySaved = strAlertPubKey;
    }
    void TearDown() override
    {
        mapOptions = mapOptionsSaved;
        mapMultiOptions = mapMultiOptionsSaved;
        SetLogFilePath(strLogPathSaved);
        fDebugOutput = fDebugSaved;
        fDebugNetOutput = fDebugNetSaved;
        fLogToConsole = fConsoleSaved;
        fLogToDebugger = fDebuggerSaved;
        fStampLogLines = fStampsSaved;
        nAddrLifespan = nAddrLifespanSaved;
        fUseFastIndex = fFastIndexSaved;
        nMinterSleepMs = nMinterSleepSaved;
        nCheckpointPolicy = nPolicySaved;
        nMasterKeyMethodIndex = nMethodSaved;
        fTestNet = fTestNetSaved;
        dbEnv.fDetachDatabases = fDetachSaved;
        fServerEnabled = fServerSaved;
        connectTimeoutMs = nTimeoutSaved;
        nTransactionFee = nFeeSaved;
        fRequireConfirmedChange = fConfChangeSaved;
        fRequireCanonical = fCanonicalSaved;
        nIgnoreInputsBelow = nMinInputSaved;
        walletFileName = strWalletSaved;
        strAlertPubKey = strAlertPubKeySaved;
        LoadRunTimeSettings();
    }

private:
    std::map<std::string, std::string> mapOptionsSaved;
    std::map<std::string, std::vector<std::string>> mapMultiOptionsSaved;
    std::string strLogPathSaved;
    bool fDebugSaved, fDebugNetSaved, fConsoleSaved, fDebuggerSaved, fStampsSaved;
    uint32_t nAddrLifespanSaved;
    bool fFastIndexSaved;
    int nMinterSleepSaved;
    int nPolicySaved;
    int nMethodSaved;
    bool fTestNetSaved, fDetachSaved, fServerSaved;
    int nTimeoutSaved;
    int64_t nFeeSaved;
    bool fConfChangeSaved, fCanonicalSaved;
    int64_t nMinInputSaved;
    std::string strWalletSaved;
    std::string strAlertPubKeySaved;
};

#endif  // QUORVELLA_TEST_NODE_STARTUPFIXTURE_H
