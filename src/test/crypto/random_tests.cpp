#include "crypto/random.h"

#include "support/clock.h"
#include "test/testlog.h"

#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <set>
#include <string>

TEST(Random, TrivialBoundsDrawNothingBut0)
{
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(RandomBelow(0), 0u);
        EXPECT_EQ(RandomBelow(1), 0u);
        EXPECT_EQ(RandomIntBelow(0), 0);
        EXPECT_EQ(RandomIntBelow(1), 0);
    }
}

TEST(Random, DrawsStayBelowTheBound)
{
    const uint64_t bounds[] = {2, 3, 7, 1000, (1ULL << 63) + 1, 0xFFFFFFFFFFFFFFFFULL};
    for (uint64_t n : bounds) {
        std::set<uint64_t> setSeen;
        for (int i = 0; i < 200; i++) {
            uint64_t nRand = RandomBelow(n);
            EXPECT_LT(nRand, n);
            setSeen.insert(nRand);
        }
        if (n <= 7) {
            EXPECT_EQ(setSeen.size(), n);  // every value comes up
        } else if (n > 1000) {
            EXPECT_EQ(setSeen.size(), 200u);  // no repeats in so wide a range
        }
    }
    for (int i = 0; i < 200; i++) {
        int nRand = RandomIntBelow(2147483647);
        EXPECT_GE(nRand, 0);
        EXPECT_LT(nRand, 2147483647);
    }
}

// With n two thirds of 2^64, a plain modulo of 64 random bits would give
// results below n / 2 with probability 2/3; the rejection makes it 1/2.
TEST(Random, NoModuloBias)
{
    const uint64_t n = 0xAAAAAAAAAAAAAAAAULL;
    int nLow = 0;
    for (int i = 0; i < 2000; i++) {
        if (RandomBelow(n) < n / 2)
            nLow++;
    }
    // Fair: 1000 +- 22 (one standard deviation); biased: about 1333.
    EXPECT_GT(nLow, 850);
    EXPECT_LT(nLow, 1150);
}

TEST(Random, Uint256sDiffer)
{
    std::set<uint256> setSeen;
    for (int i = 0; i < 50; i++)
        setSeen.insert(RandomUint256());
    EXPECT_EQ(setSeen.size(), 50u);
    EXPECT_EQ(setSeen.count(uint256()), 0u);
}

TEST(Random, SystemEntropyAtMostEveryTenMinutes)
{
    EXPECT_IN_FRESH_PROCESS([] {
        CLogTail log;
        SetFixedTime(1000000);
        RandAddSeed();
        SetFixedTime(1000599);
        RandAddSeed();
        CHILD_CHECK(CountOf(log.Text(), "RandAddSeed() 32 bytes\n") == 1);
        SetFixedTime(1000600);
        RandAddSeed();
        RandAddSeed();
        CHILD_CHECK(CountOf(log.Text(), "RandAddSeed() 32 bytes\n") == 2);
        return true;
    });
}

// These bytes become keys and nonces: a pool that cannot give them must stop
// the process with a clear line, never hand out whatever the buffer held.
TEST(Random, FailedDrawStopsTheProcess)
{
    // The children share this process's log file.
    GTEST_FLAG_SET(death_test_style, "fast");
    CLogTail log;
    static RAND_METHOD failing = {
        nullptr,
        [](unsigned char*, int) { return 0; },
        nullptr,
        nullptr,
        [](unsigned char*, int) { return 0; },
        [] { return 0; },
    };
    const char* pszLine = "ERROR: RAND_bytes failed .*: no random bytes for keys and nonces, stopping";
    EXPECT_DEATH(
        {
            RAND_set_rand_method(&failing);
            RandomUint256();
        },
        pszLine);
    EXPECT_DEATH(
        {
            RAND_set_rand_method(&failing);
            RandomBelow(10);
        },
        pszLine);
    EXPECT_DEATH(
        {
            RAND_set_rand_method(&failing);
            unsigned char buf[16];
            GetRandomBytes(buf, sizeof(buf));
        },
        pszLine);
    EXPECT_EQ(CountOf(log.Text(), "ERROR: RAND_bytes failed"), 3u);
}
