/*
 * Defines the single process-wide mutex that code naming cs_main locks.
 */
#include "common/chainlock.h"

CReentrantMutex cs_main;
