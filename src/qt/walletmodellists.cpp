// The wallet model's list models: built with it, and fed the wallet's
// changes that concern them.
#include "qt/walletmodel.h"

#include "qt/addresstablemodel.h"
#include "qt/transactiontablemodel.h"

void WalletModel::buildListModels()
{
    addressTable = new AddressTableModel(wallet, this);
    transactionTable = new TransactionTableModel(wallet, options, this);
}

void WalletModel::updateAddressBook(const QString& address, const QString& label, bool isMine, int status)
{
    addressTable->updateEntry(address, label, isMine, status);
}
