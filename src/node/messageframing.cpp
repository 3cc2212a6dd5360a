#include "node/messageframing.h"

#include "common/chainlock.h"
#include "common/netparams.h"
#include "common/shutdown.h"
#include "crypto/hash.h"
#include "net/peer.h"
#include "net/protocol.h"
#include "node/inventorymessages.h"
#include "node/messagedispatch.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/sync.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <ios>
#include <string>
#include <vector>

namespace {

// The size of the peer's send stream. cs_vSend is held only while a message
// is written or the socket loop sends, so the wait is short; a read without
// it would race with the socket loop's erasing of the sent bytes.
size_t SendSize(CPeer* pfrom)
{
    LOCK(pfrom->cs_vSend);
    return pfrom->vSend.size();
}

// Hands one cut-out message to the dispatch under cs_main and logs what
// fails; whether it succeeded.
bool DispatchMessage(CPeer* pfrom, const std::string& strCommand, CDataStream& vMsg, uint32_t nMessageSize)
{
    bool fRet = false;
    try {
        LOCK(cs_main);
        fRet = ProcessMessage(pfrom, strCommand, vMsg);
    } catch (const std::ios_base::failure& e) {
        if (strstr(e.what(), "end of data")) {
            // The payload holds fewer bytes than its fields need.
            WriteLog("ProcessMessages(%s, %u bytes) : Exception '%s' caught, normally caused by a message being "
                     "shorter than its stated length\n",
                     strCommand.c_str(), nMessageSize, e.what());
        } else if (strstr(e.what(), "size too large")) {
            WriteLog("ProcessMessages(%s, %u bytes) : Exception '%s' caught\n", strCommand.c_str(), nMessageSize,
                     e.what());
        } else {
            ReportException(&e, "ProcessMessages()");
        }
    } catch (const std::exception& e) {
        ReportException(&e, "ProcessMessages()");
    } catch (...) {
        ReportException(nullptr, "ProcessMessages()");
    }
    return fRet;
}

// Whether a line about the peer's malformed bytes may be logged now; the
// first one after some were held back says how many.
bool FramingLogAllowed(CPeer* pfrom) REQUIRES(pfrom->cs_vRecv)
{
    uint64_t nSuppressed = 0;
    if (!pfrom->framingLogLimit.Allow(CurrentTime(), nSuppressed))
        return false;
    if (nSuppressed != 0)
        WriteLog("%llu framing error lines of peer %s suppressed\n", static_cast<unsigned long long>(nSuppressed),
                 pfrom->addrName.c_str());
    return true;
}

}  // namespace

bool ProcessMessages(CPeer* pfrom)
{
    AssertLockHeld(pfrom->cs_vRecv);
    CDataStream& vRecv = pfrom->vRecv;

    const size_t nHeaderSize = CMessageHeader::HEADER_SIZE;
    for (;;) {
        // A handler asked to drop the peer: nothing more of it is read.
        if (pfrom->fDisconnectRequested)
            break;
        // Back-pressure: the replies wait until the socket loop sends them.
        if (SendSize(pfrom) >= SendBufferLimit())
            break;
        // What an earlier "getdata" asked for goes out before anything new is read.
        {
            LOCK(cs_main);
            if (!ServeGetDataBacklog(pfrom))
                break;
        }
        if (vRecv.empty())
            break;

        CDataStream::iterator itStart =
            std::search(vRecv.begin(), vRecv.end(), std::begin(networkMagic), std::end(networkMagic),
                        [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
        if (static_cast<size_t>(vRecv.end() - itStart) < nHeaderSize) {
            if (vRecv.size() > nHeaderSize) {
                if (FramingLogAllowed(pfrom))
                    WriteLog("\n\nPROCESSMESSAGE MESSAGESTART NOT FOUND\n\n");
                vRecv.erase(vRecv.begin(), vRecv.end() - nHeaderSize);
            }
            break;
        }
        if (itStart != vRecv.begin()) {
            if (FramingLogAllowed(pfrom))
                WriteLog("\n\nPROCESSMESSAGE SKIPPED %ld BYTES\n\n", static_cast<long>(itStart - vRecv.begin()));
            vRecv.erase(vRecv.begin(), itStart);
        }

        std::vector<char> vHeaderSave(vRecv.begin(), vRecv.begin() + nHeaderSize);
        CMessageHeader hdr;
        vRecv >> hdr;
        if (!hdr.IsValid()) {
            if (FramingLogAllowed(pfrom))
                WriteLog("\n\nPROCESSMESSAGE: ERRORS IN HEADER %s\n\n\n", hdr.GetCommand().c_str());
            continue;
        }
        const std::string strCommand = hdr.GetCommand();
        const uint32_t nMessageSize = hdr.nMessageSize;
        if (nMessageSize > vRecv.size()) {
            // The rest has not come yet: the header is read again next time.
            vRecv.insert(vRecv.begin(), vHeaderSave.begin(), vHeaderSave.end());
            break;
        }

        uint256 hash = DoubleSha256(vRecv.begin(), vRecv.begin() + nMessageSize);
        uint32_t nChecksum;
        memcpy(&nChecksum, hash.begin(), sizeof(nChecksum));
        if (nChecksum != hdr.nChecksum) {
            if (FramingLogAllowed(pfrom))
                WriteLog("ProcessMessages(%s, %u bytes) : CHECKSUM ERROR nChecksum=%08x hdr.nChecksum=%08x\n",
                         strCommand.c_str(), nMessageSize, nChecksum, hdr.nChecksum);
            // TCP does not corrupt bytes: a peer that keeps failing the check
            // is broken or hostile, and each rescan of its payload would
            // hash the rest of it again.
            if (++pfrom->nChecksumFailures >= MAX_CHECKSUM_FAILURES) {
                WriteLog("disconnecting peer %s after %d checksum errors\n", pfrom->addrName.c_str(),
                         pfrom->nChecksumFailures);
                pfrom->fDisconnectRequested = true;
                vRecv.erase(vRecv.begin(), vRecv.end());
                break;
            }
            continue;
        }

        // The payload in a stream of its own, at the receive stream's version.
        CDataStream vMsg(vRecv.begin(), vRecv.begin() + nMessageSize, vRecv.nType, vRecv.nVersion);
        vRecv.ignore(nMessageSize);

        bool fRet = DispatchMessage(pfrom, strCommand, vMsg, nMessageSize);
        if (fShuttingDown)
            return true;
        if (!fRet)
            WriteLog("ProcessMessage(%s, %u bytes) FAILED\n", strCommand.c_str(), nMessageSize);
    }

    vRecv.Compact();
    return true;
}
