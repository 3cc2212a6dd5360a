// The GUI program's body, which Quorvella-qt's main() runs: it builds the
// application, reads the command line and "Quorvella.conf", installs the
// translations, connects the core's hub to the GUI (qt/corebridge.h), shows
// the usage box or the splash, builds the main window, starts the node
// around the event loop and stops it afterwards.
//
// Exit codes: 0 after a normal run; 1 when the data directory does not
// exist or the configuration file cannot be read, after the usage box
// ("-?", "--help"), when the node does not start, and after an exception
// that escapes (ReportRunawayException).
#ifndef QUORVELLA_QT_GUIENTRY_H
#define QUORVELLA_QT_GUIENTRY_H

#include <exception>

int RunGuiProgram(int argc, char* argv[]);

// For an exception that escapes the main window's life (pex null when it is
// not a std::exception): reports it to the log, standard error and the status
// warning, shows the box "Runaway exception" with its description, and ends
// the process with exit code 1, without teardown or node shutdown.
[[noreturn]] void ReportRunawayException(const std::exception* pex);

#endif  // QUORVELLA_QT_GUIENTRY_H
