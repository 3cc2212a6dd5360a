// Notificator: short desktop notices. With a tray icon on a desktop whose
// system tray is running and shows balloons, every notice becomes a balloon
// of the tray icon; otherwise only critical notices are shown, as a modal
// message box over the parent widget, and the others are dropped. The
// choice is made once, at construction.
#ifndef QUORVELLA_QT_NOTIFICATOR_H
#define QUORVELLA_QT_NOTIFICATOR_H

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;
class QWidget;

class Notificator : public QObject
{
    Q_OBJECT

public:
    // The tray icon is not owned; null means no tray.
    Notificator(const QString& programName, QSystemTrayIcon* trayIcon, QWidget* parent);

    enum Class {
        Information = 0,
        Warning = 1,
        Critical = 2,
    };

public slots:
    // Shows a notice of the class for millisTimeout milliseconds (the tray
    // decides how long; the message box stays until it is closed). The tray
    // draws its own icon for the class, so icon is not shown.
    void notify(Class cls, const QString& title, const QString& text, const QIcon& icon,
                int millisTimeout);
    void notify(Class cls, const QString& title, const QString& text, const QIcon& icon);
    void notify(Class cls, const QString& title, const QString& text);

signals:
    // Every notice given, before it is shown or dropped: what a test or
    // another observer sees of notices the desktop may not show.
    void noticeGiven(int cls, const QString& title, const QString& text);

private:
    enum Mode {
        None = 0,
        QSystemTray = 2,
    };

    void notifyViaTray(Class cls, const QString& title, const QString& text, const QIcon& icon,
                       int millisTimeout);

    QWidget* parent;
    QString programName;
    Mode mode;
    QSystemTrayIcon* trayIcon;
};

#endif  // QUORVELLA_QT_NOTIFICATOR_H
