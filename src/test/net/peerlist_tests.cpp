#include "net/peerlist.h"

#include <gtest/gtest.h>

TEST(PeerHeights, WindowStartsAtZero)
{
    EXPECT_EQ(peerHeightWindow.Median(), 0);
    EXPECT_EQ(peerHeightWindow.Size(), 1);
}
