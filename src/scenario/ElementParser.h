#pragma once

// Turns one script line into elements: tags with their attributes, a speaker name after the
// full-width "＠", and one letter per character, followed by a line-end letter when the line
// produced a letter. Stateless: any thread may use any instance.
//
// A tag begins with "<" and ends at the first ">" outside a double-quoted run; a quoted run
// holds at least one character, so a tag with an empty value ("") or a lone quote is no tag and
// its characters become letters. Attributes are name = "value" pairs after the tag name; text
// that is no such pair is ignored.

#include <string>
#include <string_view>
#include <vector>

#include "scenario/Element.h"

namespace Scenario {

// The speaker mark.
inline constexpr std::string_view SpeakerMark = "＠";

class ElementParser {
public:
    // What a line held that was not taken as written, for the reader's log.
    struct Remarks {
        bool strayOpen = false;        // a "<" that opens no tag, shown as a letter
        bool ignoredAttributes = false;  // text inside a tag that is no name = "value" pair
    };

    virtual ~ElementParser() = default;

    // Appends the elements of the line (line index 0) to the list.
    void Parse(std::string line, std::vector<ElementPtr>& list, Remarks* remarks = nullptr) const;

    // Whether a tag starts at `position`; on success the text between "<" and ">" is stored
    // and the position moved past the ">".
    static bool MatchTag(std::string_view line, std::size_t& position, std::string& tagText);
    // The element of a tag's text: its first word is the tag name, then the attributes.
    static ElementPtr ParseTag(std::string_view tagText, bool* ignoredText = nullptr);
    static ElementPtr MakeLetterElement(std::string_view character);
    static ElementPtr MakeNameElement(std::string_view text);

    // Blanks and tabs removed at the end, then at the start.
    static std::string_view Trim(std::string_view text);
    // The length in bytes of the character at `position` (a malformed byte counts alone).
    static std::size_t CharacterLength(std::string_view text, std::size_t position);
};

}  // namespace Scenario
