/*
 * Writes a byte range as lower-case hex in memory order, high half of each byte first: 0x1f gives
 * "1f".
 */
#include "uint256.h"

// pend is one past the last byte and must not lie before pbegin; equal pointers give an empty
// text.
std::string BytesToHex(const void* pbegin, const void* pend)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char* p = static_cast<const unsigned char*>(pbegin);
    const unsigned char* pstop = static_cast<const unsigned char*>(pend);
    std::string str;
    str.reserve(2 * (pstop - p));
    for (; p != pstop; p++) {
        str += digits[*p >> 4];
        str += digits[*p & 15];
    }
    return str;
}
