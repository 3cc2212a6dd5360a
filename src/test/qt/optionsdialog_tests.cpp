// The options dialog on an options model with its own settings store: what
// it loads, writes on Apply and OK and keeps back on Cancel, the restart
// warnings once per dialog, the proxy address check, the language list from
// the embedded catalogues and the fee field following the display unit.
#include "qt/optionsdialog.h"

#include "common/options.h"
#include "net/netaddress.h"
#include "net/netthreads.h"
#include "net/proxy.h"
#include "qt/guiutil.h"
#include "qt/norvaneamountfield.h"
#include "qt/optionsmodel.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/qvaluecombobox.h"
#include "test/qt/modalanswer.h"
#include "wallet/db.h"
#include "wallet/payment.h"
#include "wallet/wallet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares the resource's init
// function where it is used; inside a namespace that would name a different function and fail to
// link. The language test needs the result, as it lists ":/translations".
static void RegisterTranslationResources()
{
    Q_INIT_RESOURCE(translations);
}

namespace {

const QString RESTART_WARNING = "This setting will take effect after restarting Quorvella.";

// Options live in more places than the model: in QSettings, in mapOptions, in the proxy table and
// in plain globals. The fixture therefore isolates the store and puts the globals back, so that no
// test sees the fee, reserve or flags another one applied.
class OptionsDialogTest : public ::testing::Test
{
protected:
    // Copied while the fixture is constructed, which is before SetUp() writes "-upnp". Taken any
    // later, the copy would carry the test's own value into the restore.
    const std::map<std::string, std::string> mapOptionsSaved = mapOptions;
    const int64_t nFeeSaved = nTransactionFee;
    const int64_t nReserveSaved = nReserveBalance;
    const bool fDetachSaved = dbEnv.fDetachDatabases;
    const bool fUpnpSaved = upnpEnabled;

    void SetUp() override
    {
        RegisterTranslationResources();
        // These two names choose the store that a default-constructed QSettings opens. They must
        // be set before clear(), or it would empty the store of whatever names were in force.
        QCoreApplication::setOrganizationName("Quorvella");
        QCoreApplication::setApplicationName("Quorvella-qt-tests");
        QSettings().clear();
        // The port mapping stays off, so that no byte leaves the machine.
        mapOptions["-upnp"] = "0";
        // The autostart link is a file of its own, so clearing the settings does not remove one
        // left by an earlier run.
        QFile::remove(GUIUtil::autostartLinkPath());
    }
    void TearDown() override
    {
        QSettings().clear();
        // The proxies have no saved copy; they are reset to an empty service and version 0 instead
        // of an earlier value.
        EXPECT_TRUE(SetNetworkProxy(NET_IPV4, CService(), 0));
        EXPECT_TRUE(SetNetworkProxy(NET_IPV6, CService(), 0));
        EXPECT_TRUE(SetHostNameProxy(CService(), 0));
        mapOptions = mapOptionsSaved;
        nTransactionFee = nFeeSaved;
        nReserveBalance = nReserveSaved;
        dbEnv.fDetachDatabases = fDetachSaved;
        upnpEnabled = fUpnpSaved;
    }

    // Looks a widget up by object name and type together, so one of another type under that name
    // counts as missing. A miss records a failure with the name but does not stop the test; the
    // caller then gets null.
    template <typename T>
    static T* Child(QDialog& dialog, const char* pszName)
    {
        T* child = dialog.findChild<T*>(pszName);
        EXPECT_NE(child, nullptr) << pszName;
        return child;
    }
    static QPushButton* Button(QDialog& dialog, const char* pszName) { return Child<QPushButton>(dialog, pszName); }
    static QCheckBox* Box(QDialog& dialog, const char* pszName) { return Child<QCheckBox>(dialog, pszName); }
    static QVariant Row(OptionsModel& model, int nRow) { return model.data(model.index(nRow, 0), Qt::EditRole); }
    // The unit an amount field shows its amount in.
    static QVariant FieldUnit(QDialog& dialog, const char* pszName)
    {
        // The unit selector is found by its type alone, as the QValueComboBox beneath the amount
        // field.
        return Child<NorvaneAmountField>(dialog, pszName)->findChild<QValueComboBox*>()->currentValue();
    }
    // Sends the focus event straight to the field, so the check on leaving it does not depend on
    // the window really having the focus. sendEvent() returns after delivery, and the outcome can
    // be read at once.
    static void LeaveProxyField(QDialog& dialog)
    {
        QFocusEvent focusOut(QEvent::FocusOut);
        QCoreApplication::sendEvent(Child<QValidatedLineEdit>(dialog, "proxyIp"), &focusOut);
    }
};

}  // namespace

TEST_F(OptionsDialogTest, ShowsTheStoredValuesAndWritesOnApplyAndOk)
{
    {
        QSettings settings;
        settings.setValue("fMinimizeToTray", true);
        settings.setValue("nTransactionFee", qint64(2500000));
        settings.setValue("nReserveBalance", qint64(300000000));
        settings.setValue("language", "de");
        settings.setValue("nDisplayUnit", 1);
    }
    // Built only after the store is filled, so that it starts from these values. The stored fee
    // also arrives in nTransactionFee, as the check before Apply shows.
    OptionsModel model;
    OptionsDialog dialog;
    // Has to exist before the model is attached, so that a warning raised during loading would
    // show up in its boxes.
    CModalAnswer answer;
    dialog.attachModel(&model);
    dialog.show();
    EXPECT_TRUE(answer.boxes.empty()) << "loading the stored language warns of nothing";
    EXPECT_FALSE(Button(dialog, "applyButton")->isEnabled());
    EXPECT_TRUE(Button(dialog, "okButton")->isEnabled());
    EXPECT_TRUE(Box(dialog, "minimizeToTray")->isChecked());
    EXPECT_FALSE(Box(dialog, "minimizeOnClose")->isChecked());
    EXPECT_FALSE(Box(dialog, "mapPortUpnp")->isChecked());
    // amount() counts in the smallest unit whatever the field displays: 2500000 is 25.00 in unit
    // 1, whose factor is 100000.
    EXPECT_EQ(Child<NorvaneAmountField>(dialog, "transactionFee")->amount(), 2500000);
    EXPECT_EQ(FieldUnit(dialog, "transactionFee"), 1) << "the fee in the display unit";
    EXPECT_EQ(Child<NorvaneAmountField>(dialog, "reserveBalance")->amount(), 300000000);
    EXPECT_EQ(Child<QValueComboBox>(dialog, "lang")->currentValue(), "de");
    EXPECT_EQ(Child<QValueComboBox>(dialog, "unit")->currentValue(), 1);
    // Nothing was stored for the proxy, so these three fields show the defaults.
    EXPECT_EQ(Child<QValidatedLineEdit>(dialog, "proxyIp")->text(), "127.0.0.1");
    EXPECT_EQ(Child<QLineEdit>(dialog, "proxyPort")->text(), "9050");
    EXPECT_EQ(Child<QValueComboBox>(dialog, "socksVersion")->currentValue(), 5);

    // A change enables Apply; nothing reaches the model before it.
    QTest::mouseClick(Box(dialog, "minimizeOnClose"), Qt::LeftButton);
    Child<NorvaneAmountField>(dialog, "transactionFee")->setAmount(7000000);
    EXPECT_TRUE(Button(dialog, "applyButton")->isEnabled());
    EXPECT_FALSE(model.closeMinimizes());
    EXPECT_EQ(nTransactionFee, 2500000);

    Button(dialog, "applyButton")->click();
    EXPECT_FALSE(Button(dialog, "applyButton")->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(model.closeMinimizes());
    // Apply must reach both places: the global that holds the fee now and the store that keeps it
    // for later.
    EXPECT_EQ(nTransactionFee, 7000000);
    EXPECT_EQ(QSettings().value("nTransactionFee").toLongLong(), 7000000);

    Box(dialog, "displayAddresses")->setChecked(true);
    Box(dialog, "coinControlFeatures")->setChecked(true);
    Box(dialog, "detachDatabases")->setChecked(!dbEnv.fDetachDatabases);
    // Must be worked out before OK is clicked. The click flips the global, and the same expression
    // afterwards would give the old value.
    const bool fDetach = !dbEnv.fDetachDatabases;
    Button(dialog, "okButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(model.showAddresses());
    EXPECT_TRUE(model.coinControlEnabled());
    EXPECT_EQ(dbEnv.fDetachDatabases, fDetach);
    // Neither value was touched in the dialog, so two rounds of writing must hand them back as
    // they were loaded.
    EXPECT_EQ(Row(model, OptionsModel::UiLanguage), "de");
    EXPECT_EQ(Row(model, OptionsModel::KeepReserve), qint64(300000000));

    // The store holds it for the next start.
    OptionsModel reloaded;
    EXPECT_TRUE(reloaded.closeMinimizes());
    EXPECT_TRUE(reloaded.showAddresses());
    EXPECT_TRUE(reloaded.coinControlEnabled());
    EXPECT_EQ(reloaded.chosenUnit(), 1);
}

TEST_F(OptionsDialogTest, CancelWritesNothing)
{
    OptionsModel model;
    OptionsDialog dialog;
    dialog.attachModel(&model);
    dialog.show();
    Box(dialog, "minimizeToTray")->setChecked(true);
    Child<NorvaneAmountField>(dialog, "reserveBalance")->setAmount(123);
    Child<QValueComboBox>(dialog, "unit")->selectValue(2);
    Button(dialog, "cancelButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(model.hidesToTray());
    EXPECT_EQ(nReserveBalance, 0);
    EXPECT_EQ(model.chosenUnit(), 0);
    // Asks for the key itself, not its value: a stored false would read just like the default but
    // would still be a write.
    EXPECT_FALSE(QSettings().contains("fMinimizeToTray"));
}

TEST_F(OptionsDialogTest, RestartWarningsOncePerDialog)
{
    OptionsModel model;
    // The second round uses a new dialog on the same model and expects the warning again, so the
    // memory of having warned must belong to the dialog. Nothing is applied, so the box starts
    // unticked both times.
    for (int nDialog = 0; nDialog < 2; nDialog++) {
        OptionsDialog dialog;
        dialog.attachModel(&model);
        dialog.show();
        CModalAnswer answer;
        QCheckBox* socks = Box(dialog, "connectSocks");
        QTest::mouseClick(socks, Qt::LeftButton);
        // Stops the test when no box came up, since boxes[0] is read next.
        ASSERT_EQ(answer.boxes.size(), 1u);
        EXPECT_EQ(answer.boxes[0].title, "Warning");
        EXPECT_EQ(answer.boxes[0].text, RESTART_WARNING);
        EXPECT_TRUE(Child<QValidatedLineEdit>(dialog, "proxyIp")->isEnabled());
        EXPECT_TRUE(Child<QLineEdit>(dialog, "proxyPort")->isEnabled());
        EXPECT_TRUE(Child<QValueComboBox>(dialog, "socksVersion")->isEnabled());
        QTest::mouseClick(socks, Qt::LeftButton);
        EXPECT_EQ(answer.boxes.size(), 1u) << "the second click warns no more";
        EXPECT_FALSE(Child<QValidatedLineEdit>(dialog, "proxyIp")->isEnabled());
        EXPECT_FALSE(Child<QLineEdit>(dialog, "proxyPort")->isEnabled());
        EXPECT_FALSE(Child<QValueComboBox>(dialog, "socksVersion")->isEnabled());

        // The language warns on its own, also once.
        QValueComboBox* lang = Child<QValueComboBox>(dialog, "lang");
        // Two different rows are chosen because a combo box reports a change only when the index
        // really changes; setting the same row twice would not put the "once" to the test.
        lang->setCurrentIndex(3);
        lang->setCurrentIndex(4);
        ASSERT_EQ(answer.boxes.size(), 2u);
        EXPECT_EQ(answer.boxes[1].text, RESTART_WARNING);
        // Other settings warn of nothing.
        Box(dialog, "minimizeToTray")->setChecked(true);
        // The selector is disabled by now, which blocks the user but not a change made from code.
        Child<QValueComboBox>(dialog, "socksVersion")->selectValue(4);
        EXPECT_EQ(answer.boxes.size(), 2u);
    }
}

TEST_F(OptionsDialogTest, ProxyAddressMustBeALiteralIp)
{
    OptionsModel model;
    OptionsDialog dialog;
    dialog.attachModel(&model);
    dialog.show();
    // No CModalAnswer stands ready here, so ticking the box must open no warning. Unlike a mouse
    // click, setChecked() emits toggled() but not clicked().
    Box(dialog, "connectSocks")->setChecked(true);
    QValidatedLineEdit* proxyIp = Child<QValidatedLineEdit>(dialog, "proxyIp");
    QLabel* status = Child<QLabel>(dialog, "statusLabel");
    // Host names are refused even when they could be resolved, and 300 is too large for an address
    // byte. A port may follow, with brackets around an IPv6 address. Valid entries come after
    // invalid ones, so the cases also check that the message goes away and the buttons come back.
    const struct {
        const char* pszAddress;
        bool fValid;
    } cases[] = {
        {"", false},
        {"127.0.0.1", true},
        {"localhost", false},
        {"10.1.2.3:1080", true},
        {"proxy.example.org", false},
        {"300.1.1.1", false},
        {"::1", true},
        {"[2001:db8::1]:9050", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszAddress);
        proxyIp->setText(c.pszAddress);
        LeaveProxyField(dialog);
        EXPECT_EQ(Button(dialog, "okButton")->isEnabled(), c.fValid);
        EXPECT_EQ(Button(dialog, "applyButton")->isEnabled(), c.fValid);
        if (c.fValid) {
            EXPECT_TRUE(status->text().isEmpty());
        } else {
            EXPECT_EQ(status->text(), "The supplied proxy address is invalid.");
            EXPECT_EQ(status->styleSheet(), "QLabel { color: red; }");
            EXPECT_EQ(proxyIp->styleSheet(), "background:#FF8080");
        }
    }

    // The port takes digits up to 65535 only.
    QLineEdit* port = Child<QLineEdit>(dialog, "proxyPort");
    // The limit acts on each keystroke, so the text is typed instead of set: 7000 is accepted, the
    // fifth digit would make 70000 and is dropped. The letter in "90x5" is skipped and typing goes
    // on.
    const struct {
        const char* pszTyped;
        const char* pszShown;
    } ports[] = {{"65535", "65535"}, {"70000", "7000"}, {"90x5", "905"}};
    for (const auto& p : ports) {
        port->clear();
        QTest::keyClicks(port, p.pszTyped);
        EXPECT_EQ(port->text(), p.pszShown) << p.pszTyped;
    }
}

TEST_F(OptionsDialogTest, LanguagesAreTheEmbeddedCatalogues)
{
    // No model is attached, so the list must already be filled by the constructor.
    OptionsDialog dialog;
    QValueComboBox* lang = Child<QValueComboBox>(dialog, "lang");
    // The sort flags must match the order of the dialog's list, as rows are compared one by one.
    // Adding or removing a catalogue means changing the count of 39 below.
    const QStringList codes = QDir(":/translations").entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    ASSERT_EQ(codes.size(), 39);
    ASSERT_EQ(lang->count(), 1 + codes.size());
    EXPECT_EQ(lang->itemText(0), "(default)");
    EXPECT_EQ(lang->itemData(0), QString());
    for (int i = 0; i < codes.size(); i++) {
        // Shifted by one because row 0 is the default entry, which carries an empty code.
        EXPECT_EQ(lang->itemData(i + 1), codes[i]);
        EXPECT_TRUE(lang->itemText(i + 1).endsWith(" (" + codes[i] + ")")) << lang->itemText(i + 1).toStdString();
    }
    EXPECT_EQ(lang->findData("de"), lang->findText("Deutsch (de)"));
    EXPECT_EQ(lang->findData("pt_BR"), lang->findText(QString::fromUtf8("português - Brasil (pt_BR)")));
}

TEST_F(OptionsDialogTest, TheFeeFieldFollowsTheAppliedUnit)
{
    OptionsModel model;
    OptionsDialog dialog;
    dialog.attachModel(&model);
    dialog.show();
    EXPECT_EQ(FieldUnit(dialog, "transactionFee"), 0);
    Child<QValueComboBox>(dialog, "unit")->selectValue(2);
    EXPECT_EQ(FieldUnit(dialog, "transactionFee"), 0) << "not before Apply";
    Button(dialog, "applyButton")->click();
    EXPECT_EQ(model.chosenUnit(), 2);
    EXPECT_EQ(FieldUnit(dialog, "transactionFee"), 2);
    // The reserve field keeps its unit: only the fee field follows the setting.
    EXPECT_EQ(FieldUnit(dialog, "reserveBalance"), 0);
}

TEST_F(OptionsDialogTest, WithoutAModelNothingIsWritten)
{
    // Never handed to the dialog; it is here to show that its values stay as they were.
    OptionsModel model;
    OptionsDialog dialog;
    dialog.attachModel(nullptr);
    Box(dialog, "minimizeToTray")->setChecked(true);
    // click() does nothing on a disabled button, so the test holds whether or not the buttons are
    // enabled without a model.
    Button(dialog, "applyButton")->click();
    Button(dialog, "okButton")->click();
    EXPECT_FALSE(model.hidesToTray());
    EXPECT_FALSE(QSettings().contains("fMinimizeToTray"));
}
