// The send page on the wallet of a built chain holding two confirmed coins,
// 5 and 1, with its wallet and options models, the fee question going
// through the GUI's bridge to the main window; and the helpers that
// fill the page's entries as a user would and read back what was paid.
#ifndef QUORVELLA_TEST_QT_SENDPAGEFIXTURE_H
#define QUORVELLA_TEST_QT_SENDPAGEFIXTURE_H

#include "common/base58.h"
#include "common/uisignals.h"
#include "node/nodestate.h"
#include "qt/coincontroldialog.h"
#include "qt/corebridge.h"
#include "qt/norvanegui.h"
#include "qt/norvaneamountfield.h"
#include "qt/optionsmodel.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/sendcoinsdialog.h"
#include "qt/sendcoinsentry.h"
#include "qt/walletmodel.h"
#include "test/qt/modalanswer.h"
#include "test/wallet/walletchain.h"
#include "wallet/coincontrol.h"
#include "wallet/payment.h"
#include "wallet/walletsettings.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

class SendPageTest : public WalletChainTest
{
protected:
    const int64_t nFeeSaved = nTransactionFee;
    const bool fDaemonSaved = fDaemonMode;
    const std::map<std::string, std::string> mapOptionsSaved = mapOptions;
    CTransaction txFive, txOne;
    // The wallet's coins; what else it holds it has paid.
    std::set<uint256> setKnown;
    std::unique_ptr<OptionsModel> options;
    std::unique_ptr<WalletModel> model;
    std::unique_ptr<SendCoinsDialog> page;
    NorvaneGUI window;
    boost::signals2::scoped_connection feeBridge;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        mapOptions["-keypool"] = "3";
        LoadWalletSettingsFromOptions();
        QCoreApplication::setOrganizationName("Quorvella");
        QCoreApplication::setApplicationName("Quorvella-qt-tests");
        QSettings().clear();
        txFive = PayWallet(vBlocks[0].vtx[0], 0, 5 * nCoin);
        txOne = PayWallet(vBlocks[1].vtx[0], 0, 1 * nCoin);
        ASSERT_TRUE(Admit(txFive));
        ASSERT_TRUE(Admit(txOne));
        Confirm({txFive, txOne});
        setKnown = {txFive.GetHash(), txOne.GetHash()};
        // The fee setting the store holds: none, so 0, and every payment's
        // fee of at least 0.10 is asked about.
        options.reset(new OptionsModel);
        fDaemonMode = false;
        activeMainWindow = &window;
        feeBridge = uiSignals.ConfirmFee.connect(GuiAskFee);
        model.reset(new WalletModel(pwallet.get(), options.get()));
        page.reset(new SendCoinsDialog);
        page->attachModel(model.get());
    }
    void TearDown() override
    {
        page.reset();
        model.reset();
        options.reset();
        activeMainWindow = nullptr;
        CoinControlDialog::sharedSelection->setSelected.clear();
        CoinControlDialog::sharedSelection->destChange = CNoDestination();
        CoinControlDialog::recipientAmounts.clear();
        QSettings().clear();
        nTransactionFee = nFeeSaved;
        fDaemonMode = fDaemonSaved;
        mapOptions = mapOptionsSaved;
        WalletChainTest::TearDown();
    }

    static QString AddressOf(const CKey& key)
    {
        return QString::fromStdString(CBase58Address(KeyIdOf(key)).ToText());
    }
    static QString MainNetAddressOf(const CKey& key)
    {
        fTestNet = false;
        const QString str = AddressOf(key);
        fTestNet = true;
        return str;
    }

    // The page's entries in layout order.
    std::vector<SendCoinsEntry*> Entries() const
    {
        std::vector<SendCoinsEntry*> v;
        QLayout* layout = page->findChild<QLayout*>("entries");
        for (int i = 0; i < layout->count(); i++)
            if (auto* entry = qobject_cast<SendCoinsEntry*>(layout->itemAt(i)->widget()))
                v.push_back(entry);
        return v;
    }
    static QValidatedLineEdit* PayTo(SendCoinsEntry* entry) { return entry->findChild<QValidatedLineEdit*>("payTo"); }
    static QValidatedLineEdit* Label(SendCoinsEntry* entry)
    {
        return entry->findChild<QValidatedLineEdit*>("addAsLabel");
    }
    static QDoubleSpinBox* AmountBox(SendCoinsEntry* entry)
    {
        return entry->findChild<NorvaneAmountField*>("payAmount")->findChild<QDoubleSpinBox*>();
    }
    // Types the three fields of the entry (an empty text is left alone).
    static void Type(SendCoinsEntry* entry, const QString& address, const QString& label, const QString& amount)
    {
        if (!address.isEmpty())
            QTest::keyClicks(PayTo(entry), address);
        if (!label.isEmpty())
            QTest::keyClicks(Label(entry), label);
        if (!amount.isEmpty())
            QTest::keyClicks(AmountBox(entry), amount);
    }
    // The i-th entry, added with the page's button when it is not there.
    SendCoinsEntry* Entry(size_t i)
    {
        while (Entries().size() <= i)
            QTest::mouseClick(page->findChild<QPushButton*>("addButton"), Qt::LeftButton);
        return Entries()[i];
    }
    void ClickSend() { QTest::mouseClick(page->findChild<QPushButton*>("sendButton"), Qt::LeftButton); }

    // The wallet's transactions besides its coins.
    std::vector<CWalletTx> Payments() const
    {
        LOCK(pwallet->cs_wallet);
        std::vector<CWalletTx> v;
        for (const auto& item : pwallet->mapWallet)
            if (!setKnown.count(item.first))
                v.push_back(item.second);
        return v;
    }
    // What the transaction pays to the address.
    static int64_t PaidTo(const CTransaction& tx, const QString& address)
    {
        CScript script;
        script.AssignDestination(CBase58Address(address.toStdString()).Destination());
        int64_t n = 0;
        for (const CTxOut& out : tx.vout)
            if (out.scriptPubKey == script)
                n += out.nValue;
        return n;
    }
    static std::set<COutPoint> Spent(const CTransaction& tx)
    {
        std::set<COutPoint> set;
        for (const CTxIn& in : tx.vin)
            set.insert(in.prevout);
        return set;
    }
};

// The texts of the boxes a test saw, "title: text" each.
inline std::vector<std::string> BoxTexts(const CModalAnswer& answer)
{
    std::vector<std::string> v;
    for (const CModalAnswer::Box& box : answer.boxes)
        v.push_back((box.title + ": " + box.text).toStdString());
    return v;
}

#endif  // QUORVELLA_TEST_QT_SENDPAGEFIXTURE_H
