/*
 * Checks the lookups over the global vNodes list by address, by address with port, and by name.
 * The tests put stack-built peers into that list under cs_vNodes, run each lookup once while
 * building the case table, then compare the pointers. Port and name must match exactly.
 */
#include "net/peerlist.h"

#include <gtest/gtest.h>

TEST(PeerHeights, WindowStartsAtZero)
{
    EXPECT_EQ(peerHeightWindow.Median(), 0);
    EXPECT_EQ(peerHeightWindow.Size(), 1);
}

TEST(PeerLookup, ByAddressServiceOrName)
{
    CPeer peerA(INVALID_SOCKET, CPeerAddress(CService("203.0.113.5", 3530)), "a");
    CPeer peerB(INVALID_SOCKET, CPeerAddress(CService("203.0.113.5", 4000)), "b");
    CPeer peerC(INVALID_SOCKET, CPeerAddress(CService("2a02:1800::5", 3530)), "node.example:3530");
    {
        LOCK(cs_vNodes);
        vNodes = {&peerA, &peerB, &peerC};
    }
    const struct {
        CPeer* pFound;
        CPeer* pExpected;
    } cases[] = {
        // The first peer at the address, whatever its port.
        {FindPeerByIP(CNetAddr("203.0.113.5")), &peerA},
        {FindPeerByIP(CNetAddr("2a02:1800::5")), &peerC},
        {FindPeerByIP(CNetAddr("203.0.113.6")), nullptr},
        {FindPeerByService(CService("203.0.113.5", 4000)), &peerB},
        {FindPeerByService(CService("203.0.113.5", 5000)), nullptr},
        {FindPeerByName("node.example:3530"), &peerC},
        {FindPeerByName("node.example"), nullptr},
        {FindPeerByName("b "), nullptr},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        EXPECT_EQ(cases[i].pFound, cases[i].pExpected) << "case " << i;
    // vNodes holds plain pointers to peers on this stack frame, so it is emptied before they are
    // destroyed.
    LOCK(cs_vNodes);
    vNodes.clear();
}
