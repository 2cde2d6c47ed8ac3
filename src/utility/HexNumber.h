#pragma once

// The one reader of hexadecimal numbers in content (script colours, cover colours, settings
// colours), so that one text means one number wherever it is written.

#include <climits>
#include <cstdint>
#include <string_view>

namespace Utility {

// A number as "%<width>x" reads it into a 32-bit unsigned int: leading white space, then within
// `width` characters (sign and prefix count) an optional sign, an optional "0x" or "0X" and
// hexadecimal digits in either case. A minus gives the negation modulo 2^32; too large a number
// is held at the largest. False, and `value` untouched, when no digit was read.
bool ReadHex(std::string_view text, int width, std::uint32_t& value);

// The same number, 0 when no digit was read.
std::uint32_t ScanHex(std::string_view text, int width = INT_MAX);

}  // namespace Utility
