/*
 * Brings the node up by passing one StartupContext through a fixed chain of steps, and has the
 * node stopped in order when a later step fails. The option maps are read first, because the
 * checks, the data-directory lock and the log depend on them. The context carries the data
 * directory's name, the collected error text and the flag fStoredStateOpen from step to step. A
 * step that can fail returns false, which ends the chain at once; the outer function then uses
 * fStoredStateOpen to decide whether an orderly stop must come before the false result or the
 * passing exception.
 */
#include "node/startupsequence.h"

#include "chain/chainsettings.h"
#include "chain/main.h"
#include "chain/synccheckpoint.h"
#include "chain/txcheck.h"
#include "common/config.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/options.h"
#include "common/uisignals.h"
#include "common/version.h"
#include "crypto/key.h"
#include "net/alert.h"
#include "net/localaddress.h"
#include "net/nethooks.h"
#include "net/netconnect.h"
#include "net/netsettings.h"
#include "net/netthreads.h"
#include "node/consolehooks.h"
#include "node/nodesettings.h"
#include "node/nodestate.h"
#include "node/pidfile.h"
#include "node/rpcseam.h"
#include "node/shutdownsequence.h"
#include "node/startupsteps.h"
#include "primitives/amount.h"
#include "script/scriptsettings.h"
#include "support/clock.h"
#include "support/log.h"
#include "wallet/db.h"
#include "wallet/payment.h"
#include "wallet/stakeminer.h"
#include "wallet/wallet.h"
#include "wallet/walletcrypt.h"
#include "wallet/walletsettings.h"

#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/sync/file_lock.hpp>
#include <openssl/crypto.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Wipes a text that held a secret and leaves it empty.
void WipeText(std::string& str)
{
    // The bytes are overwritten while size() still gives their number; clearing first would leave
    // them in the buffer with nothing to wipe. OPENSSL_cleanse is not optimised away, as a plain
    // memset just before the text is dropped could be.
    if (!str.empty())
        OPENSSL_cleanse(&str[0], str.size());
    str.clear();
}

}  // namespace

bool ReportStartupError(const std::string& strMessage)
{
    uiSignals.ShowMessage(strMessage, LocalizeText("Quorvella"), MSG_ERROR);
    return false;
}

void ReportStartupWarning(const std::string& strMessage)
{
    uiSignals.ShowMessage(strMessage, LocalizeText("Quorvella"), MSG_WARNING);
}

// The user interface gets the translated text and the log the untranslated one, so log lines do
// not depend on the user's language.
void ReportStartupProgress(const char* pszText)
{
    uiSignals.StartupMessage(LocalizeText(pszText));
    WriteLog("%s\n", pszText);
}

bool CheckNetworkHooksInstalled()
{
    // RunStartupSteps makes this check before it touches a file or a setting, so a failure here
    // leaves nothing to undo.
    if (!NetworkHooks())
        return ReportStartupError(
            "Error: this program does not install the network hooks, so its node would handle no peer "
            "message (WireFrontEnd, node/frontendwiring.h).");
    return true;
}

void ReadFirstSettings(StartupContext& ctx)
{
    auto itKey = mapOptions.find("-checkpointkey");
    if (itKey != mapOptions.end()) {
        ctx.fCheckpointKeyGiven = true;
        // The key is copied into the context before the wipe, which covers both maps because each
        // holds the text. The entry itself stays in mapOptions with an empty value, so the option
        // still counts as given.
        ctx.strCheckpointKey.assign(itKey->second.data(), itKey->second.size());
        WipeText(itKey->second);
        for (std::string& strValue : mapMultiOptions["-checkpointkey"])
            WipeText(strValue);
    }

    nAddrLifespan = static_cast<uint32_t>(OptionInt64("-addrlifespan", 7));
    fUseFastIndex = OptionBool("-fastindex", true);
    // Only the low 32 bits of the number are kept: 500 stays 500, and 4294967796 (2^32 + 500)
    // becomes 500 too.
    nMinterSleepMs = static_cast<int>(static_cast<uint32_t>(OptionInt64("-minersleep", 500)));
    nCheckpointPolicy = CP_STRICT;
    // The strict policy is already set, so a text other than the two compared here, such as a
    // misspelt one, keeps it.
    const std::string strPolicy = OptionString("-cppolicy", "strict");
    if (strPolicy == "advisory")
        nCheckpointPolicy = CP_ADVISORY;
    else if (strPolicy == "permissive")
        nCheckpointPolicy = CP_PERMISSIVE;
    nMasterKeyMethodIndex = 0;
    fTestNet = OptionBool("-testnet", false);
}

// Lets one option imply the default of another. It has to run before LoadRunTimeSettings and
// ReadSecondSettings, which read the options into the variables the node works with.
void SetDerivedDefaults()
{
    if (NetParams().fIrcByDefault)
        OptionSetDefaultBool("-irc", true);
    if (mapOptions.count("-bind"))
        OptionSetDefaultBool("-listen", true);
    auto itConnect = mapMultiOptions.find("-connect");
    if (mapOptions.count("-connect") && itConnect != mapMultiOptions.end() && !itConnect->second.empty()) {
        OptionSetDefaultBool("-dnsseed", false);
        OptionSetDefaultBool("-listen", false);
    }
    if (mapOptions.count("-proxy"))
        OptionSetDefaultBool("-listen", false);
    // Asked after -bind, -connect and -proxy have had their effect on -listen. With -connect alone
    // on the command line, -listen defaults to false, and through this test -upnp and -discover do
    // as well.
    if (!OptionBool("-listen", true)) {
        OptionSetDefaultBool("-upnp", false);
        OptionSetDefaultBool("-discover", false);
    }
    if (mapOptions.count("-externalip"))
        OptionSetDefaultBool("-discover", false);
    if (OptionBool("-salvagewallet", false))
        OptionSetDefaultBool("-rescan", true);
}

void LoadRunTimeSettings()
{
    LoadScriptSettingsFromOptions();
    LoadNetSettingsFromOptions();
    LoadChainSettingsFromOptions();
    LoadWalletSettingsFromOptions();
    LoadNodeSettingsFromOptions();
    LoadRpcSettings();
}

bool ReadSecondSettings()
{
    fDebugOutput = OptionBool("-debug", false);
    // -debug switches the network output on by itself, even where -debugnet is set to false.
    fDebugNetOutput = fDebugOutput || OptionBool("-debugnet", false);
    dbEnv.fDetachDatabases = OptionBool("-detachdb", false);
    fServerEnabled = OptionBool("-server", false);
    fLogToConsole = OptionBool("-printtoconsole", false);
    fLogToDebugger = OptionBool("-printtodebugger", false);
    fStampLogLines = OptionBool("-logtimestamps", false);
    // Every log line from here on goes where the switches say.
    SetLogFilePath((DataDirectory(true) / "debug.log").string());
    if (mapOptions.count("-timeout")) {
        // Taken as a 32-bit value; outside 1 to 599,999 the time-out stays.
        const int32_t nTimeout = static_cast<int32_t>(static_cast<uint32_t>(OptionInt64("-timeout", 5000)));
        if (nTimeout > 0 && nTimeout < 600000)
            connectTimeoutMs = nTimeout;
    }

    if (mapOptions.count("-paytxfee")) {
        const std::string strFee = OptionString("-paytxfee", "");
        // Parsed into a local first, so nTransactionFee keeps its earlier value when the text is
        // refused.
        int64_t nFee = 0;
        if (!TextToAmount(strFee, nFee))
            return ReportStartupError(
                FormatText(LocalizeText("Invalid amount for -paytxfee=<amount>: '%s'"), strFee.c_str()));
        nTransactionFee = nFee;
    }
    // Stands outside the branch above, so a fee that was set before this function is tested too.
    // Exactly 25000000 passes silently and 25000001 warns; the start-up goes on either way.
    if (nTransactionFee > 25000000)
        ReportStartupWarning(LocalizeText("Warning: -paytxfee is set very high! This is the transaction "
                                          "fee you will pay if you send a transaction."));
    fRequireConfirmedChange = OptionBool("-confchange", false);
    fRequireCanonical = OptionBool("-enforcecanonical", true);
    if (mapOptions.count("-mininput")) {
        const std::string strMinimum = OptionString("-mininput", "");
        if (!TextToAmount(strMinimum, nIgnoreInputsBelow))
            return ReportStartupError(
                FormatText(LocalizeText("Invalid amount for -mininput=<amount>: '%s'"), strMinimum.c_str()));
    }
    // The key alerts are checked against: the built-in one, unless the
    // node's own network (a test network of local nodes) names another.
    if (mapOptions.count("-alertpubkey")) {
        const std::string strKey = OptionString("-alertpubkey", "");
        // The key object only tests that the hex text gives a usable public key; what is stored is
        // the text itself.
        CKey key;
        if (!key.ImportPubKey(CPublicKey(HexToBytes(strKey))))
            return ReportStartupError(
                FormatText(LocalizeText("Invalid public key for -alertpubkey=<hex>: '%s'"), strKey.c_str()));
        strAlertPubKey = strKey;
    }
    return true;
}

bool CheckWalletFileName(StartupContext& ctx)
{
    // The lock's error text, the log banner and the database environment's error print this name,
    // so this step comes before them.
    ctx.strDataDir = DataDirectory(true).string();
    walletFileName = OptionString("-wallet", "wallet.dat");
    // A name with a directory part differs from its stem and extension;
    // "." and ".." name directories themselves.
    const boost::filesystem::path pathWallet(walletFileName);
    // "wallet.dat" splits into "wallet" and ".dat", which join to the same name. "old/wallet.dat"
    // also gives "wallet.dat", which differs from the full text and is refused. An empty name
    // would pass that comparison, hence its own test.
    if (walletFileName != pathWallet.stem().string() + pathWallet.extension().string() ||
        walletFileName.empty() || walletFileName == "." || walletFileName == "..")
        return ReportStartupError(FormatText(LocalizeText("Wallet %s resides outside data directory %s."),
                                             walletFileName.c_str(), ctx.strDataDir.c_str()));
    return true;
}

bool LockDataDirectory(const StartupContext& ctx)
{
    // The lock is an fcntl record lock, which the process loses when it
    // closes any descriptor of the file: the file is opened (and created)
    // only before the lock is built, once.
    static std::unique_ptr<boost::interprocess::file_lock> dataDirectoryLock;
    static std::once_flag onceBuilt;
    // If the constructor throws, because the lock file cannot be opened, call_once does not count
    // the run as done and the exception leaves through RunStartupSequence.
    std::call_once(onceBuilt, [] {
        const std::string strLockFile = (DataDirectory(true) / ".lock").string();
        if (FILE* file = fopen(strLockFile.c_str(), "a"))
            fclose(file);
        dataDirectoryLock.reset(new boost::interprocess::file_lock(strLockFile.c_str()));
    });
    // Does not wait: a lock held by another process gives false at once. The lock object is
    // static, so a lock obtained here outlives this function and is held while the process runs.
    if (!dataDirectoryLock->try_lock())
        return ReportStartupError(FormatText(
            LocalizeText("Cannot obtain a lock on data directory %s.  Quorvella is probably already running."),
            ctx.strDataDir.c_str()));
    return true;
}

void WriteLogBanner(const StartupContext& ctx)
{
    // With debug output on, the default becomes false and the log keeps its full length unless
    // -shrinkdebugfile asks otherwise.
    if (OptionBool("-shrinkdebugfile", !fDebugOutput))
        TrimLogFile();
    WriteLog("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
    WriteLog("Quorvella version %s (%s)\n", FullVersionText().c_str(), strClientDate.c_str());
    WriteLog("Using OpenSSL version %s\n", OpenSSL_version(OPENSSL_VERSION));
    // Stamped lines already carry the time, so it is written once only when they do not.
    if (!fStampLogLines)
        WriteLog("Startup time: %s\n", FormatUtcTime("%x %H:%M:%S", CurrentTime()).c_str());
    WriteLog("Default data directory %s\n", DefaultDataDirectory().string().c_str());
    WriteLog("Used data directory %s\n", ctx.strDataDir.c_str());
    // A data directory made before keeps its mode, but its user hears of it.
    for (const bool fNetSpecific : {false, true}) {
        struct stat st;
        const boost::filesystem::path& path = DataDirectory(fNetSpecific);
        // The mask 077 picks the group and other bits. Mode 0750 gives 050 and is reported as 750;
        // mode 0700 gives 0 and stays silent. A failed stat is passed over.
        if (stat(path.c_str(), &st) == 0 && (st.st_mode & 077))
            WriteLog("Warning: the data directory %s can be read by other users (mode %03o)\n", path.string().c_str(),
                     static_cast<unsigned>(st.st_mode & 0777));
        // The network-specific directory is looked at only on the test network; otherwise the loop
        // ends after the first one.
        if (!fTestNet)
            break;
    }
}

namespace {

bool RunStartupSteps(StartupContext& ctx)
{
    if (!CheckNetworkHooksInstalled())
        return false;
    // Step 1: Linux keeps data pages non-executable without being asked.
    // Every file the node makes (the log, the peers file, the databases) is
    // readable by its user alone.
    umask(077);
    ReadFirstSettings(ctx);
    SetDerivedDefaults();
    LoadRunTimeSettings();
    // The order matters: the wallet name check fills ctx.strDataDir, which the lock's message
    // prints, and nothing is written to the log banner or the pid file until the lock is held. A
    // second process on the same directory therefore leaves the first one's pid file alone.
    if (!ReadSecondSettings() || !CheckWalletFileName(ctx) || !LockDataDirectory(ctx))
        return false;
    WriteLogBanner(ctx);
    // A failure is only logged; the node runs without a pid file.
    if (!WritePidFile(PidFilePath()))
        WriteLog("Cannot write the pid file %s: it exists and is not a pid file, or the write failed\n",
                 PidFilePath().string().c_str());
    // Step 8.
    ctx.strErrors.clear();
    if (fDaemonMode)
        PrintServerStartingLine(stdout);

    // The first false skips the rest of the chain. The block index comes before the wallet, and
    // both before the rescan, which compares the wallet's recorded position with the best block.
    if (!OpenStoredState(ctx) || !ConfigureNetwork(ctx) || !ReopenDatabaseEnvironment(ctx) || !LoadChainIndex() ||
        !LoadMainWallet(ctx))
        return false;
    RescanMainWallet();
    ImportBlockFiles();
    LoadPeersFile();
    if (!CheckDiskSpaceAndSummarise())
        return false;
    StartNodeThreads();
    return FinishStartup(ctx);
}

}  // namespace

bool RunStartupSequence()
{
    // Declared outside the try block so that the handler can still read how far the start-up got.
    StartupContext ctx;
    try {
        if (RunStartupSteps(ctx))
            return true;
    } catch (...) {
        // The stop runs before the rethrow, so the caller receives the original exception with the
        // databases already closed. An exception from an earlier step, such as the lock, goes on
        // without a stop.
        if (ctx.fStoredStateOpen)
            StopNodeInOrder();
        throw;
    }
    // Covers shown errors and diagnostic options alike. A refused -paytxfee, for instance, comes
    // before the stored state is open and skips the stop.
    if (ctx.fStoredStateOpen)
        StopNodeInOrder();
    return false;
}
