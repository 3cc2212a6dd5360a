/*
 * Prints, measures, hashes and classifies the transaction records. GetHash and SerializedSize run
 * the same field list through the serializer, so a new serialized field reaches both. IsFinal
 * fills in zero arguments from the height source and the network clock, so its answer can change
 * between calls. The text methods nest: a transaction prints its inputs and outputs, an input its
 * out-point.
 */
#include "primitives/transaction.h"

#include "crypto/hash.h"
#include "primitives/amount.h"
#include "support/clock.h"
#include "support/log.h"

#include <stdexcept>

std::string COutPoint::ToString() const
{
    return FormatText("COutPoint(%s, %u)", ShortHash(hash, 10).c_str(), n);
}

std::string CTxIn::ToString() const
{
    std::string str = "CTxIn(" + prevout.ToString();
    if (prevout.IsNull())
        str += FormatText(", coinbase %s", BytesToHex(scriptSig).c_str());
    else
        str += FormatText(", scriptSig=%s", scriptSig.ToString().substr(0, 24).c_str());
    if (nSequence != 0xFFFFFFFF)
        str += FormatText(", nSequence=%u", nSequence);
    str += ")";
    return str;
}

std::string CTxOut::ToString() const
{
    // Tested before the size check, since an empty output has a script of 0 bytes and would print
    // as an error.
    if (IsEmpty())
        return "CTxOut(empty)";
    if (scriptPubKey.size() < 6)
        return "CTxOut(error)";
    return FormatText("CTxOut(nValue=%s, scriptPubKey=%s)", AmountToText(nValue).c_str(),
                      scriptPubKey.ToString().c_str());
}

void CTransaction::SetNull()
{
    nVersion = 1;
    // The time goes into the hash, so blank transactions stamped in different seconds have
    // different ids.
    nTime = static_cast<uint32_t>(NetworkTime());
    vin.clear();
    vout.clear();
    nLockTime = 0;
    nPenalty = 0;
}

uint256 CTransaction::GetHash() const
{
    return SerializeHash(*this, STREAM_HASH, PEER_PROTOCOL_NUMBER);
}

uint32_t CTransaction::SerializedSize() const
{
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no arguments.
    return static_cast<uint32_t>(::SerializedSize(*this, STREAM_NETWORK, PEER_PROTOCOL_NUMBER));
}

bool CTransaction::IsCoinBase() const
{
    return vin.size() == 1 && vin[0].prevout.IsNull() && !vout.empty();
}

bool CTransaction::IsCoinStake() const
{
    return !vin.empty() && !vin[0].prevout.IsNull() && vout.size() >= 2 && vout[0].IsEmpty();
}

namespace {

// Holds an address, not a copy, so IsFinal sees each new height; the integer must outlive its use
// here.
const int32_t* pnBestHeight = nullptr;

}  // namespace

void SetBestHeightSource(const int32_t* pnHeight)
{
    pnBestHeight = pnHeight;
}

bool CTransaction::IsFinal(int nBlockHeight, int64_t nBlockTime) const
{
    if (nLockTime == 0)
        return true;
    if (nBlockHeight == 0 && pnBestHeight != nullptr)
        nBlockHeight = *pnBestHeight;
    if (nBlockTime == 0)
        nBlockTime = NetworkTime();
    // The bound is strict: with nLockTime 100, height 100 gives 100 < 100, which fails and leaves
    // the decision to the inputs, while height 101 makes the transaction final.
    int64_t nBound = nLockTime < LOCKTIME_HEIGHT_LIMIT ? int64_t(nBlockHeight) : nBlockTime;
    if (int64_t(nLockTime) < nBound)
        return true;
    for (const CTxIn& txin : vin) {
        if (!txin.IsFinal())
            return false;
    }
    return true;
}

int64_t CTransaction::GetValueOut() const
{
    int64_t nValueOut = 0;
    for (const CTxOut& txout : vout) {
        if (!AddMoney(nValueOut, txout.nValue))
            throw std::runtime_error("CTransaction::GetValueOut() : value out of range");
    }
    return nValueOut;
}

std::string CTransaction::ToString() const
{
    std::string str = IsCoinBase() ? "Coinbase" : IsCoinStake() ? "Coinstake" : "CTransaction";
    str += FormatText("(hash=%s, nTime=%d, ver=%d, vin.size=%zu, vout.size=%zu, nLockTime=%d)\n",
                      ShortHash(GetHash(), 10).c_str(), int(nTime), nVersion, vin.size(),
                      vout.size(), int(nLockTime));
    for (const CTxIn& txin : vin)
        str += "    " + txin.ToString() + "\n";
    for (const CTxOut& txout : vout)
        str += "    " + txout.ToString() + "\n";
    return str;
}

std::string CDiskTxPos::ToString() const
{
    return FormatText("(nFile=%u, nBlockPos=%u, nTxPos=%u)", nFile, nBlockPos, nTxPos);
}
