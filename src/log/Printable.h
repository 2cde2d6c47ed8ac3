#pragma once

// Text from outside (a file name, a stored name, a log line for a window) as it can stand on one
// line of the log.

#include <cstddef>
#include <string>
#include <string_view>

namespace Logging {

// A tab as a blank, every other control character as '?', and at most `maxBytes` bytes, cut
// before a UTF-8 character that would not fit whole, with "..." marking the cut.
std::string Printable(std::string_view text, std::size_t maxBytes = std::string_view::npos);

}  // namespace Logging
