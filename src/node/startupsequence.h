// The node's start-up: RunStartupSequence brings the whole node up from its
// options in one fixed order (settings, checks, the data-directory lock, the
// log, the stored state, the network configuration, the block index, the
// wallet, block imports, the peers file, the background threads), and the
// settings it writes (node/nodestate.h).
//
// A front end parses the command line and the configuration file, connects
// its answers to uiSignals (the GUI's bridges or the console hooks of
// node/consolehooks.h), then calls RunStartupSequence once. Progress goes to
// uiSignals.StartupMessage, errors and warnings to uiSignals.ShowMessage.
// The steps are node/startupsteps.h.
#ifndef QUORVELLA_NODE_STARTUPSEQUENCE_H
#define QUORVELLA_NODE_STARTUPSEQUENCE_H

#include <string>

// True when the node runs. False after an error that was shown (through
// ReportStartupError, or by the service that failed), and after a
// diagnostic diversion that ends the start-up ("-printblock" and the
// like); the front end then ends with exit code 1, without the shutdown
// sequence: a failure once the stored state is open has already stopped
// what was started and closed the databases. "-loadblock" ends the process
// from inside, with exit code 0, after the same orderly stop. Exceptions of
// the services called pass through, after that orderly stop too. Runs once
// per process.
[[nodiscard]] bool RunStartupSequence();

// Shows the message (translated and filled by the caller) as an error box
// with the caption "Quorvella"; returns false, so that a failing step can
// return its result.
bool ReportStartupError(const std::string& strMessage);

#endif  // QUORVELLA_NODE_STARTUPSEQUENCE_H
