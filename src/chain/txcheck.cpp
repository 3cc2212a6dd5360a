/*
 * Judges a transaction at two levels and prices it: the consensus test needs only the transaction
 * itself, while the standard-form tests look at script shape and, for inputs, at the outputs being
 * spent. The consensus test takes a mutable transaction because it adds penalty points to it
 * before returning false; the other functions only read. Functions that receive fetched inputs
 * look up each spent output there, so those must be collected beforehand, and a coinbase skips the
 * lookup. The shared canonical-push switch affects only the relay test.
 */
#include "chain/txcheck.h"

#include "primitives/transaction.h"
#include "script/destination.h"
#include "script/interpreter.h"
#include "script/sign.h"
#include "support/log.h"

#include <set>
#include <vector>

bool fRequireCanonical = true;

// The count tests come first because later steps lean on them: vin[0] is read further down without
// a check of its own, which is valid only after an empty vin has been refused.
bool CheckTransaction(CTransaction& tx)
{
    if (tx.vin.empty()) {
        tx.nPenalty += 10;
        return LogError("CTransaction::CheckTransaction() : vin empty");
    }
    if (tx.vout.empty()) {
        tx.nPenalty += 10;
        return LogError("CTransaction::CheckTransaction() : vout empty");
    }
    if (tx.SerializedSize() > MAX_BLOCK_BYTES) {
        tx.nPenalty += 100;
        return LogError("CTransaction::CheckTransaction() : size limits failed");
    }

    // Every value and every running total stays within 0..MAX_MONEY, so the
    // sum never approaches the range of int64.
    const bool fGenerated = tx.IsCoinBase() || tx.IsCoinStake();
    int64_t nValueOut = 0;
    for (const CTxOut& txout : tx.vout) {
        if (txout.nValue < 0) {
            tx.nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : txout.nValue negative");
        }
        // Sign and upper bound are tested before the addition, so AddMoney is only ever handed an
        // amount within 0..MAX_MONEY.
        if (txout.nValue > MAX_MONEY) {
            tx.nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : txout.nValue too high");
        }
        if (txout.IsEmpty() && !fGenerated) {
            tx.nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : txout empty for user transaction");
        }
        if (!AddMoney(nValueOut, txout.nValue)) {
            tx.nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : txout total out of range");
        }
    }

    std::set<COutPoint> setOutPoints;
    for (const CTxIn& txin : tx.vin) {
        // insert reports false for an outpoint already in the set, so a transaction that names the
        // same previous output twice is refused here.
        if (!setOutPoints.insert(txin.prevout).second)
            return false;
    }

    if (tx.IsCoinBase()) {
        // Both bounds are inclusive: scripts of 2 and of 100 bytes pass, 1 and 101 fail.
        if (tx.vin[0].scriptSig.size() < 2 || tx.vin[0].scriptSig.size() > 100) {
            tx.nPenalty += 100;
            return LogError("CTransaction::CheckTransaction() : coinbase script size is invalid");
        }
    } else {
        for (const CTxIn& txin : tx.vin) {
            if (txin.prevout.IsNull()) {
                tx.nPenalty += 10;
                return LogError("CTransaction::CheckTransaction() : prevout is null");
            }
        }
    }
    return true;
}

bool IsRelayStandard(const CTransaction& tx)
{
    if (tx.nVersion > 1)
        return false;
    for (const CTxIn& txin : tx.vin) {
        if (txin.scriptSig.size() > 500)
            return false;
        if (!HasPushesOnly(txin.scriptSig))
            return false;
        if (fRequireCanonical && !txin.scriptSig.HasMinimalPushes())
            return false;
    }
    for (const CTxOut& txout : tx.vout) {
        if (!IsStandardOutputScript(txout.scriptPubKey))
            return false;
        if (txout.nValue == 0)
            return false;
        if (fRequireCanonical && !txout.scriptPubKey.HasMinimalPushes())
            return false;
    }
    return true;
}

// Runs only the input scripts, each on a fresh stack, and compares the number of items left with
// what the spent output's template calls for. The output scripts themselves are not run here, so a
// true result says nothing about whether the signatures are valid.
bool HasStandardInputs(const CTransaction& tx, const FetchedInputs& inputs)
{
    if (tx.IsCoinBase())
        return true;
    for (unsigned int i = 0; i < tx.vin.size(); i++) {
        const CTxOut& prev = GetOutputFor(tx.vin[i], inputs);

        ScriptTemplateType type;
        ScriptTemplateItems vItems;
        if (!MatchScriptTemplate(prev.scriptPubKey, type, vItems))
            return false;
        int nArgsExpected = SignatureScriptItemCount(type, vItems);
        // A negative count has to stop here: the comparison at the end casts the total to size_t,
        // where a negative number would turn into a huge one.
        if (nArgsExpected < 0)
            return false;

        std::vector<StackValue> stack;
        if (!RunScript(stack, tx.vin[i].scriptSig, tx, i, 0))
            return false;

        if (type == TEMPLATE_SCRIPTHASH) {
            if (stack.empty())
                return false;
            // The last item pushed is the serialized redeem script. It stays on the stack and is
            // counted there, so the items it needs are added to the script-hash output's own count
            // instead of replacing it.
            CScript redeemScript(stack.back().begin(), stack.back().end());
            ScriptTemplateType typeRedeem;
            ScriptTemplateItems vItemsRedeem;
            if (!MatchScriptTemplate(redeemScript, typeRedeem, vItemsRedeem))
                return false;
            // Only one level of nesting is followed; a redeem script that is itself a script-hash
            // template is refused.
            if (typeRedeem == TEMPLATE_SCRIPTHASH)
                return false;
            int nRedeemArgs = SignatureScriptItemCount(typeRedeem, vItemsRedeem);
            if (nRedeemArgs < 0)
                return false;
            nArgsExpected += nRedeemArgs;
        }

        if (stack.size() != static_cast<size_t>(nArgsExpected))
            return false;
    }
    return true;
}

uint32_t CountLegacySigOps(const CTransaction& tx)
{
    uint32_t nSigOps = 0;
    for (const CTxIn& txin : tx.vin)
        nSigOps += txin.scriptSig.CountSigOps(false);
    for (const CTxOut& txout : tx.vout)
        nSigOps += txout.scriptPubKey.CountSigOps(false);
    return nSigOps;
}

uint32_t CountScriptHashSigOps(const CTransaction& tx, const FetchedInputs& inputs)
{
    // A coinbase spends no earlier output, so looking one up in the inputs would fail.
    if (tx.IsCoinBase())
        return 0;
    uint32_t nSigOps = 0;
    for (const CTxIn& txin : tx.vin) {
        const CTxOut& prev = GetOutputFor(txin, inputs);
        if (prev.scriptPubKey.IsScriptHashTemplate())
            nSigOps += prev.scriptPubKey.CountScriptHashSigOps(txin.scriptSig);
    }
    return nSigOps;
}

int64_t ComputeMinFee(uint32_t nBlockSize, uint32_t nBytes)
{
    // Both sizes are below 2^32, so every product below stays far inside
    // int64: at most 4,294,968 kilobytes times the base fee, and a factor of
    // at most 500,000 only for a sum below 500,000 bytes.
    int64_t nMinFee = (1 + static_cast<int64_t>(nBytes) / 1000) * BASE_FEE_UNITS;

    const int64_t nNewBlockSize = static_cast<int64_t>(nBlockSize) + nBytes;
    // A block size of exactly 1 skips the surcharge whatever nBytes is, leaving the plain
    // per-kilobyte fee.
    if (nBlockSize != 1 && nNewBlockSize >= MAX_GENERATED_BLOCK_BYTES / 2) {
        // Returning at the limit also keeps the divisor below at 1 or more.
        if (nNewBlockSize >= MAX_GENERATED_BLOCK_BYTES)
            return MAX_MONEY;
        // Integer division makes the factor rise in steps, starting at 2 when the block is half
        // full. With nBlockSize 400,000 and nBytes 250 the new size is 400,250, the room left
        // 99,750 and the factor 500,000 / 99,750 = 5, so the fee is 5 * 10,000,000 = 50,000,000.
        nMinFee *= MAX_GENERATED_BLOCK_BYTES / (MAX_GENERATED_BLOCK_BYTES - nNewBlockSize);
    }
    if (nMinFee > MAX_MONEY)
        return MAX_MONEY;
    return nMinFee;
}
