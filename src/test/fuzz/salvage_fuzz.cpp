// Salvage dumps from arbitrary text. The records and the count left out are
// those of the plain reading written here: lines up to "HEADER=END", then
// key and value lines in pairs up to "DATA=END" or the end (a key line
// without its value makes nothing); a pair counts only when both lines are
// a blank and whole hex pairs and neither is one of salvage's stand-ins
// "UNKNOWN_KEY" (key) or "UNKNOWN_DATA" (value). Every record written back
// as a dump reads back the same.
#include "wallet/db.h"
#include "test/fuzz/fuzz.h"

#include <sstream>

namespace {

bool PlainDataLine(const std::string& strLine, std::string& strBytes)
{
    if (strLine.size() % 2 == 0 || strLine[0] != ' ')
        return false;
    strBytes.clear();
    for (size_t i = 1; i < strLine.size(); i += 2) {
        const std::string strPair = strLine.substr(i, 2);
        if (strPair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        strBytes += char(std::stoi(strPair, nullptr, 16));
    }
    return true;
}

size_t PlainRead(const std::string& strDump, std::vector<std::pair<std::string, std::string>>& vRecords)
{
    std::vector<std::string> vLines;
    std::istringstream ss(strDump);
    for (std::string strLine; std::getline(ss, strLine);)
        vLines.push_back(strLine);
    size_t i = 0;
    while (i < vLines.size() && vLines[i] != "HEADER=END")
        i++;
    i++;
    size_t nLeftOut = 0;
    for (; i + 1 < vLines.size() && vLines[i] != "DATA=END" && vLines[i + 1] != "DATA=END"; i += 2) {
        std::string strKey, strValue;
        if (!PlainDataLine(vLines[i], strKey) || !PlainDataLine(vLines[i + 1], strValue) ||
            strKey == "UNKNOWN_KEY" || strValue == "UNKNOWN_DATA")
            nLeftOut++;
        else
            vRecords.emplace_back(strKey, strValue);
    }
    return nLeftOut;
}

std::string DumpLine(const CDbBytes& vch)
{
    return " " + BytesToHex(vch) + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strDump(reinterpret_cast<const char*>(data), size);
    std::istringstream ss(strDump);
    std::vector<CDbRecord> vRecords;
    const size_t nLeftOut = ReadSalvageDump(ss, vRecords);

    std::vector<std::pair<std::string, std::string>> vPlain;
    FUZZ_CHECK(nLeftOut == PlainRead(strDump, vPlain));
    FUZZ_CHECK(vRecords.size() == vPlain.size());
    std::string strBack = "VERSION=3\nformat=bytevalue\ntype=btree\nHEADER=END\n";
    for (size_t i = 0; i < vRecords.size(); i++) {
        FUZZ_CHECK(std::string(vRecords[i].first.begin(), vRecords[i].first.end()) == vPlain[i].first);
        FUZZ_CHECK(std::string(vRecords[i].second.begin(), vRecords[i].second.end()) == vPlain[i].second);
        strBack += DumpLine(vRecords[i].first) + DumpLine(vRecords[i].second);
    }
    strBack += "DATA=END\n";
    std::istringstream ssBack(strBack);
    std::vector<CDbRecord> vBack;
    FUZZ_CHECK(ReadSalvageDump(ssBack, vBack) == 0);
    FUZZ_CHECK(vBack == vRecords);
    return 0;
}
