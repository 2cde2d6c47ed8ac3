#include "scenario/Element.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "utility/Saturate.h"

namespace Scenario {

namespace {

// Leading white space as the C readers skip it.
std::size_t SkipBlanks(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at;
}

// Whether a decimal real too far from 0 to be a double lies beyond the largest one rather than
// below the smallest: its decimal exponent, counted from the first significant digit, is positive.
bool BeyondLargest(std::string_view number)
{
    std::size_t at = 0;
    long long magnitude = 0;
    while (at < number.size() && number[at] == '0') ++at;
    for (; at < number.size() && number[at] >= '0' && number[at] <= '9'; ++at) ++magnitude;
    if (at < number.size() && number[at] == '.') {
        ++at;
        if (magnitude == 0) {
            for (; at < number.size() && number[at] == '0'; ++at) --magnitude;
        }
        while (at < number.size() && number[at] >= '0' && number[at] <= '9') ++at;
    }
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        ++at;
        const bool negative = at < number.size() && number[at] == '-';
        if (at < number.size() && (number[at] == '-' || number[at] == '+')) ++at;
        long long exponent = 0;
        for (; at < number.size() && number[at] >= '0' && number[at] <= '9'; ++at)
            exponent = std::min(exponent * 10 + (number[at] - '0'), 1'000'000'000LL);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

}  // namespace

int ScanDecimal(std::string_view text)
{
    std::size_t at = SkipBlanks(text);
    if (at < text.size() && text[at] == '+') {
        ++at;
        // from_chars reads a minus of its own: "+-1" is no number, as for the C reader.
        if (at < text.size() && text[at] == '-') return 0;
    }
    long long value = 0;
    const char* begin = text.data() + at;
    auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) return at < text.size() && *begin == '-' ? INT32_MIN : INT32_MAX;
    if (result.ec != std::errc()) return 0;
    return Utility::SaturateCast<int>(value);
}

double ScanReal(std::string_view text)
{
    std::size_t at = SkipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // from_chars reads no sign of its own here: "+-1" is no number, as for the C reader.
    if (at >= text.size() || text[at] == '-' || text[at] == '+') return 0.0;
    double value = 0.0;
    const char* begin = text.data() + at;
    const auto result = std::from_chars(begin, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large a number is held at the largest double (the C reader's infinity would poison
        // every position or time computed from it); too small a one is 0.
        value = BeyondLargest(std::string_view(begin, static_cast<std::size_t>(result.ptr - begin)))
                    ? std::numeric_limits<double>::max()
                    : 0.0;
    } else if (result.ec != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }
    return negative ? -value : value;
}

std::string Element::GetAttribute(const std::string& name) const
{
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

void Element::SetAttribute(const std::string& name, const std::string& value) { attributes.emplace(name, value); }

std::string Element::SerializeAttributes() const
{
    std::string text;
    for (const auto& [name, value] : attributes) text += "[" + name + "=" + value + "],";
    return text;
}

void Element::DeserializeAttributes(const std::string& text)
{
    // The pairs are searched one after the other: "[" then a name of at least one character up
    // to the first "=", then a value of at least one character up to the first "]," after it.
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t open = text.find('[', from);
        if (open == std::string::npos) return;
        // The name needs one character before its "="; the value one before "],".
        std::size_t equals = text.find('=', open + 2);
        if (equals == std::string::npos) return;
        std::size_t close = text.find("],", equals + 2);
        if (close == std::string::npos) {
            // No complete pair starts at this "[" nor at any later one.
            return;
        }
        SetAttribute(text.substr(open + 1, equals - open - 1), text.substr(equals + 1, close - equals - 1));
        from = close + 2;
    }
}

ElementPtr ElementCollector::PopFront()
{
    if (queue_.empty()) return nullptr;
    ElementPtr front = std::move(queue_.front());
    queue_.pop_front();
    return front;
}

}  // namespace Scenario
