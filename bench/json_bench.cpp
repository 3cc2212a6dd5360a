/*
 * Times turning a large block-shaped JSON reply into text and back, with the program's own reader
 * and writer and then with Boost.JSON on the same content. One builder makes the reply tree, and
 * WriteJson turns it into the text that the reading benchmarks parse. Building that input stays
 * outside the timed loops, so a loop covers one direction only. The benchmarks share no state,
 * since each builds its own reply.
 */
#include "rpc/json.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <benchmark/benchmark.h>

#include <string>

// A reply of about 1 MB shaped like a verbose block: header fields and 1,400
// transactions, each with an input and two outputs (hashes, scripts,
// amounts, addresses). Items per second = replies per second.
static CJsonValue BlockReply()
{
    const std::string strHash(64, 'a');
    CJsonArray vTx;
    // At 1,400 entries, a reply of about 1 MB leaves roughly 700 bytes of text for each
    // transaction.
    for (int i = 0; i < 1400; i++) {
        CJsonArray vIn, vOut;
        vIn.push_back(CJsonObject{
            {"txid", strHash},
            {"vout", 1},
            {"scriptSig", CJsonObject{{"hex", std::string(72, 'c')}}},
            {"sequence", uint32_t(4294967295u)},
        });
        for (int n = 0; n < 2; n++) {
            // Amounts vary with both counters, so the real numbers differ in length: i = 2, n = 1
            // gives 37.037034, while i = 0, n = 0 gives 0.
            vOut.push_back(CJsonObject{
                {"value", 12.345678 * (i + n)},
                {"n", n},
                {"scriptPubKey", CJsonObject{
                    {"hex", std::string(50, 'e')},
                    {"reqSigs", 1},
                    {"type", "pubkeyhash"},
                    {"addresses", CJsonArray{"QvErSaMpLeAdDrEsSxXxXxXxXxXxXxXxXx"}},
                }},
            });
        }
        vTx.push_back(CJsonObject{{"txid", strHash}, {"version", 1}, {"time", 1700000000 + i},
                                  {"locktime", 0}, {"vin", vIn}, {"vout", vOut}});
    }
    // These header values are constants; "size" in particular isn't measured from the tree built
    // above.
    return CJsonObject{{"hash", strHash}, {"confirmations", 12}, {"size", 999999}, {"height", 3000},
                       {"version", 6}, {"merkleroot", strHash}, {"mint", 1.5}, {"time", 1700000000},
                       {"nonce", 0}, {"bits", "1d00ffff"}, {"difficulty", 0.00024414},
                       {"flags", "proof-of-stake"}, {"tx", vTx}};
}

static void BM_JsonWriteBlockReply(benchmark::State& state)
{
    const CJsonValue reply = BlockReply();
    // Kept outside the loop because each pass destroys its string; the reply never changes, so the
    // last length holds for every pass.
    size_t nBytes = 0;
    for (auto _ : state) {
        std::string str = WriteJson(reply);
        nBytes = str.size();
        benchmark::DoNotOptimize(str);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations() * nBytes));
    state.counters["reply_bytes"] = double(nBytes);
}
BENCHMARK(BM_JsonWriteBlockReply)->Unit(benchmark::kMillisecond);

static void BM_JsonReadBlockReply(benchmark::State& state)
{
    const std::string strReply = WriteJson(BlockReply());
    for (auto _ : state) {
        // A new value each pass makes the read start from an empty tree; destroying the filled one
        // is part of the measured time.
        CJsonValue value;
        bool fRead = ReadJson(strReply, value);
        benchmark::DoNotOptimize(fRead);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations() * strReply.size()));
}
BENCHMARK(BM_JsonReadBlockReply)->Unit(benchmark::kMillisecond);

// For scale: Boost.JSON's own tree read and written on the same text (it
// would keep neither repeated names nor the fixed real form).
static void BM_JsonBoostTreeReadBlockReply(benchmark::State& state)
{
    const std::string strReply = WriteJson(BlockReply());
    for (auto _ : state) {
        // This overload of parse throws on malformed text, so there is no success flag to keep,
        // unlike with ReadJson.
        boost::json::value value = boost::json::parse(strReply);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations() * strReply.size()));
}
BENCHMARK(BM_JsonBoostTreeReadBlockReply)->Unit(benchmark::kMillisecond);

static void BM_JsonBoostTreeWriteBlockReply(benchmark::State& state)
{
    const std::string strReply = WriteJson(BlockReply());
    // Parsed once before the loop, so that only serialize is timed.
    const boost::json::value value = boost::json::parse(strReply);
    for (auto _ : state) {
        std::string str = boost::json::serialize(value);
        benchmark::DoNotOptimize(str);
    }
    state.SetItemsProcessed(state.iterations());
    // The byte rate counts the length of WriteJson's text, not of the string Boost produces, which
    // gives both Boost benchmarks the same base.
    state.SetBytesProcessed(int64_t(state.iterations() * strReply.size()));
}
BENCHMARK(BM_JsonBoostTreeWriteBlockReply)->Unit(benchmark::kMillisecond);
