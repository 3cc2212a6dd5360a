#include "primitives/transaction.h"

#include <stdexcept>

const CTxOut& CTransaction::GetOutputFor(const CTxIn& input, const FetchedInputs& inputs) const
{
    auto it = inputs.find(input.prevout.hash);
    if (it == inputs.end())
        throw std::runtime_error("CTransaction::GetOutputFor() : prevout.hash not found");
    const CTransaction& txPrev = it->second.second;
    if (input.prevout.n >= txPrev.vout.size())
        throw std::runtime_error("CTransaction::GetOutputFor() : prevout.n out of range");
    return txPrev.vout[input.prevout.n];
}

int64_t CTransaction::SumInputValues(const FetchedInputs& inputs) const
{
    if (IsCoinBase())
        return 0;
    // Each value and each running sum is tested before the next addition,
    // so the sum cannot overflow however many inputs there are.
    int64_t nResult = 0;
    for (const CTxIn& txin : vin) {
        const int64_t nValue = GetOutputFor(txin, inputs).nValue;
        if (nValue < 0 || nValue > MAX_MONEY)
            throw std::runtime_error("CTransaction::SumInputValues() : value out of range");
        nResult += nValue;
        if (nResult > MAX_MONEY)
            throw std::runtime_error("CTransaction::SumInputValues() : value out of range");
    }
    return nResult;
}
