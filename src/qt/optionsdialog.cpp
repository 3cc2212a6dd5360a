/*
 * Keeps the options model pointer for the dialog, replacing the previous one.
 */
#include "qt/optionsdialog.h"

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent) {}

void OptionsDialog::attachModel(OptionsModel* optionsModel)
{
    model = optionsModel;
}
