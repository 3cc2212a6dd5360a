#include "crypto/hash.h"
#include "net/peer.h"
#include "net/protocol.h"
#include "node/messageframing.h"
#include "support/serialize.h"
#include "support/sync.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr size_t MESSAGE_BYTES = 4900008;  // a multiple of the header's 24 bytes

// Headers back to back, each claiming every byte behind it with a wrong
// checksum: a rescan after each failed checksum would hash the rest again.
std::vector<char> NestedHeaders(size_t nBytes)
{
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    const size_t nHeaders = nBytes / CMessageHeader::HEADER_SIZE;
    for (size_t i = 0; i < nHeaders; i++) {
        CMessageHeader header("ping", static_cast<uint32_t>(CMessageHeader::HEADER_SIZE * (nHeaders - i - 1)));
        header.nChecksum = 0xdeadbeef;
        ss << header;
    }
    return std::vector<char>(ss.begin(), ss.end());
}

}  // namespace

// The framing of one 4.9 MB message of nested headers, until its peer is
// given up.
static void BM_FramingNestedHeaders(benchmark::State& state)
{
    const std::vector<char> vMessage = NestedHeaders(MESSAGE_BYTES);
    for (auto _ : state) {
        CPeer peer("bench");
        LOCK(peer.cs_vRecv);
        peer.vRecv.write(vMessage.data(), vMessage.size());
        ProcessMessages(&peer);
        benchmark::DoNotOptimize(peer.fDisconnectRequested.load());
    }
}
BENCHMARK(BM_FramingNestedHeaders)->Unit(benchmark::kMillisecond);

// The comparison: one checksum of the same bytes, what a sound message of
// that size costs the framing.
static void BM_FramingOneChecksumOfTheSameSize(benchmark::State& state)
{
    const std::vector<char> vMessage = NestedHeaders(MESSAGE_BYTES);
    for (auto _ : state)
        benchmark::DoNotOptimize(DoubleSha256(vMessage.begin(), vMessage.end()));
}
BENCHMARK(BM_FramingOneChecksumOfTheSameSize)->Unit(benchmark::kMillisecond);
