// The message handling's settings: the options it consults for every
// message, read once into plain fields. LoadNodeSettingsFromOptions fills
// them; the start-up calls it after the options are set and before any
// thread starts. They are read-only afterwards, so every thread reads them
// without a lock. (The drop of test messages is the network's,
// net/netsettings.h.)
#ifndef QUORVELLA_NODE_NODESETTINGS_H
#define QUORVELLA_NODE_NODESETTINGS_H

struct CNodeSettings {
    // "-synctime" (default on): each accepted "version" gives the network
    // clock a sample of the peer's time.
    bool fSyncTime = true;
    // "-allowreceivebyip" (default off): a "checkorder" is answered with a
    // key instead of being refused.
    bool fAllowReceiveByIp = false;
    // "-staking" (default on): the stake minter runs, as the RPC commands
    // report and the accounts commands require off.
    bool fStaking = true;
};

// Reads the options above into the settings in use.
void LoadNodeSettingsFromOptions();

// The settings in use.
const CNodeSettings& NodeSettings();

#endif  // QUORVELLA_NODE_NODESETTINGS_H
