/*
 * Moves private keys between the wallet and text, one at a time or as a whole dump file. A key's
 * line in the file has fields separated by spaces: the secret, its creation time, a label, reserve
 * or change mark, and a comment with the address. The encoders and decoders are pairs, so
 * RpcImportWallet reads what RpcDumpWallet writes. Both importers rescan the chain, since coins of
 * a new key may lie in blocks already passed. The dump-file handlers need cs_main and the wallet
 * lock held by their caller; RpcImportPrivKey takes both itself.
 */
#include "rpc/walletdump.h"

#include "chain/blockindex.h"
#include "chain/main.h"
#include "common/base58.h"
#include "common/version.h"
#include "crypto/key.h"
#include "rpc/jsonrpc.h"
#include "rpc/wallethelpers.h"
#include "support/allocators.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/sync.h"
#include "support/util.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletread.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// RpcImportWallet splits lines at spaces, so an encoded label must contain none. Bytes up to the
// space, '%' and bytes from 0x80 up become '%' and two hex digits: "my key" turns into "my%20key"
// and "50%" into "50%25".
std::string EncodeDumpString(const std::string& str)
{
    static const char pszHexDigits[] = "0123456789abcdef";
    std::string strOut;
    for (const char c : str) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= '!' && u < 0x80 && c != '%') {
            strOut += c;
        } else {
            strOut += '%';
            strOut += pszHexDigits[u >> 4];
            strOut += pszHexDigits[u & 15];
        }
    }
    return strOut;
}

namespace {

// Expects a hex digit and handles both letter cases without a table: '7' is 0x37 and gives 7, 'b'
// is 0x62 and gives 2 + 9 = 11.
int DumpNibble(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u & 15) + (u >= 64 ? 9 : 0);
}

}  // namespace

std::string DecodeDumpString(const std::string& str)
{
    std::string strOut;
    for (size_t i = 0; i < str.size(); i++) {
        // A '%' with fewer than two characters after it is copied as it stands. "%20" has size 3,
        // so at i = 0 the test 2 < 3 holds and the three characters become one space.
        if (str[i] == '%' && i + 2 < str.size()) {
            strOut += static_cast<char>(((DumpNibble(str[i + 1]) << 4) | DumpNibble(str[i + 2])) & 0xff);
            i += 2;
        } else {
            strOut += str[i];
        }
    }
    return strOut;
}

// This is the first form that DecodeDumpTime tries, so a dumped time reads back to the second.
std::string EncodeDumpTime(int64_t nTime) { return FormatUtcTime("%Y-%m-%dT%H:%M:%SZ", nTime); }

namespace {

// The fields of a time text read by one form.
struct CDumpTimeFields {
    int nYear = 1970, nMonth = 1, nDay = 1, nHour = 0, nMinute = 0, nSecond = 0;
};

// Reads the whole text by the form: "%Y" four digits, "%m", "%d", "%H",
// "%M", "%S" one or two, any other character itself.
bool ReadDumpTimeForm(const std::string& str, const char* pszForm, CDumpTimeFields& fields)
{
    size_t nPos = 0;
    for (const char* p = pszForm; *p; p++) {
        if (*p != '%') {
            if (nPos >= str.size() || str[nPos] != *p)
                return false;
            nPos++;
            continue;
        }
        p++;
        int* pnField = nullptr;
        switch (*p) {
        case 'Y': pnField = &fields.nYear; break;
        case 'm': pnField = &fields.nMonth; break;
        case 'd': pnField = &fields.nDay; break;
        case 'H': pnField = &fields.nHour; break;
        case 'M': pnField = &fields.nMinute; break;
        case 'S': pnField = &fields.nSecond; break;
        default: return false;
        }
        const size_t nMinDigits = *p == 'Y' ? 4 : 1;
        const size_t nMaxDigits = *p == 'Y' ? 4 : 2;
        size_t nDigits = 0;
        int nValue = 0;
        while (nDigits < nMaxDigits && nPos < str.size() && str[nPos] >= '0' && str[nPos] <= '9') {
            nValue = nValue * 10 + (str[nPos] - '0');
            nPos++;
            nDigits++;
        }
        if (nDigits < nMinDigits)
            return false;
        *pnField = nValue;
    }
    // Text left over is a mismatch, so "2024-03-05 10:00:00" cannot pass as the date-only form and
    // lose its hours.
    return nPos == str.size();
}

bool IsLeapYear(int nYear) { return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0; }

bool IsValidDumpTime(const CDumpTimeFields& f)
{
    static const int nMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The parser reads no minus sign, so hours, minutes and seconds need only an upper bound; a
    // second of 60 is refused. The lower limit on the year keeps the divisions in DaysSinceEpoch
    // on positive numbers.
    if (f.nYear < 1400 || f.nYear > 9999 || f.nMonth < 1 || f.nMonth > 12 || f.nDay < 1)
        return false;
    const int nDays = nMonthDays[f.nMonth - 1] + (f.nMonth == 2 && IsLeapYear(f.nYear) ? 1 : 0);
    return f.nDay <= nDays && f.nHour < 24 && f.nMinute < 60 && f.nSecond < 60;
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar,
// counted in eras of 400 years from 0000-03-01.
int64_t DaysSinceEpoch(int nYear, int nMonth, int nDay)
{
    // January and February count as the last months of the year before, which puts the leap day at
    // the year's end.
    const int64_t y = nYear - (nMonth <= 2 ? 1 : 0);
    const int64_t nEra = y / 400;  // the years here are positive
    const int64_t nYearOfEra = y - nEra * 400;
    // With m counted from March as 0, (153 * m + 2) / 5 is the number of days before the month:
    // April, m = 1, gives 155 / 5 = 31.
    const int64_t nDayOfYear = (153 * (nMonth + (nMonth > 2 ? -3 : 9)) + 2) / 5 + nDay - 1;
    const int64_t nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    // An era has 146097 days, and 719468 is the count reached on 1970-01-01: era 4, year 369 and
    // day 306 give 584388 + 135080 = 719468, so the result is 0.
    return nEra * 146097 + nDayOfEra - 719468;
}

}  // namespace

int64_t DecodeDumpTime(const std::string& strTime)
{
    static const char* const pszForms[] = {"%Y-%m-%dT%H:%M:%SZ", "%Y-%m-%d %H:%M:%S", "%Y/%m/%d %H:%M:%S",
                                           "%d.%m.%Y %H:%M:%S", "%Y-%m-%d"};
    // The forms are tried in order, each with fresh fields, because a failed attempt may have
    // filled some. "1970-01-02 01:00:00" matches the second form and gives 1 * 86400 + 3600 =
    // 90000.
    for (const char* pszForm : pszForms) {
        CDumpTimeFields fields;
        if (ReadDumpTimeForm(strTime, pszForm, fields) && IsValidDumpTime(fields))
            return DaysSinceEpoch(fields.nYear, fields.nMonth, fields.nDay) * 86400 + fields.nHour * 3600 +
                   fields.nMinute * 60 + fields.nSecond;
    }
    return DUMP_TIME_UNPARSED;
}

bool KeyFromSecretText(const std::string& strSecret, CKey& key)
{
    CBase58Secret secret;
    if (!secret.FromText(strSecret) || !secret.IsValid())
        return false;
    // The flag travels with the secret because it decides how the public key is serialized, and so
    // the key's id and address.
    bool fCompressed;
    const CSecretBytes vchSecret = secret.Secret(fCompressed);
    try {
        return key.SetSecret(vchSecret, fCompressed);
    } catch (const std::exception&) {
        return false;  // a scalar outside the curve's order
    }
}

namespace {

std::string SecretText(const CKey& key)
{
    bool fCompressed;
    const CSecretBytes vchSecret = key.GetSecret(fCompressed);
    return CBase58Secret(vchSecret, fCompressed).ToText();
}

// Opens the dump file for writing, created or cut to zero length, readable
// and writable by its owner only; -1 with errno set when it cannot be
// opened, also when its name is a symbolic link.
int OpenDumpFile(const std::string& strFile)
{
    const int fd = open(strFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    // An existing file keeps its mode through open: narrow it.
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        // close may change errno, and the caller is promised the value from fchmod.
        const int nError = errno;
        close(fd);
        errno = nError;
        return -1;
    }
    return fd;
}

// False when the bytes could not all be written (a full disk, say).
bool WriteAll(int fd, const char* p, size_t n)
{
    // write may take only a part: if 4096 of 10000 bytes go out, the loop goes on with the other
    // 5904. An interrupted call is repeated, and a return of 0 counts as failure so that the loop
    // cannot spin.
    while (n > 0) {
        const ssize_t nWritten = write(fd, p, n);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        p += nWritten;
        n -= size_t(nWritten);
    }
    return true;
}

}  // namespace

CJsonValue RpcDumpPrivKey(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("dumpprivkey <Vantimeraddress>\n"
                                 "Reveals the private key corresponding to <Vantimeraddress>.");
    EnsureWalletUnlocked();
    const std::string strAddress = params[0].GetStr();
    CBase58Address address;
    if (!address.FromText(strAddress))
        throw MakeRpcError(RPC_INVALID_ITEM, "Invalid Quorvella address");
    CKeyID keyId;
    if (!address.KeyId(keyId))
        throw MakeRpcError(RPC_WRONG_TYPE, "Address does not refer to a key");
    CSecretBytes vchSecret;
    bool fCompressed;
    if (!MainWallet().LookupSecret(keyId, vchSecret, fCompressed))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Private key for address " + strAddress + " is not known");
    return CBase58Secret(vchSecret, fCompressed).ToText();
}

CJsonValue RpcImportPrivKey(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("importprivkey <Vantimerprivkey> [label]\n"
                                 "Adds a private key (as returned by dumpprivkey) to your wallet.");
    const std::string strLabel = params.size() > 1 ? params[1].GetStr() : std::string();
    CKey key;
    if (!KeyFromSecretText(params[0].GetStr(), key))
        throw MakeRpcError(RPC_INVALID_ITEM, "Invalid private key");
    if (fUnlockedForStakingOnly)
        throw MakeRpcError(RPC_UNLOCK_NEEDED, "Wallet is unlocked for staking only.");
    const CKeyID keyId = key.GetPubKey().ComputeKeyId();

    CWallet& wallet = MainWallet();
    // The secret is parsed before the locks are taken. Both then stay held to the end, so chain
    // and wallet cannot change under other threads between adding the key and the rescan.
    LOCK2(cs_main, wallet.cs_wallet);
    wallet.ClearCachedAmounts();
    // The label stays when the key is refused.
    (void)wallet.SetAddressLabel(keyId, strLabel);
    if (!wallet.AddKey(key))
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error adding key to wallet");
    // The key's creation time is unknown, so its coins may lie in blocks
    // older than every other key: the rescan must not skip any.
    wallet.nFirstKeyTime = 1;
    wallet.RescanChain(pGenesisEntry, true);
    wallet.ReacceptWalletTransactions();
    return CJsonValue();
}

CJsonValue RpcDumpWallet(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("dumpwallet <filename>\n"
                                 "Dumps all wallet keys in a human-readable format.");
    AssertLockHeld(cs_main);
    EnsureWalletUnlocked();
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    // Opened before any secret is collected, so that a bad path ends the command early.
    const int fd = OpenDumpFile(params[0].GetStr());
    if (fd < 0)
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Cannot open wallet dump file");
    // Closes the descriptor on each way out, including the throws below.
    struct CCloser {
        int fd;
        ~CCloser() { close(fd); }
    } closer{fd};

    std::map<CKeyID, int64_t> mapKeyBirth;
    wallet.EstimateKeyBirthTimes(mapKeyBirth);
    std::set<CKeyID> setKeyPool;
    wallet.GetAllReserveKeyHashes(setKeyPool);
    // Time comes first in the pair, so the sort puts the oldest keys first and breaks ties by key
    // id.
    std::vector<std::pair<int64_t, CKeyID>> vKeyBirth;
    for (const auto& entry : mapKeyBirth)
        vKeyBirth.push_back(std::make_pair(entry.second, entry.first));
    std::sort(vKeyBirth.begin(), vKeyBirth.end());

    // The secrets stay in locked memory until written.
    LockedString strDump;
    strDump += FormatText("# Wallet dump created by Quorvella %s (%s)\n", strClientBuild.c_str(),
                          strClientDate.c_str()).c_str();
    strDump += FormatText("# * Created on %s\n", EncodeDumpTime(CurrentTime()).c_str()).c_str();
    strDump += FormatText("# * Best block at time of backup was %i (%s),\n", nBestHeight,
                          hashBestChain.ToHex().c_str()).c_str();
    strDump += FormatText("#   mined on %s\n",
                          EncodeDumpTime(pBestEntry ? pBestEntry->GetBlockTime() : 0).c_str()).c_str();
    strDump += "\n";
    for (const auto& entry : vKeyBirth) {
        const CKeyID& keyId = entry.second;
        CKey key;
        if (!wallet.LookupKey(keyId, key))
            continue;
        // SecretText returns an ordinary string, so its characters are overwritten as soon as they
        // are copied into strDump.
        std::string strSecret = SecretText(key);
        strDump += strSecret.c_str();
        std::fill(strSecret.begin(), strSecret.end(), '\0');
        strDump += " ";
        strDump += EncodeDumpTime(entry.first).c_str();
        std::string strLabel;
        // The first match wins: a key that has a label and is also in the pool is written with its
        // label. A key with neither is marked as change.
        if (FindAddressLabel(wallet, keyId, strLabel)) {
            strDump += " label=";
            strDump += EncodeDumpString(strLabel).c_str();
        } else if (setKeyPool.count(keyId)) {
            strDump += " reserve=1";
        } else {
            strDump += " change=1";
        }
        strDump += " # addr=";
        strDump += CBase58Address(keyId).ToText().c_str();
        strDump += "\n";
    }
    strDump += "\n# End of dump\n";
    // A dump cut short is no dump: say so rather than report success.
    if (!WriteAll(fd, strDump.data(), strDump.size()))
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Cannot write wallet dump file");
    return CJsonValue();
}

namespace {

// The longest line of a dump file that importwallet reads: the lines that
// dumpwallet writes (a secret, a time, a label of a few words) are far
// shorter.
constexpr size_t MAX_DUMP_LINE = 4096;

// LINE also covers an empty line and a last line without its newline; END means no character was
// left.
enum class DumpLineRead { LINE, END, TOO_LONG, FAILED };

// Reads one line, without its newline, into strLine, whose storage was
// reserved for MAX_DUMP_LINE characters (no copy of a secret is left
// behind in a reallocation).
DumpLineRead ReadDumpLine(std::istream& file, std::string& strLine)
{
    strLine.clear();
    bool fAny = false;
    char ch;
    while (file.get(ch)) {
        fAny = true;
        // The newline is tested before the length, so a line of exactly 4096 characters passes and
        // a 4097th character ends the read.
        if (ch == '\n')
            return DumpLineRead::LINE;
        if (strLine.size() >= MAX_DUMP_LINE)
            return DumpLineRead::TOO_LONG;
        strLine.push_back(ch);
    }
    // get also fails at the end of the file; bad() tells a real read error from that.
    if (file.bad())
        return DumpLineRead::FAILED;
    return fAny ? DumpLineRead::LINE : DumpLineRead::END;
}

}  // namespace

CJsonValue RpcImportWallet(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("importwallet <filename>\n"
                                 "Imports keys from a wallet dump file (see dumpwallet).");
    AssertLockHeld(cs_main);
    EnsureWalletUnlocked();
    CWallet& wallet = MainWallet();
    AssertLockHeld(wallet.cs_wallet);
    const std::string strPath = params[0].GetStr();
    std::ifstream file(strPath.c_str());
    if (!file.is_open())
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Cannot open wallet dump file");
    // A directory, a device or a pipe is no dump file (a directory opens,
    // and /dev/zero never ends a line).
    struct stat st;
    if (stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw MakeRpcError(RPC_INVALID_PARAMETER, "Wallet dump file is not a regular file");

    // Starts at the tip's time and is only lowered, so when no key is added the rescan covers just
    // the latest blocks.
    int64_t nEarliest = pBestEntry ? pBestEntry->GetBlockTime() : 0;
    bool fAllGood = true;
    std::string strLine;
    strLine.reserve(MAX_DUMP_LINE + 1);
    DumpLineRead read;
    while ((read = ReadDumpLine(file, strLine)) == DumpLineRead::LINE) {
        if (strLine.empty() || strLine[0] == '#')
            continue;
        std::vector<std::string> vTokens;
        SplitOnChar(strLine, ' ', vTokens);
        if (vTokens.size() < 2)
            continue;
        CKey key;
        // Lines without a readable secret are passed over and do not count as failures.
        if (!KeyFromSecretText(vTokens[0], key))
            continue;
        const CKeyID keyId = key.GetPubKey().ComputeKeyId();
        const std::string strAddress = CBase58Address(keyId).ToText();
        if (wallet.ContainsKey(keyId)) {
            WriteLog("Skipping import of %s (key already present)\n", strAddress.c_str());
            continue;
        }
        const int64_t nTime = DecodeDumpTime(vTokens[1]);
        std::string strLabel;
        // A line with no mark gets the empty label; change=1 and reserve=1 turn labelling off, and
        // a later label= field turns it on again. The scan ends at '#', so the address comment is
        // not read.
        bool fLabel = true;
        for (size_t i = 2; i < vTokens.size(); i++) {
            const std::string& strToken = vTokens[i];
            if (!strToken.empty() && strToken[0] == '#')
                break;
            if (strToken == "change=1" || strToken == "reserve=1")
                fLabel = false;
            if (strToken.compare(0, 6, "label=") == 0) {
                strLabel = DecodeDumpString(strToken.substr(6));
                fLabel = true;
            }
        }
        WriteLog("Importing %s...\n", strAddress.c_str());
        // One refused key does not end the import: the rest are tried, and the error is thrown
        // after the rescan.
        if (!wallet.AddKey(key)) {
            fAllGood = false;
            continue;
        }
        wallet.mapKeyMeta[keyId].nCreateTime = nTime;
        if (fLabel)
            (void)wallet.SetAddressLabel(keyId, strLabel);
        nEarliest = std::min(nEarliest, nTime);
    }
    std::fill(strLine.begin(), strLine.end(), '\0');
    file.close();

    const CBlockIndexEntry* pindex = pBestEntry;
    // Walks back to a block at least 7200 seconds older than nEarliest, or to the first block.
    // With nEarliest at 1000000 it stops at a block time of 992800 or less.
    while (pindex && pindex->pprev && pindex->GetBlockTime() > nEarliest - 7200)
        pindex = pindex->pprev;
    // Must come before the rescan, which may skip blocks older than nFirstKeyTime. A value already
    // set is only lowered; 0 is replaced.
    if (wallet.nFirstKeyTime == 0 || wallet.nFirstKeyTime > nEarliest)
        wallet.nFirstKeyTime = nEarliest;
    // Both ends count: from height 990 to a tip at 1000 makes 11 blocks.
    if (pindex)
        WriteLog("Rescanning last %i blocks\n", nBestHeight - pindex->nHeight + 1);
    wallet.RescanChain(pindex, false);
    wallet.ReacceptWalletTransactions();
    wallet.ClearCachedAmounts();
    // The keys read before a failure stay imported, and were rescanned.
    if (read == DumpLineRead::TOO_LONG)
        throw MakeRpcError(RPC_INVALID_PARAMETER, FormatText("Wallet dump file has a line longer than %d bytes",
                                                             static_cast<int>(MAX_DUMP_LINE)));
    if (read == DumpLineRead::FAILED)
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error reading wallet dump file");
    // Checked last, so a file that could not be read to its end is reported ahead of refused keys.
    if (!fAllGood)
        throw MakeRpcError(RPC_WALLET_FAILURE, "Error adding some keys to wallet");
    return CJsonValue();
}

std::vector<CRpcNamedHandler> WalletDumpRpcHandlers()
{
    return {
        {"dumpprivkey", RpcDumpPrivKey},
        {"importprivkey", RpcImportPrivKey},
        {"dumpwallet", RpcDumpWallet},
        {"importwallet", RpcImportWallet},
    };
}
