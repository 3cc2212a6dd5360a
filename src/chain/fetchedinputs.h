// The transactions that a transaction's inputs spend, as fetching gathers
// them (txinputs.h), and the two accessors over them.
#ifndef QUORVELLA_CHAIN_FETCHEDINPUTS_H
#define QUORVELLA_CHAIN_FETCHEDINPUTS_H

#include "primitives/transaction.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>
#include <utility>

// The spent transactions by id, each with its index entry; connecting the
// inputs marks the spent positions of these copies.
typedef std::map<uint256, std::pair<CTxIndexEntry, CTransaction>> FetchedInputs;

// The output that the input spends. Throws std::runtime_error
// "CTransaction::GetOutputFor() : prevout.hash not found" or "... :
// prevout.n out of range" when it is not among the inputs.
const CTxOut& GetOutputFor(const CTxIn& input, const FetchedInputs& inputs);
// The sum of the values tx spends (0 for a coin generation). Throws
// std::runtime_error "CTransaction::SumInputValues() : value out of range"
// when a value or a running sum leaves 0 to MAX_MONEY, before it could
// overflow.
int64_t SumInputValues(const CTransaction& tx, const FetchedInputs& inputs);

#endif  // QUORVELLA_CHAIN_FETCHEDINPUTS_H
