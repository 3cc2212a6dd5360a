/*
 * Builds the history page: a row of filter inputs, a date range frame, a sortable table, a context
 * menu and a CSV export. The constructor creates and connects the widgets, but the table stays
 * empty until attachModel puts a TransactionFilterProxy between the wallet's history model and the
 * table. Each filter slot turns its input into one call on that proxy and returns early while
 * there is none. The menu's actions work on the table's selection, whose indexes belong to the
 * proxy, while focusTransaction takes an index of the source model and maps it first.
 */
#include "qt/transactionview.h"

#include "qt/addresstablemodel.h"
#include "qt/csvmodelwriter.h"
#include "qt/editaddressdialog.h"
#include "qt/guiutil.h"
#include "qt/norvaneunits.h"
#include "qt/optionsmodel.h"
#include "qt/transactiondescdialog.h"
#include "qt/transactionfilterproxy.h"
#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The status column's width, which the filter rows leave free.
const int STATUS_COLUMN_WIDTH = 23;

// Local time, which QDateTime assumes when no time spec is given. Day ranges are built from two
// such midnights, the upper one being the midnight that ends the last day.
QDateTime StartOfDay(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

// The date column is 120 wide, or wider where the longest date text of the
// locale needs more in the table's font: a cut date hides its time.
int DateColumnWidth(const QTableView* table)
{
    const QFontMetrics metrics(table->font());
    // The item delegate's margin on either side of a cell's text.
    const int nMargins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    int nWidth = 120;
    // Month names differ in length, so all twelve are measured. The 28th exists in every month,
    // and 23:58 gives two digits to both hour and minute.
    for (int nMonth = 1; nMonth <= 12; nMonth++) {
        const QString text = GUIUtil::formatDateTime(QDateTime(QDate(2000, nMonth, 28), QTime(23, 58)));
        // With a focus margin of 3, nMargins is 2 * (3 + 1) = 8: a text 130 wide raises the width
        // to 138, while one 100 wide leaves it at 120.
        nWidth = std::max(nWidth, metrics.horizontalAdvance(text) + nMargins);
    }
    return nWidth;
}

}  // namespace

TransactionView::TransactionView(QWidget* parent)
    : QWidget(parent), model(nullptr), transactionProxyModel(nullptr), transactionView(nullptr)
{
    setContentsMargins(0, 0, 0, 0);

    QHBoxLayout* hlayout = new QHBoxLayout();
    hlayout->setContentsMargins(0, 0, 0, 0);
    hlayout->setSpacing(0);
    hlayout->addSpacing(STATUS_COLUMN_WIDTH);

    dateWidget = new QComboBox(this);
    dateWidget->setFixedWidth(120);
    // The choice travels as item data, which chooseDate reads back, so neither the translated
    // title nor the entry's position matters.
    dateWidget->addItem(tr("All"), All);
    dateWidget->addItem(tr("Today"), Today);
    dateWidget->addItem(tr("This week"), ThisWeek);
    dateWidget->addItem(tr("This month"), ThisMonth);
    dateWidget->addItem(tr("Last month"), LastMonth);
    dateWidget->addItem(tr("This year"), ThisYear);
    dateWidget->addItem(tr("Range..."), Range);
    hlayout->addWidget(dateWidget);

    typeWidget = new QComboBox(this);
    typeWidget->setFixedWidth(120);
    // Item data here is a mask of row kinds, passed unchanged to the proxy by chooseType. Joining
    // bits lets one entry cover two kinds, as "Received with" and "Sent to" do.
    typeWidget->addItem(tr("All"), TransactionFilterProxy::AllKinds);
    typeWidget->addItem(tr("Received with"), TransactionFilterProxy::kindBit(TransactionRow::ReceivedOnAddress) |
                                                 TransactionFilterProxy::kindBit(TransactionRow::ReceivedFromOther));
    typeWidget->addItem(tr("Sent to"), TransactionFilterProxy::kindBit(TransactionRow::PaidToAddress) |
                                           TransactionFilterProxy::kindBit(TransactionRow::PaidToOther));
    typeWidget->addItem(tr("To yourself"), TransactionFilterProxy::kindBit(TransactionRow::PaidToSelf));
    typeWidget->addItem(tr("Mined"), TransactionFilterProxy::kindBit(TransactionRow::Minted));
    typeWidget->addItem(tr("Other"), TransactionFilterProxy::kindBit(TransactionRow::Unclassified));
    hlayout->addWidget(typeWidget);

    addressWidget = new QLineEdit(this);
    addressWidget->setPlaceholderText(tr("Enter address or label to search"));
    hlayout->addWidget(addressWidget);

    amountWidget = new QLineEdit(this);
    amountWidget->setPlaceholderText(tr("Min amount"));
    amountWidget->setFixedWidth(100);
    // The amount is read by NorvaneUnits, which takes a point only: the
    // validator must not accept the system locale's decimal comma.
    // Nor a comma as a group separator ("1,500"), nor an exponent.
    QLocale plainNumbers = QLocale::c();
    plainNumbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    // The lower bound of 0 keeps out a minus sign, and at most 8 decimals can be typed: "1.5"
    // passes, "-1" and "1.123456789" do not.
    QDoubleValidator* amountValidator = new QDoubleValidator(0, 1e20, 8, this);
    amountValidator->setLocale(plainNumbers);
    amountValidator->setNotation(QDoubleValidator::StandardNotation);
    amountWidget->setValidator(amountValidator);
    hlayout->addWidget(amountWidget);

    QVBoxLayout* vlayout = new QVBoxLayout(this);
    vlayout->setContentsMargins(0, 0, 0, 0);
    vlayout->setSpacing(0);

    QTableView* view = new QTableView(this);
    vlayout->addLayout(hlayout);
    vlayout->addWidget(createDateRangeWidget());
    vlayout->addWidget(view);
    // The bar stays even when all rows fit, so the spacing of the same width at the end of the
    // filter row keeps matching the table.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab then leaves the table for the next widget instead of walking through the cells.
    view->setTabKeyNavigation(false);
    // Without this policy the view would not emit customContextMenuRequested, and contextualMenu
    // would never run.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter row ends above the table's scroll bar.
    hlayout->addSpacing(view->verticalScrollBar()->sizeHint().width());
    transactionView = view;

    QAction* copyAddressAction = new QAction(tr("Copy address"), this);
    QAction* copyLabelAction = new QAction(tr("Copy label"), this);
    QAction* copyAmountAction = new QAction(tr("Copy amount"), this);
    QAction* copyTxIDAction = new QAction(tr("Copy transaction ID"), this);
    QAction* editLabelAction = new QAction(tr("Edit label"), this);
    QAction* showDetailsAction = new QAction(tr("Show transaction details"), this);
    // Created without a parent, so the destructor has to delete it. The actions are children of
    // this widget, and the menu only refers to them.
    contextMenu = new QMenu();
    contextMenu->addAction(copyAddressAction);
    contextMenu->addAction(copyLabelAction);
    contextMenu->addAction(copyAmountAction);
    contextMenu->addAction(copyTxIDAction);
    contextMenu->addAction(editLabelAction);
    contextMenu->addAction(showDetailsAction);

    // The signal activated comes from the user's choice only, not from code setting the index, and
    // it also comes when the current entry is chosen again.
    connect(dateWidget, QOverload<int>::of(&QComboBox::activated), this, &TransactionView::chooseDate);
    connect(typeWidget, QOverload<int>::of(&QComboBox::activated), this, &TransactionView::chooseType);
    connect(addressWidget, &QLineEdit::textChanged, this, &TransactionView::changedPrefix);
    connect(amountWidget, &QLineEdit::textChanged, this, &TransactionView::changedAmount);
    // Passed on as this widget's own signal. The index it carries belongs to the proxy, not to the
    // transaction table model.
    connect(view, &QTableView::doubleClicked, this, &TransactionView::doubleClicked);
    connect(view, &QWidget::customContextMenuRequested, this, &TransactionView::contextualMenu);
    connect(copyAddressAction, &QAction::triggered, this, &TransactionView::copyAddress);
    connect(copyLabelAction, &QAction::triggered, this, &TransactionView::copyLabel);
    connect(copyAmountAction, &QAction::triggered, this, &TransactionView::copyAmount);
    connect(copyTxIDAction, &QAction::triggered, this, &TransactionView::copyTxID);
    connect(editLabelAction, &QAction::triggered, this, &TransactionView::editLabel);
    connect(showDetailsAction, &QAction::triggered, this, &TransactionView::showDetails);
}

TransactionView::~TransactionView() { delete contextMenu; }

// Called once by the constructor, whose layout takes the returned frame and makes it a child of
// this widget. The date editors move into the frame when its layout adds them, so showing or
// hiding the frame covers them as well.
QWidget* TransactionView::createDateRangeWidget()
{
    dateRangeWidget = new QFrame();
    dateRangeWidget->setFrameStyle(QFrame::Panel | QFrame::Raised);
    dateRangeWidget->setContentsMargins(1, 1, 1, 1);
    QHBoxLayout* layout = new QHBoxLayout(dateRangeWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(STATUS_COLUMN_WIDTH);
    layout->addWidget(new QLabel(tr("Range:")));

    dateFrom = new QDateTimeEdit(this);
    dateFrom->setDisplayFormat("dd/MM/yy");
    dateFrom->setCalendarPopup(true);
    dateFrom->setMinimumWidth(100);
    // Seven days back plus today makes eight calendar days: on 15 March the editors start with 8
    // March and 15 March.
    dateFrom->setDate(QDate::currentDate().addDays(-7));
    layout->addWidget(dateFrom);
    layout->addWidget(new QLabel(tr("to")));

    dateTo = new QDateTimeEdit(this);
    dateTo->setDisplayFormat("dd/MM/yy");
    dateTo->setCalendarPopup(true);
    dateTo->setMinimumWidth(100);
    dateTo->setDate(QDate::currentDate());
    layout->addWidget(dateTo);
    layout->addStretch();

    dateRangeWidget->setVisible(false);
    // Connected after the starting dates are set, so setting them does not call the slot.
    connect(dateFrom, &QDateTimeEdit::dateChanged, this, &TransactionView::dateRangeChanged);
    connect(dateTo, &QDateTimeEdit::dateChanged, this, &TransactionView::dateRangeChanged);
    return dateRangeWidget;
}

// Until a model that is not null arrives, no proxy exists and the filter slots have no effect. The
// proxy has to be set on the table before the header is sized, because the header has no sections
// without a model.
void TransactionView::attachModel(WalletModel* modelIn)
{
    model = modelIn;
    if (!model)
        return;

    transactionProxyModel = new TransactionFilterProxy(this);
    transactionProxyModel->setSourceModel(model->historyModel());
    // Rows are filtered and sorted again as the source model changes, so a new transaction appears
    // at its sorted place without a call from here.
    transactionProxyModel->setDynamicSortFilter(true);
    transactionProxyModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    transactionProxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Sorting compares the model's edit values instead of the displayed text, since amounts
    // compared as text would put "10.0" before "9.0".
    transactionProxyModel->setSortRole(Qt::EditRole);

    transactionView->setModel(transactionProxyModel);
    transactionView->setAlternatingRowColors(true);
    transactionView->setSelectionBehavior(QAbstractItemView::SelectRows);
    transactionView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    transactionView->setSortingEnabled(true);
    // Enabling sorting already sorts by the header's current indicator, so the newest-first order
    // is set after it.
    transactionView->sortByColumn(TransactionTableModel::DateColumn, Qt::DescendingOrder);
    transactionView->verticalHeader()->hide();

    QHeaderView* header = transactionView->horizontalHeader();
    header->resizeSection(TransactionTableModel::StatusColumn, STATUS_COLUMN_WIDTH);
    header->resizeSection(TransactionTableModel::DateColumn, DateColumnWidth(transactionView));
    header->resizeSection(TransactionTableModel::TypeColumn, 120);
    // The address column takes whatever width the other four leave, and follows when the window is
    // resized.
    header->setSectionResizeMode(TransactionTableModel::AddressColumn, QHeaderView::Stretch);
    header->resizeSection(TransactionTableModel::AmountColumn, 100);
}

// Turns a fixed choice into a pair of bounds and returns true. The current day is a parameter, so
// the result depends on the arguments alone. On false, both outputs are left as they were.
bool TransactionView::datesOfChoice(int choice, const QDate& today, QDateTime* from, QDateTime* to)
{
    const QDate startOfMonth(today.year(), today.month(), 1);
    switch (choice) {
    case All:
        *from = TransactionFilterProxy::EarliestDate;
        *to = TransactionFilterProxy::LatestDate;
        return true;
    case Today:
        *from = StartOfDay(today);
        *to = TransactionFilterProxy::LatestDate;
        return true;
    // On a Wednesday dayOfWeek() is 3, so the start lies 2 days back; on a Monday it is the same
    // day, and on a Sunday 6 days back.
    case ThisWeek:
        // Weeks start on Monday (day 1).
        *from = StartOfDay(today.addDays(-(today.dayOfWeek() - 1)));
        *to = TransactionFilterProxy::LatestDate;
        return true;
    case ThisMonth:
        *from = StartOfDay(startOfMonth);
        *to = TransactionFilterProxy::LatestDate;
        return true;
    // Counting back from the first of the month crosses the year correctly and never meets a
    // missing day: on 15 January 2024 the bounds are 1 December 2023 and 1 January 2024, both at
    // midnight.
    case LastMonth:
        *from = StartOfDay(startOfMonth.addMonths(-1));
        *to = StartOfDay(startOfMonth);
        return true;
    case ThisYear:
        *from = StartOfDay(QDate(today.year(), 1, 1));
        *to = TransactionFilterProxy::LatestDate;
        return true;
    // Range ends up here, because its bounds come from the date editors; chooseDate handles it
    // after the false result.
    default:
        return false;
    }
}

void TransactionView::chooseDate(int index)
{
    if (!transactionProxyModel)
        return;
    // Hidden for every choice first, so leaving Range needs no case of its own.
    dateRangeWidget->setVisible(false);
    const int choice = dateWidget->itemData(index).toInt();
    QDateTime from, to;
    if (datesOfChoice(choice, QDate::currentDate(), &from, &to)) {
        transactionProxyModel->restrictDates(from, to);
    } else if (choice == Range) {
        dateRangeWidget->setVisible(true);
        // Showing the frame emits no dateChanged, so the dates already in the editors are applied
        // here.
        dateRangeChanged();
    }
}

void TransactionView::chooseType(int index)
{
    if (!transactionProxyModel)
        return;
    transactionProxyModel->restrictTypes(typeWidget->itemData(index).toUInt());
}

void TransactionView::changedPrefix(const QString& prefix)
{
    if (!transactionProxyModel)
        return;
    transactionProxyModel->restrictAddressPrefix(prefix);
}

void TransactionView::changedAmount(const QString& amount)
{
    if (!transactionProxyModel)
        return;
    // The typed number is read in the chosen display unit, so the same text can mean different
    // minimums. Without options the unit is 0, as in the table model.
    const int unit = model->optionsRef() ? model->optionsRef()->chosenUnit() : 0;
    qint64 minimum = 0;
    // Text that cannot be parsed counts as a minimum of 0, and whatever the parser may have stored
    // in the variable is dropped.
    if (!NorvaneUnits::parseAmount(unit, amount, &minimum))
        minimum = 0;
    transactionProxyModel->restrictMinAmount(minimum);
}

void TransactionView::exportClicked()
{
    const QString filename = GUIUtil::chooseSaveFile(this, tr("Export Transaction Data"), QString(),
                                                     tr("Comma separated file (*.csv)"), nullptr);
    // A null name means that the user cancelled the dialog, which is no error.
    if (filename.isNull())
        return;
    // The file's column titles are fixed, whatever the interface language.
    CSVModelWriter writer(filename);
    // The writer reads from the proxy, so the file holds the rows the current filters let through,
    // in the table's sort order.
    writer.attachModel(transactionProxyModel);
    // Column 0 serves for the model's own roles, which answer alike in every column. Qt::EditRole
    // depends on the column, so "Type" has to name its own.
    writer.appendColumn("Confirmed", 0, TransactionTableModel::CountsForBalanceRole);
    writer.appendColumn("Date", 0, TransactionTableModel::DateTimeRole);
    writer.appendColumn("Type", TransactionTableModel::TypeColumn, Qt::EditRole);
    writer.appendColumn("Label", 0, TransactionTableModel::AddressLabelRole);
    writer.appendColumn("Address", 0, TransactionTableModel::AddressTextRole);
    writer.appendColumn("Amount", 0, TransactionTableModel::AmountTextRole);
    writer.appendColumn("ID", 0, TransactionTableModel::RowIdRole);
    if (!writer.writeFile())
        QMessageBox::critical(this, tr("Error exporting"), tr("Could not write to file %1.").arg(filename),
                              QMessageBox::Abort, QMessageBox::Abort);
}

// The point is in the table's viewport coordinates, as indexAt expects, while the menu needs a
// global position and takes the cursor's. Below the last row the index is invalid and no menu
// opens.
void TransactionView::contextualMenu(const QPoint& point)
{
    if (transactionView->indexAt(point).isValid())
        contextMenu->exec(QCursor::pos());
}

// The four copy slots differ only in the role they pass to the shared helper.
void TransactionView::copyAddress()
{
    GUIUtil::copyColumnToClipboard(transactionView, 0, TransactionTableModel::AddressTextRole);
}

void TransactionView::copyLabel()
{
    GUIUtil::copyColumnToClipboard(transactionView, 0, TransactionTableModel::AddressLabelRole);
}

void TransactionView::copyAmount()
{
    GUIUtil::copyColumnToClipboard(transactionView, 0, TransactionTableModel::AmountTextRole);
}

void TransactionView::copyTxID() { GUIUtil::copyColumnToClipboard(transactionView, 0, TransactionTableModel::RowIdRole); }

void TransactionView::editLabel()
{
    // The table has no selection model until a model has been set on it.
    if (!transactionView->selectionModel() || !model)
        return;
    const QModelIndexList selection = transactionView->selectionModel()->selectedRows();
    if (selection.isEmpty())
        return;
    AddressTableModel* addressBook = model->addressBookModel();
    if (!addressBook)
        return;
    // With several rows selected, only the first of the list is edited.
    const QString address = selection.at(0).data(TransactionTableModel::AddressTextRole).toString();
    if (address.isEmpty())
        return;
    const int row = addressBook->rowOfAddress(address);
    // An address missing from the book is offered as a new sending entry with the address filled
    // in; a known one is opened for editing below, in the mode its entry type requires.
    if (row == -1) {
        EditAddressDialog dialog(EditAddressDialog::NewSendingEntry, this);
        dialog.attachModel(addressBook);
        dialog.presetAddress(address);
        dialog.exec();
        return;
    }
    const bool receiving =
        addressBook->index(row, 0).data(AddressTableModel::EntryTypeRole).toString() == AddressTableModel::ReceivingType;
    EditAddressDialog dialog(receiving ? EditAddressDialog::EditReceivingEntry : EditAddressDialog::EditSendingEntry,
                             this);
    dialog.attachModel(addressBook);
    dialog.loadEntry(row);
    dialog.exec();
}

void TransactionView::showDetails()
{
    if (!transactionView->selectionModel())
        return;
    const QModelIndexList selection = transactionView->selectionModel()->selectedRows();
    if (selection.isEmpty())
        return;
    // The dialog gets a proxy index, through which the table model's roles can be read as from a
    // source index.
    TransactionDescDialog dialog(selection.at(0));
    dialog.exec();
}

void TransactionView::dateRangeChanged()
{
    if (!transactionProxyModel)
        return;
    // The extra day makes the chosen end date count in full: 10 March to 12 March gives 10 March
    // 00:00 to 13 March 00:00.
    transactionProxyModel->restrictDates(StartOfDay(dateFrom->date()), StartOfDay(dateTo->date().addDays(1)));
}

void TransactionView::focusTransaction(const QModelIndex& index)
{
    if (!transactionProxyModel)
        return;
    // A row that the filters hide maps to an invalid index. The filters are not reset, so the
    // table then has nothing to scroll to.
    const QModelIndex target = transactionProxyModel->mapFromSource(index);
    transactionView->scrollTo(target);
    // This also selects the row, so the menu's actions and showDetails apply to it.
    transactionView->setCurrentIndex(target);
    transactionView->setFocus();
}
