// The message window on the recording device: opening and closing over frames, the typewriter
// at each message speed under an injected clock, the voice end from the sound thread, backlog
// commits, the button name hand-over and the term areas.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ObjectsFixture.h"
#include "controls/Button.h"
#include "input/MouseDecorater.h"
#include "log/Log.h"
#include "objects/Character.h"
#include "objects/ObjectManager.h"
#include "windows/TextBox.h"
#include "platform/system/Clock.h"
#include "scenario/HistoryManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/StoryFakes.h"
#include "scenario/TextBoxWindow.h"
#include "windows/StoryView.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

namespace {

namespace SF = SampleFormats;

// The story screen around the window; the window runs on the story's real conductor.
class StoryScreen : public TestSupport::FakeScene {
public:
    // Null unless a test points it at its own manager; the face-picture test does that and sets it
    // back to null before that manager goes out of scope.
    Objects::ObjectManager* GetObjectManager() override { return objects; }
    bool IsCurrentScene() const override { return current; }
    // Returns the running count of backlog saves, which CommitToHistory passes back, so the first
    // commit returns 1, the second 2 and so on.
    int SaveBacklog() override { return ++backlogSaves; }
    Scenario::IStoryWindow* GetCurrentTextBox() override { return nullptr; }

    Objects::ObjectManager* objects = nullptr;
    // Setting this false makes button presses hand nothing to the screen.
    bool current = true;
    int backlogSaves = 0;
};

class TextBoxTest : public ObjectsTesting::ObjectsFixture {
protected:
    // The clock is injected before any window exists, so every window's timing reads the fixture's
    // now.
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        Platform::SetClockForTesting([this] { return now; });
        preference = std::make_unique<Variable::Preference>();
        history = std::make_unique<Scenario::HistoryManager>();

        WriteMessageWindows();
    }

    void TearDown() override
    {
        // Teardown runs in reverse of setup: the window goes first, and the real clock is restored
        // only after the window, history and preference are gone.
        box.reset();
        history.reset();
        preference.reset();
        Platform::SetClockForTesting(nullptr);
        ObjectsFixture::TearDown();
    }

    // Each call destroys the previous window and builds a new one on the fixture's conductor, so
    // the screen and the stamps stay shared across calls. Button() always looks in the newest
    // window.
    Objects::TextBox& Make(const std::string& boxName, int slide)
    {
        box = std::make_unique<Objects::TextBox>();
        box->name = boxName;
        box->isSlide = slide;
        box->conductor = &conductor;
        box->Initialize("TextBoxDialogue", "TextBoxIcon");
        return *box;
    }

    // Moves the injected clock forward before the single Update, so time-driven work sees the
    // elapsed milliseconds. Slide and fade steps count Updates instead: the slide test uses 500 ms
    // frames and still needs 16 of them.
    void Frame(std::uint32_t milliseconds = 16)
    {
        now += milliseconds;
        box->Update();
    }

    // Appends the strings to the body in its font with fixed colours. Nothing is revealed until
    // the window's updates run the typewriter.
    void AddPage(const std::vector<std::string>& letters)
    {
        for (const std::string& letter : letters) {
            box->body.AddLetter(letter, box->body.fontKey, 0xFFFFFFFF, 1, 1, 0xFFFFFF, 0, 0);
        }
    }

    // Returns null for an unknown name, which is why the first test asserts before it
    // dereferences.
    Controls::Button* Button(const char* buttonName) { return box->FindButton(buttonName); }

    // The clock starts far from zero. The voice tests overwrite now to get a known stamp.
    std::uint32_t now = 500000;
    std::unique_ptr<Variable::Preference> preference;
    std::unique_ptr<Scenario::HistoryManager> history;
    StoryScreen screen;
    Scenario::ScenarioConductor conductor{&screen};
    std::unique_ptr<Objects::TextBox> box;
};

// A sliding window with its entry starts hidden and closed, parked 250 below its open position.
// Its fonts, body and name positions and button effects come from the entry.
TEST_F(TextBoxTest, InitializedWindowIsClosedWithItsEntryApplied)
{
    Objects::TextBox& window = Make("dialogue", 1);
    EXPECT_EQ(window.visible, 0);
    EXPECT_EQ(window.openState, Objects::TextBoxClosed);
    EXPECT_EQ(window.y, 250.0f);
    EXPECT_EQ(window.body.fontKey, "ＭＳ ゴシック22");
    EXPECT_EQ(window.nameFontKey, "ＭＳ ゴシック20");
    EXPECT_EQ(window.body.x, 100.0f);
    EXPECT_EQ(window.namePlate.y, 385.0f);
    ASSERT_NE(Button("tbU_AUTO"), nullptr);
    EXPECT_EQ(Button("tbU_AUTO")->enabled, 0);
    EXPECT_EQ(Button("tbU_AUTO")->clickEffect, "拡大");
}

// With no "narration" entry the window logs the layout name, keeps its own font and colour stack
// and stays open, so it can never be left invisible.
TEST_F(TextBoxTest, WindowWithoutEntryLogsAndKeepsItsDefaults)
{
    Objects::TextBox& window = Make("narration", 0);
    EXPECT_TRUE(Logged("narration textbox initialize error(TextBoxDialogue)"));
    EXPECT_NE(window.body.fontKey, "ＭＳ ゴシック22");
    EXPECT_TRUE(window.body.colorStack.empty());
    EXPECT_EQ(window.openState, Objects::TextBoxOpen) << "never hidden without its entry";
}

// Each Update moves the slide one step, and the first Update leaves y at 250. Opening eases out:
// the second step already covers 33 of the 250 (250 to 217). Closing eases in, so its second step
// moves less than 33. The buttons are off while the window moves, on once it is open and off again
// as closing starts.
TEST_F(TextBoxTest, SlideOpensInSixteenFramesEaseOutAndClosesEaseIn)
{
    Objects::TextBox& window = Make("dialogue", 1);
    AddPage({"あ", "い"});
    window.SetOpenState(Objects::TextBoxOpening);
    EXPECT_EQ(window.visible, 1);

    std::vector<int> ys;
    for (int frame = 0; frame < 16; ++frame) {
        EXPECT_EQ(Button("tbU_AUTO")->enabled, 0) << frame;
        // Checked before each frame: even with 500 ms per frame, no letter is revealed until the
        // slide ends.
        EXPECT_EQ(window.body.revealedCount, 0) << "the typewriter waits while the window moves";
        Frame(500);
        ys.push_back(static_cast<int>(window.y));
    }
    EXPECT_EQ(ys.front(), 250);
    EXPECT_EQ(ys[1], 217);
    EXPECT_EQ(ys.back(), 0);
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_LE(ys[i], ys[i - 1]);
    EXPECT_EQ(window.openState, Objects::TextBoxOpen);
    EXPECT_EQ(Button("tbU_AUTO")->enabled, 1);

    window.SetOpenState(Objects::TextBoxClosing);
    EXPECT_EQ(Button("tbU_AUTO")->enabled, 0);
    ys.clear();
    for (int frame = 0; frame < 16; ++frame) {
        Frame();
        ys.push_back(static_cast<int>(window.y));
    }
    EXPECT_EQ(ys.front(), 0);
    EXPECT_LT(ys[1], 250 - 217) << "closing starts slowly";
    EXPECT_EQ(ys.back(), 250);
    EXPECT_EQ(window.openState, Objects::TextBoxClosed);
}

// A window that does not slide fades instead. Alpha rises 16 per Update: 16 after the first, 240
// after the fifteenth (15 × 16), and the sixteenth would give 256, which ends clamped at 255 with
// the state open.
TEST_F(TextBoxTest, FadeOpensInSixteenFramesAndSkipModesSwitchAtOnce)
{
    Objects::TextBox& window = Make("monologue", 0);
    EXPECT_EQ(window.alpha, 0);
    window.SetOpenState(Objects::TextBoxOpening);
    std::vector<int> alphas;
    while (window.openState == Objects::TextBoxOpening && alphas.size() < 40) {
        Frame();
        alphas.push_back(window.alpha);
    }
    ASSERT_EQ(alphas.size(), 16u);
    EXPECT_EQ(alphas.front(), 16);
    EXPECT_EQ(alphas[14], 240);
    EXPECT_EQ(alphas.back(), 255);

    // In both skip modes, opening and closing finish inside SetOpenState. Opening also clears
    // scriptHidden and turns the buttons on, even though no frame runs.
    for (const int mode : {Scenario::ReadSkipRead, Scenario::ReadSkipAll}) {
        conductor.readingMode = mode;
        window.SetOpenState(Objects::TextBoxClosing);
        EXPECT_EQ(window.openState, Objects::TextBoxClosed) << mode;
        EXPECT_EQ(window.alpha, 0);
        window.scriptHidden = 1;
        window.SetOpenState(Objects::TextBoxOpening);
        EXPECT_EQ(window.openState, Objects::TextBoxOpen) << mode;
        EXPECT_EQ(window.alpha, 255);
        EXPECT_EQ(window.scriptHidden, 0);
        EXPECT_EQ(Button("tbU_SKIP")->enabled, 1);
    }
}

// Only the pictures added under 17 and 18 follow the window: building the window puts the face
// into fade-out-keep, and opening starts its fade-in with step 34. The one already being deleted
// keeps its state, and the one under 5 stays shown.
TEST_F(TextBoxTest, FacePicturesFadeWithTheWindowExceptThoseBeingDeleted)
{
    Objects::ObjectManager objects;
    screen.objects = &objects;
    auto* face = new Objects::Character;
    auto* leaving = new Objects::Character;
    auto* standing = new Objects::Character;
    leaving->state = Objects::CharacterFadingOutDelete;
    objects.AddObject(face, 17);
    objects.AddObject(leaving, 18);
    objects.AddObject(standing, 5);

    Objects::TextBox& window = Make("dialogue", 1);
    EXPECT_EQ(face->state, Objects::CharacterFadingOutKeep);
    window.SetOpenState(Objects::TextBoxOpening);
    EXPECT_EQ(face->state, Objects::CharacterFadingIn);
    EXPECT_EQ(face->fadeStep, 34);
    EXPECT_EQ(leaving->state, Objects::CharacterFadingOutDelete);
    EXPECT_EQ(standing->state, Objects::CharacterShown);

    // In skip mode the face switches at once with the window: alpha 0 on closing and 255, shown,
    // on opening.
    conductor.readingMode = Scenario::ReadSkipAll;
    window.SetOpenState(Objects::TextBoxClosing);
    EXPECT_EQ(face->state, Objects::CharacterFadingOutKeep);
    EXPECT_EQ(face->alpha, 0);
    window.SetOpenState(Objects::TextBoxOpening);
    EXPECT_EQ(face->state, Objects::CharacterShown);
    EXPECT_EQ(face->alpha, 255);
    screen.objects = nullptr;
}

// The loop stops once two letters are out, so the frame count is twice the frames per letter. At
// speed 2 with 50 ms frames that is 4 frames, two letters in 200 ms. At speed 3 it is 8 frames, or
// 400 ms. Speed 0 puts all five letters out on the first frame.
TEST_F(TextBoxTest, PageRevealsAtEachMessageSpeedAndAClickShowsTheRest)
{
    struct Case {
        int speed;
        int frameMs;
        int framesPerLetter;  // 0: every letter at the first frame
    };
    for (const Case c : {Case{1, 20, 1}, Case{2, 50, 2}, Case{3, 50, 4}, Case{0, 16, 0}}) {
        SCOPED_TRACE(c.speed);
        preference->messagespeed = c.speed;
        Objects::TextBox& window = Make("dialogue", 1);
        window.Show();
        AddPage({"今", "日", "は", "晴", "れ"});
        // The typewriter measures from revealClock, so setting it to now starts the count at this
        // frame.
        window.body.revealClock = now;
        int frames = 0;
        // The 20-frame cap stops a typewriter that never advances from hanging the test.
        while (window.body.revealedCount < 2 && frames < 20) {
            Frame(static_cast<std::uint32_t>(c.frameMs));
            ++frames;
        }
        if (c.framesPerLetter == 0) {
            EXPECT_EQ(frames, 1);
            EXPECT_EQ(window.body.revealedCount, 5);
        } else {
            EXPECT_EQ(frames, 2 * c.framesPerLetter);
            EXPECT_EQ(window.iconLayout.visible, 0) << "icon waits for the whole page";
        }
        // The icon is only raised by the next Update, which is why a frame follows the click.
        window.body.ShowAllLetters();  // the click
        Frame();
        EXPECT_TRUE(window.body.IsFullyShown());
        EXPECT_EQ(window.iconLayout.visible, 1);
    }

    // An empty page counts as fully shown but has no icon.
    box->ClearText();
    // After ClearText the empty page counts as shown, yet this update keeps the icon down.
    Frame();
    EXPECT_EQ(box->iconLayout.visible, 0);
}

// The calls run on a separate thread, as a sound timer would. Once they finish, the window holds
// the ended flag and the conductor's wait stamp is the injected 777. The later call does not clear
// either.
TEST_F(TextBoxTest, VoiceEndFromTheSoundThreadStampsTheConductor)
{
    Objects::TextBox& window = Make("dialogue", 1);
    window.voiceEnded = 0;
    now = 777;
    std::thread soundTimer([&window] {
        window.OnGain(300, 1200);
        window.OnGain(0, -1);
        window.OnGain(500, 50);  // the end stays an end
    });
    soundTimer.join();
    EXPECT_EQ(window.voiceEnded.load(), 1);
    EXPECT_EQ(conductor.waitTimeStamp.load(), 777u);

    // ClearText resets the ended flag, and a later call like the one that ended the voice no
    // longer sets it.
    window.ClearText();
    EXPECT_EQ(window.voiceEnded.load(), 0);
    window.OnGain(100, 40);
    EXPECT_EQ(window.voiceEnded.load(), 0);
}

// A record is voice, speaker, script file, line and text, separated by tabs and ended by a
// newline. A heroine speaker is written as __heroine__. The monologue window drops the voice and
// writes __monologue__ whatever the speaker.
TEST_F(TextBoxTest, EveryCommitAddsOneRecordWithTheWindowsSpeakerRules)
{
    struct Case {
        const char* window;
        int heroine;
        const char* record;
    };
    const Case cases[] = {
        {"dialogue", 0, "v01\tアリサ%x\tch1\t12\t今日\n"},
        {"dialogue", 1, "v01\t__heroine__\tch1\t12\t今日\n"},
        {"monologue", 1, "\t__monologue__\tch1\t12\t今日\n"},
    };
    int saves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // Each case starts from an empty history, so exactly one record is expected.
        history->Clear();
        Objects::TextBox& window = Make(c.window, 1);
        AddPage({"今", "日"});
        window.SetSpeakerName("アリサ%x");
        window.voiceName = "v01";
        window.scriptFile = "ch1";
        window.scriptLine = 12;
        window.speakerIsHeroine = c.heroine;
        // The commit returns the story screen's save count, which the fixture's screen increments
        // on every commit across the cases.
        EXPECT_EQ(window.CommitToHistory(), ++saves);
        EXPECT_EQ(history->Count(), 1);
        EXPECT_EQ(history->Buffer(), c.record);
        // Committing resets the heroine flag, so it applies to one record only.
        EXPECT_EQ(window.speakerIsHeroine, 0);
        EXPECT_EQ(window.namePlate.letters.size(), 3u) << "the plate shows the name up to its %";
    }

    // Tabs or line breaks in a field never split a record.
    history->Clear();
    // The record count stays 1 and the buffer holds a single newline, so the tab and line break in
    // the text never split a record.
    box->body.text = "a\tb\nc";
    box->CommitToHistory();
    EXPECT_EQ(history->Count(), 1);
    EXPECT_EQ(std::count(history->Buffer().begin(), history->Buffer().end(), '\n'), 1);

    // The backlog's own window has no conductor and never commits.
    box->conductor = nullptr;
    // Without a conductor the commit returns 0 and adds no record.
    EXPECT_EQ(box->CommitToHistory(), 0);
    EXPECT_EQ(history->Count(), 1);
}

// A press with effect sets the screen's pending name to "_diciding_", and a press on another
// button while deciding leaves it as is. Only the click of the button that started it replaces it
// with that button's name. A click on any other button then changes nothing.
TEST_F(TextBoxTest, ButtonsHandTheirNameToTheStoryScreenInTwoSteps)
{
    Make("dialogue", 1);
    Controls::Button* autoButton = Button("tbU_AUTO");
    Controls::Button* skipButton = Button("tbU_SKIP");

    autoButton->FireEvent(Controls::EventPressedWithEffect);
    EXPECT_EQ(screen.pending, "_diciding_");
    skipButton->FireEvent(Controls::EventPressedWithEffect);  // a second press changes nothing
    autoButton->FireEvent(Controls::EventClick);
    EXPECT_EQ(screen.pending, "tbU_AUTO");
    skipButton->FireEvent(Controls::EventClick);  // no longer deciding
    EXPECT_EQ(screen.pending, "tbU_AUTO");

    screen.pending.clear();
    screen.current = false;  // another screen was opened over the story
    autoButton->FireEvent(Controls::EventPressedWithEffect);
    EXPECT_EQ(screen.pending, "");
}

// The jump button ignores the enable argument: it is on only with no choice pending (selectflag 0)
// and jumpmode 1. So in the first case it is on while auto is off, and in the other two it is off
// while auto is on.
TEST_F(TextBoxTest, JumpButtonFollowsTheChoiceFlagAndTheOptionAlone)
{
    Variable::PlayData play;
    struct Case {
        int selectflag, jumpmode, enabled, expected;
    };
    for (const Case c : {Case{0, 1, 0, 1}, Case{1, 1, 1, 0}, Case{0, 0, 1, 0}}) {
        play.selectflag = c.selectflag;
        preference->jumpmode = c.jumpmode;
        Make("dialogue", 1).SetButtonsEnabled(c.enabled);
        EXPECT_EQ(Button("tbU_JUMP")->enabled, c.expected) << c.selectflag << c.jumpmode << c.enabled;
        EXPECT_EQ(Button("tbU_AUTO")->enabled, c.enabled);
    }

    // Puts the skip button into its pressed, selected state so the release can be seen to clear
    // both.
    Button("tbU_SKIP")->selected = 1;
    Button("tbU_SKIP")->state = Controls::ButtonClicked;
    box->ReleaseSkipButton();
    EXPECT_EQ(Button("tbU_SKIP")->state, Controls::ButtonNormal);
    EXPECT_EQ(Button("tbU_SKIP")->selected, 0);
}

// An area needs an open term word. Its left and top are the body's position plus the offsets (100,
// 500), and its right is left plus 30 (130). Its bottom is 532, the given 40 less 8. It only
// becomes hittable once the typewriter has revealed as many letters as its last argument.
TEST_F(TextBoxTest, TermAreasCountOnceRevealedAndTheFirstAddedWins)
{
    Input::MouseDecorater cursor;
    Objects::TextBox& window = Make("dialogue", 1);
    window.Show();
    window.body.x = 100.0f;
    window.body.y = 500.0f;

    window.AddTipArea(0, 0, 30, 40, 0);  // no term open: nothing
    EXPECT_TRUE(window.tipAreas.empty());

    window.tipWord = "term_a";
    window.AddTipArea(0, 0, 30, 40, 3);
    window.tipWord = "term_b";
    window.AddTipArea(0, 0, 60, 40, 3);
    ASSERT_EQ(window.tipAreas.size(), 2u);
    // The first entry of the map is term_a's area, added first.
    const Objects::TipArea& area = *window.tipAreas.begin()->second;
    EXPECT_EQ(area.left, 100);
    EXPECT_EQ(area.right, 130);
    EXPECT_EQ(area.top, 500);
    EXPECT_EQ(area.bottom, 532);

    window.body.revealedCount = 2;
    EXPECT_EQ(window.HitTestTip({110, 510}), nullptr) << "letter 3 is not reached yet";
    window.body.revealedCount = 3;
    // Point (110, 510) lies in both term_a (100 to 130) and term_b (100 to 160). The hit test
    // returns term_a, the first added, and switches the cursor to the hand.
    const Objects::TipArea* hit = window.HitTestTip({110, 510});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->tipName, "term_a");
    EXPECT_EQ(cursor.kind, Input::Hand);
    hit = window.HitTestTip({140, 510});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->tipName, "term_b");
    // Right and bottom edges are exclusive: x 160 is term_b's right edge, and y 532 is the bottom
    // of both areas.
    EXPECT_EQ(window.HitTestTip({130 + 30, 510}), nullptr) << "right edge outside";
    EXPECT_EQ(window.HitTestTip({110, 532}), nullptr) << "bottom edge outside";

    // A closing window returns no term, even over a revealed area.
    window.SetOpenState(Objects::TextBoxClosing);
    EXPECT_EQ(window.HitTestTip({110, 510}), nullptr);

    window.ClearText();
    EXPECT_TRUE(window.tipAreas.empty());
}

// The area covers the indexed letter's cell: left is body.x (100) plus the letter's x, width is
// the letter board's width, and height is the board's height less 8. An index past the last letter
// adds nothing.
TEST_F(TextBoxTest, TermLetterAreaIsTheLettersCell)
{
    Objects::TextBox& window = Make("dialogue", 1);
    AddPage({"用", "語"});
    window.tipWord = "term";
    window.AddTipLetter(1);
    window.AddTipLetter(2);  // past the letters: nothing
    ASSERT_EQ(window.tipAreas.size(), 1u);
    const Objects::TipArea& area = *window.tipAreas.begin()->second;
    const Objects::TextLetter& letter = *window.body.letters[1];
    EXPECT_EQ(area.left, 100 + letter.x);
    EXPECT_EQ(area.right - area.left, letter.board->vertex->width);
    EXPECT_EQ(area.bottom - area.top, letter.board->vertex->height - 8);
}

}  // namespace

#include "windows/HistoryTextBox.h"

namespace {

TEST_F(TextBoxTest, BacklogWindowSwitchesAtOnceWithoutConductor)
{
    // Copies the first entry as a history-type entry so the backlog window finds its own entry.
    Setting::TextBoxSetting::TextBox entry = settings->textBox.textBox[0];
    entry.type = "history";
    entry.isSlide = 1;
    settings->textBox.textBox.push_back(entry);

    Objects::HistoryTextBox window;
    window.name = "history";
    window.isSlide = 1;
    window.Initialize("TextBoxDialogue", "");
    // Even with a sliding entry, the backlog window starts hidden at alpha 0 and y 0, with no
    // slide offset.
    EXPECT_EQ(window.visible, 0);
    EXPECT_EQ(window.alpha, 0) << "always the fade kind";
    EXPECT_EQ(window.y, 0.0f);
    ASSERT_NE(window.FindButton("tbU_AUTO"), nullptr);
    EXPECT_EQ(window.FindButton("tbU_AUTO")->enabled, 0);

    // For this window SetOpenState only records the state and makes it visible. Show is what
    // finishes the opening and turns the buttons on.
    window.SetOpenState(Objects::TextBoxOpening);
    EXPECT_EQ(window.openState, Objects::TextBoxOpening);
    EXPECT_EQ(window.visible, 1);
    EXPECT_EQ(window.alpha, 0) << "setting the state alone changes nothing else";

    window.Show();
    EXPECT_EQ(window.alpha, 255);
    EXPECT_EQ(window.openState, Objects::TextBoxOpen);
    EXPECT_EQ(window.FindButton("tbU_AUTO")->enabled, 1);
    EXPECT_EQ(window.CommitToHistory(), 0);
    EXPECT_EQ(history->Count(), 0);
    window.Hide();
    EXPECT_EQ(window.visible, 0);
}

// The backlog screen opens its window with the opening state and lets the window's own updates
// finish it: with a sliding entry or not, it fades in where it stands and fades out again.
TEST_F(TextBoxTest, BacklogWindowOpensAndClosesByFadingInPlace)
{
    for (int slide : {0, 1}) {
        SCOPED_TRACE(slide);
        // Trims the list back to its first two entries, dropping the history entry the previous
        // iteration appended, so each pass adds exactly one.
        settings->textBox.textBox.erase(settings->textBox.textBox.begin() + 2, settings->textBox.textBox.end());
        Setting::TextBoxSetting::TextBox entry = settings->textBox.textBox[0];
        entry.type = "history";
        entry.isSlide = slide;
        settings->textBox.textBox.push_back(entry);
        Objects::HistoryTextBox window;
        window.name = "history";
        window.isSlide = slide;
        window.Initialize("TextBoxDialogue", "");

        struct Phase {
            int state, finalState, finalAlpha;
        };
        for (const Phase& p : {Phase{Objects::TextBoxOpening, Objects::TextBoxOpen, 255},
                               Phase{Objects::TextBoxClosing, Objects::TextBoxClosed, 0}}) {
            window.SetOpenState(p.state);
            std::vector<int> alphas;
            for (int frame = 0; frame < 16; ++frame) {
                window.Update();
                alphas.push_back(window.alpha);
                EXPECT_EQ(window.y, 0.0f) << "frame " << frame;
                EXPECT_EQ(window.x, 0.0f) << "frame " << frame;
            }
            // Both fades move 16 per Update from their start: 0 to 16 when opening, 255 to 239
            // when closing. The sliding entry never moves x or y.
            EXPECT_EQ(alphas.front(), p.finalAlpha == 255 ? 16 : 239);
            EXPECT_EQ(alphas.back(), p.finalAlpha);
            EXPECT_EQ(window.openState, p.finalState);
        }
        EXPECT_EQ(window.FindButton("tbU_AUTO")->enabled, 1) << "enabled once it was open";
    }
}

TEST_F(TextBoxTest, BacklogWindowWithoutItsEntryLogsBothLines)
{
    Objects::HistoryTextBox window;
    window.name = "history";
    window.Initialize("TextBoxDialogue", "");
    // The story window's line (named "history") and the backlog's own, the same words: the log
    // writes the line twice.
    Logging::Flush();
    const auto lines = debug->Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "history textbox initialize error(TextBoxDialogue)"), 2);
}

}  // namespace

#include "support/SoundFixtures.h"
#include "audio/SoundResources.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"

namespace {

// The voice bound through the sound manager: its ticks keep the window waiting, its end marks
// the window and stamps the conductor; a cleared window hears nothing more.
TEST_F(TextBoxTest, VoiceThroughTheSoundManagerEndsThePageWaitAndClearUnbinds)
{
    const auto folder = AudioTest::TempFolder("textbox-voice");
    AudioTest::WriteOgg(folder / "Voice" / "v01.ogg", AudioTest::Tone(1, 8000, 0.3, 440, 8000), 1, 8000);
    Audio::Resources::Overrides overrides;
    overrides.soundFolder = folder.string() + "/";
    Audio::Resources::SetOverridesForTesting(overrides);
    // Raw pointers are kept before ownership moves into the sound manager, so the test can still
    // drive the device and the timer by hand.
    auto device = std::make_unique<Platform::ManualAudioDevice>(8000);
    auto timer = std::make_unique<Platform::ManualTimer>();
    Platform::ManualAudioDevice* audio = device.get();
    Platform::ManualTimer* ticks = timer.get();
    {
        Audio::SoundManager sounds;
        sounds.Initialize(std::move(device), std::move(timer));
        // Each tick advances the manual device by 50 and then fires the timer once, which is when
        // the manager reports gains to its listeners.
        auto tick = [&] {
            audio->Advance(50);
            ticks->Tick();
        };

        Objects::TextBox& window = Make("dialogue", 1);
        ASSERT_TRUE(sounds.Load("v01", 2));
        window.voiceName = "v01";
        sounds.AddGainListener("v01", window);
        sounds.Play("v01", 0);
        // Two ticks into playback the voice has not ended yet.
        tick();
        tick();
        EXPECT_EQ(window.voiceEnded.load(), 0);
        // A known clock value lets the conductor's stamp be checked when the end arrives.
        now = 4242;
        // At most 20 ticks, stopping as soon as the end is seen.
        for (int i = 0; i < 20 && window.voiceEnded.load() == 0; ++i) tick();
        EXPECT_EQ(window.voiceEnded.load(), 1);
        EXPECT_EQ(conductor.waitTimeStamp.load(), 4242u);

        // The voice is loaded and bound again, and then ClearText runs before play. With the
        // window unbound, 20 ticks set neither the flag nor the stamp.
        ASSERT_TRUE(sounds.Load("v01", 2));
        sounds.AddGainListener("v01", window);
        window.ClearText();
        sounds.Play("v01", 0);
        conductor.waitTimeStamp = 0;
        for (int i = 0; i < 20; ++i) tick();
        EXPECT_EQ(window.voiceEnded.load(), 0);
        EXPECT_EQ(conductor.waitTimeStamp.load(), 0u);
        // The window is destroyed inside the scope, while the sound manager it is bound to still
        // exists.
        box.reset();  // unbinds while the manager still exists
    }
    // The overrides are cleared so later tests load sounds from the default folder.
    Audio::Resources::SetOverridesForTesting({});
}

// What the story's waiting states see of the window.
TEST_F(TextBoxTest, StoryWindowViewOfTheWindow)
{
    Objects::TextBox& window = Make("dialogue", 0);
    // The story's view wraps the window, so every query here reads or changes the window's own
    // fields.
    Scenario::TextBoxWindow story(window);
    window.SetOpenState(0);
    AddPage({"あ", "い", "う"});
    EXPECT_EQ(story.LetterCount(), 3);
    EXPECT_FALSE(story.IsFullyShown());
    story.ShowAllLetters();
    EXPECT_TRUE(story.IsFullyShown());
    story.SetScriptFile("start");
    window.scriptLine = 12;
    EXPECT_EQ(story.ScriptFile(), "start");
    EXPECT_EQ(story.ScriptLine(), 12);
    // Reads back the value passed to SetOpenState above.
    EXPECT_EQ(story.OpenState(), 0);
    EXPECT_FALSE(story.InputOff());
    window.scriptHidden = 1;
    EXPECT_TRUE(story.InputOff()) << "a window the script hid takes no clicks";
    window.voiceName = "a0001";
    window.voiceEnded = 0;
    EXPECT_EQ(story.VoiceName(), "a0001");
    EXPECT_FALSE(story.VoiceEnded());
    // Stopping the voice clears the window's voice name.
    story.StopVoice(false);
    EXPECT_EQ(story.VoiceName(), "");
    story.SetJumpButtonEnabled(false);
    // Unlike SetButtonsEnabled, this sets the jump button directly, whatever the choice flag or
    // option says.
    EXPECT_EQ(Button("tbU_JUMP")->enabled, 0);
    story.SetJumpButtonEnabled(true);
    EXPECT_EQ(Button("tbU_JUMP")->enabled, 1);
    story.ClearText();
    EXPECT_EQ(story.LetterCount(), 0);
}

}  // namespace
