#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Utility {

// Evaluates the script language's conditions: one comparison of two integers ("5>=3") once the
// variables' values are in place. No arithmetic, no logic, no parentheses. A malformed condition
// throws std::invalid_argument, which the script's conditional command catches.
class ExpressionParser {
public:
    virtual ~ExpressionParser() = default;

    // Search order; the index is the comparison kind.
    static constexpr std::array<std::string_view, 6> Operators = {"==", "!=", "<=", ">=", "<", ">"};

    int Evaluate(std::string_view text) const;
    void Split(std::string_view text, std::string& left, std::string& op, std::string& right) const;
    // Byte position of the first qualifying operator (never at position 0), or -1.
    int FindOperator(std::string_view text, std::string& op) const;
    int Compare(std::string_view left, int kind, std::string_view right) const;
};

}  // namespace Utility
