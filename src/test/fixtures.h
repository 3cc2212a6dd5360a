// Small values the record, script and key tests build their cases from.
#ifndef QUORVELLA_TEST_FIXTURES_H
#define QUORVELLA_TEST_FIXTURES_H

#include "key.h"
#include "script.h"
#include "uint256.h"
#include "util.h"

#include <string>
#include <vector>

// The script whose bytes the hex text gives.
inline CScript ScriptFromHex(const std::string& strHex)
{
    std::vector<unsigned char> v = HexToBytes(strHex);
    return CScript(v.begin(), v.end());
}

// A hash with every byte c.
inline uint256 FilledHash(unsigned char c)
{
    uint256 hash;
    for (unsigned char& b : hash)
        b = c;
    return hash;
}

// The key whose secret is the number n (1 gives the generator point).
inline CKey KeyFromNumber(unsigned char n, bool fCompressed)
{
    CSecretBytes vchSecret(32, 0);
    vchSecret[31] = n;
    CKey key;
    key.SetSecret(vchSecret, fCompressed);
    return key;
}

#endif  // QUORVELLA_TEST_FIXTURES_H
