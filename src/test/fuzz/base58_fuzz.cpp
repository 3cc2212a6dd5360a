// Base58 and base58check from arbitrary text. Decoding agrees with the plain
// digit-by-digit reading written here (and its checksum with SHA-256 taken
// twice straight from OpenSSL); what decodes encodes back to the text without
// its surrounding white space; any bytes encode to text that decodes back to
// them, with and without the check bytes; an address or secret read from
// text writes the same text again, and an address that is valid gives a
// destination that makes the same address.
#include "common/base58.h"
#include "common/datadir.h"
#include "test/fuzz/fuzz.h"

#include <openssl/sha.h>

#include <cstring>

namespace {

const char* const pszDigits = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

int PlainDigit(char c)
{
    const char* p = c != '\0' ? strchr(pszDigits, c) : nullptr;
    return p ? int(p - pszDigits) : -1;
}

bool PlainSpace(char c)
{
    return c != '\0' && strchr(" \t\n\v\f\r", c) != nullptr;
}

// The digits without the white space around them, or false when anything
// else stands in the text.
bool PlainDigitsOf(const std::string& str, std::string& strDigits)
{
    size_t nBegin = 0, nEnd = str.size();
    while (nBegin < nEnd && PlainSpace(str[nBegin]))
        nBegin++;
    while (nEnd > nBegin && PlainSpace(str[nEnd - 1]))
        nEnd--;
    strDigits = str.substr(nBegin, nEnd - nBegin);
    for (char c : strDigits)
        if (PlainDigit(c) < 0)
            return false;
    return true;
}

// A "1" for each leading zero byte, then the number in base 256.
std::vector<unsigned char> PlainDecode(const std::string& strDigits)
{
    std::vector<unsigned char> vchNumber;  // big-endian, no leading zeros
    for (char c : strDigits) {
        unsigned int nCarry = unsigned(PlainDigit(c));
        for (size_t i = vchNumber.size(); i-- > 0;) {
            nCarry += 58u * vchNumber[i];
            vchNumber[i] = static_cast<unsigned char>(nCarry);
            nCarry >>= 8;
        }
        for (; nCarry > 0; nCarry >>= 8)
            vchNumber.insert(vchNumber.begin(), static_cast<unsigned char>(nCarry));
    }
    const size_t nZeros = std::min(strDigits.find_first_not_of('1'), strDigits.size());
    std::vector<unsigned char> vch(nZeros, 0);
    vch.insert(vch.end(), vchNumber.begin(), vchNumber.end());
    return vch;
}

bool PlainChecksumFits(const std::vector<unsigned char>& vch)
{
    if (vch.size() < 4)
        return false;
    unsigned char hash1[SHA256_DIGEST_LENGTH], hash2[SHA256_DIGEST_LENGTH];
    SHA256(vch.data(), vch.size() - 4, hash1);
    SHA256(hash1, sizeof(hash1), hash2);
    return memcmp(hash2, vch.data() + vch.size() - 4, 4) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    fTestNet = bytes.TakeByte() & 1;
    const std::string str = bytes.TakeUntilZero();
    const std::vector<unsigned char> vchInput = bytes.TakeRest();

    std::string strDigits;
    const bool fPlain = PlainDigitsOf(str, strDigits);
    std::vector<unsigned char> vch;
    FUZZ_CHECK(DecodeBase58(str, vch) == fPlain);
    if (fPlain) {
        FUZZ_CHECK(vch == PlainDecode(strDigits));
        FUZZ_CHECK(EncodeBase58(vch) == strDigits);
    } else {
        FUZZ_CHECK(vch.empty());
    }

    std::vector<unsigned char> vchChecked;
    const bool fChecked = fPlain && PlainChecksumFits(vch);
    FUZZ_CHECK(DecodeBase58WithChecksum(str, vchChecked) == fChecked);
    if (fChecked) {
        FUZZ_CHECK(vchChecked == std::vector<unsigned char>(vch.begin(), vch.end() - 4));
        FUZZ_CHECK(EncodeBase58WithChecksum(vchChecked) == strDigits);
    } else {
        FUZZ_CHECK(vchChecked.empty());
    }

    CBase58Address address;
    FUZZ_CHECK(address.FromText(str) == (fChecked && !vchChecked.empty()));
    if (address.IsValid()) {
        FUZZ_CHECK(address.ToText() == strDigits);
        CBase58Address addressBack(address.Destination());
        FUZZ_CHECK(addressBack == address);
    }
    CBase58Secret secret;
    if (secret.FromText(str)) {
        FUZZ_CHECK(secret.ToText() == strDigits);
        if (secret.IsValid()) {
            bool fCompressed = false;
            const CSecretBytes vchSecret = secret.Secret(fCompressed);
            FUZZ_CHECK(CBase58Secret(vchSecret, fCompressed) == secret);
        }
    }

    const std::string strText = EncodeBase58(vchInput);
    std::vector<unsigned char> vchBack;
    FUZZ_CHECK(DecodeBase58(strText, vchBack) && vchBack == vchInput);
    FUZZ_CHECK(PlainDecode(strText) == vchInput);
    const std::string strCheckedText = EncodeBase58WithChecksum(vchInput);
    FUZZ_CHECK(DecodeBase58WithChecksum(" \n" + strCheckedText + "\t", vchBack) && vchBack == vchInput);
    return 0;
}
