#include "wallet/wallet.h"

#include "common/base58.h"
#include "wallet/ismine.h"
#include "wallet/walletdb.h"

bool CWallet::SetAddressLabel(const CDestination& address, const std::string& strLabel)
{
    ChangeType status;
    {
        LOCK(cs_wallet);
        auto mi = mapAddressBook.find(address);
        status = mi == mapAddressBook.end() ? CT_NEW : CT_UPDATED;
        mapAddressBook[address] = strLabel;
    }
    NotifyAddressBookChanged(this, address, strLabel, IsMineDestination(*this, address), status);
    if (!fHasFile)
        return false;
    return CWalletDB(strFileName).WriteName(CBase58Address(address).ToText(), strLabel);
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
