/*
 * Rejects resource names that could reach outside their folder: bytes are first scanned for
 * control characters, then each component between either separator is checked.
 */
#include "utility/ResourceName.h"

namespace Utility {

std::string WhyNotAResourceName(std::string_view name)
{
    for (const char c : name) {
        if (c == '\0') return "holds a zero byte";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "holds a control character";
    }
    std::size_t start = 0;
    // The <= bound also visits the part after a trailing separator, so a name ending in a
    // separator ends on an empty, accepted component, and an empty name passes after one pass.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view component = name.substr(start, end - start);
        if (component == "..") return "leaves its folder";
        // Only a last component may be empty (a folder's trailing separator).
        if (component.empty() && end < name.size()) return "is an absolute name";
        start = end + 1;
    }
    return {};
}

}  // namespace Utility
