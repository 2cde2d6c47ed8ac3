// The number readers of script attributes, as the C formats they stand for read: "%d", "%f" and
// "%<width>x", with numbers beyond the range held at its ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "scenario/Element.h"

namespace {

TEST(NumberReaders, DecimalsAreHeldAtTheEndsOfAnInt)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {" \t-7x", -7},
        {"+5", 5},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999999", INT32_MIN},
        {"+-5", 0},
        {"-+5", 0},
        {"0x10", 0},
        {"", 0},
        {"abc", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Scenario::ScanDecimal(c.text), c.value) << c.text;
}

TEST(NumberReaders, RealsBeyondADoubleAreHeldAtItsLargestAndTinyOnesAreZero)
{
    constexpr double Largest = std::numeric_limits<double>::max();
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5},
        {" -0.25", -0.25},
        {"2147483648", 2147483648.0},
        {"1e400", Largest},
        {"-1e400", -Largest},
        {"123456789e301", Largest},
        {"0.000001e310", 1e304},
        {"1e-400", 0.0},
        {"-0.0000000001e-320", 0.0},
        {"0.1e-330", 0.0},
        {"10000e-330", 0.0},
        {"inf", 0.0},
        {"+-1", 0.0},
        {"", 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(Scenario::ScanReal(c.text), c.value) << c.text;
}

TEST(NumberReaders, HexadecimalsTakeSignAndPrefixWithinTheirWidth)
{
    const struct {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"ff0000", 0xFF0000u},
        {"  FFe0E0", 0xFFE0E0u},
        {"12abCD99", 0x12ABCDu},
        {"0x12", 0x12u},
        {"0X1f", 0x1Fu},
        {"0xff0000", 0xFF00u},  // the prefix counts in the width, as for the C reader
        {"+ff", 0xFFu},
        {"-1", 0xFFFFFFFFu},
        {"-0x10", 0xFFFFFFF0u},
        {"0x", 0u},
        {"0xg", 0u},
        {"-", 0u},
        {"+-1", 0u},
        {"zz", 0u},
        {"", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(Scenario::ScanHex(c.text, 6), c.value) << c.text;
    EXPECT_EQ(Scenario::ScanHex("123456789", 9), 0xFFFFFFFFu) << "too large: the largest";
    EXPECT_EQ(Scenario::ScanHex("-123456789", 10), 0xFFFFFFFFu);
}

}  // namespace
