// Base32 from arbitrary text: the decoder agrees with the plain bit-by-bit
// reading of plaindecode.h, bytes and invalid flag alike; any bytes encode to
// lower-case text of the padded length that decodes back to them, in either
// case, flag clear.
#include "support/util.h"
#include "test/fuzz/fuzz.h"
#include "test/fuzz/plaindecode.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strAll(reinterpret_cast<const char*>(data), size);
    const std::string str = strAll.substr(0, strAll.find('\0'));

    bool fInvalid = false, fPlainInvalid = false;
    const std::vector<unsigned char> vch = Base32Decode(str.c_str(), &fInvalid);
    // Five bits a character; a group of eight ends well after 0, 2, 4, 5 or 7
    // of them (with 6, 4, 3 or 1 "=").
    FUZZ_CHECK(vch == PlainDecode(str, PlainValue, 5, {0, -1, 6, -1, 4, 3, -1, 1}, fPlainInvalid));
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
