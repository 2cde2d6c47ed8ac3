/*
 * Tests Utility::ExpressionParser, which splits a text at one comparison operator and compares the
 * two sides. Evaluate returns 1 or 0, or throws std::invalid_argument for malformed text. Split,
 * FindOperator and Compare are checked on their own as well.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "utility/ExpressionParser.h"

namespace {

struct Case {
    const char* text;
    int result;  // -1: malformed, raises
};

// Sides that are not numbers compare as 0, and digits are read up to the first non-digit, so
// "12abc==12" is 1 and "a=<b" is 0 < 0. A side of only spaces still evaluates, but an empty side
// or a second operator raises.
const Case Cases[] = {
    {"5>=3", 1},     {"3 == 3", 1},   {"2!=2", 0},     {"-1<0", 1},      {"4<=4", 1},
    {"5<=4", 0},     {"3>=4", 0},     {"7>6", 1},      {"6>6", 0},       {"1==2", 0},
    {"1!=2", 1},     {"a=<b", 0},     {"  ==4", 0},    {"12abc==12", 1}, {"x>-1", 1},
    {"\t8 >\n 7 ", 1}, {"99999999999>2147483647", 0},
    {"1<2<3", -1},   {"a=b", -1},     {"<5", -1},      {"5<", -1},       {"10<", -1},
    {"==5", -1},     {"", -1},        {"5==3!=1", -1}, {"abc", -1},
};

TEST(ExpressionParserTest, EvaluatesOrRejectsEveryCase)
{
    Utility::ExpressionParser parser;
    for (const Case& c : Cases) {
        if (c.result < 0) {
            EXPECT_THROW(parser.Evaluate(c.text), std::invalid_argument) << c.text;
        } else {
            EXPECT_EQ(parser.Evaluate(c.text), c.result) << c.text;
        }
    }
}

TEST(ExpressionParserTest, SplitsAtTheFirstOperatorOfTheTable)
{
    Utility::ExpressionParser parser;
    std::string left, op, right;
    parser.Split("a <= b", left, op, right);
    EXPECT_EQ(left, "a");
    EXPECT_EQ(op, "<=");
    EXPECT_EQ(right, "b");
    // "=<" is not an operator in the table, so the split falls at "<" and the "=" stays with the
    // left side.
    parser.Split("a=<b", left, op, right);
    EXPECT_EQ(left, "a=");
    EXPECT_EQ(op, "<");
    EXPECT_EQ(right, "b");
    // An operator at the very start of the text is reported as -1, the same as not found, which is
    // why "==5" raises.
    EXPECT_EQ(parser.FindOperator("==5", op), -1);
    // The middle argument selects the operator kind; 6 is none of the known kinds and yields 0.
    EXPECT_EQ(parser.Compare("1", 6, "1"), 0) << "unknown kind";
}

}  // namespace
