// The plain bit-by-bit reading of Base64 and Base32 text, against which the
// fuzz targets check the decoders.
#ifndef QUORVELLA_TEST_FUZZ_PLAINDECODE_H
#define QUORVELLA_TEST_FUZZ_PLAINDECODE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Characters with a value (fnValue >= 0) up to the first other one, nBits
// bits each, a byte for every eight bits. The number of them in the last
// group of nGroup characters decides the end: vnPad[remainder] is -1 when
// that end is always bad; otherwise the end is good only when the bits left
// over are zero and exactly vnPad[remainder] "=" follow, then no character
// with a value. A remainder of 0 is always good.
template <typename ValueFunction>
std::vector<unsigned char> PlainDecode(const std::string& str, ValueFunction fnValue, int nBits,
                                       const std::vector<int>& vnPad, bool& fInvalid)
{
    std::vector<unsigned char> vch;
    uint32_t nHeldBits = 0;
    int nHeld = 0;
    size_t i = 0;
    for (; i < str.size() && fnValue(str[i]) >= 0; i++) {
        nHeldBits = (nHeldBits << nBits) | uint32_t(fnValue(str[i]));
        nHeld += nBits;
        if (nHeld >= 8) {
            nHeld -= 8;
            vch.push_back(static_cast<unsigned char>(nHeldBits >> nHeld));
            nHeldBits &= (1u << nHeld) - 1;
        }
    }
    const size_t nRemainder = i % vnPad.size();
    const int nPad = vnPad[nRemainder];
    fInvalid = false;
    if (nPad < 0) {
        fInvalid = true;
    } else if (nRemainder != 0) {
        const bool fPadded = str.compare(i, size_t(nPad), std::string(size_t(nPad), '=')) == 0;
        const bool fEnds = i + nPad >= str.size() || fnValue(str[i + nPad]) < 0;
        fInvalid = nHeldBits != 0 || !fPadded || !fEnds;
    }
    return vch;
}

#endif  // QUORVELLA_TEST_FUZZ_PLAINDECODE_H
