/*
 * Hit effects load a frame animation and play it once. Sword effects show the rows of a fixed
 * table one after another, each with a wait and a shown count. Blood switches between two
 * full-screen pictures by a frame counter and ends after frame 131. Positions come from the
 * script's position text through AnchorX, which maps it to a layer's anchor x.
 */
#include "effects/BattleEffects.h"

#include "drawing/TextureBoard.h"
#include "effects/EffectSupport.h"
#include "objects/ObjectManager.h"
#include "objects/StopMotionAnimation.h"
#include "utility/SharedConstants.h"

namespace Effects {

namespace {

// The anchor x of the layer a position names; 0 when it names none.
int AnchorX(const std::string& position)
{
    const int layer = FindLayerIndex(position);
    // An index outside 0 to LayerCount-1, such as the negative value a failed lookup gives, falls
    // back to 0.
    if (layer < 0 || layer >= LayerCount) return 0;
    return Objects::ObjectManager::GetLayerPosition(layer).x;
}

}  // namespace

// ---- hit animations ----

void HitEffectBase::Initialize()
{
    // Without a position nothing is loaded, animations stays empty, and IsFinished reports true at
    // once.
    if (position.empty()) return;
    const int anchorX = AnchorX(position);
    auto* animation = new Objects::StopMotionAnimation();
    animation->Initialize();
    // A frame description or sheet that cannot be had leaves nothing to play: the effect ends.
    if (!animation->Load(std::string(AnimationName())) || animation->board == nullptr || animation->frameCount <= 0) {
        animation->Finalize();
        delete animation;
        return;
    }
    const int cell = CellSize();
    // The offset uses the unscaled cell, e.g. a 128 cell at anchor 400 puts the board at x 336 and
    // y 192.
    animation->board->x = anchorX - cell / 2;
    animation->board->y = 256 - cell / 2;
    animation->board->scale = 2.0f;
    SetBoardAlpha(animation->board, 200);
    animation->Play(Objects::StopMotionAnimation::Once);
    animations.push_back({animation, 200.0f, Playing});
}

void HitEffectBase::Update()
{
    for (Hit& hit : animations) {
        if (hit.state != Playing) continue;
        hit.animation->Update();
        // Once the single play has stopped, the board is hidden and the hit is marked Done.
        if (hit.animation->playMode == Objects::StopMotionAnimation::Stopped) {
            hit.opacity = 0.0f;
            SetBoardAlpha(hit.animation->board, 0);
            hit.state = Done;
        }
    }
}

void HitEffectBase::Draw()
{
    for (Hit& hit : animations) {
        // The animation draws its cell at its own position; its board keeps scale and alpha.
        hit.animation->Draw();
    }
}

bool HitEffectBase::IsFinished()
{
    for (const Hit& hit : animations) {
        // An empty list counts as finished.
        if (hit.state != Done) return false;
    }
    return true;
}

void HitEffectBase::Finalize()
{
    for (Hit& hit : animations) {
        hit.animation->Finalize();
        // Clearing afterwards means the destructor's second Finalize deletes nothing twice.
        delete hit.animation;
    }
    animations.clear();
}

// ---- sword pictures ----

const std::vector<SwordRow>& SwordEffect::Table() const
{
    // This is built once on first use and shared by every SwordEffect. Its columns are picture, x,
    // y, delay, life and scale: three strokes of four pictures that start at delays 0, 30 and 60.
    static const std::vector<SwordRow> table = {
        {"Zan_01.png", 0, 0, 0, 2, 1.0f},    {"Zan_02.png", 0, 0, 2, 5, 1.0f},
        {"Zan_03.png", 0, 0, 7, 3, 1.2f},    {"Zan_04.png", 0, 0, 9, 3, 1.6f},
        {"Zan_07.png", 512, 0, 30, 2, 1.0f}, {"Zan_08.png", 512, 0, 32, 5, 1.0f},
        {"Zan_03.png", 512, 0, 37, 3, 1.2f}, {"Zan_04.png", 512, 0, 40, 3, 1.6f},
        {"Zan_05.png", 256, 0, 60, 2, 1.0f}, {"Zan_06.png", 256, 0, 62, 5, 1.0f},
        {"Zan_03.png", 256, 0, 67, 3, 1.2f}, {"Zan_04.png", 256, 0, 70, 3, 1.6f},
    };
    return table;
}

const std::vector<SwordRow>& SwordAttackEffect::Table() const
{
    static const std::vector<SwordRow> table = {
        {"tuki_01.png", 385, 161, 0, 2, 1.0f},  {"tuki_02.png", 385, 161, 2, 4, 1.0f},
        {"zan_03.png", 257, 33, 6, 3, 0.8f},    {"zan_04.png", 257, 33, 9, 2, 1.0f},
        {"tuki_01.png", 125, 300, 26, 2, 1.0f}, {"tuki_02.png", 125, 300, 28, 4, 1.0f},
        {"zan_03.png", -3, 172, 32, 3, 0.8f},   {"zan_04.png", -3, 172, 35, 2, 1.0f},
        {"tuki_01.png", 643, 303, 52, 2, 1.0f}, {"tuki_02.png", 643, 303, 54, 4, 1.0f},
        {"zan_03.png", 515, 175, 58, 3, 0.8f},  {"zan_04.png", 515, 175, 61, 2, 1.0f},
        {"tuki_01.png", 253, 57, 78, 2, 1.0f},  {"tuki_02.png", 253, 57, 80, 4, 1.0f},
        {"zan_03.png", 125, -75, 84, 3, 0.8f},  {"zan_04.png", 125, -75, 87, 2, 1.0f},
    };
    return table;
}

const std::vector<SwordRow>& SwordCutEffect::Table() const
{
    static const std::vector<SwordRow> table = {
        {"zan3_01.png", 0, 0, 0, 5, 1.0f},
        {"zan3_02.png", 0, 0, 5, 7, 1.0f},
        {"zan3_03.png", 0, 0, 12, 8, 1.2f},
    };
    return table;
}

void SwordCutEffect::Place(const SwordRow& row, int& x, int& y) const
{
    // The row's x and y are ignored: every picture stands 512 left of the position's anchor, at
    // the top.
    x = AnchorX(position) - 512;
    y = 0;
}

void SwordEffectBase::Initialize()
{
    for (const SwordRow& row : Table()) {
        SwordSprite sprite;
        // A picture that fails to load still adds a sprite with a null board, so it keeps its
        // timing and still counts toward IsFinished.
        sprite.board = BoardFromImage("Effect/剣戟/" + std::string(row.picture));
        int x = 0;
        int y = 0;
        Place(row, x, y);
        if (sprite.board != nullptr) {
            sprite.board->x = x;
            sprite.board->y = y;
            sprite.board->scale = row.scale;
            sprite.board->blendMode = 1;
            SetBoardAlpha(sprite.board, 0);
        }
        sprite.scale = row.scale;
        sprite.targetScale = row.scale;
        sprite.delay = row.delay;
        sprite.life = row.life;
        sprite.state = Waiting;
        records.push_back(sprite);
    }
}

void SwordEffectBase::Update()
{
    for (SwordSprite& sprite : records) {
        if (sprite.state == Waiting) {
            // Example: a row with delay 2 and life 5 waits two Updates, shows on the third, counts
            // its life down on the next five, and ends on the ninth.
            if (sprite.delay > 0) {
                --sprite.delay;
            } else {
                sprite.state = Showing;
                // The alpha is 128, or 100 for SwordAttackEffect.
                SetBoardAlpha(sprite.board, ShownAlpha());
            }
        } else if (sprite.state == Showing) {
            if (sprite.scale < sprite.targetScale) {
                sprite.scale += 0.2f;
                if (sprite.board != nullptr) sprite.board->scale = sprite.scale;
            }
            if (sprite.life > 0) {
                --sprite.life;
            } else {
                sprite.state = Done;
                SetBoardAlpha(sprite.board, 0);
            }
        }
    }
}

bool SwordEffectBase::IsFinished()
{
    for (const SwordSprite& sprite : records) {
        if (sprite.state != Done) return false;
    }
    return true;
}

// ---- blood ----

void BloodEffect::Initialize()
{
    first = BoardFromImage("Effect\\血痕\\blood1.png");
    second = BoardFromImage("Effect\\血痕\\blood2.png");
    for (Drawing::TextureBoard* board : {first, second}) {
        if (board == nullptr) continue;
        SetBoardAlpha(board, 255);
        board->SetSourcePosition(0.0f, 0.0f);
        board->x = 0;
        board->y = 0;
    }
}

int BloodEffect::FirstBoardAlpha(int c)
{
    // Frame 11 and frames 17–119 return -1, so they keep the last alpha set. The fade gives 240 at
    // 120, 140 at 125 and 40 at 130.
    if (c >= 4 && c <= 6) return 200;
    if (c >= 7 && c <= 10) return 220;
    if (c >= 12 && c <= 15) return 240;
    if (c == 16) return 255;
    if (c >= 120 && c <= 130) return 240 - (c - 120) * 20;
    return -1;
}

void BloodEffect::Update()
{
    for (Drawing::TextureBoard* board : {first, second}) {
        if (board == nullptr) continue;
        board->x = pointX;
        board->y = pointY;
    }
    // Decided here, not while drawing: a frame that is not drawn must not keep it for ever. The
    // last picture (counter 131) has been drawn by the time the next Update sees the counter.
    if (counter >= LastFrame) finished = 1;
    ++counter;
}

void BloodEffect::Draw()
{
    // Counters 0–3 show only the second picture; from 4 on only the first is drawn.
    if (counter <= 3) {
        DrawBoard(second);
        return;
    }
    if (const int value = FirstBoardAlpha(counter); value >= 0) SetBoardAlpha(first, value);
    DrawBoard(first);
}

void BloodEffect::Finalize()
{
    // This also runs from the destructor.
    ReleaseBoard(first);
    ReleaseBoard(second);
}

}  // namespace Effects
