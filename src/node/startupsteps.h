// The steps of RunStartupSequence (node/startupsequence.h), one function
// each, in the order the sequence runs them:
//
//    1  data-execution prevention (nothing to ask for on Linux)
//    2  ReadFirstSettings
//    3  SetDerivedDefaults
//    4  ReadSecondSettings, then the log file named
//    5  CheckWalletFileName
//    6  LockDataDirectory
//    7  WriteLogBanner
//    8  the collected errors started; the daemon line
//
// A step that fails has reported why (ReportStartupError) and returns
// false; the sequence then ends. The tests run the steps one at a time.
#ifndef QUORVELLA_NODE_STARTUPSTEPS_H
#define QUORVELLA_NODE_STARTUPSTEPS_H

#include "support/allocators.h"

#include <string>

// What the steps of one start-up hand on to the later ones.
struct StartupContext {
    // DataDirectory(true) as text, for messages and the log (step 5).
    std::string strDataDir;
    // Wallet errors collected from step 8 on, one line each, shown once the
    // node runs; a non-empty text then fails the start-up.
    std::string strErrors;
    // "-checkpointkey", moved out of the option store in step 2 so that the
    // secret does not stay in the clear; installed by step 10.
    LockedString strCheckpointKey;
    bool fCheckpointKeyGiven = false;
};

// Step 2: nAddrLifespan, fUseFastIndex, nMinterSleepMs, nCheckpointPolicy
// ("strict", "advisory", "permissive", exactly so; anything else is
// strict), nMasterKeyMethodIndex, fTestNet. First the value of
// "-checkpointkey" moves into ctx: the option stays given, with an empty
// value, and the copies in the option store are wiped.
void ReadFirstSettings(StartupContext& ctx);

// Step 3: soft defaults that other options imply, in this order, none
// overriding an option the user gave: "-irc" on the test network; "-listen"
// on with "-bind"; "-dnsseed" and "-listen" off with a "-connect" value;
// "-listen" off with "-proxy"; "-upnp" and "-discover" off when not
// listening; "-discover" off with "-externalip"; "-rescan" with
// "-salvagewallet".
void SetDerivedDefaults();

// Step 4: the log and debug switches, the detach flag of dbEnv,
// fDaemonMode left to the front end, fServerEnabled, the connect time-out,
// nTransactionFee ("-paytxfee", with a warning above 0.25 coin),
// fRequireConfirmedChange, fRequireCanonical, nIgnoreInputsBelow
// ("-mininput"). False for an amount that does not parse.
bool ReadSecondSettings();

// Step 5: ctx.strDataDir, and walletFileName from "-wallet", which must be
// a plain file name.
bool CheckWalletFileName(StartupContext& ctx);

// Step 6: takes the exclusive lock on ".lock" in the data directory without
// waiting; false when another process holds it. The lock is built on the
// first call and held until the process ends; a later call in the same
// process succeeds. Another failure of the lock call throws
// boost::interprocess::interprocess_exception.
bool LockDataDirectory(const StartupContext& ctx);

// Step 7: the log trimmed (unless "-shrinkdebugfile" is off, which "-debug"
// makes its default), twenty empty lines, the version, the OpenSSL version,
// the start time (not with "-logtimestamps": every line has one), the
// default and the used data directory.
void WriteLogBanner(const StartupContext& ctx);

#endif  // QUORVELLA_NODE_STARTUPSTEPS_H
