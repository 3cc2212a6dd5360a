// The script interpreter, the signature hash and the signature check.
//
// RunScript executes one script for one input of one transaction on a stack
// of byte values. Spending an output runs the input's signature script, then
// the output script on the stack it left; the spend is good when the last
// run leaves a true value on top. Every limit and failure here decides
// whether blocks and transactions are valid, on every node alike: none of
// them has a switch.
//
// A signature in a script is a DER signature followed by one hash-type byte.
// It signs SignatureHash: the double SHA-256 of a copy of the spending
// transaction, modified as the hash type says, with the script code in place
// of the input's signature script, followed by the hash type (4 bytes).
//
// Any thread may run scripts; the only shared state is the cache of verified
// signatures, which has its own lock.
#ifndef QUORVELLA_SCRIPT_INTERPRETER_H
#define QUORVELLA_SCRIPT_INTERPRETER_H

#include "primitives/script.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

class CBigNum;
class CTransaction;

typedef std::vector<unsigned char> StackValue;

// Limits of one run; one past any of them fails it.
constexpr size_t MAX_SCRIPT_BYTES = 10000;    // checked before the first operation
constexpr size_t MAX_PUSH_BYTES = 520;        // data of one push, executed or not
constexpr int MAX_SCRIPT_OPS = 201;           // opcodes above OP_16, executed or not,
                                              // plus the keys of each executed multisig
constexpr size_t MAX_STACK_VALUES = 1000;     // main and alt stack together
constexpr size_t MAX_NUMBER_BYTES = 4;        // a number operand
constexpr int MAX_MULTISIG_KEYS = 20;

// The hash-type byte that ends every signature. The base type is the value
// masked with 0x1f: NONE and SINGLE as named, every other base as ALL.
enum SigHashType {
    HASHTYPE_ALL = 1,
    HASHTYPE_NONE = 2,
    HASHTYPE_SINGLE = 3,
    HASHTYPE_ANYONECANPAY = 0x80,
};

// Runs the script on the stack, which the caller owns and sees as the run
// left it, also after a failure. nHashType is the hash type every signature
// must carry, 0 for any (every verification passes 0). True when the script
// ran to its end with no conditional open; false on every failure, thrown
// exceptions included. An empty script succeeds and leaves the stack alone.
bool RunScript(std::vector<StackValue>& stack, const CScript& script, const CTransaction& txTo,
               unsigned int nIn, int nHashType);

// Removes the top value; throws std::runtime_error "popstack() : stack
// empty" on an empty stack.
void popstack(std::vector<StackValue>& stack);

// False for a value whose bytes are all zero and for negative zero (zero
// bytes and a last byte 0x80), the empty value included; true otherwise.
bool StackValueToBool(const StackValue& vch);

// The value as a number; more than 4 bytes throw std::runtime_error
// "CastToBigNum() : overflow". Non-minimal forms are accepted, and negative
// zero comes out as zero.
CBigNum CastToBigNum(const StackValue& vch);

// Whether the signature (with its hash-type byte) is strict DER with a
// hash type of 1, 2 or 3 (with or without ANYONECANPAY) and an S of at most
// 32 bytes; otherwise logs the first rule broken and returns false.
bool CheckSignatureEncoding(const std::vector<unsigned char>& vchSig);

// Whether the key is 33 bytes starting 0x02 or 0x03, or 65 bytes starting
// 0x04; otherwise logs why not and returns false. Whether it is a point of
// the curve is left to the signature check.
bool CheckPubKeyEncoding(const std::vector<unsigned char>& vchPubKey);

// The digest that a signature for input nIn signs. When nIn is not an input
// of txTo, or the base type is SINGLE and txTo has no output nIn, the result
// is the value 1 (with one log line): a signature over the number 1 verifies
// for such an input, and verification must keep accepting it. A signer must
// never produce one: it asks IsSignableInput first.
uint256 SignatureHash(CScript scriptCode, const CTransaction& txTo, unsigned int nIn, int nHashType);

// False exactly when SignatureHash gives the value 1 for these arguments
// instead of a digest of the transaction; a signer refuses to sign then.
bool IsSignableInput(const CTransaction& txTo, unsigned int nIn, int nHashType);

// Whether vchSig (with its hash-type byte) is a valid signature by the key
// for input nIn of txTo with this script code. A non-zero nRequiredHashType
// must equal the signature's hash-type byte. Every failure is false, a key
// that does not load included; a verified signature is remembered in the
// cache and found there next time.
bool CheckScriptSignature(std::vector<unsigned char> vchSig, const std::vector<unsigned char>& vchPubKey,
                          const CScript& scriptCode, const CTransaction& txTo, unsigned int nIn,
                          int nRequiredHashType);

// The process-wide set of verified (signature hash, signature without its
// hash-type byte, public key) triples, bounded by "-maxsigcachesize"
// (default 50000; 0 or less keeps nothing) with random eviction. The bound
// is read on every insertion, and eviction runs before the insertion, so the
// set holds up to the bound plus one entries.
class SigVerifyCache
{
public:
    // The one instance, created on first use.
    static SigVerifyCache& Instance();

    bool Contains(const uint256& hash, const std::vector<unsigned char>& vchSig,
                  const std::vector<unsigned char>& vchPubKey);
    void Insert(const uint256& hash, const std::vector<unsigned char>& vchSig,
                const std::vector<unsigned char>& vchPubKey);

    // The number of entries held.
    size_t Size();

private:
    // Ordered by the hash as a 256-bit number, then the signature bytes,
    // then the key bytes.
    typedef std::tuple<uint256, std::vector<unsigned char>, std::vector<unsigned char>> Entry;
    typedef std::set<Entry> EntrySet;

    CReentrantMutex cs_sigcache;
    EntrySet setValid;
    // Every entry of the set by the low 64 bits of its hash, so that a lookup
    // reads a few places in memory instead of walking down the tree.
    std::unordered_multimap<uint64_t, EntrySet::const_iterator> mapByHash;

    SigVerifyCache() {}
};

#endif  // QUORVELLA_SCRIPT_INTERPRETER_H
