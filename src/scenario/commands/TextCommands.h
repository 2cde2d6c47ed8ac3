#pragma once

// The commands that write the story's text into the message windows and steer those windows:
// letters, the speaker line, the monologue window, fonts, colours, ruby readings, the page end,
// showing and hiding the window, dictionary terms and the place caption. One shared instance
// each, registered under its tag.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenario/commands/CommandSupport.h"

namespace Objects {
class TextBox;
}

namespace Scenario {

ZANDREL_SCRIPT_COMMAND(LetterCommand);
ZANDREL_SCRIPT_COMMAND(NameCommand);
ZANDREL_SCRIPT_COMMAND(MonologueCommand);
ZANDREL_SCRIPT_COMMAND(MonologueEndCommand);
ZANDREL_SCRIPT_COMMAND(FontCommand);
ZANDREL_SCRIPT_COMMAND(FontEndCommand);
ZANDREL_SCRIPT_COMMAND(ColorCommand);
ZANDREL_SCRIPT_COMMAND(ColorEndCommand);
ZANDREL_SCRIPT_COMMAND(RubyCommand);
ZANDREL_SCRIPT_COMMAND(RubyEndCommand);
ZANDREL_SCRIPT_COMMAND(PBCommand);
ZANDREL_SCRIPT_COMMAND(TextBoxCommand);
ZANDREL_SCRIPT_COMMAND(TipsCommand);
ZANDREL_SCRIPT_COMMAND(TipsEndCommand);
ZANDREL_SCRIPT_COMMAND(PlaceCommand);

// What one page can hold at most, readings of ruby groups counted: a script that never ends its
// page (a loop, a long stretch without "pb") would otherwise grow the page for good.
inline constexpr std::size_t MaxPageLetters = 2000;
// The colours a script may keep open above the window's own. Each open colour needs a letter of
// its own to be seen, so a page cannot show a deeper nest; one opened past it forgets the oldest,
// and the newest, which the text shows and the next "/color" closes, stay right (logged).
inline constexpr std::size_t MaxOpenColors = MaxPageLetters;

// Adds one letter of the page to a window's body: a line feed moves the pen to the next line and
// ends the line in the text; inside a ruby group the letter waits for the group's end; a letter of
// a dictionary term takes the term colour and becomes a clickable area.
void AddStoryLetter(Objects::TextBox& window, std::string_view letter);
// The colour of the next letter: the term colour inside a term, else the top of the colour stack.
std::uint32_t StoryLetterColor(const Objects::TextBox& window);

}  // namespace Scenario
