// OptionsDialog: the modal dialog that edits the settings of OptionsModel.
// Every editable widget is bound to one option row through a
// MonitoredDataMapper with manual submission: nothing reaches the model
// before OK or Apply, which write every bound widget's value in binding
// order (so the proxy switch before the proxy's address, port and version).
//
// The only checked input is the proxy address, a literal IP address with an
// optional port, checked when its field loses the focus: while it is bad,
// OK and Apply are disabled and the status line says so. Changing the proxy
// switch or the language warns once per dialog that the change needs a
// restart.
#ifndef QUORVELLA_QT_OPTIONSDIALOG_H
#define QUORVELLA_QT_OPTIONSDIALOG_H

#include <QDialog>

class MonitoredDataMapper;
class OptionsModel;
class QValidatedLineEdit;

namespace Ui {
class OptionsDialogForm;
}

class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* parent = nullptr);
    ~OptionsDialog() override;

    // Not owned. Binds the widgets and loads them from the model; Apply
    // starts disabled. Null leaves the widgets unbound.
    void attachModel(OptionsModel* model);

protected:
    // The proxy address check when its field loses the focus.
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void proxyIpValid(QValidatedLineEdit* object, bool valid);

private slots:
    void enableApplyButton();
    void disableApplyButton();
    // Only while the proxy address is valid.
    void enableSaveButtons();
    void disableSaveButtons();
    void setSaveButtonState(bool state);
    void on_okButton_clicked();
    void on_cancelButton_clicked();
    void on_applyButton_clicked();
    void showRestartWarning_Proxy();
    void showRestartWarning_Lang();
    // The fee field follows the model's display unit.
    void updateDisplayUnit();
    void handleProxyIpValid(QValidatedLineEdit* object, bool valid);

private:
    Ui::OptionsDialogForm* ui;
    OptionsModel* model;
    MonitoredDataMapper* mapper;
    bool fProxyWarningShown;
    bool fLanguageWarningShown;
    bool fProxyAddressValid;

    void bindWidgets();
    void showRestartWarning();
};

#endif  // QUORVELLA_QT_OPTIONSDIALOG_H
