// The sample story as a player meets it, played three times on one engine: the sea route with the
// auto mode switched on and off, then the hill route with read-skip over every page read in the
// first play (the narrator's too), and a third start left through the configuration screen's
// title button. Every page is checked as it waits: one speaker on the name plate, nothing of the
// page before it. On the way: the message window's layout (text, readings, name plate and one
// button row apart, the name legible), the mode badges, the backlog's face icons, the status
// gauges the story raises and the dictionary's explanation inside the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "drawing/TextureBoard.h"
#include "drawing/Vertex.h"
#include "objects/Character.h"
#include "objects/TextRules.h"
#include "scenario/HistoryManager.h"
#include "scenario/ScenarioState.h"
#include "scenes/HistoryScene.h"
#include "scenes/NameEntryScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/StatusScene.h"
#include "scenes/WordScene.h"
#include "windows/Place.h"
#include "windows/StoryView.h"

namespace {

constexpr int KeyDown = 208;

using E2e::AdvanceUntilStoryState;
using E2e::GameHarness;

Scenes::ScenarioScene* Story() { return E2e::CurrentStory(); }

template <typename T>
T* CurrentAs()
{
    return dynamic_cast<T*>(Scenes::SceneManager::GetInstance()->current);
}

struct Box {
    int left, top, right, bottom;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// The screen rectangles of a text's letters (`dy` moves them with a sliding window).
std::vector<Box> LetterBoxes(const Objects::Text& text, float dx = 0.0f, float dy = 0.0f)
{
    std::vector<Box> boxes;
    for (const auto& letter : text.letters) {
        if (!letter->board || !letter->board->vertex) continue;
        const int x = static_cast<int>(text.x + dx) + letter->x;
        const int y = static_cast<int>(text.y + dy) + letter->y;
        boxes.push_back({x, y, x + letter->board->vertex->width, y + letter->board->vertex->height});
    }
    return boxes;
}

// The inked part of a letter's board: its board has a margin of empty pixels around the glyph.
Box Inked(const Box& b) { return {b.left + 2, b.top + 3, b.right - 2, b.bottom - 3}; }

double Luminance(std::uint32_t argb)
{
    auto channel = [](std::uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) + 0.0722 * channel(argb & 0xFF);
}

double Contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What one play saw.
struct Play {
    std::vector<std::string> speakers;  // of the dialogue pages, in order
    int monologuePages = 0;
    int pagesWaitedOn = 0;
    std::vector<std::string> failures;
};

// Checks the page the story waits on: the dialogue window's name plate holds exactly the page's
// one speaker, and no line of the page before it is left in the window.
void CheckPage(Play& play, const std::string& previousText)
{
    Objects::TextBox* box = Story()->CurrentTextBox();
    if (box == nullptr) {
        play.failures.push_back("a page without a window");
        return;
    }
    ++play.pagesWaitedOn;
    if (box->name == "monologue") {
        ++play.monologuePages;
        return;
    }
    const std::string shown = Objects::ShownSpeakerName(box->GetSpeakerName());
    play.speakers.push_back(shown);
    // A girl who speaks stands on the stage (the heroine has no standing picture).
    const std::map<std::string, std::string> pictures = {{"紗夜", "sakura"}, {"灯", "kaede"}};
    if (const auto picture = pictures.find(shown); picture != pictures.end()) {
        const auto* character =
            dynamic_cast<const Objects::Character*>(Story()->objectManager.FindObjectInAllLayers(picture->second));
        if (character == nullptr || character->state == Objects::CharacterFadingOutDelete || character->visible == 0)
            play.failures.push_back(shown + " speaks off stage: " + box->body.text);
    }
    // The story always has its music.
    auto* sound = Audio::SoundManager::GetInstance();
    if (!sound->IsBufferPlaying("BGM06") && !sound->IsBufferPlaying("BGM16"))
        play.failures.push_back("no music under \"" + box->body.text + "\"");
    const std::size_t letters = Objects::SplitLetters(shown).size();
    if (box->namePlate.letters.size() != letters)
        play.failures.push_back("the name plate shows " + std::to_string(box->namePlate.letters.size()) +
                                " letters for the one speaker " + shown + " (" + box->body.text + ")");
    if (!previousText.empty() && box->body.text.find(previousText) != std::string::npos)
        play.failures.push_back("the page \"" + box->body.text + "\" still holds the page before it");
}

// The next page as a player turns it: Enter shows the rest of the page, Enter again goes on (a
// window still opening, or a movie over the story, takes more presses). Returns once another
// page waits, the choice is offered or the title is back.
bool TurnPage(GameHarness& game)
{
    const Objects::TextBox* box = Story()->CurrentTextBox();
    const std::string page = box != nullptr ? box->body.text : "";
    for (int press = 0; press < 20; ++press) {
        if (!E2e::NextStoryPage(game)) return false;
        for (int frame = 0; frame < 600 && game.CurrentScene() != "ScenarioScene" && game.CurrentScene() != "TitleScene";
             ++frame) {
            if (frame % 30 == 29) game.PressKey(E2e::Key::Enter);
            game.AdvanceFrames(1);
        }
        if (game.CurrentScene() == "TitleScene") return true;
        if (game.CurrentScene() != "ScenarioScene") return false;
        const int state = Story()->conductor.stateId;
        if (state == Scenario::StateSelect) return true;
        box = Story()->CurrentTextBox();
        if (state == Scenario::StateTextWait && box != nullptr && box->body.text != page) return true;
    }
    return false;
}

// Plays from the story's current wait to the title, taking choice `choice` (0 first).
void PlayToTitle(GameHarness& game, Play& play, int choice, std::string previousText = {})
{
    for (int step = 0; step < 40 && game.CurrentScene() == "ScenarioScene"; ++step) {
        Scenes::ScenarioScene* story = Story();
        if (story->conductor.stateId == Scenario::StateSelect) {
            game.AdvanceFrames(30);
            for (int k = 0; k < choice; ++k) game.PressKey(KeyDown);
            game.PressKey(E2e::Key::Enter);
            previousText.clear();
            ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
            CheckPage(play, "そうだな");
            continue;
        }
        const std::string text = story->CurrentTextBox() ? story->CurrentTextBox()->body.text : "";
        ASSERT_TRUE(TurnPage(game)) << "stuck after " << text;
        if (game.CurrentScene() == "ScenarioScene" && Story()->conductor.stateId == Scenario::StateTextWait) {
            CheckPage(play, text);
            if (Story()->CurrentTextBox()->body.text.find("おやすみ") != std::string::npos) {
                game.AdvanceFrames(90);  // the page's letters and the stage settle
                game.SaveScreenForViewing(choice == 0 ? "good_night_sea" : "good_night_hill");
            }
        }
    }
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 600));
}

// The first page of a new play, waiting with its letters all shown.
void StartPlay(GameHarness& game, Play& play)
{
    game.AdvanceFrames(40);
    ASSERT_TRUE(game.ClickButton("title_Start"));
    ASSERT_TRUE(game.AdvanceUntilScene("NameEntryScene", 60));
    game.AdvanceFrames(20);
    auto* entry = CurrentAs<Scenes::NameEntryScene>();
    ASSERT_NE(entry, nullptr);
    entry->nameEdit.AddCharacters("美緒");
    ASSERT_TRUE(game.ClickButton("nameentry_entry"));
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 60));
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    game.PressKey(E2e::Key::Enter);
    game.AdvanceFrames(60);  // the readings appear with their base letters
    CheckPage(play, "");
}

// Opens a screen from the message window's button, waits for it, and comes back to the story.
template <typename Screen, typename Check>
void VisitFromWindow(GameHarness& game, const std::string& button, const std::string& sceneName, Check check)
{
    ASSERT_TRUE(game.ClickButton(button)) << button;
    ASSERT_TRUE(game.AdvanceUntilScene(sceneName, 120)) << button;
    game.AdvanceFrames(60);
    auto* screen = CurrentAs<Screen>();
    ASSERT_NE(screen, nullptr);
    check(*screen);
    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("ScenarioScene", 120));
    game.AdvanceFrames(20);
}

double BadgeDifference(const E2e::Picture& a, const E2e::Picture& b) { return E2e::MeanDifference(a, b, {760, 16, 168, 40}); }

TEST(StoryRoutesWalk, BothRoutesOneSpeakerAPageModeBadgesReadSkipAndTheTitleFromTheStory)
{
    GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(20);
    game.SaveScreenForViewing("title");

    // ---- First play: the sea.
    Play sea;
    StartPlay(game, sea);
    game.SaveScreenForViewing("story_first_page");
    for (const char* layout : {"AutoMode", "SkipMode", "JumpMode"})
        EXPECT_FALSE(game.LogContains(std::string(layout) + ".qvlay")) << "the badge's layout is missing";
    EXPECT_FALSE(Story()->conductor.autoIndicator.children.empty()) << "the auto badge's layout";
    EXPECT_FALSE(Story()->conductor.skipIndicator.children.empty()) << "the skip badge's layout";
    EXPECT_FALSE(Story()->conductor.jumpIndicator.children.empty()) << "the jump badge's layout";

    // The window: the page's letters, its reading above them, the speaker's name and one row of
    // buttons, each clear of the others; the name on its plate inside the window, legible.
    {
        Objects::TextBox* box = Story()->CurrentTextBox();
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->body.rubies.empty()) << "the first page has a reading";
        std::vector<Box> text = LetterBoxes(box->body, box->x, box->y);
        std::vector<Box> readings;
        for (const auto& ruby : box->body.rubies)
            for (const Box& b : LetterBoxes(ruby->readingText, box->x, box->y)) readings.push_back(b);
        const std::vector<Box> name = LetterBoxes(box->namePlate, box->x, box->y);
        ASSERT_FALSE(text.empty());
        ASSERT_FALSE(readings.empty());
        ASSERT_FALSE(name.empty());
        std::vector<Box> buttons;
        std::set<int> rows;
        const Objects::Object* frame = box->windowLayout.FindChild("textbox");
        ASSERT_NE(frame, nullptr);
        for (const auto& child : box->windowLayout.children) {
            if (dynamic_cast<Controls::Button*>(child.get()) == nullptr) continue;
            const int x = static_cast<int>(child->x), y = static_cast<int>(child->y);
            buttons.push_back({x, y, x + child->GetWidth(), y + child->GetHeight()});
            rows.insert(y);
        }
        EXPECT_EQ(buttons.size(), 12u);
        EXPECT_EQ(rows.size(), 1u) << "one row of buttons";
        for (const Box& b : buttons) {
            for (const Box& t : text) EXPECT_FALSE(Inked(t).Overlaps(b)) << "a letter under a button";
            for (const Box& r : readings) EXPECT_FALSE(Inked(r).Overlaps(b)) << "a reading under a button";
            for (const Box& n : name) EXPECT_FALSE(Inked(n).Overlaps(b)) << "the name under a button";
        }
        for (const Box& n : name) {
            for (const Box& t : text) EXPECT_FALSE(Inked(n).Overlaps(Inked(t))) << "the name over the text";
            for (const Box& r : readings) EXPECT_FALSE(Inked(n).Overlaps(Inked(r))) << "the name over a reading";
            EXPECT_GE(Inked(n).top, static_cast<int>(frame->y)) << "the name hangs out of the window";
        }
        // Legible: the name's colour against what is drawn around its letters.
        const E2e::Picture screen = game.Screen();
        const Box first = name.front();
        const std::uint32_t behind = screen.At(first.left + 1, first.top + 1);
        EXPECT_GE(Contrast(0xFF000000u | box->nameColor, behind), 4.5)
            << std::hex << "name " << box->nameColor << " on " << behind;
    }

    // Auto on from its button: the badge shows; a click ends it, and the badge goes.
    const E2e::Picture normal = game.Screen();
    ASSERT_TRUE(game.ClickButton("tbU_AUTO"));
    game.AdvanceFrames(30);  // the button's click effect, then its action
    ASSERT_EQ(Story()->conductor.readingMode, Scenario::ReadAuto);
    const E2e::Picture autoOn = game.Screen();
    game.SaveScreenForViewing("story_auto");
    EXPECT_GT(BadgeDifference(autoOn, normal), 20.0) << "the auto badge";
    game.RightClick(500, 200);  // ends the mode; a left click's release would turn the page too
    game.AdvanceFrames(3);
    ASSERT_EQ(Story()->conductor.readingMode, Scenario::ReadNormal);
    EXPECT_LT(BadgeDifference(game.Screen(), normal), 1.0) << "no badge in normal reading";
    // Skip on this unread page does not start.
    ASSERT_TRUE(game.ClickButton("tbU_SKIP"));
    game.AdvanceFrames(30);
    EXPECT_EQ(Story()->conductor.readingMode, Scenario::ReadNormal) << "nothing read yet";

    PlayToTitle(game, sea, 0);
    for (const std::string& failure : sea.failures) ADD_FAILURE() << failure;
    EXPECT_GE(sea.monologuePages, 2);
    EXPECT_EQ(sea.speakers, (std::vector<std::string>{"紗夜", "美緒", "灯", "紗夜", "美緒", "紗夜", "美緒", "紗夜", "紗夜", "紗夜"}));

    // ---- Second play: skip over every page read before, up to the choice, then the hill.
    Play hill;
    StartPlay(game, hill);
    const int pagesBefore = Scenario::HistoryManager::GetInstance()->Count();
    const E2e::Picture unskipped = game.Screen();
    ASSERT_TRUE(game.ClickButton("tbU_SKIP"));
    bool badge = false;
    for (int frame = 0; frame < 60 && !badge; ++frame) {
        game.AdvanceFrames(1);
        if (Story()->conductor.readingMode != Scenario::ReadSkipRead) continue;
        game.SaveScreenForViewing("story_skip");
        badge = BadgeDifference(game.Screen(), unskipped) > 20.0;
        ASSERT_TRUE(badge) << "the skip badge";
    }
    ASSERT_TRUE(badge) << "skip did not start on the page read before";
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateSelect, 900)) << "read-skip stopped before the choice";
    // Every page before the choice passed without a click: the narrator's, and the question.
    EXPECT_EQ(Scenario::HistoryManager::GetInstance()->Count() - pagesBefore, 5);
    PlayToTitle(game, hill, 1);
    for (const std::string& failure : hill.failures) ADD_FAILURE() << failure;
    EXPECT_EQ(hill.speakers, (std::vector<std::string>{"紗夜", "灯", "美緒", "灯", "灯", "灯"}));

    // ---- Third start: out through the configuration screen's title button.
    Play third;
    StartPlay(game, third);
    ASSERT_TRUE(game.ClickButton("tbD_CONFIG"));
    ASSERT_TRUE(game.AdvanceUntilScene("ConfigScene", 120));
    game.AdvanceFrames(30);
    game.SaveScreenForViewing("config");
    ASSERT_TRUE(game.ClickButton("!_title"));
    game.AdvanceFrames(30);
    ASSERT_TRUE(game.ClickButton("adv_yes"));
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 240));
    game.AdvanceFrames(2);  // the screen that asked goes at the end of the next update
    EXPECT_EQ(Scenes::SceneManager::GetInstance()->LiveScenes().size(), 1u) << "the story is gone";
}

// The side screens the story's window opens: the backlog's face icons are the speakers' own, the
// status shows the affection the choice gave, the dictionary's explanation stays on screen.
TEST(StoryRoutesWalk, TheWindowsScreensShowTheStorysOwnFacesAffectionAndTerms)
{
    GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    Play play;
    StartPlay(game, play);
    // On to the sea route's first page, 紗夜's.
    for (int page = 0; page < 12 && Story()->conductor.stateId != Scenario::StateSelect; ++page) ASSERT_TRUE(TurnPage(game));
    ASSERT_EQ(Story()->conductor.stateId, Scenario::StateSelect);
    game.AdvanceFrames(30);
    game.PressKey(E2e::Key::Enter);
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));

    // Backlog: 紗夜's rows wear her hair colour, 灯's hers.
    const E2e::Picture sayo = E2e::SamplePicture("Texture/Character/sakura.png");
    const E2e::Picture akari = E2e::SamplePicture("Texture/Character/kaede.png");
    VisitFromWindow<Scenes::HistoryScene>(game, "tbD_HISTORY", "HistoryScene", [&](Scenes::HistoryScene& history) {
        game.SaveScreenForViewing("backlog");
        std::set<std::string> checked;
        for (int page = 0; page < 2; ++page) {
            if (page == 1) {
                ASSERT_TRUE(game.ClickButton("history_upup"));
                game.AdvanceFrames(40);  // the button's click effect, then its action
            }
            const E2e::Picture screen = game.Screen();
            for (const auto& row : history.rows) {
                if (row.visible == 0) continue;
                const auto* face = row.layout.FindChild("history_chara");
                ASSERT_NE(face, nullptr);
                if (face->visible == 0) continue;
                const std::string speaker = row.GetSpeaker();
                // The top of the head is hair, in the icon as on the standing picture.
                const std::uint32_t hair = screen.At(static_cast<int>(face->x) + 48, static_cast<int>(face->y) + 12);
                if (speaker == "紗夜") {
                    EXPECT_EQ(hair & 0xFFFFFF, sayo.At(150, 30) & 0xFFFFFF) << "紗夜's icon";
                    checked.insert(speaker);
                } else if (speaker == "灯") {
                    EXPECT_EQ(hair & 0xFFFFFF, akari.At(150, 30) & 0xFFFFFF) << "灯's icon";
                    checked.insert(speaker);
                }
            }
        }
        EXPECT_EQ(checked.size(), 2u) << "both girls' rows seen";
    });

    // Status: the sea gave 紗夜 her affection; the first gauge counts up to it.
    VisitFromWindow<Scenes::StatusScene>(game, "tbD_STATUS", "StatusScene", [&](Scenes::StatusScene& status) {
        game.AdvanceFrames(40);
        game.SaveScreenForViewing("status");
        EXPECT_EQ(status.gauges[0].value, 30) << "紗夜";
        EXPECT_EQ(status.gauges[1].value, 0) << "灯";
    });

    // Dictionary: the story's term 天の川 opens with its explanation inside the screen.
    VisitFromWindow<Scenes::WordScene>(game, "tbD_WORDS", "WordScene", [&](Scenes::WordScene& words) {
        int opened = 0;
        for (const auto& item : words.items) {
            if (item.visible == 0 || item.word.text.find("？") != std::string::npos) continue;
            game.Click(static_cast<int>(item.x + item.word.x) + 10, static_cast<int>(item.y + item.word.y) + 8);
            game.AdvanceFrames(10);
            ASSERT_FALSE(words.explanationText.letters.empty()) << item.word.text;
            for (const Box& b : LetterBoxes(words.explanationText))
                EXPECT_LE(Inked(b).right, 1024) << item.word.text << ": " << words.explanationText.text;
            for (const Box& b : LetterBoxes(words.titleText)) EXPECT_LE(Inked(b).right, 1024) << item.word.text;
            if (item.word.text == "天の川") game.SaveScreenForViewing("dictionary");
            ++opened;
        }
        EXPECT_GE(opened, 2);
    });
}

// Pixels of a button's letters: near white, which no button body or mark is.
int LetterPixels(const E2e::Picture& screen, Controls::Button& button)
{
    int count = 0;
    const int x0 = static_cast<int>(button.x + button.offsetX), y0 = static_cast<int>(button.y + button.offsetY);
    for (int y = y0; y < y0 + button.GetHeight(); ++y)
        for (int x = x0; x < x0 + button.GetWidth(); ++x) {
            const std::uint32_t p = screen.At(x, y);
            if (((p >> 16) & 0xFF) > 235 && ((p >> 8) & 0xFF) > 235 && (p & 0xFF) > 235) ++count;
        }
    return count;
}

// A player tells the buttons apart by their captions: the title's, the message window's and the
// configuration's items each carry letters, and no two configuration labels look alike.
TEST(StoryRoutesWalk, ButtonsAndConfigurationItemsCarryTheirCaptions)
{
    GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.MoveMouse(10, 10);
    game.AdvanceFrames(40);
    E2e::Picture screen = game.Screen();
    for (const char* name : {"title_Start", "title_Load", "title_Config", "title_Special", "title_GameEnd"}) {
        Controls::Button* button = game.FindButton(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GT(LetterPixels(screen, *button), 60) << name << " has no caption";
    }

    ASSERT_TRUE(game.ClickButton("title_Config"));
    ASSERT_TRUE(game.AdvanceUntilScene("ConfigScene", 60));
    game.MoveMouse(1000, 10);
    game.AdvanceFrames(40);
    screen = game.Screen();
    const char* labels[] = {"config_message speed", "config_auto mode speed", "config_skip mode", "config_jump mode",
                            "config_stop at choice", "config_full screen", "config_heroine face",
                            "config_cursor auto move", "config_design cursor", "config_screen fade",
                            "config_voicebase", "config_volumebase"};
    std::vector<E2e::Picture> looks;
    for (const char* name : labels) {
        Controls::Button* label = game.FindButton(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_GT(LetterPixels(screen, *label), 40) << name << " has no caption";
        E2e::Picture look;
        look.width = label->GetWidth();
        look.height = label->GetHeight();
        for (int y = 0; y < look.height; ++y)
            for (int x = 0; x < look.width; ++x)
                look.pixels.push_back(screen.At(static_cast<int>(label->x) + x, static_cast<int>(label->y) + y));
        looks.push_back(std::move(look));
    }
    for (std::size_t a = 0; a < looks.size(); ++a)
        for (std::size_t b = a + 1; b < looks.size(); ++b)
            EXPECT_GT(E2e::MeanDifference(looks[a], looks[b], {0, 0, looks[a].width, looks[a].height}), 3.0)
                << labels[a] << " looks like " << labels[b];
    for (const char* name : {"config_message_fast", "config_on_full", "config_off_full", "config_reset", "!_title",
                             "!_quit", "!_back"}) {
        Controls::Button* button = game.FindButton(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GT(LetterPixels(screen, *button), 20) << name << " has no caption";
    }
    ASSERT_TRUE(game.ClickButton("!_back"));
    ASSERT_TRUE(game.AdvanceUntilScene("TitleScene", 60));

    Play play;
    StartPlay(game, play);
    game.MoveMouse(500, 100);
    game.AdvanceFrames(5);
    screen = game.Screen();
    for (const char* name : {"tbD_SAVE", "tbD_LOAD", "tbD_WORDS", "tbD_HISTORY", "tbD_STATUS", "tbD_CONFIG", "tbU_x",
                             "tbU_JUMP", "tbU_AUTO", "tbU_SKIP", "tbU_QSAVE", "tbU_QLOAD"}) {
        Controls::Button* button = game.FindButton(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GT(LetterPixels(screen, *button), 15) << name << " has no caption";
    }
}

// The name on the story's place caption; empty without one (or with one on its way out).
std::string PlaceShown(Scenes::ScenarioScene& story)
{
    auto* caption = dynamic_cast<Objects::Place*>(story.objectManager.FindObject(20, "__place__"));
    if (caption == nullptr) return {};
    const auto& pending = story.objectManager.PendingDeletions();
    if (std::find(pending.begin(), pending.end(), caption) != pending.end()) return {};
    return caption->nameText.text;
}

// The jump button on the hill's first page: the badge shows on every frame of the jump, which
// ends at the evening's save prompt; the hill's caption does not stay over the evening.
TEST(StoryRoutesWalk, AJumpShowsItsBadgeAndLeavesThePlaceItJumpedFrom)
{
    GameHarness game;
    if (!game.Started()) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(game.ShowScene("TitleScene"));
    game.AdvanceFrames(20);
    Play play;
    StartPlay(game, play);
    for (int page = 0; page < 20 && Story()->conductor.stateId != Scenario::StateSelect; ++page)
        ASSERT_TRUE(TurnPage(game));
    ASSERT_EQ(Story()->conductor.stateId, Scenario::StateSelect);
    game.AdvanceFrames(30);
    game.PressKey(KeyDown);
    game.PressKey(E2e::Key::Enter);
    ASSERT_TRUE(AdvanceUntilStoryState(game, Scenario::StateTextWait, 600));
    game.AdvanceFrames(60);
    Scenes::ScenarioScene* story = Story();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(PlaceShown(*story), "丘の社");
    const E2e::Picture hill = game.Screen();

    ASSERT_TRUE(game.ClickButton("tbU_JUMP"));
    int jumpFrames = 0;
    for (int frame = 0; frame < 600; ++frame) {
        game.AdvanceFrames(1);
        if (story->conductor.readingMode != Scenario::ReadJump) {
            if (jumpFrames > 0) break;
            continue;
        }
        ++jumpFrames;
        if (jumpFrames == 1) game.SaveScreenForViewing("story_jump");
        EXPECT_GT(BadgeDifference(game.Screen(), hill), 20.0) << "the jump badge, frame " << jumpFrames;
    }
    EXPECT_GT(jumpFrames, 0) << "the jump was never seen";
    EXPECT_EQ(story->conductor.readingMode, Scenario::ReadNormal);
    EXPECT_NE(story->conductor.stateId, Scenario::StateTextWait) << "the jump ended at the save prompt";
    game.AdvanceFrames(2);
    EXPECT_NE(PlaceShown(*story), "丘の社") << "the caption of the place jumped from";
}

}  // namespace
