/*
 * Keeps the wallet model pointer for the page, replacing the previous one.
 */
#include "qt/overviewpage.h"

OverviewPage::OverviewPage(QWidget* parent) : QWidget(parent) {}

void OverviewPage::attachModel(WalletModel* walletModel)
{
    model = walletModel;
}

void OverviewPage::toggleStaleNotice(bool) {}
