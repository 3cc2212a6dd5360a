// The start-up's steps that open the stored state: the database
// environment and the wallet file's check (9), the environment again (11),
// the block index and its diagnostic diversions (12), the wallet (13) and
// its rescan (14).
#include "node/startupsteps.h"

#include "chain/blockindex.h"
#include "chain/blocktree.h"
#include "chain/main.h"
#include "chain/nodestatusfeed.h"
#include "chain/startup.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "crypto/random.h"
#include "node/nodestate.h"
#include "node/startupsequence.h"
#include "primitives/block.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/serialize.h"
#include "wallet/attachedwallets.h"
#include "wallet/db.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletrecover.h"

#include <boost/filesystem/operations.hpp>

namespace {

// Returns false in every case, so the two steps that open the environment can hand its result
// straight back.
bool ReportEnvironmentError(const StartupContext& ctx)
{
    return ReportStartupError(FormatText(LocalizeText("Error initializing database environment %s! To recover, "
                                                      "BACKUP THAT DIRECTORY, then remove everything from it "
                                                      "except for wallet.dat."),
                                         ctx.strDataDir.c_str()));
}

// A failed salvage leaves the wallet file as it was; it says so, and where
// the records it could read are.
bool ReportSalvageFailure(const StartupContext& ctx)
{
    std::string strError = LocalizeText("wallet.dat corrupt, salvage failed") +
                           FormatText(LocalizeText(": %s in %s is left as it was"), walletFileName.c_str(),
                                      ctx.strDataDir.c_str());
    const std::string strSalvaged = SalvagedFileName(walletFileName);
    // With an error code passed in, exists() does not throw. A directory that cannot be examined
    // counts as "not there", and the message merely lacks its last part.
    boost::system::error_code ec;
    if (boost::filesystem::exists(DataDirectory(true) / strSalvaged, ec))
        strError += FormatText(LocalizeText("; the records the salvage could read are in %s"), strSalvaged.c_str());
    return ReportStartupError(strError);
}

// Adds one line to the context's error text without ending the step, so several wallet problems
// can be gathered. RunStartupSteps empties the text before the first step that may add to it and
// later hands the context to FinishStartup.
void CollectError(StartupContext& ctx, const char* pszError)
{
    ctx.strErrors += LocalizeText(pszError) + "\n";
}

// The cast gives the type that %lld expects; int64_t is a plain long on 64-bit Linux.
long long MillisSince(int64_t nStart)
{
    return static_cast<long long>(CurrentTimeMillis() - nStart);
}

}  // namespace

bool OpenStoredState(StartupContext& ctx)
{
    uiSignals.StartupMessage(LocalizeText("Verifying database integrity..."));
    if (!dbEnv.Open(DataDirectory(true)))
        return ReportEnvironmentError(ctx);
    // Set as soon as the environment is open and before any later return, so that a failed salvage
    // below still leads RunStartupSequence to the orderly stop. A failed Open leaves it false, and
    // no stop is made.
    ctx.fStoredStateOpen = true;

    // A salvage the user asked for comes before the check, so VerifyFile looks at the file that
    // the salvage left.
    if (OptionBool("-salvagewallet", false) && !CWalletDB::Recover(dbEnv, walletFileName, true))
        return ReportSalvageFailure(ctx);
    // Without a wallet file there is nothing to verify, and the step succeeds; LoadMainWallet
    // deals with the new wallet.
    if (boost::filesystem::exists(DataDirectory(true) / walletFileName)) {
        CDBEnv::RecoverFunction fnRecoverAll = CWalletDB::Recover;
        CDBEnv::VerifyResult result = dbEnv.VerifyFile(walletFileName, fnRecoverAll);
        // A salvaged file only warns and the start-up goes on; a failed salvage ends it. Other
        // results pass without a message.
        if (result == CDBEnv::Salvaged)
            ReportStartupWarning(FormatText(
                LocalizeText("Warning: wallet.dat corrupt, data salvaged! Original wallet.dat saved as "
                             "wallet.{timestamp}.bak in %s; if your balance or transactions are incorrect you "
                             "should restore from a backup."),
                ctx.strDataDir.c_str()));
        if (result == CDBEnv::SalvageFailed)
            return ReportSalvageFailure(ctx);
    }
    return true;
}

// Called after ConfigureNetwork, once OpenStoredState has succeeded. A failure here finds
// fStoredStateOpen already set, so the orderly stop follows.
bool ReopenDatabaseEnvironment(const StartupContext& ctx)
{
    return dbEnv.Open(DataDirectory(true)) || ReportEnvironmentError(ctx);
}

// False does not always mean an error: the printing options and a requested shutdown also end the
// start-up this way, without an error box. RunStartupSequence treats them all alike and stops the
// node in order.
bool LoadChainIndex()
{
    if (OptionBool("-loadblockindextest", false)) {
        // Taken before the database object is made, so that object is destroyed first, while the
        // lock is still held.
        LOCK(cs_main);
        CTxDB txdb("r");
        txdb.LoadBlockIndex();
        PrintBlockIndexTree();
        return false;
    }

    ReportStartupProgress("Loading block index...");
    const int64_t nStart = CurrentTimeMillis();
    // What to do when the index cannot be read: the node fills a new one
    // from its block files at its next start.
    const std::string strRemedy = FormatText(
        LocalizeText("Move the folder %s away (or remove it): at the next start the index is built again from "
                     "the block files, and what they lack is fetched from peers."),
        (DataDirectory(true) / "txleveldb").string().c_str());
    try {
        LOCK(cs_main);
        if (!LoadBlockIndex(true))
            return ReportStartupError(LocalizeText("Error loading the block index.") + "\n" + strRemedy);
    } catch (const std::exception& e) {
        // Unwinding has already released cs_main when this handler runs. What does not derive from
        // std::exception is not caught here and goes on to RunStartupSequence.
        WriteLog("LoadChainIndex() : %s\n", e.what());
        return ReportStartupError(
            FormatText(LocalizeText("Error opening the block index: %s"), e.what()) + "\n" + strRemedy);
    }
    // A shutdown can be asked for while the index loads; it is noticed here, before the wallet is
    // opened.
    if (fShutdownAsked) {
        WriteLog("Shutdown requested. Exiting.\n");
        return false;
    }
    WriteLog(" block index %15lldms\n", MillisSince(nStart));
    // The status the GUI polls follows the node from here on.
    InstallNodeStatusFeeds();

    if (OptionBool("-printblockindex", false) || OptionBool("-printblocktree", false)) {
        LOCK(cs_main);
        PrintBlockIndexTree();
        return false;
    }
    if (mapOptions.count("-printblock")) {
        // Every block whose hash begins with the text.
        const std::string strPrefix = OptionString("-printblock", "");
        int nFound = 0;
        // Held over the whole walk, since both the map and the entries it points to are used.
        LOCK(cs_main);
        for (const auto& item : mapBlockIndex) {
            // Compares only as many characters as the given text has: "000a" matches a hash that
            // starts with 000a and passes over one that starts with 00a. A text longer than the
            // hash matches nothing.
            if (item.first.ToHex().compare(0, strPrefix.size(), strPrefix) != 0)
                continue;
            CBlock block;
            (void)ReadFromDisk(block, item.second, true);  // printed whatever the read gives
            block.BuildMerkleTree();
            block.print();
            WriteLog("\n");
            nFound++;
        }
        if (nFound == 0)
            WriteLog("No blocks matching %s were found\n", strPrefix.c_str());
        return false;
    }
    if (OptionBool("-zerotest", false)) {
        WriteLog("\n=== RuveDize tests start ===\n");
        WriteLog("=== RuveDize tests end ===\n\n");
    }
    return true;
}

bool LoadMainWallet(StartupContext& ctx)
{
    ReportStartupProgress("Loading wallet...");
    const int64_t nStart = CurrentTimeMillis();
    // Starts as true and is passed to LoadFromFile; its value after the load decides the default
    // of -upgradewallet and whether a first key is set up below.
    ctx.fFirstRun = true;
    mainWallet = new CWallet(walletFileName);
    // The outcomes fall into three groups. A noncritical error warns and goes on; a corrupt file,
    // one that is too new or an unknown result adds to the error text and goes on; a needed
    // rewrite returns at once.
    switch (mainWallet->LoadFromFile(ctx.fFirstRun)) {
    case WALLET_LOAD_OK:
        break;
    case WALLET_LOAD_CORRUPT:
        CollectError(ctx, "Error loading wallet.dat: Wallet corrupted");
        break;
    case WALLET_LOAD_NONCRITICAL_ERROR:
        ReportStartupWarning(LocalizeText("Warning: error reading wallet.dat! All keys read correctly, but "
                                          "transaction data or address book entries might be missing or "
                                          "incorrect."));
        break;
    case WALLET_LOAD_TOO_NEW:
        CollectError(ctx, "Error loading wallet.dat: Wallet requires newer version of Quorvella");
        break;
    // Ends the start-up before the wallet is upgraded or attached, because the rewrite is
    // completed by the next start.
    case WALLET_LOAD_NEED_REWRITE:
        CollectError(ctx, "Wallet needed to be rewritten: restart Quorvella to complete");
        WriteLog("%s", ctx.strErrors.c_str());
        return ReportStartupError(ctx.strErrors);
    default:
        CollectError(ctx, "Error loading wallet.dat");
        break;
    }

    // On a first run the default is true, so a new wallet takes this branch without the option.
    if (OptionBool("-upgradewallet", ctx.fFirstRun)) {
        int nCeiling = static_cast<int>(static_cast<uint32_t>(OptionInt64("-upgradewallet", 0)));
        // Zero stands for "no limit named": the file version is raised to the latest format and
        // CLIENT_NUMBER becomes the ceiling. With -upgradewallet=60000 the file version is not
        // raised here, and only the ceiling is set, to 60000.
        if (nCeiling == 0) {
            WriteLog("Performing wallet upgrade to %i\n", int(WALLET_FORMAT_LATEST));
            nCeiling = CLIENT_NUMBER;
            mainWallet->RaiseFileVersion(WALLET_FORMAT_LATEST, nullptr, false);
        } else {
            WriteLog("Allowing wallet upgrade up to %i\n", nCeiling);
        }
        if (nCeiling < mainWallet->nFormatLevel)
            CollectError(ctx, "Cannot downgrade wallet");
        mainWallet->SetVersionCeiling(nCeiling);
    }

    if (ctx.fFirstRun) {
        RandAddSeed();
        // One lock covers taking the key, storing it as the default and labelling its address, so
        // another thread that takes cs_wallet cannot come in between.
        LOCK(mainWallet->cs_wallet);
        CPublicKey pubKeyDefault;
        if (!mainWallet->TakeKeyFromPool(pubKeyDefault, false))
            CollectError(ctx, "Cannot initialize keypool");
        // A default key that was not stored has no address to label.
        if (!mainWallet->StoreDefaultKey(pubKeyDefault) ||
            !mainWallet->SetAddressLabel(mainWallet->vchDefaultPubKey.ComputeKeyId(), ""))
            CollectError(ctx, "Cannot write default address");
    }

    // Passed as an argument and not as the format, so a percent sign in a translated text is
    // printed as it is. Without errors the text is empty.
    WriteLog("%s", ctx.strErrors.c_str());
    WriteLog(" wallet      %15lldms\n", MillisSince(nStart));
    // Comes after the upgrade and the first key, so the wallet is attached with both in place.
    AttachWallet(mainWallet);
    return true;
}

// Scans the blocks that the chain has beyond the wallet's recorded position. It needs the block
// index and mainWallet loaded, and holds cs_main throughout so that the best block stays the same
// from the comparison to the end of the scan.
void RescanMainWallet()
{
    LOCK(cs_main);
    // Starting at the best block means "nothing to scan", which remains the answer for a wallet
    // without a locator unless -rescan is given.
    const CBlockIndexEntry* pindexStart = pBestEntry;
    bool fHasLocator;
    {
        // The inner block closes this database handle before the wallet writes its locator or
        // rescans.
        CWalletDB walletdb(walletFileName);
        CChainLocator locator;
        fHasLocator = walletdb.ReadBestBlock(locator);
        if (fHasLocator)
            pindexStart = locator.FindBestChainEntry();
    }
    // A wallet that never recorded how far it has seen the chain starts
    // recording here, so that a crash later in this run (the chain's index
    // is committed before the wallet) is caught up from this point.
    if (!fHasLocator && pBestEntry)
        mainWallet->StoreBestBlockLocator(CChainLocator(pBestEntry));
    // Overrides the recorded position. It comes after the locator is stored, so a forced rescan
    // does not alter what was recorded above.
    if (OptionBool("-rescan", false))
        pindexStart = pGenesisEntry;
    // The null tests stand before the heights are read. With the best block at 1000 and the wallet
    // at 990 the scan covers 10 blocks; from a first block at height 0 it would be 1000. Equal
    // heights, or a wallet position above the best block, return here.
    if (pindexStart == pBestEntry || !pindexStart || !pBestEntry || pBestEntry->nHeight <= pindexStart->nHeight)
        return;
    uiSignals.StartupMessage(LocalizeText("Rescanning..."));
    WriteLog("Rescanning last %i blocks (from block %i)...\n", pBestEntry->nHeight - pindexStart->nHeight,
             pindexStart->nHeight);
    const int64_t nStart = CurrentTimeMillis();
    mainWallet->RescanChain(pindexStart, true);
    WriteLog(" rescan      %15lldms\n", MillisSince(nStart));
}
