#pragma once

// Walking and building the program's UTF-8 text one code point at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// Decodes the code point starting at `text[pos]` and advances pos (malformed bytes give U+FFFD
// and advance by one).
char32_t NextCodePoint(std::string_view text, std::size_t& pos);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace Platform
