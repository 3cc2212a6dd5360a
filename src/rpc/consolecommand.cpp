/*
 * Turns one console line into a reply text and an outcome: the line is split into words, the first
 * names the method, the rest are converted and passed to the command table, and errors thrown on
 * the way become text instead of leaving the function.
 */
#include "rpc/consolecommand.h"

#include "rpc/commandtable.h"
#include "rpc/consoletokens.h"
#include "rpc/json.h"
#include "rpc/paramconvert.h"

#include <exception>
#include <vector>

namespace {

// An integer code of -32601 with the message "Method not found" gives "Method not found (code
// -32601)".
std::string ErrorObjectText(const CJsonValue& error)
{
    if (error.Type() == JSON_OBJ) {
        const CJsonValue& code = FindJsonMember(error.GetObj(), "code");
        const CJsonValue& message = FindJsonMember(error.GetObj(), "message");
        if (code.Type() == JSON_INT && message.Type() == JSON_STR)
            return message.GetStr() + " (code " + WriteJson(code) + ")";
    }
    return WriteJson(error);
}

}  // namespace

ConsoleOutcome RunConsoleCommand(const std::string& strLine, std::string& strReply)
{
    strReply.clear();
    std::vector<std::string> vArgs;
    if (!SplitConsoleCommand(vArgs, strLine)) {
        strReply = "Parse error: unbalanced ' or \"";
        return ConsoleOutcome::Error;
    }
    if (vArgs.empty())
        return ConsoleOutcome::NoReply;
    try {
        const std::string& strMethod = vArgs.front();
        const std::vector<std::string> vParams(vArgs.begin() + 1, vArgs.end());
        const CJsonValue result = rpcMethodTable.Execute(strMethod, ConvertRpcParams(strMethod, vParams));
        if (result.Type() == JSON_STR)
            strReply = result.GetStr();
        else if (!result.IsNull())
            strReply = WriteJsonPretty(result);
        // This is also the outcome of a null result, where strReply keeps the empty text set at
        // the start.
        return ConsoleOutcome::Reply;
    } catch (const CJsonValue& error) {
        strReply = ErrorObjectText(error);
    } catch (const std::exception& e) {
        strReply = std::string("Error: ") + e.what();
    }
    return ConsoleOutcome::Error;
}
