#include "chain/diskspace.h"

#include "common/datadir.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <string>

bool EnsureDiskSpace(uint64_t nAdditionalBytes)
{
    // A volume whose free space cannot be read counts as full: the caller
    // may be about to write a block.
    boost::system::error_code ec;
    const boost::filesystem::space_info space = boost::filesystem::space(DataDirectory(true), ec);
    if (!ec && space.available >= MIN_DISK_SPACE + nAdditionalBytes)
        return true;
    if (ec)
        WriteLog("EnsureDiskSpace() : the free space is unknown: %s\n", ec.message().c_str());

    fShuttingDown = true;
    const std::string strMessage = LocalizeText("Warning: Disk space is low!");
    strStatusWarning.Set(strMessage);
    WriteLog("*** %s\n", strMessage.c_str());
    uiSignals.ShowMessage(strMessage, "Quorvella", MSG_WARNING);
    RequestShutdown();
    return false;
}
