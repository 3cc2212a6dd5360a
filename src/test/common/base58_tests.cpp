/*
 * Tests base58 text, its checksummed form, and the payload, address and secret types built on
 * them. The tests climb in that order, from raw digits through the check bytes and the version
 * byte to versions that depend on the network. Addresses and secrets are judged against the global
 * fTestNet, so tests that use them set it through CNetworkFlag and some flip it by hand within
 * that scope. Output variables often start with a filler value, to show whether a call replaced,
 * cleared or kept them. The last test puts fixed and random inputs to a Node script and compares
 * the answers.
 */
#include "common/base58.h"

#include "common/datadir.h"
#include "crypto/random.h"
#include "support/util.h"
#include "test/xcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const std::string& strHex) { return HexToBytes(strHex); }

// Sets the network flag for a scope, then restores it.
class CNetworkFlag
{
public:
    // The initialiser saves the old flag before the body overwrites it. Since the destructor
    // restores it, a test that leaves early through a failed ASSERT does not pass its network on
    // to the next.
    explicit CNetworkFlag(bool fTestNetIn) : fSaved(fTestNet) { fTestNet = fTestNetIn; }
    ~CNetworkFlag() { fTestNet = fSaved; }

private:
    bool fSaved;
};

// Fills an id with the leading bytes of a random hash. Id must be no larger than uint256, or the
// copy would read past the hash.
template <typename Id>
Id RandomId()
{
    Id id;
    uint256 hash = RandomUint256();
    memcpy(id.begin(), hash.begin(), id.size());
    return id;
}

// A secret of 32 equal bytes, the one length SetSecret accepts.
CSecretBytes SecretOf(unsigned char c) { return CSecretBytes(32, c); }

}  // namespace

// Published base58 vectors and the edge cases of leading zero bytes.
TEST(Base58, EncodeDecodeVectors)
{
    struct Case {
        const char* pszHex;
        const char* pszText;
    };
    // Each leading zero byte becomes one '1', and the rest is a number in base 58. So 000001 gives
    // "11" and then "2", the digit for one, while 3a is 58, or 1 * 58 + 0, and gives "21".
    const Case cases[] = {
        {"", ""},
        {"00", "1"},
        {"000001", "112"},
        {"3a", "21"},
        {"0039", "1z"},
        {"61", "2g"},
        {"626262", "a3gV"},
        {"636363", "aPEr"},
        {"48656c6c6f20576f726c6421", "2NEpo7TZRRrLZSi2U"},
        {"73696d706c792061206c6f6e6720737472696e67", "2cFupjhnEsSn59qHXstmK2ffpLv2"},
        {"00eb15231dfceb60925886b67d065299925915aeb172c06647", "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L"},
        {"516b6fcd0f", "ABnLTmg"},
        {"bf4f89001e670274dd", "3SEo3LWLoPntC"},
        {"572e4794", "3EFU7m"},
        {"ecac89cad93923c02321", "EJDM8drfXA6uyA"},
        {"10c8511e", "Rt5zm"},
        {"00000000000000000000", "1111111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        std::vector<unsigned char> vch = Bytes(c.pszHex);
        EXPECT_EQ(EncodeBase58(vch), c.pszText);
        EXPECT_EQ(EncodeBase58(vch.data(), vch.data() + vch.size()), c.pszText);
        // Starts with a stray byte, so a decoder that appended instead of replacing would fail the
        // comparison.
        std::vector<unsigned char> vchDecoded{0xee};
        EXPECT_TRUE(DecodeBase58(c.pszText, vchDecoded));
        EXPECT_EQ(vchDecoded, vch);
    }
}

TEST(Base58, DecodeWhiteSpaceAndBadCharacters)
{
    struct Case {
        std::string strText;
        bool fValid;
        const char* pszHex;
    };
    // The text is a std::string so that one case can hold a zero byte, which needs the explicit
    // length of 5. In another the literal is split after \xa0, because the 2 that follows would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"  1z\n", true, "0039"},
        {"\t\v\f\r 1z \t\n\v\f\r", true, "0039"},
        {"111", true, "000000"},
        {"", true, ""},
        {"   ", true, ""},
        {"1z x", false, ""},  // white space only before and after the digits
        {"1 z", false, ""},
        {"0", false, ""},      // the look-alikes are not digits
        {"O", false, ""},
        {"I", false, ""},
        {"l", false, ""},
        {"2g-", false, ""},
        {"2g\xa0", false, ""},  // no byte above 0x7f is white space
        {"\xa0" "2g", false, ""},
        {std::string("2g\0zz", 5), true, "61"},  // the text ends at its zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strText);
        // The filler must be gone after a refused text as well as after a good one.
        std::vector<unsigned char> vch{0xee};
        EXPECT_EQ(DecodeBase58(c.strText.c_str(), vch), c.fValid);
        EXPECT_EQ(BytesToHex(vch), c.pszHex);
    }
}

TEST(Base58, Checksum)
{
    // The input grows by four check bytes before it is encoded, so these 3 bytes are written as 7.
    EXPECT_EQ(EncodeBase58WithChecksum(Bytes("616263")), "4h3c6RH52R");

    struct Case {
        const char* pszText;
        bool fValid;
        const char* pszHex;
    };
    const Case cases[] = {
        {"4h3c6RH52R", true, "616263"},
        {" 4h3c6RH52R\n", true, "616263"},
        {"4h3c6RH52S", false, ""},  // one digit changed
        {"5h3c6RH52R", false, ""},
        {"4h3c6RH52R0", false, ""},  // bad character
        {"", false, ""},             // fewer than four bytes
        {"2g", false, ""},
        {"3QJmnh", true, ""},  // the check bytes of nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        std::vector<unsigned char> vch{0xee};
        EXPECT_EQ(DecodeBase58WithChecksum(c.pszText, vch), c.fValid);
        EXPECT_EQ(BytesToHex(vch), c.pszHex);
    }
    EXPECT_EQ(EncodeBase58WithChecksum({}), "3QJmnh");
}

TEST(Base58, PayloadFromAndToText)
{
    CBase58Payload payload;
    EXPECT_TRUE(payload.FromText("4h3c6RH52R"));  // version 'a', payload "bc"
    EXPECT_EQ(payload.ToText(), "4h3c6RH52R");
    CBase58Payload other;
    EXPECT_TRUE(other.FromText(std::string("4h3c6RH52R")));
    EXPECT_EQ(payload, other);

    // Every failure leaves version 0 and no payload.
    for (const char* psz : {"4h3c6RH52S", "4h3c6RH52R!", "", "2g", "3QJmnh"}) {
        SCOPED_TRACE(psz);
        // Only the first text meets a filled payload, left from the test above, and so shows the
        // clearing. The last one has a good checksum but nothing in front of it, so there is no
        // version byte to read and FromText refuses what DecodeBase58WithChecksum accepts.
        EXPECT_FALSE(other.FromText(psz));
        EXPECT_EQ(other, CBase58Payload());
        // An empty payload still writes its version, so the text is that of a single zero byte.
        EXPECT_EQ(other.ToText(), EncodeBase58WithChecksum({0}));
    }
}

TEST(Base58, PayloadOrder)
{
    // The first byte is the version and the rest the payload: "0180" is version 1 with payload 80.
    auto Payload = [](const char* pszHex) {
        CBase58Payload payload;
        EXPECT_TRUE(payload.FromText(EncodeBase58WithChecksum(Bytes(pszHex))));
        return payload;
    };
    // By version first, then by payload bytes as unsigned, a prefix first.
    const char* ordered[] = {"00", "00ff", "01", "0100", "0101", "0180", "01ff", "0200"};
    // The list is in strictly rising order, so comparing positions gives the expected answer for
    // every pair, each entry with itself included. "0180" after "0101" shows the unsigned
    // comparison: as a signed byte 0x80 would be negative and come first.
    for (size_t i = 0; i < sizeof(ordered) / sizeof(ordered[0]); i++) {
        for (size_t j = 0; j < sizeof(ordered) / sizeof(ordered[0]); j++) {
            EXPECT_EQ(Payload(ordered[i]) < Payload(ordered[j]), i < j) << ordered[i] << " " << ordered[j];
            EXPECT_EQ(Payload(ordered[i]) == Payload(ordered[j]), i == j);
        }
    }
}

TEST(Base58, AddressVersionsOnBothNetworks)
{
    struct Case {
        bool fTestNet;
        bool fScript;
        const char* pszFirst;  // the possible first characters
        size_t nLength;
    };
    const Case cases[] = {
        {false, false, "o", 34},
        {false, true, "C", 34},
        {true, false, "mn", 34},
        {true, true, "2", 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fTestNet ? "test" : "main") + (c.fScript ? " script" : " key"));
        CNetworkFlag network(c.fTestNet);
        // Length and first character could vary with the id, so several random ids are tried for
        // each version.
        for (int i = 0; i < 20; i++) {
            CDestination dest;
            if (c.fScript)
                dest = RandomId<CScriptID>();
            else
                dest = RandomId<CKeyID>();
            CBase58Address address(dest);
            std::string strText = address.ToText();
            EXPECT_EQ(strText.size(), c.nLength) << strText;
            // strchr would also find the closing zero of pszFirst, so an empty text is caught by
            // the length check before this.
            EXPECT_NE(strchr(c.pszFirst, strText[0]), nullptr) << strText;

            CBase58Address read(strText);
            EXPECT_TRUE(read.IsValid());
            EXPECT_EQ(read.Destination(), dest);
            CKeyID keyID;
            // A script address is valid and has a destination, but yields no key id.
            EXPECT_EQ(read.KeyId(keyID), !c.fScript);
            if (!c.fScript) {
                EXPECT_EQ(CDestination(keyID), dest);
            }

            // The same text on the other network decodes but is refused.
            fTestNet = !c.fTestNet;
            // Reading the text does not depend on the network, so it comes back whole; the version
            // is then held against the network now set.
            CBase58Address foreign(strText);
            EXPECT_EQ(foreign.ToText(), strText);
            EXPECT_FALSE(foreign.IsValid());
            EXPECT_EQ(foreign.Destination(), CDestination());
            EXPECT_FALSE(foreign.KeyId(keyID));
            // Put back within the loop, because the next round encodes a new address for this
            // case's network. The scope object acts only once the whole case is done.
            fTestNet = c.fTestNet;
        }
    }
}

TEST(Base58, AddressFromDestinationsAndBadTexts)
{
    CNetworkFlag network(false);
    CKeyID keyID = RandomId<CKeyID>();
    // Kept to show later that a refused KeyId leaves its output argument as it was.
    CKeyID keyBefore = keyID;

    // The payload is the id's bytes in their stored order.
    CBase58Address address(CDestination{keyID});
    std::vector<unsigned char> vch;
    ASSERT_TRUE(DecodeBase58WithChecksum(address.ToText(), vch));
    // 115 is the version byte of a key address on the main network, which the scope above selects.
    std::vector<unsigned char> vchExpect{115};
    vchExpect.insert(vchExpect.end(), keyID.begin(), keyID.end());
    EXPECT_EQ(vch, vchExpect);

    CBase58Address changed;
    EXPECT_TRUE(AddressFromDestination(changed, keyID));
    EXPECT_EQ(changed, address);
    EXPECT_FALSE(AddressFromDestination(changed, CNoDestination()));
    EXPECT_EQ(changed, address);  // unchanged

    // The extra parentheses keep this from being parsed as the declaration of a function; the
    // braces around keyID above do the same.
    CBase58Address none((CDestination(CNoDestination())));
    EXPECT_EQ(none, CBase58Payload());
    EXPECT_FALSE(none.IsValid());

    // Right version, wrong length; wrong version; bad checksum.
    std::vector<unsigned char> vchShort(vchExpect.begin(), vchExpect.end() - 1);
    std::vector<unsigned char> vchOther = vchExpect;
    // The length stays right, so only the version can cause the refusal.
    vchOther[0] = 116;
    std::string strBad = address.ToText();
    // Swaps in a different character that is still a base58 digit, so the text fails on its
    // checksum and not on a bad character.
    strBad[5] = strBad[5] == 'z' ? 'y' : 'z';
    for (const std::string& str : {EncodeBase58WithChecksum(vchShort), EncodeBase58WithChecksum(vchOther), strBad}) {
        CBase58Address bad(str);
        EXPECT_FALSE(bad.IsValid()) << str;
        EXPECT_EQ(bad.Destination(), CDestination());
        CKeyID keyOut = keyBefore;
        EXPECT_FALSE(bad.KeyId(keyOut));
        EXPECT_EQ(keyOut, keyBefore);
    }
}

TEST(Base58, SecretVersionsAndCompression)
{
    struct Case {
        bool fTestNet;
        bool fCompressed;
        unsigned char nVersion;
    };
    const Case cases[] = {
        {false, false, 243},
        {false, true, 243},
        {true, false, 239},
        {true, true, 239},
    };
    for (const Case& c : cases) {
        // The trace number tells the cases apart: 1243 is version 243 with the compressed flag,
        // 243 the same without it.
        SCOPED_TRACE(int(c.nVersion) + (c.fCompressed ? 1000 : 0));
        CNetworkFlag network(c.fTestNet);
        CBase58Secret secret(SecretOf(0x42), c.fCompressed);
        EXPECT_TRUE(secret.IsValid());
        std::vector<unsigned char> vch;
        ASSERT_TRUE(DecodeBase58WithChecksum(secret.ToText(), vch));
        std::vector<unsigned char> vchExpect(1, c.nVersion);
        // Resizing fills only the new places, so the version stays in front of the 32 secret
        // bytes. A compressed key adds a final 1, making 34 bytes instead of 33.
        vchExpect.resize(33, 0x42);
        if (c.fCompressed)
            vchExpect.push_back(1);
        EXPECT_EQ(vch, vchExpect);

        CBase58Secret read;
        EXPECT_TRUE(read.FromText(secret.ToText()));
        EXPECT_TRUE(read.IsValid());
        // Starts as the opposite of the expected value, so the check below passes only if Secret
        // sets it.
        bool fCompressed = !c.fCompressed;
        EXPECT_EQ(read.Secret(fCompressed), SecretOf(0x42));
        EXPECT_EQ(fCompressed, c.fCompressed);

        // The object is not read again: the same secret turns invalid as soon as the flag changes.
        fTestNet = !c.fTestNet;
        EXPECT_FALSE(read.IsValid());
        fTestNet = c.fTestNet;
    }

    CNetworkFlag network(false);
    // The result of FromText is dropped, since the checks below ask the returned object whether it
    // is valid.
    auto Read = [](const std::vector<unsigned char>& vch) {
        CBase58Secret secret;
        secret.FromText(EncodeBase58WithChecksum(vch));
        return secret;
    };
    // The vector includes the version byte, so its size is one more than the lengths named in the
    // comments below: 34 bytes here are a payload of 33.
    std::vector<unsigned char> vch(1, 243);
    vch.resize(33, 7);
    vch.push_back(2);
    EXPECT_FALSE(Read(vch).IsValid());  // 33 bytes not ending in 1
    vch.back() = 1;
    EXPECT_TRUE(Read(vch).IsValid());
    vch.push_back(1);
    EXPECT_FALSE(Read(vch).IsValid());  // 34 bytes
    vch.resize(32);
    EXPECT_FALSE(Read(vch).IsValid());  // 31 bytes
    // Replaces the whole content. With 32 bytes after it the length is that of a good secret,
    // which leaves the version as the only thing wrong.
    vch.assign(1, 115);
    vch.resize(33, 7);
    EXPECT_FALSE(Read(vch).IsValid());  // an address version
}

TEST(Base58, SecretMustBe32Bytes)
{
    // In this style the child process runs the test afresh instead of carrying on from a fork,
    // which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CBase58Secret secret;
    // The pattern is a regular expression, hence the escaped parentheses. It names the failed
    // condition, so a death for another reason does not pass.
    EXPECT_DEATH(secret.SetSecret(CSecretBytes(31, 1), false), "vchSecret.size\\(\\) == 32");
    // The compressed marker is not part of what the caller supplies, so 33 bytes are refused even
    // with the flag set.
    EXPECT_DEATH(secret.SetSecret(CSecretBytes(33, 1), true), "vchSecret.size\\(\\) == 32");
}

// Against bs58 and bs58check, which nobody here wrote.
TEST(Base58, CrossCheckBs58check)
{
    XCHECK_REQUIRE_NODE();
    std::vector<std::vector<unsigned char>> vInputs = {{}, {0}, {0, 0, 0}, {0xff}, {0, 0, 0xff, 0}};
    for (int i = 0; i < 60; i++) {
        uint256 hash = RandomUint256();
        // The length runs from 0 to 32, so the range never passes the end of the hash.
        std::vector<unsigned char> vch(hash.begin(), hash.begin() + RandomIntBelow(33));
        // Up to three leading zeros, never more than the vector holds.
        const size_t nZeros = std::min<size_t>(RandomIntBelow(4), vch.size());
        std::fill(vch.begin(), vch.begin() + nZeros, 0);
        vInputs.push_back(vch);
    }
    // Requests and expected answers are matched by index, so each push to one needs a push to the
    // other.
    std::vector<std::string> vRequests, vExpect;
    for (const auto& vch : vInputs) {
        std::string strText = EncodeBase58(vch);
        std::string strChecked = EncodeBase58WithChecksum(vch);
        vRequests.push_back("enc " + BytesToHex(vch));
        vExpect.push_back(strText);
        vRequests.push_back("cenc " + BytesToHex(vch));
        vExpect.push_back(strChecked);
        // An empty input encodes to an empty text, for which no dec request is sent. Both pushes
        // are inside the condition, so the lists stay in step.
        if (!strText.empty()) {
            vRequests.push_back("dec " + strText);
            vExpect.push_back(BytesToHex(vch));
        }
        vRequests.push_back("cdec " + strChecked);
        vExpect.push_back(BytesToHex(vch));
        // A changed last digit breaks the checksum for both.
        std::string strBad = strChecked;
        // The new digit always differs from the old one and is valid base58. The text is never
        // empty, as it holds at least the check bytes.
        strBad.back() = strBad.back() == '2' ? '3' : '2';
        std::vector<unsigned char> vchOut;
        EXPECT_FALSE(DecodeBase58WithChecksum(strBad, vchOut)) << strBad;
        vRequests.push_back("cdec " + strBad);
        // "x" is the answer expected from the script for a text it refuses.
        vExpect.push_back("x");
    }
    std::vector<std::string> vAnswers;
    ASSERT_TRUE(xcheck::RunNode("base58.mjs", vRequests, vAnswers));
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(vAnswers.size(), vExpect.size());
    for (size_t i = 0; i < vExpect.size(); i++)
        EXPECT_EQ(vAnswers[i], vExpect[i]) << vRequests[i];
}
