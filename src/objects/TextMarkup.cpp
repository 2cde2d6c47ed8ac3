#include "objects/TextMarkup.h"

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

    // With `memory`, the walks of the whole text are remembered there (its storage is reused);
    // `walked` is working storage.
    TagWalker(std::string_view text, std::vector<std::size_t>* memory, std::vector<std::size_t>& walked)
        : text_(text), ends_(memory), walked_(walked)
    {
        if (ends_) ends_->assign(text.size() + 1, Unknown);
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
        walked_.clear();
        std::size_t result = None;
        while (true) {
            if (q >= text_.size()) break;
            if (ends_ && (*ends_)[q] != Unknown) {
                result = (*ends_)[q];
                break;
            }
            if (text_[q] == '>') {
                result = q;
                break;
            }
            if (ends_) walked_.push_back(q);
            q = NextItem(q);
            if (q == None) break;
        }
        for (std::size_t at : walked_) (*ends_)[at] = result;
        return result;
    }

    std::string_view text_;
    std::vector<std::size_t>* ends_;  // per byte: where the walk from there closes (when remembered)
    std::vector<std::size_t>& walked_;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t SkipBlanks(std::string_view text, std::size_t position)
{
    while (position < text.size() && IsBlank(text[position])) ++position;
    return position;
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
    std::vector<std::size_t> walked;
    TagWalker walker(text, nullptr, walked);
    return TakeTag(walker, text, position, token);
}

std::vector<std::string> TokenizeText(std::string_view text)
{
    std::vector<std::string> tokens;
    TextTokenizer().Tokenize(text, tokens);
    return tokens;
}

void TextTokenizer::Tokenize(std::string_view text, std::vector<std::string>& tokens)
{
    tokens.clear();
    std::size_t position = 0;
    TagWalker walker(text, &ends_, walked_);
    while (position < text.size()) {
        if (TakeTag(walker, text, position, token_)) {
            // "<>" never matches, so a tag's inner text is never empty.
            tokens.push_back(token_);
            continue;
        }
        const std::size_t start = position;
        Utility::NextCodePoint(text, position);  // one letter; a malformed byte is a letter of its own
        tokens.emplace_back(text.substr(start, position - start));
    }
}

// The pairs of the pattern \s*(.+?)\s*=\s*"(.+?)" found one after another (each search from
// the end of the last match), in one pass: a regular-expression search would try every start
// and cost the square of a long tag that holds no pair. From a start the pattern matches at the
// first "=" (past the name's first letter) followed by blanks, a quote, at least one letter
// and a closing quote; when it matches from no start it matches from no later one either, as
// a later start only has fewer "=" ahead of it.
void ParseTagAttributes(std::map<std::string, std::string>& attributes, std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t name = SkipBlanks(text, begin);
        if (name >= text.size()) return;
        // The value after the "=" at `equals`; false when none follows it.
        std::size_t valueEnd = std::string_view::npos;
        bool closed = true;
        auto valueAfter = [&](std::size_t equals, std::size_t& valueStart) {
            const std::size_t quote = SkipBlanks(text, equals + 1);
            if (quote >= text.size() || text[quote] != '"') return false;
            valueStart = quote + 1;
            valueEnd = quote + 2 <= text.size() ? text.find('"', quote + 2) : std::string_view::npos;
            if (valueEnd == std::string_view::npos) closed = false;  // nor after any later "="
            return valueEnd != std::string_view::npos;
        };
        std::size_t nameStart = name;
        std::size_t nameEnd = 0;
        std::size_t valueStart = 0;
        bool found = false;
        for (std::size_t equals = text.find('=', name + 1); equals != std::string_view::npos && closed;
             equals = text.find('=', equals + 1)) {
            if (valueAfter(equals, valueStart)) {
                nameEnd = equals;
                while (nameEnd > name + 1 && IsBlank(text[nameEnd - 1])) --nameEnd;
                found = true;
                break;
            }
        }
        // A name may also be the last blank before an "=" that opens the text's first word.
        if (!found && text[name] == '=' && name > begin && valueAfter(name, valueStart)) {
            nameStart = name - 1;
            nameEnd = name;
            found = true;
        }
        if (!found) return;
        attributes.emplace(std::string(text.substr(nameStart, nameEnd - nameStart)),
                           std::string(text.substr(valueStart, valueEnd - valueStart)));  // the first value stays
        begin = valueEnd + 1;
    }
}

}  // namespace Objects
