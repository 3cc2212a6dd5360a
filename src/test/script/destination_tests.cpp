/*
 * Checks how output scripts are sorted into templates, reduced to destinations and built again
 * from them. Scripts go through MatchScriptTemplate, ScriptToDestination and ScriptToDestinations,
 * with out-parameters preset to telltale values so that both overwriting and leaving alone can be
 * seen. The address test goes full circle, from script to destination to address text and back, on
 * both networks. It changes the global fTestNet and therefore holds a guard. Further tests fix the
 * stream layout of the ids and the order of destinations as map keys.
 */
#include "script/destination.h"

#include "common/base58.h"
#include "common/datadir.h"
#include "crypto/hash.h"
#include "crypto/key.h"
#include "primitives/script.h"
#include "support/serialize.h"
#include "support/util.h"
#include "test/fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Fills an id with consecutive bytes, so IdOf(1) holds 1, 2, up to 20. As the bytes all differ, a
// reversed or shifted copy would show up in a comparison.
template <typename Id>
Id IdOf(unsigned char cFirst)
{
    Id id;
    for (unsigned int i = 0; i < id.size(); i++)
        id.begin()[i] = static_cast<unsigned char>(cFirst + i);
    return id;
}

}  // namespace

TEST(Destination, IdsAreTwentyBytesInStoredOrder)
{
    CKeyID keyID = IdOf<CKeyID>(1);
    CScriptID scriptID = IdOf<CScriptID>(1);
    static_assert(sizeof(CKeyID) == 20 && sizeof(CScriptID) == 20, "ids carry no further fields");
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << keyID << scriptID;
    // Bytes 1 to 20 twice over, 40 in all: neither id has a length prefix, and the bytes are not
    // reversed.
    std::string strExpect;
    for (int i = 1; i <= 20; i++)
        strExpect += char(i);
    EXPECT_EQ(ss.str(), strExpect + strExpect);
    CKeyID keyRead;
    ss >> keyRead;
    EXPECT_EQ(keyRead, keyID);
}

TEST(Destination, AlternativesAndOrder)
{
    // The position of each alternative matters: variants compare by index first, and tests below
    // check index() against 1 for key ids and 2 for script ids.
    static_assert(std::is_same_v<std::variant_alternative_t<0, CDestination>, CNoDestination>);
    static_assert(std::is_same_v<std::variant_alternative_t<1, CDestination>, CKeyID>);
    static_assert(std::is_same_v<std::variant_alternative_t<2, CDestination>, CScriptID>);
    EXPECT_EQ(CDestination().index(), 0u);

    // The address book keys its entries by destination.
    std::map<CDestination, int> mapBook;
    // Entries go in roughly backwards, each with its expected rank as value. The script id
    // starting at 1 still sorts after the key id starting at 9, since the alternative outranks the
    // bytes. The repeated CNoDestination must find its old entry, so five assignments leave four
    // entries.
    mapBook[IdOf<CScriptID>(1)] = 4;
    mapBook[IdOf<CKeyID>(9)] = 3;
    mapBook[IdOf<CKeyID>(1)] = 2;
    mapBook[CNoDestination()] = 1;
    mapBook[CNoDestination()] = 1;
    ASSERT_EQ(mapBook.size(), 4u);
    int nExpect = 1;
    for (const auto& item : mapBook)
        EXPECT_EQ(item.second, nExpect++);

    // The same 20 bytes as a key id and as a script id are different destinations.
    EXPECT_NE(CDestination(IdOf<CKeyID>(1)), CDestination(IdOf<CScriptID>(1)));
    EXPECT_EQ(CDestination(IdOf<CKeyID>(1)), CDestination(CKeyID(IdOf<Digest160>(1))));
}

namespace {

typedef std::vector<unsigned char> valtype;

// Takes the bytes as they are, with no push encoding added. That allows scripts that operator<<
// would not build, such as a push that runs past the end.
CScript FromHex(const std::string& str)
{
    valtype vch = HexToBytes(str);
    return CScript(vch.begin(), vch.end());
}

// The secret 1 gives the generator point.
const std::string strGCompressed =
    "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
// The same x as above, now behind prefix 04 and followed by y: 65 bytes instead of 33. This y ends
// in b8 and is even, which is why the compressed form starts with 02.
const std::string strGUncompressed =
    "0479be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798"
    "483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb10d4b8";

// Restores the network flag at the end of a test.
class NetworkGuard
{
public:
    NetworkGuard() : fSaved(fTestNet) {}
    // Also runs when a failed ASSERT leaves the test early, so later tests do not inherit the
    // changed network.
    ~NetworkGuard() { fTestNet = fSaved; }

private:
    bool fSaved;
};

TEST(ScriptTemplates, StandardFormsMatch)
{
    CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, false), key3 = KeyFromNumber(3, true);
    valtype vchHash(20, 0xab);
    CKeyID keyId1 = KeyIdOf(key1);
    struct Case {
        const char* pszName;
        CScript script;
        ScriptTemplateType type;
        ScriptTemplateItems vItems;
    };
    // The expected items are the script's data in order. Multisig gives m first, then the keys,
    // then n, so 2 of 3 yields five items: {2}, three keys, {3}. Lengths 33 and 120 are the ends
    // of the accepted key range; the next test has 32 and 121 refused.
    std::vector<Case> vCases = {
        {"pubkey compressed", CScript() << key1.GetPubKey() << OP_CHECKSIG, TEMPLATE_PUBKEY,
         {PubKeyBytes(key1)}},
        {"pubkey uncompressed", CScript() << key2.GetPubKey() << OP_CHECKSIG, TEMPLATE_PUBKEY,
         {PubKeyBytes(key2)}},
        // The bytes of a key are not examined.
        {"pubkey of 33 junk bytes", CScript() << valtype(33, 0) << OP_CHECKSIG, TEMPLATE_PUBKEY,
         {valtype(33, 0)}},
        {"pubkey of 120 bytes", CScript() << valtype(120, 7) << OP_CHECKSIG, TEMPLATE_PUBKEY,
         {valtype(120, 7)}},
        {"pubkeyhash", PayTo(KeyIdOf(key1)), TEMPLATE_PUBKEYHASH,
         {valtype(keyId1.begin(), keyId1.end())}},
        {"scripthash", CScript() << OP_HASH160 << vchHash << OP_EQUAL, TEMPLATE_SCRIPTHASH,
         {vchHash}},
        {"multisig 1 of 1", MultisigScript(1, {key1}), TEMPLATE_MULTISIG,
         {{1}, PubKeyBytes(key1), {1}}},
        {"multisig 2 of 3", MultisigScript(2, {key1, key2, key3}), TEMPLATE_MULTISIG,
         {{2}, PubKeyBytes(key1), PubKeyBytes(key2), PubKeyBytes(key3), {3}}},
    };
    for (const Case& c : vCases) {
        ScriptTemplateType type = TEMPLATE_NONSTANDARD;
        // A leftover item that a match has to replace, not append to.
        ScriptTemplateItems vItems = {{9}};
        EXPECT_TRUE(MatchScriptTemplate(c.script, type, vItems)) << c.pszName;
        EXPECT_EQ(type, c.type) << c.pszName;
        EXPECT_EQ(vItems, c.vItems) << c.pszName;
    }

    // 16 keys is the most a multisig script can name.
    std::vector<CKey> vKeys;
    for (unsigned char n = 1; n <= 16; n++)
        vKeys.push_back(KeyFromNumber(n, true));
    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    ASSERT_TRUE(MatchScriptTemplate(MultisigScript(16, vKeys), type, vItems));
    EXPECT_EQ(type, TEMPLATE_MULTISIG);
    // The two counts plus 16 keys. The counts come back as the number 16 in one byte, although the
    // script holds them as opcodes.
    ASSERT_EQ(vItems.size(), 18u);
    EXPECT_EQ(vItems.front(), valtype{16});
    EXPECT_EQ(vItems.back(), valtype{16});
}

// A failed match comes in two kinds. Either no template fits, which gives the nonstandard type and
// no items, or the script has the multisig shape with impossible counts, which still reports
// TEMPLATE_MULTISIG and its items. The type alone therefore does not tell a match; the return
// value does.
TEST(ScriptTemplates, NearMissesDoNotMatch)
{
    CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, true);
    valtype vchPub = PubKeyBytes(key1);
    struct Case {
        const char* pszName;
        CScript script;
        ScriptTemplateType type;  // what the failed match reports
    };
    // Most rows depart from an accepted form in one point. The truncated push announces 33 bytes
    // (0x21) but only 20 follow. The count given as a push is the byte 1 behind a length byte, not
    // the opcode OP_1.
    std::vector<Case> vCases = {
        {"empty", CScript(), TEMPLATE_NONSTANDARD},
        {"32-byte key", CScript() << valtype(32, 2) << OP_CHECKSIG, TEMPLATE_NONSTANDARD},
        {"121-byte key", CScript() << valtype(121, 2) << OP_CHECKSIG, TEMPLATE_NONSTANDARD},
        {"key without checksig", CScript() << vchPub, TEMPLATE_NONSTANDARD},
        {"checksigverify", CScript() << vchPub << OP_CHECKSIGVERIFY, TEMPLATE_NONSTANDARD},
        {"key then trailing op", CScript() << vchPub << OP_CHECKSIG << OP_NOP, TEMPLATE_NONSTANDARD},
        {"19-byte key hash",
         CScript() << OP_DUP << OP_HASH160 << valtype(19, 1) << OP_EQUALVERIFY << OP_CHECKSIG,
         TEMPLATE_NONSTANDARD},
        {"21-byte key hash",
         CScript() << OP_DUP << OP_HASH160 << valtype(21, 1) << OP_EQUALVERIFY << OP_CHECKSIG,
         TEMPLATE_NONSTANDARD},
        {"key hash without dup",
         CScript() << OP_HASH160 << valtype(20, 1) << OP_EQUALVERIFY << OP_CHECKSIG,
         TEMPLATE_NONSTANDARD},
        {"key hash with equal", CScript() << OP_DUP << OP_HASH160 << valtype(20, 1) << OP_EQUAL
                                          << OP_CHECKSIG,
         TEMPLATE_NONSTANDARD},
        {"script hash then nop", CScript() << OP_HASH160 << valtype(20, 1) << OP_EQUAL << OP_NOP,
         TEMPLATE_NONSTANDARD},
        // The same 20 bytes behind OP_PUSHDATA1 make 24 bytes: not the form.
        {"script hash via pushdata1", FromHex("a94c14" + std::string(40, '1') + "87"),
         TEMPLATE_NONSTANDARD},
        {"script hash with equalverify",
         CScript() << OP_HASH160 << valtype(20, 1) << OP_EQUALVERIFY, TEMPLATE_NONSTANDARD},
        {"data carrier", CScript() << OP_RETURN << valtype(20, 1), TEMPLATE_NONSTANDARD},
        {"truncated push", FromHex("21" + std::string(40, '0')), TEMPLATE_NONSTANDARD},
        {"multisig with checkmultisigverify",
         CScript() << OP_1 << vchPub << OP_1 << OP_CHECKMULTISIGVERIFY, TEMPLATE_NONSTANDARD},
        {"multisig count as a push", CScript() << valtype{1} << vchPub << OP_1 << OP_CHECKMULTISIG,
         TEMPLATE_NONSTANDARD},
        // These match the multisig template but fail its counts.
        {"multisig m = 0", CScript() << OP_0 << vchPub << OP_1 << OP_CHECKMULTISIG,
         TEMPLATE_MULTISIG},
        {"multisig m > n", CScript() << OP_2 << vchPub << OP_1 << OP_CHECKMULTISIG,
         TEMPLATE_MULTISIG},
        {"multisig n above key count", CScript() << OP_1 << vchPub << OP_2 << OP_CHECKMULTISIG,
         TEMPLATE_MULTISIG},
        {"multisig n below key count",
         CScript() << OP_1 << vchPub << PubKeyBytes(key2) << OP_1 << OP_CHECKMULTISIG,
         TEMPLATE_MULTISIG},
        {"multisig without keys", CScript() << OP_1 << OP_1 << OP_CHECKMULTISIG, TEMPLATE_MULTISIG},
    };
    for (const Case& c : vCases) {
        // A type that none of the rows expects, so a match attempt that failed to set it would be
        // noticed.
        ScriptTemplateType type = TEMPLATE_PUBKEY;
        ScriptTemplateItems vItems = {{9}};
        EXPECT_FALSE(MatchScriptTemplate(c.script, type, vItems)) << c.pszName;
        EXPECT_EQ(type, c.type) << c.pszName;
        if (c.type == TEMPLATE_NONSTANDARD)
            EXPECT_TRUE(vItems.empty()) << c.pszName;
        else
            EXPECT_FALSE(vItems.empty()) << c.pszName;
        EXPECT_FALSE(IsStandardOutputScript(c.script)) << c.pszName;
        // Preset to a key id, index 1, to show that a failed call leaves the destination alone.
        CDestination dest = CKeyID();
        EXPECT_FALSE(ScriptToDestination(c.script, dest)) << c.pszName;
        EXPECT_EQ(dest.index(), 1u) << c.pszName;
        // Starts with one entry: unlike the single destination above, the list must be emptied on
        // failure.
        std::vector<CDestination> vDest(1);
        int nRequired = -7;
        EXPECT_FALSE(ScriptToDestinations(c.script, type, vDest, nRequired)) << c.pszName;
        EXPECT_TRUE(vDest.empty()) << c.pszName;
        EXPECT_EQ(type, c.type) << c.pszName;
    }

    // Any 20 bytes make the script-hash form.
    ScriptTemplateType type;
    ScriptTemplateItems vItems;
    // OP_HASH160, a direct push of 20 bytes (0x14) and OP_EQUAL, 23 bytes in all.
    EXPECT_TRUE(MatchScriptTemplate(FromHex("a914" + std::string(40, '0') + "87"), type, vItems));
    EXPECT_EQ(type, TEMPLATE_SCRIPTHASH);
}

TEST(ScriptTemplates, NamesCountsAndStandardness)
{
    EXPECT_STREQ(OutputTypeName(TEMPLATE_NONSTANDARD), "nonstandard");
    EXPECT_STREQ(OutputTypeName(TEMPLATE_PUBKEY), "pubkey");
    EXPECT_STREQ(OutputTypeName(TEMPLATE_PUBKEYHASH), "pubkeyhash");
    EXPECT_STREQ(OutputTypeName(TEMPLATE_SCRIPTHASH), "scripthash");
    EXPECT_STREQ(OutputTypeName(TEMPLATE_MULTISIG), "multisig");
    // Values outside the five named types give a null pointer, not "nonstandard", so a caller must
    // check before using the result as text.
    EXPECT_EQ(OutputTypeName(static_cast<ScriptTemplateType>(5)), nullptr);
    EXPECT_EQ(OutputTypeName(static_cast<ScriptTemplateType>(-1)), nullptr);

    // Counts the items a spending script supplies: a signature for a key, signature and key for a
    // key hash, the serialized script for a script hash.
    EXPECT_EQ(SignatureScriptItemCount(TEMPLATE_PUBKEY, {}), 1);
    EXPECT_EQ(SignatureScriptItemCount(TEMPLATE_PUBKEYHASH, {}), 2);
    EXPECT_EQ(SignatureScriptItemCount(TEMPLATE_SCRIPTHASH, {}), 1);
    // One more than m, here 2 + 1, because OP_CHECKMULTISIG pops an extra item besides the
    // signatures.
    EXPECT_EQ(SignatureScriptItemCount(TEMPLATE_MULTISIG, {{2}, {}, {3}}), 3);
    // Without a first item, or with an empty one, there is no m to read, and the answer is -1.
    EXPECT_EQ(SignatureScriptItemCount(TEMPLATE_MULTISIG, {}), -1);
    EXPECT_EQ(SignatureScriptItemCount(TEMPLATE_MULTISIG, {{}}), -1);
    EXPECT_EQ(SignatureScriptItemCount(TEMPLATE_NONSTANDARD, {}), -1);

    std::vector<CKey> vKeys;
    for (unsigned char n = 1; n <= 4; n++)
        vKeys.push_back(KeyFromNumber(n, true));
    EXPECT_TRUE(IsStandardOutputScript(MultisigScript(1, {vKeys[0]})));
    EXPECT_TRUE(IsStandardOutputScript(MultisigScript(3, {vKeys[0], vKeys[1], vKeys[2]})));
    // Four keys match the multisig template but are over the limit for a standard output; three,
    // as in the line above, are still within it.
    EXPECT_FALSE(IsStandardOutputScript(MultisigScript(2, vKeys)));
    EXPECT_TRUE(IsStandardOutputScript(PayTo(KeyIdOf(vKeys[0]))));
    EXPECT_TRUE(IsStandardOutputScript(PayTo(CScriptID())));
    EXPECT_TRUE(IsStandardOutputScript(CScript() << vKeys[0].GetPubKey() << OP_CHECKSIG));
}

TEST(ScriptTemplates, BuildingOutputScripts)
{
    CKeyID keyId = KeyIdOf(KeyFromNumber(1, true));
    // OP_DUP, OP_HASH160, a push of 20 bytes, the hash, OP_EQUALVERIFY, OP_CHECKSIG.
    EXPECT_EQ(BytesToHex(PayTo(keyId)), "76a914751e76e8199196d454941c45d1b3a323f1433bd688ac");
    // The same 20 bytes under the other id type, so the two scripts differ only in the opcodes
    // around the hash.
    CScriptID scriptId(keyId);
    EXPECT_EQ(BytesToHex(PayTo(scriptId)), "a914751e76e8199196d454941c45d1b3a323f1433bd687");
    CScript script = PayTo(keyId);
    // Assigning replaces the old content, and no destination leaves nothing, so the key-hash
    // script must be gone.
    script.AssignDestination(CNoDestination());
    EXPECT_TRUE(script.empty());

    CKey key1 = KeyFromNumber(1, true), key2 = KeyFromNumber(2, true), key3 = KeyFromNumber(3, true);
    CScript multisig = MultisigScript(2, {key1, key2, key3});
    // The opcode for m, three keys of 33 bytes each behind a length byte, then the opcode for n
    // and OP_CHECKMULTISIG: 1 + 102 + 2 = 105.
    ASSERT_EQ(multisig.size(), 1 + 3 * 34 + 2u);
    // Counts 1 to 16 are encoded as 0x50 + n, so 2 is 0x52 and the 3 further down is 0x53.
    EXPECT_EQ(multisig.front(), 0x52);
    EXPECT_EQ(multisig[multisig.size() - 2], 0x53);
    EXPECT_EQ(multisig.back(), 0xae);
    EXPECT_EQ(BytesToHex(MultisigScript(1, {key1})), "5121" + strGCompressed + "51ae");
    // Zero lies outside the 0x50 + n run and is the byte 00.
    EXPECT_EQ(BytesToHex(MultisigScript(0, {})), "0000ae");
}

// The counts are small-number opcodes, of which there is none above 16: a
// larger count is refused and leaves the script as it was.
TEST(ScriptTemplates, MultisigAboveSixteenIsRefused)
{
    std::vector<CKey> vKeys;
    for (unsigned char n = 1; n <= 17; n++)
        vKeys.push_back(KeyFromNumber(n, true));
    // Not empty, so that a script left alone can be told from one that was cleared.
    CScript previous = CScript() << OP_NOP;

    CScript script = previous;
    // Here the number of keys, 17, is too large while m is fine; the next call has 16 keys and an
    // m of 17.
    EXPECT_FALSE(script.AssignMultisig(1, vKeys));
    EXPECT_EQ(script, previous);
    std::vector<CKey> vSixteen(vKeys.begin(), vKeys.end() - 1);
    EXPECT_FALSE(script.AssignMultisig(17, vSixteen));
    EXPECT_EQ(script, previous);
    EXPECT_FALSE(script.AssignMultisig(-1, vSixteen));
    EXPECT_EQ(script, previous);
    // 16 of 16 is the largest case that still has opcodes for both counts.
    EXPECT_TRUE(script.AssignMultisig(16, vSixteen));
    EXPECT_EQ(script.front(), OP_16);
}

// Destinations and their address texts, on both networks.
TEST(Destinations, ExtractionAndAddressText)
{
    // Must come before the first change to fTestNet, as it saves the value found here.
    NetworkGuard guard;
    // One secret in two encodings. The key id is a hash of the encoded bytes, so the two lead to
    // different addresses.
    CKey keyC = KeyFromNumber(1, true), keyU = KeyFromNumber(1, false);
    ASSERT_EQ(BytesToHex(PubKeyBytes(keyC)), strGCompressed);
    ASSERT_EQ(BytesToHex(PubKeyBytes(keyU)), strGUncompressed);
    CScript redeem = MultisigScript(1, {keyC});

    struct Case {
        const char* pszName;
        CScript script;
        int nAlternative;
        const char* pszMain;
        const char* pszTest;
    };
    // The compressed pubkey row and the pubkeyhash row share their addresses, because both scripts
    // reduce to the same key id.
    std::vector<Case> vCases = {
        {"pubkey compressed", CScript() << keyC.GetPubKey() << OP_CHECKSIG, 1,
         "oTYdneAk1p9XCADx32QybGiTW852p1CKGT", "mrCDrCybB6J1vRfbwM5hemdJz73FwDBC8r"},
        {"pubkey uncompressed", CScript() << keyU.GetPubKey() << OP_CHECKSIG, 1,
         "oW9joagBxjKfyDGv9JSmXeMX6mABm3rL8n", "mtoKs9V381UAhUia3d7Vb9GNak8Qvmcsme"},
        {"pubkeyhash", PayTo(KeyIdOf(keyC)), 1, "oTYdneAk1p9XCADx32QybGiTW852p1CKGT",
         "mrCDrCybB6J1vRfbwM5hemdJz73FwDBC8r"},
        {"scripthash", PayTo(IdOfScript(redeem)), 2, "CUVV5b3kdiRDxQ5rFBWQFbkPU9Z79DXwUb",
         "2N5GpVq89v2GRMDWQMfTwifUZCtqaczC6Y7"},
    };
    for (const Case& c : vCases) {
        CDestination dest;
        ASSERT_TRUE(ScriptToDestination(c.script, dest)) << c.pszName;
        EXPECT_EQ(static_cast<int>(dest.index()), c.nAlternative) << c.pszName;
        for (bool fTest : {false, true}) {
            // Set before the address is made, since the same destination has a different text on
            // each network. The text is then parsed back under the same flag.
            fTestNet = fTest;
            CBase58Address address(dest);
            EXPECT_EQ(address.ToText(), fTest ? c.pszTest : c.pszMain) << c.pszName;
            EXPECT_TRUE(CBase58Address(address.ToText()).Destination() == dest) << c.pszName;
        }
        // The address's script pays to the same destination.
        CDestination destBack;
        // Destinations are compared, not scripts: a pubkey script comes back from PayTo in its
        // key-hash form, which has other bytes but the same key id.
        ASSERT_TRUE(ScriptToDestination(PayTo(dest), destBack)) << c.pszName;
        EXPECT_TRUE(destBack == dest) << c.pszName;

        ScriptTemplateType type;
        std::vector<CDestination> vDest;
        int nRequired = 0;
        ASSERT_TRUE(ScriptToDestinations(c.script, type, vDest, nRequired)) << c.pszName;
        EXPECT_EQ(nRequired, 1) << c.pszName;
        ASSERT_EQ(vDest.size(), 1u) << c.pszName;
        EXPECT_TRUE(vDest[0] == dest) << c.pszName;
    }

    // Multisig has no single destination, but one key id per key.
    CKey key2 = KeyFromNumber(2, true), key3 = KeyFromNumber(3, true);
    CScript multisig = MultisigScript(2, {keyC, key2, key3});
    // Preset to index 2, so the check after the refused call shows that it was not touched.
    CDestination dest = CScriptID();
    EXPECT_FALSE(ScriptToDestination(multisig, dest));
    EXPECT_EQ(dest.index(), 2u);
    ScriptTemplateType type;
    std::vector<CDestination> vDest;
    int nRequired = 0;
    ASSERT_TRUE(ScriptToDestinations(multisig, type, vDest, nRequired));
    EXPECT_EQ(type, TEMPLATE_MULTISIG);
    EXPECT_EQ(nRequired, 2);
    // The key ids follow the order of the keys in the script.
    EXPECT_EQ(vDest, (std::vector<CDestination>{KeyIdOf(keyC), KeyIdOf(key2), KeyIdOf(key3)}));
}

}  // namespace
