#pragma once

// The whole engine for the targets that play content as a player would: started once per
// process on the recording device (no GPU), with the sound on a manual device and timer, the
// clock and the input in the target's hand, over a private copy of the sample game whose
// Scenario folder the target writes into (the sample's other files are linked, never written).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Objects {
class MovieBoard;
}
namespace Scenario {
class IScenarioScene;
class ScenarioConductor;
}

namespace Fuzz {

// Before the engine's first use: the private game's pictures and screen at a fifth of their size.
// The libFuzzer programs ask for it, for speed; the replay tests play the game as it ships.
void PlaySmallGame();

class Engine {
public:
    // Starts the engine on first use; false when it could not start.
    static Engine* Use();

    // One frame step each, the clock moving one frame each; every `enterEvery` frames (0: never)
    // the Enter key goes down for a frame. Ends early once `stop` (asked before each frame) says so.
    void AdvanceFrames(int frames, int enterEvery = 0, const std::function<bool()>& stop = {});
    // A left click (a press and a release) at a point of the window, told in the next frame.
    void Click(int x, int y);
    // A new story of `script` (a file in the Scenario folder, without ".qv") from the current
    // screen, as the title's start does.
    bool StartStory(const std::string& script);
    // The current screen as the story screen; null when another screen is current.
    Scenario::IScenarioScene* Story() const;
    // The named screen as the current one, every other screen gone.
    bool ShowScene(const std::string& sceneName);

    // The private game's folders.
    std::filesystem::path GameFolder() const;
    std::filesystem::path ScenarioFolder() const { return GameFolder() / "Resource" / "Scenario"; }
    // The per-user save database (made by the start-up from the shipped one).
    std::filesystem::path SaveDatabase() const;
};

// The movies on the layers of every live screen (a script places each one playing), and the
// conductors of every live story.
std::vector<Objects::MovieBoard*> Movies();
std::vector<Scenario::ScenarioConductor*> Stories();

}  // namespace Fuzz
