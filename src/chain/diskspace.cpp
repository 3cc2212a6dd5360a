/*
 * Measures free space through HasSpace, which reports failure in ec. HasDiskSpace drops that
 * error, while EnsureDiskSpace logs it and turns any shortage into a shutdown.
 */
#include "chain/diskspace.h"

#include "common/datadir.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <string>

namespace {

// A volume whose free space cannot be read counts as full: the caller may
// be about to write.
bool HasSpace(const boost::filesystem::path& path, uint64_t nAdditionalBytes, boost::system::error_code& ec)
{
    const boost::filesystem::space_info space = boost::filesystem::space(path, ec);
    // The error is tested first, as the sizes mean nothing after one.
    return !ec && space.available >= MIN_DISK_SPACE + nAdditionalBytes;
}

}  // namespace

bool HasDiskSpace(const boost::filesystem::path& path, uint64_t nAdditionalBytes)
{
    boost::system::error_code ec;
    return HasSpace(path, nAdditionalBytes, ec);
}

bool EnsureDiskSpace(uint64_t nAdditionalBytes)
{
    boost::system::error_code ec;
    if (HasSpace(DataDirectory(true), nAdditionalBytes, ec))
        return true;
    if (ec)
        WriteLog("EnsureDiskSpace() : the free space is unknown: %s\n", ec.message().c_str());

    // Raised before the warning is shown, so the flag already stands however long ShowMessage
    // takes.
    fShuttingDown = true;
    const std::string strMessage = LocalizeText("Warning: Disk space is low!");
    strStatusWarning.Set(strMessage);
    WriteLog("*** %s\n", strMessage.c_str());
    uiSignals.ShowMessage(strMessage, "Quorvella", MSG_WARNING);
    RequestShutdown();
    return false;
}
