/*
 * Checks the exact JSON text with which validateaddress and validatepubkey answer own, foreign,
 * malformed and wrongly typed input. SetUp fills a wallet, makes it the global mainWallet and
 * registers the commands; the tests then run commands by name through Call, which turns a result
 * or a thrown error into one string. Whole strings are compared, so the order of the members, a
 * repeated member and a missing one all count. The wallet pointer and the network parameters are
 * process-wide, so what a test changes has to be put back before the next one.
 */
#include "rpc/addressvalidation.h"

#include "common/base58.h"
#include "node/nodestate.h"
#include "rpc/jsonrpc.h"
#include "test/fixtures.h"
#include "test/rpc/rpcfixtures.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The main wallet is a wallet without a file holding a compressed key, an
// uncompressed key, a 2-of-3 multisig script of its own and a redeem script
// that matches no standard form; its address book names one of its keys
// and one foreign address.
class AddressValidationTest : public ::testing::Test
{
protected:
    const CKey keyCompressed = KeyFromNumber(31, true);
    const CKey keyUncompressed = KeyFromNumber(32, false);
    const CKey keyForeign = KeyFromNumber(33, true);
    // Declared after the three keys because members are initialised in declaration order. The
    // wallet never gets keyForeign, so it holds two of the three keys, enough for the two
    // signatures required.
    const CScript multisig = MultisigScript(2, {keyCompressed, keyUncompressed, keyForeign});
    const CScript nonstandard = ScriptFromHex("51");  // OP_TRUE
    CWallet wallet;
    // Read when the fixture is constructed, before SetUp replaces the pointer.
    CWallet* pSavedWallet = mainWallet;
    CRpcHandlersRestorer handlers;

    void SetUp() override
    {
        {
            LOCK(wallet.cs_wallet);
            ASSERT_TRUE(wallet.AddKey(keyCompressed));
            ASSERT_TRUE(wallet.AddKey(keyUncompressed));
            ASSERT_TRUE(wallet.AddRedeemScript(multisig));
            ASSERT_TRUE(wallet.AddRedeemScript(nonstandard));
            // An empty label is still an entry: this key's replies end with an empty "account",
            // while the uncompressed key, which has no entry, gets no "account" at all.
            wallet.mapAddressBook[KeyIdOf(keyCompressed)] = "";
            wallet.mapAddressBook[KeyIdOf(keyForeign)] = "friend";
        }
        mainWallet = &wallet;
        RegisterRpcCommands();
    }
    // Runs before the members are destroyed, so mainWallet never points at a dead wallet, even
    // when an assertion ended SetUp early.
    void TearDown() override { mainWallet = pSavedWallet; }

    static std::string Address(const CDestination& dest) { return CBase58Address(dest).ToText(); }
    // The checksummed text of a version byte and a payload.
    static std::string AddressText(unsigned char nVersion, std::vector<unsigned char> vchPayload)
    {
        // The payload is taken by value, so the caller's vector stays unchanged and can be reused.
        // Its length is not checked, which lets the tests build addresses that are too short or
        // too long.
        vchPayload.insert(vchPayload.begin(), nVersion);
        return EncodeBase58WithChecksum(vchPayload);
    }
    // Escapes nothing, which is enough for base58 and hex text.
    static std::string Quoted(const std::string& str) { return "\"" + str + "\""; }

    // The compact reply, or "error " and the error object's.
    static std::string Call(const std::string& strMethod, const CJsonArray& params)
    {
        try {
            // The command's C++ result is written out as text here, inside the try, so an error
            // object thrown by the command ends up in the same string form.
            return WriteJson(rpcMethodTable.Execute(strMethod, params));
        } catch (const CJsonValue& objError) {
            return "error " + WriteJson(objError);
        }
    }
};

}  // namespace

TEST_F(AddressValidationTest, Addresses)
{
    const std::string strOwn = Address(KeyIdOf(keyCompressed));
    const std::string strUncompressed = Address(KeyIdOf(keyUncompressed));
    const std::string strMultisig = Address(IdOfScript(multisig));
    const std::string strForeign = Address(KeyIdOf(keyForeign));
    // This script was never given to the wallet, so its reply stops at "ismine" false: without the
    // redeem script there is nothing to describe.
    const std::string strUnknownScript = Address(IdOfScript(ScriptFromHex("52")));
    const struct {
        std::string strInput;
        std::string strReply;
    } cases[] = {
        {strOwn, "{\"isvalid\":true,\"address\":" + Quoted(strOwn) + ",\"ismine\":true,\"isscript\":false,\"pubkey\":\"" +
                     BytesToHex(PubKeyBytes(keyCompressed)) + "\",\"iscompressed\":true,\"account\":\"\"}"},
        {strUncompressed, "{\"isvalid\":true,\"address\":" + Quoted(strUncompressed) +
                              ",\"ismine\":true,\"isscript\":false,\"pubkey\":\"" +
                              BytesToHex(PubKeyBytes(keyUncompressed)) + "\",\"iscompressed\":false}"},
        // White space that the decoder skips is gone from "address".
        {" \t" + strMultisig + "\n",
         "{\"isvalid\":true,\"address\":" + Quoted(strMultisig) +
             ",\"ismine\":true,\"isscript\":true,\"script\":\"multisig\",\"hex\":\"" +
             BytesToHex(multisig.begin(), multisig.end()) + "\",\"addresses\":[" + Quoted(strOwn) + "," +
             Quoted(strUncompressed) + "," + Quoted(strForeign) + "],\"sigsrequired\":2}"},
        {Address(IdOfScript(nonstandard)),
         "{\"isvalid\":true,\"address\":" + Quoted(Address(IdOfScript(nonstandard))) +
             ",\"ismine\":true,\"isscript\":true,\"script\":\"nonstandard\",\"hex\":\"51\",\"addresses\":[]}"},
        {strForeign, "{\"isvalid\":true,\"address\":" + Quoted(strForeign) + ",\"ismine\":false,\"account\":\"friend\"}"},
        {strUnknownScript, "{\"isvalid\":true,\"address\":" + Quoted(strUnknownScript) + ",\"ismine\":false}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("validateaddress", {c.strInput}), c.strReply) << c.strInput;

    std::string strBadChecksum = strOwn;
    // The last digit is swapped for a different one that base58 also knows, z for y and anything
    // else for z. The text therefore still decodes and fails on its checksum.
    strBadChecksum.back() = strBadChecksum.back() == 'z' ? 'y' : 'z';
    const CKeyID keyId = KeyIdOf(keyCompressed);
    const std::vector<unsigned char> vchKeyId(keyId.begin(), keyId.end());
    // The AddressText rows carry a correct checksum, so only the version or the length can make
    // them invalid. A key id has 20 bytes; the rows of 19 and 21 miss that by one on either side.
    const std::string vInvalid[] = {
        strBadChecksum,
        AddressText(111, vchKeyId),  // the test network's key-id version
        AddressText(196, vchKeyId),  // the test network's script-id version
        AddressText(0, vchKeyId),
        AddressText(115, std::vector<unsigned char>(19, 7)),
        AddressText(115, std::vector<unsigned char>(21, 7)),
        "",
        strOwn.substr(0, 10) + " " + strOwn.substr(10),  // no white space between the digits
    };
    for (const std::string& strInput : vInvalid)
        EXPECT_EQ(Call("validateaddress", {strInput}), "{\"isvalid\":false}") << strInput;

    // The test network's own addresses there.
    SetNetParamsOverride(&TestNetParams());
    // The same text was invalid above; only the network parameters have changed. The main
    // network's address is in turn refused below.
    EXPECT_EQ(Call("validateaddress", {AddressText(111, vchKeyId)}),
              "{\"isvalid\":true,\"address\":" + Quoted(AddressText(111, vchKeyId)) +
                  ",\"ismine\":true,\"isscript\":false,\"pubkey\":\"" + BytesToHex(PubKeyBytes(keyCompressed)) +
                  "\",\"iscompressed\":true,\"account\":\"\"}");
    EXPECT_EQ(Call("validateaddress", {strOwn}), "{\"isvalid\":false}");
    // The checks above are EXPECT and not ASSERT, so a mismatch does not skip this reset and leave
    // later tests on the test network.
    SetNetParamsOverride(nullptr);
}

TEST_F(AddressValidationTest, PublicKeys)
{
    const std::string strCompressed = BytesToHex(PubKeyBytes(keyCompressed));
    const std::string strUncompressed = BytesToHex(PubKeyBytes(keyUncompressed));
    // The wallet's compressed key in its uncompressed form: another key id.
    const std::string strOwnAsUncompressed = BytesToHex(KeyFromNumber(31, false).GetPubKey().Raw());
    const std::string strForeign = BytesToHex(PubKeyBytes(keyForeign));
    // 64 zeros are 32 bytes and "ab" is one more, 33 in all, the length of a compressed key.
    const std::string strAny33 = std::string(64, '0') + "ab";
    // Length decides validity: 33 bytes and 65 bytes pass, while 32 (64 digits), 34 (a key plus
    // "00") and 64 (128 digits) fail. In the second row the extra argument 5 is accepted and
    // leaves no trace in the reply. The last row's expected text comes from the command itself,
    // run on the clean key while the table is built.
    const struct {
        CJsonArray params;
        std::string strReply;
    } cases[] = {
        // "iscompressed" twice: of the text, then of the wallet's key.
        {{strCompressed}, "{\"isvalid\":true,\"address\":" + Quoted(Address(KeyIdOf(keyCompressed))) +
                              ",\"ismine\":true,\"iscompressed\":true,\"isscript\":false,\"pubkey\":" +
                              Quoted(strCompressed) + ",\"iscompressed\":true,\"account\":\"\"}"},
        {{strUncompressed, 5}, "{\"isvalid\":true,\"address\":" + Quoted(Address(KeyIdOf(keyUncompressed))) +
                                   ",\"ismine\":true,\"iscompressed\":false,\"isscript\":false,\"pubkey\":" +
                                   Quoted(strUncompressed) + ",\"iscompressed\":false}"},
        {{strOwnAsUncompressed}, "{\"isvalid\":true,\"address\":" +
                                     Quoted(Address(KeyFromNumber(31, false).GetPubKey().ComputeKeyId())) +
                                     ",\"ismine\":false,\"iscompressed\":false}"},
        {{strForeign}, "{\"isvalid\":true,\"address\":" + Quoted(Address(KeyIdOf(keyForeign))) +
                           ",\"ismine\":false,\"iscompressed\":true,\"account\":\"friend\"}"},
        // Any 33 bytes are a key here.
        {{strAny33}, "{\"isvalid\":true,\"address\":" +
                         Quoted(Address(CPublicKey(HexToBytes(strAny33)).ComputeKeyId())) +
                         ",\"ismine\":false,\"iscompressed\":true}"},
        {{std::string(128, '1')}, "{\"isvalid\":false}"},  // 64 bytes
        {{strCompressed.substr(0, 64)}, "{\"isvalid\":false}"},
        {{strCompressed + "00"}, "{\"isvalid\":false}"},
        {{"not hex"}, "{\"isvalid\":false}"},
        // Reading stops at the first pair that is not hex.
        {{strCompressed + "zz00"}, Call("validatepubkey", {strCompressed})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("validatepubkey", c.params), c.strReply) << WriteJson(c.params);
}

// A wrong number of arguments yields the help text as an error with code -1; a right number with a
// wrong type yields the type error.
TEST_F(AddressValidationTest, UsageAndTypeErrors)
{
    // The doubled backslash stands for a backslash and an n in the reply, since the line break in
    // the message is escaped when the error is written as JSON.
    const std::string strAddressHelp =
        "error {\"code\":-1,\"message\":\"validateaddress <Vantimeraddress>\\nReturn information about "
        "<Vantimeraddress>.\"}";
    const std::string strPubKeyHelp =
        "error {\"code\":-1,\"message\":\"validatepubkey <Vantimerpubkey>\\nReturn information about "
        "<Vantimerpubkey>.\"}";
    const std::string strTypeError = "error {\"code\":-1,\"message\":\"value is type int, expected str\"}";
    EXPECT_EQ(Call("validateaddress", {}), strAddressHelp);
    EXPECT_EQ(Call("validateaddress", {"a", "b"}), strAddressHelp);
    EXPECT_EQ(Call("validateaddress", {5}), strTypeError);
    EXPECT_EQ(Call("validatepubkey", {}), strPubKeyHelp);
    // Three arguments are needed to get the help here, because this command takes two, as the
    // PublicKeys test shows.
    EXPECT_EQ(Call("validatepubkey", {"a", "b", "c"}), strPubKeyHelp);
    EXPECT_EQ(Call("validatepubkey", {5}), strTypeError);
}
