#include "log/Printable.h"

namespace Logging {

std::string Printable(std::string_view text, std::size_t maxBytes)
{
    std::size_t cut = text.size();
    if (cut > maxBytes) {
        cut = maxBytes;
        // Back to the first byte of the character the limit falls in.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string shown;
    shown.reserve(cut + 3);
    for (const char c : text.substr(0, cut)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\t') shown += ' ';
        else if (byte < 0x20 || byte == 0x7F) shown += '?';
        else shown += c;
    }
    if (cut < text.size()) shown += "...";
    return shown;
}

}  // namespace Logging
