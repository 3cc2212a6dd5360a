// Solves a getwork unit for the end-to-end tests: finds the smallest nonce
// from 0 up whose block hash meets the unit's target, and prints the unit
// with that nonce, ready to hand back to getwork.
//   build/quorvella-solvework <data> <target>
// <data> and <target> are getwork's "data" and "target" as it returns them:
// the 128-byte unit with every 4-byte word byte-swapped, and the target's
// 32 bytes least significant first.
#include "hashes/hash11chain.h"
#include "support/uint256.h"
#include "support/util.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

void SwapWords(std::vector<unsigned char>& vch)
{
    for (size_t i = 0; i + 4 <= vch.size(); i += 4)
        std::reverse(vch.begin() + i, vch.begin() + i + 4);
}

}  // namespace

int main(int argc, char* argv[])
{
    std::vector<unsigned char> vchData = argc == 3 ? HexToBytes(argv[1]) : std::vector<unsigned char>();
    const std::vector<unsigned char> vchTarget = argc == 3 ? HexToBytes(argv[2]) : std::vector<unsigned char>();
    if (vchData.size() != 128 || vchTarget.size() != 32) {
        std::fprintf(stderr, "usage: %s <data: 256 hex digits> <target: 64 hex digits>\n", argv[0]);
        return 2;
    }
    uint256 target;
    std::memcpy(target.begin(), vchTarget.data(), 32);
    SwapWords(vchData);
    for (uint32_t nNonce = 0;; ++nNonce) {
        // The nonce is the header's last field, little-endian at offset 76.
        for (int i = 0; i < 4; ++i)
            vchData[76 + i] = static_cast<unsigned char>(nNonce >> (8 * i));
        if (!(Hash11Chain(vchData.data(), vchData.data() + 80) > target))
            break;
        if (nNonce == 0xFFFFFFFF) {
            std::fprintf(stderr, "no nonce meets the target\n");
            return 1;
        }
    }
    SwapWords(vchData);
    std::printf("%s\n", BytesToHex(vchData).c_str());
    return 0;
}
