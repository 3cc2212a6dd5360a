/*
 * Sets and removes address labels: the book in memory changes first under cs_wallet, listeners are
 * told after that block ends, and the file is written last. The result is true only when the file
 * took the change, so a wallet without a file returns false although its book has changed.
 */
#include "wallet/wallet.h"

#include "common/base58.h"
#include "wallet/ismine.h"
#include "wallet/walletdb.h"

#include <optional>

bool CWallet::SetAddressLabel(const CDestination& address, const std::string& strLabel)
{
    ChangeType status;
    std::optional<std::string> oldLabel;
    {
        LOCK(cs_wallet);
        auto mi = mapAddressBook.find(address);
        // Must be decided before the assignment below, which creates a missing entry.
        status = mi == mapAddressBook.end() ? CT_NEW : CT_UPDATED;
        if (mi != mapAddressBook.end())
            oldLabel = mi->second;
        mapAddressBook[address] = strLabel;
    }
    NotifyAddressBookChanged(this, address, strLabel, IsMineDestination(*this, address), status);
    if (!fHasFile)
        return false;
    if (CWalletDB(strFileName).WriteName(CBase58Address(address).ToText(), strLabel))
        return true;
    // The book holds no label that the file lacks.
    {
        LOCK(cs_wallet);
        if (oldLabel)
            mapAddressBook[address] = *oldLabel;
        else
            mapAddressBook.erase(address);
    }
    // Takes back the first notice: a replaced label is announced again as an update, a new address
    // as deleted with an empty label.
    NotifyAddressBookChanged(this, address, oldLabel.value_or(""), IsMineDestination(*this, address),
                             oldLabel ? CT_UPDATED : CT_DELETED);
    return false;
}

bool CWallet::RemoveAddressLabel(const CDestination& address)
{
    {
        LOCK(cs_wallet);
        mapAddressBook.erase(address);
    }
    NotifyAddressBookChanged(this, address, "", IsMineDestination(*this, address), CT_DELETED);
    if (!fHasFile)
        return false;
    return CWalletDB(strFileName).EraseName(CBase58Address(address).ToText());
}
