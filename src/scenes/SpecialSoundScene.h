#pragma once

// The sound room: the game's music as a list of tracks, each a button with a click area of its
// own four-cornered shape; play, stop and pause show the player's state as a radio group and a
// now-playing frame shows the chosen track's title. A track still playing when the player
// leaves keeps playing; otherwise the title music returns.

#include <array>
#include <string>
#include <vector>

#include "input/Listeners.h"
#include "scenes/Scene.h"

namespace Scenes {

struct SoundTrack {
    std::string music;
    int pictureX = 0;
    int pictureY = 0;
    std::array<Input::Point, 4> corners;
};

class SpecialSoundScene : public Scene {
public:
    enum PlayState { NothingChosen = 0, Playing = 1, Stopped = 2, Paused = 3 };

    void Initialize() override;
    void Finalize() override;
    void Render() override;

    void OnTrackClicked(Controls::Control* sender);
    void OnPlayClicked(Controls::Control* sender);
    void OnStopClicked(Controls::Control* sender);
    void OnPauseClicked(Controls::Control* sender);

    void SetState(int state);
    void PlayCurrentTrack();

    int playState = NothingChosen;
    std::vector<SoundTrack> tracks;
    int currentTrack = 0;

private:
    void LoadTracks();
};

}  // namespace Scenes
