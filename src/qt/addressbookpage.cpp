#include "qt/addressbookpage.h"

#include "qt/addresstablemodel.h"
#include "qt/csvmodelwriter.h"
#include "qt/editaddressdialog.h"
#include "qt/guiutil.h"
#include "qt/qrcodedialog.h"

#include "qt/forms/ui_addressbookpage.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSortFilterProxyModel>

AddressBookPage::AddressBookPage(int modeIn, int tabIn, QWidget* parent)
    : QDialog(parent),
      ui(new Ui::AddressBookPageForm),
      model(nullptr),
      optionsModel(nullptr),
      mode(modeIn),
      tab(tabIn),
      filterProxy(nullptr),
      contextMenu(nullptr),
      deleteAction(nullptr)
{
    ui->setupUi(this);

    if (mode == PickMode) {
        connect(ui->tableView, &QTableView::doubleClicked, this, &QDialog::accept);
        ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ui->tableView->setFocus();
    } else {
        ui->buttonBox->setVisible(false);
    }

    if (tab == SendingAddressesTab) {
        ui->labelExplanation->setVisible(false);
        ui->deleteButton->setVisible(true);
        ui->signMessage->setVisible(false);
    } else {
        ui->deleteButton->setVisible(false);
        ui->signMessage->setVisible(true);
    }

    QAction* copyLabelAction = new QAction(tr("Copy &Label"), this);
    QAction* copyAddressAction = new QAction(ui->copyToClipboard->text(), this);
    QAction* editAction = new QAction(tr("&Edit"), this);
    QAction* showQRCodeAction = new QAction(ui->showQRCode->text(), this);
    QAction* signMessageAction = new QAction(ui->signMessage->text(), this);
    QAction* verifyMessageAction = new QAction(ui->verifyMessage->text(), this);
    deleteAction = new QAction(ui->deleteButton->text(), this);

    contextMenu = new QMenu();
    contextMenu->addAction(copyAddressAction);
    contextMenu->addAction(copyLabelAction);
    contextMenu->addAction(editAction);
    if (tab == SendingAddressesTab)
        contextMenu->addAction(deleteAction);
    contextMenu->addSeparator();
    contextMenu->addAction(showQRCodeAction);
    if (tab == ReceivingAddressesTab)
        contextMenu->addAction(signMessageAction);
    else
        contextMenu->addAction(verifyMessageAction);

    connect(copyAddressAction, &QAction::triggered, this, &AddressBookPage::on_copyToClipboard_clicked);
    connect(copyLabelAction, &QAction::triggered, this, &AddressBookPage::onCopyLabelAction);
    connect(editAction, &QAction::triggered, this, &AddressBookPage::onEditAction);
    connect(deleteAction, &QAction::triggered, this, &AddressBookPage::on_deleteButton_clicked);
    connect(showQRCodeAction, &QAction::triggered, this, &AddressBookPage::on_showQRCode_clicked);
    connect(signMessageAction, &QAction::triggered, this, &AddressBookPage::on_signMessage_clicked);
    connect(verifyMessageAction, &QAction::triggered, this, &AddressBookPage::on_verifyMessage_clicked);
    connect(ui->tableView, &QWidget::customContextMenuRequested, this, &AddressBookPage::contextualMenu);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

AddressBookPage::~AddressBookPage()
{
    delete contextMenu;
    delete ui;
}

void AddressBookPage::attachModel(AddressTableModel* modelIn)
{
    model = modelIn;
    if (!model)
        return;

    filterProxy = new QSortFilterProxyModel(this);
    filterProxy->setSourceModel(model);
    filterProxy->setDynamicSortFilter(true);
    filterProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    filterProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    filterProxy->setFilterRole(AddressTableModel::EntryTypeRole);
    filterProxy->setFilterFixedString(tab == SendingAddressesTab ? AddressTableModel::SendingType
                                                                 : AddressTableModel::ReceivingType);

    ui->tableView->setModel(filterProxy);
    ui->tableView->sortByColumn(AddressTableModel::LabelColumn, Qt::AscendingOrder);
    ui->tableView->horizontalHeader()->resizeSection(AddressTableModel::AddressColumn, 320);
    ui->tableView->horizontalHeader()->setSectionResizeMode(AddressTableModel::LabelColumn, QHeaderView::Stretch);

    connect(ui->tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddressBookPage::selectionChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &AddressBookPage::selectNewAddress);
    selectionChanged();
}

void AddressBookPage::attachOptionsModel(OptionsModel* modelIn) { optionsModel = modelIn; }

QString AddressBookPage::lastSelectedAddress() const
{
    if (!ui->tableView->selectionModel())
        return QString();
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows(AddressTableModel::AddressColumn);
    if (rows.isEmpty())
        return QString();
    return rows.last().data().toString();
}

void AddressBookPage::done(int result)
{
    if (!ui->tableView->selectionModel() || !ui->tableView->model() || mode == ManageMode)
        return;
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows(AddressTableModel::AddressColumn);
    if (!rows.isEmpty())
        chosenAddress = rows.last().data().toString();
    QDialog::done(chosenAddress.isEmpty() ? QDialog::Rejected : result);
}

void AddressBookPage::exportClicked()
{
    const QString filename = GUIUtil::chooseSaveFile(this, tr("Export Address Book Data"), QString(),
                                                     tr("Comma separated file (*.csv)"), nullptr);
    if (filename.isNull())
        return;
    // The file's column titles are fixed, whatever the interface language.
    CSVModelWriter writer(filename);
    writer.attachModel(filterProxy);
    writer.appendColumn("Label", AddressTableModel::LabelColumn, Qt::EditRole);
    writer.appendColumn("Address", AddressTableModel::AddressColumn, Qt::EditRole);
    if (!writer.writeFile())
        QMessageBox::critical(this, tr("Error exporting"), tr("Could not write to file %1.").arg(filename),
                              QMessageBox::Abort, QMessageBox::Abort);
}

void AddressBookPage::on_deleteButton_clicked()
{
    if (!ui->tableView->selectionModel())
        return;
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        ui->tableView->model()->removeRow(rows.at(0).row());
}

void AddressBookPage::on_newAddressButton_clicked()
{
    if (!model)
        return;
    EditAddressDialog dialog(
        tab == SendingAddressesTab ? EditAddressDialog::NewSendingEntry : EditAddressDialog::NewReceivingEntry,
        this);
    dialog.attachModel(model);
    if (dialog.exec())
        addressToHighlight = dialog.enteredAddress();
}

void AddressBookPage::on_copyToClipboard_clicked()
{
    GUIUtil::copyColumnToClipboard(ui->tableView, AddressTableModel::AddressColumn, Qt::EditRole);
}

void AddressBookPage::on_signMessage_clicked() { emit signMessage(lastSelectedAddress()); }

void AddressBookPage::on_verifyMessage_clicked() { emit verifyMessage(lastSelectedAddress()); }

void AddressBookPage::selectionChanged()
{
    QTableView* table = ui->tableView;
    if (!table->selectionModel())
        return;
    if (table->selectionModel()->hasSelection()) {
        const bool sending = tab == SendingAddressesTab;
        ui->deleteButton->setEnabled(sending);
        ui->deleteButton->setVisible(sending);
        deleteAction->setEnabled(sending);
        ui->signMessage->setEnabled(!sending);
        ui->signMessage->setVisible(!sending);
        ui->verifyMessage->setEnabled(sending);
        ui->verifyMessage->setVisible(sending);
        ui->copyToClipboard->setEnabled(true);
        ui->showQRCode->setEnabled(true);
    } else {
        ui->deleteButton->setEnabled(false);
        ui->signMessage->setEnabled(false);
        ui->verifyMessage->setEnabled(false);
        ui->copyToClipboard->setEnabled(false);
        ui->showQRCode->setEnabled(false);
    }
}

void AddressBookPage::on_showQRCode_clicked()
{
    if (!ui->tableView->selectionModel())
        return;
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows(AddressTableModel::AddressColumn);
    for (const QModelIndex& index : rows) {
        const QString address = index.data().toString();
        const QString label = index.sibling(index.row(), AddressTableModel::LabelColumn).data(Qt::EditRole).toString();
        QRCodeDialog* dialog = new QRCodeDialog(address, label, tab == ReceivingAddressesTab, this);
        if (optionsModel)
            dialog->attachModel(optionsModel);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
}

void AddressBookPage::contextualMenu(const QPoint& point)
{
    if (ui->tableView->indexAt(point).isValid())
        contextMenu->exec(QCursor::pos());
}

void AddressBookPage::onCopyLabelAction()
{
    GUIUtil::copyColumnToClipboard(ui->tableView, AddressTableModel::LabelColumn, Qt::EditRole);
}

void AddressBookPage::onEditAction()
{
    if (!ui->tableView->selectionModel())
        return;
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    EditAddressDialog dialog(
        tab == SendingAddressesTab ? EditAddressDialog::EditSendingEntry : EditAddressDialog::EditReceivingEntry);
    dialog.attachModel(model);
    dialog.loadEntry(filterProxy->mapToSource(rows.at(0)).row());
    dialog.exec();
}

void AddressBookPage::selectNewAddress(const QModelIndex& parent, int begin, int end)
{
    (void)end;
    const QModelIndex index = filterProxy->mapFromSource(model->index(begin, AddressTableModel::AddressColumn, parent));
    if (index.isValid() && index.data(Qt::EditRole).toString() == addressToHighlight) {
        ui->tableView->setFocus();
        ui->tableView->selectRow(index.row());
        addressToHighlight.clear();
    }
}
