/*
 * Runs effects for the touch mini-games and for story moments. Each Initialize loads boards, each
 * Update steps counters or state numbers by one frame and writes scale and alpha onto the boards,
 * Draw draws them, and Finalize releases them. SkinshipStartEffect pulses a ring and a blinking
 * mark until phase is Closing, then fades both out. GlitterFlower launches random sparkle
 * animations while Spawning. GroomingEffect and RouteLoveUpEffect walk FadingPicture state numbers
 * to an end state, and MemoryEffect pulses a frame forever.
 */
#include "effects/TouchEffects.h"

#include <algorithm>
#include <cmath>

#include "drawing/TextureBoard.h"
#include "effects/EffectSupport.h"
#include "objects/Animation.h"
#include "platform/graphics/Matrix.h"
#include "utility/Random.h"

namespace Effects {

// ---- touch-area marker ----

void SkinshipStartEffect::Initialize()
{
    ring = BoardFromImage("Effect\\クリックシステム\\click02.png");
    blink = BoardFromImage("Effect\\クリックシステム\\click03.png");
    SetBoardAlpha(ring, 255);
    SetBoardAlpha(blink, 255);
    PlaceBoards();
}

// The ring's corner sits 128 pixels left of and above the point, and the blink sits 64 right and
// 112 below that corner. Point (400, 300) gives ring (272, 172) and blink (336, 284). Update calls
// this every frame, so moving the point moves both boards.
void SkinshipStartEffect::PlaceBoards()
{
    const int ringX = pointX - 128;
    const int ringY = pointY - 128;
    if (ring != nullptr) {
        ring->x = ringX;
        ring->y = ringY;
    }
    if (blink != nullptr) {
        blink->x = ringX + 64;
        blink->y = ringY + 112;
    }
}

bool SkinshipStartEffect::BlinkStep()
{
    // While Showing, alpha bounces between 0 and 300 by blinkStep, and the board's alpha is capped
    // at 255, so the mark stays fully opaque above 255. Starting from 255 with step 10, it first
    // falls and reaches 0 on the 26th frame.
    if (phase == Showing) {
        blinkAlpha -= blinkStep;
        if (blinkAlpha < 0.0f) {
            blinkAlpha = 0.0f;
            blinkStep = -blinkStep;
        } else if (blinkAlpha > 300.0f) {
            blinkAlpha = 300.0f;
            blinkStep = -blinkStep;
        }
        SetBoardAlpha(blink, static_cast<int>(std::min(blinkAlpha, 255.0f)));
        return false;
    }
    // While Closing, alpha fades by 10 per frame, and the step reports done only once it is 0.
    if (blinkAlpha > 0.0f) {
        blinkAlpha = std::max(blinkAlpha - 10.0f, 0.0f);
        SetBoardAlpha(blink, static_cast<int>(std::clamp(blinkAlpha, 0.0f, 255.0f)));
        return false;
    }
    SetBoardAlpha(blink, 0);
    return true;
}

bool SkinshipStartEffect::RingStep()
{
    // Eases toward 2.5 by a tenth of the gap, but at least 0.01 per frame, so it reaches 2.5 and
    // then creeps past it. From 1.0 the steps are 0.15, then 0.135.
    ringScale += std::max((2.5f - ringScale) / 10.0f, 0.01f);
    if (phase == Showing) {
        // Alpha is 155 at scale 1 and 5 at 2.5; past 2.55 the value would go negative, hence the
        // floor at 0.
        SetBoardAlpha(ring, static_cast<int>(std::max(255.0f - 100.0f * ringScale, 0.0f)));
        // The wait counts down only after scale reaches 2.5; 21 frames later the ring restarts
        // from scale 1.
        if (ringScale >= 2.5f && --ringWait < 0) {
            ringWait = 20;
            ringScale = 1.0f;
        }
        if (ring != nullptr) ring->scale = ringScale;
        return false;
    }
    // Closing ends once scale reaches 2.5, and clamping it there keeps alpha at 5 rather than
    // negative.
    const bool done = ringScale >= 2.5f;
    ringScale = std::min(ringScale, 2.5f);
    SetBoardAlpha(ring, static_cast<int>(255.0f - 100.0f * ringScale));
    if (ring != nullptr) ring->scale = ringScale;
    return done;
}

void SkinshipStartEffect::Update()
{
    // Both steps run every frame, and finished is set only when both report done.
    const bool blinkDone = BlinkStep();
    const bool ringDone = RingStep();
    PlaceBoards();
    finished = blinkDone && ringDone ? 1 : 0;
}

void SkinshipStartEffect::Draw()
{
    DrawBoard(ring);
    DrawBoard(blink);
}

void SkinshipStartEffect::Finalize()
{
    ReleaseBoard(ring);
    ReleaseBoard(blink);
}

// ---- sparkles ----

namespace {

// Twelve 64-pixel cells, seven in the top row and five in the next; each sparkle loops through all
// of them.
constexpr int CellOrigins[12][2] = {{0, 0},   {64, 0},   {128, 0},  {192, 0},  {256, 0},  {320, 0},
                                    {384, 0}, {0, 64},   {64, 64},  {128, 64}, {192, 64}, {256, 64}};
constexpr const char* Sheets[3] = {"mouse_00.png", "pink.png", "yellow.png"};

}  // namespace

// Starts invisible: Update and Draw do nothing until visible is set.
GlitterFlower::GlitterFlower() { visible = 0; }

GlitterFlower::~GlitterFlower() { GlitterFlower::Finalize(); }

void GlitterFlower::Spawn()
{
    Glitter glitter;
    glitter.kind = kind;
    auto animation = std::make_unique<Objects::Animation>();
    animation->imageFile = TexturePath(std::string("Effect\\キラキラ\\") + Sheets[std::clamp(kind, 0, 2)]);
    const int fps = GameFps();
    // Each cell's duration is 200 divided by the frame rate, e.g. 3 at 60 fps. It is 0 when the
    // rate is not positive, which avoids a division by zero.
    const int duration = fps > 0 ? 200 / fps : 0;
    // The sheets share one cell pattern (the mouse sheet's own is never asked for).
    for (const auto& origin : CellOrigins) {
        auto part = std::make_unique<Objects::AnimationParts>();
        part->duration = duration;
        part->source = Objects::Board(origin[0], origin[1], 64, 64);
        animation->parts.push_back(std::move(part));
    }
    animation->playMode = Objects::Animation::Looping;
    animation->currentPart = 0;
    animation->visible = 1;
    animation->alpha = 255;
    animation->Initialize();
    glitter.animation = std::move(animation);
    glitter.x = sourceX;
    glitter.y = sourceY;
    // A random direction in tenths of a degree, 0 to 359.9, converted to radians.
    const float theta = static_cast<float>(Utility::rand() % 3600) / 10.0f * 0.0174532924f;
    // (0, 1) turned by theta about the screen's normal.
    const float directionX = -std::sin(theta);
    const float directionY = std::cos(theta);
    // l is speed in tenths (2.0 gives 20); a speed whose tenths truncate to 0 falls back to 20.
    int l = static_cast<int>(speed * 10.0f);
    if (l == 0) l = 20;
    // rand() % l - l/2 + l runs from l/2 to l + l/2 - 1, so l = 20 gives a speed of 1.0 to 2.9.
    const float sparkleSpeed = static_cast<float>(Utility::rand() % l - l / 2 + l) / 10.0f;
    glitter.velocityX = directionX * sparkleSpeed;
    glitter.velocityY = directionY * sparkleSpeed;
    sparkles.push_back(std::move(glitter));
}

void GlitterFlower::Update()
{
    if (visible == 0) return;
    for (auto it = sparkles.begin(); it != sparkles.end();) {
        Objects::Animation& animation = *it->animation;
        // Each sparkle loses 5 alpha per frame, so one starting at 255 lives 51 frames and is
        // erased on the frame it reaches 0.
        if (animation.alpha > 0) animation.alpha = std::max(animation.alpha - 5, 0);
        animation.Update();
        it->x += it->velocityX;
        it->y += it->velocityY;
        if (animation.alpha == 0) it = sparkles.erase(it);
        else ++it;
    }
    if (spawnState == Spawning) {
        // While Spawning, each frame adds 0 to spawnRange - 1 new sparkles (0 to 4 with the
        // default 5); they first move on the next Update.
        const int count = spawnRange > 0 ? Utility::rand() % spawnRange : 0;
        for (int i = 0; i < count; ++i) Spawn();
    } else if (spawnState == Stopping && sparkles.empty()) {
        spawnState = SpawnIdle;
    }
}

void GlitterFlower::Draw()
{
    if (visible == 0) return;
    for (Glitter& glitter : sparkles) {
        const Platform::Graphics::Matrix at = Platform::Graphics::MatrixTranslation(glitter.x, glitter.y, 0.0f);
        glitter.animation->DrawWithParent(&at);
    }
}

void GlitterFlower::Finalize() { sparkles.clear(); }

// ---- grooming click picture ----

void GroomingEffect::Initialize()
{
    if (argument.empty()) return;
    // Only the exact string Good picks the good picture and sound; any other non-empty argument
    // gets the bad ones.
    good = argument == "Good" ? 1 : 0;
    picture = std::make_unique<FadingPicture>();
    picture->board = BoardFromFile(64, 64, std::string("Effect\\グルーミング\\") + (good ? "good.png" : "bad.png"));
    // Offsets of 32, half the 64-pixel picture, centre it on the point.
    picture->x = pointX - 32;
    picture->y = pointY - 32;
    picture->scale = 1.0f;
    picture->maxScale = 4.0f;
    picture->alpha = 0.0f;
    picture->wait = 0;
    // State 2 with wait 0 switches to state 0 on the first Update, showing the picture at alpha
    // 255; until then, alpha 0 hides it.
    picture->state = 2;
    if (picture->board != nullptr) {
        picture->board->x = picture->x;
        picture->board->y = picture->y;
        picture->board->scale = 1.0f;
    }
    SetBoardAlpha(picture->board, 0);
    PlaySoundEffect(good ? "S_se_001b" : "S_se_002b");
}

void GroomingEffect::Update()
{
    if (!picture) return;
    FadingPicture& p = *picture;
    if (p.state == 2) {
        if (--p.wait <= 0) {
            p.state = 0;
            p.alpha = 255.0f;
        }
    } else if (p.state == 0) {
        // In this fast phase, alpha drops from 255 by 12 per frame while scale grows 0.2, reaching
        // 150 after 9 frames at scale 2.8.
        p.alpha -= 12.0f;
        p.scale = std::min(p.scale + 0.2f, p.maxScale);
        if (p.alpha <= 150.0f) {
            p.alpha = 150.0f;
            p.state = 1;
        }
    } else if (p.state == 1) {
        // In this slow phase, alpha takes 13 more frames to fall from 150 to 0, while scale grows
        // 0.1 per frame up to the 4.0 cap. State 3 ends the effect.
        p.alpha -= 12.0f;
        p.scale = std::min(p.scale + 0.1f, p.maxScale);
        if (p.alpha <= 0.0f) {
            p.alpha = 0.0f;
            p.state = 3;
        }
    }
    if (p.board != nullptr) p.board->scale = p.scale;
    SetBoardAlpha(p.board, static_cast<int>(p.alpha));
}

void GroomingEffect::Draw()
{
    if (picture) DrawBoard(picture->board);
}

void GroomingEffect::Finalize()
{
    if (!picture) return;
    ReleaseBoard(picture->board);
    picture.reset();
}

// ---- affection rise ----

void RouteLoveUpEffect::Initialize()
{
    if (argument.empty()) return;
    // Any argument other than the two compared strings selects kind 0; kind indexes the three
    // tables below.
    kind = argument == "狼" ? 1 : argument == "家族" ? 2 : 0;
    static const char* innerFiles[3] = {"neko_naka.png", "ookami_naka.png", "hito_naka.png"};
    static const char* outerFiles[3] = {"neko_base.png", "ookami_base.png", "hito_base.png"};
    static const char* sounds[3] = {"SE_cat_3", "SE_wolf_3", "SE_human_3"};
    const auto make = [](const char* file, int state, int wait) {
        auto picture = std::make_unique<FadingPicture>();
        picture->board = BoardFromFile(512, 512, std::string("Effect\\ルート好感度\\") + file);
        picture->x = 256;
        picture->y = 32;
        picture->scale = 1.0f;
        picture->alpha = 0.0f;
        picture->state = state;
        picture->wait = wait;
        if (picture->board != nullptr) {
            picture->board->x = 256;
            picture->board->y = 32;
        }
        SetBoardAlpha(picture->board, 0);
        return picture;
    };
    // The inner picture waits 10 frames. The outer one sits in state 6, which no step handles,
    // until the inner one's hold ends.
    inner = make(innerFiles[kind], 2, 10);
    outer = make(outerFiles[kind], 6, 0);
    dim = PlainBoard(GameWidth(), GameHeight());
    SetBoardColor(dim, 0xFF000000u);
    dimAlpha = 0;
    SetBoardAlpha(dim, 0);
    mainState = 0;
    PlaySoundEffect(sounds[kind]);
}

void RouteLoveUpEffect::Update()
{
    if (!inner || !outer) return;
    // The effect runs in this order. First the dim rises 10 per frame to 120, switching to state
    // 5. Then the inner picture waits, fades in to 200 and holds 20 frames, and the outer one does
    // the same. Next the dim falls 5 per frame in state 1 while both pictures stay. Only in state
    // 7 do both pictures fade out, at 10 per frame.
    if (mainState == 0) {
        dimAlpha += 10;
        if (dimAlpha > 120) {
            dimAlpha = 120;
            mainState = 5;
        }
    } else if (mainState == 1) {
        dimAlpha -= 5;
        if (dimAlpha < 0) {
            dimAlpha = 0;
            mainState = 7;
        }
    } else {
        const auto fadeOut = [](FadingPicture& p) {
            p.alpha -= 10.0f;
            if (p.alpha <= 0.0f) {
                p.alpha = 0.0f;
                p.state = 7;
            }
        };
        FadingPicture& in = *inner;
        FadingPicture& out = *outer;
        switch (in.state) {
        case 2:
            if (--in.wait <= 0) in.state = 3;
            break;
        case 3:
            in.alpha += 10.0f;
            if (in.alpha > 200.0f) {
                in.alpha = 200.0f;
                in.wait = 20;
                in.state = 5;
            }
            break;
        case 5:
            if (--in.wait <= 0) {
                in.state = 6;
                // Setting out.state here lets the outer switch below start its fade in the same
                // frame.
                out.state = 3;
            }
            break;
        case 4:
            fadeOut(in);
            break;
        default:
            break;
        }
        switch (out.state) {
        case 3:
            out.alpha += 10.0f;
            if (out.alpha >= 200.0f) {
                out.alpha = 200.0f;
                out.wait = 20;
                out.state = 5;
            }
            break;
        case 5:
            if (--out.wait <= 0) {
                // The fade-out state is set now, but pictures are stepped only outside main states
                // 0 and 1, so they fade after the dim is gone.
                in.state = 4;
                out.state = 4;
                mainState = 1;
            }
            break;
        case 4:
            fadeOut(out);
            break;
        default:
            break;
        }
    }
    SetBoardAlpha(dim, dimAlpha);
    if (inner->board != nullptr) inner->board->scale = inner->scale;
    SetBoardAlpha(inner->board, static_cast<int>(inner->alpha));
    SetBoardAlpha(outer->board, static_cast<int>(outer->alpha));
}

bool RouteLoveUpEffect::IsFinished()
{
    if (!inner || !outer) return true;  // nothing to show
    return mainState == 7 && inner->state == 7 && outer->state == 7;
}

void RouteLoveUpEffect::Draw()
{
    DrawBoard(dim);
    if (inner) DrawBoard(inner->board);
    if (outer) DrawBoard(outer->board);
}

void RouteLoveUpEffect::Finalize()
{
    ReleaseBoard(dim);
    // Iterating over pointers to the members lets reset clear them, so the destructor's repeat
    // call skips both.
    for (auto* picture : {&inner, &outer}) {
        if (!*picture) continue;
        ReleaseBoard((*picture)->board);
        picture->reset();
    }
}

// ---- recollection frame ----

void MemoryEffect::Initialize()
{
    const bool dream = argument == "夢";
    base = BoardFromFile(512, 288, "Effect\\回想\\Kaisou_base.png");
    frame = BoardFromFile(512, 288, "Effect\\回想\\Kaisou_waku.png");
    for (Drawing::TextureBoard* board : {base, frame}) {
        if (board == nullptr) continue;
        board->x = 256;
        board->y = 144;
    }
    if (base != nullptr) base->scale = 8.0f;
    if (frame != nullptr) frame->scale = 2.0f;
    SetBoardAlpha(base, dream ? 0 : 128);
    frameAlpha = 128;
    SetBoardAlpha(frame, frameAlpha);
    pulse = 0;
}

void MemoryEffect::Update()
{
    if (pulse == 0) {
        // The frame's alpha climbs 1 per frame to 255 and falls back to 64, a 382-frame cycle
        // after the first rise from 128. IsFinished never reports true.
        if (++frameAlpha >= 255) pulse = 1;
    } else if (--frameAlpha <= 64) {
        pulse = 0;
    }
    SetBoardAlpha(frame, frameAlpha);
}

void MemoryEffect::Draw()
{
    DrawBoard(base);
    DrawBoard(frame);
}

void MemoryEffect::Finalize()
{
    ReleaseBoard(base);
    ReleaseBoard(frame);
}

}  // namespace Effects
