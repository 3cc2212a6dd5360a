/*
 * Gives the windows small helpers that work from their arguments, the desktop or the file system
 * and keep nothing between calls but one compiled pattern. The text helpers build on each other:
 * time stamps go through the date formatter, and UTF-8 text through the escaper. The autostart
 * functions share one path, and whether the entry exists on disk is the whole setting. Writing an
 * entry first quotes the executable's path for the command line and then escapes the result for
 * the file.
 */
#include "qt/guiutil.h"

#include "qt/corebridge.h"
#include "qt/norvaneaddressvalidator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleValidator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace GUIUtil {

QString formatDateTime(const QDateTime& date)
{
    return QLocale::system().toString(date.date(), QLocale::ShortFormat) + " " + date.toString("hh:mm");
}

QString formatTimestamp(int64_t nTime)
{
    return formatDateTime(QDateTime::fromSecsSinceEpoch(nTime));
}

QFont fixedPitchFont()
{
    QFont font("Monospace");
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void prepareAddressEdit(QLineEdit* edit, QWidget* parent)
{
    edit->setMaxLength(35);
    edit->setValidator(new NorvaneAddressValidator(parent));
    edit->setFont(fixedPitchFont());
}

void prepareAmountEdit(QLineEdit* edit, QWidget* parent)
{
    auto* validator = new QDoubleValidator(parent);
    validator->setDecimals(8);
    validator->setBottom(0);
    edit->setValidator(validator);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString htmlSafe(const QString& str, bool fMultiLine)
{
    QString escaped = str.toHtmlEscaped();
    // Escaping has to come first: done after this replacement, it would turn the inserted break
    // tags into visible text.
    if (fMultiLine)
        escaped.replace("\n", "<br>\n");
    return escaped;
}

QString htmlSafeUtf8(const std::string& str, bool fMultiLine)
{
    return htmlSafe(QString::fromStdString(str), fMultiLine);
}

QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       QString* selectedSuffixOut)
{
    const QString strStart =
        dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : dir;
    QString strSelectedFilter;
    QString strFile = QFileDialog::getSaveFileName(parent, caption, strStart, filter, &strSelectedFilter);

    // Captures what stands between "(*." and the closing bracket of a filter: "Wallet Data
    // (*.dat)" yields "dat". It is static so that the pattern is compiled once.
    static const QRegularExpression filterSuffix(QRegularExpression::anchoredPattern(".* \\(\\*\\.(.*)[ \\)]"));
    const QRegularExpressionMatch match = filterSuffix.match(strSelectedFilter);
    const QString strSuffix = match.hasMatch() ? match.captured(1) : QString();

    if (!strFile.isEmpty() && QFileInfo(strFile).suffix().isEmpty() && !strSuffix.isEmpty()) {
        // A name that ends in a point has an empty suffix too, so "file." must not get a second
        // point.
        if (!strFile.endsWith("."))
            strFile += ".";
        strFile += strSuffix;
    }
    // The suffix is handed out even when the dialog was cancelled; the empty return value is what
    // tells the caller of that.
    if (selectedSuffixOut)
        *selectedSuffixOut = strSuffix;
    return strFile;
}

bool isWidgetCovered(QWidget* w)
{
    // The widget must be a top-level window, because what is found at each point is judged by its
    // window. Coordinates run to width - 1 and height - 1: for 850 by 550 the far corner is (849,
    // 549) and the centre (425, 275).
    const QPoint points[] = {QPoint(0, 0), QPoint(w->width() - 1, 0), QPoint(0, w->height() - 1),
                             QPoint(w->width() - 1, w->height() - 1), QPoint(w->width() / 2, w->height() / 2)};
    for (const QPoint& point : points) {
        QWidget* atPoint = QApplication::widgetAt(w->mapToGlobal(point));
        // No widget of this application at the point also counts as covered.
        if (!atPoint || atPoint->window() != w)
            return true;
    }
    return false;
}

void showDebugLog()
{
    const QString strLog = DebugLogPath();
    if (QFileInfo::exists(strLog))
        QDesktopServices::openUrl(QUrl::fromLocalFile(strLog));
}

void copyColumnToClipboard(QAbstractItemView* view, int column, int role)
{
    if (!view || !view->selectionModel())
        return;
    // selectedRows lists only rows that are selected over all their columns, so a single selected
    // cell copies nothing.
    const QModelIndexList selection = view->selectionModel()->selectedRows(column);
    if (!selection.isEmpty())
        QApplication::clipboard()->setText(selection.at(0).data(role).toString());
}

namespace {

// One argument of an Exec line: quoted, with the characters that are
// special inside quotes escaped, "%" doubled (field codes).
QString QuotedExecArgument(const QString& str)
{
    QString strQuoted = "\"";
    for (const QChar c : str) {
        // The path /opt/a$b%c comes out as "/opt/a\$b%%c", with the quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            strQuoted += '\\';
        strQuoted += c;
        if (c == '%')
            strQuoted += '%';
    }
    return strQuoted + "\"";
}

// A desktop entry's string value: backslashes and control characters
// escaped, as the format reads them.
QString EscapedValue(const QString& str)
{
    QString strEscaped;
    for (const QChar c : str) {
        if (c == '\\')
            strEscaped += "\\\\";
        else if (c == '\n')
            strEscaped += "\\n";
        else if (c == '\t')
            strEscaped += "\\t";
        else if (c == '\r')
            strEscaped += "\\r";
        else
            strEscaped += c;
    }
    return strEscaped;
}

}  // namespace

QString autostartLinkPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/Quorvella.desktop";
}

bool isAutostartEnabled()
{
    return QFileInfo::exists(autostartLinkPath());
}

bool setAutostartEnabled(bool fOn)
{
    const QString strPath = autostartLinkPath();
    // Removal comes first, so that a failure further down does not leave an entry that starts an
    // older executable.
    QFile::remove(strPath);
    if (!fOn)
        return true;
    // Linux's link to the running binary. The target is empty when the link can not be read, and
    // then no entry is written.
    const QString strExecutable = QFile::symLinkTarget("/proc/self/exe");
    if (strExecutable.isEmpty() || !QDir().mkpath(QFileInfo(strPath).path()))
        return false;
    // QSaveFile writes to a temporary file and renames it in commit, so a half-written entry never
    // appears under the final name. A failed write makes commit return false, which is why the
    // result of write is not looked at.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // "-min" stays outside the quotes, as an argument of its own. Quoting goes before escaping
    // because a reader undoes them in reverse: a "$" in the path becomes "\$" and then "\\$" in
    // the file.
    const QString strEntry = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Quorvella\n"
                             "Exec=" +
                             EscapedValue(QuotedExecArgument(strExecutable) + " -min") +
                             "\n"
                             "Path=" +
                             EscapedValue(QFileInfo(strExecutable).path()) +
                             "\n"
                             "Terminal=false\n";
    file.write(strEntry.toUtf8());
    return file.commit();
}

}  // namespace GUIUtil
