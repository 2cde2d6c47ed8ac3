// The sample game's text windows as the build writes them, loaded through the engine's own
// settings, layout, object and picture loaders: the choice lists for one to four choices, the
// confirmation dialog, the place caption in its three lengths, the term box with a term of the
// shipped dictionary, and the name-entry field's frame. Each is checked for what a player would
// notice: parts present and working, text inside its window, nothing logged but font fallbacks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "controls/TextEdit.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "gamedata/TipsManager.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "windows/Dialog.h"
#include "windows/Place.h"
#include "windows/SelectObject.h"
#include "windows/TipsBox.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/system/Clock.h"
#include "io/SettingsFile.h"
#include "setting/SettingManager.h"

namespace {

// The tests skip when the sample game's dialog layout is not present in the build directory.
const std::string Game = std::string(ZANDREL_BINARY_DIR) + "/game";

// A pixel rectangle whose right and bottom are left+width and top+height. Contains is inclusive on
// every edge, so a box contains itself.
struct Box {
    int left, top, right, bottom;
    bool Contains(const Box& inner) const
    {
        return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
    }
};

// The position is truncated to int before the size is added.
Box BoundsOf(Objects::Object& object)
{
    const int left = static_cast<int>(object.x);
    const int top = static_cast<int>(object.y);
    return {left, top, left + object.GetWidth(), top + object.GetHeight()};
}

// Lets failed expectations print the rectangles involved.
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

class SampleTextWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp still runs TearDown, which is why TearDown checks that debug and
        // user are set.
        if (!std::ifstream(Game + "/Resource/Layout/Dialog.qvlay")) GTEST_SKIP() << "no sample game";
        // The random seed and the test name make the user directory unique per test.
        user = std::filesystem::temp_directory_path() / ("zandrel_sample_text_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(user);
        // The clock reads the member `now` on every call, and TearDown removes the hook before the
        // fixture is gone.
        Platform::SetClockForTesting([this] { return now; });
        debug = std::make_unique<Debug::DebugManager>();
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{Game + "/System/zandrel", user.string(), user.string()});
        settings = std::make_unique<Setting::SettingManager>();
        ASSERT_TRUE(IO::LoadSettings(*settings));
        // The factory must be set before DirectXGraphics is constructed so that it draws onto a
        // recording adapter, and TearDown clears it again.
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        ASSERT_TRUE(graphics->Initialize(1024, 576));
        boards = std::make_unique<Drawing::TextureBoardManager>();
    }

    void TearDown() override
    {
        // Objects are released in reverse order of creation, and the debug log is checked only
        // after everything that might write to it is gone.
        boards.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        settings.reset();
        files.reset();
        if (debug) {
            // Missing Windows faces fall back with a line of their own; anything else is a fault
            // of the content.
            for (const std::string& line : debug->Lines()) {
                // rfind from position 0 equal to 0 is a prefix test: every logged line must begin
                // with "Text: font".
                EXPECT_EQ(line.rfind("Text: font", 0), 0u) << line;
            }
        }
        debug.reset();
        Platform::SetClockForTesting(nullptr);
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        if (!user.empty()) std::filesystem::remove_all(user, ignored);
    }

    std::filesystem::path user;
    std::uint32_t now = 1000;
    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Setting::SettingManager> settings;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
};

TEST_F(SampleTextWindows, ChoiceListsShowEveryChoiceInItsOwnBoxAndDecideByKeys)
{
    // The fourth choice has full-width spaces at both ends.
    const std::vector<std::string> texts = {"教室に戻る", "屋上へ行く", "図書室で待つ", "　家に帰る　"};
    for (int count = 1; count <= 4; ++count) {
        Objects::SelectObject list;
        list.Initialize();
        list.Show(std::vector<std::string>(texts.begin(), texts.begin() + count), count);
        ASSERT_EQ(static_cast<int>(list.boxes.size()), count) << count << " choices";
        // A bottom of -1 lets the first box start at top 0 and still pass the no-overlap check.
        Box previous{0, -1, 0, -1};
        for (int i = 0; i < count; ++i) {
            Objects::SelectBoxParts& box = *list.boxes[static_cast<std::size_t>(i)];
            Controls::Button* button = box.GetButton();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->name, "adv_select" + std::to_string(i + 1));
            const Box frame = BoundsOf(*button);
            EXPECT_TRUE((Box{0, 0, 1024, 416}).Contains(frame)) << frame << " stays above the message window";
            EXPECT_GT(frame.top, previous.bottom) << "boxes do not overlap";
            EXPECT_TRUE(frame.Contains(BoundsOf(box.textObject))) << BoundsOf(box.textObject) << " in " << frame;
            EXPECT_FALSE(box.textObject.letters.empty());
            previous = frame;
        }
        // Runs 26 frames, after which the list must be accepting keys (selectState 1).
        for (int frame = 0; frame < 26; ++frame) list.Update();
        ASSERT_EQ(list.selectState, 1);
        list.OnKeyDown(208);  // Down
        list.OnKeyDown(28);   // Enter
        // Gives the decision up to 30 frames and stops as soon as selectState reaches 3.
        for (int frame = 0; frame < 30 && list.selectState != 3; ++frame) list.Update();
        EXPECT_EQ(list.selectState, 3);
        // With one choice Down has nowhere to go, so the cursor stays at 0, while with more it
        // moves to 1.
        EXPECT_EQ(list.cursor, count > 1 ? 1 : 0);
    }
}

TEST_F(SampleTextWindows, DialogHoldsItsQuestionAndAnswersNoFromItsButton)
{
    std::string message = settings->dialog.messages.overWrite;
    // Each literal backslash-n pair becomes <br>. The search resumes at the replacement, which
    // holds no such pair, so the loop ends.
    for (std::size_t at = message.find("\\n"); at != std::string::npos; at = message.find("\\n", at)) {
        message.replace(at, 2, "<br>");
    }
    Objects::Dialog dialog;
    dialog.Show("OverWrite", message);
    auto* panel = dialog.dialogLayout.FindChild("dialog_bg");
    auto* yes = dynamic_cast<Controls::Button*>(dialog.dialogLayout.FindChild("adv_yes"));
    auto* no = dynamic_cast<Controls::Button*>(dialog.dialogLayout.FindChild("adv_no"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(dialog.dialogLayout.FindChild("adv_ok"), nullptr) << "a notice's button is no answer to a question";
    const Box frame = BoundsOf(*panel);
    const Box text = BoundsOf(dialog.messageText);
    EXPECT_TRUE(frame.Contains(text)) << text << " in " << frame;
    // After layout the pen stands one line height down, meaning the text broke once.
    EXPECT_EQ(dialog.messageText.penY, dialog.messageText.lineHeight) << "two lines";
    for (Controls::Button* button : {yes, no}) {
        EXPECT_TRUE(frame.Contains(BoundsOf(*button))) << button->name;
        EXPECT_GT(BoundsOf(*button).top, text.bottom) << button->name << " below the question";
    }

    // One frame as the scene manager runs it, then a click on "adv_no"; the answer comes when the
    // button's enlarge effect has run.
    dialog.Update();
    dialog.Draw();
    // The click lands on the centre of "adv_no", taken from its position plus half its size.
    Input::Point centre{static_cast<int>(no->x) + no->width / 2, static_cast<int>(no->y) + no->height / 2};
    // The move, press and release come in the same order as a real click.
    dialog.OnMouseMove(centre);
    dialog.OnLeftButtonDown(centre);
    dialog.OnLeftButtonUp(centre);
    // Waits at most 60 frames for an answer, where 1 stands for no.
    for (int frame = 0; frame < 60 && dialog.answer == 0; ++frame) dialog.Update();
    EXPECT_EQ(dialog.answer, 1);
    dialog.Finalize();
}

// A notice (a save that failed) has its one button, in the panel below the statement.
TEST_F(SampleTextWindows, ANoticeHasOneButtonBelowItsStatement)
{
    Objects::Dialog dialog;
    dialog.ShowNotice("SaveFailed", "セーブできませんでした。<br>スロットの内容は変わっていません。");
    auto* panel = dialog.dialogLayout.FindChild("dialog_bg");
    ASSERT_NE(panel, nullptr);
    std::vector<Controls::Button*> buttons;
    // Counts every button among the layout's children, so a stray button shows in the size check.
    for (const auto& child : dialog.dialogLayout.children) {
        if (auto* button = dynamic_cast<Controls::Button*>(child.get())) buttons.push_back(button);
    }
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->name, "adv_ok");
    const Box frame = BoundsOf(*panel);
    const Box text = BoundsOf(dialog.messageText);
    const Box ok = BoundsOf(*buttons[0]);
    EXPECT_TRUE(frame.Contains(text)) << text << " in " << frame;
    EXPECT_TRUE(frame.Contains(ok)) << ok << " in " << frame;
    EXPECT_GT(ok.top, text.bottom);
    dialog.Finalize();
}

TEST_F(SampleTextWindows, PlaceCaptionFitsNamesOfEachLength)
{
    struct Case {
        const char* name;
        int captionWidth;
    };
    // Up to 10 bytes, up to 20, and longer (full-width characters count two bytes).
    const Case cases[] = {{"月詠町の駅", 160}, {"月詠町立図書館の三階", 280}, {"月詠町の丘の上にある古い神社の境内", 400}};
    for (const Case& c : cases) {
        Objects::Place place;
        place.Initialize();
        place.Show(c.name);
        // The band's width depends on how long the name is: 160, 280 or 400 for the three cases.
        Objects::Object* band = place.captionLayout.FindChild("place_bg");
        ASSERT_NE(band, nullptr) << c.name;
        EXPECT_EQ(band->GetWidth(), c.captionWidth) << c.name;
        EXPECT_FALSE(place.nameText.letters.empty()) << c.name;
        const Box text = BoundsOf(place.nameText);
        EXPECT_TRUE(BoundsOf(*band).Contains(text)) << c.name << " " << text;
        place.Finalize();
    }
}

TEST_F(SampleTextWindows, TermBoxHoldsTitleAndExplanationOfAShippedTerm)
{
    ::setenv("TMPDIR", user.c_str(), 1);
    IO::DataBaseManager db;
    ASSERT_TRUE(db.OpenGameDb());
    GameData::TipsManager tips;
    // Tips are loaded before Show so that the term has a title and an explanation to show.
    tips.Load(db.GetGameDb());
    Objects::TipsBox box;
    box.Initialize();
    box.Show("用語_天の川");
    box.Update();
    // A single Update brings the box to state 2.
    ASSERT_EQ(box.tipsState, 2);
    Objects::Object* panel = box.tipsLayout.FindChild("tips_bg");
    ASSERT_NE(panel, nullptr);
    const Box frame = BoundsOf(*panel);
    const Box title = BoundsOf(box.titleText);
    const Box explanation = BoundsOf(box.explainText);
    EXPECT_EQ(box.titleText.text, "天の川");
    EXPECT_FALSE(box.explainText.letters.empty());
    EXPECT_TRUE(frame.Contains(title)) << title << " in " << frame;
    EXPECT_TRUE(frame.Contains(explanation)) << explanation << " in " << frame;
    EXPECT_LE(title.bottom, explanation.top);
    box.Finalize();
    db.Close();
    ::unsetenv("TMPDIR");
}

TEST_F(SampleTextWindows, NameEntryFieldFindsItsFrame)
{
    Controls::TextEdit field;
    // The position is set before Initialize.
    field.x = 588;
    field.y = 316;
    field.Initialize();
    ASSERT_NE(field.frameBoard, nullptr);
    ASSERT_NE(field.frameBoard->texture, nullptr);
    EXPECT_EQ(field.width, 152);
    field.AddCharacters("さくらこはる");
    // Six letters go in and five stay, and those five must still fit inside the frame with 2
    // pixels to spare.
    EXPECT_EQ(field.entryText.text, "さくらこは");
    EXPECT_LE(field.entryText.GetWidth() + 2, field.width) << "five letters of the default font fit the frame";
    field.Finalize();
}

}  // namespace
