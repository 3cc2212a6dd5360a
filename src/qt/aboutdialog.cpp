/*
 * Shows the form and puts the client model's version into its label.
 */
#include "qt/aboutdialog.h"

#include "qt/clientmodel.h"

#include "ui_aboutdialog.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui(new Ui::AboutDialogForm)
{
    ui->setupUi(this);
}

// Defaulted here, where the form's type is complete, as unique_ptr needs to delete it.
AboutDialog::~AboutDialog() = default;

void AboutDialog::attachClientModel(ClientModel* model)
{
    if (model)
        ui->versionLabel->setText(model->fullVersionText());
}

void AboutDialog::on_buttonBox_accepted()
{
    close();
}
