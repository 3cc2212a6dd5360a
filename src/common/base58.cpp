/*
 * Converts bytes to base-58 text and back, optionally with four check bytes from a double SHA-256,
 * and builds versioned payloads on top. Reading decodes the digits, checks and strips the last
 * four bytes, then splits off the first byte as the version; writing runs the same path backwards.
 * The address and secret classes add which versions and lengths count, so a successful FromText
 * shows only that the text is intact, and IsValid must still be asked whether it fits the network.
 */
#include "common/base58.h"

#include "common/netparams.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "support/assert.h"
#include "support/util.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

namespace {

const char* const pszBase58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// The digit value of c, or -1.
int DigitValue(char c)
{
    // strchr also finds the terminating zero, which would otherwise pass as a digit of value 58.
    const char* p = c == '\0' ? nullptr : strchr(pszBase58, c);
    return p == nullptr ? -1 : static_cast<int>(p - pszBase58);
}

// Bytes that may hold a secret while they are worked on.
typedef std::vector<unsigned char, ZeroOnFreeAllocator<unsigned char>> CWipedBytes;

// The text of the n bytes at p followed by their four check bytes.
std::string EncodeWithChecksum(const unsigned char* p, size_t n)
{
    CWipedBytes vch(p, p + n);
    uint256 hash = DoubleSha256(p, p + n);
    // A version byte and a 20-byte id make 21 bytes, 25 with the check.
    vch.insert(vch.end(), hash.begin(), hash.begin() + 4);
    return EncodeBase58(vch.data(), vch.data() + vch.size());
}

}  // namespace

std::string EncodeBase58(const unsigned char* pbegin, const unsigned char* pend)
{
    CAutoBN_CTX pctx;
    CBigNum bn58 = 58;
    CBigNum bn0 = 0;

    // The bytes as one non-negative big-endian number.
    CBigNum bn;
    BN_bin2bn(pbegin, static_cast<int>(pend - pbegin), bn.get());

    std::string str;
    // A byte needs about 1.37 base-58 digits, so 138/100 leaves a little room: 25 bytes reserve 35
    // characters.
    str.reserve((pend - pbegin) * 138 / 100 + 1);
    CBigNum dv, rem;
    // Gives the lowest digit first, hence the reversal at the end. The single byte 58 yields
    // remainder 0 ('1'), then 1 ('2'), and is returned as "21".
    while (bn > bn0) {
        if (!BN_div(dv.get(), rem.get(), bn.get(), bn58.get(), pctx))
            throw bignum_error("EncodeBase58 : BN_div failed");
        bn = dv;
        str += pszBase58[BN_get_word(rem.get())];
    }
    // Leading zero bytes do not change the number, so each is written as a '1' of its own. They
    // are appended before the reversal, which brings them to the front: 00 00 01 becomes "112".
    for (const unsigned char* p = pbegin; p < pend && *p == 0; p++)
        str += pszBase58[0];
    std::reverse(str.begin(), str.end());
    return str;
}

std::string EncodeBase58(const std::vector<unsigned char>& vch)
{
    return EncodeBase58(vch.data(), vch.data() + vch.size());
}

bool DecodeBase58(const char* psz, std::vector<unsigned char>& vchRet)
{
    CAutoBN_CTX pctx;
    vchRet.clear();
    CBigNum bn58 = 58;
    CBigNum bn = 0;
    CBigNum bnDigit;
    while (IsSpace(*psz))
        psz++;
    const char* pszDigits = psz;

    // Each digit multiplies the number so far by 58 and adds its value: "21" gives 1 * 58 + 0 =
    // 58. An empty text is accepted and yields no bytes.
    for (const char* p = psz; *p; p++) {
        int nDigit = DigitValue(*p);
        if (nDigit < 0) {
            // Only trailing white space may follow the digits.
            while (IsSpace(*p))
                p++;
            if (*p != '\0')
                return false;
            break;
        }
        bnDigit.FromULong(nDigit);
        if (!BN_mul(bn.get(), bn.get(), bn58.get(), pctx))
            throw bignum_error("DecodeBase58 : BN_mul failed");
        bn += bnDigit;
    }

    size_t nZeros = 0;
    while (pszDigits[nZeros] == pszBase58[0])
        nZeros++;
    // Zero takes no bytes here, so "11" decodes to just its two leading zeros, while "112" gives
    // those two and then 01.
    size_t nBytes = BN_num_bytes(bn.get());
    vchRet.reserve(nZeros + nBytes);
    vchRet.assign(nZeros + nBytes, 0);
    if (nBytes > 0)
        BN_bn2bin(bn.get(), vchRet.data() + nZeros);
    return true;
}

bool DecodeBase58(const std::string& str, std::vector<unsigned char>& vchRet)
{
    return DecodeBase58(str.c_str(), vchRet);
}

std::string EncodeBase58WithChecksum(const std::vector<unsigned char>& vchIn)
{
    return EncodeWithChecksum(vchIn.data(), vchIn.size());
}

bool DecodeBase58WithChecksum(const char* psz, std::vector<unsigned char>& vchRet)
{
    if (!DecodeBase58(psz, vchRet))
        return false;
    // Exactly four bytes can pass, as the check of an empty payload; fewer cannot hold a check at
    // all.
    bool fValid = vchRet.size() >= 4;
    if (fValid) {
        uint256 hash = DoubleSha256(vchRet.begin(), vchRet.end() - 4);
        fValid = memcmp(hash.begin(), vchRet.data() + vchRet.size() - 4, 4) == 0;
    }
    if (!fValid) {
        // The bytes may be a mistyped private key, so they are wiped before the vector is emptied.
        OPENSSL_cleanse(vchRet.data(), vchRet.size());
        vchRet.clear();
        return false;
    }
    vchRet.resize(vchRet.size() - 4);
    return true;
}

bool DecodeBase58WithChecksum(const std::string& str, std::vector<unsigned char>& vchRet)
{
    return DecodeBase58WithChecksum(str.c_str(), vchRet);
}

//
// CBase58Payload
//

void CBase58Payload::SetData(unsigned char nVersionIn, const void* p, size_t n)
{
    nVersion = nVersionIn;
    const unsigned char* pch = static_cast<const unsigned char*>(p);
    vchPayload.assign(pch, pch + n);
}

bool CBase58Payload::FromText(const char* psz)
{
    std::vector<unsigned char> vchTemp;
    // A valid check over nothing leaves no version byte to take, so it is refused too.
    bool fValid = DecodeBase58WithChecksum(psz, vchTemp) && !vchTemp.empty();
    if (!fValid) {
        // Clears whatever the object held before, so a failed read does not leave the old value in
        // place.
        SetData(0, nullptr, 0);
        return false;
    }
    SetData(vchTemp[0], vchTemp.data() + 1, vchTemp.size() - 1);
    OPENSSL_cleanse(vchTemp.data(), vchTemp.size());
    return true;
}

std::string CBase58Payload::ToText() const
{
    CWipedBytes vch(1, nVersion);
    vch.insert(vch.end(), vchPayload.begin(), vchPayload.end());
    return EncodeWithChecksum(vch.data(), vch.size());
}

bool operator<(const CBase58Payload& a, const CBase58Payload& b)
{
    // The version decides first, then the bytes; a payload that is a prefix of another sorts
    // before it.
    if (a.nVersion != b.nVersion)
        return a.nVersion < b.nVersion;
    return std::lexicographical_compare(a.vchPayload.begin(), a.vchPayload.end(),
                                        b.vchPayload.begin(), b.vchPayload.end());
}

//
// CBase58Address
//

CBase58Address::CBase58Address(const CDestination& dest) { AddressFromDestination(*this, dest); }

bool AddressFromDestination(CBase58Address& address, const CDestination& dest)
{
    if (const CKeyID* pkeyID = std::get_if<CKeyID>(&dest)) {
        address.SetData(NetParams().PUBKEY_ADDRESS,
                        pkeyID->begin(), pkeyID->size());
        return true;
    }
    if (const CScriptID* pscriptID = std::get_if<CScriptID>(&dest)) {
        address.SetData(NetParams().SCRIPT_ADDRESS,
                        pscriptID->begin(), pscriptID->size());
        return true;
    }
    // A destination that is neither kind leaves the address as it was.
    return false;
}

bool CBase58Address::IsValid() const
{
    const CNetworkParams& params = NetParams();
    const bool fKnownVersion = nVersion == params.PUBKEY_ADDRESS || nVersion == params.SCRIPT_ADDRESS;
    return fKnownVersion && vchPayload.size() == 20;
}

CDestination CBase58Address::Destination() const
{
    // Must precede the copy below, which reads a full id from the payload whatever its length.
    if (!IsValid())
        return CNoDestination();
    Digest160 id;
    memcpy(id.begin(), vchPayload.data(), id.size());
    if (nVersion == NetParams().PUBKEY_ADDRESS)
        return CKeyID(id);
    return CScriptID(id);
}

bool CBase58Address::KeyId(CKeyID& keyID) const
{
    // On false keyID is left untouched.
    if (!IsValid() || nVersion != NetParams().PUBKEY_ADDRESS)
        return false;
    memcpy(keyID.begin(), vchPayload.data(), keyID.size());
    return true;
}

//
// CBase58Secret
//

void CBase58Secret::SetSecret(const CSecretBytes& vchSecret, bool fCompressed)
{
    ALWAYS_ASSERT(vchSecret.size() == 32);
    // Replaces the whole payload, so the compression mark has to be added after it: 32 bytes mean
    // uncompressed, 33 ending in 1 compressed.
    SetData(NetParams().SECRET_KEY, vchSecret.data(), vchSecret.size());
    if (fCompressed)
        vchPayload.push_back(1);
}

bool CBase58Secret::IsValid() const
{
    bool fKnownVersion = nVersion == NetParams().SECRET_KEY;
    return fKnownVersion &&
           (vchPayload.size() == 32 || (vchPayload.size() == 33 && vchPayload[32] == 1));
}

CSecretBytes CBase58Secret::Secret(bool& fCompressed) const
{
    // Judged by length alone, so IsValid should be asked first. A payload shorter than 32 bytes
    // gives an equally short secret.
    fCompressed = vchPayload.size() == 33;
    return CSecretBytes(vchPayload.begin(), vchPayload.begin() + std::min<size_t>(32, vchPayload.size()));
}
