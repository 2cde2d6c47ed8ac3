#pragma once

#include <string>
#include <string_view>

namespace SQLite {

// The conversions between the program's UTF-8 and the UTF-16 that text is bound and read as.
// Malformed input becomes U+FFFD instead of failing.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace SQLite
