// Shared fixtures of the Ruvedize tests: a fixed RSA modulus, the parameter
// set derived from it once per process, and coins minted on that set.
#ifndef QUORVELLA_TEST_RUVEDIZE_FIXTURES_H
#define QUORVELLA_TEST_RUVEDIZE_FIXTURES_H

#include "crypto/bignum.h"
#include "ruvedize/coin.h"
#include "ruvedize/params.h"
#include "support/serialize.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The non-negative number of the hex text (most significant digit first).
inline CBigNum BigNumFromHex(const std::string& strHex)
{
    std::vector<unsigned char> vch;  // least significant first
    for (size_t nEnd = strHex.size(); nEnd > 0;) {
        size_t nStart = nEnd >= 2 ? nEnd - 2 : 0;
        vch.push_back(static_cast<unsigned char>(
            std::stoul(strHex.substr(nStart, nEnd - nStart), nullptr, 16)));
        nEnd = nStart;
    }
    vch.push_back(0);  // a sign byte that keeps the value positive
    return CBigNum(vch);
}

// A 2048-bit product of two primes, made once with the openssl command line.
inline CBigNum FixtureModulus()
{
    return BigNumFromHex(
        "e83a13fee09ace67f058b6ad11904474157b142202b38ef95959bf42db06206c"
        "8717f0ae2b9fe799fb3fd7d675a8762c575914fbac9bebd627cd27191693b821"
        "5cb40566381ce88fb699701bb3634937468791b6a517ca0385ccdf9342d3fc44"
        "3ed7247f73a17d03f03b8bbc710e4c996abb619b463a33111a9b95fa46ed63eb"
        "00add79a70ec9e7d312cfef6e0d0e41c860e4a5e44ae4f07f053a21730705167"
        "01ab6677f9df76c8bce0289a0ab764271d315094985db8bdf048d7ec74654f9d"
        "e544aecea0402327d1415110193896dca1fa435ca782a5ac6750cf9e0fb14674"
        "7cb1db8b656cbd1c538618f43d3d209d25f19c1c8a839bfc86a7d257ae7c339b");
}

// The parameter set of FixtureModulus at level 80, derived on first use.
inline const ZcParams& FixtureParams()
{
    static const ZcParams params(FixtureModulus(), 80);
    return params;
}

// Coin number i (minted on first use) of FixtureParams, denomination 50.
inline const ZcPrivateCoin& FixtureCoin(size_t i)
{
    static std::vector<std::unique_ptr<ZcPrivateCoin>> vCoins;
    while (vCoins.size() <= i)
        vCoins.push_back(std::make_unique<ZcPrivateCoin>(&FixtureParams(), 50));
    return *vCoins[i];
}

inline CDataStream NetworkStream() { return CDataStream(STREAM_NETWORK, PEER_PROTOCOL_NUMBER); }

#endif  // QUORVELLA_TEST_RUVEDIZE_FIXTURES_H
