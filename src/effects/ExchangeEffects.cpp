/*
 * Screen transitions built from a frozen screen capture and a covering picture: a masked picture,
 * a flat colour, black, or a dark picture wiped in from the left. Each main effect advances per
 * Update by stepping object alphas or rewriting texel alphas in a locked texture, and ends a phase
 * by clearing the manager's currentTransition so the script stops waiting. A start effect creates
 * its main effect and mirrors its finished flag; an end effect finds the main on its layer by
 * script name, switches it to closing and, when finalized, returns the story window's input.
 */
#include "effects/ExchangeEffects.h"

#include <algorithm>
#include <cstring>

#include "audio/SoundManager.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "effects/EffectSupport.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "setting/SettingManager.h"
#include "utility/HexNumber.h"

namespace Effects {

namespace {

constexpr const char* TransitionFolder = "Effect\\画面転換\\";

// Null when the object, its board or the board's texture is missing, so TexelLock treats each of
// these cases as nothing to lock.
Platform::Graphics::Texture* DeviceTexture(Objects::BoardObject* object)
{
    if (object == nullptr || object->board == nullptr || !object->board->texture) return nullptr;
    return object->board->texture->texture.get();
}

// Level 0 of a texture locked for a texel loop over the part of the game screen it covers.
class TexelLock {
public:
    // A failed Lock leaves texture_ null and the size at 0, so the destructor never unlocks and
    // Locked() reports false.
    explicit TexelLock(Platform::Graphics::Texture* texture) : texture_(texture)
    {
        if (texture_ == nullptr || !texture_->Lock(&rect_)) {
            texture_ = nullptr;
            return;
        }
        // Loops cover only what both the texture and the game screen cover: a 2048-wide texture in
        // a 1280-wide game gives width 1280.
        width = std::min(GameWidth(), texture_->Width());
        height = std::min(GameHeight(), texture_->Height());
    }
    ~TexelLock()
    {
        if (texture_ != nullptr) texture_->Unlock();
    }
    TexelLock(const TexelLock&) = delete;
    TexelLock& operator=(const TexelLock&) = delete;

    bool Locked() const { return texture_ != nullptr && width > 0 && height > 0; }
    // Bytes B, G, R, A of texel (x, y).
    std::uint8_t* Texel(int x, int y) const { return rect_.bits + static_cast<std::ptrdiff_t>(y) * rect_.pitch + x * 4; }

    int width = 0;
    int height = 0;

private:
    Platform::Graphics::Texture* texture_;
    Platform::Graphics::LockedRect rect_;
};

}  // namespace

// ---- the plain exchange and the base of every transition ----

ExchangeEffect::~ExchangeEffect() { DeleteBoardObject(captureObject); }

void ExchangeEffect::Capture()
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    captureBoard = boards != nullptr ? boards->CreateScreenCaptureBoard(1) : nullptr;
    captureObject = MakeBoardObject("BackBufferBoard", captureBoard);
}

Objects::BoardObject* ExchangeEffect::MakeBoardObject(const char* name, Drawing::TextureBoard* board)
{
    auto* object = new Objects::BoardObject();
    object->name = name;
    object->board = board;
    object->x = 0.0f;
    object->y = 0.0f;
    object->alpha = 255;
    return object;
}

// Both helpers work on the layer of the stage the effect is bound to, and skip quietly when the
// stage or the object is missing.
void ExchangeEffect::PlaceOnLayer(Objects::Object* object)
{
    if (Objects::ObjectManager* objects = Stage(); objects != nullptr && object != nullptr) {
        objects->AddObject(object, Layer);
    }
}

void ExchangeEffect::TakeOffLayer(Objects::Object* object)
{
    if (Objects::ObjectManager* objects = Stage(); objects != nullptr && object != nullptr) {
        objects->RemoveObject(object, Layer);
    }
}

// The pointer is nulled after deletion, so the call from Finalize and the later one from the
// destructor cannot delete the object twice.
void ExchangeEffect::DeleteBoardObject(Objects::BoardObject*& object)
{
    if (object == nullptr) return;
    TakeOffLayer(object);
    object->Finalize();
    delete object;  // releases its board
    object = nullptr;
}

void ExchangeEffect::ClearOwnTransition()
{
    auto* manager = EffectManager::GetInstance();
    if (manager == nullptr || manager->currentTransition == nullptr) return;
    // Only a currentTransition that points at this main effect or at its own start or end effect
    // is cleared; another transition that has since taken over is left running.
    if (manager->currentTransition == this || manager->currentTransition == startEffect.Get() ||
        manager->currentTransition == endEffect.Get()) {
        manager->currentTransition = nullptr;
    }
}

void ExchangeEffect::Initialize() { Capture(); }

void ExchangeEffect::Finalize()
{
    DeleteBoardObject(captureObject);
    captureBoard = nullptr;
}

void ExchangeEffect::Update()
{
    if (captureObject != nullptr) captureObject->Update();
}

void ExchangeEffect::Draw()
{
    if (captureObject != nullptr) captureObject->Draw();
}

// ---- screen exchange: a picture comes and goes through a mask pattern ----

ScreenExchangeEffect::~ScreenExchangeEffect() { DeleteBoardObject(screenObject); }

void ScreenExchangeEffect::Initialize()
{
    Capture();
    screenObject = MakeBoardObject("", BoardFromImage(std::string(TransitionFolder) + "screen.png"));
    // The capture is added first and the screen picture after it, so the picture follows the
    // capture in the layer's object list.
    PlaceOnLayer(captureObject);
    PlaceOnLayer(screenObject);
}

void ScreenExchangeEffect::ApplyMask()
{
    Drawing::TextureBoard* mask = BoardFromImage(std::string(TransitionFolder) + "mask.png");
    Platform::Graphics::Texture* maskTexture = mask != nullptr && mask->texture ? mask->texture->texture.get() : nullptr;
    // Skipped when the mask has no device texture or shares the screen picture's texture, since
    // the same texture would otherwise be locked twice.
    if (maskTexture != nullptr && maskTexture != DeviceTexture(screenObject)) {
        TexelLock screen(DeviceTexture(screenObject));
        TexelLock pattern(maskTexture);
        if (screen.Locked() && pattern.Locked()) {
            const int width = std::min(screen.width, pattern.width);
            const int height = std::min(screen.height, pattern.height);
            for (int y = 0; y < height; ++y) {
                // Texels are stored B, G, R, A: the mask's green byte becomes the screen picture's
                // alpha, so each texel begins its phase at the pattern's level.
                for (int x = 0; x < width; ++x) screen.Texel(x, y)[3] = pattern.Texel(x, y)[1];
            }
        }
    }
    ReleaseBoard(mask);
}

void ScreenExchangeEffect::PrepareStart()
{
    mode = StartPhase;
    ApplyMask();
    auto* settings = Setting::SettingManager::GetInstance();
    auto* sound = Audio::SoundManager::GetInstance();
    if (settings != nullptr && sound != nullptr && !settings->system.screenExchangeSe.empty()) {
        const std::string& name = settings->system.screenExchangeSe;
        sound->Stop(name);
        sound->Load(name, 1);
        sound->Play(name, 0);
    }
}

void ScreenExchangeEffect::PrepareEnd()
{
    mode = EndPhase;
    // The mask is applied again, so every texel starts lowering from the pattern's level instead
    // of from the 255 the start phase left behind.
    ApplyMask();
}

void ScreenExchangeEffect::Update()
{
    if (finished != 0 || mode == Idle || screenObject == nullptr) return;
    bool changed = false;
    {
        // Without a picture to work on, the phase is complete at once.
        TexelLock screen(DeviceTexture(screenObject));
        if (screen.Locked()) {
            // Whole texels at a time, alpha in the top byte: the loop runs over the full screen
            // every frame of the transition.
            const bool rising = mode == StartPhase;
            std::uint32_t moved = 0;
            for (int y = 0; y < screen.height; ++y) {
                std::uint8_t* row = screen.Texel(0, y);
                for (int x = 0; x < screen.width; ++x) {
                    std::uint32_t texel;
                    std::memcpy(&texel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof texel);
                    const std::uint32_t alpha = texel >> 24;
                    // Each frame moves every alpha 10 toward its bound and stops there: rising
                    // from 0 it reads 10, 20 … 250, then 255 on the 26th frame.
                    const std::uint32_t next = rising ? std::min(alpha + 10u, 255u) : (alpha > 10u ? alpha - 10u : 0u);
                    moved |= alpha ^ next;
                    texel = (texel & 0x00FFFFFFu) | (next << 24);
                    std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &texel, sizeof texel);
                }
            }
            changed = moved != 0;
        }
    }
    // The phase ends on the first frame with no change: the end phase finishes the effect, while
    // the start phase takes the frozen capture off the layer and leaves the screen picture
    // covering.
    if (changed) return;
    if (mode == EndPhase) finished = 1;
    else TakeOffLayer(captureObject);
    ClearOwnTransition();
    mode = Idle;
}

void ScreenExchangeEffect::Finalize()
{
    ExchangeEffect::Finalize();
    DeleteBoardObject(screenObject);
}

// ---- colour fades ----

ColorFadeExchangeEffect::~ColorFadeExchangeEffect() { DeleteBoardObject(colorObject); }

// Only the low 24 bits of the scanned value are kept and alpha is forced to 255: a scanned
// 0x12345678 gives 0xFF345678.
std::uint32_t ColorFadeExchangeEffect::ParseCoverColor(const std::string& text)
{
    // Read as every colour in content is ("%x"); an unreadable text gives black.
    return 0xFF000000u | (Utility::ScanHex(text) & 0x00FFFFFFu);
}

void ColorFadeExchangeEffect::Build(int firstAlpha)
{
    Capture();
    colorText = argument;
    const std::uint32_t color = ParseCoverColor(colorText);
    Drawing::TextureBoard* board = PlainBoard(GameWidth(), GameHeight());
    SetBoardColor(board, color);
    colorObject = MakeBoardObject("", board);
    for (std::uint32_t& corner : colorObject->cornerColors) corner = color;
    colorObject->alpha = firstAlpha;
    PlaceOnLayer(captureObject);
    PlaceOnLayer(colorObject);
    mode = StartPhase;
}

void ColorFadeExchangeEffect::Finalize()
{
    ExchangeEffect::Finalize();
    DeleteBoardObject(colorObject);
}

void ColorFadeInExchangeEffect::Update()
{
    if (ending != 0 || mode == Idle || colorObject == nullptr) return;
    colorObject->alpha -= step;
    if (colorObject->alpha <= 0) {
        colorObject->alpha = 0;
        mode = Idle;
        ClearOwnTransition();
    }
}

void ColorFadeOutExchangeEffect::Update()
{
    if (colorObject == nullptr) return;
    // Until the end effect sets ending, the cover rises to 255 and the capture leaves the layer;
    // after that the cover falls back to 0, and only then is the effect finished.
    if (ending == 0) {
        colorObject->alpha += step;
        if (colorObject->alpha >= 255) {
            colorObject->alpha = 255;
            mode = Idle;
            TakeOffLayer(captureObject);
            ClearOwnTransition();
        }
        return;
    }
    if (finished != 0) return;
    colorObject->alpha -= step;
    if (colorObject->alpha <= 0) {
        colorObject->alpha = 0;
        mode = Idle;
        finished = 1;
        ClearOwnTransition();
    }
}

// ---- slow blackout ----

FadeOutExchangeEffect::~FadeOutExchangeEffect() { DeleteBoardObject(blackObject); }

void FadeOutExchangeEffect::Initialize()
{
    Capture();
    Drawing::TextureBoard* board = PlainBoard(GameWidth(), GameHeight());
    SetBoardColor(board, 0xFF000000u);
    blackObject = MakeBoardObject("FadeOutBlackBoard", board);
    for (std::uint32_t& corner : blackObject->cornerColors) corner = 0xFF000000u;
    PlaceOnLayer(blackObject);
    PlaceOnLayer(captureObject);
    mode = StartPhase;
}

void FadeOutExchangeEffect::Update()
{
    if (ending == 0) {
        if (mode == Idle) return;
        // Without a frozen picture there is nothing to fade: the screen is black already.
        if (captureObject != nullptr) captureObject->alpha -= step;
        // Alpha must go below 0 before the phase ends: with a step of 5 from 255 it reaches 0 on
        // the 51st frame and ends on the 52nd, clamped to 0.
        if (captureObject == nullptr || captureObject->alpha < 0) {
            if (captureObject != nullptr) captureObject->alpha = 0;
            ClearOwnTransition();
            mode = Idle;
        }
        return;
    }
    if (finished != 0) return;
    mode = EndPhase;
    blackObject->alpha -= step;
    if (blackObject->alpha < 0) {
        blackObject->alpha = 0;
        finished = 1;
        ClearOwnTransition();
        mode = Idle;
    }
}

void FadeOutExchangeEffect::Finalize()
{
    ExchangeEffect::Finalize();
    DeleteBoardObject(blackObject);
}

// ---- left wipe ----

LeftFadeOutExchangeEffect::~LeftFadeOutExchangeEffect() { DeleteBoardObject(darkObject); }

void LeftFadeOutExchangeEffect::Initialize()
{
    Capture();
    darkObject = MakeBoardObject("LeftFadeOutBlackBoard", BoardFromImage(std::string(TransitionFolder) + "黒演出.png"));
    PlaceOnLayer(darkObject);
    PlaceOnLayer(captureObject);
    mode = StartPhase;
    sweep = 0;
}

void LeftFadeOutExchangeEffect::Update()
{
    if (stopped != 0 || mode == Idle) return;
    bool complete = true;  // a picture that cannot be worked on ends the phase at once
    {
        TexelLock picture(DeviceTexture(mode == StartPhase ? captureObject : darkObject));
        if (picture.Locked()) {
            // Column i takes its alpha from its distance d = sweep - i behind the edge: 0 once d
            // reaches 100, else 255 - d*255/100; with sweep 100, column 50 gets 128 and column 0
            // gets 0.
            const int columns = std::min(sweep, picture.width);
            for (int y = 0; y < picture.height; ++y) {
                for (int i = 0; i < columns; ++i) {
                    const int d = sweep - i;
                    picture.Texel(i, y)[3] = static_cast<std::uint8_t>(d >= 100 ? 0 : 255 - (d * 255) / 100);
                }
            }
            sweep += 100;
            // Complete once the bottom-right texel is transparent: on a 1280-wide picture sweep
            // 1300 leaves it at 202, and sweep 1400, the 15th Update since sweep started at 0,
            // clears it.
            complete = picture.Texel(picture.width - 1, picture.height - 1)[3] == 0;
        }
    }
    if (!complete) return;
    // After the start phase sweep goes back to 0, so the end phase wipes from the left edge again;
    // the end phase sets stopped and finished, so later Updates return at once.
    if (mode == StartPhase) {
        mode = Idle;
        sweep = 0;
    } else {
        stopped = 1;
        finished = 1;
        mode = Idle;
    }
    ClearOwnTransition();
}

void LeftFadeOutExchangeEffect::Finalize()
{
    ExchangeEffect::Finalize();
    DeleteBoardObject(darkObject);
}

// ---- start and end effects ----

template <class Main>
void TransitionStartEffect<Main>::Initialize()
{
    auto* manager = EffectManager::GetInstance();
    Objects::ObjectManager* objects = Stage();
    Effect* created = manager != nullptr && objects != nullptr
                          ? manager->CreateEffect(std::string(Main::ScriptName),
                                                  Main::TakesArgument ? argument : std::string(), "最前面", *objects)
                          : nullptr;
    auto* main = dynamic_cast<Main*>(created);
    // manager is used only once main is non-null, which implies manager was; a main that no layer
    // takes is finalized and deleted here, and finished is set so the script does not wait.
    if (main == nullptr || !manager->AddToLayer(main, *objects)) {
        if (created != nullptr) {
            created->Finalize();
            delete created;
        }
        finished = 1;
        return;
    }
    main_.Reset(main);
    // Start and main point at each other, so the main's ClearOwnTransition also recognises this
    // start effect in currentTransition.
    main->startEffect.Reset(this);
    Started(*main);
}

template <class Main>
void TransitionStartEffect<Main>::Update()
{
    Main* main = main_.Get();
    // The start effect lasts as long as its main: it is finished when the main is, or when main_
    // gives null.
    finished = main != nullptr ? main->finished : 1;
}

template <class Main>
void TransitionEndEffect<Main>::Initialize()
{
    Objects::ObjectManager* objects = Stage();
    // The main is looked up on this effect's own layer under Main::ScriptName, the name the start
    // effect created it by; a false StartEnd means the main cannot be ended now.
    auto* main = objects != nullptr ? dynamic_cast<Main*>(objects->FindObject(Layer, Main::ScriptName)) : nullptr;
    if (main == nullptr || !StartEnd(*main)) {
        finished = 1;  // nothing to end: the script must not wait for it
        return;
    }
    main_.Reset(main);
    main->endEffect.Reset(this);
}

template <class Main>
void TransitionEndEffect<Main>::Update()
{
    Main* main = main_.Get();
    finished = main != nullptr ? main->finished : 1;
}

template <class Main>
void TransitionEndEffect<Main>::Finalize()
{
    main_.Reset();
    // Input is returned to the story owning the layers this effect was placed in, also when no
    // main was found and the effect finished at once.
    if (auto* manager = EffectManager::GetInstance()) manager->ReleaseStoryInput(placedIn);
}

bool ScreenExchangeEndEffect::StartEnd(ScreenExchangeEffect& main)
{
    main.PrepareEnd();
    return true;
}

bool ColorFadeInExchangeEndEffect::StartEnd(ColorFadeInExchangeEffect& main)
{
    main.finished = 1;
    return true;
}

void ColorFadeInExchangeEndEffect::Update()
{
    TransitionEndEffect::Update();
    auto* manager = EffectManager::GetInstance();
    // Marking the main finished runs no ClearOwnTransition, so this effect clears
    // currentTransition itself once finished, if it still points here.
    if (finished == 1 && manager != nullptr && manager->currentTransition == this) manager->currentTransition = nullptr;
}

bool ColorFadeOutExchangeEndEffect::StartEnd(ColorFadeOutExchangeEffect& main)
{
    // Without a colour object the end is refused and the end effect finishes at once.
    if (main.colorObject == nullptr) return false;
    main.ending = 1;
    return true;
}

bool FadeOutExchangeEndEffect::StartEnd(FadeOutExchangeEffect& main)
{
    // Ending is refused while the blackout's start phase still runs or when it has no black board.
    if (main.mode != Idle || main.blackObject == nullptr) return false;
    main.ending = 1;
    return true;
}

bool LeftFadeOutExchangeEndEffect::StartEnd(LeftFadeOutExchangeEffect& main)
{
    main.mode = EndPhase;
    return true;
}

// The templates' members are defined only in this file, so each start and end pairing is
// instantiated here for the linker.
template class TransitionStartEffect<ScreenExchangeEffect>;
template class TransitionEndEffect<ScreenExchangeEffect>;
template class TransitionStartEffect<ColorFadeInExchangeEffect>;
template class TransitionEndEffect<ColorFadeInExchangeEffect>;
template class TransitionStartEffect<ColorFadeOutExchangeEffect>;
template class TransitionEndEffect<ColorFadeOutExchangeEffect>;
template class TransitionStartEffect<FadeOutExchangeEffect>;
template class TransitionEndEffect<FadeOutExchangeEffect>;
template class TransitionStartEffect<LeftFadeOutExchangeEffect>;
template class TransitionEndEffect<LeftFadeOutExchangeEffect>;

}  // namespace Effects
