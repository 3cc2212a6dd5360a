#include "hashes/vectorcode.h"

#include <gtest/gtest.h>

// Any level up to the supported one can be chosen; a higher one gives the
// supported one, so no module ever runs instructions the processor lacks.
TEST(VectorCodeTests, ChoiceIsCappedAtTheSupportedLevel)
{
    const VectorCode supported = SupportedVectorCode();
    for (VectorCode code : {VECTOR_CODE_PLAIN, VECTOR_CODE_AVX2, VECTOR_CODE_AVX512}) {
        UseVectorCode(code);
        EXPECT_EQ(ActiveVectorCode(), code <= supported ? code : supported) << code;
    }
    UseVectorCode(supported);
    EXPECT_EQ(ActiveVectorCode(), supported);
}
