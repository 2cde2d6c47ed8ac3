#pragma once

// The opening: the maker's logo movie, the fiction notice that fades in and out, and the movie
// screen (the opening movie before the title, and any movie a script shows over the story).
// Each step can be skipped with a left click or the Enter key and is replaced by the next one.

#include <cstdint>
#include <string>

#include "drawing/MovieRenderer.h"
#include "log/Log.h"
#include "objects/MovieBoard.h"
#include "scenes/Scene.h"

namespace Drawing {
class TextureBoard;
}

namespace Scenes {

// The key that skips a step: Enter of the main keyboard (not the keypad's), on release.
inline constexpr int SkipKey = 28;

class LogoScene : public Scene {
public:
    static constexpr const char* MovieName = "Vornak_logo";

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnKeyUp(int keyCode) override;

    Objects::MovieBoard movie;

private:
    void MoveOn();
};

class FictionScene : public Scene {
public:
    static constexpr const char* PictureFile = "UI\\fiction.png";
    static constexpr int Step = 10;
    static constexpr std::uint32_t HoldMilliseconds = 2000;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnKeyUp(int keyCode) override;

    // The notice's alpha (also kept when its picture could not be loaded).
    int Alpha() const { return alpha_; }

    // 0 fading in, 1 holding, 2 fading out.
    int phase = 0;
    std::uint32_t holdStart = 0;
    Drawing::TextureBoard* picture = nullptr;

private:
    void SkipToFadeOut();
    // The notice's alpha, kept also when the picture could not be loaded.
    int alpha_ = 0;
};

class MovieScene : public Scene {
public:
    static constexpr const char* OpeningMovie = "HXR_OP";
    static constexpr int Volume = -1200;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnKeyUp(int keyCode) override;

    // Set by whoever makes the scene, before its Initialize: the movie file without folder and
    // extension, and the screen that follows it (empty: back to the caller).
    std::string movieName;
    std::string nextScene;
    // The script line that asked for the movie, named by what opening it logs.
    Logging::Place origin;

    MovieLock lock;
    Drawing::MovieRenderer renderer;
    Drawing::TextureBoard* frame = nullptr;

private:
    void Finish();
};

// Whether `scene` is the one the player sees: a step moves on only once, even when a click and
// the end of the movie come in the same frame.
bool IsCurrent(const Scene* scene);

}  // namespace Scenes
