#include "rpc/walletinfo.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/warnings.h"
#include "common/base58.h"
#include "common/datadir.h"
#include "common/version.h"
#include "crypto/key.h"
#include "net/netaddress.h"
#include "net/peerlist.h"
#include "net/proxy.h"
#include "rpc/chainestimates.h"
#include "rpc/jsonrpc.h"
#include "rpc/params.h"
#include "rpc/wallethelpers.h"
#include "support/clock.h"
#include "support/serialize.h"
#include "support/util.h"
#include "wallet/attachedwallets.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"

#include <stdexcept>
#include <string>

namespace {

CJsonValue GetInfo(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getinfo\n"
                                 "Returns an object containing various state info.");
    AssertLockHeld(cs_main);
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    size_t nConnections;
    {
        LOCK(cs_vNodes);
        nConnections = vNodes.size();
    }
    const CWallet::CBalanceSums sums = wallet.SumTrustedNewMintAndStake();
    ProxySetting proxy;
    const bool fProxy = GetNetworkProxy(NET_IPV4, proxy) && proxy.address.IsValid();
    CJsonObject result{
        {"version", FullVersionText()},
        {"protocolversion", PEER_PROTOCOL_NUMBER},
        {"walletversion", wallet.nFormatLevel},
        {"balance", AmountToJson(sums.nTrusted)},
        {"newmint", AmountToJson(sums.nNewMint)},
        {"stake", AmountToJson(sums.nStake)},
        {"blocks", nBestHeight},
        {"timeoffset", PeerTimeOffset()},
        {"moneysupply", AmountToJson(pBestEntry ? pBestEntry->nMoneySupply : 0)},
        {"connections", uint64_t(nConnections)},
        {"proxy", fProxy ? proxy.address.ToIpPortString() : std::string()},
        {"ip", addressSeenByPeer.ToIpString()},
        {"difficulty", CJsonObject{{"proof-of-work", GetDifficulty(nullptr)},
                                   {"proof-of-stake", GetDifficulty(FindLastIndexEntryOfKind(pBestEntry, true))}}},
        {"testnet", fTestNet},
        {"keypoololdest", wallet.OldestPoolKeyTime()},
        {"keypoolsize", uint64_t(KeyPoolSize(wallet))},
        {"paytxfee", AmountToJson(nTransactionFee)},
        {"mininput", AmountToJson(nIgnoreInputsBelow)},
    };
    if (wallet.IsEncrypted())
        result.emplace_back("unlocked_until", nWalletRelockTime.load() / 1000);
    result.emplace_back("errors", GetWarnings("statusbar"));
    return result;
}

CJsonValue GetBalance(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 2)
        throw std::runtime_error("getbalance [account] [minconf=1]\n"
                                 "If [account] is not specified, returns the server's total available balance.\n"
                                 "If [account] is specified, returns the balance in the account.");
    AssertLockHeld(cs_main);
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    if (params.empty())
        return AmountToJson(wallet.SumTrustedBalance());
    const int nMinDepth = params.size() > 1 ? params[1].GetInt() : 1;

    if (params[0].GetStr() == "*") {
        // Every account: from the listing amounts of the confirmed
        // transactions, not from the unspent coins.
        int64_t nBalance = 0;
        for (const auto& item : wallet.mapWallet) {
            const CWalletTx& wtx = item.second;
            if (!wtx.CountsAsConfirmed())
                continue;
            DestinationAmounts listReceived, listSent;
            int64_t nFee;
            std::string strSentAccount;
            wtx.GetAmounts(listReceived, listSent, nFee, strSentAccount);
            if (wtx.ChainDepth() >= nMinDepth && wtx.BlocksToMaturity() == 0) {
                for (const auto& received : listReceived)
                    nBalance += received.second;
            }
            for (const auto& sent : listSent)
                nBalance -= sent.second;
            nBalance -= nFee;
        }
        return AmountToJson(nBalance);
    }

    RequireAccountsApi();
    return AmountToJson(GetAccountBalance(AccountFromJson(params[0]), nMinDepth));
}

CJsonValue ReserveBalance(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 2)
        throw std::runtime_error("reservebalance [<reserve> [amount]]\n"
                                 "<reserve> is true or false to turn balance reserve on or off.\n"
                                 "<amount> is a real and rounded to cent.\n"
                                 "Set reserve amount not participating in network protection.\n"
                                 "If no parameters provided current setting is printed.\n");
    if (!params.empty()) {
        if (params[0].GetBool()) {
            if (params.size() == 1)
                throw std::runtime_error("must provide amount to reserve balance.\n");
            const int64_t nAmount = (AmountFromJson(params[1]) / 1000000) * 1000000;
            if (nAmount < 0)
                throw std::runtime_error("amount cannot be negative.\n");
            nReserveBalance = nAmount;
        } else {
            if (params.size() > 1)
                throw std::runtime_error("cannot specify amount to turn off reserve.\n");
            nReserveBalance = 0;
        }
    }
    const int64_t nReserve = nReserveBalance;
    return CJsonObject{{"reserve", nReserve > 0}, {"amount", AmountToJson(nReserve)}};
}

// checkwallet and repairwallet.
CJsonValue FixSpentCoinsResult(bool fCheckOnly)
{
    int nMismatches = 0;
    int64_t nAmount = 0;
    MainWallet().FixSpentCoins(nMismatches, nAmount, fCheckOnly);
    if (nMismatches == 0)
        return CJsonObject{{"wallet check passed", true}};
    return CJsonObject{{"mismatched spent coins", nMismatches},
                       {fCheckOnly ? "amount in question" : "amount affected by repair", AmountToJson(nAmount)}};
}

CJsonValue CheckWallet(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("checkwallet\n"
                                 "Check wallet for integrity.\n");
    return FixSpentCoinsResult(true);
}

CJsonValue RepairWallet(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("repairwallet\n"
                                 "Repair wallet if checkwallet reports any problem.\n");
    return FixSpentCoinsResult(false);
}

CJsonValue ResendTx(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("resendtx\n"
                                 "Re-send unconfirmed transactions.\n");
    LOCK(cs_main);
    ResendAllWalletTransactions(true);
    return CJsonValue();
}

CJsonValue MakeKeyPair(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("makekeypair [prefix]\n"
                                 "Make a public/private key pair.\n"
                                 "[prefix] is optional preferred prefix for the public key.\n");
    // The prefix is read for its type only.
    if (!params.empty())
        params[0].GetStr();
    CKey key;
    key.MakeNewKey(false);
    const CPrivKey vchPrivKey = key.GetPrivKey();
    return CJsonObject{{"PrivateKey", BytesToHex(vchPrivKey.begin(), vchPrivKey.end())},
                       {"PublicKey", BytesToHex(key.GetPubKey().Raw())}};
}

// The key id of a key-hash address of the current network.
CKeyID KeyIdOfAddressParam(const CJsonValue& value)
{
    const CBase58Address address(value.GetStr());
    if (!address.IsValid())
        throw MakeRpcError(RPC_WRONG_TYPE, "Invalid address");
    CKeyID keyId;
    if (!address.KeyId(keyId))
        throw MakeRpcError(RPC_WRONG_TYPE, "Address does not refer to key");
    return keyId;
}

CJsonValue SignMessage(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 2)
        throw std::runtime_error("signmessage <Vantimeraddress> <message>\n"
                                 "Sign a message with the private key of an address");
    EnsureWalletUnlocked();
    const CKeyID keyId = KeyIdOfAddressParam(params[0]);
    const std::string& strMessage = params[1].GetStr();
    CKey key;
    if (!MainWallet().LookupKey(keyId, key))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Private key not available");
    std::vector<unsigned char> vchSig;
    if (!key.SignCompact(SignedMessageHash(strMessage), vchSig))
        throw MakeRpcError(RPC_INVALID_ITEM, "Sign failed");
    return Base64Encode(vchSig.data(), vchSig.size());
}

CJsonValue VerifyMessage(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 3)
        throw std::runtime_error("verifymessage <Vantimeraddress> <signature> <message>\n"
                                 "Verify a signed message");
    const CKeyID keyId = KeyIdOfAddressParam(params[0]);
    const std::string& strSign = params[1].GetStr();
    const std::string& strMessage = params[2].GetStr();
    bool fInvalid = false;
    const std::vector<unsigned char> vchSig = Base64Decode(strSign.c_str(), &fInvalid);
    if (fInvalid)
        throw MakeRpcError(RPC_INVALID_ITEM, "Malformed base64 encoding");
    CKey key;
    if (!key.RecoverFromCompact(SignedMessageHash(strMessage), vchSig))
        return false;
    return key.GetPubKey().ComputeKeyId() == keyId;
}

}  // namespace

std::vector<CRpcNamedHandler> WalletInfoRpcHandlers()
{
    return {
        {"getinfo", GetInfo},
        {"getbalance", GetBalance},
        {"reservebalance", ReserveBalance},
        {"checkwallet", CheckWallet},
        {"repairwallet", RepairWallet},
        {"resendtx", ResendTx},
        {"makekeypair", MakeKeyPair},
        {"signmessage", SignMessage},
        {"verifymessage", VerifyMessage},
    };
}
