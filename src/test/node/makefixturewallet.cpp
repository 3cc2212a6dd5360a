// Writes a test-network wallet file that holds the fixture chain's key
// (test/chain/fixturechain.h), with no transactions, for the end-to-end
// tests: a node started on it with "-rescan" finds the fixture's coins.
//   build/quorvella-fixturewallet <data directory> [file name]
// The file (default "wallet.dat") goes in <data directory>/testnet and must
// not exist yet; no node may run on the directory. Prints the key's public
// key in hex.
#include "common/datadir.h"
#include "common/options.h"
#include "support/uint256.h"
#include "test/chain/fixturechain.h"
#include "wallet/db.h"
#include "wallet/wallet.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <data directory> [file name]\n", argv[0]);
        return 2;
    }
    mapOptions["-datadir"] = argv[1];
    fTestNet = true;
    const std::string strFile = argc == 3 ? argv[2] : "wallet.dat";
    if (DataDirectory(false).empty() || boost::filesystem::exists(DataDirectory(true) / strFile)) {
        std::fprintf(stderr, "%s: no such directory, or it has a wallet already\n", argv[1]);
        return 1;
    }
    if (!dbEnv.Open(DataDirectory(true))) {
        std::fprintf(stderr, "the database environment does not open\n");
        return 1;
    }
    bool fOk;
    {
        CWallet wallet(strFile);
        bool fFirstRun = false;
        fOk = wallet.LoadFromFile(fFirstRun) == WALLET_LOAD_OK;
        LOCK(wallet.cs_wallet);
        // Older than the chain: a rescan reads it from the genesis on.
        wallet.mapKeyMeta[FixtureKey().GetPubKey().ComputeKeyId()] = CKeyMetaRecord(1);
        fOk = fOk && wallet.AddKey(FixtureKey());
    }
    fShuttingDown = true;
    dbEnv.Flush(true);
    if (!fOk) {
        std::fprintf(stderr, "the wallet was not written\n");
        return 1;
    }
    std::printf("%s\n", BytesToHex(FixtureKey().GetPubKey().Raw()).c_str());
    return 0;
}
