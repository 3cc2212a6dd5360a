// The RPC server's settings: the options its command table consults for
// every command, read once into plain fields. LoadRpcSettingsFromOptions
// fills them; the start-up calls it after the options are set and before
// any thread starts. They are read-only afterwards, so every thread reads
// them without a lock. (The server's credentials, TLS and port are read
// once where it starts, rpc/listener.h.)
#ifndef QUORVELLA_RPC_RPCSETTINGS_H
#define QUORVELLA_RPC_RPCSETTINGS_H

struct CRpcSettings {
    // "-disablesafemode" (default off): commands run even while a warning
    // puts the node in safe mode.
    bool fDisableSafeMode = false;
    // "-enableaccounts" (default off): the accounts commands run (with
    // "-staking" off).
    bool fEnableAccounts = false;
};

// Reads the options above into the settings in use.
void LoadRpcSettingsFromOptions();

// The settings in use.
const CRpcSettings& RpcSettings();

#endif  // QUORVELLA_RPC_RPCSETTINGS_H
