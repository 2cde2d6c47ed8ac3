/*
 * Drives three kinds of effect. The flashes build one full-screen board in a single colour and run
 * its alpha up to 255 and back to 0 in steps of 80, finishing when the phase reaches Done. The
 * background fade sets the fade fields of the Background objects on the effect's layer and lets
 * those objects animate themselves. It keeps a list of them, pruned to the ones still on the stage
 * before it asks whether all are done. The silhouettes load three pictures of the crowd named by
 * the argument and light them one after another: left, right, then centre.
 */
#include "effects/FlashEffects.h"

#include <algorithm>

#include "drawing/TextureBoard.h"
#include "effects/EffectSupport.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "utility/SharedConstants.h"

namespace Effects {

namespace {

struct ColorName {
    std::string_view name;
    std::uint32_t color;
};

// Looked up by exact name in ParseColor; a name found in no row falls back to opaque white.
constexpr ColorName ColorNames[] = {
    {"赤", 0xFFFF0000u}, {"緑", 0xFF00FF00u}, {"青", 0xFF0000FFu}, {"黄", 0xFFFFFF00u},
    {"紫", 0xFFFF00FFu}, {"水", 0xFF00FFFFu}, {"黒", 0xFF000000u}, {"白", 0xFFFFFFFFu},
};

}  // namespace

// ---- flashes ----

std::uint32_t ColorFlashEffect::ParseColor(std::string_view name)
{
    for (const ColorName& row : ColorNames) {
        // An empty name is rejected here, so it never matches a row and also ends up white.
        if (!name.empty() && row.name == name) return row.color;
    }
    return 0xFFFFFFFFu;
}

FlashEffectBase::~FlashEffectBase() { ReleaseBoard(board); }

void FlashEffectBase::Build(std::uint32_t color)
{
    // Full game size and created transparent, so the first Update starts from alpha 0.
    board = PlainBoard(GameWidth(), GameHeight());
    SetBoardAlpha(board, 0);
    SetBoardColor(board, color);
    phase = Brightening;
}

void FlashEffectBase::Update()
{
    // Without a board the opacity is still counted, so the flash ends on time.
    const int opacity = board != nullptr ? BoardAlpha(board) : alpha;
    int next = opacity;
    // From 0 the alpha goes 80, 160, 240, then 255 where the phase turns to Darkening, then 175,
    // 95, 15 and finally 0 with the phase Done: eight updates in all.
    if (phase == Brightening) {
        if (opacity + 80 <= 255) {
            next = opacity + 80;
        } else {
            next = 255;
            phase = Darkening;
        }
    } else if (phase == Darkening) {
        if (opacity - 80 > 0) {
            next = opacity - 80;
        } else {
            next = 0;
            phase = Done;
        }
    }
    alpha = next;
    SetBoardAlpha(board, next);
}

void FlashEffectBase::Draw() { DrawBoard(board); }

void FlashEffectBase::Finalize() { ReleaseBoard(board); }

// ---- background fade ----

void BackgroundFadeEffect::Initialize()
{
    backgrounds.clear();
    // The layer comes from the effect's position and is also what GetLayer reports.
    layer = FindLayerIndex(position);
    std::vector<Objects::Object*> list;
    if (Objects::ObjectManager* objects = Stage()) objects->GetLayerObjects(layer, list);
    int startAlpha = 255;
    int step = 10;
    int state = Objects::BackgroundFadingOutKeep;
    // "in" fades in from 0 at step 5, "out" fades out from 255 at step 5, "in_fast" fades in from
    // 0 at step 10, and any other argument, empty included, fades out from 255 at step 10.
    if (argument == "in") {
        startAlpha = 0, step = 5, state = Objects::BackgroundFadingIn;
    } else if (argument == "out") {
        step = 5;
    } else if (argument == "in_fast") {
        startAlpha = 0, state = Objects::BackgroundFadingIn;
    }
    for (Objects::Object* object : list) {
        // Only Background objects on the layer take part; other objects there are left as they
        // are.
        auto* background = dynamic_cast<Objects::Background*>(object);
        if (background == nullptr) continue;
        background->alpha = startAlpha;
        background->fadeStep = step;
        background->fadeState = state;
        backgrounds.push_back(background);
    }
}

void BackgroundFadeEffect::Update()
{
    Objects::ObjectManager* objects = Stage();
    std::vector<Objects::Background*> kept;
    if (objects != nullptr) {
        // Every layer is searched, not just the effect's own, so a background that moved to
        // another layer is still followed; the kept list also drops duplicates.
        for (int index = 0; index < LayerCount; ++index) {
            std::vector<Objects::Object*> list;
            objects->GetLayerObjects(index, list);
            for (Objects::Object* object : list) {
                auto it = std::find(backgrounds.begin(), backgrounds.end(), object);
                if (it != backgrounds.end() &&
                    std::find(kept.begin(), kept.end(), *it) == kept.end()) {
                    kept.push_back(*it);
                }
            }
        }
    }
    // Tracked backgrounds found on no layer are dropped here, so after this the list holds only
    // objects still on the stage.
    backgrounds.swap(kept);
}

bool BackgroundFadeEffect::IsFinished()
{
    // A background may have left the stage at the end of this frame's update pass.
    Update();
    // With no backgrounds left, or none found at Initialize, the effect is finished at once.
    if (backgrounds.empty()) return true;
    for (const Objects::Background* background : backgrounds) {
        // A fading-in background counts as done only once its state is BackgroundNoFade; a
        // fading-out one also counts once its alpha reaches 0 while still in
        // BackgroundFadingOutKeep.
        const bool done = background->fadeState == Objects::BackgroundNoFade ||
                          (background->fadeState == Objects::BackgroundFadingOutKeep && background->alpha == 0);
        if (!done) return false;
    }
    backgrounds.clear();
    return true;
}

// ---- silhouettes ----

namespace {

struct Crowd {
    std::string_view argument;
    int width;
    int height;
    std::string_view files[3];
};

constexpr Crowd Crowds[] = {
    {"猫兵士", 512, 1024, {"heishi01.png", "heishi02.png", "heishi03.png"}},
    {"兵士", 512, 1024, {"heishi04.png", "heishi05.png", "heishi06.png"}},
    {"狼", 512, 512, {"ookami01.png", "ookami02.png", "ookami03.png"}},
    {"村人", 512, 512, {"murabito01.png", "murabito02.png", "murabito03.png"}},
};

}  // namespace

void SilhouetteEffect::Initialize()
{
    // Without an argument no pictures are made, so Update and Draw find only empty slots.
    if (argument.empty()) return;
    kind = 0;
    // An unknown argument leaves kind 0, the first crowd.
    for (int i = 0; i < 4; ++i) {
        if (Crowds[i].argument == argument) kind = i;
    }
    const Crowd& crowd = Crowds[kind];
    // Bottom-aligned to a height of 576: a 512-high crowd sits at y 64, a 1024-high one at y 0.
    const int y = std::max(576 - crowd.height, 0);
    // For width 512 the three pictures start at x 0, 256 and 512, so the centre one overlaps both
    // others.
    const int xs[3] = {0, 512 - crowd.width / 2, 512};
    for (int i = 0; i < 3; ++i) {
        auto picture = std::make_unique<Picture>();
        picture->board = BoardFromFile(crowd.width, crowd.height,
                                       "Effect\\シルエット\\" + std::string(crowd.files[i]));
        picture->x = xs[i];
        picture->y = y;
        // Only the left picture starts brightening; the other two wait for their turn in Update.
        picture->state = i == 0 ? Brightening : Idle;
        if (picture->board != nullptr) {
            picture->board->x = picture->x;
            picture->board->y = picture->y;
            picture->board->rotationZ = picture->rotation[2];
            SetBoardAlpha(picture->board, 0);
        }
        pictures[i] = std::move(picture);
    }
}

void SilhouetteEffect::Update()
{
    ++frameCounter;
    Picture* left = pictures[0].get();
    Picture* centre = pictures[1].get();
    Picture* right = pictures[2].get();
    const auto show = [](Picture* picture) {
        if (picture == nullptr || picture->board == nullptr) return;
        picture->board->scale = 1.0f;
        SetBoardAlpha(picture->board, static_cast<int>(picture->opacity));
    };
    const auto brighten = [](Picture* picture, Picture* next) {
        if (picture == nullptr || picture->state != Brightening) return;
        picture->opacity += 5.0f;
        if (picture->opacity > 255.0f) {
            picture->opacity = 255.0f;
            picture->state = Shown;
            if (next != nullptr) next->state = Brightening;
        }
    };
    // Left and right rise by 5 a frame and hand on only once the opacity passes 255, which from 0
    // takes 52 updates; the right one then starts the centre.
    brighten(left, right);
    show(left);
    brighten(right, centre);
    show(right);
    if (centre != nullptr) {
        if (centre->state == Brightening) {
            centre->opacity += 5.0f;
            if (centre->opacity >= 255.0f) {
                centre->opacity = 255.0f;
                centre->hold = 30;
                centre->state = Shown;
            }
        } else if (centre->state == Shown) {
            if (--centre->hold <= 0) {
                for (auto& picture : pictures) {
                    if (picture) picture->state = Idle;
                }
            }
        }
        show(centre);
    }
}

void SilhouetteEffect::Draw()
{
    for (auto& picture : pictures) {
        if (picture) DrawBoard(picture->board);
    }
}

void SilhouetteEffect::Finalize()
{
    // Boards are released and pictures dropped, so a second call, as from the destructor, finds
    // nothing left to release.
    for (auto& picture : pictures) {
        if (!picture) continue;
        ReleaseBoard(picture->board);
        picture.reset();
    }
}

}  // namespace Effects
