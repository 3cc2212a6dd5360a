// The peer network's settings: the options its loops and peers consult,
// read once into plain fields. LoadNetSettingsFromOptions fills them; the
// start-up calls it after the options and its own soft defaults are set
// ("-irc", "-dnsseed" and "-listen" among them) and before any thread
// starts, and again only while no thread of the network runs (the cap of
// "-maxconnections" to the descriptors). They are read-only afterwards, so
// every thread reads them without a lock.
#ifndef QUORVELLA_NET_NETSETTINGS_H
#define QUORVELLA_NET_NETSETTINGS_H

#include <cstddef>
#include <cstdint>
#include <string>

struct CNetSettings {
    // "-banscore" (default 100): the misbehaviour score at which a peer is
    // banned, compared as a 64-bit value.
    int64_t nBanScore = 100;
    // "-bantime" (default 86400): how long a ban lasts, in seconds.
    int64_t nBanTime = 86400;
    // "-maxconnections" (default 125) as given: inbound peers are refused
    // from 16 below it, the outbound slots are its low 32 bits, at most 16.
    int64_t nMaxConnections = 125;
    // "-maxreceivebuffer" (default 5000) thousands, in unsigned 32-bit
    // arithmetic: the unread bytes of a peer above which it is dropped.
    uint32_t nMaxReceiveBufferBytes = 5000000;
    // "-maxsendbuffer" (default 1000) thousands, a negative value taken as
    // 0 and a product too large for size_t as its largest value: the size
    // of a peer's send stream at which no more of its messages are handled.
    size_t nMaxSendBufferBytes = 1000000;
    // "-maxsendbuffer" thousands in unsigned 32-bit arithmetic, divided by
    // 1000: the bound of a peer's known inventory (0: unbounded).
    uint32_t nMaxKnownInventory = 1000;
    // "-dropmessagestest" given: about one message in nDropMessagesTest
    // (its value's 64 bits, unsigned; 0 drops every one) is dropped, sent
    // and received.
    bool fDropMessagesTest = false;
    uint64_t nDropMessagesTest = 0;
    // "-port": the peer port, default the network's.
    int nPort = 0;
    // "-dnsseed" (default on): the DNS seed thread runs.
    bool fDnsSeed = true;
    // "-irc" (default off; the start-up turns it on on the test network).
    bool fIrc = false;
    // "-alertnotify": the command run for each new alert that applies to
    // this node, "%s" replaced by its quoted status text; empty: none.
    std::string strAlertNotify;
};

// Reads the options above with their defaults into the settings in use.
// A "-maxreceivebuffer" or "-maxsendbuffer" whose 32-bit product wraps is
// used as it wraps, and logged.
void LoadNetSettingsFromOptions();

// The settings in use; before the first load, the defaults of the main
// network.
const CNetSettings& NetSettings();

#endif  // QUORVELLA_NET_NETSETTINGS_H
