// TransactionDescDialog: the details document of one transaction (the
// transaction table's DetailsHtmlRole) in a read-only pane, with a Close
// button. Run modally by the transaction view and discarded. While another
// thread holds the chain the model has no details yet, and the dialog asks
// again every 100 ms until it has them.
#ifndef QUORVELLA_QT_TRANSACTIONDESCDIALOG_H
#define QUORVELLA_QT_TRANSACTIONDESCDIALOG_H

#include <QDialog>
#include <QPersistentModelIndex>

namespace Ui {
class TransactionDescDialogForm;
}

class TransactionDescDialog : public QDialog
{
    Q_OBJECT

public:
    // An index of the transaction table or of a proxy over it; one without
    // details shows an empty pane.
    explicit TransactionDescDialog(const QModelIndex& index, QWidget* parent = nullptr);
    ~TransactionDescDialog() override;

private:
    void fillDetails();

    Ui::TransactionDescDialogForm* ui;
    QPersistentModelIndex index;
};

#endif  // QUORVELLA_QT_TRANSACTIONDESCDIALOG_H
