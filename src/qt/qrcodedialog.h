// QRCodeDialog: a payment URI for one address as a QR symbol. The user may
// add a requested amount (when the caller enables payment requests), a label
// and a message; the symbol and the URI text follow every keystroke, and the
// symbol can be saved as a 256 x 256 PNG image.
//
// A URI longer than 255 characters, or a request whose amount is refused,
// shows a notice in place of the symbol and disables saving.
#ifndef QUORVELLA_QT_QRCODEDIALOG_H
#define QUORVELLA_QT_QRCODEDIALOG_H

#include <QDialog>
#include <QImage>
#include <QString>

class OptionsModel;

namespace Ui {
class QRCodeDialogForm;
}

class QRCodeDialog : public QDialog
{
    Q_OBJECT

public:
    QRCodeDialog(const QString& address, const QString& label, bool enableReq, QWidget* parent = nullptr);
    ~QRCodeDialog() override;

    // Not owned, may be null: gives the amount field its display unit.
    void attachModel(OptionsModel* model);

    // The URI of the fields; empty (with the notice shown and saving
    // disabled) when the amount is refused or the URI is too long.
    QString buildUri();
    // Builds the URI and shows its symbol and text.
    void renderCode();

    // The last symbol rendered: one pixel per module, a white border of 4.
    const QImage& image() const { return codeImage; }

private slots:
    void on_lnReqAmount_textChanged();
    void on_lnLabel_textChanged();
    void on_lnMessage_textChanged();
    void on_btnSaveAs_clicked();
    void on_chkReqPayment_toggled(bool checked);
    void updateDisplayUnit();

private:
    Ui::QRCodeDialogForm* ui;
    OptionsModel* optionsModel;
    QString uriAddress;
    QImage codeImage;
};

#endif  // QUORVELLA_QT_QRCODEDIALOG_H
