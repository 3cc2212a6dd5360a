/*
 * Splits a command line into words in one pass, a byte at a time; the state says how the next byte
 * is read, and the state left at the end decides whether the line was complete.
 */
#include "rpc/consoletokens.h"

namespace {

enum ConsoleParseState {
    SkippingSpace,
    InArgument,
    InSingleQuotes,
    InDoubleQuotes,
    AfterBackslash,
    AfterBackslashInDoubleQuotes,
};

bool IsSeparator(char ch)
{
    return ch == ' ' || ch == '\n' || ch == '\t';
}

}  // namespace

bool SplitConsoleCommand(std::vector<std::string>& vArgs, const std::string& strCommand)
{
    ConsoleParseState state = SkippingSpace;
    std::string strArg;
    for (const char ch : strCommand) {
        switch (state) {
        case SkippingSpace:
        case InArgument:
            if (ch == '"') {
                state = InDoubleQuotes;
            } else if (ch == '\'') {
                state = InSingleQuotes;
            } else if (ch == '\\') {
                state = AfterBackslash;
            } else if (IsSeparator(ch)) {
                // The state, not the text, tells whether a word is pending, so a '' b gives three
                // words, the second one empty.
                if (state == InArgument) {
                    vArgs.push_back(strArg);
                    strArg.clear();
                }
                state = SkippingSpace;
            } else {
                strArg += ch;
                state = InArgument;
            }
            break;
        case InSingleQuotes:
            // Closing a quote leads to InArgument, so a'b c'd goes on as the single word ab cd.
            if (ch == '\'')
                state = InArgument;
            else
                strArg += ch;
            break;
        case InDoubleQuotes:
            if (ch == '"')
                state = InArgument;
            else if (ch == '\\')
                state = AfterBackslashInDoubleQuotes;
            else
                strArg += ch;
            break;
        case AfterBackslash:
            strArg += ch;
            state = InArgument;
            break;
        case AfterBackslashInDoubleQuotes:
            // Between double quotes, a backslash and an n give both bytes, a backslash and a
            // double quote only the quote.
            if (ch != '"' && ch != '\\')
                strArg += '\\';
            strArg += ch;
            state = InDoubleQuotes;
            break;
        }
    }
    switch (state) {
    case SkippingSpace:
        return true;
    case InArgument:
        vArgs.push_back(strArg);
        return true;
    // A quote is still open, or a backslash has nothing after it.
    default:
        return false;
    }
}
