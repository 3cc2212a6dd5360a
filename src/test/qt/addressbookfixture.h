// The fixture of the address book's tests: a wallet model whose book holds,
// before the model is made, three sending entries and the wallet's own key
// as a receiving one.
#ifndef QUORVELLA_TEST_QT_ADDRESSBOOKFIXTURE_H
#define QUORVELLA_TEST_QT_ADDRESSBOOKFIXTURE_H

#include "common/base58.h"
#include "qt/addresstablemodel.h"
#include "qt/walletmodel.h"
#include "test/fixtures.h"
#include "test/wallet/walletchain.h"
#include "wallet/wallet.h"
#include "wallet/walletsettings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline QString AddressOf(const CKey& key) { return QString::fromStdString(CBase58Address(KeyIdOf(key)).ToText()); }

inline CDestination DestinationOf(const QString& address)
{
    return CBase58Address(address.toStdString()).Destination();
}

class AddressBookTest : public WalletChainTest
{
protected:
    const std::map<std::string, std::string> mapOptionsSaved = mapOptions;
    // Address texts depend on the network, which the chain's set-up chooses.
    QString strOwn, strAlice, strBob, strCarol;
    std::unique_ptr<WalletModel> walletModel;
    AddressTableModel* model = nullptr;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        strOwn = AddressOf(keyWallet);
        strAlice = AddressOf(KeyFromNumber(31, true));
        strBob = AddressOf(KeyFromNumber(32, true));
        strCarol = AddressOf(KeyFromNumber(33, true));
        mapOptions["-keypool"] = "2";
        LoadWalletSettingsFromOptions();
        Label(strOwn, "mine");
        Label(strAlice, "alice");
        Label(strBob, "");
        Label(strCarol, "carol");
        walletModel.reset(new WalletModel(pwallet.get(), nullptr));
        model = walletModel->addressBookModel();
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override
    {
        walletModel.reset();
        mapOptions = mapOptionsSaved;
        WalletChainTest::TearDown();
    }

    void Label(const QString& address, const std::string& label)
    {
        ASSERT_TRUE(pwallet->SetAddressLabel(DestinationOf(address), label));
    }
    // The wallet's notifications queued for the GUI thread run.
    static void RunQueued() { QCoreApplication::processEvents(); }

    // Each row as "type label address" (display role of the label).
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < model->rowCount(); row++)
            rows.push_back(model->index(row, 0).data(AddressTableModel::EntryTypeRole).toString().toStdString() +
                           " " + model->index(row, 0).data().toString().toStdString() + " " +
                           model->index(row, 1).data().toString().toStdString());
        return rows;
    }
    // The rows expected: the (type, label, address) entries sorted by
    // address.
    static std::vector<std::string> Sorted(std::vector<std::vector<QString>> entries)
    {
        std::sort(entries.begin(), entries.end(),
                  [](const std::vector<QString>& a, const std::vector<QString>& b) { return a[2] < b[2]; });
        std::vector<std::string> rows;
        for (const auto& entry : entries)
            rows.push_back((entry[0] + " " + entry[1] + " " + entry[2]).toStdString());
        return rows;
    }
    std::map<std::string, std::string> Book() const
    {
        LOCK(pwallet->cs_wallet);
        std::map<std::string, std::string> book;
        for (const auto& [dest, label] : pwallet->mapAddressBook)
            book[CBase58Address(dest).ToText()] = label;
        return book;
    }
};

#endif  // QUORVELLA_TEST_QT_ADDRESSBOOKFIXTURE_H
