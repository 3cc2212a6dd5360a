/*
 * Builds scripts byte by byte, walks them one operation at a time and measures or edits them
 * without running them. The walkers rest on ReadOperation, which checks each length against the
 * bytes left before it moves on, so push data is never taken for opcodes. The builders append
 * through the push operators, which choose the length form. Counting, text and minimal-push checks
 * each decide for themselves what a truncated script means: a partial count, an "[error]" mark or
 * a refusal.
 */
#include "primitives/script.h"

#include "crypto/bignum.h"
#include "crypto/key.h"
#include "support/log.h"

#include <stdexcept>

const char* OpcodeName(unsigned int opcode)
{
    static const char* const names[] = {
        // 0x4f to 0x60
        "-1", "OP_RESERVED", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
        "14", "15", "16",
        // 0x61 to 0x6a
        "OP_NOP", "OP_VER", "OP_IF", "OP_NOTIF", "OP_VERIF", "OP_VERNOTIF", "OP_ELSE", "OP_ENDIF",
        "OP_VERIFY", "OP_RETURN",
        // 0x6b to 0x7d
        "OP_TOALTSTACK", "OP_FROMALTSTACK", "OP_2DROP", "OP_2DUP", "OP_3DUP", "OP_2OVER",
        "OP_2ROT", "OP_2SWAP", "OP_IFDUP", "OP_DEPTH", "OP_DROP", "OP_DUP", "OP_NIP", "OP_OVER",
        "OP_PICK", "OP_ROLL", "OP_ROT", "OP_SWAP", "OP_TUCK",
        // 0x7e to 0x82
        "OP_CAT", "OP_SUBSTR", "OP_LEFT", "OP_RIGHT", "OP_SIZE",
        // 0x83 to 0x8a
        "OP_INVERT", "OP_AND", "OP_OR", "OP_XOR", "OP_EQUAL", "OP_EQUALVERIFY", "OP_RESERVED1",
        "OP_RESERVED2",
        // 0x8b to 0x92
        "OP_1ADD", "OP_1SUB", "OP_2MUL", "OP_2DIV", "OP_NEGATE", "OP_ABS", "OP_NOT",
        "OP_0NOTEQUAL",
        // 0x93 to 0x99
        "OP_ADD", "OP_SUB", "OP_MUL", "OP_DIV", "OP_MOD", "OP_LSHIFT", "OP_RSHIFT",
        // 0x9a to 0xa5
        "OP_BOOLAND", "OP_BOOLOR", "OP_NUMEQUAL", "OP_NUMEQUALVERIFY", "OP_NUMNOTEQUAL",
        "OP_LESSTHAN", "OP_GREATERTHAN", "OP_LESSTHANOREQUAL", "OP_GREATERTHANOREQUAL", "OP_MIN",
        "OP_MAX", "OP_WITHIN",
        // 0xa6 to 0xab
        "OP_RIPEMD160", "OP_SHA1", "OP_SHA256", "OP_HASH160", "OP_HASH256", "OP_CODESEPARATOR",
        // 0xac to 0xaf
        "OP_CHECKSIG", "OP_CHECKSIGVERIFY", "OP_CHECKMULTISIG", "OP_CHECKMULTISIGVERIFY",
        // 0xb0 to 0xb9
        "OP_NOP1", "OP_NOP2", "OP_NOP3", "OP_NOP4", "OP_NOP5", "OP_NOP6", "OP_NOP7", "OP_NOP8",
        "OP_NOP9", "OP_NOP10",
    };
    // Catches a missing or extra name, which would shift those after it, but not two names
    // swapped.
    static_assert(sizeof(names) / sizeof(names[0]) == OP_NOP10 - OP_NEGATIVE1 + 1);

    // These opcodes lie outside the contiguous range that the table covers.
    switch (opcode) {
    case OP_0: return "0";
    case OP_PUSHDATA1: return "OP_PUSHDATA1";
    case OP_PUSHDATA2: return "OP_PUSHDATA2";
    case OP_PUSHDATA4: return "OP_PUSHDATA4";
    case OP_PUBKEYHASH: return "OP_PUBKEYHASH";
    case OP_PUBKEY: return "OP_PUBKEY";
    case OP_INVALIDOPCODE: return "OP_INVALIDOPCODE";
    }
    if (opcode >= OP_NEGATIVE1 && opcode <= OP_NOP10)
        return names[opcode - OP_NEGATIVE1];
    return "OP_UNKNOWN";
}

std::string StackValueToString(const std::vector<unsigned char>& vch)
{
    // Up to four bytes of sign and magnitude fit an int: the single byte 0x11 shows as "17" and
    // 0x81 as "-1".
    if (vch.size() > 4)
        return BytesToHex(vch);
    return FormatText("%d", CBigNum(vch).ToInt());
}

CScript& CScript::operator<<(Opcode opcode)
{
    if (opcode < 0 || opcode > 0xff)
        throw std::runtime_error("CScript::operator<<() : invalid opcode");
    push_back(static_cast<unsigned char>(opcode));
    return *this;
}

CScript& CScript::operator<<(const std::vector<unsigned char>& vch)
{
    size_t n = vch.size();
    // Below 0x4c the length byte doubles as the opcode, so a longer push needs a separate length
    // field.
    if (n < OP_PUSHDATA1) {
        push_back(static_cast<unsigned char>(n));
    } else if (n <= 0xff) {
        push_back(OP_PUSHDATA1);
        push_back(static_cast<unsigned char>(n));
    } else if (n <= 0xffff) {
        // The low byte goes first: a length of 300 (0x012c) is written as 2c 01.
        push_back(OP_PUSHDATA2);
        push_back(static_cast<unsigned char>(n));
        push_back(static_cast<unsigned char>(n >> 8));
    } else {
        push_back(OP_PUSHDATA4);
        for (int i = 0; i < 4; i++)
            push_back(static_cast<unsigned char>(n >> (8 * i)));
    }
    insert(end(), vch.begin(), vch.end());
    return *this;
}

CScript& CScript::operator<<(const CPublicKey& key)
{
    return *this << key.Raw();
}

CScript& CScript::AppendInteger(int64_t n)
{
    // The offset is 0x50: -1 becomes 0x4f and 16 becomes 0x60. Zero must not take this path, since
    // 0x50 is OP_RESERVED.
    if (n == -1 || (n >= 1 && n <= 16)) {
        push_back(static_cast<unsigned char>(n + (OP_1 - 1)));
        return *this;
    }
    return *this << CBigNum(n).ToBytes();
}

CScript operator+(const CScript& a, const CScript& b)
{
    CScript ret = a;
    ret.insert(ret.end(), b.begin(), b.end());
    return ret;
}

// ReadOp with or without a data output.
static bool ReadOperation(const CScript& script, CScript::const_iterator& pc, Opcode& opcodeRet,
                          std::vector<unsigned char>* pvchData)
{
    // The failure result is set first, so every early return below reports it; the real opcode is
    // stored only once the whole operation has been read.
    opcodeRet = OP_INVALIDOPCODE;
    if (pvchData)
        pvchData->clear();
    CScript::const_iterator pend = script.end();
    if (pc >= pend)
        return false;

    unsigned int opcode = *pc++;
    if (opcode <= OP_PUSHDATA4) {
        size_t nLenBytes = opcode == OP_PUSHDATA1 ? 1 : opcode == OP_PUSHDATA2 ? 2 : opcode == OP_PUSHDATA4 ? 4 : 0;
        // A direct push carries its size in the opcode; for the OP_PUSHDATA forms the size starts
        // at 0 and is gathered from the length bytes.
        uint64_t nSize = nLenBytes == 0 ? opcode : 0;
        if (size_t(pend - pc) < nLenBytes)
            return false;
        for (size_t i = 0; i < nLenBytes; i++)
            nSize |= uint64_t(*pc++) << (8 * i);
        // The claimed size is compared with what remains before any iterator moves by it, as a
        // 4-byte length can claim almost 4 GiB in a script of a few bytes.
        if (uint64_t(pend - pc) < nSize)
            return false;
        if (pvchData)
            pvchData->assign(pc, pc + nSize);
        pc += nSize;
    }
    opcodeRet = static_cast<Opcode>(opcode);
    return true;
}

bool CScript::ReadOp(const_iterator& pc, Opcode& opcode, std::vector<unsigned char>& vchData) const
{
    return ReadOperation(*this, pc, opcode, &vchData);
}

bool CScript::ReadOp(const_iterator& pc, Opcode& opcode) const
{
    return ReadOperation(*this, pc, opcode, nullptr);
}

std::string CScript::ToString(bool fShort) const
{
    std::string str;
    Opcode opcode;
    std::vector<unsigned char> vch;
    const_iterator pc = begin();
    while (pc < end()) {
        if (!str.empty())
            str += " ";
        if (!ReadOp(pc, opcode, vch)) {
            str += "[error]";
            return str;
        }
        if (opcode <= OP_PUSHDATA4) {
            std::string strValue = StackValueToString(vch);
            str += fShort ? strValue.substr(0, 10) : strValue;
        } else {
            str += OpcodeName(opcode);
        }
    }
    return str;
}

int CScript::RemoveAllOf(const CScript& pattern)
{
    int nFound = 0;
    if (pattern.empty())
        return nFound;
    iterator pc = begin();
    Opcode opcode;
    do {
        // Testing the same position again after an erase catches adjacent matches and those the
        // removal has just formed. Only then does the walk step over one operation, so matches
        // start at boundaries: removing 0xab from 01 ab ab takes the last byte and leaves the
        // first, which is push data.
        while (size_t(end() - pc) >= pattern.size() && std::equal(pattern.begin(), pattern.end(), pc)) {
            pc = erase(pc, pc + pattern.size());
            nFound++;
        }
        const_iterator pcRead = pc;
        bool fRead = ReadOp(pcRead, opcode);
        // ReadOp moves a const_iterator, while erase and the comparison work on pc, so the
        // position is carried over as an offset.
        pc = begin() + (pcRead - cbegin());
        // The end of the script and a truncated push both stop the loop; removals made up to there
        // stand.
        if (!fRead)
            break;
    } while (true);
    return nFound;
}

bool CScript::HasMinimalPushes() const
{
    const_iterator pc = begin();
    Opcode opcode;
    std::vector<unsigned char> vch;
    while (pc < end()) {
        if (!ReadOp(pc, opcode, vch))
            return false;
        if (opcode > OP_16)
            continue;
        // The bytes 01 05 are refused because OP_5 says the same in one byte.
        if (opcode < OP_PUSHDATA1 && opcode > OP_0 && vch.size() == 1 && vch[0] <= 16)
            return false;
        // 75 (0x4b) is the longest direct push; the next two tests likewise refuse a length that
        // the next smaller form could hold.
        if (opcode == OP_PUSHDATA1 && vch.size() <= 75)
            return false;
        if (opcode == OP_PUSHDATA2 && vch.size() <= 0xff)
            return false;
        if (opcode == OP_PUSHDATA4 && vch.size() <= 0xffff)
            return false;
    }
    return true;
}

unsigned int CScript::CountSigOps(bool fAccurate) const
{
    unsigned int n = 0;
    const_iterator pc = begin();
    Opcode opcode;
    // No opcode precedes the first operation, so a multisig check at the very start counts 20.
    Opcode opcodeLast = OP_INVALIDOPCODE;
    while (pc < end()) {
        if (!ReadOp(pc, opcode))
            break;
        if (opcode == OP_CHECKSIG || opcode == OP_CHECKSIGVERIFY) {
            n++;
        } else if (opcode == OP_CHECKMULTISIG || opcode == OP_CHECKMULTISIGVERIFY) {
            // OP_3 (0x53) less 0x50 adds 3. OP_0 is outside the range and so leads to 20, as does
            // any other preceding opcode.
            if (fAccurate && opcodeLast >= OP_1 && opcodeLast <= OP_16)
                n += opcodeLast - (OP_1 - 1);
            else
                n += 20;
        }
        opcodeLast = opcode;
    }
    return n;
}

unsigned int CScript::CountScriptHashSigOps(const CScript& scriptSig) const
{
    if (!IsScriptHashTemplate())
        return CountSigOps(true);

    // The redeem script is the data of the last push of scriptSig.
    const_iterator pc = scriptSig.begin();
    Opcode opcode;
    std::vector<unsigned char> vchData;
    while (pc < scriptSig.end()) {
        if (!scriptSig.ReadOp(pc, opcode, vchData))
            return 0;
        // OP_1 to OP_16 pass as pushes, but ReadOp leaves vchData empty for them. When one comes
        // last, the redeem script is therefore empty and the count 0, as it is for an empty
        // scriptSig.
        if (opcode > OP_16)
            return 0;
    }
    CScript redeemScript(vchData.begin(), vchData.end());
    return redeemScript.CountSigOps(true);
}

bool CScript::IsScriptHashTemplate() const
{
    // The size test must stay first, since it makes the three indexes valid. 23 is the two
    // opcodes, the length byte 0x14 and its 20 bytes.
    return size() == 23 && (*this)[0] == OP_HASH160 && (*this)[1] == 0x14 && (*this)[22] == OP_EQUAL;
}

namespace {

Opcode SmallNumberOpcode(int n)
{
    // Zero needs its own case because the formula would give 0x50, OP_RESERVED. The caller keeps n
    // within 0 to 16.
    return n == 0 ? OP_0 : static_cast<Opcode>(OP_1 + n - 1);
}

}  // namespace

void CScript::AssignDestination(const CDestination& dest)
{
    // Clearing first means that a destination holding neither kind of id leaves an empty script.
    clear();
    if (const CKeyID* pKeyId = std::get_if<CKeyID>(&dest))
        *this << OP_DUP << OP_HASH160 << std::vector<unsigned char>(pKeyId->begin(), pKeyId->end()) << OP_EQUALVERIFY
              << OP_CHECKSIG;
    else if (const CScriptID* pScriptId = std::get_if<CScriptID>(&dest))
        *this << OP_HASH160 << std::vector<unsigned char>(pScriptId->begin(), pScriptId->end()) << OP_EQUAL;
}

bool CScript::AssignMultisig(int nRequired, const std::vector<CKey>& vKeys)
{
    // The counts are small-number opcodes: there is none above 16.
    if (nRequired < 0 || nRequired > 16 || vKeys.size() > 16)
        return false;
    // Cleared only after the counts are accepted, so a refusal keeps the old contents.
    clear();
    *this << SmallNumberOpcode(nRequired);
    // The order of vKeys shapes the bytes: the same keys in another order make a different script
    // with a different hash.
    for (const CKey& key : vKeys)
        *this << key.GetPubKey();
    *this << SmallNumberOpcode(static_cast<int>(vKeys.size())) << OP_CHECKMULTISIG;
    return true;
}
