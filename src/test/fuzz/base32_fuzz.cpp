// Base32 from arbitrary text: the decoder agrees with the plain bit-by-bit
// reading written here, bytes and invalid flag alike; any bytes encode to
// lower-case text of the padded length that decodes back to them, in either
// case, flag clear.
#include "support/util.h"
#include "test/fuzz/fuzz.h"

#include <cstring>

namespace {

const char* const pszAlphabet = "abcdefghijklmnopqrstuvwxyz234567";

int PlainValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    const char* p = c != '\0' ? strchr(pszAlphabet, c) : nullptr;
    return p ? int(p - pszAlphabet) : -1;
}

// Alphabet characters up to the first other one, five bits each, a byte for
// every eight bits. After 1, 3 or 6 characters of a group of eight the end
// is bad; after 2, 4, 5 or 7 it is good only when the bits left over are
// zero and exactly 6, 4, 3 or 1 "=" follow, then no alphabet character.
std::vector<unsigned char> PlainDecode(const std::string& str, bool& fInvalid)
{
    std::vector<unsigned char> vch;
    uint32_t nBits = 0;
    int nHeld = 0;
    size_t i = 0;
    for (; i < str.size() && PlainValue(str[i]) >= 0; i++) {
        nBits = (nBits << 5) | uint32_t(PlainValue(str[i]));
        nHeld += 5;
        if (nHeld >= 8) {
            nHeld -= 8;
            vch.push_back(static_cast<unsigned char>(nBits >> nHeld));
            nBits &= (1u << nHeld) - 1;
        }
    }
    const size_t nRemainder = i % 8;
    fInvalid = false;
    if (nRemainder == 1 || nRemainder == 3 || nRemainder == 6) {
        fInvalid = true;
    } else if (nRemainder != 0) {
        const size_t nPad = nRemainder == 2 ? 6 : nRemainder == 4 ? 4 : nRemainder == 5 ? 3 : 1;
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
    const std::vector<unsigned char> vch = Base32Decode(str.c_str(), &fInvalid);
    FUZZ_CHECK(vch == PlainDecode(str, fPlainInvalid));
    FUZZ_CHECK(fInvalid == fPlainInvalid);
    FUZZ_CHECK(Base32Decode(strAll) == std::string(vch.begin(), vch.end()));

    const std::string strText = Base32Encode(data, size);
    FUZZ_CHECK(strText.size() == (size + 4) / 5 * 8);
    FUZZ_CHECK(strText.find_first_not_of(std::string(pszAlphabet) + "=") == std::string::npos);
    FUZZ_CHECK(Base32Encode(strAll) == strText);
    std::string strUpper = strText;
    for (char& c : strUpper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    const std::vector<unsigned char> vchInput(data, data + size);
    for (const std::string& strEach : {strText, strUpper}) {
        bool fTextInvalid = true;
        FUZZ_CHECK(Base32Decode(strEach.c_str(), &fTextInvalid) == vchInput);
        FUZZ_CHECK(!fTextInvalid);
    }
    return 0;
}
