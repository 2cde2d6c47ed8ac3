#pragma once

// Screen transitions. A start effect freezes the screen into a picture on the topmost layer and
// covers it step by step while the script waits; the script changes the stage underneath; an end
// effect uncovers the new stage. Each style has a main effect holding the boards, a start effect
// that creates it and an end effect that finds it by name. "場面転換" only freezes the picture.

#include <string_view>

#include "effects/Effect.h"

namespace Drawing {
class TextureBoard;
}
namespace Objects {
class BoardObject;
}

namespace Effects {

class ExchangeEffect : public Effect {
public:
    enum Mode { StartPhase = 0, Idle = 1, EndPhase = 2 };
    static constexpr std::string_view ScriptName = "場面転換";
    static constexpr int Layer = 21;

    ExchangeEffect() = default;
    ~ExchangeEffect() override;

    // Freezes the screen (the plain exchange keeps the picture to itself, off the layers).
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override { return false; }
    int GetLayer() override { return Layer; }

    int mode = StartPhase;
    int finished = 0;
    Drawing::TextureBoard* captureBoard = nullptr;  // owned by the capture object
    Objects::BoardObject* captureObject = nullptr;
    // The start and end effects working on this main effect.
    EffectRef<ExchangeEffect> startEffect;
    EffectRef<ExchangeEffect> endEffect;

protected:
    // The screen as last drawn, in a board shown by the "BackBufferBoard" object.
    void Capture();
    // A board object at (0, 0), alpha 255, showing the board (which it then owns).
    static Objects::BoardObject* MakeBoardObject(const char* name, Drawing::TextureBoard* board);
    void PlaceOnLayer(Objects::Object* object);
    void TakeOffLayer(Objects::Object* object);
    void DeleteBoardObject(Objects::BoardObject*& object);
    // Ends the script's wait, but only when it waits for this style's own start or end effect.
    void ClearOwnTransition();
};

// Every effect of a transition style: its boards sit on the layer and draw themselves, and it may
// go once its finished flag is set. A main effect takes the start effect's argument only when it
// says so.
class StyleExchangeEffect : public ExchangeEffect {
public:
    static constexpr bool TakesArgument = false;
    void Draw() override {}
    bool IsFinished() override { return finished != 0; }
};

class ScreenExchangeEffect : public StyleExchangeEffect {
public:
    static constexpr std::string_view ScriptName = "場面転換エフェクト";

    ~ScreenExchangeEffect() override;
    void Initialize() override;
    void Finalize() override;
    void Update() override;

    // The phases: the mask's green becomes the picture's alpha, which then rises or falls.
    void PrepareStart();
    void PrepareEnd();

    Objects::BoardObject* screenObject = nullptr;

private:
    void ApplyMask();
};

class ColorFadeExchangeEffect : public StyleExchangeEffect {
public:
    static constexpr bool TakesArgument = true;

    ~ColorFadeExchangeEffect() override;
    void Finalize() override;

    // The argument read as a hexadecimal number, its low 24 bits as the RGB colour (unreadable:
    // black), opaque.
    static std::uint32_t ParseCoverColor(const std::string& text);

    int step = 10;
    int ending = 0;
    std::string colorText;
    Objects::BoardObject* colorObject = nullptr;

protected:
    void Build(int firstAlpha);
};

class ColorFadeInExchangeEffect : public ColorFadeExchangeEffect {
public:
    static constexpr std::string_view ScriptName = "色つきフェードインエフェクト";
    void Initialize() override { Build(255); }
    void Update() override;
};

class ColorFadeOutExchangeEffect : public ColorFadeExchangeEffect {
public:
    static constexpr std::string_view ScriptName = "色つきフェードアウトエフェクト";
    void Initialize() override { Build(0); }
    void Update() override;
};

class FadeOutExchangeEffect : public StyleExchangeEffect {
public:
    static constexpr std::string_view ScriptName = "ゆっくり暗転エフェクト";

    ~FadeOutExchangeEffect() override;
    void Initialize() override;
    void Finalize() override;
    void Update() override;

    int step = 5;
    int ending = 0;
    Objects::BoardObject* blackObject = nullptr;
};

class LeftFadeOutExchangeEffect : public StyleExchangeEffect {
public:
    static constexpr std::string_view ScriptName = "フェード左からエフェクト";

    ~LeftFadeOutExchangeEffect() override;
    void Initialize() override;
    void Finalize() override;
    void Update() override;

    int sweep = 0;
    int stopped = 0;
    Objects::BoardObject* darkObject = nullptr;
};

// The start effect of a style: creates the main effect and places it; finished with it.
// Without a main effect it counts as finished at once, so no script waits for nothing.
template <class Main>
class TransitionStartEffect : public StyleExchangeEffect {
public:
    TransitionStartEffect() { mode = EndPhase; }
    ~TransitionStartEffect() override { main_.Reset(); }
    void Initialize() override;
    void Finalize() override { main_.Reset(); }
    void Update() override;
    Main* MainEffect() const { return main_.Get(); }

protected:
    virtual void Started(Main& main) {}
    EffectRef<Main> main_;
};

// The end effect of a style: finds the latest main effect of its style on the topmost layer and
// starts its second phase; finished with it. Its removal gives the story window its input back.
template <class Main>
class TransitionEndEffect : public StyleExchangeEffect {
public:
    TransitionEndEffect() { mode = EndPhase; }
    ~TransitionEndEffect() override { main_.Reset(); }
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    Main* MainEffect() const { return main_.Get(); }

protected:
    // Starts the end phase; false when the main effect is in no state to end.
    virtual bool StartEnd(Main& main) = 0;
    EffectRef<Main> main_;
};

class ScreenExchangeStartEffect : public TransitionStartEffect<ScreenExchangeEffect> {
public:
    ScreenExchangeStartEffect() { mode = StartPhase; }

protected:
    void Started(ScreenExchangeEffect& main) override { main.PrepareStart(); }
};
class ScreenExchangeEndEffect : public TransitionEndEffect<ScreenExchangeEffect> {
protected:
    bool StartEnd(ScreenExchangeEffect& main) override;
};

class ColorFadeInExchangeStartEffect : public TransitionStartEffect<ColorFadeInExchangeEffect> {};
class ColorFadeInExchangeEndEffect : public TransitionEndEffect<ColorFadeInExchangeEffect> {
public:
    void Update() override;

protected:
    bool StartEnd(ColorFadeInExchangeEffect& main) override;
};

class ColorFadeOutExchangeStartEffect : public TransitionStartEffect<ColorFadeOutExchangeEffect> {};
class ColorFadeOutExchangeEndEffect : public TransitionEndEffect<ColorFadeOutExchangeEffect> {
protected:
    bool StartEnd(ColorFadeOutExchangeEffect& main) override;
};

class FadeOutExchangeStartEffect : public TransitionStartEffect<FadeOutExchangeEffect> {};
class FadeOutExchangeEndEffect : public TransitionEndEffect<FadeOutExchangeEffect> {
protected:
    bool StartEnd(FadeOutExchangeEffect& main) override;
};

class LeftFadeOutExchangeStartEffect : public TransitionStartEffect<LeftFadeOutExchangeEffect> {};
class LeftFadeOutExchangeEndEffect : public TransitionEndEffect<LeftFadeOutExchangeEffect> {
protected:
    bool StartEnd(LeftFadeOutExchangeEffect& main) override;
};

}  // namespace Effects
