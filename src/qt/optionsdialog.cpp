#include "qt/optionsdialog.h"

#include "qt/corebridge.h"
#include "qt/monitoreddatamapper.h"
#include "qt/norvaneunits.h"
#include "qt/optionsmodel.h"
#include "qt/qvalidatedlineedit.h"

#include <ui_optionsdialog.h>

#include <QDir>
#include <QEvent>
#include <QIntValidator>
#include <QLocale>
#include <QMessageBox>

namespace {

// The proxy port: digits of 1 to 65535. A plain QIntValidator lets a
// number above its top be typed as intermediate input, which the options
// model would cut to 16 bits; here it cannot be typed.
class PortValidator : public QIntValidator
{
public:
    explicit PortValidator(QObject* parent) : QIntValidator(1, 65535, parent) {}

    State validate(QString& input, int& pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        bool fNumber = false;
        const int value = input.toInt(&fNumber);
        if (state == Intermediate && fNumber && value > top())
            return Invalid;
        return state;
    }
};

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent),
      ui(new Ui::OptionsDialogForm),
      model(nullptr),
      mapper(nullptr),
      fProxyWarningShown(false),
      fLanguageWarningShown(false),
      fProxyAddressValid(true)
{
    ui->setupUi(this);

    ui->proxyIp->setEnabled(false);
    ui->proxyPort->setEnabled(false);
    ui->proxyPort->setValidator(new PortValidator(this));
    ui->socksVersion->setEnabled(false);
    ui->socksVersion->addItem("5", 5);
    ui->socksVersion->addItem("4", 4);
    ui->socksVersion->setCurrentIndex(0);

    connect(ui->connectSocks, &QCheckBox::toggled, ui->proxyIp, &QWidget::setEnabled);
    connect(ui->connectSocks, &QCheckBox::toggled, ui->proxyPort, &QWidget::setEnabled);
    connect(ui->connectSocks, &QCheckBox::toggled, ui->socksVersion, &QWidget::setEnabled);
    connect(ui->connectSocks, &QCheckBox::clicked, this, &OptionsDialog::showRestartWarning_Proxy);

    ui->proxyIp->installEventFilter(this);

    // The embedded catalogues, each named by its locale code.
    ui->lang->addItem("(" + tr("default") + ")", QString());
    const QStringList codes =
        QDir(":translations").entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& code : codes) {
        const QLocale locale(code);
        if (code.contains('_'))
            ui->lang->addItem(locale.nativeLanguageName() + " - " + locale.nativeCountryName() + " (" + code + ")",
                              code);
        else
            ui->lang->addItem(locale.nativeLanguageName() + " (" + code + ")", code);
    }

    ui->unit->setModel(new NorvaneUnits(this));

    mapper = new MonitoredDataMapper(this);
    mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mapper->setOrientation(Qt::Vertical);

    connect(mapper, &MonitoredDataMapper::viewModified, this, &OptionsDialog::enableApplyButton);
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, this, &OptionsDialog::disableApplyButton);
    connect(this, &OptionsDialog::proxyIpValid, this, &OptionsDialog::handleProxyIpValid);
}

OptionsDialog::~OptionsDialog()
{
    delete ui;
}

void OptionsDialog::attachModel(OptionsModel* modelIn)
{
    model = modelIn;
    if (model) {
        connect(model, &OptionsModel::displayUnitChanged, this, &OptionsDialog::updateDisplayUnit);
        mapper->setModel(model);
        bindWidgets();
        mapper->toFirst();
    }
    updateDisplayUnit();
    // After the first load, so that filling the widgets warns of nothing.
    connect(ui->lang, &QValueComboBox::valueChanged, this, &OptionsDialog::showRestartWarning_Lang);
    // Loading the widgets reported them modified.
    ui->applyButton->setEnabled(false);
}

void OptionsDialog::bindWidgets()
{
    mapper->mapWidget(ui->transactionFee, OptionsModel::TxFee);
    mapper->mapWidget(ui->reserveBalance, OptionsModel::KeepReserve);
    mapper->mapWidget(ui->norvaneAtStartup, OptionsModel::AutoStart);
    mapper->mapWidget(ui->detachDatabases, OptionsModel::DetachDbFiles);
    mapper->mapWidget(ui->mapPortUpnp, OptionsModel::UseUpnp);
    mapper->mapWidget(ui->connectSocks, OptionsModel::UseProxy);
    mapper->mapWidget(ui->proxyIp, OptionsModel::ProxyHost);
    mapper->mapWidget(ui->proxyPort, OptionsModel::ProxyPortNumber);
    mapper->mapWidget(ui->socksVersion, OptionsModel::SocksVersion);
    mapper->mapWidget(ui->minimizeToTray, OptionsModel::TrayOnMinimize);
    mapper->mapWidget(ui->minimizeOnClose, OptionsModel::HideOnClose);
    mapper->mapWidget(ui->lang, OptionsModel::UiLanguage);
    mapper->mapWidget(ui->unit, OptionsModel::AmountUnit);
    mapper->mapWidget(ui->displayAddresses, OptionsModel::ShowAddresses);
    mapper->mapWidget(ui->coinControlFeatures, OptionsModel::CoinControl);
}

void OptionsDialog::enableApplyButton()
{
    ui->applyButton->setEnabled(true);
}

void OptionsDialog::disableApplyButton()
{
    ui->applyButton->setEnabled(false);
}

void OptionsDialog::enableSaveButtons()
{
    if (fProxyAddressValid)
        setSaveButtonState(true);
}

void OptionsDialog::disableSaveButtons()
{
    setSaveButtonState(false);
}

void OptionsDialog::setSaveButtonState(bool state)
{
    ui->applyButton->setEnabled(state);
    ui->okButton->setEnabled(state);
}

void OptionsDialog::on_okButton_clicked()
{
    mapper->submit();
    accept();
}

void OptionsDialog::on_cancelButton_clicked()
{
    reject();
}

void OptionsDialog::on_applyButton_clicked()
{
    mapper->submit();
    ui->applyButton->setEnabled(false);
}

void OptionsDialog::showRestartWarning()
{
    QMessageBox::warning(this, tr("Warning"), tr("This setting will take effect after restarting Quorvella."),
                         QMessageBox::Ok);
}

void OptionsDialog::showRestartWarning_Proxy()
{
    if (!fProxyWarningShown) {
        showRestartWarning();
        fProxyWarningShown = true;
    }
}

void OptionsDialog::showRestartWarning_Lang()
{
    if (!fLanguageWarningShown) {
        showRestartWarning();
        fLanguageWarningShown = true;
    }
}

void OptionsDialog::updateDisplayUnit()
{
    if (model)
        ui->transactionFee->selectUnit(model->chosenUnit());
}

void OptionsDialog::handleProxyIpValid(QValidatedLineEdit* object, bool valid)
{
    fProxyAddressValid = valid;
    if (valid) {
        setSaveButtonState(true);
        ui->statusLabel->clear();
    } else {
        setSaveButtonState(false);
        object->setValid(false);
        ui->statusLabel->setStyleSheet("QLabel { color: red; }");
        ui->statusLabel->setText(tr("The supplied proxy address is invalid."));
    }
}

bool OptionsDialog::eventFilter(QObject* object, QEvent* event)
{
    if (object == ui->proxyIp && event->type() == QEvent::FocusOut)
        emit proxyIpValid(ui->proxyIp, IsNumericServiceText(ui->proxyIp->text()));
    return QDialog::eventFilter(object, event);
}
