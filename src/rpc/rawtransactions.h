// The commands that work with transactions in their serialized form, beside
// the wallet's own payments: createrawtransaction builds an unsigned one,
// decoderawtransaction and decodescript show what hex holds,
// getrawtransaction fetches any transaction the node knows,
// signrawtransaction signs one and merges the signatures of its copies,
// sendrawtransaction puts one into the memory pool and announces it, and
// listunspent lists the wallet's spendable outputs (the usual inputs).
//
// The raw form is the network serialization of a transaction as lower-case
// hex; hex read here skips white space between byte pairs and stops at the
// first pair that is not hex, so trailing text is ignored, as are bytes left
// after a whole transaction.
#ifndef QUORVELLA_RPC_RAWTRANSACTIONS_H
#define QUORVELLA_RPC_RAWTRANSACTIONS_H

#include "primitives/transaction.h"
#include "rpc/commandtable.h"
#include "rpc/json.h"
#include "rpc/jsonrpc.h"
#include "support/serialize.h"
#include "support/util.h"

#include <exception>
#include <string>
#include <vector>

// The transaction's raw form as hex.
std::string TxToRawHex(const CTransaction& tx);

// One object (a transaction, a block) read in the network serialization
// from the front of the bytes of the hex; throws -22 with the message when
// they do not hold a whole one.
template <typename T>
T ReadRawHex(const std::string& strHex, const char* pszFailure)
{
    const std::vector<unsigned char> vchData = HexToBytes(strHex);
    CDataStream ss(vchData.begin(), vchData.end(), STREAM_NETWORK, PEER_PROTOCOL_NUMBER);
    T obj;
    try {
        ss >> obj;
    } catch (const std::exception&) {
        throw MakeRpcError(RPC_DECODE_FAILURE, pszFailure);
    }
    return obj;
}
inline CTransaction TxFromRawHex(const std::string& strHex)
{
    return ReadRawHex<CTransaction>(strHex, "TX decode failed");
}

CJsonValue RpcCreateRawTransaction(const CJsonArray& params, bool fHelp);
CJsonValue RpcDecodeRawTransaction(const CJsonArray& params, bool fHelp);
CJsonValue RpcDecodeScript(const CJsonArray& params, bool fHelp);
CJsonValue RpcGetRawTransaction(const CJsonArray& params, bool fHelp);
CJsonValue RpcSignRawTransaction(const CJsonArray& params, bool fHelp);
CJsonValue RpcSendRawTransaction(const CJsonArray& params, bool fHelp);
CJsonValue RpcListUnspent(const CJsonArray& params, bool fHelp);

std::vector<CRpcNamedHandler> RawTransactionRpcHandlers();

#endif  // QUORVELLA_RPC_RAWTRANSACTIONS_H
