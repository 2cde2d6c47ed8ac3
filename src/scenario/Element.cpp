#include "scenario/Element.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace Scenario {

int ScanDecimal(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    long long value = 0;
    const char* begin = text.data() + at;
    auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) return at < text.size() && *begin == '-' ? INT32_MIN : INT32_MAX;
    if (result.ec != std::errc()) return 0;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

double ScanReal(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // from_chars reads no sign of its own here: "+-1" is no number, as for the C reader.
    if (at >= text.size() || text[at] == '-' || text[at] == '+') return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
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
