/*
 * Turns recipients and amounts into a signed transaction and brings it into the wallet, the pool
 * and the network. SendToDestination checks amount and balance and passes a script to SendMoney,
 * which refuses a locked wallet, builds, asks about the fee and commits. The CReserveKey given to
 * BuildTransaction must go on to CommitTransaction, since it may hold the key of the change
 * output. SendMoney holds cs_main and cs_wallet from build to commit, so the chosen coins cannot
 * be spent in between.
 */
#include "wallet/payment.h"

#include "chain/main.h"
#include "chain/txcheck.h"
#include "chain/txdb-leveldb.h"
#include "common/uisignals.h"
#include "primitives/amount.h"
#include "script/interpreter.h"
#include "script/sign.h"
#include "support/log.h"
#include "wallet/coincontrol.h"
#include "wallet/coinselection.h"
#include "wallet/keypool.h"
#include "wallet/wallet.h"

#include <algorithm>
#include <memory>
#include <variant>

std::atomic<int64_t> nTransactionFee{10000000};
std::atomic<bool> fUnlockedForStakingOnly{false};

// Each round builds the whole transaction anew for the fee reached so far. On failure nFeeRet
// keeps the last fee tried, or the caller's value when the amounts were refused, and wtxNew may be
// left half built.
bool CWallet::BuildTransaction(const RecipientList& vecSend, CWalletTx& wtxNew, CReserveKey& reservekey,
                               int64_t& nFeeRet, const CManualCoinSelection* pCoinControl)
{
    // Every amount and the total stay within 0..MAX_MONEY: an output out of
    // range would be signed and recorded before the pool refused it, and
    // the sums below cannot overflow.
    if (vecSend.empty())
        return false;
    int64_t nValue = 0;
    for (const auto& recipient : vecSend) {
        if (!AddMoney(nValue, recipient.second))
            return false;
    }

    wtxNew.BindWallet(this);
    LOCK2(cs_main, cs_wallet);
    CTxDB txdb("r");
    CSelectionRandom& random = pSelectionRandom ? *pSelectionRandom : NodeSelectionRandom();

    nFeeRet = nTransactionFee;
    while (true) {
        // A further round must not add to the inputs and outputs of the one before.
        wtxNew.vin.clear();
        wtxNew.vout.clear();
        wtxNew.fFromWallet = true;
        for (const auto& recipient : vecSend)
            wtxNew.vout.push_back(CTxOut(recipient.second, recipient.first));

        SelectedCoinSet setCoins;
        int64_t nValueIn = 0;
        if (!SelectCoinsForPayment(nValue + nFeeRet, wtxNew.nTime, setCoins, nValueIn, pCoinControl))
            return false;

        int64_t nChange = nValueIn - nValue - nFeeRet;
        // Change too small to be worth an output tops up a low fee: with a fee of 9999900 and
        // change of 400, 100 moves over, leaving change of 300 and a fee of 10000000.
        if (nFeeRet < DUST_INTO_FEE_LEVEL && nChange > 0 && nChange < UNITS_PER_CENT) {
            const int64_t nMove = std::min(nChange, DUST_INTO_FEE_LEVEL - nFeeRet);
            nChange -= nMove;
            nFeeRet += nMove;
        }

        if (nChange > 0) {
            CScript scriptChange;
            if (pCoinControl && !std::holds_alternative<CNoDestination>(pCoinControl->destChange))
                scriptChange.AssignDestination(pCoinControl->destChange);
            else
                scriptChange.AssignDestination(reservekey.GetReservedKey().ComputeKeyId());
            // Before one of the recipients, never after the last.
            const int nPos = random.IntBelow(static_cast<int>(wtxNew.vout.size()));
            wtxNew.vout.insert(wtxNew.vout.begin() + nPos, CTxOut(nChange, scriptChange));
        } else {
            // An earlier round may have reserved a key for change that this round no longer has.
            reservekey.ReturnReservedKey();
        }

        for (const auto& coin : setCoins)
            wtxNew.vin.push_back(CTxIn(coin.first->GetHash(), coin.second));
        // Signing waits until all inputs and outputs are in place, as a HASHTYPE_ALL signature
        // covers them all. nIn matches the positions in vin because both loops walk the same set
        // in the same order.
        unsigned int nIn = 0;
        for (const auto& coin : setCoins)
            if (!SignInput(*this, *coin.first, wtxNew, nIn++, HASHTYPE_ALL))
                return false;

        const uint32_t nBytes = wtxNew.SerializedSize();
        if (nBytes >= MAX_PAYMENT_BYTES)
            return false;
        // At a rate of 10000000, up to 999 bytes cost 10000000 and 1000 to 1999 bytes cost
        // 20000000.
        const int64_t nPayFee = nTransactionFee * (1 + static_cast<int64_t>(nBytes) / 1000);
        const int64_t nMinFee = std::max(nPayFee, ComputeMinFee(1, nBytes));
        // The size is known only after signing, so a fee found too low starts another round. The
        // higher fee can need more coins and thus more bytes; the fee never falls between rounds,
        // even if a later transaction is smaller.
        if (nFeeRet < nMinFee) {
            nFeeRet = nMinFee;
            continue;
        }

        wtxNew.AddSupportingTransactions(txdb);
        wtxNew.fReceivedAtTxTime = 1;
        return true;
    }
}

bool CWallet::BuildTransaction(const CScript& scriptPubKey, int64_t nValue, CWalletTx& wtxNew,
                               CReserveKey& reservekey, int64_t& nFeeRet, const CManualCoinSelection* pCoinControl)
{
    return BuildTransaction(RecipientList{std::make_pair(scriptPubKey, nValue)}, wtxNew, reservekey, nFeeRet,
                            pCoinControl);
}

// False has two meanings: the wallet file did not take the payment, or the pool refused a payment
// that is already recorded. SendMoney tells them apart by looking for the hash in mapWallet.
bool CWallet::CommitTransaction(CWalletTx& wtxNew, CReserveKey& reservekey)
{
    LOCK2(cs_main, cs_wallet);
    WriteLog("CommitTransaction:\n%s", wtxNew.ToString().c_str());
    // Nothing is recorded, kept or sent that the file would not take.
    if (fHasFile && !dbEnv.WriteRefusal().empty())
        return LogError("CommitTransaction() : %s", dbEnv.WriteRefusal().c_str());
    {
        // One handle open across the writes below.
        std::unique_ptr<CWalletDB> pwalletdb;
        if (fHasFile)
            pwalletdb.reset(new CWalletDB(strFileName, "r"));

        try {
            // Kept before the payment is recorded: otherwise a recorded payment's change key could
            // be handed out again.
            reservekey.KeepReservedKey();
        } catch (const std::runtime_error& e) {
            return LogError("CommitTransaction() : keeping the change key failed: %s", e.what());
        }
        // A transaction the wallet held before must survive a failed write, so its presence is
        // noted before AddToWallet.
        const uint256 hash = wtxNew.GetHash();
        const bool fKnown = mapWallet.count(hash) != 0;
        if (!AddToWallet(wtxNew)) {
            // Not on file, so not sent: nor kept in memory, where the
            // resends would find it.
            if (!fKnown)
                ForgetTransaction(hash);
            return LogError("CommitTransaction() : writing transaction %s to the wallet file failed",
                            hash.ToHex().c_str());
        }
        for (const CTxIn& txin : wtxNew.vin) {
            auto it = mapWallet.find(txin.prevout.hash);
            if (it == mapWallet.end())
                continue;
            CWalletTx& wtxCoin = it->second;
            wtxCoin.BindWallet(this);
            wtxCoin.MarkSpent(txin.prevout.n);
            // The payment's record on file spends the coin all the same; the
            // failure ends the process with an error.
            if (!wtxCoin.SaveToWalletFile())
                LogError("CommitTransaction() : the spent flag of %s was not written: %s",
                         it->first.ToHex().c_str(), WalletWriteFailure().c_str());
            NotifyTransactionChanged(this, it->first, CT_UPDATED);
        }
    }

    mapPeerRequestCounts[wtxNew.GetHash()] = 0;

    // A refused payment stays recorded with its coins spent; the resends
    // keep offering it.
    if (!wtxNew.SubmitToMemPool()) {
        WriteLog("CommitTransaction() : Error: Transaction not valid\n");
        return false;
    }
    wtxNew.RelayWithSupporting();
    return true;
}

// Logs the error text and returns it.
static std::string SendError(const std::string& strError)
{
    WriteLog("SendMoney() : %s", strError.c_str());
    return strError;
}

// Returns an empty string on success, "ABORTED" when the fee is declined, and otherwise the error
// text to show.
std::string CWallet::SendMoney(const CScript& scriptPubKey, int64_t nValue, CWalletTx& wtxNew, bool fAskFee)
{
    LOCK2(cs_main, cs_wallet);
    CReserveKey reservekey(this);

    if (IsLocked())
        return SendError(LocalizeText("Error: Wallet locked, unable to create transaction  "));
    if (fUnlockedForStakingOnly)
        return SendError(LocalizeText("Error: Wallet unlocked for staking only, unable to create transaction."));

    int64_t nFeeRequired = 0;
    if (!BuildTransaction(scriptPubKey, nValue, wtxNew, reservekey, nFeeRequired)) {
        // nFeeRequired is the last fee the failed build tried. With a balance of 100, a value of
        // 95 and a fee of 10, the amount alone would fit but not together with its fee, so the
        // message names the fee.
        if (nValue + nFeeRequired > SumTrustedBalance())
            return SendError(FormatText(LocalizeText("Error: This transaction requires a transaction fee of at "
                                                     "least %s because of its amount, complexity, or use of "
                                                     "recently received funds  "),
                                        AmountToText(nFeeRequired).c_str()));
        return SendError(LocalizeText("Error: Transaction creation failed  "));
    }

    if (fAskFee && !uiSignals.ConfirmFee(nFeeRequired, LocalizeText("Sending...")))
        return "ABORTED";

    if (!CommitTransaction(wtxNew, reservekey)) {
        // A payment the file did not take is not in the wallet either.
        if (fHasFile && mapWallet.count(wtxNew.GetHash()) == 0)
            return SendError(FormatText(LocalizeText("Error: The transaction was not made: %s"),
                                        WalletWriteFailure().c_str()));
        return LocalizeText("Error: The transaction was rejected.  This might happen if some of the coins in your "
                            "wallet were already spent, such as if you used a copy of wallet.dat and coins were "
                            "spent in the copy but not marked as spent here.");
    }
    return "";
}

std::string CWallet::SendToDestination(const CDestination& address, int64_t nValue, CWalletTx& wtxNew,
                                       bool fAskFee)
{
    // Above MAX_MONEY no payment can be built, and the sum below could
    // overflow.
    if (nValue <= 0 || nValue > MAX_MONEY)
        return LocalizeText("Invalid amount");
    LOCK(cs_main);
    // An early answer from the base fee alone; a payment that passes can still fail in
    // BuildTransaction once its size raises the fee.
    if (nValue + nTransactionFee > SumTrustedBalance())
        return LocalizeText("Insufficient funds");

    CScript scriptPubKey;
    scriptPubKey.AssignDestination(address);
    return SendMoney(scriptPubKey, nValue, wtxNew, fAskFee);
}
