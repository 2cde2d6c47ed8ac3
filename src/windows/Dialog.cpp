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
    if (dimBoard) dimBoard->Draw(nullptr);
    dialogLayout.Draw();
    messageText.Draw();
}

void Dialog::OnLeftButtonDown(Input::Point& point)
{
    for (const auto& child : dialogLayout.children) {
        if (auto* listener = dynamic_cast<Input::IMouseListener*>(child.get())) listener->OnLeftButtonDown(point);
    }
}

void Dialog::OnLeftButtonUp(Input::Point& point) { dialogLayout.OnLeftButtonUp(point); }

void Dialog::OnMouseMove(Input::Point& point) { dialogLayout.OnMouseMove(point); }

void Dialog::Show(std::string_view name, std::string_view message)
{
    dialogName = std::string(name);
    static const Setting::DialogueSetting noSettings;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const Setting::DialogueSetting& setting = settings ? settings->dialog : noSettings;

    // A plain black quad over the whole game screen at half alpha.
    if (!dimBoard) {
        const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
        auto* boards = Drawing::TextureBoardManager::GetInstance();
        if (graphics && boards) dimBoard = boards->CreateBoard(graphics->GetGameWidth(), graphics->GetGameHeight(), 0);
    }
    if (dimBoard && dimBoard->vertex) {
        dimBoard->vertex->alpha = 128;
        for (std::uint32_t& color : dimBoard->vertex->colors) color = 0xFF000000u;
    }

    dialogLayout.Load(setting.object);
    dialogLayout.visible = 1;
    dialogLayout.alpha = 255;

    const Setting::SettingFont& font = setting.font;
    messageText.SetText(message, Utility::FormatWithNumber(font.Name, font.size), font.foreColor, font.withShadow,
                        font.withLine, font.foreColor, font.shadowColor, font.lineColor);
    messageText.x = static_cast<float>(setting.position.x);
    messageText.y = static_cast<float>(setting.position.y);

    if (auto* yes = dynamic_cast<Controls::Button*>(dialogLayout.FindChild(YesButton))) {
        yes->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*yes, ClickEvent, this, &Dialog::OnAnswerClicked);
        const Variable::Preference* preference = Variable::Preference::GetInstance();
        Input::InputManager* input = Input::InputManager::GetInstance();
        if (preference && preference->cursorautomode != 0 && input) {
            const Input::Point centre{static_cast<int>(yes->x) + yes->GetWidth() / 2,
                                      static_cast<int>(yes->y) + yes->GetHeight() / 2};
            input->SetCursorPosition(centre);
        }
    }
    if (auto* no = dynamic_cast<Controls::Button*>(dialogLayout.FindChild(NoButton))) {
        no->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*no, ClickEvent, this, &Dialog::OnAnswerClicked);
    }
}

void Dialog::OnAnswerClicked(Controls::Control* button)
{
    if (!button) return;
    if (button->name == YesButton) {
        answer = YesAnswer;
    } else if (button->name == NoButton) {
        answer = NoAnswer;
    }
}

}  // namespace Objects
