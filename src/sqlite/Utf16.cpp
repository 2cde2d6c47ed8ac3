/*
 * Converts between UTF-8 and UTF-16 without ever failing. DecodeUtf8 reads one code point at a
 * time. On a bad sequence it yields U+FFFD and advances one byte, so the next byte is tried again.
 * Utf16ToUtf8 joins surrogate pairs, replaces lone surrogates and encodes through
 * Utility::AppendUtf8.
 */
#include "sqlite/Utf16.h"

#include "utility/TextUtility.h"

namespace SQLite {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes one code point at `i`, advancing it; malformed sequences yield U+FFFD and skip one byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead byte gives the length and its payload bits. A continuation byte (10xxxxxx) or a
    // byte from F8 up as lead falls to the replacement branch.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return Replacement;
    }
    // A sequence cut off by the end of the input is replaced; its remaining bytes are then each
    // retried.
    if (i + length > s.size()) {
        ++i;
        return Replacement;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            // Example: E3 41 42 passes the length check, but 41 is no continuation byte. That
            // gives U+FFFD, then 'A' and 'B'.
            ++i;
            return Replacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and
    // encoded surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return Replacement;
    }
    i += length;
    return cp;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // Each input byte yields at most one unit, and a 4-byte sequence yields two, so this
    // reservation always suffices.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, i);
        // Example U+1F600: v is 0xF600, so the high unit is 0xD800+0x3D = 0xD83D and the low unit
        // is 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size() * 3 / 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // The reverse of the pairing: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = Replacement;
        }
        Utility::AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace SQLite
