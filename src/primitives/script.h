// Scripts as values: the byte form of the scripts that lock outputs and
// unlock inputs, the opcode set with its display names, the push and number
// builders, walking a script one operation at a time, its text form, and the
// measurements the chain takes of a script without running it. Running a
// script is interpreter.h.
//
// A script is a row of operations. Each is one opcode byte; the push opcodes
// are followed by their data:
//
//   0x00          nothing; pushes the empty value
//   0x01 - 0x4b   that many data bytes
//   0x4c          1 length byte, then the data     (OP_PUSHDATA1)
//   0x4d          2-byte length, then the data     (OP_PUSHDATA2)
//   0x4e          4-byte length, then the data     (OP_PUSHDATA4)
//   0x4f - 0xff   nothing; not a push
//
// Lengths are little-endian. Numbers on the script stack are sign and
// magnitude, little-endian, with the sign in the top bit of the last byte;
// the empty value is 0. They are the byte form of CBigNum.
#ifndef QUORVELLA_PRIMITIVES_SCRIPT_H
#define QUORVELLA_PRIMITIVES_SCRIPT_H

#include "crypto/keyid.h"

#include <cstdint>
#include <string>
#include <vector>

class CKey;
class CPublicKey;

// Values outside 0 to 255 can be formed (the enum is an int) but never
// written into a script.
enum Opcode : int {
    // Pushes.
    OP_0 = 0x00,
    OP_PUSHDATA1 = 0x4c,
    OP_PUSHDATA2 = 0x4d,
    OP_PUSHDATA4 = 0x4e,
    OP_NEGATIVE1 = 0x4f,
    OP_RESERVED = 0x50,
    OP_1 = 0x51,
    OP_2 = 0x52,
    OP_3 = 0x53,
    OP_4 = 0x54,
    OP_5 = 0x55,
    OP_6 = 0x56,
    OP_7 = 0x57,
    OP_8 = 0x58,
    OP_9 = 0x59,
    OP_10 = 0x5a,
    OP_11 = 0x5b,
    OP_12 = 0x5c,
    OP_13 = 0x5d,
    OP_14 = 0x5e,
    OP_15 = 0x5f,
    OP_16 = 0x60,

    // Flow control.
    OP_NOP = 0x61,
    OP_VER = 0x62,
    OP_IF = 0x63,
    OP_NOTIF = 0x64,
    OP_VERIF = 0x65,
    OP_VERNOTIF = 0x66,
    OP_ELSE = 0x67,
    OP_ENDIF = 0x68,
    OP_VERIFY = 0x69,
    OP_RETURN = 0x6a,

    // Stack.
    OP_TOALTSTACK = 0x6b,
    OP_FROMALTSTACK = 0x6c,
    OP_2DROP = 0x6d,
    OP_2DUP = 0x6e,
    OP_3DUP = 0x6f,
    OP_2OVER = 0x70,
    OP_2ROT = 0x71,
    OP_2SWAP = 0x72,
    OP_IFDUP = 0x73,
    OP_DEPTH = 0x74,
    OP_DROP = 0x75,
    OP_DUP = 0x76,
    OP_NIP = 0x77,
    OP_OVER = 0x78,
    OP_PICK = 0x79,
    OP_ROLL = 0x7a,
    OP_ROT = 0x7b,
    OP_SWAP = 0x7c,
    OP_TUCK = 0x7d,

    // Splicing.
    OP_CAT = 0x7e,
    OP_SUBSTR = 0x7f,
    OP_LEFT = 0x80,
    OP_RIGHT = 0x81,
    OP_SIZE = 0x82,

    // Bit logic.
    OP_INVERT = 0x83,
    OP_AND = 0x84,
    OP_OR = 0x85,
    OP_XOR = 0x86,
    OP_EQUAL = 0x87,
    OP_EQUALVERIFY = 0x88,
    OP_RESERVED1 = 0x89,
    OP_RESERVED2 = 0x8a,

    // Numbers.
    OP_1ADD = 0x8b,
    OP_1SUB = 0x8c,
    OP_2MUL = 0x8d,
    OP_2DIV = 0x8e,
    OP_NEGATE = 0x8f,
    OP_ABS = 0x90,
    OP_NOT = 0x91,
    OP_0NOTEQUAL = 0x92,
    OP_ADD = 0x93,
    OP_SUB = 0x94,
    OP_MUL = 0x95,
    OP_DIV = 0x96,
    OP_MOD = 0x97,
    OP_LSHIFT = 0x98,
    OP_RSHIFT = 0x99,
    OP_BOOLAND = 0x9a,
    OP_BOOLOR = 0x9b,
    OP_NUMEQUAL = 0x9c,
    OP_NUMEQUALVERIFY = 0x9d,
    OP_NUMNOTEQUAL = 0x9e,
    OP_LESSTHAN = 0x9f,
    OP_GREATERTHAN = 0xa0,
    OP_LESSTHANOREQUAL = 0xa1,
    OP_GREATERTHANOREQUAL = 0xa2,
    OP_MIN = 0xa3,
    OP_MAX = 0xa4,
    OP_WITHIN = 0xa5,

    // Hashes and signatures.
    OP_RIPEMD160 = 0xa6,
    OP_SHA1 = 0xa7,
    OP_SHA256 = 0xa8,
    OP_HASH160 = 0xa9,
    OP_HASH256 = 0xaa,
    OP_CODESEPARATOR = 0xab,
    OP_CHECKSIG = 0xac,
    OP_CHECKSIGVERIFY = 0xad,
    OP_CHECKMULTISIG = 0xae,
    OP_CHECKMULTISIGVERIFY = 0xaf,

    // No operation.
    OP_NOP1 = 0xb0,
    OP_NOP2 = 0xb1,
    OP_NOP3 = 0xb2,
    OP_NOP4 = 0xb3,
    OP_NOP5 = 0xb4,
    OP_NOP6 = 0xb5,
    OP_NOP7 = 0xb6,
    OP_NOP8 = 0xb7,
    OP_NOP9 = 0xb8,
    OP_NOP10 = 0xb9,

    // Placeholders of the output-script templates; they fail when run.
    OP_SMALLNUMBER = 0xfa,
    OP_PUBKEYLIST = 0xfb,
    OP_PUBKEYHASH = 0xfd,
    OP_PUBKEY = 0xfe,

    // What ReadOp reports when it cannot read an operation.
    OP_INVALIDOPCODE = 0xff,
};

// The display name of an opcode: "0", "-1", "1" to "16" for the number
// opcodes, "OP_DUP" and the like for the others, "OP_UNKNOWN" for the
// direct pushes 0x01 to 0x4b, for values without a name (0xba to 0xfc) and
// for anything above 255.
const char* OpcodeName(unsigned int opcode);

// The text of one stack value: lower-case hex of its bytes when it has more
// than 4, otherwise its number in decimal ("0" for the empty value).
std::string StackValueToString(const std::vector<unsigned char>& vch);

// A script: its bytes and nothing else. Serialized as a byte vector.
class CScript : public std::vector<unsigned char>
{
public:
    CScript() {}
    CScript(const_iterator pbegin, const_iterator pend) : std::vector<unsigned char>(pbegin, pend) {}
    CScript(const unsigned char* pbegin, const unsigned char* pend)
        : std::vector<unsigned char>(pbegin, pend)
    {
    }

    // Appends the opcode byte; throws std::runtime_error
    // "CScript::operator<<() : invalid opcode" outside 0 to 255.
    CScript& operator<<(Opcode opcode);
    // Appends a push of the bytes in its shortest length form: below 76
    // bytes the length byte itself (so the empty push is 0x00), below 256
    // OP_PUSHDATA1, below 65536 OP_PUSHDATA2, else OP_PUSHDATA4.
    CScript& operator<<(const std::vector<unsigned char>& vch);
    // Appends a push of the key's 33 or 65 bytes.
    CScript& operator<<(const CPublicKey& key);

    // Appends a number: OP_NEGATIVE1 for -1, OP_1 to OP_16 for 1 to 16,
    // otherwise a push of its shortest script-number bytes (0 is the empty
    // push, 17 the push of 0x11).
    CScript& AppendInteger(int64_t n);

    // The bytes of a followed by those of b.
    friend CScript operator+(const CScript& a, const CScript& b);

    // Reads the operation at pc into opcode (and its data, for a push, into
    // vchData) and moves pc past it. False, with opcode OP_INVALIDOPCODE
    // and vchData empty, at the end of the script or on a truncated push
    // (pc then stays behind the opcode, or behind a complete length).
    bool ReadOp(const_iterator& pc, Opcode& opcode, std::vector<unsigned char>& vchData) const;
    bool ReadOp(const_iterator& pc, Opcode& opcode) const;

    // The operations separated by single blanks: pushes as
    // StackValueToString (cut to 10 characters with fShort), other opcodes
    // by name; an operation that cannot be read shows "[error]" and ends the
    // text.
    std::string ToString(bool fShort = false) const;

    // Removes every occurrence of the pattern that starts at an operation
    // boundary, also those that a removal forms; the number removed. An empty
    // pattern removes nothing.
    int RemoveAllOf(const CScript& pattern);

    // True when every push uses its shortest encoding (and no number 0 to 16
    // is pushed as a one-byte value); false for a truncated script.
    bool HasMinimalPushes() const;

    // The signature operations: 1 for each OP_CHECKSIG(VERIFY), and for each
    // OP_CHECKMULTISIG(VERIFY) the key count n of a directly preceding OP_n
    // when fAccurate, else 20. A truncated push ends the count.
    unsigned int CountSigOps(bool fAccurate) const;

    // For an output script: its accurate count, or, for the script-hash
    // form, the accurate count of the redeem script that scriptSig, the
    // spending signature script, ends with; 0 when scriptSig is truncated or
    // holds anything but pushes.
    unsigned int CountScriptHashSigOps(const CScript& scriptSig) const;

    // OP_HASH160, a 20-byte push, OP_EQUAL: the script-hash output form.
    bool IsScriptHashTemplate() const;

    // The standard output scripts. AssignDestination
    // replaces the contents by the script paying to dest: OP_DUP OP_HASH160
    // <key id> OP_EQUALVERIFY OP_CHECKSIG, OP_HASH160 <script id> OP_EQUAL,
    // or nothing for no destination. AssignMultisig replaces them by OP_m,
    // the keys' public keys in order, OP_n, OP_CHECKMULTISIG; both counts
    // are small-number opcodes, so m or n outside 0 to 16 is refused
    // (false), leaving the script as it was.
    void AssignDestination(const CDestination& dest);
    [[nodiscard]] bool AssignMultisig(int nRequired, const std::vector<CKey>& vKeys);
};

#endif  // QUORVELLA_PRIMITIVES_SCRIPT_H
