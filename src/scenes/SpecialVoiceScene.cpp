/*
 * Runs the voice room. A character, then a volume, then a line is chosen; each level is read from
 * the special_voice tables with 0-based indexes and shown through numbered buttons. Playing an
 * unlocked line loads its voice and a timeline of picture and face events. The sound manager
 * reports playback positions to OnGain, which moves events that have come due into due_, and
 * Update applies them on the scene's own thread; lock_ guards events_ and due_ between the two.
 * The standing picture listens to the voice alongside the scene and is unregistered before it is
 * released.
 */
#include "scenes/SpecialVoiceScene.h"

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "input/InputManager.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/ObjectLoader.h"
#include "objects/ObjectManager.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"

namespace Scenes {
namespace {

// The sound manager channel for voices; removing it stops whatever line was playing.
constexpr int VoiceType = 2;
constexpr const char* CharacterFormat = "sp_voice_chara%02d";
constexpr const char* VolFormat = "sp_voice_VOL.%d";
constexpr const char* TitleButtonFormat = "sp_voice_titlebase%d";
constexpr const char* TitleBoardFormat = "sp_voice_title%d";
// Cells of the name and title pictures.
constexpr int NameCellX = 360;
// Name cells sit in one column at x 360, stacked 20 apart. A locked line shows the title cell at
// (320, 392).
constexpr int NameCellHeight = 20;
constexpr int LockedTitleX = 320;
constexpr int LockedTitleY = 392;

Audio::SoundManager* Sound() { return Audio::SoundManager::GetInstance(); }

}  // namespace

SpecialVoiceScene::~SpecialVoiceScene()
{
    // No report may reach a screen that is gone.
    if (Audio::SoundManager* sound = Sound()) sound->RemoveGainListener(*this);
    ReleaseStanding();
    Objects::ReleaseBoard(background);
}

void SpecialVoiceScene::Initialize()
{
    SetupCamera();
    layout.Load("SP_Voice");
    layout.alpha = 255;
    layout.visible = 1;
    BindSystemButtons();
    // The counts come first because BindButtons binds exactly that many numbered buttons in each
    // group. SelectCharacter(nullptr) then opens the first character and its first volume.
    LoadCounts();
    BindButtons();
    SelectCharacter(nullptr);
}

void SpecialVoiceScene::LoadCounts()
{
    // Each count is the number of distinct ids in special_voice_menu. Without a database every
    // count stays 0 and no buttons are bound.
    int* counts[3] = {&characterCount, &volCount, &voiceCount};
    const char* columns[3] = {"character_id", "vol_id", "voice_id"};
    SQLite::Connection* db = OpenGameDatabase();
    for (int i = 0; i < 3; ++i) {
        *counts[i] = 0;
        if (db == nullptr) continue;
        auto statement =
            db->Prepare(std::string("select count(distinct(") + columns[i] + ")) from special_voice_menu");
        if (statement != nullptr && statement->StepRow()) *counts[i] = statement->ColumnInt(0);
    }
}

void SpecialVoiceScene::BindButtons()
{
    struct Group {
        const char* format;
        int count;
        void (SpecialVoiceScene::*handler)(Controls::Control*);
    };
    const Group groups[3] = {{CharacterFormat, characterCount, &SpecialVoiceScene::SelectCharacter},
                             {VolFormat, volCount, &SpecialVoiceScene::SelectVol},
                             {TitleButtonFormat, voiceCount, &SpecialVoiceScene::PlayLine}};
    for (const Group& group : groups) {
        for (int n = 1; n <= group.count; ++n) {
            if (Controls::Button* button = FindButton(layout, NumberedName(group.format, n))) {
                button->clickEffect = Controls::EnlargeEffect;
                Controls::Bind(*button, Controls::EventClick, this, group.handler);
            }
        }
    }
}

int SpecialVoiceScene::ButtonNumber(Controls::Control* button, const char* format) const
{
    int number = 0;
    // An absent sender, or a name that does not match the format, gives 1; this is how a null
    // button selects the first item.
    if (button == nullptr || !ReadNumberedName(button->name, format, number)) return 1;
    return number;
}

void SpecialVoiceScene::DeselectTitles()
{
    for (int n = 1; n <= voiceCount; ++n) SetButtonSelected(FindButton(layout, NumberedName(TitleButtonFormat, n)), false);
}

void SpecialVoiceScene::SelectCharacter(Controls::Control* button)
{
    if (Audio::SoundManager* sound = Sound()) sound->RemoveType(VoiceType);
    DeselectTitles();
    // The index is 0-based, so button sp_voice_chara03 gives 2.
    characterIndex = ButtonNumber(button, CharacterFormat) - 1;
    for (int n = 1; n <= characterCount; ++n)
        SetButtonSelected(FindButton(layout, NumberedName(CharacterFormat, n)), n - 1 == characterIndex);
    if (Objects::BoardObject* nameBoard = FindBoard(layout, "sp_voice_charname")) {
        if (nameBoard->board != nullptr)
            nameBoard->board->SetSourcePosition(static_cast<float>(NameCellX),
                                                static_cast<float>(NameCellHeight * characterIndex));
    }
    LoadVols();
    // The first volume's standing picture is shown when the character changes.
    if (!vols.empty()) ShowStanding(StandingLayer, vols.front().standing);
    SelectVol(nullptr);
}

void SpecialVoiceScene::LoadVols()
{
    vols.clear();
    SQLite::Connection* db = OpenGameDatabase();
    if (db == nullptr) return;
    auto statement = db->Prepare("select * from special_voice_vol where character_id = ? order by vol_id");
    if (statement == nullptr) return;
    // The query is bound with the 0-based characterIndex and ordered by vol_id, so vols[i] matches
    // volume button i + 1. Columns 2 to 4 fill each volume.
    statement->BindInt(1, characterIndex);
    while (statement->StepRow())
        vols.push_back({statement->ColumnText(2), statement->ColumnText(3), statement->ColumnText(4)});
}

void SpecialVoiceScene::SelectVol(Controls::Control* button)
{
    if (Audio::SoundManager* sound = Sound()) sound->RemoveType(VoiceType);
    DeselectTitles();
    volIndex = ButtonNumber(button, VolFormat) - 1;
    for (int n = 1; n <= volCount; ++n)
        SetButtonSelected(FindButton(layout, NumberedName(VolFormat, n)), n - 1 == volIndex);
    LoadLines();
    // The background changes only when the index lies inside vols.
    if (volIndex >= 0 && static_cast<std::size_t>(volIndex) < vols.size()) SetBackground(vols[volIndex]);
    // Title slots past the number of lines are hidden. For the others, the cell and the click
    // effect depend on whether every flag of the line is set.
    for (int k = 1; k <= voiceCount; ++k) {
        Objects::BoardObject* title = FindBoard(layout, NumberedName(TitleBoardFormat, k));
        Controls::Button* base = FindButton(layout, NumberedName(TitleButtonFormat, k));
        if (title == nullptr || base == nullptr) continue;
        if (static_cast<std::size_t>(k - 1) < lines.size()) {
            const VoiceLine& line = lines[k - 1];
            title->visible = 1;
            base->visible = 1;
            const bool unlocked = AllFlagsSet(line.flags);
            // A locked line answers with a plain click, which only stops the voice.
            base->clickEffect = unlocked ? Controls::EnlargeEffect : "";
            if (title->board != nullptr) {
                title->board->SetSourcePosition(static_cast<float>(unlocked ? line.x : LockedTitleX),
                                                static_cast<float>(unlocked ? line.y : LockedTitleY));
            }
        } else {
            title->visible = 0;
            base->visible = 0;
        }
    }
}

void SpecialVoiceScene::LoadLines()
{
    lines.clear();
    SQLite::Connection* db = OpenGameDatabase();
    if (db == nullptr) return;
    auto statement = db->Prepare("select * from special_voice_menu where character_id = ? and vol_id = ?");
    if (statement == nullptr) return;
    statement->BindInt(1, characterIndex);
    statement->BindInt(2, volIndex);
    while (statement->StepRow()) {
        VoiceLine line;
        // Columns 3 and 4 give the title cell, 5 the voice name and 6 the unlocking flags
        // separated by ";".
        line.x = statement->ColumnInt(3);
        line.y = statement->ColumnInt(4);
        line.voice = statement->ColumnText(5);
        Utility::Split(line.flags, statement->ColumnText(6), ";");
        lines.push_back(std::move(line));
    }
}

// A line unlocks only when every flag's system variable is above 0; an empty flag list counts as
// unlocked.
bool SpecialVoiceScene::AllFlagsSet(const std::vector<std::string>& flags)
{
    for (const std::string& flag : flags) {
        if (SystemVariableValue(flag) <= 0) return false;
    }
    return true;
}

void SpecialVoiceScene::SetBackground(const VoiceVol& vol)
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    auto* files = IO::FileManager::GetInstance();
    if (boards == nullptr || files == nullptr) return;
    // The picture is read from the Background folder under the texture path, as <name>.png.
    Drawing::TextureBoard* made = boards->CreateBoardFromImage(files->GetPath(IO::FileManager::Texture) +
                                                               "Background\\" + vol.background + ".png");
    // A picture that cannot be read keeps the previous background.
    if (made == nullptr) return;
    Objects::ReleaseBoard(background);
    background = made;
}

std::vector<VoiceEvent> SpecialVoiceScene::LoadEvents(const std::string& voice) const
{
    std::vector<VoiceEvent> loaded;
    SQLite::Connection* db = OpenGameDatabase();
    if (db == nullptr) return loaded;
    auto statement = db->Prepare("select * from special_voice_character where voice_name = ?");
    if (statement == nullptr) return loaded;
    statement->BindText(1, voice);
    while (statement->StepRow()) {
        VoiceEvent event;
        event.kind = statement->ColumnInt(1);
        // The time is read as a 64-bit value and narrowed to the unsigned 32-bit range that OnGain
        // compares against.
        event.time = static_cast<std::uint32_t>(statement->ColumnInt64(2));
        event.layer = statement->ColumnText(3);
        event.object = statement->ColumnText(4);
        event.face = statement->ColumnInt(5);
        loaded.push_back(std::move(event));
    }
    return loaded;
}

void SpecialVoiceScene::PlayLine(Controls::Control* button)
{
    Audio::SoundManager* sound = Sound();
    // The voice is stopped before any check, so even a click on a locked or missing line silences
    // the previous one.
    if (sound != nullptr) sound->RemoveType(VoiceType);
    const int index = ButtonNumber(button, TitleButtonFormat) - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return;
    const VoiceLine line = lines[index];
    if (!AllFlagsSet(line.flags)) return;
    lineIndex = index;
    for (int n = 1; n <= voiceCount; ++n)
        SetButtonSelected(FindButton(layout, NumberedName(TitleButtonFormat, n)), n - 1 == index);

    // The new line's timeline replaces whatever the last voice left; its events at time 0 take
    // effect before the voice starts.
    std::vector<VoiceEvent> atStart;
    {
        // The timeline is swapped under the lock because OnGain may be moving events at the same
        // time.
        const std::lock_guard<std::mutex> guard(lock_);
        events_ = LoadEvents(line.voice);
        due_.clear();
        for (auto it = events_.begin(); it != events_.end();) {
            if (it->time == 0) {
                atStart.push_back(std::move(*it));
                it = events_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // While no picture stands, no event applies; they wait for the next line.
    if (standing != nullptr) {
        for (const VoiceEvent& event : atStart) Apply(event);
    } else {
        const std::lock_guard<std::mutex> guard(lock_);
        events_.insert(events_.begin(), atStart.begin(), atStart.end());
    }
    if (sound == nullptr) return;
    sound->RemoveType(VoiceType);
    if (!sound->Load(line.voice, VoiceType)) return;
    // The standing picture listens to the voice so its mouth moves with it, and the scene listens
    // so the timeline advances.
    if (standing != nullptr) sound->AddGainListener(line.voice, *standing);
    sound->AddGainListener(line.voice, *this);
    listening_ = true;
    sound->Play(line.voice, 0);
    currentVoice = line.voice;
}

void SpecialVoiceScene::OnGain(int, int position)
{
    // The end report (-1) makes every remaining event due.
    const auto at = static_cast<std::uint32_t>(position);
    const std::lock_guard<std::mutex> guard(lock_);
    for (auto it = events_.begin(); it != events_.end();) {
        if (it->time <= at) {
            due_.push_back(std::move(*it));
            it = events_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpecialVoiceScene::ApplyDueEvents()
{
    std::vector<VoiceEvent> due;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // Without a picture no event applies; they wait where they are.
        if (standing == nullptr) return;
        // due_ is swapped out under the lock and applied after the lock is released, so OnGain is
        // not held up while pictures load.
        due.swap(due_);
    }
    for (const VoiceEvent& event : due) Apply(event);
}

void SpecialVoiceScene::Apply(const VoiceEvent& event)
{
    if (event.kind == VoiceEvent::ShowPicture) {
        ShowStanding(event.layer, event.object);
    } else if (event.kind == VoiceEvent::ChangeFace) {
        // Faces in the table count from 1, so face 3 sets face index 2. Kinds other than these two
        // are ignored.
        if (standing != nullptr) standing->SetFace(event.face - 1);
    }
}

void SpecialVoiceScene::ShowStanding(const std::string& layer, const std::string& object)
{
    // The old picture is always released first, so a load that fails leaves no picture and later
    // events wait.
    ReleaseStanding();
    auto* files = IO::FileManager::GetInstance();
    if (files == nullptr) return;
    Objects::ObjectLoader loader;
    std::unique_ptr<Objects::Object> loaded(
        loader.Load(files->GetPath(IO::FileManager::Object) + "Character\\" + object + ".qvobj"));
    auto* character = dynamic_cast<Objects::Character*>(loaded.get());
    // Anything the loader returns that is not a Character is finalized here and then freed by the
    // unique_ptr.
    if (character == nullptr) {
        if (loaded != nullptr) loaded->Finalize();
        Debug::DebugManager::Log("voice room: no standing picture in " + object + ".\n");
        return;
    }
    // Ownership passes from loaded to standing; releasing loaded first keeps its unique_ptr from
    // deleting the picture.
    loaded.release();
    standing.reset(character);
    const int layerIndex = Objects::ObjectManager::GetLayerIndex(layer);
    // Layer indexes 0 to 21 place the picture at that layer's anchor; an unknown layer puts it at
    // (0, 0).
    if (layerIndex >= 0 && layerIndex < 22) {
        const Objects::LayerPoint anchor = Objects::ObjectManager::GetLayerPosition(layerIndex);
        standing->x = static_cast<float>(anchor.x);
        standing->y = static_cast<float>(anchor.y);
    } else {
        standing->x = 0.0f;
        standing->y = 0.0f;
    }
    standing->alpha = 255;
    standing->visible = 1;
    // A picture shown in the middle of a voice moves its mouth with it.
    if (Audio::SoundManager* sound = Sound(); sound != nullptr && !currentVoice.empty()) {
        sound->AddGainListener(currentVoice, *standing);
        sound->AddGainListener(currentVoice, *this);
    }
}

void SpecialVoiceScene::ReleaseStanding()
{
    if (standing == nullptr) return;
    // Unbound first: after this the timer thread no longer reaches the picture.
    if (Audio::SoundManager* sound = Sound()) sound->RemoveGainListener(*standing);
    standing->Finalize();
    standing.reset();
}

std::vector<VoiceEvent> SpecialVoiceScene::PendingEvents()
{
    // Returns a copy taken under the lock, so OnGain cannot change it under the caller.
    const std::lock_guard<std::mutex> guard(lock_);
    return events_;
}

std::vector<VoiceEvent> SpecialVoiceScene::DueEvents()
{
    const std::lock_guard<std::mutex> guard(lock_);
    return due_;
}

void SpecialVoiceScene::Update()
{
    layout.Update();
    // Due events are applied before the picture's own update in the same call.
    ApplyDueEvents();
    if (standing != nullptr) standing->Update();
    Input::InputManager* input = Input::InputManager::GetInstance();
    // Without an input manager the pointer is (-1, -1).
    const Input::Point pointer = input != nullptr ? input->GetCursorPosition() : Input::Point{-1, -1};
    const VoiceVol* pointed = nullptr;
    // The first volume button under the pointer decides whose information is shown.
    for (std::size_t i = 0; i < vols.size(); ++i) {
        Controls::Button* button = FindButton(layout, NumberedName(VolFormat, static_cast<int>(i) + 1));
        if (button != nullptr && button->HitTest(pointer)) {
            pointed = &vols[i];
            break;
        }
    }
    if (pointed == nullptr) {
        information.Clear();
    } else if (pointed->information != information.text) {
        information.Clear();
        if (const Objects::Object* place = layout.FindChild("textbox")) {
            information.x = place->x;
            information.y = place->y;
        }
        information.visible = 1;
        const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
        static const Setting::SettingFont noFont;
        SetTextInFont(information, pointed->information, settings != nullptr ? settings->special.voiceInformationFont
                                                                             : noFont);
    }
}

void SpecialVoiceScene::Render()
{
    // The background and the standing picture draw before the camera is applied, underneath the
    // layout and the information text.
    if (background != nullptr) background->Draw(nullptr);
    if (standing != nullptr) standing->Draw();
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    information.Draw();
}

void SpecialVoiceScene::Back(Controls::Control* sender)
{
    // The voice is removed before returning, so it does not carry over into the calling scene.
    if (Audio::SoundManager* sound = Sound()) sound->RemoveType(VoiceType);
    if (SceneManager* manager = SceneManager::GetInstance()) manager->ReturnToCaller(this);
    (void)sender;
}

void SpecialVoiceScene::Finalize()
{
    // The scene stops listening first; the events are then cleared under the lock that OnGain also
    // takes.
    if (Audio::SoundManager* sound = Sound()) sound->RemoveGainListener(*this);
    Scene::Finalize();
    lines.clear();
    vols.clear();
    {
        const std::lock_guard<std::mutex> guard(lock_);
        events_.clear();
        due_.clear();
    }
    Objects::ReleaseBoard(background);
    // ReleaseStanding returns at once when no picture stands, so the destructor's later call does
    // nothing more.
    ReleaseStanding();
}

ZANDREL_REGISTER_SCENE(SpecialVoiceScene);

}  // namespace Scenes
