/*
 * Builds a dictionary entry from the "Word_Box" layout. Initialize loads the layout, hides its
 * cursor and new-mark pictures, and places the word text at the title child's position. SetWord
 * then fills the text with either the term or the placeholder, depending on a system variable.
 * Draw shows the highlight picture only while `highlighted` is non-zero. Pointer moves and
 * releases inside the word's rectangle recolour it, set the hand cursor and fire the click event.
 */
#include "controls/WordItem.h"

#include "input/MouseDecorater.h"
#include "objects/BoardObject.h"
#include "platform/graphics/Matrix.h"
#include "setting/SettingManager.h"
#include "utility/Saturate.h"
#include "utility/SharedConstants.h"
#include "utility/TextUtility.h"
#include "variable/SystemVariableManager.h"

namespace Controls {
namespace {

constexpr int ClickEvent = 1;
constexpr int HandCursor = 1;

// Returns null when the child is absent or is not a board; otherwise the picture comes back
// invisible and fully transparent.
Objects::BoardObject* HiddenPicture(Objects::LayoutObject& layout, std::string_view name)
{
    auto* picture = dynamic_cast<Objects::BoardObject*>(layout.FindChild(name));
    if (picture) {
        picture->visible = 0;
        picture->alpha = 0;
    }
    return picture;
}

}  // namespace

void WordItem::Initialize()
{
    layout.Load("Word_Box");
    layout.visible = 1;
    layout.alpha = 255;
    // A null highlight picture also turns off both mouse handlers below.
    highlightPicture = HiddenPicture(layout, "word_cursor");
    newMark = HiddenPicture(layout, "word_new");
    // Without a title child, the word keeps its own coordinates.
    if (const Objects::Object* title = layout.FindChild("word_title")) {
        word.x = title->x;
        word.y = title->y;
    }
}

void WordItem::Finalize()
{
    highlightPicture = nullptr;
    newMark = nullptr;
}

void WordItem::Update()
{
    layout.Update();
    word.Update();
}

void WordItem::Draw()
{
    if (visible == 0) return;
    // The highlight is hidden every frame first, so an item that is no longer highlighted does not
    // keep showing it.
    if (highlightPicture) {
        highlightPicture->alpha = 0;
        highlightPicture->visible = 0;
    }
    // One translation is built per frame and shared, so the highlight and the word move together.
    const Objects::Transform at = Platform::Graphics::MatrixTranslation(x + offsetX, y + offsetY, 0.0f);
    if (highlighted != 0 && highlightPicture) {
        highlightPicture->alpha = 255;
        highlightPicture->visible = 1;
        highlightPicture->DrawWithParent(&at);
    }
    word.DrawWithParent(&at);
}

bool WordItem::InWord(const Input::Point& point)
{
    // The hit rectangle starts at the item position plus the word's position inside the layout,
    // both turned into ints before adding.
    const int left = Utility::SaturatingAdd(Utility::SaturateCast<int>(x), Utility::SaturateCast<int>(word.x));
    const int top = Utility::SaturatingAdd(Utility::SaturateCast<int>(y), Utility::SaturateCast<int>(word.y));
    return Objects::RectContains(left, top, word.GetWidth(), word.GetHeight(), point.x, point.y);
}

void WordItem::OnLeftButtonUp(Input::Point& point)
{
    // Releases are ignored without a highlight picture or while the item is hidden.
    if (!highlightPicture || visible == 0) return;
    if (InWord(point)) FireEvent(ClickEvent);
}

void WordItem::OnMouseMove(Input::Point& point)
{
    if (!highlightPicture || visible == 0) return;
    if (InWord(point)) {
        // The word turns red and the hand cursor is requested on every move inside. Leaving
        // restores white but does not change the cursor here.
        word.SetLettersColor(0xFFFF0000u);
        if (Input::MouseDecorater* cursor = Input::MouseDecorater::GetInstance()) cursor->SetKind(HandCursor);
    } else {
        word.SetLettersColor(0xFFFFFFFFu);
    }
}

void WordItem::SetWord(std::string_view term)
{
    // This static default is used when no settings manager exists, so `font` always refers to an
    // object.
    static const Setting::SettingFont noFont;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const Setting::SettingFont& font = settings ? settings->system.defaultFont : noFont;
    // The key combines the font's name with its size.
    const std::string fontKey = Utility::AppendTwoDigits(font.Name, font.size);
    word.Clear();
    // The value stays 0 when no variable manager exists, and then the placeholder is shown.
    int unlocked = 0;
    if (const Variable::SystemVariableManager* variables = Variable::SystemVariableManager::GetInstance()) {
        variables->Get(variableName, unlocked);
    }
    // Only a variable value above 0 reveals the term; 0 or a negative value shows UnknownWordText.
    word.SetText(unlocked > 0 ? term : UnknownWordText, fontKey, 0xFFFFFFFFu, 1, 1, 0xFFFFFFFFu, 0x40C8C8C8u,
                 0xC0808080u);
}

}  // namespace Controls
