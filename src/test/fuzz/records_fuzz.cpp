// Arbitrary bytes for the transaction and block readers and for the script
// interpreter. Whatever the bytes, a reader either fails with the stream
// failure or gives a record that writes back to bytes that read back to the
// same record; the interpreter answers true or false and never throws.
#include "primitives/block.h"
#include "primitives/transaction.h"
#include "script/interpreter.h"
#include "support/serialize.h"
#include "test/fuzz/roundtrip.h"

#include <cstdint>
#include <cstdlib>
#include <ios>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

CTransaction FixedTx()
{
    CTransaction tx;
    tx.nTime = 1400000000;
    tx.vin.push_back(CTxIn(uint256(1), 0, CScript() << OP_1, 7));
    tx.vin.push_back(CTxIn(uint256(2), 1));
    tx.vout.push_back(CTxOut(5000, CScript() << OP_DUP << OP_CHECKSIG));
    tx.vout.push_back(CTxOut(0, CScript()));
    return tx;
}

void FuzzTransaction(const uint8_t* data, size_t size)
{
    CTransaction tx;
    if (!ReadRecord(data, size, STREAM_NETWORK, PEER_PROTOCOL_NUMBER, tx))
        return;
    CheckRoundTrip(tx, STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    CDataStream ss(STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    ss << tx;
    FUZZ_CHECK(tx.SerializedSize() == ss.size());
    CTransaction read;
    ss >> read;
    FUZZ_CHECK(read == tx && read.GetHash() == tx.GetHash());

    (void)tx.IsCoinBase();
    (void)tx.IsCoinStake();
    (void)tx.IsFinal(1000, 1400000000);
    (void)tx.ToString();
    try {
        (void)tx.GetValueOut();
    } catch (const std::runtime_error&) {
    }
    // The first few inputs' scripts, each spending the first output.
    for (unsigned int i = 0; i < tx.vin.size() && i < 4; i++) {
        std::vector<StackValue> stack;
        if (RunScript(stack, tx.vin[i].scriptSig, tx, i, 0) && !tx.vout.empty())
            (void)RunScript(stack, tx.vout[0].scriptPubKey, tx, i, 0);
        (void)tx.vin[i].scriptSig.ToString(true);
    }
}

void FuzzBlock(const uint8_t* data, size_t size)
{
    CBlock block;
    if (ReadRecord(data, size, STREAM_DISK, CLIENT_NUMBER, block)) {
        CheckRoundTrip(block, STREAM_DISK, CLIENT_NUMBER);
        uint256 hashRoot = block.BuildMerkleTree();
        if (!block.vtx.empty()) {
            std::vector<uint256> vBranch = block.GetMerkleBranch(int(block.vtx.size() - 1));
            FUZZ_CHECK(block.vtx.size() > 1 || (vBranch.empty() && hashRoot == block.vtx[0].GetHash()));
        }
        (void)block.IsProofOfStake();
        (void)block.GetProofOfStake();
        (void)block.GetMaxTransactionTime();
    }

    // The header alone.
    CBlock header;
    if (ReadRecord(data, size, STREAM_DISK | STREAM_HEADER_ONLY, CLIENT_NUMBER, header)) {
        FUZZ_CHECK(header.vtx.empty() && header.vchBlockSig.empty());
        FUZZ_CHECK(SerializedSize(header, STREAM_HASH, PEER_PROTOCOL_NUMBER) == 80);
        (void)header.GetHash();
    }
}

void FuzzScript(const uint8_t* data, size_t size)
{
    static const CTransaction txTo = FixedTx();
    CScript script(data, data + size);

    std::vector<StackValue> stack;
    (void)RunScript(stack, script, txTo, 0, 0);
    // Again on what the first run left, as the output script of a spend runs.
    (void)RunScript(stack, script, txTo, 1, 0);

    (void)script.ToString();
    (void)script.CountSigOps(true);
    (void)script.CountSigOps(false);
    (void)script.HasMinimalPushes();
    (void)script.IsScriptHashTemplate();
    (void)script.CountScriptHashSigOps(script);
    int nHashType = size ? data[0] : 1;
    (void)SignatureHash(script, txTo, size % 3, nHashType);
    (void)IsSignableInput(txTo, size % 3, nHashType);

    CScript scriptCopy = script;
    scriptCopy.RemoveAllOf(CScript() << OP_CODESEPARATOR);
    FUZZ_CHECK(scriptCopy.size() <= script.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTransaction(data, size);
    FuzzBlock(data, size);
    FuzzScript(data, size);
    return 0;
}
