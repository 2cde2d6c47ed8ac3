#pragma once

// Conversions between the program's UTF-8 text and the code pages at its edges: the Japanese
// Windows code page CP932 (script files, settings file texts, names inside archives) and UTF-16.
// CP932 is the Windows mapping ("～" is U+FF5E, "①" exists); never the plain Shift_JIS table.

#include <string>
#include <string_view>

namespace Platform {

// CP932 bytes to UTF-8. Byte sequences that have no character become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932 bytes. Characters without a CP932 form (and malformed UTF-8) become '?',
// as the Windows conversion writes its default character.
std::string Utf8ToCp932(std::string_view utf8);

// Whether the UTF-8 text converts to CP932 without a replaced character.
bool IsCp932Representable(std::string_view utf8);

// UTF-16 (host order code units) and UTF-8; malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace Platform
