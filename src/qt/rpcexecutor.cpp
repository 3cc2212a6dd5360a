/*
 * Hands a console line to RunConsoleLine and turns the outcome into at most one reply signal,
 * whose category tells results from errors.
 */
#include "qt/rpcexecutor.h"

#include "qt/corebridge.h"

RPCExecutor::~RPCExecutor() = default;

void RPCExecutor::start() {}

void RPCExecutor::request(const QString& command)
{
    QString text;
    switch (RunConsoleLine(command, text)) {
    case ConsoleLineOutcome::NoReply:
        return;
    case ConsoleLineOutcome::Reply:
        emit reply(CategoryReply, text);
        return;
    case ConsoleLineOutcome::Error:
        emit reply(CategoryError, text);
        return;
    }
}
