// Checks that hold unless the program itself is wrong. Unlike assert they
// stay on in every build: a failed one prints "Assertion failed: <check>" with
// its place to standard error and stops the process. Nothing else is needed
// for it, so every file may use it.
#ifndef QUORVELLA_SUPPORT_ASSERT_H
#define QUORVELLA_SUPPORT_ASSERT_H

// Checks that hold unless the program itself is wrong. Unlike assert they
// stay on in every build: a failed one prints "Assertion failed: <check>" with
// its place to standard error and stops the process.
[[noreturn]] void FailCheck(const char* pszCheck, const char* pszFile, int nLine);
#define ALWAYS_ASSERT(cond)                           \
    do {                                              \
        if (!(cond))                                  \
            FailCheck(#cond, __FILE__, __LINE__);     \
    } while (0)

#endif  // QUORVELLA_SUPPORT_ASSERT_H
