// The warning text of the status bar and of the RPC server.
#ifndef QUORVELLA_CHAIN_WARNINGS_H
#define QUORVELLA_CHAIN_WARNINGS_H

#include <string>

// The warning for "statusbar" (the most urgent of the node's own warning,
// priority 1000, a rejected sync checkpoint, 3000, and the alerts that apply
// to this node, at their own priority) or for "rpc" ("test" under
// "-testsafemode", the rejected checkpoint, or the text of an alert above
// priority 1000). Any other argument stops the process.
std::string GetWarnings(const std::string& strFor);

#endif  // QUORVELLA_CHAIN_WARNINGS_H
