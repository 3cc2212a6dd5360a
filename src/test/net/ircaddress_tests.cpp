#include "net/ircaddress.h"

#include "common/base58.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(IrcAddress, NicknamesOfServices)
{
    const struct {
        const char* pszService;
        const char* pszNickname;
    } cases[] = {
        // 01 02 03 04 0d ca and the first four bytes of their double SHA-256.
        {"1.2.3.4:3530", "u4HUtbN4bbF6YC"},
        {"[::1]:3530", ""},
        {"[2001:db8::1]:3530", ""},
    };
    for (const auto& c : cases) {
        const CService service(c.pszService);
        EXPECT_EQ(EncodeIrcAddress(service), c.pszNickname) << c.pszService;
        if (*c.pszNickname) {
            CService back;
            EXPECT_TRUE(DecodeIrcAddress(c.pszNickname, back));
            EXPECT_EQ(back, service);
            EXPECT_EQ(back.ToIpPortString(), c.pszService);
        }
    }
    // The port's high byte first, and the ends of both ranges.
    for (const char* pszService : {"0.0.0.0:0", "255.255.255.255:65535", "10.0.0.1:256", "192.168.1.2:1"}) {
        const CService service(pszService);
        const std::string strNickname = EncodeIrcAddress(service);
        ASSERT_EQ(strNickname[0], 'u') << pszService;
        CService back;
        EXPECT_TRUE(DecodeIrcAddress(strNickname, back)) << pszService;
        EXPECT_EQ(back.ToIpPortString(), pszService);
    }
}

TEST(IrcAddress, RefusedNicknames)
{
    const std::vector<unsigned char> vchSix = {1, 2, 3, 4, 0x0d, 0xca};
    std::vector<unsigned char> vchFive(vchSix.begin(), vchSix.end() - 1);
    std::vector<unsigned char> vchSeven(vchSix);
    vchSeven.push_back(0);
    std::string strBadCheck = "u4HUtbN4bbF6YC";
    strBadCheck.back() = 'D';
    const std::string strRefused[] = {
        "",
        "u",
        "u0HUtbN4bbF6YC",  // not a Base58 digit
        "u4HUtbN4bb",      // the check bytes do not match
        "uz",              // fewer than four bytes
        strBadCheck,
        "u" + EncodeBase58WithChecksum(vchFive),
        "u" + EncodeBase58WithChecksum(vchSeven),
        "u" + EncodeBase58(vchSix),  // no check bytes
    };
    CService unchanged("9.9.9.9:9");
    const CService original = unchanged;
    for (const std::string& strNickname : strRefused) {
        EXPECT_FALSE(DecodeIrcAddress(strNickname, unchanged)) << strNickname;
        EXPECT_EQ(unchanged, original) << strNickname;
    }
    // The first character is not read: the caller picks the "u" names.
    CService service;
    EXPECT_TRUE(DecodeIrcAddress("x4HUtbN4bbF6YC", service));
    EXPECT_EQ(service.ToIpPortString(), "1.2.3.4:3530");
}
