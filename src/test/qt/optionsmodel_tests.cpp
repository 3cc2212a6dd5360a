/*
 * Checks the options model against the places its values live: the QSettings store, the option
 * maps filled from the command line and the configuration file, and process-wide values such as
 * the fee, the reserve and the core's proxy. A test prepares some of these, builds an
 * OptionsModel, reads or writes its rows through Row and SetRow, and looks at what arrived
 * elsewhere. Building a model already loads the store and can change the core, so what is set
 * before and after construction matters. The last tests write old settings into a wallet file and
 * check their one-time import.
 */
#include "qt/optionsmodel.h"

#include "common/config.h"
#include "common/options.h"
#include "net/netaddress.h"
#include "net/netthreads.h"
#include "net/protocol.h"
#include "net/proxy.h"
#include "node/nodestate.h"
#include "primitives/amount.h"
#include "qt/guiutil.h"
#include "test/wallet/walletfixture.h"
#include "wallet/db.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Puts back every process-wide value the options model reads or writes, and
// starts each test with an empty settings store and no proxy in the core.
class OptionsModelTest : public ::testing::Test
{
protected:
    // These initialisers run when gtest constructs the fixture, before SetUp, so they hold the
    // values from before the test. Another global written by the model would need a copy here and
    // a line in TearDown, or its change would leak into later tests of the same process.
    std::map<std::string, std::string> mapOptionsSaved = mapOptions;
    std::map<std::string, std::vector<std::string>> mapMultiOptionsSaved = mapMultiOptions;
    const int64_t nFeeSaved = nTransactionFee;
    const int64_t nReserveSaved = nReserveBalance;
    const bool fDetachSaved = dbEnv.fDetachDatabases;
    const bool fUpnpSaved = upnpEnabled;
    const std::string strWalletFileSaved = walletFileName;

    // The two names must be set before the first QSettings is built, because a default-constructed
    // QSettings takes its location from them. They also confine the clear() here and in TearDown
    // to the tests' own store.
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("Quorvella");
        QCoreApplication::setApplicationName("Quorvella-qt-tests");
        QSettings().clear();
        ClearProxies();
        // The test process's own autostart folder, empty.
        QDir(QFileInfo(GUIUtil::autostartLinkPath()).path()).removeRecursively();
        // The same path can hold a plain file, which StartAtLoginRowReportsTheLinksResult puts
        // there and which removeRecursively, working on directories, does not delete.
        QFile::remove(QFileInfo(GUIUtil::autostartLinkPath()).path());
    }
    // Runs after a failed assertion as well, so a test may stop halfway without putting anything
    // back itself. Proxies are cleared rather than restored, which is the state SetUp gives the
    // next test anyway.
    void TearDown() override
    {
        QSettings().clear();
        ClearProxies();
        mapOptions = mapOptionsSaved;
        mapMultiOptions = mapMultiOptionsSaved;
        nTransactionFee = nFeeSaved;
        nReserveBalance = nReserveSaved;
        dbEnv.fDetachDatabases = fDetachSaved;
        upnpEnabled = fUpnpSaved;
        walletFileName = strWalletFileSaved;
    }

    // An empty service with version 0 makes the core drop a proxy. The proxies of the network
    // classes and the one for host names are separate settings, so each needs its own call.
    static void ClearProxies()
    {
        EXPECT_TRUE(SetNetworkProxy(NET_IPV4, CService(), 0));
        EXPECT_TRUE(SetNetworkProxy(NET_IPV6, CService(), 0));
        EXPECT_TRUE(SetHostNameProxy(CService(), 0));
    }
    // The core's proxy of the class as "ip:port/version", "" for none.
    static std::string CoreProxy(NetworkClass net)
    {
        ProxySetting proxy;
        if (!GetNetworkProxy(net, proxy))
            return "";
        return proxy.address.ToIpPortString() + "/" + std::to_string(proxy.version);
    }
    // Same format as CoreProxy, for the proxy used for host names. It is asked for separately
    // because a version 4 proxy is set for IPv4 while this one stays unset.
    static std::string CoreHostNameProxy()
    {
        ProxySetting proxy;
        if (!GetHostNameProxy(proxy))
            return "";
        return proxy.address.ToIpPortString() + "/" + std::to_string(proxy.version);
    }
    // Reads with the edit role by default, because the rows give no value for the display role. A
    // row outside 0 to 14 yields an invalid QVariant instead of failing.
    static QVariant Row(const OptionsModel& model, int nRow, int nRole = Qt::EditRole)
    {
        return model.data(model.index(nRow), nRole);
    }
    // The result says more than whether the value was stored: for the proxy rows it also tells
    // whether the core took the proxy, so false can come back although the store has changed.
    static bool SetRow(OptionsModel& model, int nRow, const QVariant& value, int nRole = Qt::EditRole)
    {
        return model.setData(model.index(nRow), value, nRole);
    }
};

TEST_F(OptionsModelTest, FirstStartWithAnEmptyStore)
{
    // Both amounts start at something other than 0, so the zeros expected below can only come from
    // the model's load of the empty store.
    nTransactionFee = 10000000;
    nReserveBalance = 5;
    OptionsModel model;

    EXPECT_EQ(model.rowCount(), 15);
    EXPECT_EQ(model.chosenUnit(), 0);
    EXPECT_FALSE(model.showAddresses());
    EXPECT_FALSE(model.hidesToTray());
    EXPECT_FALSE(model.closeMinimizes());
    EXPECT_FALSE(model.coinControlEnabled());
    EXPECT_EQ(Row(model, OptionsModel::UiLanguage).toString(), "");
    // The core's fee and reserve are replaced, not kept.
    EXPECT_EQ(nTransactionFee, 0);
    EXPECT_EQ(nReserveBalance, 0);
    EXPECT_EQ(model.feeSetting(), 0);
    // Without a proxy in the core.
    EXPECT_EQ(Row(model, OptionsModel::ProxyHost).toString(), "127.0.0.1");
    EXPECT_EQ(Row(model, OptionsModel::ProxyPortNumber).toInt(), 9050);
    EXPECT_EQ(Row(model, OptionsModel::SocksVersion).toInt(), 5);
    EXPECT_FALSE(Row(model, OptionsModel::UseProxy).toBool());
    // Nothing stored, so no option is filled in.
    EXPECT_EQ(mapOptions, mapOptionsSaved);

    for (int nRow = 0; nRow < model.rowCount(); nRow++)
        EXPECT_FALSE(Row(model, nRow, Qt::DisplayRole).isValid()) << nRow;
    // With 15 rows the valid ones are 0 to 14, so 15 and -1 are the nearest rows outside on either
    // side.
    EXPECT_FALSE(Row(model, 15).isValid());
    EXPECT_FALSE(Row(model, -1).isValid());
}

TEST_F(OptionsModelTest, RowsAreWrittenUnderTheirKeysAndReadBack)
{
    // The keys are spelled out because settings saved by earlier runs are found only under these
    // names. A renamed key would make a stored value look as if it had never been set.
    struct Case {
        int nRow;
        const char* pszKey;
        QVariant value;
    };
    // In this order: the proxy is switched on before its version is set.
    const std::vector<Case> cases = {
        {OptionsModel::TrayOnMinimize, "fMinimizeToTray", true},
        {OptionsModel::UseUpnp, "fUseUPnP", false},
        {OptionsModel::HideOnClose, "fMinimizeOnClose", true},
        {OptionsModel::UseProxy, "fUseProxy", true},
        {OptionsModel::SocksVersion, "nSocksVersion", 4},
        {OptionsModel::TxFee, "nTransactionFee", qint64(2500000)},
        {OptionsModel::KeepReserve, "nReserveBalance", qint64(7 * UNITS_PER_COIN)},
        {OptionsModel::AmountUnit, "nDisplayUnit", 2},
        {OptionsModel::ShowAddresses, "bDisplayAddresses", true},
        {OptionsModel::DetachDbFiles, "detachDB", true},
        {OptionsModel::UiLanguage, "language", QString("de_DE")},
        {OptionsModel::CoinControl, "fCoinControlFeatures", true},
    };
    // Starts as true so that writing false to the UseUpnp row is a visible change in the core.
    upnpEnabled = true;
    {
        OptionsModel model;
        // Writing SocksVersion returns true only while the proxy is on, so moving the UseProxy
        // case behind it would fail the first check below.
        for (const Case& c : cases) {
            EXPECT_TRUE(SetRow(model, c.nRow, c.value)) << c.pszKey;
            // Compared as text because a settings backend may hand a value back as another type
            // than was written: 4 and "4" both give "4".
            EXPECT_EQ(Row(model, c.nRow).toString(), c.value.toString()) << c.pszKey;
            EXPECT_EQ(QSettings().value(c.pszKey).toString(), c.value.toString()) << c.pszKey;
        }
        EXPECT_EQ(nTransactionFee, 2500000);
        EXPECT_EQ(nReserveBalance, 7 * UNITS_PER_COIN);
        EXPECT_TRUE(dbEnv.fDetachDatabases);
        EXPECT_FALSE(upnpEnabled);
        EXPECT_EQ(CoreProxy(NET_IPV4), "127.0.0.1:9050/4");
    }

    // A new model reads the same back from the store.
    nTransactionFee = 1;
    // Fee and reserve are set to something other than the stored amounts, so the checks at the end
    // pass only if the new model hands the stored ones to the core again.
    nReserveBalance = 1;
    OptionsModel reloaded;
    for (const Case& c : cases)
        EXPECT_EQ(Row(reloaded, c.nRow).toString(), c.value.toString()) << c.pszKey;
    EXPECT_EQ(reloaded.chosenUnit(), 2);
    EXPECT_TRUE(reloaded.showAddresses() && reloaded.hidesToTray() && reloaded.closeMinimizes() &&
                reloaded.coinControlEnabled());
    EXPECT_EQ(nTransactionFee, 2500000);
    EXPECT_EQ(nReserveBalance, 7 * UNITS_PER_COIN);
}

// This row mirrors whether the autostart entry exists, and setData reports whether creating or
// removing that entry worked.
TEST_F(OptionsModelTest, StartAtLoginRowReportsTheLinksResult)
{
    OptionsModel model;
    EXPECT_FALSE(Row(model, OptionsModel::AutoStart).toBool());
    // A plain file where the autostart folder belongs: the entry cannot be
    // written.
    const QString strFolder = QFileInfo(GUIUtil::autostartLinkPath()).path();
    {
        // The QFile closes at the end of this block, but the file stays on disk and occupies the
        // folder's path.
        QFile blocker(strFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(SetRow(model, OptionsModel::AutoStart, true));
    EXPECT_FALSE(Row(model, OptionsModel::AutoStart).toBool());
    ASSERT_TRUE(QFile::remove(strFolder));
    // SetUp removed the folder and the blocking file is gone too, so success here also means that
    // the missing folder is created on the way.
    EXPECT_TRUE(SetRow(model, OptionsModel::AutoStart, true));
    EXPECT_TRUE(Row(model, OptionsModel::AutoStart).toBool());
    EXPECT_TRUE(QFileInfo::exists(GUIUtil::autostartLinkPath()));
    EXPECT_TRUE(SetRow(model, OptionsModel::AutoStart, false));
    EXPECT_FALSE(Row(model, OptionsModel::AutoStart).toBool());
    // No key of its own.
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

TEST_F(OptionsModelTest, WritesSignalTheirChangeOnce)
{
    OptionsModel model;
    // The spies are attached after construction, so nothing emitted while the model loads is
    // counted.
    QSignalSpy spyUnit(&model, &OptionsModel::displayUnitChanged);
    QSignalSpy spyFee(&model, &OptionsModel::transactionFeeChanged);
    QSignalSpy spyReserve(&model, &OptionsModel::reserveBalanceChanged);
    QSignalSpy spyCoinControl(&model, &OptionsModel::coinControlFeaturesChanged);
    QSignalSpy spyData(&model, &OptionsModel::dataChanged);
    const std::vector<QSignalSpy*> vSpies = {&spyUnit, &spyFee, &spyReserve, &spyCoinControl};

    struct Case {
        int nRow;
        QVariant value;
        QSignalSpy* pspy;  // null: no signal of its own
    };
    const std::vector<Case> cases = {
        {OptionsModel::AmountUnit, 2, &spyUnit},
        {OptionsModel::TxFee, qint64(123456), &spyFee},
        {OptionsModel::KeepReserve, qint64(99), &spyReserve},
        {OptionsModel::CoinControl, true, &spyCoinControl},
        {OptionsModel::ShowAddresses, true, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the counts of 1 and 0 below belong to this write alone.
        // Watching all four signals together also shows that a write does not set off a
        // neighbour's signal.
        for (QSignalSpy* pspy : vSpies)
            pspy->clear();
        spyData.clear();
        EXPECT_TRUE(SetRow(model, c.nRow, c.value));
        for (QSignalSpy* pspy : vSpies)
            ASSERT_EQ(pspy->count(), pspy == c.pspy ? 1 : 0) << c.nRow;
        // The signal carries the new value as its first argument. The ASSERT before this
        // guarantees one recorded emission, without which at(0) would reach into an empty list.
        if (c.pspy != nullptr) {
            EXPECT_EQ(c.pspy->at(0).at(0).toString(), c.value.toString());
        }
        ASSERT_EQ(spyData.count(), 1);
        // Both corners of the changed range are the same index, so only the written row is
        // announced.
        EXPECT_EQ(spyData.at(0).at(0).toModelIndex(), model.index(c.nRow));
        EXPECT_EQ(spyData.at(0).at(1).toModelIndex(), model.index(c.nRow));
    }

    // Another role stores nothing but still reports a change, and succeeds.
    for (QSignalSpy* pspy : vSpies)
        pspy->clear();
    spyData.clear();
    // The value 1 differs from the 2 stored by the loop, so the checks that follow would notice if
    // this write were stored after all.
    EXPECT_TRUE(SetRow(model, OptionsModel::AmountUnit, 1, Qt::DisplayRole));
    EXPECT_EQ(spyUnit.count(), 0);
    EXPECT_EQ(spyData.count(), 1);
    EXPECT_EQ(model.chosenUnit(), 2);
    EXPECT_EQ(QSettings().value("nDisplayUnit").toInt(), 2);
}

TEST_F(OptionsModelTest, CommandLineBeatsConfigurationFileBeatsStore)
{
    QTemporaryDir dir;
    const std::string strConf = dir.filePath("Quorvella.conf").toStdString();
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before it is read below.
    std::ofstream(strConf) << "upnp=1\nlang=de\nproxy=10.9.9.9:1080\n";
    const std::string strConfArgument = "-conf=" + strConf;
    // The sources overlap on purpose: "upnp" is in all three with the command line alone saying 0,
    // while "lang" and "proxy" are in the file and the store with different values.
    const char* argv[] = {"Quorvella-qt", "-upnp=0", strConfArgument.c_str(), "-paytxfee=0.01"};
    // The command line has to be parsed first. It puts "-conf" into mapOptions, from which the
    // next call learns the file's path, and its "-upnp=0" is then already there and survives the
    // file's "upnp=1".
    ParseCommandLineOptions(4, argv);
    std::string strError;
    ASSERT_TRUE(ReadConfigFileOptions(mapOptions, mapMultiOptions, strError)) << strError;

    {
        QSettings settings;
        settings.setValue("fUseUPnP", true);
        settings.setValue("language", "fr");
        settings.setValue("detachDB", true);
        settings.setValue("fUseProxy", true);
        settings.setValue("addrProxy", "10.1.1.1:9050");
        settings.setValue("nSocksVersion", 4);
        settings.setValue("nTransactionFee", 20000);
        settings.setValue("nReserveBalance", 30000);
    }
    // What the node start-up makes of "-paytxfee" is left alone.
    nTransactionFee = 1000000;
    OptionsModel model;
    EXPECT_EQ(mapOptions["-upnp"], "0");              // command line
    EXPECT_EQ(mapOptions["-lang"], "de");             // configuration file
    EXPECT_EQ(mapOptions["-proxy"], "10.9.9.9:1080");  // configuration file
    EXPECT_EQ(mapOptions["-detachdb"], "1");          // store
    // Options are filled in one by one: the version comes from the store although the address
    // beside it comes from the configuration file.
    EXPECT_EQ(mapOptions["-socks"], "4");             // store
    // As "-paytxfee" is given, the store's 20000 is not applied to the core.
    EXPECT_EQ(nTransactionFee, 1000000);
    EXPECT_EQ(nReserveBalance, 30000);  // no "-reservebalance": the store's
    // The row reads the store, not the option.
    EXPECT_TRUE(Row(model, OptionsModel::UseUpnp).toBool());
    EXPECT_EQ(Row(model, OptionsModel::UiLanguage).toString(), "fr");

    // With the proxy off its address and version stay out of the options.
    mapOptions.clear();
    QSettings().setValue("fUseProxy", false);
    // Built on an empty option map, so this model fills it from the store alone. With "-paytxfee"
    // gone the stored fee counts again, and 20000 replaces 1000000.
    OptionsModel proxyOff;
    EXPECT_EQ(mapOptions.count("-proxy"), 0u);
    EXPECT_EQ(mapOptions.count("-socks"), 0u);
    EXPECT_EQ(mapOptions["-upnp"], "1");
    EXPECT_EQ(mapOptions["-lang"], "fr");
    EXPECT_EQ(nTransactionFee, 20000);
}

TEST_F(OptionsModelTest, UpnpRowDefaultsToTheOption)
{
    mapOptions["-upnp"] = "0";
    // The store is empty, so the row falls back to "-upnp", and to true once that is gone as well.
    // One model gives both answers, which shows that the option is looked up at each read and not
    // remembered from construction.
    OptionsModel model;
    EXPECT_FALSE(Row(model, OptionsModel::UseUpnp).toBool());
    mapOptions.erase("-upnp");
    EXPECT_TRUE(Row(model, OptionsModel::UseUpnp).toBool());
}

TEST_F(OptionsModelTest, ProxyPushedToTheCore)
{
    struct Case {
        bool fUseProxy;
        const char* pszAddress;
        int nVersion;
        bool fResult;
        const char* pszIpv4;
        const char* pszIpv6;
        const char* pszHostName;
    };
    const std::vector<Case> cases = {
        {false, "10.1.2.3:9150", 5, false, "", "", ""},
        {true, "10.1.2.3:9150", 5, true, "10.1.2.3:9150/5", "10.1.2.3:9150/5", "10.1.2.3:9150/5"},
        {true, "10.1.2.3:9150", 4, true, "10.1.2.3:9150/4", "", ""},
        {true, "0.0.0.0:9050", 5, false, "", "", ""},
        {true, "no address", 5, false, "", "", ""},
    };
    OptionsModel model;
    for (const Case& c : cases) {
        ClearProxies();
        QSettings settings;
        settings.setValue("fUseProxy", c.fUseProxy);
        settings.setValue("addrProxy", c.pszAddress);
        settings.setValue("nSocksVersion", c.nVersion);
        EXPECT_EQ(model.pushProxyToCore(), c.fResult) << c.pszAddress << " " << c.nVersion;
        EXPECT_EQ(CoreProxy(NET_IPV4), c.pszIpv4);
        EXPECT_EQ(CoreProxy(NET_IPV6), c.pszIpv6);
        EXPECT_EQ(CoreHostNameProxy(), c.pszHostName);
    }

    // Switching the proxy off later leaves the core's proxy until a restart.
    QSettings().setValue("fUseProxy", true);
    // The version is still the 5 stored by the last case, hence the "/5" expected at the end.
    QSettings().setValue("addrProxy", "10.1.2.3:9150");
    ASSERT_TRUE(model.pushProxyToCore());
    EXPECT_TRUE(SetRow(model, OptionsModel::UseProxy, false));
    EXPECT_EQ(CoreProxy(NET_IPV4), "10.1.2.3:9150/5");
}

TEST_F(OptionsModelTest, ProxyRowsTakeTheOtherPartFromTheCore)
{
    ASSERT_TRUE(SetNetworkProxy(NET_IPV4, CService("10.0.0.1:1080"), 5));
    OptionsModel model;
    // The store now names another proxy than the core, so the checks below can tell which of the
    // two a row takes its value from.
    QSettings().setValue("addrProxy", "10.5.5.5:5555");
    EXPECT_EQ(Row(model, OptionsModel::ProxyHost).toString(), "10.0.0.1");
    EXPECT_EQ(Row(model, OptionsModel::ProxyPortNumber).toInt(), 1080);

    // Stored, but with the proxy off not applied.
    EXPECT_FALSE(SetRow(model, OptionsModel::ProxyHost, "10.0.0.2"));
    // The new host is joined with the core's port 1080, not with the 5555 that was in the store.
    EXPECT_EQ(QSettings().value("addrProxy").toString(), "10.0.0.2:1080");
    EXPECT_FALSE(SetRow(model, OptionsModel::ProxyPortNumber, 9999));
    EXPECT_EQ(QSettings().value("addrProxy").toString(), "10.0.0.1:9999");
    EXPECT_FALSE(SetRow(model, OptionsModel::SocksVersion, 5));
    EXPECT_EQ(CoreProxy(NET_IPV4), "10.0.0.1:1080/5");

    // Switched on, the stored proxy goes to the core.
    EXPECT_TRUE(SetRow(model, OptionsModel::UseProxy, true));
    EXPECT_EQ(CoreProxy(NET_IPV4), "10.0.0.1:9999/5");
    EXPECT_EQ(Row(model, OptionsModel::ProxyPortNumber).toInt(), 9999);
    // A port is cut to 16 bits.
    EXPECT_TRUE(SetRow(model, OptionsModel::ProxyPortNumber, 65536 + 8080));
    // 65536 + 8080 is 73616, one full turn of 16 bits too high, and what remains is 8080.
    EXPECT_EQ(CoreProxy(NET_IPV4), "10.0.0.1:8080/5");
    // An address the core does not take fails the row.
    EXPECT_FALSE(SetRow(model, OptionsModel::ProxyHost, "255.255.255.255"));
    // The refused address did not disturb the proxy already in use.
    EXPECT_EQ(CoreProxy(NET_IPV4), "10.0.0.1:8080/5");
}

// The old settings of a wallet file, written by the wallet's own writer:
// the proxy in the given form, the reserve in a form that does not read as
// a number.
template <typename Proxy>
void WriteOldSettings(const std::string& strFile, const Proxy& proxy)
{
    // "cr+" creates the file if needed, and the handle closes on return, before the import opens
    // the file. The casts and the template parameter fix the type each record is written with. A
    // failing ASSERT ends this function only; the calling test goes on.
    CWalletDB db(strFile, "cr+");
    ASSERT_TRUE(db.WriteSetting("nDisplayUnit", int32_t(2)));
    ASSERT_TRUE(db.WriteSetting("nTransactionFee", int32_t(50000)));
    // A bool where the import expects a number, so this record has to stay in the file and must
    // not reach the store.
    ASSERT_TRUE(db.WriteSetting("nReserveBalance", true));
    ASSERT_TRUE(db.WriteSetting("bDisplayAddresses", true));
    ASSERT_TRUE(db.WriteSetting("fMinimizeToTray", true));
    ASSERT_TRUE(db.WriteSetting("fUseProxy", true));
    ASSERT_TRUE(db.WriteSetting("addrProxy", proxy));
}

TEST_F(OptionsModelTest, ImportMovesTheWalletFilesSettingsOnce)
{
    const CService service("10.0.0.7:9100");
    // The proxy record can hold a CPeerAddress or a bare CService, and both must end up as the
    // same "ip:port" text in the store.
    for (int nForm = 0; nForm < 2; nForm++) {
        SCOPED_TRACE(nForm == 0 ? "relayed address" : "plain service");
        // The first round leaves its imported values and bImportFinished in the store. They have
        // to go, or the second round's checks could pass on old values.
        QSettings().clear();
        ClearProxies();
        walletFileName = FreshWalletFile();
        if (nForm == 0)
            WriteOldSettings(walletFileName, CPeerAddress(service));
        else
            WriteOldSettings(walletFileName, service);

        OptionsModel model;
        ASSERT_TRUE(model.importWalletSettings());
        QSettings settings;
        EXPECT_EQ(settings.value("nDisplayUnit").toInt(), 2);
        EXPECT_EQ(settings.value("nTransactionFee").toLongLong(), 50000);
        EXPECT_TRUE(settings.value("bDisplayAddresses").toBool());
        EXPECT_TRUE(settings.value("fMinimizeToTray").toBool());
        EXPECT_TRUE(settings.value("fUseProxy").toBool());
        EXPECT_EQ(settings.value("addrProxy").toString(), "10.0.0.7:9100");
        EXPECT_TRUE(settings.value("bImportFinished").toBool());
        // The unreadable reserve and the two settings the file never held must stay unset rather
        // than be stored as zero or false.
        EXPECT_FALSE(settings.contains("nReserveBalance"));
        EXPECT_FALSE(settings.contains("fMinimizeOnClose"));
        EXPECT_FALSE(settings.contains("fUseUPnP"));
        // Loaded again and the proxy applied.
        EXPECT_EQ(model.chosenUnit(), 2);
        EXPECT_TRUE(model.showAddresses());
        EXPECT_TRUE(model.hidesToTray());
        EXPECT_EQ(nTransactionFee, 50000);
        // The file held no SOCKS version, so the default 5 is used.
        EXPECT_EQ(CoreProxy(NET_IPV4), "10.0.0.7:9100/5");

        {
            CWalletDB db(walletFileName);
            int32_t nValue;
            bool fValue;
            CService serviceRead;
            // Importing moves a record: what has reached the store is deleted from the file.
            EXPECT_FALSE(db.ReadSetting("nDisplayUnit", nValue));
            EXPECT_FALSE(db.ReadSetting("nTransactionFee", nValue));
            EXPECT_FALSE(db.ReadSetting("bDisplayAddresses", fValue));
            EXPECT_FALSE(db.ReadSetting("fUseProxy", fValue));
            EXPECT_FALSE(db.ReadSetting("addrProxy", serviceRead));
            // The unreadable record stays where it was.
            EXPECT_TRUE(db.ReadSetting("nReserveBalance", fValue));
            // Puts back a record that disagrees with the store, 1 against 2. A repeated import
            // would change the store to 1 or remove this record, and both are checked below.
            ASSERT_TRUE(db.WriteSetting("nDisplayUnit", int32_t(1)));
        }

        // Once only: the store and the file stay as they are.
        EXPECT_FALSE(model.importWalletSettings());
        EXPECT_EQ(QSettings().value("nDisplayUnit").toInt(), 2);
        CWalletDB db(walletFileName);
        int32_t nValue = 0;
        EXPECT_TRUE(db.ReadSetting("nDisplayUnit", nValue));
        EXPECT_EQ(nValue, 1);
    }
}

TEST_F(OptionsModelTest, ImportKeepsTheFeeGivenAsOption)
{
    walletFileName = FreshWalletFile();
    WriteOldSettings(walletFileName, CService("10.0.0.7:9100"));
    mapOptions["-paytxfee"] = "0.01";
    OptionsModel model;
    // Assigned after the model was built, so the import is the only step left that could change
    // it.
    nTransactionFee = 1000000;  // as the node start-up sets it from the option
    ASSERT_TRUE(model.importWalletSettings());
    // The two values part here: the imported fee is saved in the store, while the one from the
    // option stays in force for this run.
    EXPECT_EQ(QSettings().value("nTransactionFee").toLongLong(), 50000);
    EXPECT_EQ(nTransactionFee, 1000000);
}

}  // namespace
