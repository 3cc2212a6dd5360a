// Raw transactions and scripts from arbitrary input, as decoderawtransaction
// and decodescript take them: the fuzzer's bytes sent as their hex and as
// text. A transaction that decodes describes the same as its own
// re-encoding, which decodes to an equal transaction; a decoding fails only
// with its one error; a script fails only on text that is not hex and
// otherwise ends with the address of its script id.
#include "common/base58.h"
#include "common/chainlock.h"
#include "crypto/hash.h"
#include "rpc/jsonrpc.h"
#include "rpc/rawtransactions.h"
#include "support/sync.h"
#include "support/uint256.h"
#include "support/util.h"
#include "test/fuzz/fuzz.h"

#include <string>
#include <vector>

namespace {

// The handler's result, or its error object.
CJsonValue Run(RpcHandler handler, const std::string& strParam, bool& fFailed)
{
    fFailed = false;
    try {
        return handler(CJsonArray{strParam}, false);
    } catch (const CJsonValue& objError) {
        fFailed = true;
        return objError;
    }
}

void CheckTransaction(const std::string& strHex) REQUIRES(cs_main)
{
    bool fFailed;
    const CJsonValue result = Run(RpcDecodeRawTransaction, strHex, fFailed);
    if (fFailed) {
        FUZZ_CHECK(WriteJson(result) == "{\"code\":-22,\"message\":\"TX decode failed\"}");
        return;
    }
    const CTransaction tx = TxFromRawHex(strHex);
    const std::string strCanonical = TxToRawHex(tx);
    FUZZ_CHECK(TxFromRawHex(strCanonical) == tx);
    const CJsonValue again = Run(RpcDecodeRawTransaction, strCanonical, fFailed);
    FUZZ_CHECK(!fFailed && WriteJson(again) == WriteJson(result));
}

void CheckScript(const std::string& strText)
{
    bool fFailed;
    const CJsonValue result = Run(RpcDecodeScript, strText, fFailed);
    FUZZ_CHECK(fFailed == (!strText.empty() && !IsHexText(strText)));
    if (fFailed) {
        FUZZ_CHECK(FindJsonMember(result.GetObj(), "code").GetInt() == RPC_INVALID_PARAMETER);
        return;
    }
    const std::vector<unsigned char> vchScript = HexToBytes(strText);
    const CJsonObject& obj = result.GetObj();
    FUZZ_CHECK(obj.front().first == "asm" && obj.back().first == "p2sh");
    FUZZ_CHECK(obj.back().second.GetStr() ==
               CBase58Address(CScriptID(Hash160(vchScript.begin(), vchScript.end()))).ToText());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LOCK(cs_main);
    const std::string strBytes(reinterpret_cast<const char*>(data), size);
    const std::string strHex = BytesToHex(data, data + size);
    CheckTransaction(strHex);
    CheckTransaction(strBytes);
    CheckScript(strHex);
    CheckScript(strBytes);
    return 0;
}
