#include "objects/TextMarkup.h"

#include <boost/regex.hpp>

#include <exception>
#include <string_view>
#include <vector>

#include "utility/TextUtility.h"

namespace Objects {
namespace {

// A tag is "<", then as few items as possible (at least one), each a double-quoted run of at
// least one byte or any single byte other than a double quote, then ">" (the pattern
// "^<("[^"]+"|[^"])+?>"). Which item starts at a byte is fixed by that byte alone (a quote opens
// a quoted run, anything else is one item), so a tag is read by walking items from the "<" and
// stopping at the first ">" after the first item. UTF-8 continuation bytes never equal '"' or
// '>', so walking bytes is walking letters.
class TagWalker {
public:
    static constexpr std::size_t None = std::string_view::npos;

    explicit TagWalker(std::string_view text, bool remember = false) : text_(text)
    {
        if (remember) ends_.assign(text.size() + 1, Unknown);
    }

    // Length of the tag starting at the position, or 0 when none starts there.
    std::size_t TagLength(std::size_t position)
    {
        if (position >= text_.size() || text_[position] != '<') return 0;
        const std::size_t first = NextItem(position + 1);
        if (first == None) return 0;
        const std::size_t close = CloseFrom(first);
        return close == None ? 0 : close + 1 - position;
    }

private:
    static constexpr std::size_t Unknown = None - 1;

    // The end of the item starting at q, or None when no item can start there.
    std::size_t NextItem(std::size_t q) const
    {
        if (q >= text_.size()) return None;
        if (text_[q] != '"') return q + 1;
        const std::size_t quote = text_.find('"', q + 1);
        return quote == None || quote == q + 1 ? None : quote + 1;
    }

    // The ">" that ends a tag whose items have reached q, or None. When the walks of one text
    // are remembered, every item boundary is walked from once, so a whole text costs one pass
    // however many unclosed "<" it holds.
    std::size_t CloseFrom(std::size_t q)
    {
        std::vector<std::size_t> walked;
        std::size_t result = None;
        while (true) {
            if (q >= text_.size()) break;
            if (!ends_.empty() && ends_[q] != Unknown) {
                result = ends_[q];
                break;
            }
            if (text_[q] == '>') {
                result = q;
                break;
            }
            if (!ends_.empty()) walked.push_back(q);
            q = NextItem(q);
            if (q == None) break;
        }
        for (std::size_t at : walked) ends_[at] = result;
        return result;
    }

    std::string_view text_;
    std::vector<std::size_t> ends_;  // per byte: where the walk from there closes (when remembered)
};

const boost::regex& AttributePattern()
{
    static const boost::regex pattern(R"re(\s*(.+?)\s*=\s*"(.+?)")re");
    return pattern;
}

bool TakeTag(TagWalker& walker, std::string_view text, std::size_t& position, std::string& token)
{
    const std::size_t length = walker.TagLength(position);
    if (length == 0) return false;
    token.assign(text.substr(position + 1, length - 2));
    position += length;
    return true;
}

}  // namespace

bool ReadTag(std::string_view text, std::size_t& position, std::string& token)
{
    TagWalker walker(text);
    return TakeTag(walker, text, position, token);
}

std::vector<std::string> TokenizeText(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t position = 0;
    std::string token;
    TagWalker walker(text, true);
    while (position < text.size()) {
        if (TakeTag(walker, text, position, token)) {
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
