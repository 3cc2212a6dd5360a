// The history order position as the wallet file's records carry it: the
// text under "n" in a record's map of extra values.
#ifndef QUORVELLA_WALLET_ORDERPOS_H
#define QUORVELLA_WALLET_ORDERPOS_H

#include <cstdint>
#include <map>
#include <string>

// The order position in a record's value map, under "n": nothing for -1.
void StoreOrderPos(int64_t nOrderPos, std::map<std::string, std::string>& mapValue);
// -1 without "n"; else its text read as a signed decimal (LeadingInteger).
void LoadOrderPos(int64_t& nOrderPos, const std::map<std::string, std::string>& mapValue);

#endif  // QUORVELLA_WALLET_ORDERPOS_H
