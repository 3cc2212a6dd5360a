/*
 * Turns an address and the dialog's fields into a payment URI and paints it as a QR symbol. A
 * change of a field runs renderCode, which takes the text from buildUri, encodes it with
 * libqrencode and keeps the result in codeImage for display and saving. buildUri also sets the
 * notice and the save button, and returns an empty string on refusal, at which renderCode stops. A
 * URI that was built is never empty, since it begins with its scheme.
 */
#include "qt/qrcodedialog.h"

#include "qt/guiutil.h"
#include "qt/norvaneunits.h"
#include "qt/optionsmodel.h"
#include "qt/paymenturi.h"

#include "qt/forms/ui_qrcodedialog.h"

#include <QPixmap>

#include <qrencode.h>

namespace {

// The longest URI offered as a symbol.
const int MAX_URI_LENGTH = 255;

}  // namespace

QRCodeDialog::QRCodeDialog(const QString& address, const QString& label, bool enableReq, QWidget* parent)
    : QDialog(parent), ui(new Ui::QRCodeDialogForm), optionsModel(nullptr), uriAddress(address)
{
    ui->setupUi(this);
    setWindowTitle(address);
    ui->chkReqPayment->setVisible(enableReq);
    ui->lblAmount->setVisible(enableReq);
    ui->lnReqAmount->setVisible(enableReq);
    // setupUi has already connected the on_ slots by name, so a label with text renders here; the
    // renderCode call below covers an empty one.
    ui->lnLabel->setText(label);
    ui->btnSaveAs->setEnabled(false);
    renderCode();
}

QRCodeDialog::~QRCodeDialog() { delete ui; }

void QRCodeDialog::attachModel(OptionsModel* model)
{
    optionsModel = model;
    if (optionsModel)
        connect(optionsModel, &OptionsModel::displayUnitChanged, this, &QRCodeDialog::updateDisplayUnit);
    updateDisplayUnit();
}

QString QRCodeDialog::buildUri()
{
    ui->outUri->clear();
    QString amountText;
    if (ui->chkReqPayment->isChecked()) {
        if (!ui->lnReqAmount->checkAmount()) {
            ui->btnSaveAs->setEnabled(false);
            ui->lblQRCode->setText(tr("The entered amount is invalid, please check."));
            return QString();
        }
        // Unit 0 whatever unit the field shows, as the URI carries whole coins.
        amountText = NorvaneUnits::formatAmount(0, ui->lnReqAmount->amount());
    }
    const QString uri = GUIUtil::buildPaymentUri(uriAddress, amountText, ui->lnLabel->text(), ui->lnMessage->text());
    // The limit counts encoded characters: a space in the label takes three.
    if (uri.length() > MAX_URI_LENGTH) {
        ui->btnSaveAs->setEnabled(false);
        ui->lblQRCode->setText(tr("Resulting URI too long, try to reduce the text for label / message."));
        return QString();
    }
    ui->btnSaveAs->setEnabled(true);
    return uri;
}

void QRCodeDialog::renderCode()
{
    const QString uri = buildUri();
    if (uri.isEmpty())
        return;
    ui->lblQRCode->setText(QString());

    // Version 0 lets the library pick the smallest symbol that fits; the final 1 keeps upper and
    // lower case apart.
    QRcode* code = QRcode_encodeString(uri.toUtf8().constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code) {
        ui->lblQRCode->setText(tr("Error encoding URI into QR Code."));
        return;
    }
    const int width = code->width;
    // Four white modules on each side: a symbol 21 modules wide gives a 29 by 29 image.
    QImage image(width + 8, width + 8, QImage::Format_RGB32);
    image.fill(0xffffffff);
    const unsigned char* module = code->data;
    for (int y = 0; y < width; y++) {
        for (int x = 0; x < width; x++) {
            // Only the lowest bit of a module's byte tells dark from light.
            image.setPixel(x + 4, y + 4, (*module & 1) ? 0xff000000 : 0xffffffff);
            module++;
        }
    }
    QRcode_free(code);
    codeImage = image;

    ui->lblQRCode->setPixmap(QPixmap::fromImage(codeImage).scaled(300, 300));
    ui->outUri->setPlainText(uri);
}

void QRCodeDialog::on_lnReqAmount_textChanged() { renderCode(); }

void QRCodeDialog::on_lnLabel_textChanged() { renderCode(); }

void QRCodeDialog::on_lnMessage_textChanged() { renderCode(); }

void QRCodeDialog::on_btnSaveAs_clicked()
{
    const QString fileName =
        GUIUtil::chooseSaveFile(this, tr("Save QR Code"), QString(), tr("PNG Images (*.png)"), nullptr);
    if (fileName.isEmpty())
        return;
    // Not reported: the user sees the file or its absence.
    (void)codeImage.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(fileName);
}

void QRCodeDialog::on_chkReqPayment_toggled(bool checked)
{
    // An unchecked amount is no longer read, so its error mark goes too.
    if (!checked)
        ui->lnReqAmount->showValidity(true);
    renderCode();
}

void QRCodeDialog::updateDisplayUnit()
{
    if (optionsModel)
        ui->lnReqAmount->selectUnit(optionsModel->chosenUnit());
}
