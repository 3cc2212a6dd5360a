// The start-up's steps around the network and its end: the network
// configuration (10), block imports (15), the peers file (16), the disk
// space and the state summary (17), the network and RPC threads (18), and
// the end of the start-up (19).
#include "node/startupsteps.h"

#include "chain/diskspace.h"
#include "chain/main.h"
#include "chain/startup.h"
#include "chain/synccheckpoint.h"
#include "common/datadir.h"
#include "common/options.h"
#include "common/uisignals.h"
#include "crypto/random.h"
#include "net/netaddress.h"
#include "net/localaddress.h"
#include "net/netresolve.h"
#include "net/netsettings.h"
#include "net/netthreads.h"
#include "net/outbound.h"
#include "net/peeraddresstable.h"
#include "net/peersfile.h"
#include "net/proxy.h"
#include "net/sockethandler.h"
#include "net/threadcounts.h"
#include "node/rpcseam.h"
#include "node/shutdownsequence.h"
#include "node/nodestate.h"
#include "node/nodethreads.h"
#include "node/startupsequence.h"
#include "primitives/amount.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/util.h"
#include "wallet/wallet.h"

#include <boost/filesystem/operations.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

bool TryBindListenAddress(const CService& addrBind, bool fReportErrors)
{
    if (IsAddressNetworkLimited(addrBind))
        return false;
    std::string strError;
    const bool fBound = BindListeningSocket(addrBind, strError);
    if (!fBound && fReportErrors)
        ReportStartupError(strError);
    return fBound;
}

namespace {

// "-onlynet": every network no value names is limited.
bool LimitNetworks()
{
    if (!mapOptions.count("-onlynet"))
        return true;
    std::set<NetworkClass> setNamed;
    for (const std::string& strName : mapMultiOptions["-onlynet"]) {
        const NetworkClass net = NetworkFromName(strName);
        if (net == NET_UNROUTABLE)
            return ReportStartupError(
                FormatText(LocalizeText("Unknown network specified in -onlynet: '%s'"), strName.c_str()));
        setNamed.insert(net);
    }
    for (int n = 0; n < NET_MAX; n++)
        if (!setNamed.count(NetworkClass(n)))
            SetNetworkLimited(NetworkClass(n), true);
    return true;
}

// "-proxy" for IPv4, for IPv6 and host names with SOCKS 5; then the onion
// proxy: "-tor", else the same proxy, unless "-tor" is "0".
bool SetProxies(int nSocksVersion)
{
    CService addrProxy;
    bool fProxy = false;
    if (mapOptions.count("-proxy")) {
        const std::string strProxy = OptionString("-proxy", "");
        addrProxy = CService(strProxy, 9050, false);
        if (!addrProxy.IsValid())
            return ReportStartupError(FormatText(LocalizeText("Invalid -proxy address: '%s'"), strProxy.c_str()));
        SetProxyForAllNetworks(addrProxy, nSocksVersion);
        fProxy = true;
    }
    const bool fTor = mapOptions.count("-tor") != 0;
    const std::string strTor = OptionString("-tor", "");
    if ((fTor && strTor == "0") || (!fProxy && !fTor))
        return true;
    const CService addrOnion = fTor ? CService(strTor, 9050, false) : addrProxy;
    if (!addrOnion.IsValid())
        return ReportStartupError(FormatText(LocalizeText("Invalid -tor address: '%s'"), strTor.c_str()));
    (void)SetNetworkProxy(NET_TOR, addrOnion, 5);  // a valid address, as checked above
    SetNetworkReachable(NET_TOR, true);
    return true;
}

// "-bind", else the IPv6 and the IPv4 any-address; a failure to bind the
// IPv4 one is shown only when the IPv6 one did not bind.
bool BindListeningSockets()
{
    bool fBound = false;
    if (mapOptions.count("-bind")) {
        for (const std::string& strBind : mapMultiOptions["-bind"]) {
            CService addrBind;
            if (!ResolveService(strBind, addrBind, GetP2PListenPort(), false))
                return ReportStartupError(
                    FormatText(LocalizeText("Cannot resolve -bind address: '%s'"), strBind.c_str()));
            fBound |= TryBindListenAddress(addrBind, true);
        }
    } else {
        if (!IsNetworkLimited(NET_IPV6))
            fBound = TryBindListenAddress(CService(in6addr_any, GetP2PListenPort()), false);
        if (!IsNetworkLimited(NET_IPV4)) {
            struct in_addr inaddrAny;
            inaddrAny.s_addr = INADDR_ANY;
            fBound |= TryBindListenAddress(CService(inaddrAny, GetP2PListenPort()), !fBound);
        }
    }
    if (!fBound)
        return ReportStartupError(LocalizeText("Failed to listen on any port. Use -listen=0 if you want this."));
    return true;
}

// Raises the descriptor limit as far as the hard limit allows and caps
// "-maxconnections" to what it leaves after DESCRIPTOR_RESERVE, so that
// peers can never take the descriptors of the databases, the log and the
// RPC server.
void CapConnectionsToDescriptors()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const int64_t nWanted = OptionInt64("-maxconnections", 125);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= static_cast<rlim_t>(INT64_MAX))
        return;
    const int64_t nLeft = std::max<int64_t>(0, static_cast<int64_t>(limit.rlim_cur) - DESCRIPTOR_RESERVE);
    if (nWanted > nLeft) {
        mapOptions["-maxconnections"] = NumberText(nLeft);
        LoadNetSettingsFromOptions();
        WriteLog("Using at most %lld connections: the file descriptor limit %llu leaves no more\n",
                 static_cast<long long>(nLeft), static_cast<unsigned long long>(limit.rlim_cur));
    }
}

}  // namespace

bool ConfigureNetwork(StartupContext& ctx)
{
    CapConnectionsToDescriptors();
    const int nSocksVersion = static_cast<int>(OptionInt64("-socks", 5));
    if (nSocksVersion != 4 && nSocksVersion != 5)
        return ReportStartupError(
            FormatText(LocalizeText("Unknown -socks proxy version requested: %i"), nSocksVersion));
    if (!LimitNetworks() || !SetProxies(nSocksVersion))
        return false;

    listeningDisabled = !OptionBool("-listen", true);
    discoveryEnabled = OptionBool("-discover", true);
    fAllowNameLookup = OptionBool("-dns", true);
    upnpEnabled = OptionBool("-upnp", true);
    if (!listeningDisabled && !BindListeningSockets())
        return false;

    if (mapOptions.count("-externalip")) {
        for (const std::string& strAddress : mapMultiOptions["-externalip"]) {
            const CService addrLocal(strAddress, GetP2PListenPort(), fAllowNameLookup);
            if (!addrLocal.IsValid())
                return ReportStartupError(
                    FormatText(LocalizeText("Cannot resolve -externalip address: '%s'"), strAddress.c_str()));
            (void)AddLocal(addrLocal, SCORE_MANUAL);  // an unroutable address is not announced
        }
    }
    if (mapOptions.count("-reservebalance")) {
        int64_t nReserve = 0;
        if (!TextToAmount(OptionString("-reservebalance", ""), nReserve))
            return ReportStartupError(LocalizeText("Invalid amount for -reservebalance=<amount>"));
        nReserveBalance = nReserve;
    }
    if (ctx.fCheckpointKeyGiven && !Checkpoints::InstallCheckpointSigningKey(ctx.strCheckpointKey))
        ReportStartupError(LocalizeText("Unable to sign checkpoint, wrong checkpointkey?\n"));
    ctx.strCheckpointKey = LockedString();
    for (const std::string& strTarget : mapMultiOptions["-seednode"])
        AddOneShotAddress(strTarget);
    return true;
}

void ImportBlockFiles()
{
    if (mapOptions.count("-loadblock")) {
        uiSignals.StartupMessage(LocalizeText("Importing blockchain data file."));
        for (const std::string& strFile : mapMultiOptions["-loadblock"])
            if (FILE* file = fopen(strFile.c_str(), "rb"))
                LoadExternalBlockFile(file);
        // The import is all this run does.
        StopNodeInOrder();
        exit(0);
    }
    // A damaged or removed index, or one that lost its last commits, is
    // filled again from the node's own block files before any peer is asked.
    if (ReindexUnknownBlockFileRecords() > 0) {
        const std::string strWarning =
            LocalizeText("Warning: the block index held fewer blocks than the block files; they were indexed again.");
        WriteLog("%s\n", strWarning.c_str());
        strStatusWarning.Set(strWarning);
    }
    const boost::filesystem::path pathBootstrap = DataDirectory(true) / "bootstrap.dat";
    if (boost::filesystem::exists(pathBootstrap)) {
        uiSignals.StartupMessage(LocalizeText("Importing bootstrap blockchain data file."));
        if (FILE* file = fopen(pathBootstrap.string().c_str(), "rb")) {
            // An import cut short (a full disk asks for the shutdown) keeps
            // the file's name, so the next start imports it again.
            bool fReadToEnd = false;
            (void)LoadExternalBlockFile(file, &fReadToEnd);
            if (fReadToEnd)
                ReplaceFile(pathBootstrap, DataDirectory(true) / "bootstrap.dat.old");
            else
                WriteLog("The import of bootstrap.dat stopped before its end; it is kept for the next start\n");
        }
    }
}

void LoadPeersFile()
{
    ReportStartupProgress("Loading addresses...");
    const int64_t nStart = CurrentTimeMillis();
    CAddrman addrman;
    if (!addrman.Read(peerAddressTable))
        WriteLog("Invalid or missing peers.dat; recreating\n");
    WriteLog("Loaded %i addresses from peers.dat  %lldms\n", peerAddressTable.Size(),
             static_cast<long long>(CurrentTimeMillis() - nStart));
}

bool CheckDiskSpaceAndSummarise()
{
    if (!EnsureDiskSpace(0))
        return false;
    RandAddSeed();
    LOCK2(cs_main, mainWallet->cs_wallet);
    WriteLog("mapBlockIndex.size() = %zu\n", mapBlockIndex.size());
    WriteLog("nBestHeight = %d\n", nBestHeight);
    WriteLog("setKeyPool.size() = %zu\n", mainWallet->setKeyPool.size());
    WriteLog("mapWallet.size() = %zu\n", mainWallet->mapWallet.size());
    WriteLog("mapAddressBook.size() = %zu\n", mainWallet->mapAddressBook.size());
    return true;
}

void StartNodeThreads()
{
    // Counted until it has started the node's threads, each counted itself.
    if (!StartCountedThread(ThreadStartNode, nullptr))
        ReportStartupError(LocalizeText("Error: could not start node"));
    if (fServerEnabled)
        StartRpcServer();
}

bool FinishStartup(const StartupContext& ctx)
{
    ReportStartupProgress("Done loading");
    if (!ctx.strErrors.empty())
        return ReportStartupError(ctx.strErrors);
    mainWallet->ReacceptWalletTransactions();
    return true;
}
