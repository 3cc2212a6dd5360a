#include "chain/status.h"

bool IsInitialSync()
{
    return false;
}
