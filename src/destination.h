// What an output pays to.
#ifndef QUORVELLA_DESTINATION_H
#define QUORVELLA_DESTINATION_H

#include "key.h"
#include "uint256.h"

#include <variant>

// The id of a redeem script: RIPEMD-160 of SHA-256 of its bytes, 20 bytes in
// digest order, and nothing else.
class CScriptID : public Digest160
{
public:
    CScriptID() {}
    explicit CScriptID(const Digest160& digest) : Digest160(digest) {}
};

// No destination: carries nothing, and no address is built from it. All
// empty destinations are equal.
class CNoDestination
{
public:
    friend bool operator==(const CNoDestination&, const CNoDestination&) { return true; }
    friend bool operator!=(const CNoDestination&, const CNoDestination&) { return false; }
    friend bool operator<(const CNoDestination&, const CNoDestination&) { return false; }
};

// One of: no destination (index 0), a key id (1), a script id (2). Ordered
// by alternative first, then by the id.
typedef std::variant<CNoDestination, CKeyID, CScriptID> CDestination;

#endif  // QUORVELLA_DESTINATION_H
