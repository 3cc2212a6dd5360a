/*
 * Chooses a warning by letting its sources raise a running priority in turn: the node's own
 * status, a rejected checkpoint, then the alerts. The status bar text and the RPC text are built
 * side by side, and the argument decides only at the end which is returned.
 */
#include "chain/warnings.h"

#include "chain/chainsettings.h"
#include "chain/synccheckpoint.h"
#include "common/uisignals.h"
#include "net/alert.h"
#include "support/assert.h"
#include "support/log.h"

std::string GetWarnings(const std::string& strFor)
{
    int nPriority = 0;
    std::string strStatusBar;
    std::string strRpc;

    if (ChainSettings().fTestSafeMode)
        strRpc = "test";

    const std::string strWarning = strStatusWarning.Get();
    if (!strWarning.empty()) {
        nPriority = 1000;
        strStatusBar = strWarning;
    }

    {
        LOCK(Checkpoints::cs_hashSyncCheckpoint);
        if (Checkpoints::hashRejectedCheckpoint != 0) {
            nPriority = 3000;
            strStatusBar = strRpc = LocalizeText(
                "WARNING: Invalid checkpoint found! Displayed transactions may not be correct! You may need to "
                "upgrade, or notify developers.");
        }
    }

    {
        LOCK(cs_mapAlerts);
        for (const auto& item : mapAlerts) {
            const CAlert& alert = item.second;
            // Strictly greater, so a tie keeps the text already chosen: an alert at 3000 does not
            // replace the checkpoint warning, one at 3001 does.
            if (alert.AppliesToMe() && alert.nPriority > nPriority) {
                nPriority = alert.nPriority;
                strStatusBar = alert.strStatusBar;
                if (nPriority > 1000)
                    strRpc = strStatusBar;
            }
        }
    }

    if (strFor == "statusbar")
        return strStatusBar;
    if (strFor == "rpc")
        return strRpc;
    ALWAYS_ASSERT(!"GetWarnings() : invalid parameter");
    return "error";
}
