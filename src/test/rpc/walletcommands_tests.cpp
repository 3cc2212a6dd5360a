// The wallet commands through the node's table on a wallet attached to a
// built chain of 12 blocks (one of whose coins the wallet holds).
#include "chain/blockaccept.h"
#include "test/rpc/walletrpcfixture.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace fs = boost::filesystem;

TEST_F(WalletRpcTest, Helpers)
{
    // The empty string is a valid name, that of the default account.
    EXPECT_EQ(AccountFromJson(""), "");
    EXPECT_EQ(AccountFromJson("savings"), "savings");
    try {
        // "*" means all accounts in commands such as getbalance, so it cannot name a single one.
        // The error is thrown as a JSON object, not as a standard exception, hence the type in the
        // catch.
        AccountFromJson("*");
        ADD_FAILURE();
    } catch (const CJsonValue& objError) {
        EXPECT_EQ(WriteJson(objError), "{\"code\":-11,\"message\":\"Invalid account name\"}");
    }
    // A value of the wrong JSON type is not converted to text, and this error is a standard
    // exception, unlike the one above.
    EXPECT_THROW(AccountFromJson(5), std::runtime_error);

    // The accounts check comes first, so with neither option given the deprecation text appears.
    // Staking counts as on when it is not given, which is why enabling the accounts alone still
    // fails.
    const struct {
        const char* pszEnable;  // null: not given
        const char* pszStaking;
        const char* pszError;   // null: passes
    } cases[] = {
        {nullptr, nullptr, "Accounting API is deprecated"},
        {"0", "0", "Accounting API is deprecated"},
        {"1", nullptr, "If you want to use accounting API, staking must be disabled"},
        {"1", "1", "If you want to use accounting API, staking must be disabled"},
        {"1", "0", nullptr},
    };
    for (const auto& c : cases) {
        // Both are erased first, so that a row with a null does not inherit the value of the row
        // before it.
        mapOptions.erase("-enableaccounts");
        mapOptions.erase("-staking");
        if (c.pszEnable)
            mapOptions["-enableaccounts"] = c.pszEnable;
        if (c.pszStaking)
            mapOptions["-staking"] = c.pszStaking;
        LoadSettingsFromOptions();
        try {
            RequireAccountsApi();
            // Reached only when nothing was thrown, which is right just for the row without an
            // expected error.
            EXPECT_EQ(c.pszError, nullptr);
        } catch (const std::runtime_error& e) {
            // This has to be an ASSERT: the next line searches for the text, which must not be a
            // null pointer.
            ASSERT_NE(c.pszError, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()).find(c.pszError), 0u) << e.what();
        }
    }

    // An unencrypted wallet is never locked, but the staking-only flag refuses.
    EXPECT_EQ(HelpRequiringPassphrase(), "");
    EXPECT_NO_THROW(EnsureWalletUnlocked());
    // The flag works on an unencrypted wallet too: signing is refused although
    // EnsureWalletUnlocked has just passed without it.
    fUnlockedForStakingOnly = true;
    EXPECT_EQ(RpcResultText("signmessage", {WalletAddress(), "m"}), Error(-13, "Error: Wallet is unlocked for staking only."));
}

TEST_F(WalletRpcTest, InfoAndBalance)
{
    // The names are joined in order and compared as one text, so adding, dropping or moving a
    // member of getinfo fails here.
    const CJsonValue info = RpcResult("getinfo");
    std::string strKeys;
    for (const CJsonMember& member : info.GetObj())
        strKeys += member.first + " ";
    EXPECT_EQ(strKeys, "version protocolversion walletversion balance newmint stake blocks timeoffset moneysupply "
                       "connections proxy ip difficulty testnet keypoololdest keypoolsize paytxfee mininput errors ");
    EXPECT_EQ(WriteJson(FindJsonMember(info.GetObj(), "balance")), "5.00000000");
    EXPECT_EQ(WriteJson(FindJsonMember(info.GetObj(), "blocks")), "13");
    EXPECT_EQ(WriteJson(FindJsonMember(info.GetObj(), "protocolversion")), "60013");
    EXPECT_EQ(WriteJson(FindJsonMember(info.GetObj(), "testnet")), "true");
    EXPECT_EQ(WriteJson(FindJsonMember(info.GetObj(), "ip")), "\"0.0.0.0\"");
    // The fee is kept in units and shown in coins, so the expected number is worked out from the
    // current setting instead of being written down.
    EXPECT_EQ(WriteJson(FindJsonMember(info.GetObj(), "paytxfee")), WriteJson(double(nTransactionFee) / 1e8));

    const std::string strAccounts = Error(-1, "Accounting API is deprecated and will be removed in future.\n"
                                              "It can easily result in negative or odd balances if misused or "
                                              "misunderstood, which has happened in the field.\n"
                                              "If you still want to enable it, add to your config file "
                                              "enableaccounts=1\n");
    // No account and "*" both give the whole wallet's balance and work with the accounts commands
    // off. The string "1" is not taken for the number 1, and a third parameter brings the help
    // text.
    const struct {
        CJsonArray params;
        std::string strResult;
    } cases[] = {
        {{}, "5.00000000"},
        {{"*"}, "5.00000000"},
        {{"*", 1}, "5.00000000"},
        {{"*", 2}, "0.00000000"},  // the payment is one block deep
        {{""}, strAccounts},       // the default account needs the accounts commands
        {{"*", "1"}, Error(-1, "value is type str, expected int")},
        {{"*", 1, 2}, Error(-1, "getbalance [account] [minconf=1]\nIf [account] is not specified, returns the "
                                "server's total available balance.\nIf [account] is specified, returns the balance "
                                "in the account.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RpcResultText("getbalance", c.params), c.strResult) << WriteJson(c.params);
    // Now "" is accepted: no label was given to the wallet's key, so its coins belong to the
    // default account, and the result equals the total.
    mapOptions["-enableaccounts"] = "1";
    mapOptions["-staking"] = "0";
    LoadSettingsFromOptions();
    EXPECT_EQ(RpcResultText("getbalance", {""}), "5.00000000");
    EXPECT_EQ(RpcResultText("getbalance", {"", 2}), "0.00000000");
    EXPECT_EQ(RpcResultText("getbalance", {"*"}), "5.00000000");
}

TEST_F(WalletRpcTest, ReserveBalanceAndChecks)
{
    // The reserve is a global, cleared so that the first row finds nothing reserved.
    nReserveBalance = 0;
    // The rows build on each other and must stay in order: the third only reads what the second
    // has set. Amounts are cut down to whole hundredths, so 0.015 becomes 0.01 and 12.3456 becomes
    // 12.34. An amount of 0.005 is cut to 0, which turns the reserve off, whereas a plain 0 is
    // refused as invalid.
    const struct {
        CJsonArray params;
        std::string strResult;
    } cases[] = {
        {{}, "{\"reserve\":false,\"amount\":0.00000000}"},
        {{true, 0.015}, "{\"reserve\":true,\"amount\":0.01000000}"},
        {{}, "{\"reserve\":true,\"amount\":0.01000000}"},
        {{true, 0.005}, "{\"reserve\":false,\"amount\":0.00000000}"},
        {{true}, Error(-1, "must provide amount to reserve balance.\n")},
        {{false, 1}, Error(-1, "cannot specify amount to turn off reserve.\n")},
        {{true, 0}, Error(-3, "Invalid amount")},
        {{true, 12.3456}, "{\"reserve\":true,\"amount\":12.34000000}"},
        {{false}, "{\"reserve\":false,\"amount\":0.00000000}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RpcResultText("reservebalance", c.params), c.strResult) << WriteJson(c.params);

    // On a wallet without mismatches the repair has nothing to do and answers just as the check
    // does.
    EXPECT_EQ(RpcResultText("checkwallet"), "{\"wallet check passed\":true}");
    EXPECT_EQ(RpcResultText("repairwallet"), "{\"wallet check passed\":true}");
    EXPECT_EQ(RpcResultText("resendtx"), "null");

    const CJsonValue pair = RpcResult("makekeypair", {"any prefix"});
    const std::string strPublic = FindJsonMember(pair.GetObj(), "PublicKey").GetStr();
    // An uncompressed public key is the byte 04 and two coordinates of 32 bytes, 65 bytes in all
    // and so 130 hex digits.
    EXPECT_EQ(strPublic.size(), 130u);
    EXPECT_EQ(strPublic.substr(0, 2), "04");
    CKey key;
    const std::vector<unsigned char> vchPriv = HexToBytes(FindJsonMember(pair.GetObj(), "PrivateKey").GetStr());
    // The private key comes as hex of its DER form. Importing it and deriving the public key again
    // shows that the two halves of the pair belong together.
    ASSERT_TRUE(key.ImportDerPrivKey(CPrivKey(vchPriv.begin(), vchPriv.end())));
    EXPECT_EQ(BytesToHex(key.GetPubKey().Raw()), strPublic);
    EXPECT_EQ(RpcResultText("makekeypair", {5}), Error(-1, "value is type int, expected str"));
}

TEST_F(WalletRpcTest, SignAndVerifyMessages)
{
    const std::string strAddress = WalletAddress();
    // The signature is taken from the command and then used in the rows below, so that signing and
    // verifying are checked against each other.
    const std::string strSignature = RpcResult("signmessage", {strAddress, "the message"}).GetStr();
    // This script pays to the wallet's own key, yet its address names a script and not a key, so
    // both commands must refuse it.
    const CScript scriptRedeem = KeyScript(keyWallet);
    const std::string strScriptAddress = CBase58Address(IdOfScript(scriptRedeem)).ToText();
    const std::string strOtherAddress = CBase58Address(KeyIdOf(KeyFromNumber(99, true))).ToText();
    // Bad input and a failed check are kept apart. Text that is not base64 is an error, but "AAAA"
    // decodes to three bytes, too few for a signature, and gives plain false, as do a changed
    // message and another key's address. Signing for an address whose key the wallet lacks is an
    // error of its own.
    const struct {
        const char* pszCommand;
        CJsonArray params;
        std::string strResult;
    } cases[] = {
        {"verifymessage", {strAddress, strSignature, "the message"}, "true"},
        {"verifymessage", {strAddress, strSignature, "the massage"}, "false"},
        {"verifymessage", {strOtherAddress, strSignature, "the message"}, "false"},
        {"verifymessage", {strAddress, "not*base64", "the message"}, Error(-5, "Malformed base64 encoding")},
        {"verifymessage", {strAddress, "AAAA", "the message"}, "false"},
        {"verifymessage", {"1nvalid", strSignature, "the message"}, Error(-3, "Invalid address")},
        {"verifymessage", {strScriptAddress, strSignature, "the message"}, Error(-3, "Address does not refer to key")},
        {"signmessage", {strScriptAddress, "m"}, Error(-3, "Address does not refer to key")},
        {"signmessage", {strOtherAddress, "m"}, Error(-4, "Private key not available")},
        {"signmessage", {strAddress}, Error(-1, "signmessage <Vantimeraddress> <message>\nSign a message with the private key of an address")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RpcResultText(c.pszCommand, c.params), c.strResult) << c.pszCommand << " " << WriteJson(c.params);
}

TEST_F(WalletRpcTest, ReceivedByAddressAndAccountAddresses)
{
    const std::string strAddress = WalletAddress();
    // The payment to the wallet's key went to its public key script, not to
    // the key-hash script of its address.
    EXPECT_EQ(RpcResultText("getreceivedbyaddress", {strAddress}), "0.00000000");

    // A pooled payment to an account's current address: it counts from
    // minconf 0, and the account moves on to a new address.
    const std::string strCurrent = RpcResult("getaccountaddress", {"savings"}).GetStr();
    // Asking again does not use up an address: the same one comes back as long as nothing has paid
    // to it.
    EXPECT_EQ(RpcResult("getaccountaddress", {"savings"}).GetStr(), strCurrent);
    const CTransaction& txFrom = vBlocks[1].vtx[0];
    CTransaction tx;
    // Taking the time of the transaction it spends keeps this one from being older than its input.
    tx.nTime = txFrom.nTime;
    tx.vin.push_back(CTxIn(txFrom.GetHash(), 0));
    // Two coins go to the account's address, by key hash this time, and the rest returns to the
    // builder's key less BASE_FEE_UNITS, which is left over as the fee.
    tx.vout.push_back(CTxOut(2 * nCoin, PayTo(CBase58Address(strCurrent).Destination())));
    tx.vout.push_back(CTxOut(txFrom.vout[0].nValue - 2 * nCoin - BASE_FEE_UNITS, KeyScript(builder->key)));
    // Signed last, when the inputs and outputs are final.
    SignKeyInput(tx, 0, builder->key);
    ASSERT_TRUE(Admit(tx));
    // A pooled transaction has depth 0, so the default minconf of 1 leaves it out and an explicit
    // 0 lets it in.
    const struct {
        CJsonArray params;
        std::string strResult;
    } cases[] = {
        {{strCurrent}, "0.00000000"},
        {{strCurrent, 0}, "2.00000000"},
        {{CBase58Address(KeyIdOf(KeyFromNumber(98, true))).ToText(), 0}, "0.00000000"},  // not the wallet's
        {{"nonsense"}, Error(-5, "Invalid Quorvella address")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RpcResultText("getreceivedbyaddress", c.params), c.strResult) << WriteJson(c.params);
    // The pooled payment alone is enough to make the old address count as used; no block is
    // needed.
    const std::string strNext = RpcResult("getaccountaddress", {"savings"}).GetStr();
    EXPECT_NE(strNext, strCurrent);
    // Once in a block the payment has depth 1 and meets the default minconf. The account keeps its
    // new address, which is still unpaid.
    Confirm({tx});
    EXPECT_EQ(RpcResultText("getreceivedbyaddress", {strCurrent}), "2.00000000");
    EXPECT_EQ(RpcResult("getaccountaddress", {"savings"}).GetStr(), strNext);
}
