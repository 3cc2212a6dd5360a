/*
 * Pins down the byte forms and validity rules of the message header, inventory item, peer address
 * and version payload. Objects are written to a CDataStream and compared with hex text; addresses
 * and version payloads are also read back over objects holding other values, so that a field the
 * read fails to reset shows up. The stream's type and version decide which address fields are
 * written. strVersionHex and SampleVersion() describe one payload in two forms and have to be
 * changed together.
 */
#include "net/protocol.h"

#include "test/fixtures.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

TEST(MessageHeader, Validity)
{
    struct Case {
        // Built with an explicit length of 12 where zeros are embedded, since a plain literal
        // would end at the first one.
        std::string strCommand;  // 12 bytes as stored
        uint32_t nSize;
        bool fValid;
    } cases[] = {
        {std::string("version\0\0\0\0\0", 12), 0, true},
        {"abcdefghijkl", 5, true},  // twelve characters, no terminating zero
        {std::string(12, '\0'), 0, true},
        {std::string("ver\0sion\0\0\0\0", 12), 0, false},  // a byte after the zero
        {std::string("ver\x7fion\0\0\0\0\0", 12), 0, false},
        {std::string("tx\0\0\0\0\0\0\0\0\0\0", 12), 0x2000000, true},
        {std::string("tx\0\0\0\0\0\0\0\0\0\0", 12), 0x2000001, false},
    };
    for (const Case& c : cases) {
        CMessageHeader header;
        // Copied raw, so that byte patterns reach the header that a command name given to the
        // constructor could not express.
        memcpy(header.pchCommand, c.strCommand.data(), 12);
        header.nMessageSize = c.nSize;
        EXPECT_EQ(header.IsValid(), c.fValid) << c.strCommand;
    }
    CLogTail tail;
    // One above the limit: 0x2000000 (33554432) passes in the table, 33554433 does not.
    CMessageHeader header("tx", 0x2000001);
    EXPECT_FALSE(header.IsValid());
    EXPECT_EQ(tail.Text(), "CMessageHeader::IsValid() : (tx, 33554433 bytes) nMessageSize > MAX_SIZE\n");

    EXPECT_FALSE(CMessageHeader().IsValid());  // the 1 in its second command byte
    // Fourteen characters are cut to the twelve the field holds.
    EXPECT_EQ(CMessageHeader("abcdefghijklmn", 0).GetCommand(), "abcdefghijkl");
    // The command "tx" is valid and the size is set to 0, so only the changed start byte can make
    // the header fail.
    header.pchMessageStart[3] = 0;
    header.nMessageSize = 0;
    EXPECT_FALSE(header.IsValid());

    CDataStream ss(STREAM_NETWORK, 209);
    ss << CMessageHeader("verack", 7);
    // 4 start bytes, 12 of command padded with zeros, the size 7 with its low byte first and four
    // zero bytes: 24 in all.
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()), "b2c4d1a3" "76657261636b000000000000" "07000000" "00000000");
}

TEST(Inventory, NamesOrderAndText)
{
    CInv tx("tx", FilledHash(0xab));
    CInv block("block", FilledHash(0x01));
    EXPECT_EQ(tx.type, MSG_TX);
    EXPECT_EQ(block.type, MSG_BLOCK);
    EXPECT_TRUE(tx < block);  // by type first
    // With equal types the hash decides: 01.. comes before ab..
    EXPECT_TRUE(CInv(MSG_TX, FilledHash(0x01)) < tx);
    // The text shows 20 hex digits of the hash, not all 64.
    EXPECT_EQ(tx.ToString(), "tx abababababababababab");
    EXPECT_THROW(CInv("filtered", uint256()), std::out_of_range);
    // A number is accepted here without a check, unlike an unknown name; only asking for its name
    // throws.
    CInv unknown(3, uint256());
    EXPECT_FALSE(unknown.IsKnownType());
    EXPECT_THROW(unknown.GetCommand(), std::out_of_range);
    // The log form of a peer's unknown item names the type instead of throwing.
    EXPECT_EQ(unknown.ToString(), "type=3 00000000000000000000");
    EXPECT_EQ(CInv(-7, FilledHash(0xab)).ToString(), "type=-7 abababababababababab");

    CDataStream ss(STREAM_NETWORK, 209);
    ss << block;
    std::string strHash;
    for (int i = 0; i < 32; i++)
        strHash += "01";
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()), "02000000" + strHash);
}

TEST(PeerAddress, FormsByStream)
{
    // Port 0x0dca is 3530. The distinct bytes in the services and the time make their byte order
    // visible in the hex.
    CPeerAddress addr(CService("1.2.3.4", 0x0dca), 0x0102030405060708);
    addr.nTime = 0x11223344;
    addr.nLastTry = 99;  // in memory only
    // Ten zero bytes and ffff precede the four IPv4 bytes; the port has its high byte first, while
    // services and time have the low byte first.
    const std::string strService = "00000000000000000000ffff01020304" "0dca";
    const std::string strServices = "0807060504030201";
    struct Case {
        const char* pszName;
        // Network streams carry the time from ADDR_TIME_PROTOCOL_NUMBER on, hashing leaves it out
        // even at the current version, and disk streams put the stream version in front and keep
        // the time even at version 0.
        int nType, nVersion;
        std::string strHex;
    } cases[] = {
        {"network before the time", STREAM_NETWORK, ADDR_TIME_PROTOCOL_NUMBER - 1, strServices + strService},
        {"network with the time", STREAM_NETWORK, ADDR_TIME_PROTOCOL_NUMBER, "44332211" + strServices + strService},
        {"network, current version", STREAM_NETWORK, PEER_PROTOCOL_NUMBER, "44332211" + strServices + strService},
        {"hashing", STREAM_NETWORK | STREAM_HASH, PEER_PROTOCOL_NUMBER, strServices + strService},
        {"disk", STREAM_DISK, CLIENT_NUMBER, "40420f00" "44332211" + strServices + strService},
        {"disk at version 0", STREAM_DISK, 0, "00000000" "44332211" + strServices + strService},
    };
    for (const Case& c : cases) {
        CDataStream ss(c.nType, c.nVersion);
        ss << addr;
        EXPECT_EQ(BytesToHex(ss.begin(), ss.end()), c.strHex) << c.pszName;
        // Services 8, address 16 and port 2 give 26; the time adds 4, and the disk version another
        // 4.
        EXPECT_EQ(ss.size(), c.strHex.size() / 2) << c.pszName;  // 26, 30 or 34 bytes

        // Read back over a record that held other values: reset first, so a
        // form without the time leaves the default time.
        CPeerAddress back(CService("5.6.7.8", 1), 4);
        back.nTime = 7;
        back.nLastTry = 8;
        ss >> back;
        EXPECT_TRUE(ss.empty()) << c.pszName;
        EXPECT_EQ(static_cast<const CService&>(back), static_cast<const CService&>(addr)) << c.pszName;
        EXPECT_EQ(back.nServices, addr.nServices) << c.pszName;
        // 52 hex digits are the 26-byte form, which has no time to read.
        EXPECT_EQ(back.nTime, c.strHex.size() == 52 ? 100000000u : addr.nTime) << c.pszName;
        EXPECT_EQ(back.nLastTry, 0) << c.pszName;
    }

    const CPeerAddress addrDefault;
    EXPECT_FALSE(addrDefault.IsValid());
    EXPECT_EQ(addrDefault.GetPort(), 0);
    EXPECT_EQ(addrDefault.nServices, 1u);
    EXPECT_EQ(addrDefault.nTime, 100000000u);
    EXPECT_EQ(addrDefault.nLastTry, 0);
    EXPECT_EQ(addr.ToString(), "1.2.3.4:3530");
}

namespace {

// The groups end at bytes 20 (version, services, time), 46 (receiver), 72 (sender), 80 (nonce), 98
// (sub-version) and 102 (height). The sub-version starts with its length, 0x11 for 17 characters.
const std::string strVersionHex =
    "6dea0000"                                                   // 60013
    "0100000000000000"                                           // services
    "00f1536500000000"                                           // time
    "0100000000000000" "00000000000000000000ffffc6336407" "0dca" // receiver
    "0100000000000000" "00000000000000000000ffffcb007109" "0dca" // sender
    "8877665544332211"                                           // nonce
    "11" "2f51756f7276656c6c613a312e302e302f"                    // sub-version
    "b70b0000";                                                  // height

CVersionPayload SampleVersion()
{
    CVersionPayload version;
    version.nVersion = PEER_PROTOCOL_NUMBER;
    version.nServices = 1;
    version.nTime = 1700000000;
    version.addrYou = CPeerAddress(CService("198.51.100.7", 3530), 1);
    version.addrMe = CPeerAddress(CService("203.0.113.9", 3530), 1);
    // A value found nowhere in strVersionHex, so a time written by mistake would break the
    // comparison.
    version.addrYou.nTime = version.addrMe.nTime = 0x55555555;  // not written
    version.nNonce = 0x1122334455667788;
    version.strSubVer = "/Quorvella:1.0.0/";
    version.nStartingHeight = 2999;
    return version;
}

}  // namespace

TEST(VersionPayload, AddressesWithoutTimeAtAnyVersion)
{
    // At the current version an address on its own would take 30 bytes with its time; inside this
    // payload it stays at 26. The payload's own nVersion does not follow the stream's, so the same
    // hex holds for both.
    for (int nVersion : {MIN_PEER_PROTOCOL_NUMBER, PEER_PROTOCOL_NUMBER}) {
        CDataStream ss(STREAM_NETWORK, nVersion);
        ss << SampleVersion();
        EXPECT_EQ(BytesToHex(ss.begin(), ss.end()), strVersionHex) << nVersion;

        CVersionPayload back;
        ss >> back;
        EXPECT_TRUE(ss.empty());
        const CVersionPayload sample = SampleVersion();
        EXPECT_EQ(back.nVersion, sample.nVersion);
        EXPECT_EQ(back.nServices, sample.nServices);
        EXPECT_EQ(back.nTime, sample.nTime);
        EXPECT_EQ(back.addrYou, sample.addrYou);
        // Equal although the times differ (0x55555555 against the default), so this comparison
        // does not look at nTime.
        EXPECT_EQ(back.addrMe, sample.addrMe);
        EXPECT_EQ(back.addrMe.nTime, 100000000u);
        EXPECT_EQ(back.nNonce, sample.nNonce);
        EXPECT_EQ(back.strSubVer, sample.strSubVer);
        EXPECT_EQ(back.nStartingHeight, sample.nStartingHeight);
    }
}

TEST(VersionPayload, LaterGroupsAreOptional)
{
    // Cut after a group: what follows keeps its default. Cut inside one: the
    // read fails.
    struct Case {
        // Sender and nonce form one group of 34 bytes, so the cut after 46 is followed by the one
        // at 80. Cuts at 60 and 76 both fall inside that group.
        size_t nBytes;
        bool fReads;
        // Defaults are 1 for the nonce, empty for the sub-version and -1 for the height. Rows that
        // fail to read do not use these three columns.
        uint64_t nNonce;
        std::string strSubVer;
        int32_t nStartingHeight;
    } cases[] = {
        {46, true, 1, "", -1},                   // up to the receiver's address
        {80, true, 0x1122334455667788, "", -1},  // with the sender and the nonce
        {98, true, 0x1122334455667788, "/Quorvella:1.0.0/", -1},
        {102, true, 0x1122334455667788, "/Quorvella:1.0.0/", 2999},
        {45, false, 0, "", 0},  // inside the receiver's address
        {60, false, 0, "", 0},  // inside the sender's address
        {76, false, 0, "", 0},  // inside the nonce
        {90, false, 0, "", 0},  // inside the sub-version
        {100, false, 0, "", 0}, // inside the height
    };
    const std::vector<unsigned char> vchWhole = HexToBytes(strVersionHex);
    // The slices below reach up to byte 102, so a shorter text must stop the test here.
    ASSERT_EQ(vchWhole.size(), 102u);
    for (const Case& c : cases) {
        CDataStream ss(vchWhole.begin(), vchWhole.begin() + c.nBytes, STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
        // Starting from the full sample, a default found after a short read must have been set by
        // the read itself.
        CVersionPayload version = SampleVersion();  // read over: defaults first
        if (!c.fReads) {
            EXPECT_THROW(ss >> version, CStreamFailure) << c.nBytes;
            continue;
        }
        ss >> version;
        EXPECT_EQ(version.nVersion, PEER_PROTOCOL_NUMBER) << c.nBytes;
        EXPECT_EQ(version.addrYou, SampleVersion().addrYou) << c.nBytes;
        EXPECT_EQ(version.nNonce, c.nNonce) << c.nBytes;
        EXPECT_EQ(version.strSubVer, c.strSubVer) << c.nBytes;
        EXPECT_EQ(version.nStartingHeight, c.nStartingHeight) << c.nBytes;
        // Of the rows that read, this is the 46-byte one: the sender is missing and its address
        // has been reset to an invalid one.
        if (c.nBytes < 80) {
            EXPECT_FALSE(version.addrMe.IsValid()) << c.nBytes;
        }
    }
}
