/*
 * Binds the "Config" layout's buttons to ten option groups, twelve character voice switches and
 * three volume sliders, and keeps them in step with the shared preferences. Initialize fills the
 * controls through LoadFromPreference and records an entry snapshot of every selected index and
 * slider level. Leaving compares the current snapshot with that one: with changes it opens
 * "AskSaveDialog", remembers the exit in pendingExit and finishes the exit in OnDialogResult.
 * ApplyAndSave copies the controls into the preferences and writes them to the save database; the
 * full-screen, cursor and volume handlers call it at once, and Finalize calls it when the screen
 * closes.
 */
#include "scenes/ConfigScene.h"

#include <cstdio>

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "input/InputManager.h"
#include "io/DataBaseManager.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"
#include "variable/Preference.h"

namespace Scenes {
namespace {

// The answers the dialogs report; the save question ignores any answer other than these two, and
// the other dialogs act on YesAnswer only.
constexpr int YesAnswer = 2;
constexpr int NoAnswer = 1;
// The three index groups come first; the rest are on/off groups.
constexpr int IndexGroupCount = 3;

constexpr std::uint32_t HelpVertexColor = 0xFFFFFFFFu;
constexpr std::uint32_t HelpForeColor = 0xFFFFFFFFu;
constexpr std::uint32_t HelpShadowColor = 0x40C8C8C8u;
constexpr std::uint32_t HelpOutlineColor = 0xC0808080u;

// Indexed by Option and used only in log lines, so the order must follow the enum.
const char* const OptionNames[ConfigScene::OptionCount] = {
    "messagespeed", "automodespeed", "skipmode",       "jumpmode",     "selectstop",
    "fullscreen",   "heroinefacevisible", "cursorautomode", "designcursor", "screenfade"};
const char* const SliderNames[ConfigScene::SliderCount] = {"bgmvolume", "sevolume", "voicevolume"};
const char* const SliderButtonPrefixes[ConfigScene::SliderCount] = {"config_BGM_", "config_SE_", "config_VOICE_"};

// Maps an Option to its preference field by reference, so callers can read or assign through it.
int& OptionField(Variable::Preference& p, int option)
{
    switch (option) {
    case ConfigScene::MessageSpeed: return p.messagespeed;
    case ConfigScene::AutoSpeed: return p.automodespeed;
    case ConfigScene::SkipMode: return p.skipmode;
    case ConfigScene::JumpMode: return p.jumpmode;
    case ConfigScene::SelectStop: return p.selectstop;
    case ConfigScene::FullScreen: return p.fullscreen;
    case ConfigScene::HeroineFace: return p.heroinefacevisible;
    case ConfigScene::CursorAutoMove: return p.cursorautomode;
    case ConfigScene::DesignCursor: return p.designcursor;
    // ScreenFade and any index outside the enum land here.
    default: return p.screenfade;
    }
}

// Any slider other than BGM or SE maps to the voice volume.
int& SliderField(Variable::Preference& p, int slider)
{
    if (slider == ConfigScene::BgmSlider) return p.bgmvolume;
    if (slider == ConfigScene::SeSlider) return p.sevolume;
    return p.voicevolume;
}

// Accepts 0..StepCount-1; for example -1 is logged and replaced with VolumeResetLevel (3).
int ValidVolume(int slider, int level)
{
    if (level >= 0 && level < Controls::VolumeSlider::StepCount) return level;
    Debug::DebugManager::Log(std::string("ConfigScene: ") + SliderNames[slider] + " out of range(" +
                             std::to_string(level) + "), the reset value is used.\n");
    return ConfigScene::VolumeResetLevel;
}

// Null when no database manager exists; ApplyAndSave then stops after updating the preferences in
// memory.
SQLite::Connection* SaveDb()
{
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    return databases != nullptr ? &databases->GetSaveDb() : nullptr;
}

void ApplyVolumes()
{
    if (auto* preference = Variable::Preference::GetInstance()) preference->ApplyVolumes();
}

}  // namespace

// A name's position in its list is the group's selected index. On/off groups list the "on" button
// first, which is why index 0 stands for the stored value 1.
const std::array<std::vector<std::string>, ConfigScene::OptionCount> ConfigScene::OptionButtons = {{
    {"config_message_all", "config_message_fast", "config_message_normal", "config_message_slow"},
    {"config_auto_fast", "config_auto_normal", "config_auto_slow"},
    {"config_skip_read", "config_skip_all"},
    {"config_on_jump", "config_off_jump"},
    {"config_on_stop", "config_off_stop"},
    {"config_on_full", "config_off_full"},
    {"config_on_heroine", "config_off_heroine"},
    {"config_on_cursor", "config_off_cursor"},
    {"config_on_design", "config_off_design"},
    {"config_on_screen", "config_off_screen"},
}};

// In Option order. For example MessageSpeed 2 selects "config_message_normal", and FullScreen 0 is
// stored as off and shows index 1.
const std::array<int, ConfigScene::OptionCount> ConfigScene::ResetValues = {2, 1, 0, 1, 1, 0, 1, 0, 0, 1};

// The labels are layout buttons made hover-only in Initialize; UpdateHelp shows the text of the
// first label under the pointer.
const std::array<ConfigScene::HelpItem, 12> ConfigScene::HelpItems = {{
    {"config_message speed", "メッセージの表示速度を設定します。"},
    {"config_auto mode speed", "メッセージの自動送り速度を設定します。"},
    {"config_skip mode", "既読／未読の文章スキップを設定します。"},
    {"config_jump mode", "ジャンプモードを設定します。"},
    {"config_stop at choice", "選択肢でスキップやオートを解除するか設定します。"},
    {"config_full screen", "フルスクリーン表示にするか設定します。"},
    {"config_heroine face", "ヒロインフェイスの表示を設定します。"},
    {"config_cursor auto move", "ダイアログにカーソルを自動移動させるか設定します。"},
    {"config_design cursor", "デザインカーソルを利用するか設定します。"},
    {"config_screen fade", "スクリーンフェードを設定します。"},
    {"config_voicebase", "ボイスのＯＮ／ＯＦＦを変更します。"},
    {"config_volumebase", "ＢＧＭ、ＳＥ、ＶＯＩＣＥの音量を設定します。"},
}};

int ConfigScene::ValidOptionValue(int option, int value)
{
    // Index groups accept any index their button list has (MessageSpeed 0..3, so 4 fails); on/off
    // groups accept only 0 or 1.
    const bool valid = option < IndexGroupCount
                           ? value >= 0 && value < static_cast<int>(OptionButtons[option].size())
                           : value == 0 || value == 1;
    if (valid) return value;
    // A damaged or edited save database: the option shows, and keeps, its reset value.
    Debug::DebugManager::Log(std::string("ConfigScene: ") + OptionNames[option] + " out of range(" +
                             std::to_string(value) + "), the reset value is used.\n");
    return ResetValues[option];
}

// On/off groups invert: the value 1 shows index 0 and 0 shows index 1. Index groups pass through
// unchanged.
int ConfigScene::IndexForValue(int option, int value) { return option < IndexGroupCount ? value : (value == 0 ? 1 : 0); }

// Any index other than 0 gives 0, so ApplyAndSave only calls this with an index of at least 0.
int ConfigScene::ValueForIndex(int option, int index) { return option < IndexGroupCount ? index : (index == 0 ? 1 : 0); }

// The controls are bound before LoadFromPreference so that setting an index finds its buttons. The
// snapshot is taken after loading, so HasChanged measures against what the player first saw.
// initialized_ is set last, so Finalize saves only a screen that got this far.
void ConfigScene::Initialize()
{
    SetupCamera();
    layout.Load("Config");
    layout.visible = 1;
    layout.alpha = 255;

    // Character buttons carry the numbers 1..12, which OnCharacterClicked parses back to pick a
    // voice switch.
    for (int i = 1; i <= VoiceSwitchCount; ++i) {
        if (auto* button = Controls::FindLayoutButton(layout, Utility::AppendTwoDigits("config_chara", i)))
            Controls::Bind(*button, Controls::EventClick, this, &ConfigScene::OnCharacterClicked);
    }
    if (auto* reset = Controls::FindLayoutButton(layout, "config_reset")) {
        reset->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*reset, Controls::EventClick, this, &ConfigScene::OnResetClicked);
    }
    for (const HelpItem& item : HelpItems) {
        if (auto* label = Controls::FindLayoutButton(layout, item.label)) label->hoverOnly = 1;
    }
    // Without a "textbox" child the help line keeps its default position.
    if (const Objects::Object* anchor = layout.FindChild("textbox")) {
        helpText.x = anchor->x;
        helpText.y = anchor->y;
    }
    BindSystemButtons();

    // Each group gets its button names from OptionButtons, index 0 first.
    for (int option = 0; option < OptionCount; ++option) {
        options[option].BindButtons(layout, OptionButtons[option]);
    }
    Controls::Bind(options[FullScreen], Controls::EventValueChanged, this, &ConfigScene::OnFullScreenChanged);
    Controls::Bind(options[CursorAutoMove], Controls::EventValueChanged, this, &ConfigScene::OnCursorOptionChanged);
    Controls::Bind(options[DesignCursor], Controls::EventValueChanged, this, &ConfigScene::OnCursorOptionChanged);

    // Each switch uses index 0 for on and 1 for off.
    for (int i = 0; i < VoiceSwitchCount; ++i) {
        voiceSwitches[i].BindButtons(layout, {Utility::FormatWithNumber("config_voice_on", i + 1),
                                              Utility::FormatWithNumber("config_voice_off", i + 1)});
    }
    // Step buttons are named by the slider's prefix followed by the numbers 1..StepCount.
    for (int s = 0; s < SliderCount; ++s) {
        std::vector<std::string> steps;
        for (int step = 1; step <= Controls::VolumeSlider::StepCount; ++step)
            steps.push_back(Utility::FormatWithNumber(SliderButtonPrefixes[s], step));
        sliders[s].BindButtons(layout, steps);
    }
    // The voice level is heard with the next application of the volumes.
    Controls::Bind(sliders[BgmSlider], Controls::EventValueChanged, this, &ConfigScene::OnVolumeChanged);
    Controls::Bind(sliders[SeSlider], Controls::EventValueChanged, this, &ConfigScene::OnVolumeChanged);

    LoadFromPreference();
    entrySnapshot = TakeSnapshot();
    initialized_ = true;
}

// Invalid stored values are shown at their reset value through ValidOptionValue and ValidVolume;
// without preferences the controls stay as they are.
void ConfigScene::LoadFromPreference()
{
    Variable::Preference* preference = Variable::Preference::GetInstance();
    if (preference == nullptr) return;
    for (int option = 0; option < OptionCount; ++option) {
        const int value = ValidOptionValue(option, OptionField(*preference, option));
        options[option].SetSelectedIndex(IndexForValue(option, value));
    }
    for (int i = 0; i < VoiceSwitchCount; ++i) {
        const Variable::Preference::CharacterVoice* voice = preference->GetCharacterVoice(i);
        // A voice that plays shows index 0 (on); a missing voice shows off.
        voiceSwitches[i].SetSelectedIndex(voice != nullptr && voice->play.load() != 0 ? 0 : 1);
    }
    for (int s = 0; s < SliderCount; ++s) sliders[s].SetValue(ValidVolume(s, SliderField(*preference, s)));
}

// The order is controls, then preferences, then the database. The commit comes after the
// preferences, the voice switches and the read marks are all written.
void ConfigScene::ApplyAndSave()
{
    Variable::Preference* preference = Variable::Preference::GetInstance();
    if (preference == nullptr) return;
    for (int option = 0; option < OptionCount; ++option) {
        int& field = OptionField(*preference, option);
        const int index = options[option].GetSelectedIndex();
        // A group that shows nothing (its buttons are missing) keeps the stored value, made valid.
        field = index >= 0 ? ValueForIndex(option, index) : ValidOptionValue(option, field);
    }
    for (int i = 0; i < VoiceSwitchCount; ++i) {
        Variable::Preference::CharacterVoice* voice = preference->GetCharacterVoice(i);
        const int index = voiceSwitches[i].GetSelectedIndex();
        // Index 0 stores play 1. A switch without a selection, or a missing voice, leaves the
        // stored flag alone.
        if (voice != nullptr && index >= 0) voice->play = index == 0 ? 1 : 0;
    }
    for (int s = 0; s < SliderCount; ++s) SliderField(*preference, s) = ValidVolume(s, sliders[s].level);

    SQLite::Connection* saveDb = SaveDb();
    if (saveDb == nullptr) return;
    // Reaching this line means SaveDb found a database manager, so the GetInstance call in the
    // commit below returns a manager.
    preference->Serialize(*saveDb);
    preference->SerializeCharacterVoices(*saveDb);
    if (auto* marks = Scenario::AlreadyReadTextManager::GetInstance()) marks->Save(*saveDb);
    IO::DataBaseManager::GetInstance()->CommitSaveDb();
}

// Layout: ten option indices, then twelve voice indices, then three slider levels, 25 entries in
// all (SnapshotSize). RestoreSnapshot reads them back in the same order.
std::vector<int> ConfigScene::TakeSnapshot() const
{
    std::vector<int> snapshot;
    snapshot.reserve(SnapshotSize);
    for (const auto& option : options) snapshot.push_back(option.GetSelectedIndex());
    for (const auto& voice : voiceSwitches) snapshot.push_back(voice.GetSelectedIndex());
    for (const auto& slider : sliders) snapshot.push_back(slider.level);
    return snapshot;
}

void ConfigScene::RestoreSnapshot()
{
    // An entry snapshot of the wrong size, such as the empty one before Initialize, restores
    // nothing.
    if (entrySnapshot.size() != static_cast<std::size_t>(SnapshotSize)) return;
    std::size_t k = 0;
    for (auto& option : options) option.SetSelectedIndex(entrySnapshot[k++]);
    for (auto& voice : voiceSwitches) voice.SetSelectedIndex(entrySnapshot[k++]);
    for (auto& slider : sliders) slider.SetValue(entrySnapshot[k++]);
}

// Whole-vector comparison: a control changed and then set back counts as unchanged.
bool ConfigScene::HasChanged() const { return TakeSnapshot() != entrySnapshot; }

// The first hovered label wins. The text is rebuilt only when it differs from helpShown, so
// hovering over one label does not recreate the text every frame.
void ConfigScene::UpdateHelp()
{
    Input::InputManager* input = Input::InputManager::GetInstance();
    if (input == nullptr) return;
    const Input::Point point = input->GetCursorPosition();
    std::string text;
    for (const HelpItem& item : HelpItems) {
        Controls::Button* label = Controls::FindLayoutButton(layout, item.label);
        if (label != nullptr && label->HitTest(point)) {
            text = item.text;
            break;
        }
    }
    // Nothing is hovered, so the help line is cleared once and helpShown empties so the same label
    // shows again on its next hover.
    if (text.empty()) {
        if (!helpShown.empty()) helpText.Clear();
        helpShown.clear();
        return;
    }
    if (text == helpShown) return;
    helpText.Clear();
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    // The font key is the default font's name with its size appended; without settings it stays
    // empty.
    const std::string fontKey = settings != nullptr ? Utility::AppendTwoDigits(settings->system.defaultFont.Name,
                                                                               settings->system.defaultFont.size)
                                                    : std::string();
    helpText.SetText(text, fontKey, HelpVertexColor, 1, 1, HelpForeColor, HelpShadowColor, HelpOutlineColor);
    helpShown = text;
}

void ConfigScene::Update()
{
    layout.Update();
    UpdateHelp();
}

void ConfigScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    objectManager.Draw();
    helpText.Draw();
}

// ApplyAndSave must run before the controls are finalized because it reads them. Clearing
// initialized_ keeps a second Finalize from saving again.
void ConfigScene::Finalize()
{
    if (initialized_) ApplyAndSave();
    initialized_ = false;
    helpText.Clear();
    for (auto& option : options) option.Finalize();
    for (auto& voice : voiceSwitches) voice.Finalize();
    for (auto& slider : sliders) slider.Finalize();
    Scene::Finalize();
}

// With changes the exit waits for the dialog, and pendingExit tells OnDialogResult where to go
// afterwards. Without changes the screen returns straight away.
void ConfigScene::Back(Controls::Control*)
{
    if (HasChanged()) {
        const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
        if (SceneManager* manager = SceneManager::GetInstance())
            manager->OpenDialog("AskSaveDialog", settings != nullptr ? settings->dialog.messages.configSave : "");
        pendingExit = ExitBack;
        return;
    }
    if (SceneManager* manager = SceneManager::GetInstance()) manager->ReturnToCaller(this);
}

void ConfigScene::GoToTitle()
{
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return;
    manager->ClearOtherScenes();
    manager->ReplaceScene(manager->CreateScene("TitleScene"), this);
}

// For the save question, "No" first restores the entry snapshot, so the save writes the entry
// values back over anything already applied at once. pendingExit is cleared before the exit runs.
void ConfigScene::OnDialogResult(const std::string& dialogName, int answer)
{
    SceneManager* manager = SceneManager::GetInstance();
    if (dialogName == "AskSaveDialog") {
        if (answer != YesAnswer && answer != NoAnswer) return;
        if (answer == NoAnswer) RestoreSnapshot();
        ApplyAndSave();
        const int exit = pendingExit;
        pendingExit = NoExit;
        if (exit == ExitToTitle) {
            GoToTitle();
        } else if (exit == ExitBack && manager != nullptr) {
            manager->ReturnToCaller(this);
        }
        // Applying the volumes after the save makes the kept or restored levels heard.
        ApplyVolumes();
        return;
    }
    if (answer != YesAnswer) return;
    if (dialogName == "Title") {
        if (HasChanged()) {
            const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
            if (manager != nullptr)
                manager->OpenDialog("AskSaveDialog", settings != nullptr ? settings->dialog.messages.configSave : "");
            pendingExit = ExitToTitle;
        } else {
            GoToTitle();
        }
    } else if (dialogName == "GameEnd") {
        if (manager != nullptr) manager->RequestQuit();
    } else if (dialogName == "ResetDialog") {
        // The entry snapshot is not taken again, so leaving after a reset still asks if the reset
        // values differ from the entry ones.
        if (auto* preference = Variable::Preference::GetInstance()) preference->Reset();
        LoadFromPreference();
        ApplyVolumes();
    }
}

// Toggles the voice switch whose number ends the sender's name.
void ConfigScene::OnCharacterClicked(Controls::Control* sender)
{
    if (sender == nullptr) return;
    int number = 0;
    char rest = 0;
    // Exactly one conversion is required: "config_chara03" gives 3, while "config_chara03x" also
    // fills rest, returns 2 and is ignored.
    if (std::sscanf(sender->name.c_str(), "config_chara%02d%c", &number, &rest) != 1) return;
    if (number < 1 || number > VoiceSwitchCount) return;
    Controls::MultiSelect& voice = voiceSwitches[number - 1];
    voice.SetSelectedIndex(voice.GetSelectedIndex() == 0 ? 1 : 0);
}

void ConfigScene::OnResetClicked(Controls::Control*)
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (SceneManager* manager = SceneManager::GetInstance())
        manager->OpenDialog("ResetDialog", settings != nullptr ? settings->dialog.messages.configReset : "");
}

void ConfigScene::OnFullScreenChanged(Controls::Control*)
{
    // The controls go into the preferences first, so the application below reads the new screen
    // mode.
    ApplyAndSave();
    // Applying the volumes also marks the device for a reset, which switches the screen mode.
    ApplyVolumes();
}

// The cursor options are stored at once; nothing further is applied here.
void ConfigScene::OnCursorOptionChanged(Controls::Control*) { ApplyAndSave(); }

// The preferences are updated before they are applied, so the new level is heard at once.
void ConfigScene::OnVolumeChanged(Controls::Control*)
{
    ApplyAndSave();
    ApplyVolumes();
}

ZANDREL_REGISTER_SCENE(ConfigScene);

}  // namespace Scenes
