#include "objects/TextMarkup.h"

#include <boost/regex.hpp>

#include <exception>

#include "utility/TextUtility.h"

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

}  // namespace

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
        const std::size_t start = position;
        Utility::NextCodePoint(text, position);  // one letter; a malformed byte is a letter of its own
        tokens.emplace_back(text.substr(start, position - start));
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
