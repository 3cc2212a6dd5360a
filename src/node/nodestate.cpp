/*
 * Defines the shared globals with the values they hold before the start-up.
 */
#include "node/nodestate.h"

CWallet* mainWallet = nullptr;
std::string walletFileName;
bool fDaemonMode = false;
bool fServerEnabled = false;
uint32_t nAddrLifespan = 0;
