// What the start-up creates and sets for the layers above node/ (the RPC
// server, the GUI) and for the node's own modules: the node's one wallet and
// the settings from options that no lower layer owns.
#ifndef QUORVELLA_NODE_NODESTATE_H
#define QUORVELLA_NODE_NODESTATE_H

#include <cstdint>
#include <string>

class CWallet;

// The node's one wallet: created and attached to the chain by the start-up,
// detached, deleted and set to null by the shutdown.
extern CWallet* mainWallet;
// "-wallet" (default "wallet.dat"): the wallet file's plain name inside the
// network-specific data directory; empty until the start-up.
extern std::string walletFileName;
// The front end runs without a GUI and says so on standard output as the
// start-up begins ("Quorvella server starting"). False at load; a headless
// entry sets it before the start-up.
extern bool fDaemonMode;
// "-server": the start-up starts the RPC server.
extern bool fServerEnabled;
// "-addrlifespan" (days, default 7): a "getaddr" is answered only with
// addresses seen within it. 0 until the start-up.
extern uint32_t nAddrLifespan;

#endif  // QUORVELLA_NODE_NODESTATE_H
