#pragma once

// The voice room: the player picks a character and a volume of its lines; the screen shows the
// volume's background, a standing picture and the line titles. An unlocked title plays its voice
// with the standing picture's mouth following it, and the voice's timeline changes the picture
// or its face at given moments. Pointing at a volume button shows the volume's information.
//
// Threads: the sound manager reports the voice's position on its timer thread (OnGain). That
// report only moves the events that have come due into a list, under the screen's lock; the
// window thread takes them from there in Update and applies them, so pictures and textures are
// only ever made and deleted on the window thread. The sound manager's lock is never taken while
// the screen's lock is held.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "objects/Text.h"
#include "scenes/Scene.h"

namespace Drawing {
class TextureBoard;
}

namespace Objects {
class Character;
}

namespace Scenes {

struct VoiceVol {
    std::string background;
    std::string standing;
    std::string information;
};

struct VoiceLine {
    int x = 0;
    int y = 0;
    std::string voice;
    std::vector<std::string> flags;
};

struct VoiceEvent {
    enum Kind { ShowPicture = 0, ChangeFace = 1 };
    int kind = 0;
    std::uint32_t time = 0;
    std::string layer;
    std::string object;
    int face = 0;
};

class SpecialVoiceScene : public Scene, public Audio::SoundManager::IGainListener {
public:
    static constexpr const char* StandingLayer = "立ち絵中";

    ~SpecialVoiceScene() override;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void Back(Controls::Control* sender) override;

    // Timer thread: records the events due at `position` (all of them at the end, -1).
    void OnGain(int level, int position) override;

    void LoadCounts();
    void BindButtons();
    void SelectCharacter(Controls::Control* button);
    void SelectVol(Controls::Control* button);
    void PlayLine(Controls::Control* button);
    void LoadVols();
    void LoadLines();
    // The events of a voice, in the database's order.
    std::vector<VoiceEvent> LoadEvents(const std::string& voice) const;
    void SetBackground(const VoiceVol& vol);
    void ShowStanding(const std::string& layer, const std::string& object);
    void ReleaseStanding();
    // Applies, on the window thread, the events the reports found due.
    void ApplyDueEvents();
    static bool AllFlagsSet(const std::vector<std::string>& flags);

    // Events of the current voice not yet due, and those due but not yet applied.
    std::vector<VoiceEvent> PendingEvents();
    std::vector<VoiceEvent> DueEvents();

    int characterIndex = 0;
    int volIndex = 0;
    int lineIndex = 0;
    int characterCount = 0;
    int volCount = 0;
    int voiceCount = 0;
    std::vector<VoiceLine> lines;
    std::vector<VoiceVol> vols;
    Drawing::TextureBoard* background = nullptr;
    // Window thread only: the picture is made, drawn and deleted there.
    std::unique_ptr<Objects::Character> standing;
    Objects::Text information;
    std::string currentVoice;

private:
    void Apply(const VoiceEvent& event);
    int ButtonNumber(Controls::Control* button, const char* format) const;
    void DeselectTitles();

    // Guards `events_` and `due_`, which the timer thread's reports touch.
    std::mutex lock_;
    std::vector<VoiceEvent> events_;
    std::vector<VoiceEvent> due_;
    bool listening_ = false;
};

}  // namespace Scenes
