// OptionsDialog: the settings of the options model. For now a blank
// dialog with the members the main window uses; the dialog itself comes
// later.
#ifndef QUORVELLA_QT_OPTIONSDIALOG_H
#define QUORVELLA_QT_OPTIONSDIALOG_H

#include <QDialog>

class OptionsModel;

class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* parent = nullptr);

    // Not owned; null accepted.
    void attachModel(OptionsModel* model);

private:
    OptionsModel* model = nullptr;
};

#endif  // QUORVELLA_QT_OPTIONSDIALOG_H
