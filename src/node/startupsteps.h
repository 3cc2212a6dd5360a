// The steps of RunStartupSequence (node/startupsequence.h), one function
// each, in the order the sequence runs them:
//
//    0  CheckNetworkHooksInstalled
//    1  data-execution prevention (nothing to ask for on Linux)
//    2  ReadFirstSettings
//    3  SetDerivedDefaults, then LoadRunTimeSettings
//    4  ReadSecondSettings, then the log file named
//    5  CheckWalletFileName
//    6  LockDataDirectory
//    7  WriteLogBanner
//    8  the collected errors started; the daemon line
//    9  OpenStoredState                 (node/startupstate.cpp)
//   10  ConfigureNetwork                (node/startupnetwork.cpp)
//   11  ReopenDatabaseEnvironment
//   12  LoadChainIndex
//   13  LoadMainWallet
//   14  RescanMainWallet
//   15  ImportBlockFiles
//   16  LoadPeersFile
//   17  CheckDiskSpaceAndSummarise
//   18  StartNodeThreads
//   19  FinishStartup
//
// A step that fails has reported why (ReportStartupError, or the service
// that failed did) and returns false; the sequence then ends, and once the
// database environment is open it stops the node in order first
// (StopNodeInOrder, node/shutdownsequence.h). The tests run the steps one at
// a time.
#ifndef QUORVELLA_NODE_STARTUPSTEPS_H
#define QUORVELLA_NODE_STARTUPSTEPS_H

#include "net/netaddress.h"
#include "support/allocators.h"

#include <cstdint>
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
    // The database environment opened (step 9): a failure from here on
    // stops what was started and closes the databases.
    bool fStoredStateOpen = false;
    // The wallet file held no default key (step 13).
    bool fFirstRun = false;
};

// A warning box; the start-up goes on.
void ReportStartupWarning(const std::string& strMessage);
// The progress text, translated, to StartupMessage, and as it is to the log.
void ReportStartupProgress(const char* pszText);

// Before step 1: false, with an error box, when no network hooks
// (net/nethooks.h) are installed: a program whose main() did not
// wire its front end (node/frontendwiring.h) would run a node that answers
// no peer.
[[nodiscard]] bool CheckNetworkHooksInstalled();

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

// Step 3, once the soft defaults are set: the settings that the threads
// consult while they run, read from the options into the typed settings of
// each layer (script/scriptsettings.h, net/netsettings.h,
// chain/chainsettings.h, wallet/walletsettings.h, node/nodesettings.h and,
// through the RPC hooks, rpc/rpcsettings.h). Step 10 reads the network's again when it caps
// "-maxconnections".
void LoadRunTimeSettings();

// Step 4: the log and debug switches, the detach flag of dbEnv,
// fDaemonMode left to the front end, fServerEnabled, the connect time-out
// ("-timeout", kept unless 1 to 599,999 ms),
// nTransactionFee ("-paytxfee", with a warning above 0.25 coin),
// fRequireConfirmedChange, fRequireCanonical, nIgnoreInputsBelow
// ("-mininput"). False for an amount that does not parse.
[[nodiscard]] bool ReadSecondSettings();

// Step 5: ctx.strDataDir, and walletFileName from "-wallet", which must be
// a plain file name.
[[nodiscard]] bool CheckWalletFileName(StartupContext& ctx);

// Step 6: takes the exclusive lock on ".lock" in the data directory without
// waiting; false when another process holds it. The lock is built on the
// first call and held until the process ends; a later call in the same
// process succeeds. Another failure of the lock call throws
// boost::interprocess::interprocess_exception.
[[nodiscard]] bool LockDataDirectory(const StartupContext& ctx);

// Step 7: the log trimmed (unless "-shrinkdebugfile" is off, which "-debug"
// makes its default), twenty empty lines, the version, the OpenSSL version,
// the start time (not with "-logtimestamps": every line has one), the
// default and the used data directory.
void WriteLogBanner(const StartupContext& ctx);

// Step 9: opens dbEnv in the data directory; with "-salvagewallet" rebuilds
// the wallet file from the key records salvage finds (a failure returns
// false, logged only); an existing wallet file is verified, and salvaged
// with all its records when it does not verify (a warning; an error when
// that fails).
[[nodiscard]] bool OpenStoredState(StartupContext& ctx);

// The file descriptors kept from peers: the RPC server's connections
// (128), the chain's index and block files, the wallet's database, the log
// and the listening sockets.
constexpr int64_t DESCRIPTOR_RESERVE = 256;

// Step 10: the descriptor limit raised to the hard limit and
// "-maxconnections" capped to what it leaves after DESCRIPTOR_RESERVE
// (logged); the proxy version ("-socks": 4 or 5), the networks of
// "-onlynet", the proxies of "-proxy" and "-tor", the listening and lookup
// flags, the listening sockets ("-bind", else the any-addresses), the own
// addresses of "-externalip", nReserveBalance ("-reservebalance"), the
// checkpoint signing key, the one-shot targets of "-seednode".
[[nodiscard]] bool ConfigureNetwork(StartupContext& ctx);

// Binds one listening socket of step 10, unless the address's network is
// limited (false, nothing shown). A failure is shown, with the socket
// layer's text, when fReportErrors; the caller decides whether it ends the
// start-up.
[[nodiscard]] bool TryBindListenAddress(const CService& addrBind, bool fReportErrors);

// Step 11: dbEnv opened again (at once when it is open).
[[nodiscard]] bool ReopenDatabaseEnvironment(const StartupContext& ctx);

// Step 12: the block index loaded (in a new data directory with the genesis
// block). An index that cannot be opened or loaded is a start-up error that
// says how to have it built again. False also after a termination request
// during the load, and for
// the diagnostic diversions, which print to the log and end the start-up:
// "-loadblockindextest", "-printblockindex" and "-printblocktree",
// "-printblock=<hash prefix>". "-zerotest" only writes its two markers.
[[nodiscard]] bool LoadChainIndex();

// Step 13: mainWallet created and loaded from walletFileName (created when
// missing); the load's failures collected or warned of; the format raised
// ("-upgradewallet", by default on the first run: to the latest format,
// with the program's version as the ceiling); on the first run a default key
// from the key pool with an empty address-book label; the wallet attached
// to the chain.
[[nodiscard]] bool LoadMainWallet(StartupContext& ctx);

// Step 14: rescans the best chain for the wallet's transactions from the
// genesis ("-rescan"), else from the block of the wallet's "bestblock"
// locator, when that lies below the best block. A wallet without a locator
// is given one at the best block first, so that blocks connected later in
// this run and lost to a crash before the wallet stored them are rescanned
// at the next start.
void RescanMainWallet();

// Step 15: with "-loadblock", imports each file that opens, then stops the
// node in order and ends the process with exit code 0 (it does not
// return). Otherwise first indexes again the records of the node's own
// block files that the index lacks (logged, and a status warning), then
// imports "bootstrap.dat" of the data directory when
// there is one and, once the import has read it to its end (a full disk
// stops it early), renames it to "bootstrap.dat.old".
void ImportBlockFiles();

// Step 16: peerAddressTable read from "peers.dat"; a missing or damaged
// file is logged and the table stays as it is (empty). Logs the number of
// addresses loaded.
void LoadPeersFile();

// Step 17: false when the disk space is low (EnsureDiskSpace has shown it
// and asked for the shutdown); adds to the random pool and logs the sizes
// of the block index, the wallet's key pool, transactions and address book.
[[nodiscard]] bool CheckDiskSpaceAndSummarise();

// Step 18: the thread "Quorvella-start" (ThreadStartNode), and with
// fServerEnabled the RPC server.
void StartNodeThreads();

// Step 19: "Done loading"; false with the collected wallet errors when
// there are any; else the wallet's unconfirmed transactions are accepted
// into the memory pool again.
[[nodiscard]] bool FinishStartup(const StartupContext& ctx);

#endif  // QUORVELLA_NODE_STARTUPSTEPS_H
