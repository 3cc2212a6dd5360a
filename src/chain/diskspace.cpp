#include "chain/diskspace.h"

#include "common/datadir.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "support/log.h"

#include <boost/filesystem/operations.hpp>

#include <string>

bool EnsureDiskSpace(uint64_t nAdditionalBytes)
{
    const uint64_t nFreeBytes = boost::filesystem::space(DataDirectory(true)).available;
    if (nFreeBytes >= MIN_DISK_SPACE + nAdditionalBytes)
        return true;

    fShuttingDown = true;
    const std::string strMessage = LocalizeText("Warning: Disk space is low!");
    strStatusWarning.Set(strMessage);
    WriteLog("*** %s\n", strMessage.c_str());
    uiSignals.ShowMessage(strMessage, "Quorvella", MSG_WARNING);
    RequestShutdown();
    return false;
}
