/*
 * Pins down the GUI helpers by their visible effects: returned strings, tool tips on real widgets,
 * the clipboard, the autostart entry on disk and text written to standard output. Helpers that
 * open a dialog block until it closes, so a CModalAnswer is created before the call and acts from
 * inside the dialog's event loop. Some tests change state of the whole process; the event filter
 * and the autostart entry are taken away again before their tests end. Input variants are kept in
 * tables that pair each input with its expected result.
 */
#include "qt/guiutil.h"

#include "qt/helpmessagebox.h"
#include "qt/tooltipfilter.h"
#include "test/qt/modalanswer.h"
#include "test/testlog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The replacements must not touch each other's output: an ampersand in the source is escaped, but
// the one that begins an inserted entity stays as it is. Single quotes are left alone. A line feed
// is kept behind its break tag, so two line feeds give two tag and line feed pairs.
TEST(GUIUtilTest, HtmlSafeEscapesFourCharactersAndBreaksLinesOnRequest)
{
    struct Case {
        const char* pszText;
        bool fMultiLine;
        const char* pszExpected;
    };
    const Case cases[] = {
        {"a<b\nc", true, "a&lt;b<br>\nc"},
        {"a<b\nc", false, "a&lt;b\nc"},
        {"\"Tom & Jerry\" > 'them'", false, "&quot;Tom &amp; Jerry&quot; &gt; 'them'"},
        {"\n\n", true, "<br>\n<br>\n"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GUIUtil::htmlSafe(c.pszText, c.fMultiLine), c.pszExpected) << c.pszText;
        EXPECT_EQ(GUIUtil::htmlSafeUtf8(c.pszText, c.fMultiLine), c.pszExpected) << c.pszText;
    }
    // Each pair of escaped bytes is one letter in UTF-8. Decoding the text byte by byte would give
    // four wrong characters instead of two letters. The call also shows that the line break
    // argument can be left out.
    EXPECT_EQ(GUIUtil::htmlSafeUtf8("Gr\xc3\xbc\xc3\x9f <e>"), QString::fromUtf8("Grüß &lt;e&gt;"));
}

TEST(GUIUtilTest, LongPlainToolTipsWrapAsRichText)
{
    // The limit is 80 characters: a text of exactly 80 stays plain, one of 81 is wrapped.
    // Installed on the application, the filter sees the tool tip changes of every widget while it
    // is in place.
    GUIUtil::ToolTipToRichTextFilter filter(80, nullptr);
    qApp->installEventFilter(&filter);
    const QString str80(80, 'x');
    // 79 letters, the less-than sign and the line feed make 81 characters, one over the limit, and
    // both special characters must come out escaped or broken.
    const QString str81 = QString(79, 'y') + "<\n";
    struct Case {
        QString strToolTip;
        QString strExpected;
    };
    // Texts that are already rich stay untouched whatever their length, here 94 and 101
    // characters. That also keeps the filter from wrapping its own output when setting the new
    // tool tip raises another change event.
    const Case cases[] = {
        {str80, str80},
        {str81, "<qt>" + QString(79, 'y') + "&lt;<br>\n<qt/>"},
        {"<qt>" + QString(90, 'z'), "<qt>" + QString(90, 'z')},
        {"<b>bold</b>" + QString(90, 'r'), "<b>bold</b>" + QString(90, 'r')},
        {"", ""},
    };
    for (const Case& c : cases) {
        QLabel label;
        // Qt sends the change event from within setToolTip, so the rewritten text can be read back
        // at once.
        label.setToolTip(c.strToolTip);
        EXPECT_EQ(label.toolTip(), c.strExpected) << c.strToolTip.toStdString();
    }
    qApp->removeEventFilter(&filter);
    QLabel unfiltered;
    // With the filter gone the same 81 characters are kept as set, which shows that the filter and
    // not the label did the wrapping.
    unfiltered.setToolTip(str81);
    EXPECT_EQ(unfiltered.toolTip(), str81);
}

TEST(GUIUtilTest, SaveFileNameGetsTheSuffixOfTheSelectedFilter)
{
    QTemporaryDir dir;
    const QString strFilter = "Comma separated file (*.csv)";
    struct Case {
        const char* pszTyped;  // null: cancelled
        QString strFilters;
        const char* pszExpected;
        const char* pszSuffix;
    };
    // A suffix is added only to a name without one. A trailing dot is completed, not doubled, and
    // a different suffix that was typed is kept. With several filters the first is the selected
    // one, so the fourth row gets dat. The pattern of any file has no suffix to add.
    const Case cases[] = {
        {"export", strFilter, "export.csv", "csv"},
        {"export.", strFilter, "export.csv", "csv"},
        {"export.txt", strFilter, "export.txt", "csv"},
        {"export", "Wallet Data (*.dat);;" + strFilter, "export.dat", "dat"},
        {"export", "Any file (*)", "export", ""},
        {nullptr, strFilter, nullptr, "csv"},
    };
    for (const Case& c : cases) {
        // The callback is offered any modal dialog that is not a message box, so it first checks
        // that it has the file dialog. It must end that dialog in each branch, or chooseSaveFile
        // would not return.
        CModalAnswer answer({}, [&](QDialog* dialog) {
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            if (!fileDialog)
                return;
            if (!c.pszTyped) {
                fileDialog->reject();
                return;
            }
            // Comparing file infos compares the places they refer to, so a temporary folder
            // reached through a symbolic link still matches.
            EXPECT_EQ(QFileInfo(fileDialog->directory().path()), QFileInfo(dir.path()));
            // Typed into the name field (selectFile leaves a field that has
            // the focus alone).
            auto* nameEdit = fileDialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(nameEdit, nullptr);
            nameEdit->setText(dir.filePath(c.pszTyped));
            // QFileDialog's own accept, through QDialog's public one.
            dialog->accept();
        });
        // A starting value that no row expects, so that even the empty suffix of the any file row
        // proves that the helper wrote it.
        QString strSuffix = "unset";
        const QString strFile = GUIUtil::chooseSaveFile(nullptr, "Export", dir.path(), c.strFilters, &strSuffix);
        EXPECT_EQ(strFile, c.pszExpected ? dir.filePath(c.pszExpected) : QString()) << c.pszTyped;
        // The suffix is compared for accepted names only; for the cancelled row nothing is claimed
        // about it.
        if (c.pszExpected) {
            EXPECT_EQ(strSuffix, c.pszSuffix) << c.pszTyped;
        }
    }

    // Without a folder the dialog starts in the documents folder.
    const QString strDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder may not exist in the test environment yet; mkpath also succeeds when it does.
    ASSERT_TRUE(QDir().mkpath(strDocuments));
    QString strStartedIn;
    CModalAnswer answer({}, [&](QDialog* dialog) {
        if (auto* fileDialog = qobject_cast<QFileDialog*>(dialog)) {
            strStartedIn = fileDialog->directory().path();
            fileDialog->reject();
        }
    });
    EXPECT_EQ(GUIUtil::chooseSaveFile(nullptr, "Export", "", strFilter, nullptr), QString());
    EXPECT_EQ(QFileInfo(strStartedIn), QFileInfo(strDocuments));
}

TEST(GUIUtilTest, AutostartEntryIsMadeAndRemoved)
{
    // The test process's own configuration folder.
    const QString strConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Stops before anything is written when the variable is not set, because the expected path
    // below is built from it.
    ASSERT_FALSE(strConfig.isEmpty());
    EXPECT_EQ(GUIUtil::autostartLinkPath(), strConfig + "/autostart/Quorvella.desktop");
    EXPECT_FALSE(GUIUtil::isAutostartEnabled());
    // Switching off what is not there counts as success.
    EXPECT_TRUE(GUIUtil::setAutostartEnabled(false));

    ASSERT_TRUE(GUIUtil::setAutostartEnabled(true));
    EXPECT_TRUE(GUIUtil::isAutostartEnabled());
    // Written again when it exists (as every start does).
    ASSERT_TRUE(GUIUtil::setAutostartEnabled(true));
    QFile file(GUIUtil::autostartLinkPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString strExecutable = QCoreApplication::applicationFilePath();
    // The whole file is compared after two writes, so a second write that appended instead of
    // replacing would show. The program path is quoted, which keeps a path with spaces in one
    // piece, and -min makes the program start minimized.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "[Desktop Entry]\n"
                                                 "Type=Application\n"
                                                 "Name=Quorvella\n"
                                                 "Exec=\"" + strExecutable + "\" -min\n"
                                                 "Path=" + QFileInfo(strExecutable).path() + "\n"
                                                 "Terminal=false\n");
    file.close();

    EXPECT_TRUE(GUIUtil::setAutostartEnabled(false));
    EXPECT_FALSE(GUIUtil::isAutostartEnabled());
    EXPECT_FALSE(QFileInfo::exists(GUIUtil::autostartLinkPath()));
}

// The validator belongs to the widget given as second argument, not to the field. Here the field
// is declared later and so destroyed first, while its validator still exists.
TEST(GUIUtilTest, AddressFieldTakesThirtyFiveBase58CharactersInFixedPitch)
{
    QWidget parent;
    QLineEdit edit;
    GUIUtil::prepareAddressEdit(&edit, &parent);
    EXPECT_EQ(edit.maxLength(), 35);
    EXPECT_EQ(edit.font().family(), "Monospace");
    ASSERT_NE(edit.validator(), nullptr);
    EXPECT_EQ(edit.validator()->parent(), &parent);
    // The validator takes the text by reference, so it needs a variable. White space around a
    // pasted address must not make it unacceptable.
    QString strPasted = " mxAddress1\n";
    int nPos = 0;
    EXPECT_EQ(edit.validator()->validate(strPasted, nPos), QValidator::Acceptable);
    // Zero and capital O are both missing from the Base58 alphabet, so this text can never become
    // an address.
    QString strBad = "m0O";
    EXPECT_EQ(edit.validator()->validate(strBad, nPos), QValidator::Invalid);
}

// Seconds are dropped without rounding, and the hour is padded: 06:05:59 gives 06:05. The
// timestamp 1393221900 is 16125 days and 21900 seconds after the epoch, and 21900 seconds are 6
// hours and 5 minutes.
TEST(GUIUtilTest, DateTimeIsShortDateAndHoursMinutes)
{
    const QDateTime moment(QDate(2014, 2, 24), QTime(6, 5, 59));
    EXPECT_EQ(GUIUtil::formatDateTime(moment),
              QLocale::system().toString(QDate(2014, 2, 24), QLocale::ShortFormat) + " 06:05");
    // CTest runs the tests in UTC.
    EXPECT_EQ(GUIUtil::formatTimestamp(1393221900), GUIUtil::formatDateTime(QDateTime(QDate(2014, 2, 24), QTime(6, 5))));
}

TEST(GUIUtilTest, CopiesTheFirstSelectedRowsCell)
{
    QStandardItemModel model(3, 2);
    for (int row = 0; row < 3; row++) {
        model.setItem(row, 0, new QStandardItem(QString("label %1").arg(row)));
        auto* address = new QStandardItem(QString("address %1").arg(row));
        // The address cell holds a different text for each role, so a copy that ignored the role
        // argument would be noticed.
        address->setData(QString("edit %1").arg(row), Qt::UserRole);
        model.setItem(row, 1, address);
    }
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // A known text that must survive both calls with nothing to copy: a view without a selection
    // and no view at all.
    QApplication::clipboard()->setText("before");
    GUIUtil::copyColumnToClipboard(&view, 1, Qt::DisplayRole);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    GUIUtil::copyColumnToClipboard(nullptr, 1, Qt::DisplayRole);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    view.selectRow(2);
    GUIUtil::copyColumnToClipboard(&view, 1, Qt::DisplayRole);
    EXPECT_EQ(QApplication::clipboard()->text(), "address 2");
    GUIUtil::copyColumnToClipboard(&view, 1, Qt::UserRole);
    EXPECT_EQ(QApplication::clipboard()->text(), "edit 2");
}

// The window spans 100 to 399 across and 100 to 299 down. The cover spans 50 to 109 both ways and
// so hides only the top left corner, which is enough to count as covered. Moved to 600, 600 it no
// longer overlaps.
TEST(GUIUtilTest, WindowWithACoveredCornerIsCovered)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    EXPECT_FALSE(GUIUtil::isWidgetCovered(&window));
    QWidget cover;
    cover.setGeometry(50, 50, 60, 60);
    cover.show();
    // The cover has to lie above the window; below it, it would hide nothing.
    cover.raise();
    EXPECT_TRUE(GUIUtil::isWidgetCovered(&window));
    cover.move(600, 600);
    EXPECT_FALSE(GUIUtil::isWidgetCovered(&window));
}

TEST(GUIUtilTest, UsageBoxHoldsHeaderCoreAndGuiOptions)
{
    GUIUtil::HelpMessageBox box;
    EXPECT_EQ(box.windowTitle(), "Quorvella-qt");
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    const QString strHeader = "Quorvella-qt version v1.0.0.0\n\nUsage:\n"
                              "  Quorvella-qt [command-line options]                     \n";
    // The box text ends in fifty em spaces, which cannot be seen but take up width. They belong to
    // the box only: the printed usage below has the header without them.
    EXPECT_EQ(box.text(), strHeader + QString(50, QChar(0x2003)));
    const QString strUiOptions = "UI options:\n"
                                 "  -lang=<lang>           Set language, for example \"de_DE\" (default: system locale)\n"
                                 "  -min                   Start minimized\n"
                                 "  -splash                Show splash screen on startup (default: 1)\n";
    EXPECT_TRUE(box.detailedText().startsWith("Options:\n"));
    EXPECT_TRUE(box.detailedText().contains("  -datadir=<dir>"));
    // The GUI options come last, after a blank line that parts them from the core's.
    EXPECT_TRUE(box.detailedText().endsWith("\n\n" + strUiOptions));

    // Descriptor 1 is standard output. The capture has to begin before the usage is printed, and
    // Finish hands over what was written.
    CCaptureFd captureStdout(1);
    box.printUsage();
    const QString strPrinted = QString::fromStdString(captureStdout.Finish());
    EXPECT_EQ(strPrinted, strHeader + "\n" + box.detailedText());

    // present() runs it modally until answered.
    CModalAnswer answer;
    box.present();
    ASSERT_EQ(answer.boxes.size(), 1u);
    EXPECT_EQ(answer.boxes[0].title, "Quorvella-qt");
}
