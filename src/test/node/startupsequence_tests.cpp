/*
 * Runs the start-up's early steps on made-up command lines and checks what they leave in global
 * settings, the start-up context, the shown messages and the log file. The steps hand data on
 * through the option store: derived defaults are written into it, and the typed settings are read
 * from it afterwards, so tests that use all three call ReadFirstSettings, SetDerivedDefaults and
 * LoadRunTimeSettings in that order. Most checks are tables whose rows share the same globals, so
 * a row first puts back the values a step may leave untouched. The fixture restores the settings
 * after each test, while files, bans and the clock are reset by the tests that change them. The
 * lock test needs a process of its own and does without the fixture.
 */
#include "node/startupsequence.h"

#include "chain/chainsettings.h"
#include "common/config.h"
#include "net/netsettings.h"
#include "net/peer.h"
#include "node/nodesettings.h"
#include "node/startupsteps.h"
#include "script/scriptsettings.h"
#include "support/clock.h"
#include "test/fixtures.h"
#include "test/node/startupfixture.h"
#include "test/testlog.h"
#include "wallet/walletsettings.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Adds nothing to its base but a suite name. The inherited SetUp and TearDown run around each
// test, so a test may assign the settings they cover without restoring them.
class StartupSteps : public StartupSettingsTest
{
};

}  // namespace

// ReadFirstSettings writes its settings on each call, defaults included, so one context and one
// set of globals can go through several command lines.
TEST_F(StartupSteps, FirstSettingsAndTheCheckpointPolicy)
{
    SetCommandLine({});
    // A value other than the expected 0, so that the check below proves the step wrote the index
    // rather than found it at 0.
    nMasterKeyMethodIndex = 1;
    StartupContext ctx;
    ReadFirstSettings(ctx);
    EXPECT_EQ(nAddrLifespan, 7u);
    EXPECT_TRUE(fUseFastIndex);
    EXPECT_EQ(nMinterSleepMs, 500);
    EXPECT_EQ(nCheckpointPolicy, CP_STRICT);
    EXPECT_EQ(nMasterKeyMethodIndex, 0);
    EXPECT_FALSE(fTestNet);
    EXPECT_FALSE(ctx.fCheckpointKeyGiven);

    // Zero is a real value for these options: a sleep of 0 is kept and does not fall back to the
    // default of 500.
    SetCommandLine({"-addrlifespan=3", "-fastindex=0", "-minersleep=0"});
    ReadFirstSettings(ctx);
    EXPECT_EQ(nAddrLifespan, 3u);
    EXPECT_FALSE(fUseFastIndex);
    EXPECT_EQ(nMinterSleepMs, 0);

    // Only the exact names choose a policy.
    const std::pair<const char*, int> policies[] = {
        {"-cppolicy=strict", CP_STRICT},         {"-cppolicy=advisory", CP_ADVISORY},
        {"-cppolicy=permissive", CP_PERMISSIVE}, {"-cppolicy=Advisory", CP_STRICT},
        {"-cppolicy=lax", CP_STRICT},            {"-cppolicy", CP_STRICT},
    };
    // Each row starts from the permissive policy, so a strict result for a misspelt, differently
    // cased or empty value shows that the step went back to the default, not that it kept the
    // previous policy.
    for (const auto& policy : policies) {
        SetCommandLine({"-cppolicy=permissive"});
        ReadFirstSettings(ctx);
        SetCommandLine({policy.first});
        ReadFirstSettings(ctx);
        EXPECT_EQ(nCheckpointPolicy, policy.second) << policy.first;
    }
}

// The key is moved, not copied: after the step the context holds the value, and the option store
// holds only the fact that the option was given.
TEST_F(StartupSteps, CheckpointKeyLeavesTheOptionStoreForLockedMemory)
{
    // Given twice, so the key is in the store three times: the last value in mapOptions and both
    // in mapMultiOptions. The step has to take the last one and blank them all.
    SetCommandLine({"-checkpointkey=30740201010420aa", "-checkpointkey=second"});
    StartupContext ctx;
    ReadFirstSettings(ctx);
    EXPECT_TRUE(ctx.fCheckpointKeyGiven);
    // Going through c_str() makes a plain std::string, so the comparison does not depend on the
    // string type the context uses.
    EXPECT_EQ(std::string(ctx.strCheckpointKey.c_str()), "second");
    // Still given, for those who ask whether it is; no value left anywhere.
    ASSERT_EQ(mapOptions.count("-checkpointkey"), 1u);
    // The index operator would create a missing entry with an empty value, so this check says
    // something only after the count above.
    EXPECT_EQ(mapOptions["-checkpointkey"], "");
    // The list keeps its two entries with their text emptied; it does not shrink.
    EXPECT_EQ(mapMultiOptions["-checkpointkey"], (std::vector<std::string>{"", ""}));
}

// SetDerivedDefaults fills in options that follow from others. An option the user gave keeps its
// value, even where another option would have decided differently.
TEST_F(StartupSteps, DerivedDefaultsNeverOverrideTheUser)
{
    struct Case {
        std::vector<const char*> vArgs;
        bool fTestNetwork;
        // -listen, -dnsseed, -upnp, -discover, -irc, -rescan as read with
        // their readers' defaults
        const char* pszExpected;
    };
    // The rules work as a chain. With -connect alone, -listen and -dnsseed go off, and -listen
    // being off takes -upnp and -discover with it: 000000. Adding -listen=1 or a -bind keeps
    // listening on, so only -dnsseed stays off: 101100. With -listen=0 and -upnp=1 the user's
    // -upnp survives while -discover still goes off: 011000.
    const Case cases[] = {
        {{}, false, "111100"},
        {{}, true, "111110"},
        {{"-irc=0"}, true, "111100"},
        {{"-bind=127.0.0.1", "-connect=127.0.0.1"}, false, "101100"},
        {{"-connect=127.0.0.1"}, false, "000000"},
        {{"-connect=127.0.0.1", "-listen=1"}, false, "101100"},
        {{"-proxy=127.0.0.1:9050"}, false, "010000"},
        {{"-listen=0"}, false, "010000"},
        {{"-nolisten"}, false, "010000"},
        {{"-listen=0", "-upnp=1"}, false, "011000"},
        {{"-externalip=127.0.0.2"}, false, "111000"},
        {{"-salvagewallet"}, false, "111101"},
        {{"-salvagewallet", "-rescan=0"}, false, "111100"},
        {{"-salvagewallet=0"}, false, "111100"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> vArgs = {"quorvellad"};
        vArgs.insert(vArgs.end(), c.vArgs.begin(), c.vArgs.end());
        ParseCommandLineOptions(int(vArgs.size()), vArgs.data());
        // The network is set through the flag, as ReadFirstSettings is not called here. The first
        // two rows differ only in this flag, and only -irc changes with it.
        fTestNet = c.fTestNetwork;
        SetDerivedDefaults();
        std::string strSeen;
        // The second value of each pair is used only when the store has no such option, so a digit
        // that differs from it comes from the user or from SetDerivedDefaults. The order of the
        // pairs must match the digits of pszExpected.
        for (const auto& option : {std::make_pair("-listen", true), std::make_pair("-dnsseed", true),
                                   std::make_pair("-upnp", true), std::make_pair("-discover", true),
                                   std::make_pair("-irc", false), std::make_pair("-rescan", false)})
            strSeen += OptionBool(option.first, option.second) ? '1' : '0';
        std::string strCase;
        for (const char* psz : c.vArgs)
            strCase += std::string(psz) + " ";
        EXPECT_EQ(strSeen, c.pszExpected) << strCase << (c.fTestNetwork ? "(test network)" : "");
    }
}

// The settings the threads consult, as step 3 reads them from the options
// the earlier steps leave: each option's default, its value, and its clamp
// or wrap.
TEST_F(StartupSteps, RunTimeSettingsTakeTheOptionsWithTheirDefaults)
{
    // The largest value the size settings can show as an int64_t: INT64_MAX where size_t has 64
    // bits, 4294967295 where it has 32. It lets the row with the largest send buffer hold on both.
    const int64_t nSizeMax = static_cast<int64_t>(std::min<uint64_t>(SIZE_MAX, INT64_MAX));
    // Each row reads its field through a function, because the value has to be taken after the
    // settings are loaded; all types are brought to int64_t, strings as 1 for equal. Some values
    // sit at a width's edge: 4294967301 connections is 2^32 + 5 and must not shrink to 5. For the
    // buffers, 4294968 thousands less 2^32 leaves 704 bytes, and as the known inventory is one
    // entry per thousand bytes of send buffer, it drops to 0.
    const struct {
        std::vector<const char*> vArgs;
        const char* pszField;
        std::function<int64_t()> read;
        int64_t nExpected;
    } cases[] = {
        {{}, "nMaxSigCacheSize", [] { return ScriptSettings().nMaxSigCacheSize; }, 50000},
        {{"-maxsigcachesize=0"}, "nMaxSigCacheSize", [] { return ScriptSettings().nMaxSigCacheSize; }, 0},
        {{}, "nBanScore", [] { return NetSettings().nBanScore; }, 100},
        {{"-banscore=7"}, "nBanScore", [] { return NetSettings().nBanScore; }, 7},
        {{}, "nBanTime", [] { return NetSettings().nBanTime; }, 86400},
        {{"-bantime=60"}, "nBanTime", [] { return NetSettings().nBanTime; }, 60},
        {{}, "nMaxConnections", [] { return NetSettings().nMaxConnections; }, 125},
        {{"-maxconnections=4294967301"}, "nMaxConnections", [] { return NetSettings().nMaxConnections; },
         4294967301},
        {{}, "nMaxReceiveBufferBytes", [] { return int64_t(NetSettings().nMaxReceiveBufferBytes); }, 5000000},
        // 4,294,968,000 wraps in 32 bits.
        {{"-maxreceivebuffer=4294968"}, "nMaxReceiveBufferBytes",
         [] { return int64_t(NetSettings().nMaxReceiveBufferBytes); }, 704},
        {{}, "nMaxSendBufferBytes", [] { return int64_t(NetSettings().nMaxSendBufferBytes); }, 1000000},
        {{"-maxsendbuffer=-5"}, "nMaxSendBufferBytes", [] { return int64_t(NetSettings().nMaxSendBufferBytes); },
         0},
        // Its thousands do not fit: the largest size, not a wrapped product.
        {{"-maxsendbuffer=9223372036854775807"}, "nMaxSendBufferBytes",
         [] { return int64_t(std::min<uint64_t>(NetSettings().nMaxSendBufferBytes, INT64_MAX)); }, nSizeMax},
        {{}, "nMaxKnownInventory", [] { return int64_t(NetSettings().nMaxKnownInventory); }, 1000},
        {{"-maxsendbuffer=0"}, "nMaxKnownInventory", [] { return int64_t(NetSettings().nMaxKnownInventory); }, 0},
        {{"-maxsendbuffer=4294968"}, "nMaxKnownInventory",
         [] { return int64_t(NetSettings().nMaxKnownInventory); }, 0},
        {{}, "fDropMessagesTest", [] { return int64_t(NetSettings().fDropMessagesTest); }, 0},
        // Given as 0 it drops every message.
        {{"-dropmessagestest=0"}, "fDropMessagesTest", [] { return int64_t(NetSettings().fDropMessagesTest); }, 1},
        {{"-dropmessagestest=3"}, "nDropMessagesTest", [] { return int64_t(NetSettings().nDropMessagesTest); }, 3},
        {{}, "nPort", [] { return int64_t(NetSettings().nPort); }, 3530},
        {{"-testnet"}, "nPort", [] { return int64_t(NetSettings().nPort); }, 1995},
        {{"-port=18444"}, "nPort", [] { return int64_t(NetSettings().nPort); }, 18444},
        {{}, "fDnsSeed", [] { return int64_t(NetSettings().fDnsSeed); }, 1},
        {{"-connect=127.0.0.1"}, "fDnsSeed", [] { return int64_t(NetSettings().fDnsSeed); }, 0},
        {{}, "fIrc", [] { return int64_t(NetSettings().fIrc); }, 0},
        {{"-testnet"}, "fIrc", [] { return int64_t(NetSettings().fIrc); }, 1},
        {{"-testnet", "-irc=0"}, "fIrc", [] { return int64_t(NetSettings().fIrc); }, 0},
        {{}, "fTestSafeMode", [] { return int64_t(ChainSettings().fTestSafeMode); }, 0},
        {{"-testsafemode"}, "fTestSafeMode", [] { return int64_t(ChainSettings().fTestSafeMode); }, 1},
        {{"-printstakemodifier"}, "fPrintStakeModifier",
         [] { return int64_t(ChainSettings().fPrintStakeModifier); }, 1},
        {{"-printpriority"}, "fPrintPriority", [] { return int64_t(ChainSettings().fPrintPriority); }, 1},
        {{"-printcoinage"}, "fPrintCoinAge", [] { return int64_t(ChainSettings().fPrintCoinAge); }, 1},
        {{"-printcreation"}, "fPrintCreation", [] { return int64_t(ChainSettings().fPrintCreation); }, 1},
        {{}, "nKeyPoolSize", [] { return WalletSettings().nKeyPoolSize; }, 100},
        {{"-keypool=7"}, "nKeyPoolSize", [] { return WalletSettings().nKeyPoolSize; }, 7},
        {{"-keypool=-3"}, "nKeyPoolSize", [] { return WalletSettings().nKeyPoolSize; }, 0},
        {{}, "nDbLogKilobytes", [] { return int64_t(WalletSettings().nDbLogKilobytes); }, 102400},
        // 2^54 + 1 MiB: 2^64 + 1024 KiB, whose low 32 bits are taken without
        // a signed overflow.
        {{"-dblogsize=18014398509481985"}, "nDbLogKilobytes",
         [] { return int64_t(WalletSettings().nDbLogKilobytes); }, 1024},
        {{"-printkeypool"}, "fPrintKeyPool", [] { return int64_t(WalletSettings().fPrintKeyPool); }, 1},
        {{"-printcoinstake"}, "fPrintCoinStake", [] { return int64_t(WalletSettings().fPrintCoinStake); }, 1},
        {{}, "fSyncTime", [] { return int64_t(NodeSettings().fSyncTime); }, 1},
        {{"-nosynctime"}, "fSyncTime", [] { return int64_t(NodeSettings().fSyncTime); }, 0},
        {{}, "fAllowReceiveByIp", [] { return int64_t(NodeSettings().fAllowReceiveByIp); }, 0},
        {{"-allowreceivebyip"}, "fAllowReceiveByIp", [] { return int64_t(NodeSettings().fAllowReceiveByIp); }, 1},
        {{"-alertnotify=echo %s"}, "strAlertNotify",
         [] { return int64_t(NetSettings().strAlertNotify == "echo %s"); }, 1},
        {{"-blocknotify=echo %s"}, "strBlockNotify",
         [] { return int64_t(ChainSettings().strBlockNotify == "echo %s"); }, 1},
        {{"-walletnotify=echo %s"}, "strWalletNotify",
         [] { return int64_t(WalletSettings().strWalletNotify == "echo %s"); }, 1},
        {{}, "fStaking", [] { return int64_t(NodeSettings().fStaking); }, 1},
        {{"-staking=0"}, "fStaking", [] { return int64_t(NodeSettings().fStaking); }, 0},
    };
    for (const auto& c : cases) {
        std::vector<const char*> vArgs = {"quorvellad"};
        vArgs.insert(vArgs.end(), c.vArgs.begin(), c.vArgs.end());
        ParseCommandLineOptions(int(vArgs.size()), vArgs.data());
        StartupContext ctx;
        // The order matters. The network has to be settled before the derived defaults, which turn
        // -irc on for the test network, and those must be in the store before the typed settings
        // are read: -connect reaches fDnsSeed as 0 only that way.
        ReadFirstSettings(ctx);
        SetDerivedDefaults();
        LoadRunTimeSettings();
        EXPECT_EQ(c.read(), c.nExpected) << c.pszField << " with " << (c.vArgs.empty() ? "no option" : c.vArgs[0]);
    }
}

// A "-banscore" and "-bantime" of the configuration file, read as the
// programs read it before the start-up, ban a peer at that score for that
// time.
TEST_F(StartupSteps, BanScoreFromTheConfigurationFileBansAtThatScore)
{
    const int64_t nNow = 1700000000;
    // The bare name given to -conf below has to lead to this same file.
    const boost::filesystem::path pathConf = DataDirectory(false) / "banscore-test.conf";
    {
        // The inner block closes the stream, so the text is on disk before the file is read.
        std::ofstream file(pathConf.string(), std::ios::trunc);
        file << "banscore=30\nbantime=600\n";
    }
    // The option has to be in the store before the read, which finds the file through it. The
    // file's values then join the same store, where the steps below see them like options of the
    // command line.
    SetCommandLine({"-conf=banscore-test.conf"});
    std::string strError;
    ASSERT_TRUE(ReadConfigFileOptions(mapOptions, mapMultiOptions, strError)) << strError;
    StartupContext ctx;
    ReadFirstSettings(ctx);
    SetDerivedDefaults();
    LoadRunTimeSettings();

    // The clock stands still from here, so the end of the ban is exactly nNow + 600 and can be
    // tested to the second.
    SetFixedTime(nNow);
    CPeer peer(INVALID_SOCKET, CPeerAddress(CService("198.51.100.20", 3530)));
    // Scores add up: 29 stays below the limit of 30 and has no effect, and one more point reaches
    // it. Misbehaving returns true on the call that bans, which also asks for the disconnect.
    EXPECT_FALSE(peer.Misbehaving(29));
    EXPECT_FALSE(CPeer::IsBanned(peer.addr));
    EXPECT_TRUE(peer.Misbehaving(1));
    EXPECT_TRUE(peer.fDisconnectRequested);
    EXPECT_TRUE(CPeer::IsBanned(peer.addr));
    // The ban covers the seconds up to nNow + 599 and is over at nNow + 600, so its end is not
    // part of it.
    SetFixedTime(nNow + 599);
    EXPECT_TRUE(CPeer::IsBanned(peer.addr));
    SetFixedTime(nNow + 600);
    EXPECT_FALSE(CPeer::IsBanned(peer.addr));

    // The clock, the ban list and the file are not among the things the fixture puts back, and
    // would reach later tests.
    SetFixedTime(0);
    CPeer::ClearBanned();
    boost::filesystem::remove(pathConf);
}

// ReadSecondSettings sets every switch checked here from the current options, so a second call
// without an option undoes what the first call turned on.
TEST_F(StartupSteps, SecondSettingsSwitchesAndTheLogFile)
{
    SetCommandLine({"-debug", "-detachdb", "-server", "-logtimestamps", "-confchange", "-enforcecanonical=0"});
    ASSERT_TRUE(ReadSecondSettings());
    EXPECT_TRUE(fDebugOutput);
    // Only -debug was given: it brings the network output with it. The second half shows that
    // -debugnet does not turn on the general output in return.
    EXPECT_TRUE(fDebugNetOutput);
    EXPECT_TRUE(dbEnv.fDetachDatabases);
    EXPECT_TRUE(fServerEnabled);
    EXPECT_TRUE(fStampLogLines);
    EXPECT_FALSE(fLogToConsole);
    EXPECT_FALSE(fLogToDebugger);
    EXPECT_TRUE(fRequireConfirmedChange);
    EXPECT_FALSE(fRequireCanonical);
    EXPECT_EQ(LogFilePath(), (DataDirectory(true) / "debug.log").string());

    SetCommandLine({"-debugnet"});
    ASSERT_TRUE(ReadSecondSettings());
    EXPECT_FALSE(fDebugOutput);
    EXPECT_TRUE(fDebugNetOutput);
    EXPECT_FALSE(dbEnv.fDetachDatabases);
    EXPECT_FALSE(fServerEnabled);
    EXPECT_FALSE(fStampLogLines);
    EXPECT_FALSE(fRequireConfirmedChange);
    EXPECT_TRUE(fRequireCanonical);
}

// A timeout outside the range is ignored rather than refused: the step still succeeds and 5000
// stays in force. Both ends of the range, 1 and 599999, are accepted.
TEST_F(StartupSteps, ConnectTimeoutTakesOnlyValuesFrom1To599999)
{
    const struct {
        const char* pszOption;  // null: not given
        int nTimeoutMs;
    } cases[] = {
        {nullptr, 5000}, {"-timeout=1", 1}, {"-timeout=599999", 599999}, {"-timeout=0", 5000},
        {"-timeout=-5", 5000}, {"-timeout=600000", 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOption ? c.pszOption : "not given");
        if (c.pszOption)
            SetCommandLine({c.pszOption});
        else
            SetCommandLine({});
        // Put back for each row, as the accepted 599999 would otherwise still be there when the
        // next row expects a refused 0 to give 5000.
        connectTimeoutMs = 5000;
        ASSERT_TRUE(ReadSecondSettings());
        EXPECT_EQ(connectTimeoutMs, c.nTimeoutMs);
    }
}

// A high fee only warns and the start goes on; an amount that cannot be read shows an error, stops
// the start and leaves the setting as it was.
TEST_F(StartupSteps, FeeAndInputMinimumAmounts)
{
    struct Case {
        std::vector<const char*> vArgs;
        int64_t nFeeBefore;
        bool fGoesOn;
        int64_t nFee;
        int64_t nMinInput;
        const char* pszShown;  // the texts shown, one per line
        int nStyle;
    };
    const char* const pszHigh =
        "Warning: -paytxfee is set very high! This is the transaction fee you will pay if you send a "
        "transaction.\n";
    // Amounts are counted in hundred-millionths: 0.25 is 25000000, the highest fee without a
    // warning, and one unit more, 25000001, brings it. An input minimum of 0.001 is 100000, but
    // the same amount written as 1e-3 is refused, since exponents are not read.
    const Case cases[] = {
        {{}, 10000000, true, 10000000, 0, "", 0},
        {{"-paytxfee=0.25"}, 10000000, true, 25000000, 0, "", 0},
        {{"-paytxfee=0.25000001"}, 10000000, true, 25000001, 0, pszHigh, MSG_WARNING},
        // A fee set before the start-up (by the GUI's settings) is judged too.
        {{}, 30000000, true, 30000000, 0, pszHigh, MSG_WARNING},
        {{"-paytxfee=abc"}, 10000000, false, 10000000, 0, "Invalid amount for -paytxfee=<amount>: 'abc'\n",
         MSG_ERROR},
        {{"-mininput=0.001"}, 10000000, true, 10000000, 100000, "", 0},
        {{"-mininput=1e-3"}, 10000000, false, 10000000, 0, "Invalid amount for -mininput=<amount>: '1e-3'\n",
         MSG_ERROR},
    };
    for (const Case& c : cases) {
        std::vector<const char*> vArgs = {"quorvellad"};
        vArgs.insert(vArgs.end(), c.vArgs.begin(), c.vArgs.end());
        ParseCommandLineOptions(int(vArgs.size()), vArgs.data());
        // The step leaves both amounts alone when their options are not given, so each row sets
        // its starting point. Without the reset, the 100000 of the -mininput=0.001 row would show
        // up in the row after it.
        nTransactionFee = c.nFeeBefore;
        nIgnoreInputsBelow = 0;
        CShownMessages shown;
        SCOPED_TRACE(c.vArgs.empty() ? "no option" : c.vArgs[0]);
        EXPECT_EQ(ReadSecondSettings(), c.fGoesOn);
        EXPECT_EQ(nTransactionFee, c.nFee);
        EXPECT_EQ(nIgnoreInputsBelow, c.nMinInput);
        EXPECT_EQ(shown.Texts(), c.pszShown);
        // Rows that expect no message have nothing to go through here, so their style of 0 is
        // never compared.
        for (const CShownMessages::Message& message : shown.vMessages) {
            EXPECT_EQ(message.strCaption, "Quorvella");
            EXPECT_EQ(message.nStyle, c.nStyle);
        }
    }
}

// A test network of local nodes names its own alert key; a value that is no
// public key stops the start instead of leaving every alert refused.
TEST_F(StartupSteps, AlertKeyFromTheOptionMustBeAPublicKey)
{
    // Taken before any row changes the key; it is what a start without the option, or with a
    // refused value, must leave in place.
    const std::string strBuiltIn = strAlertPubKey;
    // The same key in both encodings: 65 bytes or 130 hex digits in full, 33 bytes or 66 digits
    // compressed. The option accepts either.
    const std::string strTestKey = BytesToHex(PubKeyBytes(KeyFromNumber(79, false)));
    const std::string strCompressed = BytesToHex(PubKeyBytes(KeyFromNumber(79, true)));
    struct Case {
        std::string strArg;
        bool fGoesOn;
        std::string strKey;
        std::string strShown;
    };
    // The damaged key keeps the first 128 of the 130 digits and replaces the last byte by 00, or
    // by 01 if it was 00 already, so that it always differs while its length and form stay right.
    // An option given with an empty value is refused too, unlike one not given at all.
    const Case cases[] = {
        {"", true, strBuiltIn, ""},
        {"-alertpubkey=" + strTestKey, true, strTestKey, ""},
        {"-alertpubkey=" + strCompressed, true, strCompressed, ""},
        // Not on the curve: the last byte of the point changed.
        {"-alertpubkey=" + strTestKey.substr(0, 128) + (strTestKey.substr(128) == "00" ? "01" : "00"), false,
         strBuiltIn, "Invalid public key for -alertpubkey=<hex>: '" + strTestKey.substr(0, 128) +
                         (strTestKey.substr(128) == "00" ? "01" : "00") + "'\n"},
        {"-alertpubkey=", false, strBuiltIn, "Invalid public key for -alertpubkey=<hex>: ''\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strArg);
        std::vector<const char*> vArgs = {"quorvellad"};
        if (!c.strArg.empty())
            vArgs.push_back(c.strArg.c_str());
        ParseCommandLineOptions(int(vArgs.size()), vArgs.data());
        // Without this, a refused key would leave the previous row's accepted one, and the
        // comparison with the built-in key would fail.
        strAlertPubKey = strBuiltIn;
        CShownMessages shown;
        EXPECT_EQ(ReadSecondSettings(), c.fGoesOn);
        EXPECT_EQ(strAlertPubKey, c.strKey);
        EXPECT_EQ(shown.Texts(), c.strShown);
    }
}

// The name is stored and the data directory filled in even when the name is refused, as the
// message needs both. Anything with a slash is refused, and so are an empty name, "." and ".."; a
// leading dot alone, as in ".w", is allowed.
TEST_F(StartupSteps, WalletMustBeAPlainFileName)
{
    const std::string strDataDir = DataDirectory(true).string();
    struct Case {
        const char* pszOption;  // null: not given
        const char* pszWallet;
        bool fAccepted;
    };
    const Case cases[] = {
        {nullptr, "wallet.dat", true}, {"-wallet=w.dat", "w.dat", true},
        {"-wallet=w", "w", true},      {"-wallet=.w", ".w", true},
        {"-wallet=sub/w.dat", "sub/w.dat", false}, {"-wallet=../w.dat", "../w.dat", false},
        {"-wallet=/tmp/w.dat", "/tmp/w.dat", false}, {"-wallet=sub/", "sub/", false},
        {"-wallet=..", "..", false}, {"-wallet=.", ".", false}, {"-wallet=", "", false},
    };
    for (const Case& c : cases) {
        if (c.pszOption)
            SetCommandLine({c.pszOption});
        else
            SetCommandLine({});
        // A new context for each row, so the directory checked below was written by this call.
        StartupContext ctx;
        CShownMessages shown;
        EXPECT_EQ(CheckWalletFileName(ctx), c.fAccepted) << c.pszWallet;
        EXPECT_EQ(walletFileName, c.pszWallet);
        EXPECT_EQ(ctx.strDataDir, strDataDir);
        EXPECT_EQ(shown.Texts(), c.fAccepted ? std::string()
                                             : std::string("Wallet ") + c.pszWallet +
                                                   " resides outside data directory " + strDataDir + ".\n");
    }
}

TEST_F(StartupSteps, LogBannerAndTrim)
{
    const boost::filesystem::path pathLog = DataDirectory(true) / "banner.log";
    struct Case {
        std::vector<const char*> vArgs;
        bool fTrimmed;
        bool fStartupTime;
    };
    // Without an option the log is trimmed, and -debug turns that off; an explicit
    // -shrinkdebugfile decides over both. The startup time gets a line of its own only when log
    // lines carry no time stamps.
    const Case cases[] = {
        {{}, true, true},
        {{"-logtimestamps"}, true, false},
        {{"-debug"}, false, true},
        {{"-debug", "-shrinkdebugfile"}, true, true},
        {{"-shrinkdebugfile=0"}, false, true},
    };
    for (const Case& c : cases) {
        std::vector<const char*> vArgs = {"quorvellad"};
        vArgs.insert(vArgs.end(), c.vArgs.begin(), c.vArgs.end());
        ParseCommandLineOptions(int(vArgs.size()), vArgs.data());
        SCOPED_TRACE(c.vArgs.empty() ? "no option" : c.vArgs[0]);
        // WriteLogBanner is called without ReadSecondSettings, so the two switches it depends on
        // are set from the options here.
        fDebugOutput = OptionBool("-debug", false);
        fStampLogLines = OptionBool("-logtimestamps", false);
        {
            // A file of 10000001 bytes is long enough to be trimmed to its last 200000. It is
            // closed at the end of the block, before the log appends to it.
            std::ofstream file(pathLog.string(), std::ios::trunc);
            file << std::string(10000001, 'x');
        }
        SetLogFilePath(pathLog.string());
        StartupContext ctx;
        ctx.strDataDir = "/the/used/dir";
        WriteLogBanner(ctx);
        // The log is pointed away from the file before it is read, and before the next row writes
        // it anew.
        SetLogFilePath("");
        const std::string strLog = ReadWholeFile(pathLog);
        // The banner starts with a line end or a time stamp, never an x, so the first other
        // character marks where the old content ends, and its position is the length that was
        // kept.
        const size_t nBanner = strLog.find_first_not_of('x');
        // Stops here if nothing was written, as substr would throw on that position.
        ASSERT_NE(nBanner, std::string::npos);
        EXPECT_EQ(nBanner, c.fTrimmed ? 200000u : 10000001u);
        const std::string strBanner = strLog.substr(nBanner);
        // With time stamps every line, the empty ones too, begins with one.
        if (!fStampLogLines) {
            EXPECT_EQ(strBanner.substr(0, 21), std::string(20, '\n') + "Q");
        }
        // The OpenSSL line is compared only up to its major version, so any 3.x library passes;
        // the others are matched to the end of the line.
        for (const std::string& strLine :
             {std::string("Quorvella version v1.0.0.0 ()\n"), std::string("Using OpenSSL version OpenSSL 3."),
              "Default data directory " + DefaultDataDirectory().string() + "\n",
              std::string("Used data directory /the/used/dir\n")})
            EXPECT_NE(strBanner.find(strLine), std::string::npos) << strLine;
        EXPECT_EQ(strBanner.find("Startup time: ") != std::string::npos, c.fStartupTime);
    }
    boost::filesystem::remove(pathLog);
}

// The lock belongs to the process that took it: a child made by fork does not share it and is
// refused, while the owner may ask again and succeed. A fresh process keeps the lock and the data
// directory away from the other tests.
TEST(StartupLock, SecondProcessIsRefusedFirstKeepsItsLock)
{
    EXPECT_IN_FRESH_PROCESS([] {
        StartupContext ctx;
        ctx.strDataDir = DataDirectory(true).string();
        CHILD_CHECK(LockDataDirectory(ctx));
        CHILD_CHECK(boost::filesystem::exists(DataDirectory(true) / ".lock"));
        // Another process: refused with the data directory in the message.
        pid_t pid = fork();
        // The child reports through its exit status alone: 0 if it was refused with the right
        // text, 1 otherwise. It leaves by _exit, so it neither returns into the test code nor runs
        // exit handlers and flushes buffers copied from its parent.
        if (pid == 0) {
            CShownMessages shown;
            bool fLocked = LockDataDirectory(ctx);
            bool fText = shown.Texts() == "Cannot obtain a lock on data directory " + ctx.strDataDir +
                                              ".  Quorvella is probably already running.\n";
            _exit(!fLocked && fText ? 0 : 1);
        }
        int nStatus = 0;
        // The parent waits for the child to end before it asks for the lock again. A child ended
        // by a signal counts as a failure as well, which is why WIFEXITED is checked before the
        // status.
        CHILD_CHECK(waitpid(pid, &nStatus, 0) == pid);
        CHILD_CHECK(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
        // The same process again: still its own lock.
        CHILD_CHECK(LockDataDirectory(ctx));
        return true;
    });
}
