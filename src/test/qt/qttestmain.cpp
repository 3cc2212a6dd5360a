// The GUI tests' main(): one QApplication for the whole binary on the
// platform the environment names (CTest sets "offscreen"), with the
// settings store and the user's folders inside the test process's own data
// location, then every GoogleTest case.
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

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
