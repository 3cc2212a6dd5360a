/*
 * Both functions ignore their arguments, so a caller's strError is left unchanged.
 */
#include "node/networkstandin.h"

bool BindListeningSocket(const CService& addrBind, std::string& strError)
{
    (void)addrBind;
    (void)strError;
    return true;
}

void AddOneShotAddress(const std::string& strTarget)
{
    (void)strTarget;
}
