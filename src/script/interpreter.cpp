#include "script/interpreter.h"

#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "crypto/ecverify.h"
#include "crypto/random.h"
#include "primitives/transaction.h"
#include "script/scriptsettings.h"
#include "support/log.h"

#include <openssl/ripemd.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

// The values that results are pushed as and numbers compared with.
static const StackValue vchFalse;
static const StackValue vchTrue(1, 1);
static const CBigNum bnZero(0);
static const CBigNum bnOne(1);

void popstack(std::vector<StackValue>& stack)
{
    if (stack.empty())
        throw std::runtime_error("popstack() : stack empty");
    stack.pop_back();
}

bool StackValueToBool(const StackValue& vch)
{
    for (size_t i = 0; i < vch.size(); i++) {
        if (vch[i] != 0)
            return !(i == vch.size() - 1 && vch[i] == 0x80);
    }
    return false;
}

CBigNum CastToBigNum(const StackValue& vch)
{
    if (vch.size() > MAX_NUMBER_BYTES)
        throw std::runtime_error("CastToBigNum() : overflow");
    // Through the shortest form, so that negative zero becomes zero.
    return CBigNum(CBigNum(vch).ToBytes());
}

bool CheckSignatureEncoding(const std::vector<unsigned char>& vchSig)
{
    // 0x30 <total length> 0x02 <lenR> <R> 0x02 <lenS> <S> <hash type>
    size_t nSize = vchSig.size();
    if (nSize < 9)
        return LogError("Non-canonical signature: too short");
    if (nSize > 73)
        return LogError("Non-canonical signature: too long");
    unsigned char nHashType = vchSig[nSize - 1] & ~HASHTYPE_ANYONECANPAY;
    if (nHashType < HASHTYPE_ALL || nHashType > HASHTYPE_SINGLE)
        return LogError("Non-canonical signature: unknown hashtype byte");
    if (vchSig[0] != 0x30)
        return LogError("Non-canonical signature: wrong type");
    if (vchSig[1] != nSize - 3)
        return LogError("Non-canonical signature: wrong length marker");
    size_t nLenR = vchSig[3];
    if (5 + nLenR >= nSize)
        return LogError("Non-canonical signature: S length misplaced");
    size_t nLenS = vchSig[5 + nLenR];
    if (nLenR + nLenS + 7 != nSize)
        return LogError("Non-canonical signature: R+S length mismatch");

    const unsigned char* R = &vchSig[4];
    if (R[-2] != 0x02)
        return LogError("Non-canonical signature: R value type mismatch");
    if (nLenR == 0)
        return LogError("Non-canonical signature: R length is zero");
    if (R[0] & 0x80)
        return LogError("Non-canonical signature: R value negative");
    if (nLenR > 1 && R[0] == 0x00 && !(R[1] & 0x80))
        return LogError("Non-canonical signature: R value excessively padded");

    const unsigned char* S = &vchSig[nLenR + 6];
    if (S[-2] != 0x02)
        return LogError("Non-canonical signature: S value type mismatch");
    if (nLenS == 0)
        return LogError("Non-canonical signature: S length is zero");
    if (S[0] & 0x80)
        return LogError("Non-canonical signature: S value negative");
    if (nLenS > 1 && S[0] == 0x00 && !(S[1] & 0x80))
        return LogError("Non-canonical signature: S value excessively padded");
    if (nLenS > 1 && nLenS > 32)
        return LogError("Non-canonical signature: S value is unnecessarily high");
    return true;
}

bool CheckPubKeyEncoding(const std::vector<unsigned char>& vchPubKey)
{
    if (vchPubKey.size() < 33)
        return LogError("Non-canonical public key: too short");
    if (vchPubKey[0] == 0x04) {
        if (vchPubKey.size() != 65)
            return LogError("Non-canonical public key: invalid length for uncompressed key");
    } else if (vchPubKey[0] == 0x02 || vchPubKey[0] == 0x03) {
        if (vchPubKey.size() != 33)
            return LogError("Non-canonical public key: invalid length for compressed key");
    } else {
        return LogError("Non-canonical public key: compressed nor uncompressed");
    }
    return true;
}

static bool IsDisabledOpcode(Opcode opcode)
{
    return (opcode >= OP_CAT && opcode <= OP_RIGHT) || (opcode >= OP_INVERT && opcode <= OP_XOR) ||
           opcode == OP_2MUL || opcode == OP_2DIV || (opcode >= OP_MUL && opcode <= OP_RSHIFT);
}

// The value i places from the end (-1 is the top); throws when there is none.
static StackValue& StackTop(std::vector<StackValue>& stack, int i)
{
    return stack.at(stack.size() + i);
}

// Whether the signature and key pass the encoding rules and verify.
static bool CheckSignatureAndKey(const StackValue& vchSig, const StackValue& vchPubKey,
                                 const CScript& scriptCode, const CTransaction& txTo,
                                 unsigned int nIn, int nHashType)
{
    return CheckSignatureEncoding(vchSig) && CheckPubKeyEncoding(vchPubKey) &&
           CheckScriptSignature(vchSig, vchPubKey, scriptCode, txTo, nIn, nHashType);
}

static StackValue HashValue(Opcode opcode, const StackValue& vch)
{
    const unsigned char* p = vch.empty() ? nullptr : vch.data();
    StackValue vchHash;
    switch (opcode) {
    case OP_RIPEMD160:
        vchHash.resize(RIPEMD160_DIGEST_LENGTH);
        RIPEMD160(p, vch.size(), vchHash.data());
        break;
    case OP_SHA1:
        vchHash.resize(SHA_DIGEST_LENGTH);
        SHA1(p, vch.size(), vchHash.data());
        break;
    case OP_SHA256:
        vchHash.resize(SHA256_DIGEST_LENGTH);
        SHA256(p, vch.size(), vchHash.data());
        break;
    case OP_HASH160: {
        Digest160 hash = Hash160(vch.begin(), vch.end());
        vchHash.assign(hash.begin(), hash.end());
        break;
    }
    default: {
        uint256 hash = DoubleSha256(vch.begin(), vch.end());
        vchHash.assign(hash.begin(), hash.end());
        break;
    }
    }
    return vchHash;
}

// One operation that is executed or, for the conditionals, skipped; false
// fails the run.
static bool ExecuteOp(Opcode opcode, bool fExec, std::vector<StackValue>& stack,
                      std::vector<StackValue>& altstack, std::vector<bool>& vfExec, int& nOpCount,
                      CScript::const_iterator pc, CScript::const_iterator& pbegincodehash,
                      CScript::const_iterator pend, const CTransaction& txTo, unsigned int nIn,
                      int nHashType)
{
    switch (opcode) {
    case OP_NEGATIVE1:
    case OP_1: case OP_2: case OP_3: case OP_4: case OP_5: case OP_6: case OP_7: case OP_8:
    case OP_9: case OP_10: case OP_11: case OP_12: case OP_13: case OP_14: case OP_15: case OP_16:
        stack.push_back(CBigNum(int(opcode) - int(OP_1 - 1)).ToBytes());
        return true;

    case OP_NOP:
    case OP_NOP1: case OP_NOP2: case OP_NOP3: case OP_NOP4: case OP_NOP5:
    case OP_NOP6: case OP_NOP7: case OP_NOP8: case OP_NOP9: case OP_NOP10:
        return true;

    case OP_IF:
    case OP_NOTIF: {
        bool fValue = false;
        if (fExec) {
            if (stack.empty())
                return false;
            fValue = StackValueToBool(StackTop(stack, -1));
            if (opcode == OP_NOTIF)
                fValue = !fValue;
            popstack(stack);
        }
        vfExec.push_back(fValue);
        return true;
    }
    case OP_ELSE:
        if (vfExec.empty())
            return false;
        vfExec.back() = !vfExec.back();
        return true;
    case OP_ENDIF:
        if (vfExec.empty())
            return false;
        vfExec.pop_back();
        return true;
    case OP_VERIFY:
        if (stack.empty() || !StackValueToBool(StackTop(stack, -1)))
            return false;
        popstack(stack);
        return true;

    case OP_TOALTSTACK:
        if (stack.empty())
            return false;
        altstack.push_back(StackTop(stack, -1));
        popstack(stack);
        return true;
    case OP_FROMALTSTACK:
        if (altstack.empty())
            return false;
        stack.push_back(StackTop(altstack, -1));
        popstack(altstack);
        return true;
    case OP_2DROP:
        if (stack.size() < 2)
            return false;
        popstack(stack);
        popstack(stack);
        return true;
    case OP_2DUP: {
        if (stack.size() < 2)
            return false;
        StackValue vch1 = StackTop(stack, -2);
        StackValue vch2 = StackTop(stack, -1);
        stack.push_back(std::move(vch1));
        stack.push_back(std::move(vch2));
        return true;
    }
    case OP_3DUP: {
        if (stack.size() < 3)
            return false;
        StackValue vch1 = StackTop(stack, -3);
        StackValue vch2 = StackTop(stack, -2);
        StackValue vch3 = StackTop(stack, -1);
        stack.push_back(std::move(vch1));
        stack.push_back(std::move(vch2));
        stack.push_back(std::move(vch3));
        return true;
    }
    case OP_2OVER: {
        if (stack.size() < 4)
            return false;
        StackValue vch1 = StackTop(stack, -4);
        StackValue vch2 = StackTop(stack, -3);
        stack.push_back(std::move(vch1));
        stack.push_back(std::move(vch2));
        return true;
    }
    case OP_2ROT: {
        if (stack.size() < 6)
            return false;
        StackValue vch1 = StackTop(stack, -6);
        StackValue vch2 = StackTop(stack, -5);
        stack.erase(stack.end() - 6, stack.end() - 4);
        stack.push_back(std::move(vch1));
        stack.push_back(std::move(vch2));
        return true;
    }
    case OP_2SWAP:
        if (stack.size() < 4)
            return false;
        std::swap(StackTop(stack, -4), StackTop(stack, -2));
        std::swap(StackTop(stack, -3), StackTop(stack, -1));
        return true;
    case OP_IFDUP:
        if (stack.empty())
            return false;
        if (StackValueToBool(StackTop(stack, -1))) {
            StackValue vch = StackTop(stack, -1);
            stack.push_back(std::move(vch));
        }
        return true;
    case OP_DEPTH:
        stack.push_back(CBigNum(int64_t(stack.size())).ToBytes());
        return true;
    case OP_DROP:
        if (stack.empty())
            return false;
        popstack(stack);
        return true;
    case OP_DUP: {
        if (stack.empty())
            return false;
        StackValue vch = StackTop(stack, -1);
        stack.push_back(std::move(vch));
        return true;
    }
    case OP_NIP:
        if (stack.size() < 2)
            return false;
        stack.erase(stack.end() - 2);
        return true;
    case OP_OVER: {
        if (stack.size() < 2)
            return false;
        StackValue vch = StackTop(stack, -2);
        stack.push_back(std::move(vch));
        return true;
    }
    case OP_PICK:
    case OP_ROLL: {
        if (stack.size() < 2)
            return false;
        int n = CastToBigNum(StackTop(stack, -1)).ToInt();
        popstack(stack);
        if (n < 0 || n >= int(stack.size()))
            return false;
        StackValue vch = StackTop(stack, -n - 1);
        if (opcode == OP_ROLL)
            stack.erase(stack.end() - n - 1);
        stack.push_back(std::move(vch));
        return true;
    }
    case OP_ROT:
        if (stack.size() < 3)
            return false;
        std::swap(StackTop(stack, -3), StackTop(stack, -2));
        std::swap(StackTop(stack, -2), StackTop(stack, -1));
        return true;
    case OP_SWAP:
        if (stack.size() < 2)
            return false;
        std::swap(StackTop(stack, -2), StackTop(stack, -1));
        return true;
    case OP_TUCK: {
        if (stack.size() < 2)
            return false;
        StackValue vch = StackTop(stack, -1);
        stack.insert(stack.end() - 2, std::move(vch));
        return true;
    }
    case OP_SIZE:
        if (stack.empty())
            return false;
        stack.push_back(CBigNum(int64_t(StackTop(stack, -1).size())).ToBytes());
        return true;

    case OP_EQUAL:
    case OP_EQUALVERIFY: {
        if (stack.size() < 2)
            return false;
        bool fEqual = StackTop(stack, -2) == StackTop(stack, -1);
        popstack(stack);
        popstack(stack);
        stack.push_back(fEqual ? vchTrue : vchFalse);
        if (opcode == OP_EQUALVERIFY) {
            if (!fEqual)
                return false;
            popstack(stack);
        }
        return true;
    }

    case OP_1ADD:
    case OP_1SUB:
    case OP_NEGATE:
    case OP_ABS:
    case OP_NOT:
    case OP_0NOTEQUAL: {
        if (stack.empty())
            return false;
        CBigNum bn = CastToBigNum(StackTop(stack, -1));
        switch (opcode) {
        case OP_1ADD: bn += bnOne; break;
        case OP_1SUB: bn -= bnOne; break;
        case OP_NEGATE: bn = -bn; break;
        case OP_ABS: if (bn < bnZero) bn = -bn; break;
        case OP_NOT: bn = CBigNum(bn == bnZero ? 1 : 0); break;
        default: bn = CBigNum(bn != bnZero ? 1 : 0); break;
        }
        popstack(stack);
        stack.push_back(bn.ToBytes());
        return true;
    }

    case OP_ADD:
    case OP_SUB:
    case OP_BOOLAND:
    case OP_BOOLOR:
    case OP_NUMEQUAL:
    case OP_NUMEQUALVERIFY:
    case OP_NUMNOTEQUAL:
    case OP_LESSTHAN:
    case OP_GREATERTHAN:
    case OP_LESSTHANOREQUAL:
    case OP_GREATERTHANOREQUAL:
    case OP_MIN:
    case OP_MAX: {
        if (stack.size() < 2)
            return false;
        CBigNum bn1 = CastToBigNum(StackTop(stack, -2));
        CBigNum bn2 = CastToBigNum(StackTop(stack, -1));
        CBigNum bn;
        switch (opcode) {
        case OP_ADD: bn = bn1 + bn2; break;
        case OP_SUB: bn = bn1 - bn2; break;
        case OP_BOOLAND: bn = CBigNum(bn1 != bnZero && bn2 != bnZero ? 1 : 0); break;
        case OP_BOOLOR: bn = CBigNum(bn1 != bnZero || bn2 != bnZero ? 1 : 0); break;
        case OP_NUMEQUAL:
        case OP_NUMEQUALVERIFY: bn = CBigNum(bn1 == bn2 ? 1 : 0); break;
        case OP_NUMNOTEQUAL: bn = CBigNum(bn1 != bn2 ? 1 : 0); break;
        case OP_LESSTHAN: bn = CBigNum(bn1 < bn2 ? 1 : 0); break;
        case OP_GREATERTHAN: bn = CBigNum(bn1 > bn2 ? 1 : 0); break;
        case OP_LESSTHANOREQUAL: bn = CBigNum(bn1 <= bn2 ? 1 : 0); break;
        case OP_GREATERTHANOREQUAL: bn = CBigNum(bn1 >= bn2 ? 1 : 0); break;
        case OP_MIN: bn = bn1 < bn2 ? bn1 : bn2; break;
        default: bn = bn1 > bn2 ? bn1 : bn2; break;
        }
        popstack(stack);
        popstack(stack);
        stack.push_back(bn.ToBytes());
        if (opcode == OP_NUMEQUALVERIFY) {
            if (!StackValueToBool(StackTop(stack, -1)))
                return false;
            popstack(stack);
        }
        return true;
    }
    case OP_WITHIN: {
        if (stack.size() < 3)
            return false;
        CBigNum bn = CastToBigNum(StackTop(stack, -3));
        CBigNum bnMin = CastToBigNum(StackTop(stack, -2));
        CBigNum bnMax = CastToBigNum(StackTop(stack, -1));
        bool fValue = bnMin <= bn && bn < bnMax;
        popstack(stack);
        popstack(stack);
        popstack(stack);
        stack.push_back(fValue ? vchTrue : vchFalse);
        return true;
    }

    case OP_RIPEMD160:
    case OP_SHA1:
    case OP_SHA256:
    case OP_HASH160:
    case OP_HASH256: {
        if (stack.empty())
            return false;
        StackValue vchHash = HashValue(opcode, StackTop(stack, -1));
        popstack(stack);
        stack.push_back(std::move(vchHash));
        return true;
    }
    case OP_CODESEPARATOR:
        pbegincodehash = pc;
        return true;

    case OP_CHECKSIG:
    case OP_CHECKSIGVERIFY: {
        if (stack.size() < 2)
            return false;
        const StackValue& vchSig = StackTop(stack, -2);
        const StackValue& vchPubKey = StackTop(stack, -1);
        // The script code, without the signature should it hold it.
        CScript scriptCode(pbegincodehash, pend);
        scriptCode.RemoveAllOf(CScript() << vchSig);
        bool fSuccess = CheckSignatureAndKey(vchSig, vchPubKey, scriptCode, txTo, nIn, nHashType);
        popstack(stack);
        popstack(stack);
        stack.push_back(fSuccess ? vchTrue : vchFalse);
        if (opcode == OP_CHECKSIGVERIFY) {
            if (!fSuccess)
                return false;
            popstack(stack);
        }
        return true;
    }
    case OP_CHECKMULTISIG:
    case OP_CHECKMULTISIGVERIFY: {
        // From the top: the key count, the keys (the one pushed last
        // first), the signature count, the signatures, one unused value.
        int i = 1;
        if (int(stack.size()) < i)
            return false;
        int nKeysCount = CastToBigNum(StackTop(stack, -i)).ToInt();
        if (nKeysCount < 0 || nKeysCount > MAX_MULTISIG_KEYS)
            return false;
        nOpCount += nKeysCount;
        if (nOpCount > MAX_SCRIPT_OPS)
            return false;
        int ikey = ++i;
        i += nKeysCount;
        if (int(stack.size()) < i)
            return false;
        int nSigsCount = CastToBigNum(StackTop(stack, -i)).ToInt();
        if (nSigsCount < 0 || nSigsCount > nKeysCount)
            return false;
        int isig = ++i;
        i += nSigsCount;
        if (int(stack.size()) < i)
            return false;

        CScript scriptCode(pbegincodehash, pend);
        for (int k = 0; k < nSigsCount; k++)
            scriptCode.RemoveAllOf(CScript() << StackTop(stack, -isig - k));

        // Signatures must come in the order of their keys.
        bool fSuccess = true;
        while (fSuccess && nSigsCount > 0) {
            const StackValue& vchSig = StackTop(stack, -isig);
            const StackValue& vchPubKey = StackTop(stack, -ikey);
            if (CheckSignatureAndKey(vchSig, vchPubKey, scriptCode, txTo, nIn, nHashType)) {
                isig++;
                nSigsCount--;
            }
            ikey++;
            nKeysCount--;
            if (nSigsCount > nKeysCount)
                fSuccess = false;
        }

        while (i-- > 0)
            popstack(stack);
        stack.push_back(fSuccess ? vchTrue : vchFalse);
        if (opcode == OP_CHECKMULTISIGVERIFY) {
            if (!fSuccess)
                return false;
            popstack(stack);
        }
        return true;
    }

    default:
        // OP_RESERVED, OP_VER, OP_VERIF, OP_VERNOTIF, OP_RETURN,
        // OP_RESERVED1, OP_RESERVED2, and everything above OP_NOP10.
        return false;
    }
}

bool RunScript(std::vector<StackValue>& stack, const CScript& script, const CTransaction& txTo,
               unsigned int nIn, int nHashType)
{
    if (script.size() > MAX_SCRIPT_BYTES)
        return false;

    CScript::const_iterator pc = script.begin();
    CScript::const_iterator pend = script.end();
    CScript::const_iterator pbegincodehash = script.begin();
    Opcode opcode;
    StackValue vchPushValue;
    std::vector<bool> vfExec;
    std::vector<StackValue> altstack;
    int nOpCount = 0;

    try {
        while (pc < pend) {
            bool fExec = std::find(vfExec.begin(), vfExec.end(), false) == vfExec.end();

            if (!script.ReadOp(pc, opcode, vchPushValue))
                return false;
            if (vchPushValue.size() > MAX_PUSH_BYTES)
                return false;
            if (opcode > OP_16 && ++nOpCount > MAX_SCRIPT_OPS)
                return false;
            if (IsDisabledOpcode(opcode))
                return false;

            if (fExec && opcode <= OP_PUSHDATA4) {
                stack.push_back(vchPushValue);
            } else if (fExec || (opcode >= OP_IF && opcode <= OP_ENDIF)) {
                if (!ExecuteOp(opcode, fExec, stack, altstack, vfExec, nOpCount, pc, pbegincodehash,
                               pend, txTo, nIn, nHashType))
                    return false;
            }

            if (stack.size() + altstack.size() > MAX_STACK_VALUES)
                return false;
        }
    } catch (...) {
        return false;
    }
    return vfExec.empty();
}

bool IsSignableInput(const CTransaction& txTo, unsigned int nIn, int nHashType)
{
    if (nIn >= txTo.vin.size())
        return false;
    return (nHashType & 0x1f) != HASHTYPE_SINGLE || nIn < txTo.vout.size();
}

uint256 SignatureHash(CScript scriptCode, const CTransaction& txTo, unsigned int nIn, int nHashType)
{
    // The value 1 of the two out-of-range cases is part of the rules:
    // verification accepts a signature over it. IsSignableInput tells a
    // signer these cases apart.
    if (nIn >= txTo.vin.size()) {
        WriteLog("ERROR: SignatureHash() : nIn=%d out of range\n", int(nIn));
        return uint256(1);
    }
    const int nBaseType = nHashType & 0x1f;
    if (nBaseType == HASHTYPE_SINGLE && nIn >= txTo.vout.size()) {
        WriteLog("ERROR: SignatureHash() : nOut=%d out of range\n", int(nIn));
        return uint256(1);
    }
    scriptCode.RemoveAllOf(CScript() << OP_CODESEPARATOR);

    // The modified copy is written straight into the hash, field by field,
    // as it would serialize: every other input's script empty (and, for NONE
    // and SINGLE, its sequence 0), or only the input at nIn for
    // ANYONECANPAY; no outputs for NONE, for SINGLE those up to nIn with the
    // earlier ones null (value -1, empty script).
    const CScript scriptEmpty;
    const bool fOthersSequenceZero = nBaseType == HASHTYPE_NONE || nBaseType == HASHTYPE_SINGLE;
    CDoubleShaWriter writer(STREAM_HASH, 0);
    writer << txTo.nVersion << txTo.nTime;
    auto writeInput = [&](unsigned int i) {
        const CTxIn& txin = txTo.vin[i];
        const bool fThis = i == nIn;
        writer << txin.prevout << (fThis ? scriptCode : scriptEmpty);
        writer << (fThis || !fOthersSequenceZero ? txin.nSequence : uint32_t(0));
    };
    if (nHashType & HASHTYPE_ANYONECANPAY) {
        PutCompactSize(writer, 1);
        writeInput(nIn);
    } else {
        PutCompactSize(writer, txTo.vin.size());
        for (unsigned int i = 0; i < txTo.vin.size(); i++)
            writeInput(i);
    }
    if (nBaseType == HASHTYPE_NONE) {
        PutCompactSize(writer, 0);
    } else if (nBaseType == HASHTYPE_SINGLE) {
        PutCompactSize(writer, nIn + 1);
        for (unsigned int i = 0; i < nIn; i++)
            writer << int64_t(-1) << scriptEmpty;
        writer << txTo.vout[nIn];
    } else {
        writer << txTo.vout;
    }
    writer << txTo.nLockTime << int32_t(nHashType);
    return writer.GetHash();
}

bool CheckScriptSignature(std::vector<unsigned char> vchSig, const std::vector<unsigned char>& vchPubKey,
                          const CScript& scriptCode, const CTransaction& txTo, unsigned int nIn,
                          int nRequiredHashType)
{
    if (vchSig.empty())
        return false;
    int nHashType = vchSig.back();
    if (nRequiredHashType != 0 && nHashType != nRequiredHashType)
        return false;
    vchSig.pop_back();

    uint256 hash = SignatureHash(scriptCode, txTo, nIn, nHashType);
    SigVerifyCache& cache = SigVerifyCache::Instance();
    if (cache.Contains(hash, vchSig, vchPubKey))
        return true;

    // The key's point read from its bytes as a key object's import reads
    // them, without making one.
    PublicPointXY point;
    if (!ParsePublicPoint(vchPubKey.data(), vchPubKey.size(), point) || !VerifyDerSignature(point, hash, vchSig))
        return false;
    cache.Insert(hash, vchSig, vchPubKey);
    return true;
}

SigVerifyCache& SigVerifyCache::Instance()
{
    static SigVerifyCache cache;
    return cache;
}

bool SigVerifyCache::Contains(const uint256& hash, const std::vector<unsigned char>& vchSig,
                              const std::vector<unsigned char>& vchPubKey)
{
    LOCK(cs_sigcache);
    auto range = mapByHash.equal_range(hash.GetLow64());
    for (auto it = range.first; it != range.second; ++it) {
        if (*it->second == std::tie(hash, vchSig, vchPubKey))
            return true;
    }
    return false;
}

void SigVerifyCache::Insert(const uint256& hash, const std::vector<unsigned char>& vchSig,
                            const std::vector<unsigned char>& vchPubKey)
{
    const int64_t nMaxCacheSize = ScriptSettings().nMaxSigCacheSize;
    if (nMaxCacheSize <= 0)
        return;

    LOCK(cs_sigcache);
    while (int64_t(setValid.size()) > nMaxCacheSize) {
        // Evict the entry at or after a random hash.
        Entry entryRandom(RandomUint256(), std::vector<unsigned char>(), std::vector<unsigned char>());
        EntrySet::const_iterator it = setValid.lower_bound(entryRandom);
        if (it == setValid.end())
            it = setValid.begin();
        auto range = mapByHash.equal_range(std::get<0>(*it).GetLow64());
        for (auto itByHash = range.first; itByHash != range.second; ++itByHash) {
            if (itByHash->second == it) {
                mapByHash.erase(itByHash);
                break;
            }
        }
        setValid.erase(it);
    }
    auto inserted = setValid.insert(Entry(hash, vchSig, vchPubKey));
    if (inserted.second)
        mapByHash.emplace(hash.GetLow64(), inserted.first);
}

size_t SigVerifyCache::Size()
{
    LOCK(cs_sigcache);
    return setValid.size();
}
