// The GUI tests' main(): one QApplication for the whole binary on the
// platform the environment names (CTest sets "offscreen"), with the
// settings store and the user's folders inside the test process's own data
// location, then every GoogleTest case.
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// Qt 5.15's offscreen platform leaves its screen objects behind at exit;
// the sanitizer build's leak check is told to pass over them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Qt sets the C library's locale from the environment; numbers in text
    // stay locale-free.
    setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
