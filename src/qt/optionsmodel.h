// OptionsModel: the GUI's own settings and the node settings the options
// dialog may change, kept in the desktop settings store (QSettings under the
// organisation and application names the GUI entry sets).
//
// It is a list model of one row per option (OptionRow) so that the dialog's
// data mapper binds each widget to a row; only Qt::EditRole carries values.
// Construction loads the store: the GUI's fields, the transaction fee and
// the reserve balance written into the core, and the stored node options
// filled in where neither the command line nor the configuration file gave
// them. Writes go to the store and, for the node settings, straight into the
// core. importWalletSettings moves the settings that old versions kept in
// the wallet file into the store, once.
#ifndef QUORVELLA_QT_OPTIONSMODEL_H
#define QUORVELLA_QT_OPTIONSMODEL_H

#include <QAbstractListModel>
#include <QString>
#include <QVariant>

class OptionsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit OptionsModel(QObject* parent = nullptr);

    // The row numbers the options dialog binds its widgets to. The settings
    // key of each is named beside it.
    enum OptionRow {
        AutoStart,        // bool; the start-at-log-in link, no key
        TrayOnMinimize,   // bool; "fMinimizeToTray"
        UseUpnp,          // bool; "fUseUPnP"
        HideOnClose,      // bool; "fMinimizeOnClose"
        UseProxy,         // bool; "fUseProxy"
        ProxyHost,        // text; "addrProxy" (ip:port)
        ProxyPortNumber,  // int; "addrProxy" (ip:port)
        SocksVersion,     // int; "nSocksVersion"
        TxFee,            // qint64 base units; "nTransactionFee"
        KeepReserve,      // qint64 base units; "nReserveBalance"
        AmountUnit,       // int display unit; "nDisplayUnit"
        ShowAddresses,    // bool; "bDisplayAddresses"
        DetachDbFiles,    // bool; "detachDB"
        UiLanguage,       // text; "language"
        CoinControl,      // bool; "fCoinControlFeatures"
        OptionRowCount,
    };

    // OptionRowCount, whatever the parent.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The row's value for Qt::EditRole; an invalid value for any other role
    // and any other row.
    QVariant data(const QModelIndex& index, int role = Qt::EditRole) const override;
    // Writes the row for Qt::EditRole, then emits dataChanged for the index
    // whatever the role. False only when the row's own write failed (the
    // start-up link, or a proxy row the core did not take).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    qint64 feeSetting() const;      // nTransactionFee
    qint64 reserveSetting() const;  // nReserveBalance
    int chosenUnit() const;
    bool showAddresses() const;
    bool hidesToTray() const;
    bool closeMinimizes() const;
    bool coinControlEnabled() const;

    // Moves the old ("setting", name) records of the wallet file into the
    // store, applies the proxy and loads again. True when it ran; false,
    // touching nothing, once it has run before ("bImportFinished").
    bool importWalletSettings();

    // Applies the stored proxy to the core's IPv4, IPv6 and host-name
    // proxies. False, changing nothing, while "fUseProxy" is off and for a
    // proxy address that is not valid.
    bool pushProxyToCore();

signals:
    void displayUnitChanged(int unit);
    void transactionFeeChanged(qint64 fee);
    void reserveBalanceChanged(qint64 reserve);
    void coinControlFeaturesChanged(bool enabled);

private:
    void loadSettings();

    int displayUnit = 0;
    bool fShowAddresses = false;
    bool fMinimizeToTray = false;
    bool fMinimizeOnClose = false;
    bool fCoinControlFeatures = false;
    QString language;
};

#endif  // QUORVELLA_QT_OPTIONSMODEL_H
