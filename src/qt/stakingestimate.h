// The expected time to the next stake reward that the status bar shows:
// the block spacing times the network's stake weight over the wallet's.
#ifndef QUORVELLA_QT_STAKINGESTIMATE_H
#define QUORVELLA_QT_STAKINGESTIMATE_H

#include <cstdint>

// In seconds; the full product is divided, and a quotient beyond 32 bits
// is shown as the largest 32-bit number. 0 when nWeight is 0.
uint32_t ExpectedStakeSeconds(uint32_t nTargetSpacing, uint64_t nNetworkWeight, uint64_t nWeight);

#endif  // QUORVELLA_QT_STAKINGESTIMATE_H
