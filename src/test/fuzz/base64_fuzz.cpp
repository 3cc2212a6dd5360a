// Base64 from arbitrary text: the decoder agrees with the plain bit-by-bit
// reading of plaindecode.h, bytes and invalid flag alike; any bytes encode to
// text of the padded length that decodes back to them, flag clear.
#include "support/util.h"
#include "test/fuzz/fuzz.h"
#include "test/fuzz/plaindecode.h"

#include <cstring>

namespace {

const char* const pszAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int PlainValue(char c)
{
    const char* p = c != '\0' ? strchr(pszAlphabet, c) : nullptr;
    return p ? int(p - pszAlphabet) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strAll(reinterpret_cast<const char*>(data), size);
    const std::string str = strAll.substr(0, strAll.find('\0'));

    bool fInvalid = false, fPlainInvalid = false;
    const std::vector<unsigned char> vch = Base64Decode(str.c_str(), &fInvalid);
    // Six bits a character; a group of four ends well after 0, 2 or 3 of them
    // (with "==" or "=").
    FUZZ_CHECK(vch == PlainDecode(str, PlainValue, 6, {0, -1, 2, 1}, fPlainInvalid));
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
