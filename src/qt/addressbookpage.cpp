/*
 * Stores the address table and options models for the dialog; each attach call replaces the
 * pointer set before.
 */
#include "qt/addressbookpage.h"

AddressBookPage::AddressBookPage(int, int, QWidget* parent) : QDialog(parent) {}

void AddressBookPage::attachModel(AddressTableModel* tableModel)
{
    model = tableModel;
}

void AddressBookPage::attachOptionsModel(OptionsModel* options)
{
    optionsModel = options;
}

void AddressBookPage::exportClicked() {}
