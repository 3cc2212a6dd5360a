// AboutDialog: the program's picture, name and full version, the copyright
// lines and the licence, with an Ok button. Built without parent, given
// the client model and run modally by the main window.
#ifndef QUORVELLA_QT_ABOUTDIALOG_H
#define QUORVELLA_QT_ABOUTDIALOG_H

#include <QDialog>

#include <memory>

class ClientModel;

namespace Ui {
class AboutDialogForm;
}

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // The version label shows the model's full version; null keeps the
    // form's text.
    void attachClientModel(ClientModel* model);

private slots:
    void on_buttonBox_accepted();

private:
    std::unique_ptr<Ui::AboutDialogForm> ui;
};

#endif  // QUORVELLA_QT_ABOUTDIALOG_H
