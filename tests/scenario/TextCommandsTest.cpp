// The text and message-window commands on the real message windows: letters and line breaks,
// the colour stack, fonts, ruby readings, dictionary terms, the speaker line and the windows'
// opening and closing, the page end and the place caption.

#include "StoryStage.h"

#include <cstdio>
#include <deque>

#include "objects/TextRules.h"
#include "utility/SharedConstants.h"
#include "windows/Place.h"

namespace {

using namespace StoryTesting;
using Scenario::StatePlaying;
using Scenario::StateTextBoxWait;
using Scenario::StateTextWait;

class TextCommandsTest : public StoryStage {
protected:
    std::uint32_t LetterColor(std::size_t index) { return Dialogue().body.letters.at(index)->board->vertex->colors[0]; }
    int LetterHeight(std::size_t index) { return Dialogue().body.letters.at(index)->board->vertex->height; }
};

TEST_F(TextCommandsTest, APageOfLettersColoursAndFontsGoesIntoTheDialogueWindow)
{
    Play("page", "＠アリス\n"
                 "赤<color value=\"ff0000\">赤</color>白</color>\n"
                 "<font name=\"ＭＳ ゴシック\" size=\"30\">a</font>b\n"
                 "<pb>\n");
    Objects::TextBox& window = Dialogue();
    EXPECT_EQ(screen.CurrentTextBoxName(), "dialogue");
    EXPECT_EQ(window.speakerName, "アリス");
    EXPECT_EQ(window.scriptLine, 0);
    EXPECT_EQ(window.body.text, "赤赤白<br>ab<br>") << "every line feed ends its line in the text";
    ASSERT_EQ(Letters(window.body), "#####");
    EXPECT_EQ(LetterColor(0), WindowColor);
    EXPECT_EQ(LetterColor(1), 0xFF0000u);
    EXPECT_EQ(LetterColor(2), WindowColor) << "a second /color never pops the window's own colour";
    EXPECT_EQ(window.body.colorStack.size(), 1u);
    EXPECT_GT(LetterHeight(3), LetterHeight(4)) << "the font tag's size, then the window's own";
    EXPECT_EQ(window.body.fontKey, "ＭＳ ゴシック22");
    // Two line feeds: the pen stands at the start of the third line.
    EXPECT_EQ(window.body.penX, 0);
    EXPECT_EQ(window.body.penY, 2 * window.body.lineHeight);
    EXPECT_EQ(window.body.letters[3]->y, window.body.lineHeight);
    // The page went to the backlog with its jump-back snapshot.
    EXPECT_EQ(history->Count(), 1);
    EXPECT_EQ(screen.backlogSnapshots, 1);
    EXPECT_TRUE(conductor->pageEnded);
    EXPECT_EQ(conductor->waitStart, now);
}

// A colour left open at a page's end keeps tinting the next page, as the colour rule says, and is
// named once by the line that opened it; colours closed on their page, or later, say nothing more.
TEST_F(TextCommandsTest, AColourStillOpenAtThePagesEndIsLoggedOnceWhereItWasOpened)
{
    const std::string open = "<color> is still open at the page's end; the text after it keeps its colour until </color>";
    Play("colours", "＠A\n"
                    "<color value=\"00ff00\">緑</color>白\n"
                    "<color value=\"ff0000\">赤<color value=\"0000ff\">青</color>\n"
                    "<pb>\n"
                    "＠A\n"
                    "赤\n"
                    "<pb>\n"
                    "＠A\n"
                    "赤</color>白\n"
                    "<pb>\n");
    EXPECT_EQ(LogCount(open + " [colours:3]"), 1) << "the red opened on the third line";
    Advance();
    ASSERT_TRUE(RunUntil(StateTextWait));
    EXPECT_EQ(LetterColor(0), 0xFF0000u) << "the colour rule stands: the next page is red";
    EXPECT_EQ(LogCount(open + " [colours:3]"), 1) << "said once, not at every page it outlives";
    Advance();
    ASSERT_TRUE(RunUntil(StateTextWait));
    EXPECT_EQ(LetterColor(1), WindowColor);
    EXPECT_TRUE(Dialogue().openColors.empty());
    int said = 0;
    for (const std::string& line : debug->Lines()) said += line.find("<color> is still open") != std::string::npos;
    EXPECT_EQ(said, 1) << "the green and the blue closed on their own page";
}

// Colours opened and never closed keep at most MaxOpenColors above the window's own: up to it
// every one is kept; past it the oldest is forgotten, so the newest, which the text shows and
// "/color" closes, stay right. The bound is logged once however often it bites.
TEST_F(TextCommandsTest, OpenColoursStopAtTheirBoundByForgettingTheOldest)
{
    Scenario::ColorCommand color;
    Scenario::ColorEndCommand colorEnd;
    Objects::TextBox& window = Dialogue();
    const std::deque<std::uint32_t>& stack = window.body.colorStack;
    auto open = [&](std::uint32_t value) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06x", value);
        Run(color, "color", {{"value", hex}});
    };
    const std::string forgotten = "<color>: more than " + std::to_string(Scenario::MaxOpenColors) +
                                  " colours open; the oldest open one is forgotten";
    constexpr std::size_t Max = Scenario::MaxOpenColors;
    for (std::uint32_t value = 1; value <= Max; ++value) open(value);
    ASSERT_EQ(stack.size(), Max + 1) << "up to the bound every colour is kept";
    EXPECT_EQ(window.openColors.size(), Max);
    EXPECT_EQ(stack[1], 1u);
    EXPECT_EQ(LogCount(forgotten), 0);

    open(0xABCDEF);
    open(0x123456);
    ASSERT_EQ(stack.size(), Max + 1);
    EXPECT_EQ(window.openColors.size(), Max);
    EXPECT_EQ(stack.front(), WindowColor) << "the window's own colour is never forgotten";
    EXPECT_EQ(stack[1], 3u) << "the two oldest went";
    EXPECT_EQ(stack.back(), 0x123456u);
    EXPECT_EQ(LogCount(forgotten), 1);

    // "/color" closes the innermost as before, down to the window's own colour and no further.
    Run(colorEnd, "/color");
    EXPECT_EQ(stack.back(), 0xABCDEFu);
    Run(colorEnd, "/color");
    EXPECT_EQ(stack.back(), static_cast<std::uint32_t>(Max));
    for (std::size_t i = 0; i < Max; ++i) Run(colorEnd, "/color");
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.back(), WindowColor);
    EXPECT_TRUE(window.openColors.empty());
}

// A page end names the first few colours opened on it and still open, then counts the rest in one
// line; colours it named are not named again.
TEST_F(TextCommandsTest, APageEndNamesTheFirstFewOpenColoursThenCountsTheRest)
{
    const std::string open = "<color> is still open at the page's end; the text after it keeps its colour until </color>";
    std::string text = "＠A\n";
    for (int i = 0; i < 10; ++i) text += "<color value=\"ff0000\">\n";  // lines 2 to 11
    Play("many", text + "赤\n<pb>\n＠A\n赤\n<pb>\n＠A\n<color value=\"00ff00\">緑\n<pb>\n");
    EXPECT_EQ(LogCount(open + " [many:2]"), 1);
    EXPECT_EQ(LogCount(open + " [many:3]"), 1);
    EXPECT_EQ(LogCount(open + " [many:4]"), 1);
    EXPECT_EQ(LogCount(open + " [many:5]"), 0) << "the rest are counted, not named";
    EXPECT_EQ(LogCount("7 more <color> are still open at the page's end"), 1);
    auto said = [&] {
        int lines = 0;
        for (const std::string& line : debug->Lines()) lines += line.find("still open at the page's end") != std::string::npos;
        return lines;
    };
    EXPECT_EQ(said(), 4);
    for (const auto& color : Dialogue().openColors) EXPECT_TRUE(color.place.name.empty()) << "said, its place is let go";
    Advance();
    ASSERT_TRUE(RunUntil(StateTextWait));
    EXPECT_EQ(said(), 4) << "a page that opens none says nothing";
    Advance();
    ASSERT_TRUE(RunUntil(StateTextWait));
    EXPECT_EQ(LogCount(open + " [many:18]"), 1);
    EXPECT_EQ(said(), 5);
    EXPECT_EQ(Dialogue().body.colorStack.size(), 12u) << "the colour rule stands: open colours carry on";
}

// A script that opens a colour on every page and never closes one: each page shows its own colour
// and names it once, and the stack, the places and the log of the bound stay as they are at the
// bound however many pages follow.
TEST_F(TextCommandsTest, APageAfterPageLoopOfOpenColoursStaysAtTheBound)
{
    Scenario::ColorCommand color;
    Scenario::LetterCommand letter;
    Scenario::PBCommand pb;
    Objects::TextBox& window = Dialogue();
    constexpr std::size_t Pages = Scenario::MaxOpenColors + 300;
    for (std::size_t page = 0; page < Pages; ++page) {
        window.ClearText();
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06zx", page + 1);
        Run(color, "color", {{"value", hex}});
        Run(letter, "letter", {{"value", "赤"}});
        Run(pb, "pb");
        ASSERT_EQ(LetterColor(0), page + 1) << page;
        ASSERT_LE(window.openColors.size(), Scenario::MaxOpenColors) << page;
        ASSERT_LE(window.body.colorStack.size(), Scenario::MaxOpenColors + 1) << page;
    }
    EXPECT_EQ(window.body.colorStack.front(), WindowColor);
    EXPECT_EQ(window.body.colorStack[1], Pages - Scenario::MaxOpenColors + 1);
    const std::string forgotten = "<color>: more than " + std::to_string(Scenario::MaxOpenColors) +
                                  " colours open; the oldest open one is forgotten";
    EXPECT_EQ(LogCount(forgotten), 1) << "while the stack stays full the bound is not said again";
    EXPECT_EQ(LogCount("<color> is still open at the page's end; the text after it keeps its colour until </color>"),
              static_cast<int>(Pages));
}

// A ruby group left open when the next one opens keeps the letters it collected (only its end
// would show them): they are the page's letters too, so groups opened without an end hold no more
// than a page, logged once a page.
TEST_F(TextCommandsTest, LettersOfARubyGroupLeftOpenCountAsThePagesLetters)
{
    Scenario::RubyCommand ruby;
    Scenario::LetterCommand letter;
    Objects::TextBox& window = Dialogue();
    Objects::DecorativeText& body = window.body;
    auto held = [&] {
        std::size_t count = body.letters.size();
        for (const auto& group : body.rubies) {
            count += group->readingText.letters.size() + group->readingLetters.size() + group->baseLetters.size();
        }
        return count;
    };
    for (int group = 0; group < 100; ++group) {
        Run(ruby, "ruby", {{"value", "よ"}});
        for (int i = 0; i < 100; ++i) Run(letter, "letter", {{"value", "字"}});
    }
    EXPECT_LE(held(), Scenario::MaxPageLetters);
    EXPECT_EQ(LogCount("page full: letters past what the message window can show are dropped(dialogue)"), 1);
    window.ClearText();
    Run(ruby, "ruby", {{"value", "よ"}});
    Run(letter, "letter", {{"value", "字"}});
    ASSERT_EQ(body.rubies.size(), 1u);
    EXPECT_EQ(body.rubies[0]->baseLetters.size(), 1u) << "the next page has room again";
}

TEST_F(TextCommandsTest, RubyReadingIsCentredTenPixelsAboveItsBaseInTheBodysFace)
{
    Play("ruby", "＠A\n"
                 "今日は<ruby value=\"あいう\">漢字</ruby>\n"
                 "<pb>\n");
    Objects::DecorativeText& body = Dialogue().body;
    ASSERT_EQ(body.rubies.size(), 1u);
    const Objects::Ruby& ruby = *body.rubies[0];
    EXPECT_EQ(ruby.firstLetterIndex, 3);
    EXPECT_EQ(ruby.shown, 1);
    EXPECT_EQ(ruby.fontKey, "ＭＳ ゴシック12");
    ASSERT_EQ(Letters(ruby.readingText), "###");
    ASSERT_EQ(Letters(body), "#####");
    EXPECT_EQ(body.text, "今日は漢字<br>");
    const int x0 = body.letters[3]->x;
    const int baseWidth = body.letters[4]->x + body.letters[4]->board->vertex->width + body.letterSpacing - x0;
    const int readingWidth = ruby.readingText.penX;
    EXPECT_EQ(static_cast<int>(ruby.readingText.x), static_cast<int>(body.x) + x0 + (baseWidth - readingWidth) / 2);
    EXPECT_EQ(static_cast<int>(ruby.readingText.y), static_cast<int>(body.y) - 10);
    EXPECT_GT(LetterHeight(3), ruby.readingText.letters[0]->board->vertex->height) << "the reading is set smaller";
}

TEST_F(TextCommandsTest, TermLettersTakeTheTermColourAndBecomeClickableOnceRevealed)
{
    Play("term", "＠A\n"
                 "<color value=\"ff0000\">この<tips name=\"用語A\">用<ruby value=\"ご\">語</ruby></tips>だ</color>\n"
                 "<pb>\n");
    Objects::TextBox& window = Dialogue();
    EXPECT_EQ(system->GetValue("用語A"), 1) << "writing the term unlocks it in the dictionary";
    EXPECT_TRUE(window.tipWord.empty());
    ASSERT_EQ(Letters(window.body), "#####");
    EXPECT_EQ(LetterColor(1), 0xFF0000u);
    EXPECT_EQ(LetterColor(2), TermColor) << "the term colour wins over the colour stack";
    EXPECT_EQ(LetterColor(3), TermColor) << "a ruby base letter inside a term";
    EXPECT_EQ(LetterColor(4), 0xFF0000u);
    ASSERT_EQ(window.tipAreas.size(), 2u);
    EXPECT_EQ(window.tipAreas.count(2), 1u);
    EXPECT_EQ(window.tipAreas.count(3), 1u);
    const Objects::TipArea& area = *window.tipAreas.find(2)->second;
    EXPECT_EQ(area.tipName, "用語A");
    EXPECT_EQ(area.left, static_cast<int>(window.body.x) + window.body.letters[2]->x);

    // Clickable only once the window shows it and the typewriter reached it.
    const Input::Point onTerm{area.left + 2, area.top + 2};
    EXPECT_EQ(window.HitTestTip(onTerm), nullptr);
    window.SetOpenState(Objects::TextBoxOpen);
    window.body.ShowAllLetters();
    ASSERT_NE(window.HitTestTip(onTerm), nullptr);
    EXPECT_EQ(window.HitTestTip(onTerm)->tipName, "用語A");
}

TEST_F(TextCommandsTest, TermAreasPointOnlyAtLettersThatWereAdded)
{
    Objects::TextBox& window = Dialogue();
    window.tipWord = "用語A";
    Scenario::AddStoryLetter(window, "\n");
    EXPECT_TRUE(window.tipAreas.empty()) << "a line feed is no letter";
    Scenario::AddStoryLetter(window, "\u200b");  // no width: it gets no glyph and is not added
    EXPECT_TRUE(window.body.letters.empty());
    EXPECT_TRUE(window.tipAreas.empty());
    Scenario::AddStoryLetter(window, "語");
    ASSERT_EQ(window.tipAreas.size(), 1u);
    EXPECT_EQ(window.tipAreas.begin()->first, 0);
    EXPECT_EQ(window.body.text, "<br>語");
}

TEST_F(TextCommandsTest, SpeakerLineOpensTheDialogueOnceAndFillsTheHeroinesNames)
{
    Scenario::NameCommand name;
    Objects::TextBox& dialogue = Dialogue();
    play->givenname = "花子";
    play->familyname = "";  // the name entry never writes it
    EXPECT_EQ(Run(name, "name", {{"value", "%family%%name%"}}, 7), StatePlaying);
    EXPECT_EQ(dialogue.openState, Objects::TextBoxOpening);
    EXPECT_EQ(dialogue.speakerName, "花子");
    EXPECT_EQ(dialogue.speakerIsHeroine, 1);
    EXPECT_EQ(dialogue.scriptLine, 7);
    EXPECT_EQ(play->scriptline, 7);
    for (int i = 0; i < 40; ++i) dialogue.Update();
    ASSERT_EQ(dialogue.openState, Objects::TextBoxOpen);

    Run(name, "name", {{"value", "アリス"}}, 9);
    EXPECT_EQ(dialogue.openState, Objects::TextBoxOpen) << "a shown window does not open again";
    EXPECT_EQ(dialogue.speakerIsHeroine, 0);

    Scenario::MonologueCommand monologue;
    EXPECT_EQ(Run(monologue, "monologue", {}, 12), StateTextBoxWait);
    EXPECT_EQ(screen.CurrentTextBoxName(), "monologue");
    EXPECT_EQ(Window("monologue").openState, Objects::TextBoxOpening);
    EXPECT_EQ(Window("monologue").scriptLine, 12);
    EXPECT_EQ(play->scriptline, 12);
    dialogue.SetOpenState(Objects::TextBoxClosed);
    Run(name, "name", {{"value", "アリス"}}, 14);
    EXPECT_EQ(screen.CurrentTextBoxName(), "dialogue");
    EXPECT_EQ(dialogue.openState, Objects::TextBoxOpening) << "after a monologue the dialogue opens again";

    Scenario::MonologueEndCommand monologueEnd;
    EXPECT_EQ(Run(monologueEnd, "/monologue"), StateTextBoxWait);
    EXPECT_EQ(dialogue.openState, Objects::TextBoxClosing);
}

TEST_F(TextCommandsTest, TextBoxTagFollowsTheModeAndTheSelectItem)
{
    struct Case {
        int mode;
        bool insideSelectItem;
        bool acts;
    };
    const Case cases[] = {{Scenario::ReadNormal, false, true},
                          {Scenario::ReadNormal, true, false},
                          {Scenario::ReadSkipAll, false, true},
                          {Scenario::ReadJump, false, false},
                          {Scenario::ReadJump, true, true}};
    Scenario::TextBoxCommand textbox;
    for (const Case& c : cases) {
        Objects::TextBox& dialogue = Dialogue();
        dialogue.SetOpenState(Objects::TextBoxOpen);
        dialogue.scriptHidden = 0;
        conductor->readingMode = c.mode;
        conductor->insideSelectItem = c.insideSelectItem;
        const int result = Run(textbox, "textbox", {{"visible", "off"}});
        if (!c.acts) {
            EXPECT_EQ(result, StatePlaying) << c.mode << c.insideSelectItem;
            EXPECT_EQ(dialogue.openState, Objects::TextBoxOpen);
            continue;
        }
        const bool skipping = c.mode == Scenario::ReadSkipAll;
        EXPECT_EQ(result, StateTextBoxWait) << c.mode << c.insideSelectItem;
        EXPECT_EQ(dialogue.openState, skipping ? Objects::TextBoxClosed : Objects::TextBoxClosing);
        EXPECT_EQ(dialogue.scriptHidden, 1) << "the player may not bring it back";
        EXPECT_EQ(Run(textbox, "textbox", {{"visible", "off"}}), StatePlaying) << "already leaving";
        EXPECT_EQ(Run(textbox, "textbox"), StateTextBoxWait);
        EXPECT_EQ(dialogue.openState, skipping ? Objects::TextBoxOpen : Objects::TextBoxOpening);
    }
}

TEST_F(TextCommandsTest, JumpModeSkipsThePageButEndTagsStillAct)
{
    conductor->readingMode = Scenario::ReadJump;
    Objects::TextBox& dialogue = Dialogue();
    dialogue.tipWord = "用語A";
    Scenario::LetterCommand letter;
    Scenario::PBCommand pb;
    Scenario::FontCommand font;
    Scenario::FontEndCommand fontEnd;
    Scenario::TipsEndCommand tipsEnd;
    dialogue.body.fontKey = "X30";
    EXPECT_EQ(Run(letter, "letter", {{"value", "a"}}), StatePlaying);
    EXPECT_EQ(Run(pb, "pb"), StatePlaying);
    Run(font, "font", {{"name", "Y"}, {"size", "40"}});
    EXPECT_TRUE(dialogue.body.letters.empty());
    EXPECT_FALSE(conductor->pageEnded);
    EXPECT_EQ(dialogue.body.fontKey, "X30");
    Run(fontEnd, "/font");
    Run(tipsEnd, "/tips");
    EXPECT_EQ(dialogue.body.fontKey, "ＭＳ ゴシック22");
    EXPECT_TRUE(dialogue.tipWord.empty());

    Scenario::Element any("pb", 0);
    EXPECT_EQ(pb.Execute(nullptr, any), StateTextWait) << "outside a story screen the page end still waits";
}

TEST_F(TextCommandsTest, MissingAttributesAreLoggedAndChangeNothing)
{
    Scenario::FontCommand font;
    Scenario::ColorCommand color;
    Scenario::TipsCommand tipsTag;
    Run(font, "font", {{"size", "30"}});
    Run(font, "font", {{"name", "X"}});
    Run(color, "color", {{"other", "1"}});
    Run(tipsTag, "tips", {{"other", "1"}});
    EXPECT_TRUE(Logged("<font>：nameの指定が必要です。"));
    EXPECT_TRUE(Logged("<font>:sizeの指定が必要です。"));
    EXPECT_TRUE(Logged("<color>：valueの指定が必要です。"));
    EXPECT_TRUE(Logged("<tips>：nameの指定が必要です。"));
    EXPECT_EQ(Dialogue().body.fontKey, "ＭＳ ゴシック22");
    EXPECT_EQ(Dialogue().body.colorStack.size(), 1u);
    EXPECT_TRUE(Dialogue().tipWord.empty());
    EXPECT_EQ(Scenario::ScanHex("zz", 6), 0u);
    EXPECT_EQ(Scenario::ScanHex("12abCD99", 6), 0x12ABCDu) << "six digits at most";
}

TEST_F(TextCommandsTest, ColourValuesAreReadAsSixCharacterHexadecimalsWithSignAndPrefix)
{
    Scenario::ColorCommand color;
    const struct {
        const char* value;
        std::uint32_t pushed;
    } cases[] = {
        {"ff8000", 0xFF8000u},
        {"0x8000", 0x8000u},
        {"0Xabcd", 0xABCDu},
        {"0x00ff00", 0xFFu},  // six characters, the prefix among them
        {"+ff", 0xFFu},
        {"-1", 0xFFFFFFFFu},
        {"g", 0u},
    };
    for (const auto& c : cases) {
        Run(color, "color", {{"value", c.value}});
        EXPECT_EQ(Dialogue().body.colorStack.back(), c.pushed) << c.value;
    }
}

// A page that runs on past the screen keeps what the screen shows and drops the rest, logged
// once a page.
TEST_F(TextCommandsTest, APageKeepsWhatTheScreenShowsAndDropsTheRest)
{
    std::string text = "＠A\n";
    for (int line = 0; line < 80; ++line) {
        std::string row;
        for (int i = 0; i < 200; ++i) row += "あ";
        text += row + "\n";
    }
    Play("long", text + "<pb>\n");
    Objects::TextBox& window = Dialogue();
    const int width = graphics->GetGameWidth();
    const int height = graphics->GetGameHeight();
    ASSERT_GT(width, 0);
    ASSERT_FALSE(window.body.letters.empty());
    EXPECT_LT(window.body.letters.size(), 80u * 200u);
    for (const auto& letter : window.body.letters) {
        EXPECT_LT(letter->x, width);
        EXPECT_LT(letter->y, height);
    }
    EXPECT_LT(window.body.penY, height + window.body.lineHeight);
    const std::string dropped = "page full: letters past what the message window can show are dropped(dialogue)";
    EXPECT_EQ(LogCount(dropped), 1);
    window.ClearText();
    EXPECT_EQ(window.lettersDropped, 0) << "the next page logs again";
}

// A reading is as many glyphs as it has letters: it counts as the page's letters, so a script that
// loops over rubies without a wait fills one page and no more (logged once a page), and a reading
// over base letters that were dropped is dropped with them.
TEST_F(TextCommandsTest, RubyReadingsCountAsThePagesLetters)
{
    Scenario::RubyCommand ruby;
    Scenario::RubyEndCommand rubyEnd;
    Scenario::LetterCommand letter;
    Objects::TextBox& window = Dialogue();
    Objects::DecorativeText& body = window.body;
    auto pageLetters = [&] {
        std::size_t count = body.letters.size();
        for (const auto& group : body.rubies) count += group->readingText.letters.size() + group->readingLetters.size();
        return count;
    };
    const std::string dropped = "page full: letters past what the message window can show are dropped(dialogue)";
    for (int i = 0; i < 1000; ++i) {
        Run(ruby, "ruby", {{"value", "あいう"}});
        Run(rubyEnd, "/ruby");
    }
    EXPECT_EQ(body.rubies.size(), Scenario::MaxPageLetters / 3);
    EXPECT_EQ(pageLetters(), Scenario::MaxPageLetters / 3 * 3);
    EXPECT_EQ(body.rubyOpen, 0);
    EXPECT_EQ(LogCount(dropped), 1);

    // Room for two more letters: a one-letter reading opens, its first base letter fits, the
    // second is dropped and takes the reading with it.
    Run(ruby, "ruby", {{"value", "よ"}});
    Run(letter, "letter", {{"value", "字"}});
    Run(letter, "letter", {{"value", "字"}});
    Run(rubyEnd, "/ruby");
    EXPECT_EQ(body.letters.size(), 1u);
    EXPECT_EQ(body.rubies.back()->shown, 1);
    EXPECT_TRUE(body.rubies.back()->readingText.letters.empty()) << "no reading over a dropped letter";
    EXPECT_LE(pageLetters(), Scenario::MaxPageLetters);
    EXPECT_EQ(LogCount(dropped), 1);

    window.ClearText();
    Run(ruby, "ruby", {{"value", "よみ"}});
    Run(letter, "letter", {{"value", "字"}});
    Run(rubyEnd, "/ruby");
    ASSERT_EQ(body.rubies.size(), 1u);
    EXPECT_EQ(body.rubies[0]->readingText.letters.size(), 2u) << "the next page has room again";
}

// The speaker names of one page follow one another on the plate, whose text is what it shows; a
// script that names speakers in a loop without a wait makes no letter past what the plate shows.
TEST_F(TextCommandsTest, SpeakerNamesOfAPageFollowOneAnotherAsFarAsThePlateShows)
{
    Scenario::NameCommand name;
    Objects::TextBox& window = Dialogue();
    Objects::Text& plate = window.namePlate;
    Run(name, "name", {{"value", "さくら"}});
    Run(name, "name", {{"value", "かえで"}});
    EXPECT_EQ(Letters(plate), "######");
    EXPECT_EQ(plate.text, "さくらかえで");
    EXPECT_EQ(window.speakerName, "かえで") << "the backlog records the last speaker";

    for (int i = 0; i < 1000; ++i) Run(name, "name", {{"value", "さくら"}});
    const int width = graphics->GetGameWidth();
    ASSERT_GT(width, 0);
    EXPECT_LE(plate.letters.size(), Objects::TextBox::MaxNamePlateLetters);
    for (const auto& shown : plate.letters) EXPECT_LT(static_cast<int>(plate.x) + shown->x, width);
    EXPECT_EQ(Objects::SplitLetters(plate.text).size(), plate.letters.size());
    const std::string cut = "name plate full: speaker names past what it can show are dropped(dialogue)";
    EXPECT_EQ(LogCount(cut), 1);

    window.ClearText();
    Run(name, "name", {{"value", "さくら"}});
    EXPECT_EQ(plate.text, "さくら");
    for (int i = 0; i < 1000; ++i) Run(name, "name", {{"value", "さくら"}});
    EXPECT_EQ(LogCount(cut), 2) << "each page logs once";
}

// Skipping shows no caption and leaves the last one; a jump shows none either, but it leaves the
// place the last one names behind, so that one goes (inside a choice's item nothing moves on).
TEST_F(TextCommandsTest, PlaceCaptionReplacesTheLastOneAndIsSkippedWhileSkippingAndJumping)
{
    Scenario::PlaceCommand place;
    Run(place, "place", {{"name", "教室"}});
    Objects::Object* first = objects->FindObject(20, PlaceObjectName);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<Objects::Place*>(first), nullptr);
    Run(place, "place", {{"name", "屋上"}});
    const auto& pending = objects->PendingDeletions();
    EXPECT_NE(std::find(pending.begin(), pending.end(), first), pending.end()) << "the old caption goes";
    objects->DeleteMarkedObjects();

    const struct {
        int mode;
        bool insideSelectItem;
        bool lastCaptionGoes;
    } cases[] = {
        {Scenario::ReadSkipRead, false, false},
        {Scenario::ReadSkipAll, false, false},
        {Scenario::ReadJump, true, false},
        {Scenario::ReadJump, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.insideSelectItem ? " inside a select item" : ""));
        conductor->readingMode = c.mode;
        conductor->insideSelectItem = c.insideSelectItem;
        Objects::Object* last = objects->FindObject(20, PlaceObjectName);
        ASSERT_NE(last, nullptr);
        std::vector<Objects::Object*> before;
        objects->GetLayerObjects(20, before);
        Run(place, "place", {{"name", "廊下"}});
        std::vector<Objects::Object*> after;
        objects->GetLayerObjects(20, after);
        EXPECT_EQ(after.size(), before.size()) << "no new caption";
        EXPECT_EQ(std::find(pending.begin(), pending.end(), last) != pending.end(), c.lastCaptionGoes);
    }
    conductor->insideSelectItem = false;
}


// A caption replaced gives back its letters, their picture and its layout in the frame it is
// replaced in: a script of many captions without a wait keeps one caption's pictures, and the
// replaced objects wait for the next update empty.
TEST_F(TextCommandsTest, AReplacedPlaceCaptionGivesBackItsPicturesAtOnce)
{
    WriteSolidPng("Texture/UI/place.png", 64, 16, 0xFF000000u);
    WriteResource("Layout/place05.qvlay", SF::LayoutFile({SF::BoardItem(600, 30, "frame", "place.png", {0, 0, 64, 16})}));
    settings->place.object05 = "place05";
    Scenario::PlaceCommand place;
    const std::size_t before = boards->Boards().size();
    Run(place, "place", {{"name", "教室"}});
    const std::size_t one = boards->Boards().size() - before;
    auto* first = dynamic_cast<Objects::Place*>(objects->FindObject(20, PlaceObjectName));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->nameText.letters.size(), 2u);
    ASSERT_EQ(first->captionLayout.children.size(), 1u);
    EXPECT_EQ(one, 3u) << "the layout's board and a board a letter";
    const std::weak_ptr<Drawing::Texture> letterPicture = first->nameText.letters[0]->board->texture;

    for (int i = 0; i < 100; ++i) Run(place, "place", {{"name", i % 2 == 0 ? "屋上" : "教室"}});
    EXPECT_EQ(boards->Boards().size() - before, one) << "the boards of one caption";
    EXPECT_TRUE(letterPicture.expired());
    EXPECT_TRUE(first->nameText.letters.empty());
    EXPECT_EQ(objects->PendingDeletions().size(), 100u);
    objects->Update();
    std::vector<Objects::Object*> captions;
    objects->GetLayerObjects(20, captions);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(static_cast<Objects::Place*>(captions[0])->nameText.text, "教室");
}

}  // namespace
