// Big numbers from arbitrary bytes in their byte-vector (reversed MPI) form
// and from arbitrary 32-bit compact forms. Each value is the one the plain
// readings written here give (compared as hex text); the shortest forms read
// back to the same value; a compact form written from any value whose MPI
// length fits the size byte keeps exactly its top three MPI bytes.
#include "crypto/bignum.h"
#include "test/fuzz/fuzz.h"

#include <algorithm>

namespace {

// Hex of a big-endian magnitude without leading zeros ("0" for zero),
// "-" in front when negative and not zero.
std::string PlainHex(const std::vector<unsigned char>& vchBigEndian, bool fNegative)
{
    std::string str = BytesToHex(vchBigEndian);
    str.erase(0, std::min(str.find_first_not_of('0'), str.size()));
    if (str.empty())
        return "0";
    return fNegative ? "-" + str : str;
}

// The byte-vector form: little-endian magnitude, the sign in the top bit of
// the last byte.
std::string PlainFromBytes(const std::vector<unsigned char>& vch, bool& fNegative,
                           std::vector<unsigned char>& vchMagnitude)
{
    vchMagnitude.assign(vch.rbegin(), vch.rend());
    fNegative = !vchMagnitude.empty() && (vchMagnitude[0] & 0x80);
    if (fNegative)
        vchMagnitude[0] &= 0x7f;
    return PlainHex(vchMagnitude, fNegative);
}

// The compact form: size s in the top byte, the sign in bit 23, the 23-bit
// mantissa times 256^(s-3).
std::string PlainFromCompact(uint32_t nCompact)
{
    const unsigned int nSize = nCompact >> 24;
    std::vector<unsigned char> vch = {static_cast<unsigned char>((nCompact >> 16) & 0x7f),
                                      static_cast<unsigned char>(nCompact >> 8),
                                      static_cast<unsigned char>(nCompact)};
    if (nSize < 3)
        vch.resize(nSize);
    else
        vch.resize(nSize, 0);
    return PlainHex(vch, nCompact & 0x00800000);
}

// The shortest byte-vector form: nothing for zero; otherwise the last byte
// carries a magnitude bit unless it is only there for the sign.
bool IsShortest(const std::vector<unsigned char>& vch)
{
    if (vch.empty())
        return true;
    if (vch.back() & 0x7f)
        return true;
    return vch.size() >= 2 && (vch[vch.size() - 2] & 0x80);
}

void CheckValue(const CBigNum& bn, const std::string& strPlainHex)
{
    FUZZ_CHECK(bn.ToString(16) == strPlainHex);
    const std::vector<unsigned char> vchShortest = bn.ToBytes();
    FUZZ_CHECK(IsShortest(vchShortest));
    FUZZ_CHECK(CBigNum(vchShortest) == bn);
    if (bn.bitSize() <= 64) {
        const uint64_t nLow = bn.ToUint64();
        FUZZ_CHECK((bn < CBigNum(0) ? -CBigNum(nLow) : CBigNum(nLow)) == bn);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    const uint32_t nCompact = bytes.TakeUint32();
    const std::vector<unsigned char> vch = bytes.TakeRest();

    CBigNum bn(vch);
    bool fNegative = false;
    std::vector<unsigned char> vchMagnitude;
    CheckValue(bn, PlainFromBytes(vch, fNegative, vchMagnitude));

    // The compact form of that value: the MPI magnitude (a zero byte in
    // front when its top bit is set), its first three bytes kept.
    vchMagnitude.erase(vchMagnitude.begin(),
                       std::find_if(vchMagnitude.begin(), vchMagnitude.end(), [](unsigned char c) { return c; }));
    if (!vchMagnitude.empty() && (vchMagnitude[0] & 0x80))
        vchMagnitude.insert(vchMagnitude.begin(), 0);
    // (The size byte holds MPI lengths up to 255 only.)
    if (vchMagnitude.size() <= 255) {
        const uint32_t nFromValue = bn.ToCompact();
        FUZZ_CHECK(nFromValue >> 24 == vchMagnitude.size());
        for (size_t i = 3; i < vchMagnitude.size(); i++)
            vchMagnitude[i] = 0;
        CBigNum bnTop;
        bnTop.FromCompact(nFromValue);
        FUZZ_CHECK(bnTop.ToString(16) == PlainHex(vchMagnitude, fNegative));
        FUZZ_CHECK(bnTop.ToCompact() == nFromValue);
    }

    CBigNum bnCompact;
    bnCompact.FromCompact(nCompact);
    CheckValue(bnCompact, PlainFromCompact(nCompact));
    CBigNum bnBack;
    bnBack.FromCompact(bnCompact.ToCompact());
    FUZZ_CHECK(bnBack == bnCompact);
    return 0;
}
