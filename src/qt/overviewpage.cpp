#include "qt/overviewpage.h"

#include "qt/norvaneunits.h"
#include "qt/optionsmodel.h"
#include "qt/transactionfilterproxy.h"
#include "qt/transactiontablemodel.h"
#include "qt/txviewdelegate.h"
#include "qt/walletmodel.h"

#include "qt/forms/ui_overviewpage.h"

namespace {

const int DECORATION_SIZE = 64;
const int NUM_ITEMS = 3;

}  // namespace

OverviewPage::OverviewPage(QWidget* parent)
    : QWidget(parent),
      ui(new Ui::OverviewPageForm),
      model(nullptr),
      currentBalance(-1),
      currentStake(0),
      currentUnconfirmedBalance(-1),
      currentImmatureBalance(-1),
      txdelegate(new TxViewDelegate(this)),
      filter(nullptr)
{
    ui->setupUi(this);

    ui->listTransactions->setItemDelegate(txdelegate);
    ui->listTransactions->setIconSize(QSize(DECORATION_SIZE, DECORATION_SIZE));
    ui->listTransactions->setMinimumHeight(NUM_ITEMS * (DECORATION_SIZE + 2));
    ui->listTransactions->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(ui->listTransactions, &QListView::clicked, this, &OverviewPage::handleTransactionClicked);

    ui->labelWalletStatus->setText("(" + tr("out of sync") + ")");
    ui->labelTransactionsStatus->setText("(" + tr("out of sync") + ")");
    toggleStaleNotice(true);
}

OverviewPage::~OverviewPage()
{
    delete filter;
    delete ui;
}

void OverviewPage::attachModel(WalletModel* modelIn)
{
    model = modelIn;
    if (model && model->optionsRef()) {
        filter = new TransactionFilterProxy();
        filter->setSourceModel(model->historyModel());
        filter->capRows(NUM_ITEMS);
        filter->setDynamicSortFilter(true);
        filter->setSortRole(Qt::EditRole);
        filter->showInactiveRows(false);
        filter->sort(TransactionTableModel::StatusColumn, Qt::DescendingOrder);

        ui->listTransactions->setModel(filter);
        ui->listTransactions->setModelColumn(TransactionTableModel::AddressColumn);

        setBalance(model->spendableBalance(), model->stakeBalance(), model->pendingBalance(),
                   model->maturingBalance());
        connect(model, &WalletModel::balanceChanged, this, &OverviewPage::setBalance);
        connect(model->optionsRef(), &OptionsModel::displayUnitChanged, this, &OverviewPage::updateDisplayUnit);
    }
    updateDisplayUnit();
}

void OverviewPage::setBalance(qint64 balance, qint64 stake, qint64 unconfirmedBalance, qint64 immatureBalance)
{
    const int unit = model && model->optionsRef() ? model->optionsRef()->chosenUnit() : 0;
    currentBalance = balance;
    currentStake = stake;
    currentUnconfirmedBalance = unconfirmedBalance;
    currentImmatureBalance = immatureBalance;
    ui->labelBalance->setText(NorvaneUnits::formatAmountLabelled(unit, balance));
    ui->labelStake->setText(NorvaneUnits::formatAmountLabelled(unit, stake));
    ui->labelUnconfirmed->setText(NorvaneUnits::formatAmountLabelled(unit, unconfirmedBalance));
    ui->labelImmature->setText(NorvaneUnits::formatAmountLabelled(unit, immatureBalance));
    ui->labelTotal->setText(
        NorvaneUnits::formatAmountLabelled(unit, balance + stake + unconfirmedBalance + immatureBalance));

    const bool showImmature = immatureBalance != 0;
    ui->labelImmature->setVisible(showImmature);
    ui->labelImmatureText->setVisible(showImmature);
}

void OverviewPage::updateDisplayUnit()
{
    if (!model || !model->optionsRef())
        return;
    if (currentBalance != -1)
        setBalance(currentBalance, model->stakeBalance(), currentUnconfirmedBalance, currentImmatureBalance);
    txdelegate->unit = model->optionsRef()->chosenUnit();
    ui->listTransactions->update();
}

void OverviewPage::handleTransactionClicked(const QModelIndex& index)
{
    if (filter)
        emit transactionClicked(filter->mapToSource(index));
}

void OverviewPage::toggleStaleNotice(bool show)
{
    ui->labelWalletStatus->setVisible(show);
    ui->labelTransactionsStatus->setVisible(show);
}
