// Accounting entries: money moved between accounts without a transaction,
// and other bookkeeping of the account commands, one "acentry" record each.
//
// Stored value: the stream version (int32, left out when hashing), amount
// (int64), time (int64), counterpart account (string), then the comment
// (string). When the entry has extra values or trailing bytes, the stored
// comment is the text, one NUL byte, the extra values as a map and the
// trailing bytes; the order position travels among the extra values as "n"
// (none for -1). Reading splits the comment at its first NUL again. Writing
// leaves the entry as it was.
#ifndef QUORVELLA_WALLET_ACCOUNTENTRY_H
#define QUORVELLA_WALLET_ACCOUNTENTRY_H

#include "support/serialize.h"
#include "wallet/orderpos.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CAccountLedgerEntry
{
public:
    std::string strAccountName;  // stored in the record's key
    int64_t nAmount;             // credit positive, debit negative
    int64_t nEntryTime;
    std::string strCounterpartAccount;
    std::string strMemo;
    std::map<std::string, std::string> mapExtra;
    int64_t nOrderPosition;  // -1: none
    uint64_t nEntryNumber;   // stored in the record's key; set by a list or a numbering write
    std::vector<char> vchTrailingExtra;  // bytes after the extra values, written back unchanged

    CAccountLedgerEntry() : nAmount(0), nEntryTime(0), nOrderPosition(-1), nEntryNumber(0) {}

    template <typename Stream, typename Fields>
    void SerializeFields(Stream& s, Fields& field)
    {
        StreamVersionField(s, field);
        field(nAmount);
        field(nEntryTime);
        field(strCounterpartAccount);
        if constexpr (Fields::fReading) {
            field(strMemo);
            SplitStoredMemo(s.nType, s.nVersion);
        } else {
            std::string strStored = StoredMemo(s.nType, s.nVersion);
            field(strStored);
        }
    }

private:
    // The comment as stored: the text, then (with extras) NUL, map, trailing bytes.
    std::string StoredMemo(int nType, int nVersion) const;
    // The inverse on strMemo as read; fills mapExtra, vchTrailingExtra and
    // nOrderPosition. A map that does not parse throws the stream's error.
    void SplitStoredMemo(int nType, int nVersion);
};

#endif  // QUORVELLA_WALLET_ACCOUNTENTRY_H
