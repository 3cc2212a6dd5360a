#include "qt/guientry.h"

#include "common/uisignals.h"
#include "qt/corebridge.h"
#include "qt/guitranslators.h"
#include "qt/clientmodel.h"
#include "qt/norvanegui.h"
#include "test/qt/modalanswer.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace {

QString Probe(const char* psz)
{
    return QCoreApplication::translate("Probe", psz);
}

}  // namespace

TEST(GuiTranslatorsTest, TheMoreSpecificCatalogueWinsOursOverTheToolkits)
{
    // The four test catalogues (catalogues/*.ts): "A" in all of them, "B" in
    // all but ours of the locale, "C" only in the toolkit's of the language.
    const QString strDir = QUORVELLA_TEST_CATALOGUE_DIR;
    struct Case {
        const char* pszLocale;
        const char* pszA;
        const char* pszB;
        const char* pszC;
    };
    const Case cases[] = {
        {"de_DE", "A de_DE", "B de", "C qt_de"},
        // No '_': the language name is empty, only the locale's loads succeed.
        {"de", "A de", "B de", "C qt_de"},
        {"fr_FR", "A", "B", "C"},
        {"", "A", "B", "C"},
    };
    for (const Case& c : cases) {
        {
            GuiTranslators translators;
            translators.install(qApp, c.pszLocale, strDir, strDir);
            EXPECT_EQ(Probe("A"), c.pszA) << c.pszLocale;
            EXPECT_EQ(Probe("B"), c.pszB) << c.pszLocale;
            EXPECT_EQ(Probe("C"), c.pszC) << c.pszLocale;
        }
        // Gone with the object.
        EXPECT_EQ(Probe("A"), "A");
    }
    EXPECT_EQ(GuiTranslators::languageOf("de_DE"), "de");
    EXPECT_EQ(GuiTranslators::languageOf("sr_RS_latin"), "sr_RS");
    EXPECT_EQ(GuiTranslators::languageOf("de"), "");

    // The core's texts, in their own context.
    {
        GuiTranslators translators;
        translators.install(qApp, "de_DE", strDir, strDir);
        EXPECT_EQ(GuiTranslate("Loading wallet..."), "Lade Brieftasche...");
        EXPECT_EQ(GuiTranslate("Loading block index..."), "Loading block index...");
        EXPECT_EQ(Probe("Loading wallet..."), "Loading wallet...");
    }
    EXPECT_EQ(GuiTranslate("Loading wallet..."), "Loading wallet...");
}

TEST(GuiEntryDeathTest, RunawayExceptionShowsItsBoxAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child tells what its box said on standard error.
    const auto runaway = [](bool fStandard) {
        CModalAnswer answer;
        answer.onBox = [](const CModalAnswer::Box& box) {
            fprintf(stderr, "box [%s] [%s]\n", qPrintable(box.title), qPrintable(box.text));
        };
        if (fStandard) {
            const std::runtime_error error("the main window could not be built");
            ReportRunawayException(&error);
        }
        ReportRunawayException(nullptr);
    };
    // POSIX patterns: the line feeds are real ones.
    EXPECT_EXIT(runaway(true), ::testing::ExitedWithCode(1),
                "\\*\\*\\*\\*\n"
                "EXCEPTION: St13runtime_error       \n"
                "the main window could not be built       \n"
                ".* in Runaway exception       \n"
                ".*box \\[Runaway exception\\] \\[A fatal error occurred. Quorvella can no longer continue "
                "safely and will quit.\n\nEXCEPTION: St13runtime_error       \n"
                "the main window could not be built");
    EXPECT_EXIT(runaway(false), ::testing::ExitedWithCode(1),
                "box \\[Runaway exception\\] \\[A fatal error occurred. Quorvella can no longer continue "
                "safely and will quit.\n\nUNKNOWN EXCEPTION       \n");
}

TEST(MainWindowTest, ClosingEndsTheEventLoopAndAboutQtHasTheToolkitsLogo)
{
    NorvaneGUI window;
    EXPECT_EQ(window.windowTitle(), "Quorvella - Wallet");
    // Without tray options (no options model at all) closing quits.
    ClientModel clientModel(nullptr);
    window.attachClientModel(&clientModel);
    window.show();
    // The application's own loop: a quit ends every loop until the next one
    // of the application starts.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    safety.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);

    bool fFound = false;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->menuRole() != QAction::AboutQtRole)
            continue;
        fFound = true;
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_FALSE(action->icon().pixmap(64, 64).isNull());
    }
    EXPECT_TRUE(fFound);
    EXPECT_TRUE(QFile::exists(":/qt-project.org/qmessagebox/images/qtlogo-64.png"));
    window.attachClientModel(nullptr);
}
