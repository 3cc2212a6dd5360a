#include "net/linereader.h"

#include "common/shutdown.h"
#include "support/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

// How long one wait may last before fShuttingDown is looked at again.
constexpr int64_t SHUTDOWN_POLL_MS = 500;
// How much is looked at in one step.
constexpr size_t PEEK_BYTES = 4096;

// The time-out runs on the steady clock: a step of the wall clock neither
// cuts a line short nor stretches the wait.
typedef std::chrono::steady_clock Clock;

int64_t MillisecondsUntil(Clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

}  // namespace

bool ReceiveLine(SOCKET hSocket, std::string& strLine, int64_t nTimeoutMs)
{
    strLine.clear();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    char buf[PEEK_BYTES];
    for (;;) {
        int nErr = 0;
        bool fClosed = false;
        const int64_t nLeft = MillisecondsUntil(deadline);
        if (nLeft <= 0) {
            nErr = ETIMEDOUT;
        } else {
            const SocketWaitResult result =
                WaitForSocket(hSocket, SOCKET_WAIT_READ, std::min(nLeft, SHUTDOWN_POLL_MS));
            if (fShuttingDown)
                return false;
            if (result == SOCKET_TIMEOUT)
                continue;
            if (result == SOCKET_WAIT_FAILED) {
                nErr = LastSocketError();
            } else {
                // The waiting bytes are looked at first and only those up to
                // the end of the line are then taken.
                const ssize_t nPeeked = SocketPeek(hSocket, buf, sizeof(buf));
                if (nPeeked > 0) {
                    size_t nTake = 0;
                    bool fEnd = false;
                    while (nTake < static_cast<size_t>(nPeeked) && !fEnd) {
                        const char c = buf[nTake++];
                        if (c == '\r')
                            fEnd = true;
                        else if (c != '\n')
                            strLine += c;
                        if (strLine.size() >= MAX_RECEIVED_LINE_LENGTH)
                            fEnd = true;
                    }
                    if (!RecvExactBytes(hSocket, buf, nTake, std::max<int64_t>(nLeft, 1))) {
                        nErr = LastSocketError();
                    } else if (fEnd) {
                        return true;
                    } else {
                        continue;
                    }
                } else if (nPeeked == 0) {
                    fClosed = true;
                } else {
                    nErr = LastSocketError();
                }
            }
            if (!fClosed && IsTransientSocketError(nErr))
                continue;
        }
        if (fShuttingDown)
            return false;
        if (!strLine.empty())
            return true;
        if (fClosed)
            WriteLog("socket closed\n");
        else
            WriteLog("recv failed: %d\n", nErr);
        return false;
    }
}
