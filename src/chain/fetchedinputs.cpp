#include "chain/fetchedinputs.h"

#include <stdexcept>

const CTxOut& GetOutputFor(const CTxIn& input, const FetchedInputs& inputs)
{
    auto it = inputs.find(input.prevout.hash);
    if (it == inputs.end())
        throw std::runtime_error("CTransaction::GetOutputFor() : prevout.hash not found");
    const CTransaction& txPrev = it->second.second;
    if (input.prevout.n >= txPrev.vout.size())
        throw std::runtime_error("CTransaction::GetOutputFor() : prevout.n out of range");
    return txPrev.vout[input.prevout.n];
}

int64_t SumInputValues(const CTransaction& tx, const FetchedInputs& inputs)
{
    if (tx.IsCoinBase())
        return 0;
    // Each value and each running sum is tested before the next addition,
    // so the sum cannot overflow however many inputs there are.
    int64_t nResult = 0;
    for (const CTxIn& txin : tx.vin) {
        const int64_t nValue = GetOutputFor(txin, inputs).nValue;
        if (!AddMoney(nResult, nValue))
            throw std::runtime_error("CTransaction::SumInputValues() : value out of range");
    }
    return nResult;
}
