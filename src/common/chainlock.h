// cs_main, the lock of the chain state (chain/main.h): declared below the
// chain so that the peer records can name it in their lock annotations.
#ifndef QUORVELLA_COMMON_CHAINLOCK_H
#define QUORVELLA_COMMON_CHAINLOCK_H

#include "support/sync.h"

extern CReentrantMutex cs_main;

#endif  // QUORVELLA_COMMON_CHAINLOCK_H
