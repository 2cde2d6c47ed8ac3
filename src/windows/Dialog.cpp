/*
 * Shows a yes/no dialog or a one-button notice over a half-alpha black board. Open loads the
 * layout from the dialogue settings, trims its buttons to the chosen form, sets the message text
 * and binds the buttons to OnAnswerClicked, which records the answer. Update and Draw pass on to
 * the layout and the message. Finalize sets answer back to 0 and hands the board back to the
 * texture board manager; the destructor calls it.
 */
#include "windows/Dialog.h"

#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "input/InputManager.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"
#include "variable/Preference.h"

namespace Objects {
namespace {

constexpr std::string_view YesButton = "adv_yes";
constexpr std::string_view NoButton = "adv_no";
// The one button of a notice, in a layout that has one.
constexpr std::string_view OkButton = "adv_ok";
// Values left in answer: 2 for yes or OK, 1 for no, 0 while nothing has been clicked.
constexpr int YesAnswer = 2;
constexpr int NoAnswer = 1;
constexpr int ClickEvent = 1;

}  // namespace

Dialog::~Dialog() { Finalize(); }

void Dialog::Finalize()
{
    answer = 0;
    dialogLayout.Finalize();
    if (dimBoard) {
        // The pointer is cleared even when the manager is gone, so the next Open creates a new
        // board.
        if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(dimBoard);
        dimBoard = nullptr;
    }
}

void Dialog::Update()
{
    dialogLayout.Update();
    messageText.Update();
}

void Dialog::Draw()
{
    // Drawn first, so the board lies beneath the layout and the text.
    if (dimBoard) dimBoard->Draw(nullptr);
    dialogLayout.Draw();
    messageText.Draw();
}

void Dialog::OnLeftButtonDown(Input::Point& point)
{
    // Button-down goes straight to every child that listens to the mouse. Up and move pass through
    // the layout's own handlers.
    for (const auto& child : dialogLayout.children) {
        if (auto* listener = dynamic_cast<Input::IMouseListener*>(child.get())) listener->OnLeftButtonDown(point);
    }
}

void Dialog::OnLeftButtonUp(Input::Point& point) { dialogLayout.OnLeftButtonUp(point); }

void Dialog::OnMouseMove(Input::Point& point) { dialogLayout.OnMouseMove(point); }

void Dialog::Show(std::string_view name, std::string_view message) { Open(name, message, false); }

void Dialog::ShowNotice(std::string_view name, std::string_view message) { Open(name, message, true); }

namespace {

// Leaves the buttons of the other form out of the layout, before they are read; a notice without
// a button of its own keeps "adv_yes" alone, centred between the places of the two answers.
void KeepButtonsOf(LayoutObject& layout, bool notice)
{
    const bool ownButton = notice && layout.FindChild(OkButton) != nullptr;
    Object* yes = layout.FindChild(YesButton);
    Object* no = layout.FindChild(NoButton);
    // Example: yes at x 100 and 80 wide, no at x 300 and 120 wide, gives ((400) + 20) / 2 = 210.
    // That puts yes's centre at 250, halfway between the two buttons' centres (140 and 360).
    if (notice && !ownButton && yes != nullptr && no != nullptr)
        yes->x = ((yes->x + no->x) + static_cast<float>(no->GetWidth() - yes->GetWidth()) / 2) / 2;
    // A dialog drops "adv_ok". A notice with its own button drops yes and no; one without drops
    // only no.
    std::erase_if(layout.children, [&](const std::unique_ptr<Object>& child) {
        if (!notice) return child->name == OkButton;
        if (ownButton) return child->name == YesButton || child->name == NoButton;
        return child->name == NoButton;
    });
}

}  // namespace

void Dialog::Open(std::string_view name, std::string_view message, bool notice)
{
    dialogName = std::string(name);
    // Defaults for a missing setting manager; static, so the reference stays valid after Open.
    static const Setting::DialogueSetting noSettings;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const Setting::DialogueSetting& setting = settings ? settings->dialog : noSettings;

    // A plain black quad over the whole game screen at half alpha.
    if (!dimBoard) {
        const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
        auto* boards = Drawing::TextureBoardManager::GetInstance();
        // Created once and reused on later opens; it is recoloured below on every open.
        if (graphics && boards) dimBoard = boards->CreateBoard(graphics->GetGameWidth(), graphics->GetGameHeight(), 0);
    }
    if (dimBoard && dimBoard->vertex) {
        dimBoard->vertex->alpha = 128;
        for (std::uint32_t& color : dimBoard->vertex->colors) color = 0xFF000000u;
    }

    // The callback runs while the layout loads, before the buttons are looked up below, so removed
    // buttons are never bound.
    dialogLayout.Load(setting.object, [notice](LayoutObject& layout) { KeepButtonsOf(layout, notice); });
    dialogLayout.visible = 1;
    dialogLayout.alpha = 255;

    const Setting::SettingFont& font = setting.font;
    messageText.SetText(message, Utility::FormatWithNumber(font.Name, font.size), font.foreColor, font.withShadow,
                        font.withLine, font.foreColor, font.shadowColor, font.lineColor);
    messageText.x = static_cast<float>(setting.position.x);
    messageText.y = static_cast<float>(setting.position.y);

    // The answering button ("adv_yes", or a notice's own) takes the cursor.
    for (std::string_view buttonName : {OkButton, YesButton, NoButton}) {
        auto* button = dynamic_cast<Controls::Button*>(dialogLayout.FindChild(buttonName));
        if (button == nullptr) continue;
        button->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*button, ClickEvent, this, &Dialog::OnAnswerClicked);
        // The no button answers clicks but never takes the cursor.
        if (buttonName == NoButton) continue;
        const Variable::Preference* preference = Variable::Preference::GetInstance();
        Input::InputManager* input = Input::InputManager::GetInstance();
        // The cursor moves only when the cursorautomode option is on, to the button's centre, e.g.
        // x 210 and width 80 give 250.
        if (preference && preference->cursorautomode != 0 && input) {
            const Input::Point centre{static_cast<int>(button->x) + button->GetWidth() / 2,
                                      static_cast<int>(button->y) + button->GetHeight() / 2};
            input->SetCursorPosition(centre);
        }
    }
}

void Dialog::OnAnswerClicked(Controls::Control* button)
{
    // Buttons with other names leave answer as it was.
    if (!button) return;
    if (button->name == YesButton || button->name == OkButton) {
        answer = YesAnswer;
    } else if (button->name == NoButton) {
        answer = NoAnswer;
    }
}

}  // namespace Objects
