// Base64 from arbitrary text: the decoder agrees with the plain bit-by-bit
// reading written here, bytes and invalid flag alike; any bytes encode to
// text of the padded length that decodes back to them, flag clear.
#include "support/util.h"
#include "test/fuzz/fuzz.h"

#include <cstring>

namespace {

const char* const pszAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int PlainValue(char c)
{
    const char* p = c != '\0' ? strchr(pszAlphabet, c) : nullptr;
    return p ? int(p - pszAlphabet) : -1;
}

// Alphabet characters up to the first other one, six bits each, a byte for
// every eight bits. The end is bad after 1 character of a group of four;
// after 2 or 3 it is good only when the bits left over are zero and exactly
// the padding ("==" or "=") follows, then no alphabet character.
std::vector<unsigned char> PlainDecode(const std::string& str, bool& fInvalid)
{
    std::vector<unsigned char> vch;
    uint32_t nBits = 0;
    int nHeld = 0;
    size_t i = 0;
    for (; i < str.size() && PlainValue(str[i]) >= 0; i++) {
        nBits = (nBits << 6) | uint32_t(PlainValue(str[i]));
        nHeld += 6;
        if (nHeld >= 8) {
            nHeld -= 8;
            vch.push_back(static_cast<unsigned char>(nBits >> nHeld));
            nBits &= (1u << nHeld) - 1;
        }
    }
    const size_t nRemainder = i % 4;
    fInvalid = false;
    if (nRemainder == 1) {
        fInvalid = true;
    } else if (nRemainder != 0) {
        const size_t nPad = 4 - nRemainder;
        bool fPadded = str.compare(i, nPad, std::string(nPad, '=')) == 0;
        bool fEnds = i + nPad >= str.size() || PlainValue(str[i + nPad]) < 0;
        fInvalid = nBits != 0 || !fPadded || !fEnds;
    }
    return vch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strAll(reinterpret_cast<const char*>(data), size);
    const std::string str = strAll.substr(0, strAll.find('\0'));

    bool fInvalid = false, fPlainInvalid = false;
    const std::vector<unsigned char> vch = Base64Decode(str.c_str(), &fInvalid);
    FUZZ_CHECK(vch == PlainDecode(str, fPlainInvalid));
    FUZZ_CHECK(fInvalid == fPlainInvalid);
    FUZZ_CHECK(Base64Decode(strAll) == std::string(vch.begin(), vch.end()));
    // A text read without fault is the encoding of what it gave, up to its end.
    if (!fInvalid && !vch.empty()) {
        const std::string strText = Base64Encode(vch.data(), vch.size());
        FUZZ_CHECK(str.compare(0, strText.size(), strText) == 0);
    }

    const std::string strText = Base64Encode(data, size);
    FUZZ_CHECK(strText.size() == (size + 2) / 3 * 4);
    FUZZ_CHECK(strText.find_first_not_of(std::string(pszAlphabet) + "=") == std::string::npos);
    FUZZ_CHECK(Base64Encode(strAll) == strText);
    bool fTextInvalid = true;
    FUZZ_CHECK(Base64Decode(strText.c_str(), &fTextInvalid) == std::vector<unsigned char>(data, data + size));
    FUZZ_CHECK(!fTextInvalid);
    return 0;
}
