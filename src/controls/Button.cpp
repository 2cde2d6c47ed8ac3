/*
 * Runs a clickable button whose four pictures are cut from one image. The normal, hover, pressed
 * and disabled rects are source positions on one board, chosen at each draw from state, selection
 * and enabled. Pointer handlers move the state between normal and hover, and a release over a
 * hovered button clicks it. The click happens either directly or through an enlarge-and-fade
 * effect, which fires its own event at once and the click event when the copy has faded. The
 * loader registers "button" and reads name, image, sound and four rects, then an optional effect.
 */
#include "controls/Button.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"

namespace Controls {

Button::~Button() { Finalize(); }

void Button::Initialize()
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    if (board == nullptr && boards != nullptr) {
        auto* files = IO::FileManager::GetInstance();
        const std::string folder = files != nullptr ? files->GetPath(IO::FileManager::Texture) : std::string();
        board = boards->CreateBoardFromFile(normalRect.width, normalRect.height, folder + "UI\\" + imageFile);
    }
    if (board != nullptr) {
        board->SetSourcePosition(static_cast<float>(normalRect.x), static_cast<float>(normalRect.y));
        if (board->vertex) {
            // The button's size comes from the created board's vertex, not from the rect.
            width = board->vertex->width;
            height = board->vertex->height;
        }
    }
}

void Button::Finalize()
{
    Objects::ReleaseBoard(board);
    Objects::ReleaseBoard(effectBoard);
    region.reset();
}

bool Button::HitTest(const Input::Point& point)
{
    // Only a fully opaque button takes hits; a region, when set, replaces the rectangle test.
    if (alpha != 255) return false;
    if (region) return region->Contains(point);
    return Control::HitTest(point);
}

bool Button::Deaf() const
{
    // A deaf button ignores the pointer entirely, and its current state is left as it is.
    return state == ButtonInactive || state == ButtonEffect || visible == 0 || enabled == 0 || alpha != 255;
}

void Button::OnMouseMove(Input::Point& point)
{
    if (Deaf()) return;
    if (HitTest(point)) {
        // The entered and left events fire only on a change, so moving within the button raises
        // nothing further.
        if (state != ButtonHover) FireEvent(EventPointerEntered);
        state = ButtonHover;
        // Only hoverOnly 0 shows the hand cursor on hover; hoverOnly 1 also makes presses and
        // releases ignored.
        if (hoverOnly == 0) SetCursorKind(CursorHand);
    } else {
        if (state == ButtonHover) FireEvent(EventPointerLeft);
        state = ButtonNormal;
        AskForArrow();
    }
}

void Button::OnLeftButtonDown(Input::Point& point)
{
    if (Deaf() || hoverOnly == 1) return;
    if (HitTest(point)) {
        state = ButtonHover;
        SetCursorKind(CursorHand);
    } else {
        state = ButtonNormal;
        AskForArrow();
    }
}

void Button::OnLeftButtonUp(Input::Point& point)
{
    if (Deaf() || hoverOnly == 1) return;
    // A release clicks only over the button and while it is in hover, as set by a press or a move
    // over it.
    if (HitTest(point) && state == ButtonHover) {
        if (!clickEffect.empty()) {
            ClickWithEffect();
        } else {
            Click();
        }
        SetCursorKind(CursorHand);
    } else {
        state = ButtonNormal;
        AskForArrow();
    }
}

void Button::PlayClickSound()
{
    // A handler may have deactivated the button: then it stays silent.
    if (clickSound.empty() || state == ButtonInactive) return;
    if (auto* sound = Audio::SoundManager::GetInstance()) {
        sound->Load(clickSound, 1);
        sound->Play(clickSound, 0);
    }
}

void Button::Click()
{
    // The state is set before the event fires, so handlers see clicked and may change it.
    state = ButtonClicked;
    FireEvent(EventClick);
    PlayClickSound();
}

void Button::ClickWithEffect()
{
    state = ButtonEffect;
    FireEvent(EventPressedWithEffect);
    if (clickEffect == EnlargeEffect) {
        if (effectBoard == nullptr) {
            // The effect board is cloned once and centred on the button's centre using the clone's
            // size; e.g. x 20, width 100 and clone width 100 give 20 + 50 − 50 = 20. Later clicks
            // reuse it, resetting only alpha and scale.
            if (auto* boards = Drawing::TextureBoardManager::GetInstance()) effectBoard = boards->CloneBoard(board);
            if (effectBoard != nullptr && effectBoard->vertex) {
                effectBoard->x = static_cast<int>(static_cast<float>(width / 2) + x) - effectBoard->vertex->width / 2;
                effectBoard->y = static_cast<int>(static_cast<float>(height / 2) + y) - effectBoard->vertex->height / 2;
                effectBoard->SetSourcePosition(static_cast<float>(pressedRect.x), static_cast<float>(pressedRect.y));
            }
        }
        if (effectBoard != nullptr && effectBoard->vertex) {
            effectBoard->vertex->alpha = 255;
            effectBoard->scale = 1.0f;
        }
    }
    PlayClickSound();
}

void Button::Update()
{
    if (board == nullptr || visible == 0) return;
    if (state == ButtonEffect) {
        if (clickEffect == EnlargeEffect && effectBoard != nullptr && effectBoard->vertex) {
            // Each update grows the copy by 1/30 and lowers its alpha by 17, so alpha goes from
            // 255 to 0 after 15 updates, at scale 1.5; the button then returns to normal and fires
            // the click.
            effectBoard->scale += 1.0f / 30.0f;
            for (auto& color : effectBoard->vertex->colors) color = 0xFFFFFFFFu;
            const int next = std::max(static_cast<int>(effectBoard->vertex->alpha) - 17, 0);
            effectBoard->vertex->alpha = static_cast<std::uint8_t>(next);
            if (next == 0) {
                state = ButtonNormal;
                FireEvent(EventClick);
            }
        }
        // During the effect the selection and alpha updates below are skipped.
        return;
    }
    // A selected button shows as hovered whatever the pointer does.
    if (selected == 1) state = ButtonHover;
    // Only the low byte of alpha reaches the vertex.
    if (board->vertex) board->vertex->alpha = static_cast<std::uint8_t>(alpha & 0xFF);
}

void Button::DrawWithParent(const Objects::Transform* parent)
{
    if (board == nullptr || visible == 0) return;
    const Objects::Transform world = Objects::WorldTransform(*this, parent);
    // Disabled overrides every other look; selection alone shows hover without setting the cursor.
    int look = selected == 1 ? ButtonHover : state;
    if (enabled == 0) {
        look = ButtonInactive;
    } else if (look == ButtonHover && selected == 0) {
        SetCursorKind(CursorHand);
    }
    // Any look other than normal, hover, clicked or effect, inactive included, uses the disabled
    // picture.
    const Objects::Board* rect = &disabledRect;
    if (look == ButtonNormal) rect = &normalRect;
    else if (look == ButtonHover) rect = &hoverRect;
    else if (look == ButtonClicked || look == ButtonEffect) rect = &pressedRect;
    board->SetSourcePosition(static_cast<float>(rect->x), static_cast<float>(rect->y));
    board->Draw(&world);
    // The effect copy is drawn over the button at its own screen position, without the parent
    // transform.
    if (state == ButtonEffect && effectBoard != nullptr && clickEffect == EnlargeEffect) effectBoard->Draw(nullptr);
}

namespace {
const Objects::ObjectTypeRegistration<ButtonLoader> registration("button");
}  // namespace

Objects::Object* ButtonLoader::Load(Objects::ObjectLoader& loader)
{
    IO::FileLoader& r = loader.Reader();
    auto button = std::make_unique<Button>();
    const bool ok = r.ReadString(button->name) && r.ReadString(button->imageFile) && r.ReadString(button->clickSound) &&
                    Objects::ReadBoard(r, button->normalRect) && Objects::ReadBoard(r, button->hoverRect) &&
                    Objects::ReadBoard(r, button->pressedRect) && Objects::ReadBoard(r, button->disabledRect);
    // The click effect and its option may be missing: the button keeps its defaults for them.
    if (ok && r.ReadString(button->clickEffect)) r.ReadString(button->clickEffectOption);
    // The normal picture's size is the button's.
    if (ok && !Objects::BoardSizeInRange("ButtonLoader: picture", button->normalRect, button->name)) return nullptr;
    // A failed read still goes to FinishLoad, with ok false.
    return Objects::FinishLoad(std::move(button), ok);
}

}  // namespace Controls
