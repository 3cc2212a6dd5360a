/*
 * Builds two constant parameter tables, the second as a copy of the first with its differing
 * fields overwritten, and hands out one of them. NetParams() picks on each call: a table set
 * through SetNetParamsOverride() comes first, then fTestNet decides. A reference taken before
 * start-up sets the flag therefore stays on the main network's table.
 */
#include "common/netparams.h"

#include "common/datadir.h"

#include <atomic>
#include <string>

const uint256 hashGenesisBlock{std::string(GENESIS_HASH_HEX)};
const uint256 hashGenesisBlockTestNet{std::string(GENESIS_HASH_TESTNET_HEX)};

namespace
{

// Built on first use, from the hex texts rather than hashGenesisBlock, so
// that a static initialiser elsewhere may already ask for them.
CNetworkParams MakeMainNetParams()
{
    CNetworkParams params;
    params.fTestNet = false;
    params.hashGenesisBlock = uint256(std::string(GENESIS_HASH_HEX));
    params.nGenesisBits = 0x1e0fffff;  // ~0 >> 20
    params.nGenesisNonce = 3020143;
    // Twenty zero bits at the top, thus 2^236 - 1. The target of nGenesisBits, 0x0fffff << 216,
    // lies just below it.
    params.bnWorkLimit = CBigNum(~uint256() >> 20);
    params.nMinStakeAge = 28800;
    params.mapHardCheckpoints = {{0, params.hashGenesisBlock}};
    params.mapModifierCheckpoints = {{0, 0xfd11f4e7}};
    params.fEnforceSyncCheckpoints = true;
    params.PUBKEY_ADDRESS = 115;
    params.SCRIPT_ADDRESS = 28;
    params.SECRET_KEY = 128 + 115;
    params.fRequireStandard = true;
    params.nDefaultPort = 3530;
    params.nDefaultRpcPort = 3531;
    params.fIrcByDefault = false;
    params.pszIrcChannel = "#Quorvella00";
    params.fUseSeeds = true;
    return params;
}

// The main network's values but these.
CNetworkParams MakeTestNetParams()
{
    CNetworkParams params = MakeMainNetParams();
    params.fTestNet = true;
    params.hashGenesisBlock = uint256(std::string(GENESIS_HASH_TESTNET_HEX));
    params.nGenesisBits = 0x1f00ffff;  // ~0 >> 16
    params.nGenesisNonce = 56474;
    params.bnWorkLimit = CBigNum(~uint256() >> 16);
    params.nMinStakeAge = 1200;
    // The copied map still holds the main network's genesis at height 0, so it is rebuilt, after
    // hashGenesisBlock has its new value.
    params.mapHardCheckpoints = {{0, params.hashGenesisBlock}};
    params.mapModifierCheckpoints = {{0, 0xfd11f4e7}};
    params.fEnforceSyncCheckpoints = false;
    params.PUBKEY_ADDRESS = 111;
    params.SCRIPT_ADDRESS = 196;
    params.SECRET_KEY = 128 + 111;
    params.fRequireStandard = false;
    params.nDefaultPort = 1995;
    params.nDefaultRpcPort = 1996;
    params.fIrcByDefault = true;
    params.pszIrcChannel = "#VantimerTEST";
    params.fUseSeeds = false;
    return params;
}

// Borrowed, not owned: the table must outlive its use here and any reference NetParams() gave out.
std::atomic<const CNetworkParams*> pOverride{nullptr};

}  // namespace

const CNetworkParams& MainNetParams()
{
    static const CNetworkParams params = MakeMainNetParams();
    return params;
}

const CNetworkParams& TestNetParams()
{
    static const CNetworkParams params = MakeTestNetParams();
    return params;
}

const CNetworkParams& NetParams()
{
    // Loaded once, so the pointer tested is the one dereferenced even if another thread resets it
    // in between.
    if (const CNetworkParams* pparams = pOverride.load())
        return *pparams;
    return fTestNet ? TestNetParams() : MainNetParams();
}

void SetNetParamsOverride(const CNetworkParams* pparams)
{
    pOverride.store(pparams);
}

const uint256& GenesisHash()
{
    return NetParams().hashGenesisBlock;
}
