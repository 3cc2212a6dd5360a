// Private keys in and out of the wallet as text: dumpprivkey shows one key's
// secret text, importprivkey adds one, dumpwallet writes every key into a
// dump file and importwallet reads one back.
//
// The dump file is lines ended by a line feed: four "#" header lines (the
// client build, the time of the dump, the best block's height, hash and
// time), an empty line, one line per key in ascending order of creation time
// and key id, an empty line and "# End of dump". A key line is the secret
// text, the creation time, then "label=" and the escaped label for a key of
// the address book, "reserve=1" for a key-pool key, "change=1" for any other,
// then " # addr=" and the address. Fields are separated by single spaces.
//
// A dump file is written readable and writable by its owner only, and a
// symbolic link at its name is refused rather than followed; the name is a
// path relative to the working directory and an existing file is
// overwritten.
#ifndef QUORVELLA_RPC_WALLETDUMP_H
#define QUORVELLA_RPC_WALLETDUMP_H

#include "rpc/commandtable.h"
#include "rpc/json.h"

#include <cstdint>
#include <string>
#include <vector>

class CKey;

// The creation time of a key whose time text matches none of the forms.
constexpr int64_t DUMP_TIME_UNPARSED = 2077252342;

// Every byte from '!' to 0x7f but '%' as it is, every other one as '%' and
// two lower-case hex digits.
std::string EncodeDumpString(const std::string& str);
// Each '%' followed by at least two characters, with those two, becomes one
// byte: each character gives its low four bits, plus 9 from '@' on (so hex
// digits of either case give their values, other characters some value).
std::string DecodeDumpString(const std::string& str);

// "%Y-%m-%dT%H:%M:%SZ" of the UTC time.
std::string EncodeDumpTime(int64_t nTime);
// Seconds since 1970 of a UTC time text in the first of these forms that it
// matches whole: "%Y-%m-%dT%H:%M:%SZ", "%Y-%m-%d %H:%M:%S",
// "%Y/%m/%d %H:%M:%S", "%d.%m.%Y %H:%M:%S", "%Y-%m-%d" (midnight). Years have
// four digits (1400 to 9999), the other fields one or two, and the date must
// exist. DUMP_TIME_UNPARSED when no form matches.
int64_t DecodeDumpTime(const std::string& strTime);

// Decodes a secret key text of the current network (32 secret bytes, or 33
// ending in 1 for a compressed public key) into key; false when it is not
// one.
[[nodiscard]] bool KeyFromSecretText(const std::string& strSecret, CKey& key);

CJsonValue RpcDumpPrivKey(const CJsonArray& params, bool fHelp);
CJsonValue RpcImportPrivKey(const CJsonArray& params, bool fHelp);
CJsonValue RpcDumpWallet(const CJsonArray& params, bool fHelp);
CJsonValue RpcImportWallet(const CJsonArray& params, bool fHelp);

std::vector<CRpcNamedHandler> WalletDumpRpcHandlers();

#endif  // QUORVELLA_RPC_WALLETDUMP_H
