// Status services of the chain that the minter, the network, the GUI and
// the RPC server consult.
#ifndef QUORVELLA_CHAIN_STATUS_H
#define QUORVELLA_CHAIN_STATUS_H

// Whether the node is still catching up with the network. Not followed yet:
// the node always counts as caught up, so every stored block is forced to
// disk.
bool IsInitialSync();

#endif  // QUORVELLA_CHAIN_STATUS_H
