/*
 * Checks the order in which WireFrontEnd connects a front end, and that startup refuses to run
 * when the network hooks are absent. Both tests run their body through EXPECT_IN_FRESH_PROCESS,
 * because handlers and hooks are process-wide state that one test would otherwise pass on to the
 * next. The two recording callbacks append to strOrder, which the first test then compares as a
 * single string.
 */
#include "node/frontendwiring.h"

#include "common/options.h"
#include "net/nethooks.h"
#include "node/startupsequence.h"
#include "test/node/startupfixture.h"
#include "test/testlog.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string strOrder;

void RecordHubHandlers()
{
    strOrder += "hub ";
}

// Samples NetworkHooks() at the moment of the call, so hooks installed too early would turn the
// expected "hub rpc " into "hub rpc-after-hooks ".
void RecordRpcServer()
{
    // The network hooks come last.
    strOrder += NetworkHooks() ? "rpc-after-hooks " : "rpc ";
}

}  // namespace

TEST(FrontEndWiring, HandlersThenRpcServerThenNetworkHooks)
{
    EXPECT_IN_FRESH_PROCESS([] {
        WireFrontEnd(RecordHubHandlers, RecordRpcServer);
        CHILD_CHECK(strOrder == "hub rpc ");
        CHILD_CHECK(NetworkHooks() != nullptr);
        // The console's answers: fees paid without a question.
        strOrder.clear();
        WireFrontEnd(ConnectConsoleFrontEnd, nullptr);
        CHILD_CHECK(uiSignals.ConfirmFee(INT64_MAX, ""));
        return true;
    });
}

TEST(FrontEndWiring, StartupWithoutNetworkHooksFailsBeforeTouchingTheDataDirectory)
{
    EXPECT_IN_FRESH_PROCESS([] {
        const boost::filesystem::path pathData = boost::filesystem::temp_directory_path() /
                                                 boost::filesystem::unique_path("quorvella-nohooks-%%%%%%%%");
        boost::filesystem::create_directories(pathData);
        const std::string strDataDir = "-datadir=" + pathData.string();
        SetCommandLine({strDataDir.c_str(), "-testnet"});
        // Everything but the network hooks.
        ConnectConsoleFrontEnd();
        CShownMessages shown;
        const bool fStarted = RunStartupSequence();
        // Must be read before remove_all, which deletes the lock file and would make the later
        // check pass regardless.
        const bool fTouched = boost::filesystem::exists(pathData / "testnet" / ".lock");
        boost::filesystem::remove_all(pathData);
        CHILD_CHECK(!fStarted);
        CHILD_CHECK(shown.vMessages.size() == 1);
        CHILD_CHECK(shown.vMessages[0].nStyle == MSG_ERROR);
        CHILD_CHECK(shown.vMessages[0].strText.find("does not install the network hooks") != std::string::npos);
        CHILD_CHECK(!fTouched);
        return true;
    });
}
