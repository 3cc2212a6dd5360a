#include "qt/notificator.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a modal message box showed while a notice was given, if one did.
struct ShownBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool okIsDefault = false;
    QWidget* parent = nullptr;
};

// Runs the notice and closes a modal box it opens, recording the box.
ShownBox Observe(const std::function<void()>& notice)
{
    ShownBox seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
        seen.parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    notice();
    // A notice that opened nothing returns at once; the check still runs.
    QApplication::processEvents();
    return seen;
}

}  // namespace

// Without a tray, or with a tray icon but no running system tray (as on the
// offscreen platform, which still answers that it supports tray messages),
// only critical notices are shown, as a message box; the others are dropped.
TEST(NotificatorTest, WithoutASystemTrayOnlyCriticalNoticesShowABox)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QWidget window;
    QSystemTrayIcon tray;
    tray.show();

    struct Case {
        QSystemTrayIcon* tray;
        Notificator::Class cls;
        bool boxShown;
    };
    const Case cases[] = {
        {nullptr, Notificator::Information, false},
        {nullptr, Notificator::Warning, false},
        {nullptr, Notificator::Critical, true},
        {&tray, Notificator::Information, false},
        {&tray, Notificator::Warning, false},
        {&tray, Notificator::Critical, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tray " << (c.tray != nullptr) << " class " << c.cls);
        Notificator notificator("Quorvella-qt", c.tray, &window);
        const ShownBox seen = Observe([&] {
            notificator.notify(c.cls, "URI handling", "URI can not be parsed!",
                               QIcon(), 2500);
        });
        EXPECT_EQ(seen.shown, c.boxShown);
        if (c.boxShown) {
            EXPECT_EQ(seen.title, "URI handling");
            EXPECT_EQ(seen.text, "URI can not be parsed!");
            EXPECT_EQ(seen.icon, QMessageBox::Critical);
            EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            EXPECT_TRUE(seen.okIsDefault);
            EXPECT_EQ(seen.parent, &window);
        }
    }
}

TEST(NotificatorTest, ShorterOverloadsAndNoParent)
{
    Notificator notificator("Quorvella-qt", nullptr, nullptr);
    ShownBox seen = Observe([&] { notificator.notify(Notificator::Critical, "Error", "three arguments"); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "three arguments");
    EXPECT_EQ(seen.parent, nullptr);

    seen = Observe([&] { notificator.notify(Notificator::Critical, "Error", "four arguments", QIcon()); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "four arguments");

    seen = Observe([&] { notificator.notify(Notificator::Information, "Incoming transaction", "dropped"); });
    EXPECT_FALSE(seen.shown);
}
