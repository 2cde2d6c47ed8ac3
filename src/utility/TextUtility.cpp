/*
 * Converts between the program's UTF-8 text, UTF-16 and CP932 through the platform code-page
 * helpers, and splits names and appends numbers to them.
 */
#include "utility/TextUtility.h"

#include <cstdio>
#include <regex>

#include "platform/system/CodePage.h"

namespace Utility {

std::string WideToString(std::u16string_view wide)
{
    std::size_t end = wide.find(u'\0');
    return Platform::Utf16ToUtf8(wide.substr(0, end));
}

std::u16string StringToWide(std::string_view text) { return Platform::Utf8ToUtf16(text); }

std::string StringToUtf8(std::string_view text) { return std::string(text); }

void Split(std::vector<std::string>& tokens, std::string_view text, std::string_view delimiters)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = text.find_first_not_of(delimiters, pos);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos) end = text.size();
        tokens.emplace_back(text.substr(start, end - start));
        // The next search starts at the delimiter that ended the token, so ",a,,b," yields only
        // "a" and "b".
        pos = end;
    }
}

std::string FormatWithNumber(std::string_view text, int n) { return std::string(text) + std::to_string(n); }

std::string AppendTwoDigits(std::string_view text, int n)
{
    // Sixteen bytes hold any int with its sign; n = 7 gives "07" and n = -5 gives "-5".
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%02d", n);
    return std::string(text) + digits;
}

std::string StripTrailingDigits(std::string_view name)
{
    // Digits never occur inside a UTF-8 multi-byte sequence, so the byte-wise pattern finds
    // the same stem as on whole characters.
    static const std::regex pattern("(.+?)[0-9]+");
    std::string text(name);
    std::smatch match;
    // regex_search takes the leftmost match, and the lazy group stops before the first digit run
    // it may; a name with no digit after its first character fails and yields empty.
    if (!std::regex_search(text, match, pattern)) return {};
    return match[1].str();
}

std::size_t Cp932ByteLength(std::string_view text) { return Platform::Utf8ToCp932(text).size(); }

bool IsCp932SingleByte(char32_t character)
{
    if (character < 0x80) return true;
    if (character >= 0xFF61 && character <= 0xFF9F) return true;
    // Anything else is double-byte, unless it has no CP932 form (then its '?' takes one byte).
    std::u16string wide;
    // Characters beyond U+FFFF count as their one-byte replacement, and returning here keeps the
    // char16_t cast below from dropping their upper bits.
    if (character >= 0x10000) return true;
    wide.push_back(static_cast<char16_t>(character));
    return !Platform::IsCp932Representable(Platform::Utf16ToUtf8(wide));
}

}  // namespace Utility
