// The small id types: the ids of public keys and redeem scripts, and the
// destination of an output (none, a key id or a script id). Plain values with
// no key code behind them, so that addresses and scripts can name them.
#ifndef QUORVELLA_CRYPTO_KEYID_H
#define QUORVELLA_CRYPTO_KEYID_H

#include "support/uint256.h"

#include <variant>

// The id of a public key: RIPEMD-160 of SHA-256 of its bytes, 20 bytes in
// digest order, and nothing else.
class CKeyID : public Digest160
{
public:
    CKeyID() {}
    explicit CKeyID(const Digest160& digest) : Digest160(digest) {}
};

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

#endif  // QUORVELLA_CRYPTO_KEYID_H
