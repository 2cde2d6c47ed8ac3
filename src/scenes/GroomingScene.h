#pragma once

// The grooming mini-game of the extras: the player picks one of up to ten character sets, whose
// standing pictures appear over the set's background, and clicks regions of them. A good region
// raises the gauge, a bad one lowers it; each click shows a touch picture at the pointer, a new
// pose and a voice the mouths follow. A full gauge clears the game (sound, clear picture, voice;
// a click restarts), an empty one loses it (a game-over pose and voice, then a new game). Left
// alone for 20 s the characters take a waiting pose and speak.
//
// The sets, their pictures pose by pose and their regions are rows of the game database
// (groominginfo, groomingcharacter, groomingclick), loaded by GroomingData.cpp.
//
// Threads: the sound manager reports the voice on its timer thread (OnGain). That report writes
// only `stateTime` and then `voice` (playing becomes ended in one step), two atomic words the
// window thread reads in its frame; nothing else of the screen is touched from there.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundManager.h"
#include "objects/LayoutObject.h"
#include "scenes/Scene.h"

namespace Controls {
class Button;
}

namespace Objects {
class BoardObject;
class Character;
}  // namespace Objects

namespace Scenes {

// One character set (a row of groominginfo).
struct GroomingInfo {
    std::string name;
    std::string flag;
    std::string waitvoice[2];
    std::string cleargraphic;
    std::string clearvoice;
    std::string gameovervoice;
    std::string button;
    std::string faceicon;
    std::string background;
};

// One standing picture of a pose (a row of groomingcharacter).
struct GroomingCharacterRow {
    std::string status;
    std::string objectfile;
    std::string position;
    std::string face;
    std::string cheek;
    std::string loweranimation;
    std::string upperanimation;
};

// One clickable region (a row of groomingclick); left and top inside, right and bottom outside.
struct GroomingClick {
    std::string name;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int good = 0;
    int point = 0;
    std::string voice;
    std::string status;

    bool Contains(const Input::Point& at) const { return left <= at.x && at.x < right && top <= at.y && at.y < bottom; }
};

// A character placed for the current pose, with the timers of its two replaying animations.
struct GroomingPlacedCharacter {
    Objects::Character* character = nullptr;  // owned by the screen's object manager
    const GroomingCharacterRow* row = nullptr;
    std::uint32_t lowerTime = 0;
    std::uint32_t upperTime = 0;
    std::uint32_t lowerWait = 0;
    std::uint32_t upperWait = 0;
};

// The gauge: nine levels on a bar, with the set's face mark gliding to the current level.
class GroomingGauge {
public:
    static constexpr int Levels = 9;
    static constexpr int StartLevel = 4;
    static constexpr int TopLevel = Levels - 1;
    static constexpr int Spacing = 40;
    static constexpr int Margin = 44;
    static constexpr int GlideStep = 2;

    virtual ~GroomingGauge();

    // The nine centres from the bar board "sp_grooming_bar"; without one, evenly spaced
    // defaults (and one log line), so a level always has a position.
    void BuildPositions();
    // A new game: level 4, the face mark of `faceIcon` (null when the gauge has no such board)
    // standing at level 4.
    void StartGame(const std::string& faceIcon);
    // The centre of a level, the level clamped to 0..8.
    int Position(int atLevel) const;
    // One frame of the face mark's glide towards `targetY`.
    void Glide();
    void Draw();

    int level = StartLevel;
    Objects::LayoutObject layout;
    int faceY = 0;
    int targetY = 0;
    std::vector<int> positions;
    Objects::BoardObject* face = nullptr;
};

class SpecialGroomingScene : public Scene, public Audio::SoundManager::IGainListener {
public:
    // States and poses.
    static constexpr const char* DefaultState = "デフォルト";
    static constexpr const char* WaitPoses[2] = {"待機１", "待機２"};
    static constexpr const char* ClearState = "ゲームクリア";
    static constexpr const char* GameOverState = "ゲームオーバー";
    static constexpr const char* ButtonFormat = "sp_grooming_chara%02d";
    static constexpr int ButtonCount = 10;
    static constexpr std::uint32_t IdleMilliseconds = 20000;
    static constexpr std::uint32_t EndDelayMilliseconds = 1000;

    ~SpecialGroomingScene() override;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void Back(Controls::Control* sender) override;

    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnRightButtonDown(Input::Point& point) override;
    void OnRightButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    // Timer thread: notes the end of the screen's voice (position -1).
    void OnGain(int level, int position) override;

    // The game.
    void SelectFirstEnabledCharacter();
    void SelectCharacter(Controls::Control* button);
    void StopVoices();
    void ClearStage();
    void PlayVoice(const std::string& name);
    void AttachVoiceToLayer(const std::string& name, int layer);
    void AttachVoiceToCharacterLayers(const std::string& name);
    void PlayWaitVoice(int k);
    void EnterClear();
    void EnterGameOver();
    void Restart();
    GroomingClick* FindClick(const Input::Point& point);
    void OnClick(const GroomingClick& region, const Input::Point& point);
    void ShowClickEffect(const std::string& kind, const Input::Point& point);

    // Data and staging.
    void BindCharacterButtons();
    void LoadInfos();
    void LoadCharacterSet(const std::string& buttonName);
    void LoadClicks(std::vector<std::string> names);
    void ShowCharacters(const std::string& pose, int fadeMode);
    void UpdateMotions(GroomingPlacedCharacter& placed);
    void SetBackground(const std::string& name);

    // The member names of a set: separated by commas and blanks, runs counting as one.
    static std::vector<std::string> SplitMemberNames(std::string_view names);
    // All names joined without separator.
    static std::string CombinedName(const std::vector<std::string>& names);
    // `head` followed by n placeholders "?, ?" and ") ".
    static std::string InListStatement(std::string_view head, std::size_t count);
    // The first set of a button, or null.
    const GroomingInfo* FindInfo(std::string_view button) const;

    std::string State() const { return state; }

    GroomingGauge gauge;
    std::vector<std::unique_ptr<GroomingInfo>> infos;
    std::vector<std::unique_ptr<GroomingCharacterRow>> characterRows;
    std::vector<std::unique_ptr<GroomingPlacedCharacter>> placedCharacters;
    std::vector<std::unique_ptr<GroomingClick>> activeClicks;
    std::vector<std::unique_ptr<GroomingClick>> usedClicks;
    std::string state;
    // Shared with the sound manager's timer thread (OnGain); every other member is the window
    // thread's alone.
    std::atomic<std::uint32_t> stateTime{0};
    const GroomingInfo* currentInfo = nullptr;
    // The screen's voice: none, playing, or ended and not yet reacted to. One word, so a frame
    // never sees the end without also seeing that the voice no longer plays.
    enum VoiceState : std::int32_t { VoiceIdle = 0, VoicePlaying = 1, VoiceEnded = 2 };
    std::atomic<std::int32_t> voice{VoiceIdle};
    std::int32_t clearVoicePlayed = 0;

private:
    void IdleCheck();
    void ReactionStep();
    void ClearedStep();
    void GameOverStep();
    // Whether a click on a region may act now (no reaction voice playing).
    bool RegionsOpen() const;
    // The characters of every standing-picture layer, in layer order.
    std::vector<Objects::Character*> StandingCharacters() const;
};

}  // namespace Scenes
