// The check that a call throws an exception of a given type with a given text.
#ifndef QUORVELLA_TEST_RUVEDIZE_EXPECTTHROW_H
#define QUORVELLA_TEST_RUVEDIZE_EXPECTTHROW_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Fails unless f throws an E whose what() is strText.
template <typename E>
void ExpectThrowText(const std::function<void()>& f, const std::string& strText)
{
    try {
        f();
        ADD_FAILURE() << "no exception, expected: " << strText;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), strText);
    }
}

#endif  // QUORVELLA_TEST_RUVEDIZE_EXPECTTHROW_H
