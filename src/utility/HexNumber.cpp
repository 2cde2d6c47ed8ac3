#include "utility/HexNumber.h"

#include <algorithm>

namespace Utility {

bool ReadHex(std::string_view text, int width, std::uint32_t& value)
{
    std::size_t at = 0;
    // White space as the C readers skip it.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    // The width counts every character of the field: sign, prefix and digits.
    auto take = [&](auto accepts) {
        if (width <= 0 || at >= text.size() || !accepts(text[at])) return false;
        ++at;
        --width;
        return true;
    };
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const bool negative = at < text.size() && text[at] == '-';
    take([](char c) { return c == '+' || c == '-'; });
    // A "0" before an "x" is a digit already: "0x" alone reads as 0.
    bool any = take([](char c) { return c == '0'; });
    if (any) take([](char c) { return c == 'x' || c == 'X'; });
    std::uint64_t read = 0;
    for (int d = 0; width > 0 && at < text.size() && (d = digit(text[at])) >= 0; ++at, --width) {
        read = std::min<std::uint64_t>(read * 16 + static_cast<std::uint64_t>(d), UINT32_MAX + 1ULL);
        any = true;
    }
    if (!any) return false;
    if (read > UINT32_MAX) {
        value = UINT32_MAX;
        return true;
    }
    const auto result = static_cast<std::uint32_t>(read);
    value = negative ? 0u - result : result;
    return true;
}

std::uint32_t ScanHex(std::string_view text, int width)
{
    std::uint32_t value = 0;
    return ReadHex(text, width, value) ? value : 0;
}

}  // namespace Utility
