// The words of a typed command line, as a shell would split them for a
// simple command: blanks (space, line feed, tab) separate words; single
// quotes keep everything up to the next single quote as it stands; double
// quotes do the same except that a backslash before a double quote or a
// backslash stands for that character alone (before any other byte the
// backslash stays); outside quotes a backslash takes the next byte as it is.
// Quoted and unquoted pieces that touch form one word, so "" alone is an
// empty word. A carriage return is an ordinary byte.
#ifndef QUORVELLA_RPC_CONSOLETOKENS_H
#define QUORVELLA_RPC_CONSOLETOKENS_H

#include <string>
#include <vector>

// Appends the words of the line to vArgs. False for an unclosed quote or a
// trailing backslash outside quotes; the words appended before the fault
// stay in vArgs and the caller discards them.
[[nodiscard]] bool SplitConsoleCommand(std::vector<std::string>& vArgs, const std::string& strCommand);

#endif  // QUORVELLA_RPC_CONSOLETOKENS_H
