// SignVerifyMessageDialog: signing a message with an address's key and
// verifying a signed message. For now a blank window with the members the
// main window uses; the dialog itself comes later.
#ifndef QUORVELLA_QT_SIGNVERIFYMESSAGEDIALOG_H
#define QUORVELLA_QT_SIGNVERIFYMESSAGEDIALOG_H

#include <QDialog>
#include <QString>

class WalletModel;

class SignVerifyMessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SignVerifyMessageDialog(QWidget* parent = nullptr);

    // Not owned; null accepted.
    void attachModel(WalletModel* model);
    void presetSignAddress(const QString& address);
    void presetVerifyAddress(const QString& address);
    // The tab made current; the dialog shown when show is true.
    void openSignTab(bool show);
    void openVerifyTab(bool show);

private:
    WalletModel* model = nullptr;
};

#endif  // QUORVELLA_QT_SIGNVERIFYMESSAGEDIALOG_H
