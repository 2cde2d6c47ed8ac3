#include "scenario/ElementParser.h"

#include <optional>

namespace Scenario {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// White space as attribute pairs see it (the ASCII set only: bytes of multibyte characters are
// never space).
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t SkipSpace(std::string_view text, std::size_t position)
{
    while (position < text.size() && IsSpace(text[position])) ++position;
    return position;
}

// One name = "value" pair, searched from `from`: the name is at least one character (as few as
// possible), white space may stand around "=", and the value is at least one character up to
// the next double quote. Returns false when no pair follows.
bool FindAttribute(std::string_view text, std::size_t from, std::size_t& nameBegin, std::size_t& nameEnd,
                   std::size_t& valueBegin, std::size_t& valueEnd)
{
    const std::size_t lastQuote = text.rfind('"');
    if (lastQuote == std::string_view::npos) return false;
    // Whether a pair's "=" at `equals` has a quoted value after it.
    auto valueAfter = [&](std::size_t equals) {
        std::size_t quote = SkipSpace(text, equals + 1);
        if (quote >= text.size() || text[quote] != '"' || lastQuote < quote + 2) return false;
        valueBegin = quote + 1;
        valueEnd = text.find('"', quote + 2);
        return true;
    };
    const std::size_t leading = SkipSpace(text, from);
    // The name starts after the leading white space and ends before the white space that
    // precedes the first "=" with a quoted value.
    for (std::size_t equals = text.find('=', leading + 1); equals != std::string_view::npos;
         equals = text.find('=', equals + 1)) {
        if (!valueAfter(equals)) continue;
        std::size_t end = equals;
        while (end > leading + 1 && IsSpace(text[end - 1])) --end;
        nameBegin = leading;
        nameEnd = end;
        return true;
    }
    // Only a name made of the last leading blank can stand before an "=" right after the blanks.
    if (leading > from && leading < text.size() && text[leading] == '=' && valueAfter(leading)) {
        nameBegin = leading - 1;
        nameEnd = leading;
        return true;
    }
    return false;
}

}  // namespace

std::string_view ElementParser::Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::size_t ElementParser::CharacterLength(std::string_view text, std::size_t position)
{
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (position + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[position + i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

namespace {

// Where the tags of one line end, found in one pass from the line's end, so that every "<" of
// the line is answered at once (a line full of "<" that open no tag costs no more than its
// length). An item of a tag is a quoted run (a quote, at least one other character, a quote) or
// any character but a quote; after the first item the first ">" at an item boundary ends the tag.
class TagEnds {
public:
    explicit TagEnds(std::string_view line) : line_(line), end_(line.size() + 1, std::string_view::npos)
    {
        // end_[i]: the ">" that ends a tag whose items go on at i, an item read already.
        std::size_t quoteAfter = std::string_view::npos;  // the first quote after i
        for (std::size_t i = line.size(); i-- > 0;) {
            const char c = line[i];
            if (c == '>') {
                end_[i] = i;
            } else if (c == '"') {
                const bool run = quoteAfter != std::string_view::npos && quoteAfter > i + 1;
                end_[i] = run ? end_[quoteAfter + 1] : std::string_view::npos;
                quoteAfter = i;
            } else {
                end_[i] = end_[i + 1];
            }
        }
    }

    // The ">" of the tag that starts with the "<" at `position`, or npos.
    std::size_t EndOf(std::size_t position) const
    {
        if (position >= line_.size() || line_[position] != '<' || position + 1 >= line_.size()) {
            return std::string_view::npos;
        }
        // The first item is taken whatever it is; a ">" only ends the tag after it. A first item
        // that is a quoted run or any other character leads to the same answer as from its start.
        return line_[position + 1] == '>' ? end_[position + 2] : end_[position + 1];
    }

private:
    std::string_view line_;
    std::vector<std::size_t> end_;
};

bool TakeTag(std::string_view line, std::size_t& position, std::size_t end, std::string& tagText)
{
    if (end == std::string_view::npos) return false;
    tagText.assign(line.substr(position + 1, end - position - 1));
    position = end + 1;
    return true;
}

}  // namespace

bool ElementParser::MatchTag(std::string_view line, std::size_t& position, std::string& tagText)
{
    if (position >= line.size() || line[position] != '<') return false;
    const std::string_view rest = line.substr(position);
    const std::size_t end = TagEnds(rest).EndOf(0);
    return TakeTag(line, position, end == std::string_view::npos ? end : position + end, tagText);
}

ElementPtr ElementParser::ParseTag(std::string_view tagText, bool* ignoredText)
{
    auto element = std::make_unique<Element>();
    std::size_t at = 0;
    while (at < tagText.size() && IsBlank(tagText[at])) ++at;
    std::size_t nameEnd = at;
    while (nameEnd < tagText.size() && !IsBlank(tagText[nameEnd])) ++nameEnd;
    element->tag.assign(tagText.substr(at, nameEnd - at));
    if (nameEnd >= tagText.size()) return element;
    const std::string_view rest = tagText.substr(nameEnd + 1);
    std::size_t from = 0;
    std::size_t nameBegin, nameStop, valueBegin, valueEnd;
    bool ignored = false;
    while (FindAttribute(rest, from, nameBegin, nameStop, valueBegin, valueEnd)) {
        element->SetAttribute(std::string(rest.substr(nameBegin, nameStop - nameBegin)),
                              std::string(rest.substr(valueBegin, valueEnd - valueBegin)));
        from = valueEnd + 1;
    }
    if (ignoredText != nullptr) {
        for (std::size_t i = from; i < rest.size() && !ignored; ++i) ignored = !IsSpace(rest[i]);
        *ignoredText = ignored;
    }
    return element;
}

ElementPtr ElementParser::MakeLetterElement(std::string_view character)
{
    auto element = std::make_unique<Element>("letter", 0);
    element->SetAttribute("value", std::string(character));
    return element;
}

ElementPtr ElementParser::MakeNameElement(std::string_view text)
{
    auto element = std::make_unique<Element>("name", 0);
    element->SetAttribute("value", std::string(text));
    return element;
}

void ElementParser::Parse(std::string line, std::vector<ElementPtr>& list, Remarks* remarks) const
{
    const std::string_view text = Trim(line);
    bool letterSeen = false;
    std::size_t position = 0;
    std::string tagText;
    // Made at the first "<" of the line, for all of them.
    std::optional<TagEnds> tags;
    while (position < text.size()) {
        if (text[position] == '<' && !tags) tags.emplace(text);
        if (text[position] == '<' && TakeTag(text, position, tags->EndOf(position), tagText)) {
            bool ignored = false;
            list.push_back(ParseTag(tagText, &ignored));
            if (ignored && remarks != nullptr) remarks->ignoredAttributes = true;
            continue;
        }
        const std::size_t length = CharacterLength(text, position);
        const std::string_view character = text.substr(position, length);
        if (character == SpeakerMark) {
            list.push_back(MakeNameElement(text.substr(position + length)));
            break;
        }
        if (character == "<" && remarks != nullptr) remarks->strayOpen = true;
        list.push_back(MakeLetterElement(character));
        letterSeen = true;
        position += length;
    }
    if (letterSeen) list.push_back(MakeLetterElement("\n"));
}

}  // namespace Scenario
