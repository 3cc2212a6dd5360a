/*
 * Checks version texts: each part takes two decimal digits, and a zero fourth part is dropped
 * except in the full text, so 1020300 gives 1.2.3.
 */
#include "common/version.h"

#include "support/serialize.h"

#include <gtest/gtest.h>

TEST(Version, VersionTexts)
{
    EXPECT_EQ(VersionToText(1000000), "1.0.0");
    EXPECT_EQ(VersionToText(1020304), "1.2.3.4");
    EXPECT_EQ(VersionToText(1020300), "1.2.3");
    EXPECT_EQ(VersionToText(CLIENT_NUMBER), "1.0.0");
    EXPECT_EQ(FullVersionText(), "v1.0.0.0");
    EXPECT_EQ(strClientDate, "");
    EXPECT_EQ(SubVersionText(strClientName, CLIENT_NUMBER, {}), "/Quorvella:1.0.0/");
    EXPECT_EQ(SubVersionText("Quorvella", 1020304, {"a", "b c"}), "/Quorvella:1.2.3.4(a; b c)/");
}
