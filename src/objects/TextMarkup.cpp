#include "objects/TextMarkup.h"

#include <boost/regex.hpp>

#include <exception>

namespace Objects {
namespace {

// A "<", then as few items as possible (at least one), each a double-quoted run or any single
// byte other than a double quote, then ">". UTF-8 continuation bytes never equal '"' or '>', so
// matching bytes is matching letters.
const boost::regex& TagPattern()
{
    static const boost::regex pattern(R"re(^<("[^"]+"|[^"])+?>)re");
    return pattern;
}

const boost::regex& AttributePattern()
{
    static const boost::regex pattern(R"re(\s*(.+?)\s*=\s*"(.+?)")re");
    return pattern;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t LetterLength(std::string_view text, std::size_t position)
{
    if (position >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 1;
    unsigned int minimum = 0;
    unsigned int value = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 1;
    }
    if (position + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[position + i]);
        if (!IsContinuation(byte)) return 1;
        value = (value << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not letters of their own.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 1;
    return length;
}

bool ReadTag(std::string_view text, std::size_t& position, std::string& token)
{
    if (position >= text.size() || text[position] != '<') return false;
    boost::match_results<std::string_view::const_iterator> match;
    try {
        if (!boost::regex_search(text.begin() + static_cast<std::ptrdiff_t>(position), text.end(), match,
                                 TagPattern(), boost::match_continuous)) {
            return false;
        }
    } catch (const std::exception&) {
        // A pathological text that exhausts the matcher is read as letters.
        return false;
    }
    const auto length = static_cast<std::size_t>(match.length(0));
    token.assign(text.substr(position + 1, length - 2));
    position += length;
    return true;
}

std::vector<std::string> TokenizeText(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t position = 0;
    std::string token;
    while (position < text.size()) {
        if (ReadTag(text, position, token)) {
            // "<>" never matches, so a tag's inner text is never empty.
            tokens.push_back(token);
            continue;
        }
        const std::size_t length = LetterLength(text, position);
        tokens.emplace_back(text.substr(position, length));
        position += length;
    }
    return tokens;
}

void ParseTagAttributes(std::map<std::string, std::string>& attributes, std::string_view text)
{
    auto begin = text.begin();
    boost::match_results<std::string_view::const_iterator> match;
    try {
        while (begin != text.end() && boost::regex_search(begin, text.end(), match, AttributePattern())) {
            attributes.emplace(match.str(1), match.str(2));  // emplace keeps the first value
            if (match[0].second == begin) break;             // an empty match cannot happen; guard anyway
            begin = match[0].second;
        }
    } catch (const std::exception&) {
        // Attributes read so far stay; the rest of a pathological text is ignored.
    }
}

}  // namespace Objects
