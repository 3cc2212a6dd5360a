// JSON from arbitrary text: what reads writes, compact or pretty, to text that
// reads back to a value with the same compact text (reals are written with 8
// decimals, so only their written form is kept); the fuzzer's bytes as one
// string, repeated names and every integer kind write and read back exactly.
#include "rpc/json.h"
#include "test/fuzz/fuzz.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strInput(reinterpret_cast<const char*>(data), size);

    CJsonValue value;
    if (ReadJson(strInput, value)) {
        const std::string strCompact = WriteJson(value);
        CJsonValue back;
        FUZZ_CHECK(ReadJson(strCompact, back));
        FUZZ_CHECK(WriteJson(back) == strCompact);
        FUZZ_CHECK(back.Type() == value.Type());
        CJsonValue fromPretty;
        FUZZ_CHECK(ReadJson(WriteJsonPretty(value), fromPretty));
        FUZZ_CHECK(fromPretty == back);
        // Written once more, nothing changes at all.
        CJsonValue again;
        FUZZ_CHECK(ReadJson(WriteJson(back), again) && again == back);
    }

    CFuzzBytes bytes(data, size);
    const uint64_t n = bytes.TakeUint64();
    const std::string strName = bytes.TakeUntilZero();
    const CJsonValue built(CJsonObject{
        {strName, bytes.TakeRestAsText()},
        {strName, CJsonArray{n, int64_t(n), CJsonValue(), n % 2 == 0}},
    });
    CJsonValue back;
    FUZZ_CHECK(ReadJson(WriteJson(built), back) && back == built);
    FUZZ_CHECK(ReadJson(WriteJsonPretty(built), back) && back == built);
    return 0;
}
