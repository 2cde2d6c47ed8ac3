/*
 * Runs the sound room. Tracks are read from the special_sound table in index order. Each track
 * gets a numbered button whose click area is that track's four corners, and the play, stop and
 * pause buttons drive one music channel of the sound manager. The handlers share playState and
 * currentTrack: a track click sets both, play resumes or reloads currentTrack, and Finalize reads
 * them to decide whether the chosen track keeps playing or the title music comes back.
 */
#include "scenes/SpecialSoundScene.h"

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/DataBaseManager.h"
#include "objects/BoardObject.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/SceneRegistry.h"
#include "scenes/TitleMusic.h"

namespace Scenes {
namespace {

// The sound manager channel that holds both the title music and the room's tracks, so loading a
// track here always removes whatever that channel held.
constexpr int MusicType = 0;
// Track buttons count from 1: track index 0 pairs with the name built from number 1, which gives
// "sp_sound_title01".
constexpr const char* TrackFormat = "sp_sound_title%02d";
// Ordered to match PlayState minus one: Playing (1) is index 0, Stopped (2) index 1 and Paused (3)
// index 2.
constexpr std::array<const char*, 3> StateButtons = {"sp_sound_play", "sp_sound_stop", "sp_sound_pause"};

// Strips leading and trailing whitespace, so " a b \n" gives "a b". An empty or all-blank text
// gives an empty string.
std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

void SpecialSoundScene::Initialize()
{
    SetupCamera();
    layout.Load("SP_Sound");
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();
    LoadTracks();
    // A track whose button is missing from the layout is skipped but keeps its index, so later
    // tracks still match their numbered buttons.
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Controls::Button* button = FindButton(layout, NumberedName(TrackFormat, static_cast<int>(i) + 1));
        if (button == nullptr) continue;
        button->clickEffect = Controls::EnlargeEffect;
        const auto& corners = tracks[i].corners;
        button->region = std::make_unique<Controls::PolygonRegion>(
            std::vector<Input::Point>(corners.begin(), corners.end()));
        Controls::Bind(*button, Controls::EventClick, this, &SpecialSoundScene::OnTrackClicked);
    }
    // Listed in the same order as StateButtons, so handler i serves button i.
    void (SpecialSoundScene::*handlers[3])(Controls::Control*) = {
        &SpecialSoundScene::OnPlayClicked, &SpecialSoundScene::OnStopClicked, &SpecialSoundScene::OnPauseClicked};
    for (std::size_t i = 0; i < StateButtons.size(); ++i) {
        if (Controls::Button* button = FindButton(layout, StateButtons[i])) {
            button->clickEffect = Controls::EnlargeEffect;
            Controls::Bind(*button, Controls::EventClick, this, handlers[i]);
        }
    }
    // The title music stops while the room is open.
    if (auto* sound = Audio::SoundManager::GetInstance()) sound->RemoveType(MusicType);
}

// Columns are read by position: column 1 is the music name, 2 and 3 are the now-playing picture's
// source cell, and 4 to 11 are the four corners as x,y pairs (corner 2 reads columns 8 and 9). A
// missing database or a failed query leaves the list empty.
void SpecialSoundScene::LoadTracks()
{
    tracks.clear();
    auto* databases = IO::DataBaseManager::GetInstance();
    if (databases == nullptr || !databases->GetGameDb().IsOpen()) return;
    auto statement = databases->GetGameDb().Prepare("select * from special_sound order by [index]");
    if (statement == nullptr) return;
    while (statement->StepRow()) {
        SoundTrack track;
        track.music = Trimmed(statement->ColumnText(1));
        track.pictureX = statement->ColumnInt(2);
        track.pictureY = statement->ColumnInt(3);
        for (int corner = 0; corner < 4; ++corner)
            track.corners[corner] = {statement->ColumnInt(4 + 2 * corner), statement->ColumnInt(5 + 2 * corner)};
        tracks.push_back(std::move(track));
    }
}

// Clears all three buttons, then selects the one for the new state, so the buttons act as a radio
// group. NothingChosen (0) or any value outside 1 to 3 leaves none selected.
void SpecialSoundScene::SetState(int state)
{
    for (const char* name : StateButtons) SetButtonSelected(FindButton(layout, name), false);
    playState = state;
    if (state >= Playing && state <= Paused) SetButtonSelected(FindButton(layout, StateButtons[state - 1]), true);
}

void SpecialSoundScene::OnTrackClicked(Controls::Control* sender)
{
    int number = 0;
    // The sender's name gives the track: "sp_sound_title03" yields number 3 and index 2. A name
    // that does not parse, or that points past the list, is ignored.
    if (sender == nullptr || !ReadNumberedName(sender->name, TrackFormat, number)) return;
    const int index = number - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return;
    const SoundTrack& track = tracks[index];
    if (Objects::BoardObject* nowPlaying = FindBoard(layout, "sp_sound_nowplay")) {
        if (nowPlaying->board != nullptr)
            nowPlaying->board->SetSourcePosition(static_cast<float>(track.pictureX), static_cast<float>(track.pictureY));
    }
    currentTrack = index;
    Audio::SoundManager* sound = Audio::SoundManager::GetInstance();
    if (sound != nullptr) {
        // The channel is emptied before the new track loads, so the previous track or the title
        // music is dropped first.
        sound->RemoveType(MusicType);
        sound->Load(track.music, MusicType);
    }
    SetState(Playing);
    // Music always loops; a new track starts from its beginning.
    if (sound != nullptr) sound->PlayType(MusicType);
}

void SpecialSoundScene::PlayCurrentTrack()
{
    if (currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= tracks.size()) return;
    Audio::SoundManager* sound = Audio::SoundManager::GetInstance();
    // A paused track resumes where it stopped; otherwise it is loaded anew and starts over. A
    // pause pressed before any track was chosen held nothing to resume.
    const bool resumable = playState == Paused && sound != nullptr && sound->IsLoaded(tracks[currentTrack].music);
    if (!resumable && sound != nullptr) {
        sound->RemoveType(MusicType);
        sound->Load(tracks[currentTrack].music, MusicType);
    }
    SetState(Playing);
    if (sound != nullptr) sound->PlayType(MusicType);
}

void SpecialSoundScene::OnPlayClicked(Controls::Control*)
{
    if (currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= tracks.size()) return;
    PlayCurrentTrack();
    SetState(Playing);
}

void SpecialSoundScene::OnStopClicked(Controls::Control*)
{
    // Stop and pause act only on the channel. The track stays chosen, so a later play can restart
    // it or resume it.
    if (auto* sound = Audio::SoundManager::GetInstance()) sound->StopType(MusicType);
    SetState(Stopped);
}

void SpecialSoundScene::OnPauseClicked(Controls::Control*)
{
    if (auto* sound = Audio::SoundManager::GetInstance()) sound->PauseType(MusicType);
    SetState(Paused);
}

void SpecialSoundScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    objectManager.Draw();
}

void SpecialSoundScene::Finalize()
{
    Audio::SoundManager* sound = Audio::SoundManager::GetInstance();
    // Only a track that really plays stays (one that could not be loaded shows the play state
    // over silence); otherwise leaving brings the title music back.
    const bool trackPlays = playState == Playing && sound != nullptr && currentTrack >= 0 &&
                            static_cast<std::size_t>(currentTrack) < tracks.size() &&
                            sound->IsBufferPlaying(tracks[currentTrack].music);
    // trackPlays is worked out before this point because tracks is cleared just below and the
    // check indexes into it.
    Scene::Finalize();
    tracks.clear();
    if (trackPlays) return;
    if (sound != nullptr) sound->RemoveType(MusicType);
    // Reached when no chosen track is playing: the channel is emptied and the title music starts
    // again.
    Utility::PlayTitleBgm();
}

ZANDREL_REGISTER_SCENE(SpecialSoundScene);

}  // namespace Scenes
