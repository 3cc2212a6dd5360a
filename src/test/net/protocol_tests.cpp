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
        memcpy(header.pchCommand, c.strCommand.data(), 12);
        header.nMessageSize = c.nSize;
        EXPECT_EQ(header.IsValid(), c.fValid) << c.strCommand;
    }
    CLogTail tail;
    CMessageHeader header("tx", 0x2000001);
    EXPECT_FALSE(header.IsValid());
    EXPECT_EQ(tail.Text(), "CMessageHeader::IsValid() : (tx, 33554433 bytes) nMessageSize > MAX_SIZE\n");

    EXPECT_FALSE(CMessageHeader().IsValid());  // the 1 in its second command byte
    EXPECT_EQ(CMessageHeader("abcdefghijklmn", 0).GetCommand(), "abcdefghijkl");
    header.pchMessageStart[3] = 0;
    header.nMessageSize = 0;
    EXPECT_FALSE(header.IsValid());

    CDataStream ss(STREAM_NETWORK, 209);
    ss << CMessageHeader("verack", 7);
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()), "b2c4d1a3" "76657261636b000000000000" "07000000" "00000000");
}

TEST(Inventory, NamesOrderAndText)
{
    CInv tx("tx", FilledHash(0xab));
    CInv block("block", FilledHash(0x01));
    EXPECT_EQ(tx.type, MSG_TX);
    EXPECT_EQ(block.type, MSG_BLOCK);
    EXPECT_TRUE(tx < block);  // by type first
    EXPECT_TRUE(CInv(MSG_TX, FilledHash(0x01)) < tx);
    EXPECT_EQ(tx.ToString(), "tx abababababababababab");
    EXPECT_THROW(CInv("filtered", uint256()), std::out_of_range);
    CInv unknown(3, uint256());
    EXPECT_FALSE(unknown.IsKnownType());
    EXPECT_THROW(unknown.GetCommand(), std::out_of_range);
    EXPECT_THROW(unknown.ToString(), std::out_of_range);

    CDataStream ss(STREAM_NETWORK, 209);
    ss << block;
    std::string strHash;
    for (int i = 0; i < 32; i++)
        strHash += "01";
    EXPECT_EQ(BytesToHex(ss.begin(), ss.end()), "02000000" + strHash);
}
