// Arbitrary traffic from one peer through the message framing and dispatch:
// messages of the known commands (and of made-up ones) with payloads of the
// input's bytes, some with a broken checksum, bytes outside any frame, and
// the sending half of the loop between them, on a small chain. The node
// never crashes, and afterwards a fresh peer's handshake and "ping" are
// answered with the "pong" of the same nonce.
#include "chain/blockindex.h"
#include "chain/main.h"
#include "chain/txdb-leveldb.h"
#include "common/datadir.h"
#include "common/netparams.h"
#include "common/options.h"
#include "crypto/hash.h"
#include "net/peer.h"
#include "net/peerlist.h"
#include "net/protocol.h"
#include "node/messageframing.h"
#include "node/peersending.h"
#include "node/startupsteps.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "test/fuzz/fuzz.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const commands[] = {
    "version", "verack", "addr", "getaddr", "ping", "pong", "checkorder", "reply", "inv",
    "getdata", "getblocks", "getheaders", "tx", "block", "mempool", "checkpoint", "alert",
};
constexpr size_t COMMAND_COUNT = sizeof(commands) / sizeof(commands[0]);

void AppendFramed(CPeer& peer, const std::string& strCommand, const std::vector<unsigned char>& vPayload,
                  bool fBreakChecksum)
{
    CMessageHeader header(strCommand.c_str(), static_cast<uint32_t>(vPayload.size()));
    uint256 hash = DoubleSha256(vPayload.begin(), vPayload.end());
    memcpy(&header.nChecksum, hash.begin(), sizeof(header.nChecksum));
    if (fBreakChecksum)
        header.nChecksum ^= 1;
    LOCK(peer.cs_vRecv);
    peer.vRecv << header;
    if (!vPayload.empty())
        peer.vRecv.write(reinterpret_cast<const char*>(vPayload.data()), vPayload.size());
}

void Process(CPeer& peer)
{
    LOCK(peer.cs_vRecv);
    ProcessMessages(&peer);
}

// The sending half, then the socket loop's part: the send stream emptied.
void SendAndDrain(CPeer& peer, bool fTrickle)
{
    LOCK(peer.cs_vSend);
    SendPeerMessages(&peer, fTrickle);
    peer.vSend.erase(peer.vSend.begin(), peer.vSend.end());
}

void List(CPeer* pnode)
{
    LOCK(cs_vNodes);
    vNodes.push_back(pnode);
}

void Unlist(CPeer* pnode)
{
    LOCK(cs_vNodes);
    vNodes.erase(std::remove(vNodes.begin(), vNodes.end(), pnode), vNodes.end());
}

// Whether a fresh inbound peer's "version", "verack" and "ping" get our
// "version", "verack" and the "pong" of its nonce.
bool AnswersFreshPeer()
{
    CPeer peer(INVALID_SOCKET, CPeerAddress(CService("198.51.100.9", 3530)), "", true);
    List(&peer);
    CVersionPayload version;
    version.nVersion = PEER_PROTOCOL_NUMBER;
    version.nServices = 1;
    version.addrMe = CPeerAddress(CService("198.51.100.9", 3530));
    version.nNonce = 0x5eed;
    version.nStartingHeight = 0;
    CDataStream ss(STREAM_NETWORK, MIN_PEER_PROTOCOL_NUMBER);
    ss << version;
    AppendFramed(peer, "version", std::vector<unsigned char>(ss.begin(), ss.end()), false);
    AppendFramed(peer, "verack", {}, false);
    const uint64_t nNonce = 0xfeedfacecafe;
    std::vector<unsigned char> vNonce(8);
    memcpy(vNonce.data(), &nNonce, 8);
    AppendFramed(peer, "ping", vNonce, false);
    Process(peer);
    Unlist(&peer);

    LOCK(peer.cs_vSend);
    bool fPong = false;
    while (!peer.vSend.empty()) {
        CMessageHeader header;
        peer.vSend >> header;
        FUZZ_CHECK(header.IsValid() && header.nMessageSize <= peer.vSend.size());
        if (header.GetCommand() == "pong") {
            uint64_t nGot = 0;
            peer.vSend >> nGot;
            fPong = nGot == nNonce;
        } else {
            peer.vSend.ignore(header.nMessageSize);
        }
    }
    return fPong;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char szTemplate[] = "/tmp/quorvella-fuzz-processmessages-XXXXXX";
    if (mkdtemp(szTemplate) == nullptr)
        abort();
    mapOptions["-datadir"] = szTemplate;
    mapOptions["-synctime"] = "0";
    LoadRunTimeSettings();
    std::atexit([] {
        boost::system::error_code ec;
        boost::filesystem::remove_all(mapOptions["-datadir"], ec);
    });
    fTestNet = true;
    // The index the inventory lookups read, opened as the start-up opens it.
    { CTxDB txdb("cr+"); }

    // A chain of three index entries: the genesis and two made-up blocks.
    LOCK(cs_main);
    CBlockIndexEntry* pprev = nullptr;
    for (int i = 0; i < 3; i++) {
        CBlockIndexEntry* pentry = InsertBlockIndexEntry(i == 0 ? GenesisHash() : uint256(1000 + i));
        pentry->pprev = pprev;
        pentry->nHeight = i;
        pentry->nTime = 1470831818 + 60 * i;
        pentry->nBits = 0x1e0fffff;
        if (pprev != nullptr)
            pprev->pnextBest = pentry;
        else
            pGenesisEntry = pentry;
        pprev = pentry;
    }
    pBestEntry = pprev;
    hashBestChain = pprev->GetBlockHash();
    nBestHeight = pprev->nHeight;
    ClearHeightCache();
    PublishBestChain(pprev->GetBlockTime());
    return 0;
}

// The input: a flags byte (bit 0 inbound, bit 1 dialed by us), then steps,
// each a byte whose low three bits choose: 0 to 4 a message of the command
// the next byte picks (past the list: a command of the next 12 bytes), 5 the
// same with a broken checksum, both with a payload of the length the next
// two bytes give; 6 the sending half (bit 3: as the trickle peer); 7 the
// next byte's count of bytes outside any frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes bytes(data, size);
    const uint8_t nFlags = bytes.TakeByte();
    CPeer* ppeer = new CPeer(INVALID_SOCKET, CPeerAddress(CService("203.0.113.7", 3530)), "", nFlags & 1);
    ppeer->fDialedOut = (nFlags & 2) != 0;
    List(ppeer);

    while (!bytes.empty()) {
        const uint8_t nStep = bytes.TakeByte();
        const int nKind = nStep & 7;
        if (nKind <= 5) {
            const uint8_t nPick = bytes.TakeByte();
            std::string strCommand;
            if (nPick < COMMAND_COUNT) {
                strCommand = commands[nPick];
            } else {
                for (int i = 0; i < 12; i++)
                    strCommand += static_cast<char>(bytes.TakeByte());
                strCommand = strCommand.c_str();
            }
            size_t nLength = bytes.TakeByte();
            nLength |= size_t(bytes.TakeByte()) << 8;
            std::vector<unsigned char> vPayload;
            while (vPayload.size() < nLength && !bytes.empty())
                vPayload.push_back(bytes.TakeByte());
            AppendFramed(*ppeer, strCommand, vPayload, nKind == 5);
        } else if (nKind == 6) {
            SendAndDrain(*ppeer, (nStep & 8) != 0);
        } else {
            std::vector<unsigned char> vRaw;
            for (int n = bytes.TakeByte(); n > 0 && !bytes.empty(); n--)
                vRaw.push_back(bytes.TakeByte());
            LOCK(ppeer->cs_vRecv);
            ppeer->vRecv.write(reinterpret_cast<const char*>(vRaw.data()), vRaw.size());
        }
        Process(*ppeer);
        // The socket loop sends what the answers queued.
        LOCK(ppeer->cs_vSend);
        ppeer->vSend.erase(ppeer->vSend.begin(), ppeer->vSend.end());
    }
    Unlist(ppeer);
    delete ppeer;

    FUZZ_CHECK(AnswersFreshPeer());
    CPeer::ClearBanned();
    return 0;
}
