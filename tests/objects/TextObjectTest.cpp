// Text objects on the recording device: letters, pen, typewriter reveal over frames with a fixed
// clock, ruby groups of the message body.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/ObjectsFixture.h"
#include "controls/Button.h"
#include "support/SchemaDatabase.h"
#include "gamedata/TipsManager.h"
#include "objects/DecorativeText.h"
#include "windows/TipsBox.h"
#include "controls/WordItem.h"
#include "controls/CharacterStatus.h"
#include "objects/BoardObject.h"
#include <cmath>
#include "windows/SelectObject.h"
#include "variable/SystemVariableManager.h"
#include "windows/Dialog.h"
#include "objects/ObjectManager.h"
#include "windows/Place.h"
#include "objects/Text.h"
#include "objects/TextRules.h"
#include "platform/system/Clock.h"
#include "variable/Preference.h"
#include "platform/fs/FileSystem.h"

namespace {

// Font key shared by most tests; every expected cell size, pen position and line offset below is
// derived from the measurements in its comment.
constexpr const char* Gothic22 = "ＭＳ ゴシック22";  // full-width cell 34 x 35, half-width 25 wide

// Each test owns time and preferences: the platform clock is redirected to the fixture's `now`, so
// reveal and fade timing depend only on how far Frame moves it, and the tests change
// `preference->messagespeed` to set the typewriter delay.
class TextObjectTest : public ObjectsTesting::ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // The lambda captures this fixture, so the hook must be removed in TearDown before the
        // fixture is destroyed.
        Platform::SetClockForTesting([this] { return now; });
        // A fresh Preference per test, so a speed changed by one test does not carry into the
        // next.
        preference = std::make_unique<Variable::Preference>();
    }

    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the preference goes first, then the clock hook,
        // and only then the base fixture.
        preference.reset();
        Platform::SetClockForTesting(nullptr);
        ObjectsFixture::TearDown();
    }

    // All arguments but the letter are fixed, so each pen step in a test depends only on whether
    // the letter is full- or half-width.
    void Add(Objects::Text& text, const std::string& letter)
    {
        text.AddLetter(letter, Gothic22, 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0x000000, 0x202040);
    }

    // The alpha of letter i's board, which is the value the reveal fade drives; i must be below
    // `letters.size()`.
    static int Alpha(const Objects::Text& text, std::size_t i) { return text.letters[i]->board->vertex->alpha; }

    // One frame: the clock moves on, the text updates.
    void Frame(Objects::Text& text, std::uint32_t milliseconds = 16)
    {
        // The clock moves before Update, so each update sees the elapsed time of exactly this
        // frame.
        now += milliseconds;
        text.Update();
    }

    // Starts well above zero, so a reveal clock reset to 0 by Clear is distinct from the current
    // time.
    std::uint32_t now = 100000;
    std::unique_ptr<Variable::Preference> preference;
};

// Pen arithmetic with spacing -8: the full-width cell is 34 wide, so the second letter starts at
// 34 - 8 = 26 and the pen then stands at 26 + 25 - 8 = 43.
TEST_F(TextObjectTest, LettersAdvanceThePenByTheirCellAndLineFeedsOnlyMoveIt)
{
    Objects::Text text;
    Add(text, "あ");
    Add(text, "A");
    // ASSERT rather than EXPECT, because the lines below index both letters.
    ASSERT_EQ(text.letters.size(), 2u);
    EXPECT_EQ(text.letters[0]->board->vertex->width, 34);
    EXPECT_EQ(text.letters[0]->board->vertex->height, 35);
    EXPECT_EQ(text.letters[1]->board->vertex->width, 25);  // single byte: half as wide again
    EXPECT_EQ(text.letters[1]->x, 26);                     // 34 + spacing -8
    EXPECT_EQ(text.penX, 26 + 25 - 8);
    EXPECT_EQ(Alpha(text, 0), 0);  // hidden until revealed
    EXPECT_EQ(text.text, "あA");

    // A line feed adds no letter and no text; it only moves the pen to x 0 and down one line of
    // 30, which is less than the 35-high cell.
    Add(text, "<br>");
    EXPECT_EQ(text.letters.size(), 2u);
    EXPECT_EQ(text.penX, 0);
    EXPECT_EQ(text.penY, 30);
    EXPECT_EQ(text.text, "あA");
    Add(text, "い");
    EXPECT_EQ(text.letters[2]->x, 0);
    EXPECT_EQ(text.letters[2]->y, 30);
    // The width is the right edge of the widest line's last letter, 26 + 25 = 51, and not the
    // pen's 43, so the negative spacing after the last letter does not shrink it.
    EXPECT_EQ(text.GetWidth(), 26 + 25);
    // The height is the last line's top plus one cell: 30 + 35 = 65.
    EXPECT_EQ(text.GetHeight(), 30 + 35);

    // The glyph is painted into the letter's own texture: opaque fore colour inside the letter.
    Platform::Graphics::Texture& glyph = *text.letters[0]->board->texture->texture;
    // Counting fully opaque white texels shows only that a glyph was painted in the fore colour;
    // the threshold of 10 does not check its shape.
    int opaque = 0;
    for (int y = 0; y < 35; ++y) {
        for (int x = 0; x < 34; ++x) opaque += ObjectsTesting::PixelAt(glyph, x, y) == 0xFFFFFFFFu;
    }
    EXPECT_GT(opaque, 10);
}

TEST_F(TextObjectTest, TypewriterRevealsOneLetterPerDelayAndFadesEachIn)
{
    preference->messagespeed = 2;  // 100 ms a letter
    Objects::Text text;
    text.Initialize();
    // Ten letters after Initialize, all hidden until the typewriter reaches them.
    for (int i = 0; i < 10; ++i) Add(text, "字");
    int frames = 0;
    // The 200-frame cap keeps a text that never finishes from hanging the test.
    while (!text.IsFullyShown() && frames < 200) {
        Frame(text);
        ++frames;
        // At most one letter at once and then one per 100 ms. At frame 7 the clock has moved 112
        // ms, so 1 + 112 / 100 = 2 letters at most.
        ASSERT_LE(text.revealedCount, 1 + (frames * 16) / 100);
    }
    // The tenth letter comes after about one second and then fades in over eleven frames.
    EXPECT_GE(frames * 16, 1000);
    // The allowed window is 1000 to 1320 ms, which leaves room for the last letter's fade after
    // its reveal.
    EXPECT_LE(frames * 16, 1000 + 16 * 20);
    EXPECT_EQ(text.revealedCount, 10);

    // At speed 0 every letter is revealed on the next update; a fresh fade goes 24, 48, ...
    preference->messagespeed = 0;
    Objects::Text fast;
    for (int i = 0; i < 3; ++i) Add(fast, "字");
    // Speed 0 reveals all three letters in one update, but none of them has finished its fade yet.
    Frame(fast);
    EXPECT_EQ(fast.revealedCount, 3);
    EXPECT_FALSE(fast.IsFullyShown());
    Frame(fast);
    // At 24 a step, ten steps reach 240 and the eleventh goes past 255, which matches the
    // eleven-frame fade above.
    EXPECT_EQ(Alpha(fast, 2), 24);
}

// Clear resets the reveal clock, so the next letter does not wait a full delay.
TEST_F(TextObjectTest, AfterClearTheFirstLetterComesAtOnce)
{
    preference->messagespeed = 3;  // 200 ms
    Objects::Text text;
    text.Initialize();
    Add(text, "a");
    text.Clear();
    EXPECT_EQ(text.revealClock, 0u);
    Add(text, "b");
    Add(text, "c");
    // The first update after Clear reveals "b" even though only 16 ms have passed.
    Frame(text);
    EXPECT_EQ(text.revealedCount, 1);
    Frame(text, 150);
    // 150 ms after "b" is still short of the 200 ms delay, so "c" is not shown yet.
    EXPECT_EQ(text.revealedCount, 1);
    Frame(text, 50);
    // 150 + 50 = 200 ms after "b", so "c" is revealed; the delay is counted from the previous
    // reveal.
    EXPECT_EQ(text.revealedCount, 2);
}

TEST_F(TextObjectTest, SetTextAppendsShownLettersAndLineFeeds)
{
    Objects::Text text;
    // A text with no letters counts as fully shown.
    EXPECT_TRUE(text.IsFullyShown());  // empty
    // SetText splits the markup itself: the line feed moves the pen and the letters arrive already
    // opaque, with no typewriter.
    text.SetText("A<br>B", Gothic22, 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
    ASSERT_EQ(text.letters.size(), 2u);
    EXPECT_EQ(text.letters[1]->x, 0);
    EXPECT_EQ(text.letters[1]->y, 30);
    EXPECT_EQ(Alpha(text, 0), 255);
    EXPECT_EQ(text.text, "A<br>B");
    EXPECT_EQ(text.revealedCount, 0);  // unchanged by SetText

    // Twice without clearing: the second text continues on the same line.
    Objects::Text twice;
    twice.SetText("AB", Gothic22, 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
    twice.SetText("CD", Gothic22, 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
    ASSERT_EQ(twice.letters.size(), 4u);
    EXPECT_EQ(twice.letters[2]->y, 0);
    // Each half-width letter advances the pen by 25 - 8 = 17, so "C" starts at 34.
    EXPECT_EQ(twice.letters[2]->x, 2 * (25 - 8));
    // `text` holds only the latest string, while `letters` keeps accumulating.
    EXPECT_EQ(twice.text, "CD");
}

TEST_F(TextObjectTest, RemovingTheLastLetterTakesOneCharacterAndItsPen)
{
    Objects::Text name;
    Add(name, "ユ");
    Add(name, "キ");
    const int pen = name.penX;
    name.RemoveLastLetter();
    EXPECT_EQ(name.letters.size(), 1u);
    EXPECT_EQ(name.text, "ユ");
    // Removing "キ" moves the pen back by its width plus spacing, 34 - 8 = 26.
    EXPECT_EQ(name.penX, pen - (34 - 8));
    name.RemoveLastLetter();
    name.RemoveLastLetter();  // nothing left: nothing happens
    EXPECT_TRUE(name.text.empty());
    // With every letter removed the pen is back at the origin.
    EXPECT_EQ(name.penX, 0);
}

// The letters of a text share one picture, each glyph in a rectangle of its own; a rectangle
// given back (backspace) or a text cleared is filled again, but never one that letters kept
// elsewhere (the backlog keeps rows' letters) still show.
TEST_F(TextObjectTest, LettersShareAPictureAndReuseOnlyRectanglesNothingShows)
{
    // Copies a letter's own rectangle out of the shared picture, at its source offset and board
    // size, so two letters can be compared texel by texel.
    auto glyphTexels = [](const Objects::TextLetter& letter) {
        Platform::Graphics::Texture& picture = *letter.board->texture->texture;
        std::vector<std::uint32_t> texels;
        for (int y = 0; y < letter.board->vertex->height; ++y) {
            for (int x = 0; x < letter.board->vertex->width; ++x)
                texels.push_back(ObjectsTesting::PixelAt(picture, letter.sourceX + x, letter.sourceY + y));
        }
        return texels;
    };
    Objects::Text name;
    Add(name, "ユ");
    Add(name, "キ");
    ASSERT_EQ(name.letters.size(), 2u);
    // Both letters point to the same texture object.
    EXPECT_EQ(name.letters[1]->board->texture, name.letters[0]->board->texture);
    EXPECT_GE(name.letters[1]->sourceX, name.letters[0]->sourceX + 34);  // side by side, never overlapping
    const int second = name.letters[1]->sourceX;
    name.RemoveLastLetter();
    Add(name, "ミ");
    // The rectangle freed by the backspace is handed to the next letter at the same source x.
    EXPECT_EQ(name.letters[1]->sourceX, second);
    Objects::Text alone;
    Add(alone, "ミ");
    // A letter painted into a text of its own shows what a clean rectangle looks like; equal
    // texels prove the old glyph was wiped before "ミ" was painted.
    EXPECT_EQ(glyphTexels(*name.letters[1]), glyphTexels(*alone.letters[0])) << "nothing of the letter before";

    // Cleared: the next letters fill the same picture from its start.
    const std::weak_ptr<Drawing::Texture> picture = name.letters[0]->board->texture;
    name.Clear();
    Add(name, "キ");
    EXPECT_EQ(name.letters[0]->board->texture, picture.lock());
    // After Clear the filling restarts at the picture's origin.
    EXPECT_EQ(name.letters[0]->sourceX, 0);

    // Kept elsewhere: a cleared text's next letters go into a picture of their own.
    std::vector<std::unique_ptr<Objects::TextLetter>> kept = std::move(name.letters);
    const std::vector<std::uint32_t> keptTexels = glyphTexels(*kept[0]);
    // The kept letters still show the old picture, so the letters added after this Clear must go
    // into a different texture, and the kept texels must stay the same.
    name.Clear();
    for (const char* letter : {"あ", "い", "う"}) Add(name, letter);
    EXPECT_NE(name.letters[0]->board->texture, kept[0]->board->texture);
    EXPECT_EQ(glyphTexels(*kept[0]), keptTexels);
}

TEST_F(TextObjectTest, LettersDrawAtTextPlusPenPositions)
{
    Objects::Text text;
    text.x = 100.0f;
    text.y = 50.0f;
    text.SetText("あい", Gothic22, 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
    // Cleared so that only the draws of this Draw call are counted.
    Recording().draws.clear();
    text.Draw();
    ASSERT_EQ(Recording().draws.size(), 2u);
    // Row-vector world matrices: the translation sits in the last row.
    EXPECT_FLOAT_EQ(Recording().draws[1].world.m[3][0], 100.0f + 26.0f);
    EXPECT_FLOAT_EQ(Recording().draws[1].world.m[3][1], 50.0f);
    // The top byte of the vertex colour is the alpha: letters placed by SetText are drawn opaque.
    EXPECT_EQ(Recording().draws[1].vertices[0].diffuse >> 24, 255u);
}

TEST_F(TextObjectTest, UnreadableSizeGivesAnInvisibleLetter)
{
    Objects::Text text;
    // A key whose size cannot be read still yields one letter.
    text.AddLetter("あ", "ＭＳ ゴシック8", 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
    ASSERT_EQ(text.letters.size(), 1u);  // the cell is measured at the default height
    Platform::Graphics::Texture& glyph = *text.letters[0]->board->texture->texture;
    // Every texel has alpha 0, so the letter takes up a cell but shows nothing.
    for (int y = 0; y < glyph.Height(); ++y) {
        for (int x = 0; x < glyph.Width(); ++x) ASSERT_EQ(ObjectsTesting::PixelAt(glyph, x, y) >> 24, 0u);
    }
    text.AddLetter("", Gothic22, 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0);  // no board: not added
    EXPECT_EQ(text.letters.size(), 1u);
}

// The ruby and colour tests reuse the clock and preference fixture without change.
class DecorativeTextTest : public TextObjectTest {};

TEST_F(DecorativeTextTest, RubyReadingWaitsForTheTypewriterThenShows)
{
    preference->messagespeed = 1;  // 20 ms a letter
    Objects::DecorativeText body;
    body.Initialize();
    // Initialize sets the body's own default font key.
    EXPECT_EQ(body.fontKey, "メイリオ22");
    EXPECT_EQ(body.GetLastRuby(), nullptr);
    // The pushed colour becomes CurrentColor, which the letters below are given.
    body.colorStack.push_back(0xFFEEDD);
    body.x = 40.0f;
    body.y = 20.0f;
    for (const char* letter : {"今", "日", "は", "よ", "い"}) {
        body.AddLetter(letter, body.fontKey, body.CurrentColor(), 1, 1, body.CurrentColor(), 0, 0);
    }
    // BeginRuby records where the base starts: five letters already exist, so index 5.
    body.BeginRuby("てんき");
    ASSERT_NE(body.GetLastRuby(), nullptr);
    EXPECT_EQ(body.rubyOpen, 1);
    EXPECT_EQ(body.GetLastRuby()->firstLetterIndex, 5);
    // The base letters are filled in by the test here; after EndRuby the body holds them as
    // letters 5 and 6.
    body.GetLastRuby()->baseLetters = {"天", "気"};
    const int x0 = body.penX;
    // EndRuby closes the group, adds the two base letters and builds a three-letter reading text
    // in a smaller key derived from the body's key.
    body.EndRuby();
    const Objects::Ruby& ruby = *body.GetLastRuby();
    EXPECT_EQ(body.rubyOpen, 0);
    EXPECT_EQ(ruby.shown, 1);
    EXPECT_EQ(ruby.fontKey, "メイリオ12");
    ASSERT_EQ(body.letters.size(), 7u);
    ASSERT_EQ(ruby.readingText.letters.size(), 3u);
    // The base width is how far the two base letters moved the pen.
    const int baseWidth = body.penX - x0;
    // The reading is centred over its base: body x, plus the pen where the base starts, plus half
    // of (base width minus reading width), with the reading width taken from the reading's pen.
    EXPECT_EQ(ruby.readingText.x, 40 + x0 + (baseWidth - ruby.readingText.penX) / 2);
    EXPECT_EQ(ruby.readingText.y, 20 + 0 - 10);
    // The base letters take the colour on top of the stack.
    EXPECT_EQ(body.letters[5]->board->vertex->colors[0], 0xFFEEDDu);

    // Until five body letters are revealed, the reading stays hidden.
    while (body.revealedCount < 5) {
        EXPECT_EQ(ruby.readingText.revealedCount, 0);
        Frame(body, 20);
    }
    // 40 more frames give 800 ms, enough for the base, the reading and all their fades.
    for (int i = 0; i < 40; ++i) Frame(body, 20);
    EXPECT_TRUE(ruby.readingText.IsFullyShown());
    EXPECT_TRUE(body.IsFullyShown());

    // Drawn: the body's letters, then the reading in the parent's coordinates.
    Recording().draws.clear();
    body.Draw();
    // Ten draws: the body's seven letters, then the reading's three.
    ASSERT_EQ(Recording().draws.size(), 10u);
    // Draw 7 is the first reading letter; its translation equals the reading's x and y, which
    // already include the body's position.
    EXPECT_FLOAT_EQ(Recording().draws[7].world.m[3][0], ruby.readingText.x);
    EXPECT_FLOAT_EQ(Recording().draws[7].world.m[3][1], ruby.readingText.y);
}

TEST_F(DecorativeTextTest, ShowAllLettersAndClearKeepTheColourStack)
{
    preference->messagespeed = 3;
    Objects::DecorativeText body;
    body.Initialize();
    body.colorStack.push_back(0x80FF80);
    for (int i = 0; i < 4; ++i) body.AddLetter("字", body.fontKey, 0xFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
    // ShowAllLetters reveals every letter and finishes the fades at once, ignoring the 200 ms
    // delay.
    body.ShowAllLetters();
    EXPECT_EQ(body.revealedCount, 4);
    EXPECT_TRUE(body.IsFullyShown());
    // Calling it again with every letter already revealed changes nothing.
    body.revealedCount = 4;
    body.ShowAllLetters();  // already shown: nothing changes
    EXPECT_EQ(body.revealedCount, 4);

    // Clear drops the letters but keeps the colour stack.
    body.Clear();
    EXPECT_TRUE(body.letters.empty());
    EXPECT_EQ(body.CurrentColor(), 0x80FF80u);
    // Finalize empties the stack; CurrentColor then falls back to white.
    body.Finalize();
    EXPECT_TRUE(body.colorStack.empty());
    EXPECT_EQ(body.CurrentColor(), 0xFFFFFFu);  // never read past an empty stack
}

TEST_F(DecorativeTextTest, WholeTextWithRubyMarkupShowsTheReadingOverItsBase)
{
    Objects::DecorativeText body;
    body.Initialize();
    // A full string with ruby markup: "A", a line feed, then a two-letter base carrying a
    // three-letter reading.
    body.SetText("A<br><ruby value=\"かんじ\">漢字</ruby>", Gothic22, 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
    // Three body letters, "A" and the two base letters; the reading's letters live in the ruby and
    // are not counted here.
    ASSERT_EQ(body.letters.size(), 3u);
    ASSERT_EQ(body.rubies.size(), 1u);
    const Objects::Ruby& ruby = *body.rubies[0];
    EXPECT_EQ(ruby.shown, 1);
    EXPECT_EQ(ruby.fontKey, "ＭＳ ゴシック12");
    ASSERT_EQ(ruby.readingText.letters.size(), 3u);
    // SetText shows the reading at once, just as it does the body's letters.
    EXPECT_TRUE(ruby.readingText.IsFullyShown());
    // The base is on the second line, whose top is 30, so the reading sits at 30 - 10.
    EXPECT_EQ(ruby.readingText.y, 30 - 10);
    EXPECT_EQ(body.letters[1]->y, 30);
    // `text` keeps the markup verbatim.
    EXPECT_EQ(body.text, "A<br><ruby value=\"かんじ\">漢字</ruby>");
}

namespace SF = SampleFormats;

// Dialog settings plus a button object file that the layouts below refer to by name after
// "btn.qvobj#".
class DialogTest : public TextObjectTest {
protected:
    void SetUp() override
    {
        TextObjectTest::SetUp();
        Setting::DialogueSetting& dialog = settings->dialog;
        dialog.object = "dialog";
        dialog.position = {300, 250};
        dialog.font.Name = "ＭＳ ゴシック";
        dialog.font.size = 22;
        dialog.font.foreColor = 0xFFFFFF;
        // Four 80x30 rectangles stacked 30 apart down the same picture.
        SF::Button button{"file", "b.png", "", {0, 0, 80, 30}, {0, 30, 80, 30}, {0, 60, 80, 30}, {0, 90, 80, 30}};
        WriteResource("Object/UI/btn.qvobj", SF::ObjectFile(button));
    }

    // Writes the layout under the name given in `dialog.object`, so each test chooses the buttons
    // the dialog will find.
    void WriteDialogLayout(const std::vector<SF::LayoutItem>& items)
    {
        WriteResource("Layout/dialog.qvlay", SF::LayoutFile(items));
    }

    // FindChild looks a child up by name; the dynamic_cast gives null when that child is not a
    // button.
    static Controls::Button* ButtonOf(Objects::Dialog& dialog, const char* name)
    {
        return dynamic_cast<Controls::Button*>(dialog.dialogLayout.FindChild(name));
    }
};

TEST_F(DialogTest, DarkensTheScreenShowsTheQuestionAndAnswersByButtonName)
{
    // "no" before "yes": the answer follows the name, not the order.
    WriteDialogLayout({SF::FileItem(400, 300, "button", "btn.qvobj#adv_no"),
                       SF::FileItem(200, 300, "button", "btn.qvobj#adv_yes")});
    Objects::Dialog dialog;
    // Three lines of three letters: nine letters in rows at y 0, 30 and 60.
    dialog.Show("GameEnd", "一行目<br>二行目<br>三行目");
    EXPECT_EQ(dialog.dialogName, "GameEnd");
    // The dim board covers the whole 1024x576 screen in black at half alpha (128).
    ASSERT_NE(dialog.dimBoard, nullptr);
    EXPECT_EQ(dialog.dimBoard->vertex->width, 1024);
    EXPECT_EQ(dialog.dimBoard->vertex->height, 576);
    EXPECT_EQ(dialog.dimBoard->vertex->alpha, 128);
    EXPECT_EQ(dialog.dimBoard->vertex->colors[0], 0xFF000000u);
    // The message text is placed at the dialog position's x of 300.
    EXPECT_EQ(dialog.messageText.x, 300.0f);
    ASSERT_EQ(dialog.messageText.letters.size(), 9u);
    EXPECT_EQ(dialog.messageText.letters[3]->y, 30);
    EXPECT_EQ(dialog.messageText.letters[6]->y, 60);
    EXPECT_EQ(dialog.messageText.letters[6]->x, 0);

    Controls::Button* yes = ButtonOf(dialog, "adv_yes");
    Controls::Button* no = ButtonOf(dialog, "adv_no");
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(yes->clickEffect, "拡大");
    // No button pressed yet: answer 0.
    EXPECT_EQ(dialog.answer, 0);
    // Answer 1 comes from "adv_no" and 2 from "adv_yes", going by the button's name.
    no->FireEvent(1);
    EXPECT_EQ(dialog.answer, 1);
    yes->FireEvent(1);
    EXPECT_EQ(dialog.answer, 2);
    // A click with no control leaves the last answer as it was.
    dialog.OnAnswerClicked(nullptr);
    EXPECT_EQ(dialog.answer, 2);

    // Drawn: the dim quad first, over the whole screen.
    Recording().draws.clear();
    dialog.Draw();
    ASSERT_FALSE(Recording().draws.empty());
    // The first draw has no texture: it is the dim quad, drawn under everything else.
    EXPECT_EQ(Recording().draws[0].texture, nullptr);

    // The raw pointer is kept only to check, after Finalize, that the board manager no longer
    // lists it.
    Drawing::TextureBoard* dim = dialog.dimBoard;
    dialog.Finalize();
    // Finalize resets the answer and releases the dim board.
    EXPECT_EQ(dialog.answer, 0);
    EXPECT_EQ(dialog.dimBoard, nullptr);
    EXPECT_EQ(std::count(boards->Boards().begin(), boards->Boards().end(), dim), 0);  // back to the manager
}

TEST_F(DialogTest, YesAloneStillAnswers)
{
    // A layout with only "adv_yes" still gives a dialog that can be answered.
    WriteDialogLayout({SF::FileItem(200, 300, "button", "btn.qvobj#adv_yes")});
    Objects::Dialog dialog;
    dialog.Show("Title", "戻りますか");
    ASSERT_NE(ButtonOf(dialog, "adv_yes"), nullptr);
    ButtonOf(dialog, "adv_yes")->FireEvent(1);
    EXPECT_EQ(dialog.answer, 2);
}

// A notice states something: one button closes it, answering 2. A layout with a button of its
// own for notices ("adv_ok") shows that one alone and leaves it out of a question; without one,
// "adv_yes" alone, centred between the places of the two answers when there were two.
TEST_F(DialogTest, ANoticeShowsOneButton)
{
    const SF::LayoutItem yes = SF::FileItem(200, 300, "button", "btn.qvobj#adv_yes");
    const SF::LayoutItem no = SF::FileItem(400, 300, "button", "btn.qvobj#adv_no");
    const SF::LayoutItem ok = SF::FileItem(260, 320, "button", "btn.qvobj#adv_ok");
    struct Case {
        const char* name;
        std::vector<SF::LayoutItem> layout;
        bool notice;
        std::vector<std::string> buttons;  // the buttons shown, the answering one first
        // The answering button's expected x; in the third case it is 300, the middle of yes at 200
        // and no at 400.
        float answeringX;
    } cases[] = {
        {"a notice, the layout with a button of its own", {yes, no, ok}, true, {"adv_ok"}, 260},
        {"a question, the same layout", {yes, no, ok}, false, {"adv_yes", "adv_no"}, 200},
        {"a notice, the layout of a question", {yes, no}, true, {"adv_yes"}, 300},
        {"a notice, the layout with yes alone", {yes}, true, {"adv_yes"}, 200},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message from this loop.
        SCOPED_TRACE(c.name);
        // Each case rewrites the layout before a new Dialog loads it.
        WriteDialogLayout(c.layout);
        Objects::Dialog dialog;
        if (c.notice) {
            dialog.ShowNotice("SaveFailed", "できませんでした");
        } else {
            dialog.Show("Title", "戻りますか");
        }
        std::vector<std::string> shown;
        // Only the children that are buttons count as shown.
        for (const auto& child : dialog.dialogLayout.children) {
            if (dynamic_cast<Controls::Button*>(child.get()) != nullptr) shown.push_back(child->name);
        }
        // Both lists are sorted, so only which buttons are shown matters, not their order.
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        // The first name listed in a case is the button that should answer 2.
        Controls::Button* answering = ButtonOf(dialog, c.buttons.front().c_str());
        ASSERT_NE(answering, nullptr);
        EXPECT_EQ(answering->x, c.answeringX);
        EXPECT_EQ(answering->clickEffect, "拡大");
        answering->FireEvent(1);
        EXPECT_EQ(dialog.answer, 2);
    }
}

// Tips need a game database: an in-memory connection gets the schema, then the variables and terms
// are loaded from it.
class TipsBoxTest : public TextObjectTest {
protected:
    void SetUp() override
    {
        TextObjectTest::SetUp();
        // An ASSERT in SetUp stops the test before any of the later steps use a closed database.
        ASSERT_TRUE(game.Open(":memory:"));
        TestSupport::ApplySchema(game, "gamedata", true);
        variables.Initialize(game);
        terms.Load(game);
        Setting::TipsSetting& tips = settings->tips;
        tips.wordFont.Name = tips.explainFont.Name = "ＭＳ ゴシック";
        tips.wordFont.size = 24;
        tips.explainFont.size = 18;
        tips.wordPoint = {100, 100};
        tips.explainPoint = {100, 150};
    }

    // Counts textured draws, which these tests take to be letter draws.
    int LetterDraws()
    {
        int count = 0;
        for (const auto& draw : Recording().draws) count += draw.texture != nullptr;
        return count;
    }

    SQLite::Connection game;
    Variable::SystemVariableManager variables;
    GameData::TipsManager terms;
};

TEST_F(TipsBoxTest, OpensOnTheNextUpdateShowsTheTermAndMarksItSeen)
{
    Objects::TipsBox box;
    box.Initialize();
    EXPECT_EQ(box.titleText.x, 100.0f);
    EXPECT_EQ(box.explainText.y, 150.0f);

    box.Show("用語_なし");
    // An unknown term is logged and leaves the box closed.
    EXPECT_TRUE(Logged("不明なTIPSです。(用語_なし)"));
    EXPECT_EQ(box.tipsState, 0);

    // A known term opens the box at state 1, fills both texts at once and sets its variable to 1.
    box.Show("用語_月詠町");
    EXPECT_EQ(box.tipsState, 1);
    EXPECT_EQ(box.titleText.text, "月詠町");
    EXPECT_EQ(box.titleText.letters.size(), 3u);
    EXPECT_EQ(box.explainText.text, "物語の舞台となる<br>海辺の小さな町。");
    EXPECT_EQ(variables.GetValue("用語_月詠町"), 1);
    Recording().draws.clear();
    box.Draw();
    EXPECT_EQ(LetterDraws(), 0);  // opening: the layout only

    // One update moves the box from opening (1) to open (2).
    box.Update();
    EXPECT_EQ(box.tipsState, 2);
    Recording().draws.clear();
    box.Draw();
    // Three title letters plus sixteen explanation letters, eight on each of its two lines.
    EXPECT_EQ(LetterDraws(), 3 + 16);
    // Tips letters are opaque as soon as they are drawn, with no typewriter.
    EXPECT_EQ(box.titleText.letters[0]->board->vertex->alpha, 255);

    // A second term while open: marked seen, but the first term's texts stay.
    box.Show("用語_神様");
    EXPECT_EQ(variables.GetValue("用語_神様"), 1);
    EXPECT_EQ(box.titleText.text, "月詠町");
}

TEST_F(TipsBoxTest, ClosingClearsOnTheNextUpdateAndOnlyAClosedBoxTakesNewTexts)
{
    Objects::TipsBox box;
    box.Initialize();
    box.Show("用語_天の川");
    box.Update();
    // Close only marks the box as closing (3); the texts stay until the next update.
    box.Close();
    EXPECT_EQ(box.tipsState, 3);
    // A Show while closing does not replace the texts.
    box.Show("用語_神様");  // before the update: still the old texts
    EXPECT_EQ(box.titleText.text, "天の川");
    box.Close();
    // The update after Close empties the texts, sets alpha to 0 and state to 0, so nothing is
    // drawn.
    box.Update();
    EXPECT_EQ(box.tipsState, 0);
    EXPECT_EQ(box.alpha, 0);
    EXPECT_TRUE(box.titleText.letters.empty());
    Recording().draws.clear();
    box.Draw();
    EXPECT_TRUE(Recording().draws.empty());
    // Only a closed box takes the new term's texts.
    box.Show("用語_神様");
    EXPECT_EQ(box.titleText.text, "神様");
}

// Built on DialogTest to reuse its button object file; the box layout puts a button at the origin
// and the text anchor at (20, 10).
class SelectTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        settings->select.font.Name = "ＭＳ ゴシック";
        settings->select.font.size = 22;
        settings->history.wordFont.foreColor = 0xFFFFFF;
        WriteResource("Layout/ADV_select_Box.qvlay",
                      SF::LayoutFile({SF::FileItem(0, 0, "button", "btn.qvobj#adv_select"),
                                      SF::BoardItem(20, 10, "adv_select_textbox", "", {0, 0, 1, 1})}));
    }

    // Writes the list layout for `count` choices with `anchors` boxes, the i-th at (300, 100 * i);
    // fewer anchors than choices leaves some choices without a box.
    void WriteList(int count, int anchors)
    {
        std::vector<SF::LayoutItem> items;
        for (int i = 1; i <= anchors; ++i) {
            items.push_back(SF::BoardItem(300, 100 * i, "adv_select_box" + std::to_string(i), "", {0, 0, 1, 1}));
        }
        WriteResource("Layout/ADV_select" + std::to_string(count) + ".qvlay", SF::LayoutFile(items));
    }

    // Updates without moving the clock: the fade of the list follows the number of updates.
    static void Frames(Objects::SelectObject& list, int count)
    {
        for (int i = 0; i < count; ++i) list.Update();
    }
};

TEST_F(SelectTest, KeysMoveAndWrapOnlyOnceFadedInThenEnterDecides)
{
    WriteList(3, 3);
    Objects::SelectObject list;
    list.Initialize();
    // Half- and full-width spaces are trimmed from both ends of each choice.
    list.Show({" はい ", "いいえ", "　たぶん　"}, 3);
    ASSERT_EQ(list.boxes.size(), 3u);
    EXPECT_EQ(list.boxes[0]->choiceText, "はい");
    EXPECT_EQ(list.boxes[2]->choiceText, "たぶん");
    // Buttons are renamed "adv_select" plus the choice's number, counting from 1.
    EXPECT_EQ(list.boxes[1]->GetButton()->name, "adv_select2");
    // The text sits at the anchor plus the text box offset: (300 + 20, 200 + 10).
    EXPECT_EQ(list.boxes[1]->textObject.x, 300.0f + 20.0f);
    EXPECT_EQ(list.boxes[1]->textObject.y, 200.0f + 10.0f);
    EXPECT_EQ(list.alpha, 10);  // Show runs one update

    list.OnKeyDown(208);  // still fading in: ignored
    EXPECT_EQ(list.cursor, 0);
    Frames(list, 25);  // 10, 20, ..., 250, 255
    EXPECT_EQ(list.selectState, 1);
    EXPECT_EQ(list.alpha, 255);

    list.OnKeyDown(200);  // up from the first: the last
    EXPECT_EQ(list.cursor, 2);
    list.OnKeyDown(208);  // down from the last: the first
    EXPECT_EQ(list.cursor, 0);
    // This key moves the cursor from the first choice to the second, as the colours after the next
    // update show.
    list.OnKeyDown(205);
    // Highlight colours are only applied on Update.
    list.Update();
    // The choice under the cursor turns white; the others are grey at A0.
    EXPECT_EQ(list.boxes[1]->textObject.letters[0]->board->vertex->colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(list.boxes[0]->textObject.letters[0]->board->vertex->colors[0], 0xFFA0A0A0u);

    // Enter decides at once and starts the fade-out (state 2).
    list.OnKeyDown(28);
    EXPECT_EQ(list.selectState, 2);
    int frames = 0;
    while (list.selectState != 3 && frames < 100) {
        list.Update();
        ++frames;
    }
    // Down 10 an update from 255: 25 updates leave 5, and the 26th reaches 0 and ends the list
    // (state 3).
    EXPECT_EQ(frames, 26);
    EXPECT_EQ(list.visible, 0);
    EXPECT_TRUE(list.boxes.empty());
    // After the fade-out the list is hidden and its boxes released, but the cursor keeps the
    // decided choice.
    EXPECT_EQ(list.cursor, 1);
}

TEST_F(SelectTest, AClickOnTheSecondButtonDecidesIndexOne)
{
    WriteList(2, 2);
    Objects::SelectObject list;
    list.Show({"A", "B"}, 2);
    Frames(list, 25);
    // A click decides that box's index at once; the fade-out starts on the next update.
    list.boxes[1]->GetButton()->FireEvent(1);
    EXPECT_EQ(list.cursor, 1);
    EXPECT_EQ(list.decided, 1);
    list.Update();
    EXPECT_EQ(list.selectState, 2);
}

TEST_F(SelectTest, MissingAnchorsSkipChoicesAndWithoutBoxesNothingIsDecided)
{
    WriteList(3, 2);  // no anchor for the third choice
    Objects::SelectObject partial;
    partial.Show({"A", "B", "C"}, 3);
    // The third choice has no anchor and gets no box; the first two are still built.
    EXPECT_EQ(partial.boxes.size(), 2u);

    // No list layout for two choices: no boxes, and the keys do nothing.
    Objects::SelectObject empty;
    empty.Show({"A", "B"}, 2);
    EXPECT_TRUE(empty.boxes.empty());
    Frames(empty, 30);
    ASSERT_EQ(empty.selectState, 1);
    // With no boxes, none of these keys moves the cursor or decides.
    for (int key : {200, 208, 28, 156}) empty.OnKeyDown(key);
    empty.Update();
    EXPECT_EQ(empty.selectState, 1);
    EXPECT_EQ(empty.cursor, 0);
}

TEST_F(SelectTest, BoxLayoutWithoutAButtonIsLoggedAndStillShown)
{
    WriteList(1, 1);
    WriteResource("Layout/ADV_select_Box.qvlay",
                  SF::LayoutFile({SF::BoardItem(0, 0, "adv_select_picture", "", {0, 0, 1, 1})}));
    Objects::SelectObject list;
    list.Show({"A"}, 1);
    ASSERT_EQ(list.boxes.size(), 1u);
    EXPECT_EQ(list.boxes[0]->GetButton(), nullptr);
    // The missing button is logged, and the box is still built with its text.
    EXPECT_TRUE(Logged("select box has no button(ADV_select_Box)"));
    Frames(list, 25);
    // A point 10 inside the first anchor at (300, 100): with no button the mouse cannot decide.
    Input::Point point{310, 110};
    list.OnMouseMove(point);
    list.OnLeftButtonDown(point);
    list.OnLeftButtonUp(point);
    // Enter still decides, with the cursor on choice 0, and the list fades out to state 3.
    list.OnKeyDown(28);
    Frames(list, 30);
    EXPECT_EQ(list.selectState, 3);
    EXPECT_EQ(list.cursor, 0);
}

// Built on DialogTest for its settings; the word box layout gives a 200x40 cursor picture, a "new"
// mark and a title anchor at (10, 5).
class WordItemTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        settings->system.defaultFont.Name = "ＭＳ ゴシック";
        settings->system.defaultFont.size = 22;
        WriteSolidPng("Texture/UI/cursor.png", 200, 40, 0xFF3060C0);
        WriteResource("Layout/Word_Box.qvlay",
                      SF::LayoutFile({SF::BoardItem(0, 0, "word_cursor", "cursor.png", {0, 0, 200, 40}),
                                      SF::BoardItem(0, 0, "word_new", "cursor.png", {0, 0, 20, 20}),
                                      SF::BoardItem(10, 5, "word_title", "cursor.png", {0, 0, 1, 1})}));
        // The flag for "空" is 1 and for "海" is 0; the tests treat 0 as a locked term.
        variables.Add("用語_空", 1);
        variables.Add("用語_海", 0);
    }

    // Counts the callbacks bound to event 1.
    struct Clicks {
        int count = 0;
        void OnClick(Controls::Control*) { ++count; }
    };

    Variable::SystemVariableManager variables;
};

TEST_F(WordItemTest, LockedTermsShowQuestionMarksAndTheWordReactsToThePointer)
{
    Controls::WordItem item;
    item.Initialize();
    item.x = 100.0f;
    item.y = 200.0f;
    // The word is placed at the title anchor's x of 10, relative to the item; it does not include
    // the item's x of 100.
    EXPECT_EQ(item.word.x, 10.0f);
    ASSERT_NE(item.highlightPicture, nullptr);

    item.variableName = "用語_海";
    item.SetWord("海");
    EXPECT_EQ(item.word.letters.size(), 10u);  // ten question marks
    item.variableName = "用語_空";
    item.SetWord("空");
    ASSERT_EQ(item.word.letters.size(), 1u);

    Clicks clicks;
    // Clicks on the item call OnClick through the event 1 binding.
    Controls::Bind(item, 1, &clicks, &Clicks::OnClick);
    Input::Point inside{112, 210};
    // The two points differ by 40 in x; the second counts as outside even though the cursor
    // picture is 200 wide.
    Input::Point outside{112 + 40, 210};
    item.OnMouseMove(inside);
    // The pointer over the word turns its letters red.
    EXPECT_EQ(item.word.letters[0]->board->vertex->colors[0], 0xFFFF0000u);
    item.OnMouseMove(outside);
    EXPECT_EQ(item.word.letters[0]->board->vertex->colors[0], 0xFFFFFFFFu);
    // Releasing the button outside does not count as a click.
    item.OnLeftButtonUp(outside);
    EXPECT_EQ(clicks.count, 0);
    item.OnLeftButtonUp(inside);
    EXPECT_EQ(clicks.count, 1);

    // The highlight picture is drawn behind the word only while highlighted.
    Recording().draws.clear();
    item.Draw();
    // Not highlighted: only the word's one letter is drawn.
    EXPECT_EQ(Recording().draws.size(), 1u);
    item.highlighted = 1;
    Recording().draws.clear();
    item.Draw();
    ASSERT_EQ(Recording().draws.size(), 2u);
    // Highlighted: the picture is drawn first, at the item's x of 100, and the letter after it.
    EXPECT_FLOAT_EQ(Recording().draws[0].world.m[3][0], 100.0f);
}

TEST_F(WordItemTest, WithoutTheCursorPictureTheItemIgnoresThePointer)
{
    // An empty box layout: there is no cursor picture, so the pointer neither highlights the word
    // nor clicks it.
    WriteResource("Layout/Word_Box.qvlay", SF::LayoutFile({}));
    Controls::WordItem item;
    item.Initialize();
    item.variableName = "用語_空";
    item.SetWord("空");
    Clicks clicks;
    Controls::Bind(item, 1, &clicks, &Clicks::OnClick);
    Input::Point inside{5, 5};
    item.OnMouseMove(inside);
    item.OnLeftButtonUp(inside);
    EXPECT_EQ(clicks.count, 0);
    EXPECT_EQ(item.word.letters[0]->board->vertex->colors[0], 0xFFFFFFFFu);
}

// The digit sheet is 240x96, six 40x48 cells in each of two rows, and the bar picture is 20x200 at
// (50, 100); the layout is loaded once per test.
class StatusGaugeTest : public TextObjectTest {
protected:
    void SetUp() override
    {
        TextObjectTest::SetUp();
        WriteSolidPng("Texture/UI/digits.png", 240, 96, 0xFFFFFFFF);
        WriteSolidPng("Texture/UI/bar.png", 20, 200, 0xFFFF8080);
        WriteResource("Layout/Status.qvlay",
                      SF::LayoutFile({SF::BoardItem(50, 100, "status_bar_ch1", "bar.png", {0, 0, 20, 200}),
                                      SF::BoardItem(80, 300, "status_100_ch1", "digits.png", {0, 0, 40, 48}),
                                      SF::BoardItem(120, 300, "status_10_ch1", "digits.png", {0, 0, 40, 48}),
                                      SF::BoardItem(160, 300, "status_1_ch1", "digits.png", {0, 0, 40, 48})}));
        layout.Load("Status");
    }

    // The digit cell a picture shows, from its top-left texture coordinate.
    static std::pair<int, int> Cell(const Objects::BoardObject* digit)
    {
        // Vertex 2's texture coordinate times the sheet size gives the cell's top-left in pixels;
        // the tests take 0-5 as (40 * d, 0) and 6-9 as (40 * (d - 6), 48).
        const auto& corner = digit->board->vertex->vertices[2];
        return {static_cast<int>(std::lround(corner.u * 240)), static_cast<int>(std::lround(corner.v * 96))};
    }

    Objects::LayoutObject layout;
};

TEST_F(StatusGaugeTest, CountsOneUnitAFrameToTheTarget)
{
    Controls::CharacterStatus gauge;
    // Gauge 0 uses the "_ch1" items, with a target of 57.
    gauge.Setup(layout, 0, 57);
    ASSERT_NE(gauge.bar, nullptr);
    // The bar runs from its layout y of 100 down to 100 + 200 = 300.
    EXPECT_EQ(gauge.barTop, 100);
    EXPECT_EQ(gauge.barBottom, 300);
    EXPECT_EQ(gauge.bar->y, 300.0f);  // at 0 a full height below its place
    // 60 updates are more than the 57 one-unit steps needed.
    for (int i = 0; i < 60; ++i) gauge.Update();
    EXPECT_EQ(gauge.value, 57);
    EXPECT_EQ(Cell(gauge.digits[0]), std::make_pair(0, 0));    // 0
    EXPECT_EQ(Cell(gauge.digits[1]), std::make_pair(200, 0));  // 5
    EXPECT_EQ(Cell(gauge.digits[2]), std::make_pair(40, 48));  // 7
    // The bar rises by the target's share of 200: 300 - int(200 * 57 / 100) = 300 - 114 = 186.
    EXPECT_EQ(gauge.bar->y, static_cast<float>(300 - static_cast<int>(200 * 57 / 100.0)));

    Objects::LayoutObject fresh;  // the first gauge moved this layout's bar
    fresh.Load("Status");
    Controls::CharacterStatus full;
    full.Setup(fresh, 0, 100);
    for (int i = 0; i < 100; ++i) full.Update();
    // At 100 the hundreds digit 1 is cell (40, 0), the units digit 0 is (0, 0), and the bar is
    // fully up at 300 - 200 = 100.
    EXPECT_EQ(Cell(full.digits[0]), std::make_pair(40, 0));
    EXPECT_EQ(Cell(full.digits[2]), std::make_pair(0, 0));
    EXPECT_EQ(full.bar->y, 100.0f);

    Objects::LayoutObject another;
    another.Load("Status");
    Controls::CharacterStatus large;
    large.Setup(another, 0, 1234);
    // 1300 updates are enough to count to 1234.
    for (int i = 0; i < 1300; ++i) large.Update();
    EXPECT_EQ(Cell(large.digits[0]), std::make_pair(120, 48));  // no cell past 9: shows 9
}

TEST_F(StatusGaugeTest, WithoutItsBarTheGaugeChangesNothing)
{
    Controls::CharacterStatus gauge;
    // Gauge 2 would use "_ch3" items, which this layout lacks, so there is no bar.
    gauge.Setup(layout, 2, 50);
    EXPECT_EQ(gauge.bar, nullptr);
    for (int i = 0; i < 60; ++i) gauge.Update();
    // The value still counts up to its target, with nothing to show it on.
    EXPECT_EQ(gauge.value, 50);  // counts, but has nothing to show it on

    Controls::CharacterStatus none;
    none.Setup(layout, 0, -5);
    none.Update();
    // A negative target gives a value of 0, and the bar stays at its bottom of 300.
    EXPECT_EQ(none.value, 0);
    EXPECT_EQ(none.bar->y, 300.0f);
}

// The caption picks one of three layout objects by the name's length; none of them is written, so
// each Show logs a load error.
class PlaceTest : public TextObjectTest {
protected:
    void SetUp() override
    {
        TextObjectTest::SetUp();
        Setting::PlaceSetting& place = settings->place;
        place.font.Name = "ＭＳ ゴシック";
        place.font.size = 22;
        place.font.foreColor = 0xFFFFFF;
        place.object05 = "place05";
        place.object10 = "place10";
        place.object15 = "place15";
        place.textPosition = {700, 40};
    }

    // The error message names the layout path, so it shows which layout was chosen.
    bool LayoutTried(const std::string& layout)
    {
        return Logged("layout object initialize error(" +
                      Platform::Fs::ToPosixPath(files->GetPath(IO::FileManager::Layout) + layout + ".qvlay)"));
    }
};

TEST_F(PlaceTest, LayoutBySizeOfTheNameAndTightLetters)
{
    struct Case {
        std::string name;
        std::string layout;
    };
    // Five letters give "place05", six give "place10", eleven give "place15".
    for (const Case& c : {Case{"あいうえお", "place05"}, Case{"あいうえおA", "place10"},
                          Case{"あいうえおかきくけこA", "place15"}}) {
        Objects::Place caption;
        caption.Initialize();
        caption.Show(c.name);
        EXPECT_TRUE(LayoutTried(c.layout)) << c.name;
    }
    Objects::Place caption;
    caption.Initialize();
    // The fixed object name that FindObject looks for in the scene.
    EXPECT_EQ(caption.name, "__place__");
    // An empty name shows nothing and leaves the state at 0.
    caption.Show("");
    EXPECT_EQ(caption.placeState, 0);
    caption.Show("駅前");
    EXPECT_EQ(caption.placeState, 1);
    // The caption's letters are tighter than the message's: spacing -11 instead of -8.
    EXPECT_EQ(caption.nameText.letterSpacing, -11);
    ASSERT_EQ(caption.nameText.letters.size(), 2u);
    // The second letter starts at 34 - 11 = 23.
    EXPECT_EQ(caption.nameText.letters[1]->x, 34 - 11);
    // Letters start hidden and wait for the fade.
    EXPECT_EQ(caption.nameText.letters[0]->board->vertex->alpha, 0);
    EXPECT_EQ(caption.nameText.x, 700.0f);
    EXPECT_EQ(caption.nameText.y, 40.0f);
}

TEST_F(PlaceTest, FadesInHoldsTenSecondsFadesOutAndLeavesItsScene)
{
    Objects::ObjectManager scene;
    // The test never deletes it; the loop at the end expects the scene to remove it.
    auto* caption = new Objects::Place();
    caption->Initialize();
    caption->Show("駅前");
    scene.AddObject(caption, 20);
    const auto letterAlpha = [&] { return static_cast<int>(caption->nameText.letters[0]->board->vertex->alpha); };

    // For the first 15 frames only the layout fades in; the letters stay at 0.
    for (int frame = 1; frame <= 15; ++frame) {
        now += 16;
        scene.Update();
        EXPECT_EQ(letterAlpha(), 0);  // the layout first
    }
    now += 16;
    scene.Update();  // the layout becomes opaque and the letters start in the same frame
    EXPECT_EQ(caption->captionLayout.alpha, 255);
    // The letters fade in by 16 a frame: 16 in this frame, then 14 more reach 240 and the next
    // reaches 255.
    EXPECT_EQ(letterAlpha(), 16);
    for (int frame = 1; frame <= 14; ++frame) {
        now += 16;
        scene.Update();
    }
    EXPECT_EQ(letterAlpha(), 240);
    now += 16;
    scene.Update();
    EXPECT_EQ(letterAlpha(), 255);
    now += 16;
    scene.Update();

    // Held until ten seconds after it was shown, then the fade-out of 19 frames.
    now += 10000 - 32 * 16;
    scene.Update();
    EXPECT_EQ(caption->placeState, 1);
    now += 16;
    scene.Update();
    // One frame past ten seconds the fade-out (state 2) starts.
    EXPECT_EQ(caption->placeState, 2);
    int frames = 0;
    // The 40-frame cap stops the loop if the caption is never removed.
    while (scene.FindObject(20, "__place__") != nullptr && frames < 40) {
        const int before = letterAlpha();
        now += 16;
        scene.Update();
        ++frames;
        // Each frame of the fade-out lowers the letters' alpha by 14, never below 0.
        if (scene.FindObject(20, "__place__") != nullptr) { EXPECT_EQ(letterAlpha(), std::max(0, before - 14)); }
    }
    EXPECT_EQ(frames, 19);  // 255, 241, ..., 3, then 0 and deleted at the end of that update
}

}  // namespace
