/*
 * Routes each notice by the mode fixed in the constructor. The shorter notify overloads fill in
 * defaults and pass on to the full one, so noticeGiven is emitted once per call, ahead of any
 * display. The full overload then calls notifyViaTray, opens a message box or does nothing.
 */
#include "qt/notificator.h"

#include <QMessageBox>
#include <QSystemTrayIcon>

namespace {

constexpr int DEFAULT_TIMEOUT_MS = 10000;

}  // namespace

Notificator::Notificator(const QString& programName, QSystemTrayIcon* trayIcon, QWidget* parent)
    : QObject(parent),
      parent(parent),
      programName(programName),
      mode(None),
      trayIcon(trayIcon)
{
    // Qt answers that X11 desktops support tray messages even when no tray
    // is running, where a balloon would be lost: the tray must be there too.
    if (trayIcon && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
        mode = QSystemTray;
}

void Notificator::notify(Class cls, const QString& title, const QString& text, const QIcon& icon,
                         int millisTimeout)
{
    emit noticeGiven(cls, title, text);
    switch (mode) {
    case QSystemTray:
        notifyViaTray(cls, title, text, icon, millisTimeout);
        break;
    case None:
        // The box runs its own event loop, so notify returns only after the user closes it.
        if (cls == Critical)
            QMessageBox::critical(parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
        break;
    }
}

void Notificator::notify(Class cls, const QString& title, const QString& text, const QIcon& icon)
{
    notify(cls, title, text, icon, DEFAULT_TIMEOUT_MS);
}

void Notificator::notify(Class cls, const QString& title, const QString& text)
{
    notify(cls, title, text, QIcon(), DEFAULT_TIMEOUT_MS);
}

void Notificator::notifyViaTray(Class cls, const QString& title, const QString& text,
                                const QIcon& /*icon*/, int millisTimeout)
{
    // Qt's values differ from Class by one (its 0 is NoIcon), so the class is mapped, not cast.
    QSystemTrayIcon::MessageIcon type = QSystemTrayIcon::NoIcon;
    switch (cls) {
    case Information: type = QSystemTrayIcon::Information; break;
    case Warning: type = QSystemTrayIcon::Warning; break;
    case Critical: type = QSystemTrayIcon::Critical; break;
    }
    // trayIcon is not checked here: this mode is set only with a non-null icon, which must outlive
    // its use.
    trayIcon->showMessage(title, text, type, millisTimeout);
}
