// GUIUtil: the small operations several windows share. Dates and times as
// text, the fixed-pitch font and the set-up of address and amount fields,
// HTML escaping, a save-file dialog that completes the file suffix, whether
// a window is covered, opening the log, copying a table cell, and the
// start-at-log-in entry. The
// tool-tip filter, the usage box and the connection type of calls into the
// GUI thread are qt/tooltipfilter.h, qt/helpmessagebox.h and qt/guithread.h.
// Everything here runs on the GUI thread.
#ifndef QUORVELLA_QT_GUIUTIL_H
#define QUORVELLA_QT_GUIUTIL_H

#include <QDateTime>
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace GUIUtil {

// The system locale's short date, a blank, and the time as "hh:mm".
QString formatDateTime(const QDateTime& date);
// formatDateTime of the moment, in local time.
QString formatTimestamp(int64_t nTime);

// "Monospace", hinted as a typewriter face: for addresses.
QFont fixedPitchFont();

// An address field: at most 35 characters, a NorvaneAddressValidator
// (parented to parent), the fixed-pitch font.
void prepareAddressEdit(QLineEdit* edit, QWidget* parent);
// An amount field: a validator of 8 decimals from 0 up (parented to parent),
// aligned right and vertically centred.
void prepareAmountEdit(QLineEdit* edit, QWidget* parent);

// The text with &, <, > and " as character entities; with fMultiLine each
// "\n" then becomes "<br>\n".
QString htmlSafe(const QString& str, bool fMultiLine = false);
// htmlSafe of the text read as UTF-8.
QString htmlSafeUtf8(const std::string& str, bool fMultiLine = false);

// A save-file dialog (started in dir, or the documents folder when dir is
// empty) whose answer gets the suffix of the selected filter, "Name
// (*.suffix)", when it has none of its own: "file" and "file." become
// "file.suffix", "file.txt" stays. The suffix goes to selectedSuffixOut
// when given. Empty when cancelled.
QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       QString* selectedSuffixOut);

// Whether another window covers one of five points of the window: its four
// corners and its centre.
bool isWidgetCovered(QWidget* w);

// Opens "debug.log" of the network-specific data directory with the
// desktop's handler, when it exists.
void showDebugLog();

// Puts the given role of the given column of the view's first selected row on
// the clipboard; nothing without a selection.
void copyColumnToClipboard(QAbstractItemView* view, int column, int role);

// The start-at-log-in entry: an XDG autostart entry "Quorvella.desktop" in
// the autostart folder of the user's configuration folder
// ($XDG_CONFIG_HOME/autostart), which starts the running executable with
// "-min".
QString autostartLinkPath();
bool isAutostartEnabled();
// Removes the entry, and with fOn writes it again for the executable now
// running; false when it could not be written.
[[nodiscard]] bool setAutostartEnabled(bool fOn);

}  // namespace GUIUtil

#endif  // QUORVELLA_QT_GUIUTIL_H
