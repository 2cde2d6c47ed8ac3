#pragma once

// The title: starts a new game through the name entry, opens loading, configuration and the
// extras, and asks before quitting. Every title that is made starts the next play clean; each
// button is answered by a character's spoken line and the title greets the player whenever it
// becomes current. Left alone for two minutes it replays the opening movie.
// TestScene: a start screen that skips the title and runs the first script at once.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "scenes/Scene.h"

namespace Scenes {

// One spoken line per character, in the order of the character codes.
using VoiceTable = std::array<const char*, 11>;

struct TitleButton {
    std::string target;
    const VoiceTable* voices = nullptr;
};

class TitleScene : public Scene {
public:
    static constexpr std::uint32_t IdleMilliseconds = 120000;
    static constexpr std::uint32_t MusicFadeMilliseconds = 2000;

    // The idle time starts when the title is made, so that a title that is the start screen
    // (which is never resumed) does not replay the opening at once.
    TitleScene();

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void Resume() override;

    // Event 1 of the title buttons.
    void OnButtonClicked(Controls::Control* sender);

    static const VoiceTable GreetingVoices;
    static const VoiceTable StartVoices;
    static const VoiceTable LoadVoices;
    static const VoiceTable ConfigVoices;
    static const VoiceTable ExtrasVoices;

    std::map<std::string, TitleButton> titleButtons;
    std::uint32_t idleSince = 0;
};

class TestScene : public Scene {
public:
    void Initialize() override { SetupCamera(); }
    void Update() override;
    void Render() override;
};

// Plays one line of the table, chosen at random, as the only voice.
void PlayRandomVoice(const VoiceTable& voices);

// Starts a new play: play variables, play data (with the heroine's given name) and backlog back
// to their start (what earlier screens left goes), then a new story screen replaces `from`, is initialized at once and runs the start
// script. The title left below is discarded. False (and nothing changed but the reset) when the
// program has no story screen.
bool StartNewStory(Scene* from, const std::string& givenName);

}  // namespace Scenes
