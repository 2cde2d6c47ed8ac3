/*
 * Tests Utility::SaturateCast, which converts between arithmetic types without overflow. Values
 * beyond the target's range, infinities included, clamp to its lowest or highest value. Values
 * inside the range convert as a plain cast would, with floating to integer truncating toward zero.
 * NaN becomes 0 for an integer target and stays NaN for a floating one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "utility/Saturate.h"

namespace {

using Utility::SaturateCast;

constexpr float FloatMax = std::numeric_limits<float>::max();
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

TEST(SaturateCast, FloatingToIntegerTruncatesWithinTheRangeAndHoldsAtItsEnds)
{
    const struct {
        double value;
        int expected;
    } cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {1e300, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {-1e300, INT32_MIN},
        {Infinity, INT32_MAX},
        {-Infinity, INT32_MIN},
        {NotANumber, 0},
    };
    // Both ends of the range are reachable: 2147483647.9 truncates to INT32_MAX itself, and
    // -2147483648.9 to INT32_MIN.
    for (const auto& c : cases) EXPECT_EQ(SaturateCast<int>(c.value), c.expected) << c.value;

    // A float just below 2^31 is the largest one an int holds; the next is 2^31 itself.
    EXPECT_EQ(SaturateCast<int>(2147483520.0f), 2147483520);
    EXPECT_EQ(SaturateCast<int>(2147483647.0f), INT32_MAX) << "rounds to 2^31 as a float";
    EXPECT_EQ(SaturateCast<int>(-2147483648.0f), INT32_MIN);
    // Negative inputs give 0 for an unsigned target, fractions as well as whole numbers.
    EXPECT_EQ(SaturateCast<std::uint32_t>(-0.5f), 0u);
    EXPECT_EQ(SaturateCast<std::uint32_t>(-1.0f), 0u);
    EXPECT_EQ(SaturateCast<std::uint32_t>(5e9), UINT32_MAX);
    // 1e19 exceeds INT64_MAX (about 9.22e18), so the float input clamps to the top.
    EXPECT_EQ(SaturateCast<std::int64_t>(1e19f), INT64_MAX);
    EXPECT_EQ(SaturateCast<std::int64_t>(-1e19), INT64_MIN);
    // 255.5 truncates to 255, which still fits in uint8.
    EXPECT_EQ(SaturateCast<std::uint8_t>(255.5), 255);
    EXPECT_EQ(SaturateCast<std::int16_t>(-40000.0), INT16_MIN);
}

TEST(SaturateCast, IntegersAndWideFloatsHoldAtTheEndsOfTheNarrowerType)
{
    // Integer-to-integer narrowing clamps too: INT32_MIN − 512 holds at INT32_MIN, and UINT32_MAX
    // holds at INT32_MAX.
    EXPECT_EQ(SaturateCast<int>(std::int64_t{INT32_MIN} - 512), INT32_MIN);
    EXPECT_EQ(SaturateCast<int>(std::int64_t{INT32_MAX} + 1), INT32_MAX);
    EXPECT_EQ(SaturateCast<int>(std::int64_t{-7}), -7);
    EXPECT_EQ(SaturateCast<int>(UINT32_MAX), INT32_MAX);
    EXPECT_EQ(SaturateCast<std::uint32_t>(-1), 0u);
    EXPECT_EQ(SaturateCast<std::uint64_t>(INT64_MIN), 0u);

    // Narrowing double to float clamps finite overflow to ±FloatMax instead of giving infinity.
    // Even an infinite input comes out as the largest finite float.
    EXPECT_EQ(SaturateCast<float>(1e300), FloatMax);
    EXPECT_EQ(SaturateCast<float>(-1e300), -FloatMax);
    EXPECT_EQ(SaturateCast<float>(static_cast<double>(Infinity)), FloatMax);
    EXPECT_EQ(SaturateCast<float>(Infinity), FloatMax);
    EXPECT_EQ(SaturateCast<float>(1.5), 1.5f);
    // NaN passes through as NaN, which the self-inequality check detects.
    EXPECT_TRUE(SaturateCast<float>(NotANumber) != SaturateCast<float>(NotANumber));
    EXPECT_EQ(SaturateCast<double>(-Infinity), std::numeric_limits<double>::lowest());
    // INT64_MAX rounds to 2^63 as a double, and the literal rounds to the same value.
    EXPECT_EQ(SaturateCast<double>(INT64_MAX), 9223372036854775807.0);
}

}  // namespace
