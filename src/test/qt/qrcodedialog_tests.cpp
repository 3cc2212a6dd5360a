#include "qt/qrcodedialog.h"

#include "qt/norvaneamountfield.h"
#include "test/qt/modalanswer.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QValidator>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

const QString strAddress = "mfWxJ45yp2SFn7UciZyNpvDKrzbhyfKrY8";

struct Form {
    QCheckBox* request;
    NorvaneAmountField* amount;
    QLineEdit* label;
    QLineEdit* message;
    QLabel* code;
    QPlainTextEdit* uri;
    QPushButton* save;
};

Form FormOf(QRCodeDialog& dialog)
{
    return {dialog.findChild<QCheckBox*>("chkReqPayment"), dialog.findChild<NorvaneAmountField*>("lnReqAmount"),
            dialog.findChild<QLineEdit*>("lnLabel"),        dialog.findChild<QLineEdit*>("lnMessage"),
            dialog.findChild<QLabel*>("lblQRCode"),         dialog.findChild<QPlainTextEdit*>("outUri"),
            dialog.findChild<QPushButton*>("btnSaveAs")};
}

// Each set of fields gives its URI (in the text box) or its notice (in
// place of the symbol, saving then disabled).
TEST(QRCodeDialogTest, UriFollowsTheFields)
{
    const QString strNoticeAmount = "The entered amount is invalid, please check.";
    const QString strNoticeLong = "Resulting URI too long, try to reduce the text for label / message.";
    // "Quorvella:" and the address are 44 characters; "?label=" 7 more.
    const QString strFill255(255 - 44 - 7, 'x');
    const struct {
        const char* name;
        bool fRequest;
        int unit;
        QString amount;
        QString label;
        QString message;
        QString uri;     // empty: refused with the notice
        QString notice;
    } cases[] = {
        {"address only", false, 0, "", "", "", "Quorvella:" + strAddress, ""},
        {"amount", true, 0, "1.5", "", "", "Quorvella:" + strAddress + "?amount=1.50", ""},
        {"milli-unit amount", true, 1, "1", "", "", "Quorvella:" + strAddress + "?amount=0.001", ""},
        {"micro-unit amount", true, 2, "12345678", "", "", "Quorvella:" + strAddress + "?amount=12.345678", ""},
        {"amount ignored unless requested", false, 0, "3", "", "", "Quorvella:" + strAddress, ""},
        {"empty amount", true, 0, "", "", "", "", strNoticeAmount},
        {"zero amount", true, 0, "0", "", "", "", strNoticeAmount},
        {"label encoded", false, 0, "", "a b&c", "", "Quorvella:" + strAddress + "?label=a%20b%26c", ""},
        {"label outside ASCII", false, 0, "", "Zoë €~-._", "",
         "Quorvella:" + strAddress + "?label=Zo%C3%AB%20%E2%82%AC~-._", ""},
        {"message alone", false, 0, "", "", "hi there", "Quorvella:" + strAddress + "?message=hi%20there", ""},
        {"all three", true, 0, "2", "L", "M", "Quorvella:" + strAddress + "?amount=2.00&label=L&message=M", ""},
        {"255 characters", false, 0, "", strFill255, "", "Quorvella:" + strAddress + "?label=" + strFill255, ""},
        {"256 characters", false, 0, "", strFill255 + "y", "", "", strNoticeLong},
        {"256 by an encoded byte", false, 0, "", strFill255.left(strFill255.size() - 2) + " ", "", "",
         strNoticeLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QRCodeDialog dialog(strAddress, "", true);
        const Form form = FormOf(dialog);
        form.amount->selectUnit(c.unit);
        form.amount->fillFromText(c.amount);
        if (c.fRequest) {
            QTest::mouseClick(form.request, Qt::LeftButton);
            EXPECT_TRUE(form.amount->isEnabled());
        }
        form.label->setText(c.label);
        QTest::keyClicks(form.message, c.message);
        EXPECT_EQ(form.uri->toPlainText(), c.uri);
        EXPECT_EQ(form.save->isEnabled(), !c.uri.isEmpty());
        if (c.uri.isEmpty()) {
            EXPECT_EQ(form.code->text(), c.notice);
        } else {
            EXPECT_EQ(form.code->text(), "");
            EXPECT_EQ(form.code->pixmap(Qt::ReturnByValue).size(), QSize(300, 300));
        }
        EXPECT_EQ(dialog.buildUri(), c.uri);
    }
}

// A request ticked with an empty amount refuses at once and marks the
// field; unticking clears the mark and shows the symbol again.
TEST(QRCodeDialogTest, TickingAnEmptyRequestAndBack)
{
    QRCodeDialog dialog(strAddress, "shop", true);
    const Form form = FormOf(dialog);
    EXPECT_EQ(dialog.windowTitle(), strAddress);
    EXPECT_FALSE(form.amount->isEnabled());
    EXPECT_EQ(form.uri->toPlainText(), "Quorvella:" + strAddress + "?label=shop");
    EXPECT_TRUE(form.save->isEnabled());
    QDoubleSpinBox* box = form.amount->findChild<QDoubleSpinBox*>();
    ASSERT_NE(box, nullptr);
    const QString strNormal = box->styleSheet();

    QTest::mouseClick(form.request, Qt::LeftButton);
    EXPECT_EQ(form.code->text(), "The entered amount is invalid, please check.");
    EXPECT_EQ(form.uri->toPlainText(), "");
    EXPECT_FALSE(form.save->isEnabled());
    EXPECT_NE(box->styleSheet(), strNormal);

    QTest::mouseClick(form.request, Qt::LeftButton);
    EXPECT_FALSE(form.amount->isEnabled());
    EXPECT_EQ(box->styleSheet(), strNormal);
    EXPECT_EQ(form.uri->toPlainText(), "Quorvella:" + strAddress + "?label=shop");
    EXPECT_TRUE(form.save->isEnabled());
}

TEST(QRCodeDialogTest, WithoutRequestsTheAmountWidgetsAreHidden)
{
    QRCodeDialog dialog(strAddress, "", false);
    dialog.show();
    const Form form = FormOf(dialog);
    EXPECT_FALSE(form.request->isVisible());
    EXPECT_FALSE(form.amount->isVisible());
    EXPECT_FALSE(dialog.findChild<QLabel*>("lblAmount")->isVisible());
    EXPECT_TRUE(form.label->isVisible());
    QTest::keyClicks(form.label, "a");
    QTest::keyClicks(form.message, "b");
    EXPECT_EQ(form.uri->toPlainText(), "Quorvella:" + strAddress + "?label=a&message=b");
}

// The symbol has one pixel per module and a white border of 4; it is saved
// as 256 x 256, and what is saved decodes back to the URI.
TEST(QRCodeDialogTest, SymbolImageAndSavedFile)
{
    // A short text fits version 1: 21 modules.
    QRCodeDialog small("Q", "", false);
    EXPECT_EQ(small.image().size(), QSize(29, 29));
    QRCodeDialog dialog(strAddress, "Zoë", false);
    const QImage& image = dialog.image();
    const int width = image.width();
    ASSERT_EQ(image.height(), width);
    ASSERT_GT(width, 29);
    for (int i = 0; i < width; i++) {
        for (int border = 0; border < 4; border++) {
            for (const QPoint& p : {QPoint(i, border), QPoint(border, i), QPoint(i, width - 1 - border),
                                    QPoint(width - 1 - border, i)})
                ASSERT_EQ(image.pixel(p), 0xffffffffu) << p.x() << "," << p.y();
        }
    }
    // The finder pattern's corner module is dark.
    EXPECT_EQ(image.pixel(4, 4), 0xff000000u);
    EXPECT_EQ(image.pixel(width - 5, 4), 0xff000000u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CModalAnswer answer({}, [&](QDialog* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        if (!fileDialog)
            return;
        EXPECT_EQ(fileDialog->windowTitle(), "Save QR Code");
        EXPECT_EQ(fileDialog->nameFilters(), QStringList({"PNG Images (*.png)"}));
        fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("code"));
        modal->accept();
    });
    QTest::mouseClick(FormOf(dialog).save, Qt::LeftButton);
    const QString strFile = dir.filePath("code.png");
    QImage saved;
    ASSERT_TRUE(saved.load(strFile, "PNG"));
    EXPECT_EQ(saved.size(), QSize(256, 256));

    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty()) {
        GTEST_SKIP() << "zbarimg is not installed";
    }
    QProcess zbar;
    zbar.start(zbarimg, {"--quiet", "--raw", strFile});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(),
              "Quorvella:" + strAddress + "?label=Zo%C3%AB");
}

}  // namespace
