/*
 * Checks the about dialog's form, how it closes, and how the main window opens it. The version
 * label starts with the form's fixed text and takes FullVersionText once a client model is
 * attached. A modal run blocks the test, so whatever closes the dialog is arranged before it is
 * opened.
 */
#include "qt/aboutdialog.h"

#include "common/version.h"
#include "qt/clientmodel.h"
#include "qt/norvanegui.h"
#include "test/qt/modalanswer.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds a label by its object name. If there is none, the test fails with that name in the message
// and null is returned.
QLabel* Label(const QDialog& dialog, const char* pszName)
{
    auto* label = dialog.findChild<QLabel*>(pszName);
    EXPECT_NE(label, nullptr) << pszName;
    return label;
}

TEST(AboutDialogTest, FormShowsPictureVersionAndSelectableTexts)
{
    AboutDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "About Quorvella");
    EXPECT_EQ(dialog.size(), QSize(593, 319));
    QLabel* picture = Label(dialog, "label_4");
    const QPixmap shown = picture->pixmap(Qt::ReturnByValue);
    // Checked first, because if the picture were missing from the resources, both sides of the
    // next comparison would be null images and equal. That comparison goes through QImage, which
    // compares pixels.
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(shown.toImage(), QPixmap(":/images/about").toImage());
    EXPECT_EQ(Label(dialog, "label")->text(), "<b>Quorvella</b> version");
    EXPECT_EQ(Label(dialog, "versionLabel")->text(), "0.3.666-beta");
    EXPECT_TRUE(Label(dialog, "copyrightLabel")->text().contains("Copyright"));
    EXPECT_TRUE(Label(dialog, "label_2")->wordWrap());
    for (const char* pszName : {"label", "versionLabel", "copyrightLabel", "label_2"}) {
        QLabel* label = Label(dialog, pszName);
        EXPECT_EQ(label->cursor().shape(), Qt::IBeamCursor) << pszName;
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse) << pszName;
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByKeyboard) << pszName;
    }
    auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok);

    // A null model keeps the form's text; a model gives the full version.
    dialog.attachClientModel(nullptr);
    EXPECT_EQ(Label(dialog, "versionLabel")->text(), "0.3.666-beta");
    ClientModel model(nullptr);
    dialog.attachClientModel(&model);
    EXPECT_EQ(Label(dialog, "versionLabel")->text(), QString::fromStdString(FullVersionText()));
    // Rules out that the line above passes with the label unchanged, which it would if the full
    // text were the same as the form's.
    EXPECT_NE(Label(dialog, "versionLabel")->text(), "0.3.666-beta");
}

// Ok and Escape both end a modal run.
TEST(AboutDialogTest, OkAndEscapeEndTheModalRun)
{
    for (bool fOk : {true, false}) {
        AboutDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            if (fOk)
                QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok),
                                  Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // Keeps a dialog that ignores the input from hanging the test: after five seconds it ends
        // with 7, which is neither Accepted nor Rejected, so the check on exec fails.
        QTimer safety;
        QObject::connect(&safety, &QTimer::timeout, &dialog, [&] { dialog.done(7); });
        safety.start(5000);
        EXPECT_EQ(dialog.exec(), fOk ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The main window's about action runs the dialog with the client model.
TEST(AboutDialogTest, MainWindowRunsItWithTheClientModel)
{
    NorvaneGUI window;
    ClientModel model(nullptr);
    window.attachClientModel(&model);
    QString strVersion;
    int nDialogs = 0;
    CModalAnswer answer({QMessageBox::Ok}, [&](QDialog* dialog) {
        if (qobject_cast<AboutDialog*>(dialog)) {
            nDialogs++;
            strVersion = dialog->findChild<QLabel*>("versionLabel")->text();
            EXPECT_EQ(dialog->parent(), nullptr);
        }
        dialog->reject();
    });
    // trigger returns only after the function above has rejected the dialog, so the results can be
    // read at once.
    window.findChild<QAction*>("aboutAction")->trigger();
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(strVersion, QString::fromStdString(FullVersionText()));
    // model is declared after window and destroyed before it, so the window is detached from it
    // first.
    window.attachClientModel(nullptr);
}

}  // namespace
