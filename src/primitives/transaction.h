// The transaction records: the out-point that names an earlier output, the
// input and output, the transaction itself, the position of a transaction in
// the block files and the index entry stored for every transaction on the
// best chain.
//
// Serialized form of a transaction, the same for every stream type (all
// integers little-endian, "cs" a compact size):
//
//   nVersion 4 | nTime 4 | cs inputs | per input: prevout.hash 32, prevout.n 4,
//   scriptSig cs + bytes, nSequence 4 | cs outputs | per output: nValue 8,
//   scriptPubKey cs + bytes | nLockTime 4
//
// The records carry no locks: the owner of a shared record guards it.
#ifndef QUORVELLA_PRIMITIVES_TRANSACTION_H
#define QUORVELLA_PRIMITIVES_TRANSACTION_H

#include "primitives/amount.h"
#include "primitives/script.h"
#include "support/serialize.h"
#include "support/uint256.h"

#include <cstdint>
#include <string>
#include <vector>

// Lock times below this are block heights, the others times in seconds.
constexpr uint32_t LOCKTIME_HEIGHT_LIMIT = 500000000;

// One output of an earlier transaction: its id and the output's index. The
// null out-point (hash 0, n 0xFFFFFFFF) is the input of a coin generation.
class COutPoint
{
public:
    uint256 hash;
    uint32_t n;

    COutPoint() { SetNull(); }
    COutPoint(const uint256& hashIn, uint32_t nIn) : hash(hashIn), n(nIn) {}

    void SetNull()
    {
        hash = uint256();
        n = 0xFFFFFFFF;
    }
    bool IsNull() const { return hash == 0 && n == 0xFFFFFFFF; }

    // By hash as a 256-bit number, then by n.
    friend bool operator<(const COutPoint& a, const COutPoint& b)
    {
        return a.hash < b.hash || (a.hash == b.hash && a.n < b.n);
    }
    friend bool operator==(const COutPoint& a, const COutPoint& b) { return a.hash == b.hash && a.n == b.n; }
    friend bool operator!=(const COutPoint& a, const COutPoint& b) { return !(a == b); }

    // "COutPoint(<first 10 hex digits of hash>, <n>)"
    std::string ToString() const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(hash);
        field(n);
    }
};

// An input: the output it spends, the script that unlocks it (free data in a
// coin generation) and its sequence number.
class CTxIn
{
public:
    COutPoint prevout;
    CScript scriptSig;
    uint32_t nSequence;

    CTxIn() : nSequence(0xFFFFFFFF) {}
    CTxIn(const uint256& hashPrevTx, uint32_t nOut, const CScript& scriptSigIn = CScript(),
          uint32_t nSequenceIn = 0xFFFFFFFF)
        : prevout(hashPrevTx, nOut), scriptSig(scriptSigIn), nSequence(nSequenceIn)
    {
    }

    bool IsFinal() const { return nSequence == 0xFFFFFFFF; }

    // "CTxIn(" out-point, then ", coinbase <script hex>" for a null
    // out-point or ", scriptSig=<first 24 characters of the script text>",
    // then ", nSequence=<n>" when not final, then ")".
    std::string ToString() const;

    friend bool operator==(const CTxIn& a, const CTxIn& b)
    {
        return a.prevout == b.prevout && a.scriptSig == b.scriptSig && a.nSequence == b.nSequence;
    }
    friend bool operator!=(const CTxIn& a, const CTxIn& b) { return !(a == b); }

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(prevout);
        field(scriptSig);
        field(nSequence);
    }
};

// An output: an amount in units and the script a spender must satisfy.
class CTxOut
{
public:
    int64_t nValue;
    CScript scriptPubKey;

    CTxOut() : nValue(0) {}
    CTxOut(int64_t nValueIn, const CScript& scriptPubKeyIn) : nValue(nValueIn), scriptPubKey(scriptPubKeyIn) {}

    // Value 0 and no script bytes: the first output of every coinstake.
    bool IsEmpty() const { return nValue == 0 && scriptPubKey.empty(); }

    // "CTxOut(empty)", "CTxOut(error)" for a script shorter than 6 bytes, else
    // "CTxOut(nValue=<amount>, scriptPubKey=<script text>)".
    std::string ToString() const;

    friend bool operator==(const CTxOut& a, const CTxOut& b)
    {
        return a.nValue == b.nValue && a.scriptPubKey == b.scriptPubKey;
    }
    friend bool operator!=(const CTxOut& a, const CTxOut& b) { return !(a == b); }

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(nValue);
        field(scriptPubKey);
    }
};

class CTransaction
{
public:
    int32_t nVersion;
    uint32_t nTime;  // seconds since 1970; part of the id
    std::vector<CTxIn> vin;
    std::vector<CTxOut> vout;
    uint32_t nLockTime;  // 0, a height below LOCKTIME_HEIGHT_LIMIT or a time
    // Misbehaviour points that failed checks add for the sender; in memory
    // only: never serialized, hashed or compared.
    int32_t nPenalty;

    // Version 1, stamped with the network time now, no inputs or outputs,
    // lock time 0.
    CTransaction() { SetNull(); }
    void SetNull();

    // The transaction id: double SHA-256 of the serialized form. Computed
    // anew on every call.
    uint256 GetHash() const;

    // The length of the serialized form.
    uint32_t SerializedSize() const;

    // One input, with a null out-point, and at least one output.
    bool IsCoinBase() const;
    // At least one input, the first not null; at least two outputs, the
    // first empty.
    bool IsCoinStake() const;

    // True for lock time 0; else true when the lock time lies below the
    // height (lock times below LOCKTIME_HEIGHT_LIMIT) or the time (the
    // others), and otherwise only when every input is final. A height of 0
    // stands for the best chain's height (see SetBestHeightSource), a block
    // time of 0 for the network time now.
    bool IsFinal(int nBlockHeight = 0, int64_t nBlockTime = 0) const;

    // The sum of the output values. Throws std::runtime_error
    // "CTransaction::GetValueOut() : value out of range" when a value or a
    // running sum lies outside 0 to MAX_MONEY.
    int64_t GetValueOut() const;

    // "Coinbase", "Coinstake" or "CTransaction", the summary line, then one
    // indented line per input and per output.
    std::string ToString() const;

    // Every serialized field equal; nPenalty is not compared.
    friend bool operator==(const CTransaction& a, const CTransaction& b)
    {
        return a.nVersion == b.nVersion && a.nTime == b.nTime && a.vin == b.vin && a.vout == b.vout &&
               a.nLockTime == b.nLockTime;
    }
    friend bool operator!=(const CTransaction& a, const CTransaction& b) { return !(a == b); }

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(nVersion);
        field(nTime);
        field(vin);
        field(vout);
        field(nLockTime);
    }
};

// The best chain's height, which CTransaction::IsFinal reads for a height
// of 0. The chain layer points it at its chain state; until then, and after
// SetBestHeightSource(nullptr), a height of 0 stays 0. Read by any thread
// under the lock that guards the height.
void SetBestHeightSource(const int32_t* pnHeight);

// Where a transaction lies in the block files: the file number, the offset
// of its block's header and the offset of the transaction itself. Null is
// (0xFFFFFFFF, 0, 0); (1, 1, 1) marks a transaction that is in the memory
// pool, not in a block.
class CDiskTxPos
{
public:
    uint32_t nFile;
    uint32_t nBlockPos;
    uint32_t nTxPos;

    CDiskTxPos() { SetNull(); }
    CDiskTxPos(uint32_t nFileIn, uint32_t nBlockPosIn, uint32_t nTxPosIn)
        : nFile(nFileIn), nBlockPos(nBlockPosIn), nTxPos(nTxPosIn)
    {
    }

    void SetNull()
    {
        nFile = 0xFFFFFFFF;
        nBlockPos = 0;
        nTxPos = 0;
    }
    bool IsNull() const { return nFile == 0xFFFFFFFF; }

    friend bool operator==(const CDiskTxPos& a, const CDiskTxPos& b)
    {
        return a.nFile == b.nFile && a.nBlockPos == b.nBlockPos && a.nTxPos == b.nTxPos;
    }
    friend bool operator!=(const CDiskTxPos& a, const CDiskTxPos& b) { return !(a == b); }

    // "(nFile=%u, nBlockPos=%u, nTxPos=%u)"
    std::string ToString() const;

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(nFile);
        field(nBlockPos);
        field(nTxPos);
    }
};

// The index's record of a stored transaction: where it lies, and for each of
// its outputs the position of the transaction that spends it (null while
// unspent). Serialized as the stream's version (int32; left out for hashing,
// ignored when read), the position, then the spender positions.
class CTxIndexEntry
{
public:
    CDiskTxPos pos;
    std::vector<CDiskTxPos> vSpent;

    CTxIndexEntry() {}
    // A new entry: every output unspent.
    CTxIndexEntry(const CDiskTxPos& posIn, size_t nOutputs) : pos(posIn), vSpent(nOutputs) {}

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        StreamVersionField(s, field);
        field(pos);
        field(vSpent);
    }
};

#endif  // QUORVELLA_PRIMITIVES_TRANSACTION_H
