/*
 * Builds a character's picture by alpha-blending cut-outs of one image into a composite board, and
 * draws that board. Update steps blinking, animations, fades and a horizontal move each frame;
 * OnGain, as a gain listener of the sound manager, picks a mouth frame from the voice level, while
 * part selections and each list's change mark are atomic. DrawWithParent calls Compose, which
 * takes every change mark and, only when one was set, clears the composite and blends back
 * animations, body, mouth, cheeks, eyes, face and front animations in that order.
 */
#include "objects/Character.h"

#include <algorithm>
#include <cstring>

#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "setting/SettingManager.h"
#include "utility/Random.h"
#include "utility/Saturate.h"
#include "variable/Preference.h"

namespace Objects {

namespace {

// Locks a board's texture for the duration of a composition; `rewrite` for the picture composed,
// which is written whole every time.
class LockedPicture {
public:
    explicit LockedPicture(Drawing::TextureBoard* board, bool rewrite = false)
    {
        if (board == nullptr || !board->texture || !board->texture->texture) return;
        texture_ = board->texture->texture.get();
        Platform::Graphics::LockedRect rect;
        // When there is no texture or the lock fails, texture_ stays null, so Ok is false and the
        // destructor unlocks only a texture this object locked.
        if (!(rewrite ? texture_->LockToRewrite(&rect) : texture_->Lock(&rect))) {
            texture_ = nullptr;
            return;
        }
        view.bits = rect.bits;
        view.pitch = rect.pitch;
        view.width = texture_->Width();
        view.height = texture_->Height();
    }
    ~LockedPicture()
    {
        if (texture_ != nullptr) texture_->Unlock();
    }
    LockedPicture(const LockedPicture&) = delete;
    LockedPicture& operator=(const LockedPicture&) = delete;

    bool Ok() const { return texture_ != nullptr && view.bits != nullptr; }
    PixelView view;

private:
    Platform::Graphics::Texture* texture_ = nullptr;
};

void BlendAnimation(Animation& animation, const PixelView& source, const PixelView& target)
{
    if (const AnimationParts* part = animation.CurrentPart()) {
        BlendRectangle(source, part->source.x, part->source.y, part->source.width, part->source.height, target,
                       Utility::SaturateCast<int>(animation.x), Utility::SaturateCast<int>(animation.y));
    }
    animation.changed = 0;
}

}  // namespace

void BlendRectangle(const PixelView& source, int sx, int sy, int w, int h, const PixelView& target, int dx, int dy)
{
    if (source.bits == nullptr || target.bits == nullptr || w <= 0 || h <= 0) return;
    // Clip against the source picture, then against the target, moving both corners together.
    long long x0 = 0;
    long long y0 = 0;
    long long x1 = w;
    long long y1 = h;
    // Offsets are widened before negating, and both rectangles share r and c. With w 10, sx -3, dx
    // 2, a source 100 wide and a target 8 wide, x0 is max(0, 3, -2) = 3 and x1 is min(10, 103, 6)
    // = 6, so source columns 0 to 2 go to target columns 5 to 7.
    x0 = std::max({x0, -static_cast<long long>(sx), -static_cast<long long>(dx)});
    y0 = std::max({y0, -static_cast<long long>(sy), -static_cast<long long>(dy)});
    x1 = std::min({x1, static_cast<long long>(source.width) - sx, static_cast<long long>(target.width) - dx});
    y1 = std::min({y1, static_cast<long long>(source.height) - sy, static_cast<long long>(target.height) - dy});
    if (x0 >= x1 || y0 >= y1) return;
    for (long long r = y0; r < y1; ++r) {
        // Rows are pitch bytes apart; each pixel is a 32-bit word with alpha in the top byte and
        // three 8-bit channels below it.
        const auto* srow = reinterpret_cast<const std::uint32_t*>(source.bits + (sy + r) * source.pitch);
        auto* trow = reinterpret_cast<std::uint32_t*>(target.bits + (dy + r) * target.pitch);
        for (long long c = x0; c < x1; ++c) {
            const std::uint32_t s = srow[sx + c];
            const std::uint32_t sa = s >> 24;
            if (sa == 0) continue;
            std::uint32_t& t = trow[dx + c];
            const float a = static_cast<float>(sa) / 255.0f;
            const float ia = 1.0f - a;
            std::uint32_t result = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const float sc = static_cast<float>((s >> shift) & 0xFF);
                const float tc = static_cast<float>((t >> shift) & 0xFF);
                // Each channel is the source weighted by alpha plus the target weighted by the
                // rest, truncated.
                result |= (static_cast<std::uint32_t>(a * sc + ia * tc) & 0xFF) << shift;
            }
            const std::uint32_t ta = t >> 24;
            std::uint32_t na = static_cast<std::uint32_t>(a * static_cast<float>(sa) + ia * static_cast<float>(ta));
            // Target alpha never drops: sa 128 over ta 255 gives about 191 here, which is raised
            // back to 255, so an opaque pixel stays opaque.
            if (na < ta) na = ta;
            t = result | ((na & 0xFF) << 24);
        }
    }
}

// ---- part lists ----

const BodyParts* CharacterBodyParts::SelectedPart() const
{
    // Read once into a local because another thread may select a different part, so the range
    // check and the index use the same value.
    const int part = selectedPart.load();
    if (part < 0 || part >= static_cast<int>(parts.size())) return nullptr;
    return parts[part].get();
}

const Board* CharacterBodyParts::SelectedFrame() const
{
    const BodyParts* part = SelectedPart();
    if (part == nullptr) return nullptr;
    const int frame = selectedFrame.load();
    if (frame < 0 || frame >= static_cast<int>(part->frames.size())) return nullptr;
    return part->frames[frame].get();
}

void CharacterBodyParts::BlendInto(const PixelView& source, const PixelView& target)
{
    const BodyParts* part = SelectedPart();
    const Board* frame = SelectedFrame();
    if (part != nullptr && frame != nullptr) {
        // The frame's rectangle in the image goes to the part's x and y in the composite; without
        // a selected part and frame nothing is drawn.
        BlendRectangle(source, frame->x, frame->y, frame->width, frame->height, target, part->x, part->y);
    }
    // The change mark is taken by Compose before anything is drawn: clearing it here would
    // lose a frame the sound thread selected while this one was being drawn.
}

void CharacterEyes::Update()
{
    const BodyParts* part = SelectedPart();
    if (blinkSwitch == 0 || parts.empty() || part == nullptr) return;
    if (blinkCountdown == 0) {
        // A countdown of 0 starts a fresh random wait; RestartBlink and SetFace set it to 0 to
        // restart the cycle.
        blinkCountdown = Utility::rand() % 600 + 15;
        return;
    }
    --blinkCountdown;
    const int n = static_cast<int>(part->frames.size());
    // The blink takes the last 2n - 2 updates of the wait, one frame every other update: with 3
    // frames the frame becomes 1 at countdown 4, 2 at 2 and wraps to 0 at 0.
    if (n > 0 && blinkCountdown % 2 == 0 && blinkCountdown <= 2 * n - 2) {
        const int next = selectedFrame.load() + 1;
        selectedFrame = next >= n ? 0 : next;
        MarkDirty();
    }
}

// ---- character ----

bool HeroineFaceVisible()
{
    const auto* preference = Variable::Preference::GetInstance();
    return preference == nullptr || preference->heroinefacevisible != 0;
}

Character::~Character()
{
    // Leaving the gain listeners first stops OnGain calls before the boards go.
    if (auto* sound = Audio::SoundManager::GetInstance()) sound->RemoveGainListener(*this);
    ReleaseBoard(imageBoard);
    ReleaseBoard(compositeBoard);
}

void Character::Initialize()
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    auto* files = IO::FileManager::GetInstance();
    if (boards != nullptr && imageBoard == nullptr) {
        const std::string folder = files != nullptr ? files->GetPath(IO::FileManager::Texture) : std::string();
        imageBoard = boards->CreateBoardFromImage(folder + "Character\\" + imageFile);
    }
    faces.MarkDirty();
    eyes.MarkDirty();
    cheeks.MarkDirty();
    mouths.MarkDirty();
    // In each list every animation is hidden except the first, shown stopped on its first part.
    for (AnimationList* list : {&backAnimations, &frontAnimations}) {
        for (auto& animation : *list) {
            animation->Initialize();
            animation->visible = 0;
        }
        if (!list->empty()) {
            Animation& first = *list->front();
            first.playMode = Animation::Stopped;
            first.currentPart = 0;
            first.visible = 1;
        }
    }
    moveCounter = -1;
    moveTargetX = 0;
    if (boards != nullptr && compositeBoard == nullptr) {
        compositeBoard = boards->CreateBoard(body.width, body.height, 1);
        // Composed whole each time and then only drawn: the device's picture is the one kept.
        if (compositeBoard != nullptr && compositeBoard->texture && compositeBoard->texture->texture)
            compositeBoard->texture->texture->AllowCopyRelease();
    }
}

void Character::RestartBlink(int blinkSwitch)
{
    eyes.MarkDirty();
    eyes.blinkSwitch = blinkSwitch;
    eyes.blinkCountdown = 0;
    eyes.selectedFrame = 0;
}

void Character::Update()
{
    switch (state.load()) {
    case CharacterShown:
        eyes.Update();
        for (auto& animation : backAnimations) animation->Update();
        for (auto& animation : frontAnimations) animation->Update();
        break;
    case CharacterFadingIn:
        alpha = std::min(alpha + fadeStep, 255);
        // A fade-in ends exactly at 255 and starts blinking; a fadeStep of 0 never ends a fade-in
        // begun below 255.
        if (alpha == 255) {
            state = CharacterShown;
            RestartBlink(1);
        }
        break;
    case CharacterFadingOutDelete:
        alpha = std::max(alpha - fadeStep, 0);
        if (alpha == 0) {
            state = CharacterShown;
            ObjectManager::MarkForDeleteWhereHeld(this);
        }
        break;
    case CharacterFadingOutKeep:
        alpha = std::max(alpha - fadeStep, 0);
        break;
    default:
        break;
    }
    // The counter stops at 0 instead of going to -1, so after a move x is set on every update from
    // moveTargetX and the curve at step 0.
    if (moveCounter >= 0) {
        x = static_cast<float>(moveTargetX) - moveCurve.Value(moveCounter);
        if (moveCounter > 0) --moveCounter;
    }
}

void Character::OnGain(int level, int position)
{
    int frame = 0;
    const int current = state.load();
    if (current != CharacterFadingOutDelete && current != CharacterFadingOutKeep && position != -1) {
        // Only the low 16 bits of level count.
        const int value = static_cast<int>(static_cast<std::uint16_t>(level));
        int low = 0;
        int high = 0;
        if (const auto* settings = Setting::SettingManager::GetInstance()) {
            low = settings->voice.mouseThresholdLow;
            high = settings->voice.mouseThresholdHigh;
        }
        // With low 1000 and high 5000 a level of 3000 gives frame 1; without settings both
        // thresholds are 0, so any level above 0 gives 2.
        frame = value > high ? 2 : (value > low ? 1 : 0);
    }
    // exchange stores the frame and returns the old one in one step, so the mark is set exactly
    // when the frame changes.
    if (mouths.selectedFrame.exchange(frame) != frame) mouths.MarkDirty();
}

void Character::SetFace(int index)
{
    // faceIndex is stored even when out of range; faces, eyes and mouths each take the index only
    // if it is within their parts.
    faceIndex = index;
    for (CharacterBodyParts* list : {static_cast<CharacterBodyParts*>(&faces), static_cast<CharacterBodyParts*>(&eyes),
                                     &mouths}) {
        if (index >= 0 && index < static_cast<int>(list->parts.size())) {
            list->selectedPart = index;
            list->selectedFrame = 0;
            list->MarkDirty();
        }
    }
    eyes.MarkDirty();
    eyes.blinkCountdown = 0;
    eyes.selectedFrame = 0;
}

void Character::SetCheekByName(std::string_view cheekName)
{
    // The first exact name match is selected, and no match changes nothing; unlike SetCheek this
    // records cheekIndex and leaves shown alone.
    for (std::size_t i = 0; i < cheeks.parts.size(); ++i) {
        if (cheeks.parts[i]->name == cheekName) {
            cheeks.selectedPart = static_cast<int>(i);
            cheeks.selectedFrame = 0;
            cheeks.MarkDirty();
            cheekIndex = static_cast<int>(i);
            return;
        }
    }
}

void Character::SetCheek(int index, int shown)
{
    if (index < 0 || index >= static_cast<int>(cheeks.parts.size())) return;
    cheeks.selectedPart = index;
    cheeks.selectedFrame = 0;
    cheeks.shown = shown;
    cheeks.MarkDirty();
}

void Character::StartMove(int targetX, int mode, int frames)
{
    moveTargetX = targetX;
    // Only x moves, over the distance from the current x; with 0 frames the curve is not set up
    // again, and negative frames leave the move off.
    if (frames > 0) moveCurve.Init(CurveOfMoveMode(mode), static_cast<float>(targetX) - x, frames);
    moveCounter = frames;
}

void Character::EndFadeIn()
{
    state = CharacterShown;
    RestartBlink(1);
}

void Character::StopAnimations()
{
    for (auto& animation : backAnimations) animation->playMode = Animation::Stopped;
    for (auto& animation : frontAnimations) animation->playMode = Animation::Stopped;
}

void Character::Hide(int mode, int step)
{
    // A second Hide during a deleting fade-out is ignored.
    if (state == CharacterFadingOutDelete) return;
    RestartBlink(0);
    if (auto* sound = Audio::SoundManager::GetInstance()) sound->RemoveGainListener(*this);
    mouths.selectedFrame = 0;
    StopAnimations();
    state = CharacterFadingOutDelete;
    if (mode == 1) {
        fadeStep = step;
    } else {
        // Without a fade, Update runs now, finds alpha 0 and marks the character for deletion
        // within this call.
        alpha = 0;
        fadeStep = 0;
        Update();
    }
}

bool Character::Compose()
{
    int changed = 0;
    for (AnimationList* list : {&backAnimations, &frontAnimations}) {
        for (auto& animation : *list) {
            changed |= animation->changed;
            animation->changed = 0;
        }
    }
    for (CharacterBodyParts* list : {static_cast<CharacterBodyParts*>(&faces), static_cast<CharacterBodyParts*>(&eyes),
                                     static_cast<CharacterBodyParts*>(&cheeks), &mouths}) {
        changed |= list->changed.exchange(0);
    }
    // Nothing changed keeps the old picture; the marks are already cleared even if the composite
    // then cannot be locked.
    if (changed == 0) return false;
    LockedPicture composite(compositeBoard, true);
    if (!composite.Ok()) return false;
    LockedPicture image(imageBoard);
    // Only rows both the body and the texture have are zeroed, pitch bytes each, leaving them
    // fully transparent.
    const int rows = std::min(body.height, composite.view.height);
    for (int r = 0; r < rows; ++r) {
        std::memset(composite.view.bits + static_cast<std::ptrdiff_t>(r) * composite.view.pitch, 0,
                    static_cast<std::size_t>(composite.view.pitch));
    }
    if (!image.Ok()) return true;
    const PixelView& source = image.view;
    const PixelView& target = composite.view;
    // Later blends land on top, so the body at the corner covers back animations and the face
    // parts cover the body.
    for (auto& animation : backAnimations) {
        if (animation->visible != 0) BlendAnimation(*animation, source, target);
    }
    BlendRectangle(source, body.x, body.y, body.width, body.height, target, 0, 0);
    mouths.BlendInto(source, target);
    cheeks.BlendInto(source, target);
    eyes.BlendInto(source, target);
    faces.BlendInto(source, target);
    for (auto& animation : frontAnimations) {
        if (animation->visible != 0) BlendAnimation(*animation, source, target);
    }
    return true;
}

void Character::DrawWithParent(const Transform* parent)
{
    // Names containing that string are not drawn while HeroineFaceVisible returns false.
    if (name.find("主人公") != std::string::npos && !HeroineFaceVisible()) return;
    if (imageBoard == nullptr || compositeBoard == nullptr) return;
    // Nothing of it shows: neither composed nor drawn (a script that places characters again and
    // again without waiting leaves many unseen ones on the stage for a frame).
    if (alpha <= 0) return;
    Compose();
    DrawBoardStandard(compositeBoard, *this, parent);
}

}  // namespace Objects
