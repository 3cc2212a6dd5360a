/*
 * Packs an entry's extra values and order position behind its comment for storage, and takes them
 * apart again on reading.
 */
#include "wallet/accountentry.h"

std::string CAccountLedgerEntry::StoredMemo(int nType, int nVersion) const
{
    // A copy, so that the order position does not end up in the entry's own extras.
    std::map<std::string, std::string> mapStored = mapExtra;
    StoreOrderPos(nOrderPosition, mapStored);
    if (mapStored.empty() && vchTrailingExtra.empty())
        return strMemo;
    CDataStream ss(nType, nVersion);
    // The explicit length is needed to write the NUL itself.
    ss.write("\0", 1);
    ss << mapStored;
    ss.write(vchTrailingExtra.data(), vchTrailingExtra.size());
    return strMemo + ss.str();
}

void CAccountLedgerEntry::SplitStoredMemo(int nType, int nVersion)
{
    mapExtra.clear();
    vchTrailingExtra.clear();
    const size_t nNul = strMemo.find('\0');
    if (nNul != std::string::npos) {
        CDataStream ss(strMemo.begin() + nNul + 1, strMemo.end(), nType, nVersion);
        ss >> mapExtra;
        vchTrailingExtra.assign(ss.begin(), ss.end());
        strMemo.erase(nNul);
    }
    LoadOrderPos(nOrderPosition, mapExtra);
    // The position now lives in nOrderPosition alone; StoredMemo adds the key again.
    mapExtra.erase("n");
}
