// The configuration screen on a layout with every group, switch, slider and label: preferences
// shown as button indices and stored back, values out of range, the entry snapshot with reset and
// the save question, the voice switches, what takes effect at once, the help line and the rows
// written when the screen closes.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "PlayerScreensFixture.h"
#include "controls/Button.h"
#include "scenes/ConfigScene.h"

namespace {

using PlayerScreensTesting::PlayerScreensFixture;
using Scenes::ConfigScene;

// Fixture that writes a "Config" layout with a button for every name the scene looks up. It also
// records each volume triple the preferences apply and counts each device reset they request, so
// the tests can check when these side effects happen.
class ConfigSceneTest : public PlayerScreensFixture {
protected:
    void SetUp() override
    {
        PlayerScreensFixture::SetUp();
        std::vector<SampleFormats::LayoutItem> items;
        int slot = 0;
        // next places the buttons on a grid 40 columns wide with cells 24 units apart, so slot 41
        // lands at x 24, y 24 and no two buttons overlap.
        auto next = [&](const std::string& buttonName) {
            items.push_back(Button(buttonName, 24 * (slot % 40), 24 * (slot / 40)));
            ++slot;
        };
        // The option group names come from ConfigScene::OptionButtons itself, so the layout
        // follows any change to those groups.
        for (const auto& group : ConfigScene::OptionButtons)
            for (const std::string& buttonName : group) next(buttonName);
        // Twelve voice pairs and character buttons are laid out, more than the four rows in
        // charactervoicedata, so switches without a row can be checked. Character names are zero
        // padded below 10: config_chara05 but config_chara12.
        for (int i = 1; i <= 12; ++i) {
            next("config_voice_on" + std::to_string(i));
            next("config_voice_off" + std::to_string(i));
            next((i < 10 ? "config_chara0" : "config_chara") + std::to_string(i));
        }
        // Each volume slider gets seven step buttons, for example config_BGM_1 through
        // config_BGM_7.
        for (const char* prefix : {"config_BGM_", "config_SE_", "config_VOICE_"})
            for (int step = 1; step <= 7; ++step) next(prefix + std::to_string(step));
        for (const auto& item : ConfigScene::HelpItems) next(item.label);
        next("config_reset");
        next("!_back");
        // The help test expects helpText.x to equal this board's x of 100.
        items.push_back(Board("textbox", 100, 500));
        WriteLayout("Config", items);
        // applied.size() counts how many times volumes were applied, and resets counts device
        // reset requests; the tests compare both against moments in the scene's life.
        preference->onApplyVolumes = [this](const std::array<double, 3>& volumes) { applied.push_back(volumes); };
        preference->onDeviceResetDue = [this] { ++resets; };
    }

    // A missing child, or one that is not a button, fails the test but still returns null, so
    // callers must check the result; Click then skips the click.
    Controls::Button* Find(ConfigScene& scene, const std::string& buttonName)
    {
        auto* button = dynamic_cast<Controls::Button*>(scene.layout.FindChild(buttonName));
        EXPECT_NE(button, nullptr) << buttonName;
        return button;
    }
    void Click(ConfigScene& scene, const std::string& buttonName)
    {
        if (Controls::Button* button = Find(scene, buttonName)) button->FireEvent(Controls::EventClick);
    }
    // Reads thirteen systemdata columns of row 0 in a fixed order; the expected vectors in the
    // tests follow this order.
    std::vector<int> SystemRow()
    {
        std::vector<int> row;
        for (const char* column : {"messagespeed", "automodespeed", "skipmode", "jumpmode", "selectstop",
                                   "fullscreen", "heroinefacevisible", "cursorautomode", "designcursor",
                                   "screenfade", "bgmvolume", "sevolume", "voicevolume"})
            row.push_back(QueryInt(std::string("SELECT ") + column + " FROM systemdata WHERE id = 0"));
        return row;
    }

    std::vector<std::array<double, 3>> applied;
    int resets = 0;
};

TEST_F(ConfigSceneTest, PreferencesShowAsButtonIndicesAndAreStoredBackAsValues)
{
    preference->messagespeed = 0;
    preference->automodespeed = 2;
    preference->skipmode = 1;
    preference->jumpmode = 0;
    preference->fullscreen = 1;
    preference->screenfade = 0;
    preference->bgmvolume = 6;
    preference->voicevolume = 0;
    preference->GetCharacterVoice(1)->play = 0;
    auto* scene = Open<ConfigScene>("ConfigScene");
    ASSERT_NE(scene, nullptr);

    // The on/off groups show the negated flag: 1 selects the first ("on") button.
    const std::array<int, ConfigScene::OptionCount> shown = {0, 2, 1, 1, 0, 0, 0, 1, 1, 1};
    for (int option = 0; option < ConfigScene::OptionCount; ++option)
        EXPECT_EQ(scene->options[option].GetSelectedIndex(), shown[option]) << "option " << option;
    // Character voice 1 has play 0 and so shows index 1, its off button. Voice 0 keeps its default
    // and shows 0.
    EXPECT_EQ(scene->voiceSwitches[0].GetSelectedIndex(), 0);
    EXPECT_EQ(scene->voiceSwitches[1].GetSelectedIndex(), 1);
    EXPECT_EQ(scene->voiceSwitches[4].GetSelectedIndex(), 1) << "no fifth character: its off button";
    EXPECT_EQ(scene->sliders[0].level, 6);
    EXPECT_EQ(scene->sliders[2].level, 0);

    // After these clicks the stored row has messagespeed 3, selectstop 0 and heroinefacevisible 1,
    // while the other columns keep the values the screen opened with.
    Click(*scene, "config_message_slow");
    Click(*scene, "config_off_stop");
    Click(*scene, "config_on_heroine");
    scene->ApplyAndSave();
    EXPECT_EQ(SystemRow(), (std::vector<int>{3, 2, 1, 0, 0, 1, 1, 0, 0, 0, 6, 3, 0}));
    EXPECT_EQ(QueryInt("SELECT play FROM charactervoicedata WHERE name = 'aka'"), 0);
}

// Each bad value shows as its reset value: messagespeed 7 shows index 2, automodespeed -1 shows 1,
// and sevolume -3 shows level 3. Those same reset values are what gets stored.
TEST_F(ConfigSceneTest, ValuesOutOfRangeShowAndStoreTheirResetValueNeverMinusOne)
{
    preference->messagespeed = 7;
    preference->automodespeed = -1;
    preference->skipmode = 2;
    preference->jumpmode = 5;
    preference->bgmvolume = 9;
    preference->sevolume = -3;
    auto* scene = Open<ConfigScene>("ConfigScene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->options[ConfigScene::MessageSpeed].GetSelectedIndex(), 2);
    EXPECT_EQ(scene->options[ConfigScene::AutoSpeed].GetSelectedIndex(), 1);
    EXPECT_EQ(scene->options[ConfigScene::SkipMode].GetSelectedIndex(), 0);
    EXPECT_EQ(scene->options[ConfigScene::JumpMode].GetSelectedIndex(), 0);
    EXPECT_EQ(scene->sliders[ConfigScene::BgmSlider].level, 3);
    EXPECT_EQ(scene->sliders[ConfigScene::SeSlider].level, 3);
    EXPECT_TRUE(Logged("ConfigScene: messagespeed out of range(7), the reset value is used.\n"));
    EXPECT_FALSE(scene->HasChanged()) << "what is shown is what the screen opened with";

    scene->ApplyAndSave();
    // Every column is written, including those never set here, such as selectstop 1 and
    // voicevolume 3.
    EXPECT_EQ(SystemRow(), (std::vector<int>{2, 1, 0, 1, 1, 0, 1, 0, 0, 0, 3, 3, 3}));

    // A group whose buttons the layout lacks keeps the stored value, made valid.
    WriteLayout("Config", {Button("!_back", 0, 0)});
    preference->messagespeed = 9;
    auto* bare = Open<ConfigScene>("ConfigScene");
    ASSERT_NE(bare, nullptr);
    // With no buttons the group selects nothing (-1), yet saving still turns the stored 9 into the
    // reset value 2.
    EXPECT_EQ(bare->options[ConfigScene::MessageSpeed].GetSelectedIndex(), -1);
    bare->ApplyAndSave();
    EXPECT_EQ(preference->messagespeed, 2);
    EXPECT_EQ(QueryInt("SELECT messagespeed FROM systemdata WHERE id = 0"), 2);
}

TEST_F(ConfigSceneTest, ResetKeepsTheVoiceSwitchesAndBackAsksWhetherToKeepTheChanges)
{
    preference->messagespeed = 0;
    preference->bgmvolume = 5;
    preference->GetCharacterVoice(0)->play = 0;
    auto* scene = Open<ConfigScene>("ConfigScene");
    ASSERT_NE(scene, nullptr);

    // Answering 2 to the reset dialog resets the options and sliders and applies the volumes once,
    // but writes nothing to the database yet.
    Click(*scene, "config_reset");
    EXPECT_EQ(DialogName(), "ResetDialog");
    Answer(2);
    EXPECT_EQ(scene->options[ConfigScene::MessageSpeed].GetSelectedIndex(), 2);
    EXPECT_EQ(scene->sliders[ConfigScene::BgmSlider].level, 3);
    EXPECT_EQ(scene->voiceSwitches[0].GetSelectedIndex(), 1) << "a reset leaves the voice switches";
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(QueryInt("SELECT messagespeed FROM systemdata WHERE id = 0"), 2) << "nothing written yet";

    // The reset is a change against the entry snapshot: back asks; no restores and writes.
    scene->Back(nullptr);
    EXPECT_EQ(DialogName(), "AskSaveDialog");
    EXPECT_EQ(scenes->current, scene);
    // Answering 1 to the save question leaves the screen, restores the entry snapshot
    // (messagespeed 0, bgmvolume 5), writes it, and applies the volumes a second time.
    Answer(1);
    EXPECT_EQ(scenes->current, caller);
    EXPECT_EQ(preference->messagespeed, 0);
    EXPECT_EQ(preference->bgmvolume, 5);
    EXPECT_EQ(QueryInt("SELECT messagespeed FROM systemdata WHERE id = 0"), 0);
    EXPECT_EQ(QueryInt("SELECT bgmvolume FROM systemdata WHERE id = 0"), 5);
    EXPECT_EQ(applied.size(), 2u) << "the volumes are applied after the answer";

    // Leaving without a change returns at once, and closing still writes the options.
    Frame();
    auto* again = Open<ConfigScene>("ConfigScene");
    ASSERT_NE(again, nullptr);
    // The database is changed behind the scene's back, so the write on close shows up as the value
    // returning from 3 to 0 after the next frame.
    ASSERT_TRUE(databases->GetSaveDb().Execute("UPDATE systemdata SET messagespeed = 3"));
    again->Back(nullptr);
    EXPECT_EQ(DialogName(), "none");
    EXPECT_EQ(scenes->current, caller);
    Frame();
    EXPECT_EQ(QueryInt("SELECT messagespeed FROM systemdata WHERE id = 0"), 0) << "written on close";
}

TEST_F(ConfigSceneTest, CharacterButtonsToggleTheirOwnSwitchAndSwitchesWithoutARowAreNotStored)
{
    auto* scene = Open<ConfigScene>("ConfigScene");
    ASSERT_NE(scene, nullptr);
    // Each character button toggles only its own switch. config_chara02 turns switch 1 off, and
    // config_chara05 turns switch 4 on.
    Click(*scene, "config_chara02");
    Click(*scene, "config_chara05");
    EXPECT_EQ(scene->voiceSwitches[0].GetSelectedIndex(), 0);
    EXPECT_EQ(scene->voiceSwitches[1].GetSelectedIndex(), 1);
    EXPECT_EQ(scene->voiceSwitches[4].GetSelectedIndex(), 0) << "shown, but no fifth row to store it in";
    EXPECT_TRUE(scene->HasChanged());
    scene->ApplyAndSave();
    // Only the four existing rows are stored. Switch 1 belongs to the row named 'aka', whose play
    // becomes 0 both in the database and in the preferences.
    EXPECT_EQ(QueryInt("SELECT count(*) FROM charactervoicedata"), 4);
    EXPECT_EQ(QueryInt("SELECT play FROM charactervoicedata WHERE name = 'say'"), 1);
    EXPECT_EQ(QueryInt("SELECT play FROM charactervoicedata WHERE name = 'aka'"), 0);
    EXPECT_EQ(preference->GetCharacterVoice(1)->play.load(), 0);
}

TEST_F(ConfigSceneTest, VolumesFullScreenAndCursorOptionsTakeEffectAtOnce)
{
    auto* scene = Open<ConfigScene>("ConfigScene");
    ASSERT_NE(scene, nullptr);
    // A stale read mark is inserted so the test can see that applying volumes rewrites
    // alreadyreaddata and leaves it empty.
    ASSERT_TRUE(databases->GetSaveDb().Execute("INSERT INTO alreadyreaddata VALUES ('stale', 9, 1)"));

    // The voice level alone is only stored with the next application.
    Click(*scene, "config_VOICE_1");
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(preference->voicevolume, 3);

    // Step buttons are one-based against the stored levels. config_BGM_2 stores bgmvolume 1, and
    // the pending config_VOICE_1 is stored as 0. The applied triple carries BGM 0.21 and voice
    // 0.01.
    Click(*scene, "config_BGM_2");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_DOUBLE_EQ(applied[0][0], 0.21);
    EXPECT_DOUBLE_EQ(applied[0][2], 0.01) << "the voice level goes along";
    EXPECT_EQ(QueryInt("SELECT bgmvolume FROM systemdata WHERE id = 0"), 1);
    EXPECT_EQ(QueryInt("SELECT voicevolume FROM systemdata WHERE id = 0"), 0);
    EXPECT_EQ(QueryInt("SELECT count(*) FROM alreadyreaddata"), 0) << "the read marks are rewritten too";

    // Switching full screen on stores the flag at once and requests a device reset.
    Click(*scene, "config_on_full");
    EXPECT_EQ(preference->fullscreen, 1);
    EXPECT_EQ(resets, 2) << "the device is reset at the next frame";
    EXPECT_EQ(QueryInt("SELECT fullscreen FROM systemdata WHERE id = 0"), 1);

    // Cursor options are stored at once but apply no volumes.
    Click(*scene, "config_on_design");
    EXPECT_EQ(preference->designcursor, 1);
    EXPECT_EQ(applied.size(), 2u) << "cursor options apply no volumes";
    EXPECT_EQ(QueryInt("SELECT designcursor FROM systemdata WHERE id = 0"), 1);

    // Leaving full screen from outside updates the switch shown.
    preference->fullscreen = 0;
    // LoadFromPreference refreshes the shown switch. Because the group shows the negated flag,
    // fullscreen 0 selects index 1.
    scene->LoadFromPreference();
    EXPECT_EQ(scene->options[ConfigScene::FullScreen].GetSelectedIndex(), 1);
}

TEST_F(ConfigSceneTest, HelpLineFollowsTheLabelUnderThePointer)
{
    auto* scene = Open<ConfigScene>("ConfigScene");
    ASSERT_NE(scene, nullptr);
    // A label marked hoverOnly shows its help text while the pointer is over it, and a character
    // button clears the help line.
    Controls::Button* label = Find(*scene, "config_full screen");
    Controls::Button* chara = Find(*scene, "config_chara05");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(label->hoverOnly, 1);
    EXPECT_EQ(scene->helpText.x, 100.0f);

    // The pointer is placed 5 units inside the button's corner, and a frame must pass before the
    // hover takes effect.
    input->SetCursorPosition({static_cast<int>(label->x) + 5, static_cast<int>(label->y) + 5});
    Frame();
    EXPECT_EQ(scene->helpShown, "フルスクリーン表示にするか設定します。");
    EXPECT_FALSE(scene->helpText.letters.empty());

    input->SetCursorPosition({static_cast<int>(chara->x) + 5, static_cast<int>(chara->y) + 5});
    Frame();
    EXPECT_EQ(scene->helpShown, "");
    EXPECT_TRUE(scene->helpText.letters.empty());
}

}  // namespace
