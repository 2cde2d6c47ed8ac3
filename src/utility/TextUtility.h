#pragma once

// Small text and name helpers shared by the whole program. Text is UTF-8; the CP932 helpers
// measure text the way the content's code page counts it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Utf8.h"

namespace Utility {

// UTF-16 text (up to its first zero unit) to the program's text.
std::string WideToString(std::u16string_view wide);
// The program's text to UTF-16.
std::u16string StringToWide(std::string_view text);
// The program's text as UTF-8 (for database file names); never cut, whatever its length.
std::string StringToUtf8(std::string_view text);

// Appends the tokens of `text` separated by runs of any of the `delimiters` characters (ASCII);
// empty tokens are not produced.
void Split(std::vector<std::string>& tokens, std::string_view text, std::string_view delimiters);

// text followed by n in decimal ("%s%d").
std::string FormatWithNumber(std::string_view text, int n);
// text followed by n with at least two digits ("%02d").
std::string AppendTwoDigits(std::string_view text, int n);

// The part of a name before its first digit that is not the first character ("メイリオ22" gives
// "メイリオ", "12abc" gives "1"); empty when there is no such digit.
std::string StripTrailingDigits(std::string_view name);

// Length of the text in CP932 bytes (a character without a CP932 form counts 1, as its
// replacement character would).
std::size_t Cp932ByteLength(std::string_view text);
// Whether a character takes one byte in CP932 (ASCII and half-width katakana).
bool IsCp932SingleByte(char32_t character);

using Platform::AppendUtf8;
using Platform::NextCodePoint;

}  // namespace Utility
