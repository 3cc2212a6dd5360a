// One line of the GUI's RPC console, run in process through the command
// table exactly as the server runs a parsed request (its locks, safe mode
// and error objects), and its answer as the console shows it.
#ifndef QUORVELLA_RPC_CONSOLECOMMAND_H
#define QUORVELLA_RPC_CONSOLECOMMAND_H

#include <string>

enum class ConsoleOutcome {
    NoReply,  // the line held no words: nothing to show
    Reply,    // the command's result
    Error,    // a parse error, an error object or a failed conversion
};

// Splits the line (SplitConsoleCommand), converts the parameters
// (ConvertRpcParams) and executes the command on rpcMethodTable. The reply:
// empty for null, a string without its quotes, anything else as pretty JSON.
// An error: "Parse error: unbalanced ' or \"" for a line that does not
// split; an error object's message and " (code <n>)", or the whole object
// as compact JSON when it lacks an integer "code" or a string "message";
// "Error: " and the text of a standard exception.
ConsoleOutcome RunConsoleCommand(const std::string& strLine, std::string& strReply);

#endif  // QUORVELLA_RPC_CONSOLECOMMAND_H
