#include "utility/ExpressionParser.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Utility {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// "%d": blanks skipped, optional sign, decimal digits up to the first other character; a side
// that does not start with a number is 0. Out-of-range numbers saturate instead of overflowing.
int ReadInteger(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > std::int64_t{std::numeric_limits<int>::max()} + 1) break;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

int ExpressionParser::FindOperator(std::string_view text, std::string& op) const
{
    // Operator bytes are ASCII and can never be the trail byte of a double-byte character, so a
    // plain byte search is safe on UTF-8 as well as on the code page.
    for (std::string_view candidate : Operators) {
        const std::size_t at = text.find(candidate);
        if (at != std::string_view::npos && at > 0) {
            op = candidate;
            return static_cast<int>(at);
        }
    }
    return -1;
}

void ExpressionParser::Split(std::string_view text, std::string& left, std::string& op, std::string& right) const
{
    if (text.size() < 3) throw std::invalid_argument("condition too short");
    std::string found;
    const int at = FindOperator(text, found);
    if (at < 0) throw std::invalid_argument("no comparison operator");
    const std::size_t rest = text.size() - found.size() - static_cast<std::size_t>(at);
    if (rest == 0) throw std::invalid_argument("nothing after the operator");
    std::string ignored;
    const std::string_view l = Trim(text.substr(0, static_cast<std::size_t>(at)));
    if (FindOperator(l, ignored) >= 0) throw std::invalid_argument("operator on the left side");
    const std::string_view r = Trim(text.substr(static_cast<std::size_t>(at) + found.size()));
    if (FindOperator(r, ignored) >= 0) throw std::invalid_argument("operator on the right side");
    left = l;
    op = found;
    right = r;
}

int ExpressionParser::Evaluate(std::string_view text) const
{
    std::string left, op, right;
    Split(text, left, op, right);
    int kind = 0;
    while (Operators[kind] != op) ++kind;
    return Compare(left, kind, right);
}

int ExpressionParser::Compare(std::string_view left, int kind, std::string_view right) const
{
    const int a = ReadInteger(left);
    const int b = ReadInteger(right);
    switch (kind) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a <= b;
    case 3: return a >= b;
    case 4: return a < b;
    case 5: return a > b;
    default: return 0;
    }
}

}  // namespace Utility
