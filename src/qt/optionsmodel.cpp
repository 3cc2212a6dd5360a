/*
 * Connects the QSettings store, this object's fields and the running core. loadSettings copies the
 * store into the fields, the core's fee and reserve and the node options, at construction and
 * again after importWalletSettings. setData writes a row to the store, except for the start-up
 * link, and to its field or core value where it has one, before signalling. The proxy rows write
 * the store first and then call pushProxyToCore, which reads its input back from there.
 */
#include "qt/optionsmodel.h"

#include "common/options.h"
#include "net/localaddress.h"
#include "net/netaddress.h"
#include "net/netthreads.h"
#include "net/proxy.h"
#include "net/protocol.h"
#include "net/threadbodies.h"
#include "node/nodestate.h"
#include "qt/guiutil.h"
#include "wallet/db.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <QSettings>

#include <cstdint>
#include <string>

namespace {

// The core's IPv4 proxy, or 127.0.0.1:9050 without SOCKS when it has none:
// where an edit of the proxy's address or port starts from.
ProxySetting CurrentIpv4Proxy()
{
    ProxySetting proxy;
    proxy.address = CService(CNetAddr("127.0.0.1"), 9050);
    proxy.version = 0;
    (void)GetNetworkProxy(NET_IPV4, proxy);  // none: the default above stays
    return proxy;
}

}  // namespace

OptionsModel::OptionsModel(QObject* parent) : QAbstractListModel(parent)
{
    language = QString();
    loadSettings();
}

// Emits no change signals, so a view that needs the values of a second run must read them again.
void OptionsModel::loadSettings()
{
    QSettings settings;
    displayUnit = settings.value("nDisplayUnit", 0).toInt();
    fShowAddresses = settings.value("bDisplayAddresses", false).toBool();
    fMinimizeToTray = settings.value("fMinimizeToTray", false).toBool();
    fMinimizeOnClose = settings.value("fMinimizeOnClose", false).toBool();
    fCoinControlFeatures = settings.value("fCoinControlFeatures", false).toBool();
    // Not options but the core's values, 0 when never stored. The node
    // start-up sets them from "-paytxfee" and "-reservebalance" when given,
    // so a given option is left alone here too: the reload at the end of the
    // import runs after the start-up.
    if (!mapOptions.count("-paytxfee"))
        nTransactionFee = settings.value("nTransactionFee").toLongLong();
    if (!mapOptions.count("-reservebalance"))
        nReserveBalance = settings.value("nReserveBalance").toLongLong();
    language = settings.value("language", "").toString();

    // Stored node options fill only what the command line and the
    // configuration file left open.
    if (settings.contains("fUseUPnP"))
        OptionSetDefaultBool("-upnp", settings.value("fUseUPnP").toBool());
    // The proxy address and SOCKS version reach the node options only while the proxy is switched
    // on; a stored address alone does not enable it.
    const bool fUseProxy = settings.value("fUseProxy", false).toBool();
    if (settings.contains("addrProxy") && fUseProxy)
        OptionSetDefault("-proxy", settings.value("addrProxy").toString().toStdString());
    if (settings.contains("nSocksVersion") && fUseProxy)
        OptionSetDefault("-socks", std::to_string(settings.value("nSocksVersion").toInt()));
    if (settings.contains("detachDB"))
        OptionSetDefaultBool("-detachdb", settings.value("detachDB").toBool());
    if (!language.isEmpty())
        OptionSetDefault("-lang", language.toStdString());
}

int OptionsModel::rowCount(const QModelIndex&) const
{
    return OptionRowCount;
}

QVariant OptionsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::EditRole)
        return QVariant();
    QSettings settings;
    switch (index.row()) {
    case AutoStart:
        return GUIUtil::isAutostartEnabled();
    case TrayOnMinimize:
        return fMinimizeToTray;
    case UseUpnp:
        // Without a stored choice the row shows the node's "-upnp" option, which counts as on when
        // unset.
        return settings.value("fUseUPnP", OptionBool("-upnp", true)).toBool();
    case HideOnClose:
        return fMinimizeOnClose;
    case UseProxy:
        return settings.value("fUseProxy", false).toBool();
    case ProxyHost: {
        ProxySetting proxy;
        // Asks the core, not the stored "addrProxy": an address saved while the proxy is off does
        // not show here until it has been applied.
        if (GetNetworkProxy(NET_IPV4, proxy))
            return QString::fromStdString(proxy.address.ToIpString());
        return QString("127.0.0.1");
    }
    case ProxyPortNumber: {
        ProxySetting proxy;
        if (GetNetworkProxy(NET_IPV4, proxy))
            return static_cast<int>(proxy.address.GetPort());
        return 9050;
    }
    case SocksVersion:
        return settings.value("nSocksVersion", 5).toInt();
    case TxFee:
        return feeSetting();
    case KeepReserve:
        return reserveSetting();
    case AmountUnit:
        return displayUnit;
    case ShowAddresses:
        return fShowAddresses;
    case DetachDbFiles:
        return dbEnv.fDetachDatabases;
    // Read from the store because setData changes only the store for this row; the language field
    // keeps what loadSettings read last.
    case UiLanguage:
        return settings.value("language", "").toString();
    case CoinControl:
        return fCoinControlFeatures;
    default:
        return QVariant();
    }
}

bool OptionsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    bool fSuccess = true;
    if (role == Qt::EditRole) {
        QSettings settings;
        switch (index.row()) {
        case AutoStart:
            fSuccess = GUIUtil::setAutostartEnabled(value.toBool());
            break;
        case TrayOnMinimize:
            fMinimizeToTray = value.toBool();
            settings.setValue("fMinimizeToTray", fMinimizeToTray);
            break;
        case UseUpnp:
            settings.setValue("fUseUPnP", value.toBool());
            // The flag is set before the call, and the call is made for off as well as on.
            upnpEnabled = value.toBool();
            StartPortMapping();
            break;
        case HideOnClose:
            fMinimizeOnClose = value.toBool();
            settings.setValue("fMinimizeOnClose", fMinimizeOnClose);
            break;
        case UseProxy:
            // pushProxyToCore reads this key, so it must be written first. Switching on applies
            // the stored proxy; switching off changes only the store and leaves the core's proxy
            // as it is.
            settings.setValue("fUseProxy", value.toBool());
            (void)pushProxyToCore();  // the row reports success either way
            break;
        case ProxyHost: {
            // The port stays the core's, not the store's.
            ProxySetting proxy = CurrentIpv4Proxy();
            proxy.address = CService(CNetAddr(value.toString().toStdString()), proxy.address.GetPort());
            // Stored before it is checked: pushProxyToCore returns false for an unusable address
            // or while the proxy is off, yet the text remains in the store for a later switch-on.
            settings.setValue("addrProxy", QString::fromStdString(proxy.address.ToIpPortString()));
            fSuccess = pushProxyToCore();
            break;
        }
        case ProxyPortNumber: {
            // The address stays the core's, not the store's.
            ProxySetting proxy = CurrentIpv4Proxy();
            proxy.address.SetPort(static_cast<uint16_t>(value.toInt()));
            settings.setValue("addrProxy", QString::fromStdString(proxy.address.ToIpPortString()));
            fSuccess = pushProxyToCore();
            break;
        }
        case SocksVersion:
            settings.setValue("nSocksVersion", value.toInt());
            fSuccess = pushProxyToCore();
            break;
        case TxFee: {
            const qint64 nFee = value.toLongLong();
            // Core and store are both updated before the signal, so a slot that calls feeSetting
            // gets the new fee.
            nTransactionFee = nFee;
            settings.setValue("nTransactionFee", nFee);
            emit transactionFeeChanged(nFee);
            break;
        }
        case KeepReserve: {
            const qint64 nReserve = value.toLongLong();
            nReserveBalance = nReserve;
            settings.setValue("nReserveBalance", nReserve);
            emit reserveBalanceChanged(nReserve);
            break;
        }
        case AmountUnit:
            displayUnit = value.toInt();
            settings.setValue("nDisplayUnit", displayUnit);
            emit displayUnitChanged(displayUnit);
            break;
        case ShowAddresses:
            fShowAddresses = value.toBool();
            settings.setValue("bDisplayAddresses", fShowAddresses);
            break;
        case DetachDbFiles:
            dbEnv.fDetachDatabases = value.toBool();
            settings.setValue("detachDB", value.toBool());
            break;
        case UiLanguage:
            // Takes effect through loadSettings, which passes the stored language on as "-lang"
            // when that option is still open.
            settings.setValue("language", value);
            break;
        case CoinControl:
            fCoinControlFeatures = value.toBool();
            settings.setValue("fCoinControlFeatures", fCoinControlFeatures);
            emit coinControlFeaturesChanged(fCoinControlFeatures);
            break;
        // An unknown row stores nothing, yet counts as success.
        default:
            break;
        }
    }
    emit dataChanged(index, index);
    return fSuccess;
}

qint64 OptionsModel::feeSetting() const
{
    const int64_t nFee = nTransactionFee;
    return nFee;
}

qint64 OptionsModel::reserveSetting() const
{
    const int64_t nReserve = nReserveBalance;
    return nReserve;
}

int OptionsModel::chosenUnit() const
{
    return displayUnit;
}

bool OptionsModel::showAddresses() const
{
    return fShowAddresses;
}

bool OptionsModel::hidesToTray() const
{
    return fMinimizeToTray;
}

bool OptionsModel::closeMinimizes() const
{
    return fMinimizeOnClose;
}

bool OptionsModel::coinControlEnabled() const
{
    return fCoinControlFeatures;
}

bool OptionsModel::pushProxyToCore()
{
    QSettings settings;
    const CService addrProxy(settings.value("addrProxy", "127.0.0.1:9050").toString().toStdString());
    const int nSocksVersion = settings.value("nSocksVersion", 5).toInt();
    if (!settings.value("fUseProxy", false).toBool())
        return false;
    // With version 0 the address is not tested and is handed on as it is; other versions need a
    // valid one, and the refusal comes before the core is touched.
    if (nSocksVersion != 0 && !addrProxy.IsValid())
        return false;
    SetProxyForAllNetworks(addrProxy, nSocksVersion);
    return true;
}

bool OptionsModel::importWalletSettings()
{
    QSettings settings;
    if (settings.contains("bImportFinished"))
        return false;
    // Marked before anything is moved, so an import that breaks off midway is not started again at
    // the next run.
    settings.setValue("bImportFinished", true);

    CWalletDB walletdb(walletFileName, "r+");
    // A record that was read is moved; an erase that fails leaves a stale
    // record behind that nothing reads again.
    for (const char* pszKey : {"nDisplayUnit", "nTransactionFee", "nReserveBalance"}) {
        int32_t nValue;
        if (walletdb.ReadSetting(pszKey, nValue)) {
            // Replaces a value the store may already hold: the wallet file's record wins.
            settings.setValue(pszKey, nValue);
            (void)walletdb.EraseSetting(pszKey);
        }
    }
    for (const char* pszKey : {"bDisplayAddresses", "fMinimizeToTray", "fMinimizeOnClose", "fUseProxy", "fUseUPnP"}) {
        // Read in a loop of their own because these settings are bools, not 32-bit integers.
        bool fValue;
        if (walletdb.ReadSetting(pszKey, fValue)) {
            settings.setValue(pszKey, fValue);
            (void)walletdb.EraseSetting(pszKey);
        }
    }
    // Old versions stored the proxy as a relayed address, older ones as a
    // plain service.
    CPeerAddress addrProxy;
    CService serviceProxy;
    // The relayed form is tried first; the plain form is read only if that fails. Either way just
    // the service, address and port, goes on to the store as text.
    bool fFound = walletdb.ReadSetting("addrProxy", addrProxy);
    if (fFound)
        serviceProxy = addrProxy;
    else
        fFound = walletdb.ReadSetting("addrProxy", serviceProxy);
    if (fFound) {
        settings.setValue("addrProxy", QString::fromStdString(serviceProxy.ToIpPortString()));
        (void)walletdb.EraseSetting("addrProxy");
    }

    (void)pushProxyToCore();
    // Must follow the moves: it brings the imported values into the fields and the core, which
    // construction had filled from the store as it was before.
    loadSettings();
    return true;
}
