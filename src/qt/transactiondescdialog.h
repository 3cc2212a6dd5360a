// TransactionDescDialog: the details document of one transaction (the
// transaction table's DetailsHtmlRole) in a read-only pane, with a Close
// button. Run modally by the transaction view and discarded.
#ifndef QUORVELLA_QT_TRANSACTIONDESCDIALOG_H
#define QUORVELLA_QT_TRANSACTIONDESCDIALOG_H

#include <QDialog>

class QModelIndex;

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
    Ui::TransactionDescDialogForm* ui;
};

#endif  // QUORVELLA_QT_TRANSACTIONDESCDIALOG_H
