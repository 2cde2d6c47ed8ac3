/*
 * Runs a story message window. Initialize loads the window and wait-icon layouts and applies the
 * settings entry named after the window: this places body and name plate, hooks the buttons and
 * hides the window. Update and Draw follow openState: the body types and draws only when open,
 * while opening and closing slide along slideCurve or fade alpha, switching buttons and face
 * characters with them. A page ends with CommitToHistory passing it to the conductor's backlog and
 * ClearText emptying the window. OnGain stamps the voice's end, and tip terms are hit-tested
 * against areas kept by letter index.
 */
#include "windows/TextBox.h"

#include <algorithm>
#include <vector>

#include "controls/Accessory.h"
#include "controls/Button.h"
#include "controls/Control.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "drawing/Vertex.h"
#include "input/InputManager.h"
#include "objects/Character.h"
#include "objects/ObjectManager.h"
#include "objects/TextRules.h"
#include "platform/system/Clock.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

namespace Objects {
namespace {

// Layers of the story screen whose characters and accessories open and close with the window.
constexpr int FaceLayers[] = {17, 18};
// Alpha per fade step: from 0 a fade-in ends on its 16th step (16 × 16 = 256, capped at 255).
constexpr int FadeSpeed = 16;
constexpr int OpenFaceStep = 34;
constexpr int CloseFaceStep = 10;
constexpr const char* JumpButton = "tbU_JUMP";
constexpr const char* SkipButton = "tbU_SKIP";
constexpr const char* AutoButton = "tbU_AUTO";

template <class Visit>
void ForEachButton(const LayoutObject& layout, Visit visit)
{
    for (const auto& child : layout.children) {
        if (auto* button = dynamic_cast<Controls::Button*>(child.get())) visit(*button);
    }
}

void ReleaseButton(Controls::Button* button)
{
    if (!button) return;
    // A held skip or auto button goes back to its normal look only if it was selected.
    if (button->selected == 1) button->state = Controls::ButtonNormal;
    button->selected = 0;
}

}  // namespace

TextBox::TextBox() { visible = 0; }

TextBox::~TextBox() { Finalize(); }

void TextBox::Finalize()
{
    // Removed from the sound manager's gain listeners first, so no voice report reaches the window
    // while its parts are taken down.
    UnbindVoice();
    body.Finalize();
    openColors.clear();  // with the colour stack
    openColorsForgotten = 0;
    namePlate.Finalize();
    windowLayout.Finalize();
    iconLayout.Finalize();
    tipWord.clear();
    ClearTipAreas();
}

void TextBox::UnbindVoice()
{
    if (auto* sounds = Audio::SoundManager::GetInstance()) sounds->RemoveGainListener(*this);
}

void TextBox::Initialize(const std::string& windowLayoutName, const std::string& iconLayoutName)
{
    body.Initialize();
    namePlate.Initialize();
    scriptFile.clear();
    voiceName.clear();
    speakerName.clear();
    tipWord.clear();
    scriptLine = 0;
    ClearTipAreas();
    windowLayout.Load(windowLayoutName);
    if (!iconLayoutName.empty()) {
        iconLayout.Load(iconLayoutName);
        // The icon's animations restart each time the window is set up.
        iconLayout.ResetAccessoryAnimations();
    }
    // The wait icon stays hidden until Update finds a fully shown, non-empty page.
    iconLayout.visible = 0;
    openState = TextBoxOpen;
    slideCounter = 0;
    speakerIsHeroine = 0;

    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    // The entry is looked up by the object's name, so name must be set before this call; without
    // an entry the window keeps unpositioned parts and only logs.
    const Setting::TextBoxSetting::TextBox* entry = settings ? settings->textBox.FindFirst(name) : nullptr;
    if (entry) {
        ApplySetting(*entry);
    } else {
        Debug::DebugManager::Log(name + " textbox initialize error(" + windowLayoutName + ")");
    }
}

void TextBox::ApplySetting(const Setting::TextBoxSetting::TextBox& entry)
{
    body.x = static_cast<float>(entry.textPosition.x);
    body.y = static_cast<float>(entry.textPosition.y);
    namePlate.x = static_cast<float>(entry.namePosition.x);
    namePlate.y = static_cast<float>(entry.namePosition.y);
    body.fontKey = Utility::FormatWithNumber(entry.font.Name, entry.font.size);
    body.colorStack.push_back(entry.font.foreColor);
    body.shadowColor = entry.font.shadowColor;
    body.outlineColor = entry.font.lineColor;
    body.withShadow = entry.font.withShadow;
    body.withOutline = entry.font.withLine;
    nameFontKey = Utility::FormatWithNumber(entry.nameFont.Name, entry.nameFont.size);
    nameColor = entry.nameFont.foreColor;
    // The name is drawn with the body's shadow and outline; the name font gives only face, size
    // and fill.
    namePlate.shadowColor = entry.font.shadowColor;
    namePlate.outlineColor = entry.font.lineColor;
    namePlate.withShadow = entry.font.withShadow;
    namePlate.withOutline = entry.font.withLine;
    // Buttons are bound here, once per setup. Hide then leaves the window closed with its buttons
    // off until it is opened.
    HookButtons();
    Hide();
}

bool TextBox::NamePlateFull() const
{
    // Full at MaxNamePlateLetters letters, or once the pen reaches the screen's right edge: with a
    // width of 1280, a window at 0 and a plate at 100, a pen at 1180 is full.
    if (namePlate.letters.size() >= MaxNamePlateLetters) return true;
    const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    // Without graphics the width is 0, and only the letter count limits the plate.
    const int width = graphics != nullptr ? graphics->GetGameWidth() : 0;
    return width > 0 && static_cast<int>(x + namePlate.x) + namePlate.penX >= width;
}

void TextBox::SetSpeakerName(std::string_view speaker)
{
    speakerName = std::string(speaker);
    // The names of one page follow one another on the plate (it is emptied with the page). A
    // script that names speakers without ending its page would grow it for good: the plate makes
    // no letter past what it can show, and its text is what it shows.
    for (const TextPiece& piece : ReadPlainText(ShownSpeakerName(speaker))) {
        // Line breaks skip the fullness check and go in as a letter plus the tag in the text.
        if (piece.kind == TextPiece::Kind::LineFeed) {
            namePlate.AddLetter(TextTags::LineBreak, nameFontKey, nameColor, 1, 1, nameColor, namePlate.shadowColor,
                                namePlate.outlineColor);
            namePlate.text += TextTags::LineBreak;
            continue;
        }
        if (NamePlateFull()) {
            // Logged once per page: ClearText resets the flag.
            if (nameLettersDropped == 0) {
                Debug::DebugManager::Log("name plate full: speaker names past what it can show are dropped(" + name +
                                         ")");
            }
            nameLettersDropped = 1;
            break;
        }
        // The text grows only by letters the plate made, so text and letters stay alike.
        if (namePlate.AddShownLetter(piece.text, nameFontKey, nameColor, 1, 1, nameColor, namePlate.shadowColor,
                                     namePlate.outlineColor))
            namePlate.text += piece.text;
    }
}

int TextBox::ClearText()
{
    body.Clear();
    namePlate.Clear();
    speakerName.clear();
    tipWord.clear();
    voiceName.clear();
    ClearTipAreas();
    // Unbound first: an end reported by the sound thread in between would mark the next page.
    UnbindVoice();
    // Reset after unbinding, so the next page waits for its own voice's end.
    voiceEnded = 0;
    iconLayout.visible = 0;
    speakerIsHeroine = 0;
    lettersDropped = 0;
    nameLettersDropped = 0;
    return 0;
}

int TextBox::CommitToHistory()
{
    // A window without a conductor (the backlog's) shows records, it never makes them.
    if (!conductor) return 0;
    {
        // Only the dialogue window's page carries its voice into the backlog.
        const std::string voice = name == "dialogue" ? voiceName : std::string();
        std::string speaker;
        if (name == "monologue") {
            speaker = "__monologue__";
        } else if (speakerIsHeroine == 1) {
            speaker = "%name%";
        } else {
            speaker = speakerName;
        }
        conductor->AddBacklogRecord(body.text, voice, speaker, scriptFile, scriptLine);
    }
    // The snapshot comes after the record is added, so it already holds this page.
    const int result = conductor->scene ? conductor->scene->SaveBacklog() : 0;
    // The heroine flag covers one page only.
    speakerIsHeroine = 0;
    return result;
}

bool TextBox::Skipping() const { return conductor != nullptr && conductor->IsSkipping(); }

void TextBox::SetOpenState(int state)
{
    openState = state;
    switch (state) {
    case TextBoxOpen:
        alpha = 255;
        x = 0.0f;
        y = 0.0f;
        break;
    case TextBoxOpening:
        // While skipping, opening and closing take effect at once instead of moving.
        if (Skipping()) {
            Show();
            visible = 1;
        } else {
            BeginOpen();
        }
        break;
    case TextBoxClosing:
        if (Skipping()) {
            Hide();
        } else {
            BeginClose();
        }
        break;
    case TextBoxClosed:
        x = 0.0f;
        // The same offset at which a slide-style hide leaves the window.
        y = static_cast<float>(SlideDistance);
        break;
    default:
        break;
    }
}

void TextBox::BeginOpen()
{
    if (isSlide == 1) {
        // SlideInStep subtracts the curve from SlideDistance over counters 0 to SlideLastStep, so
        // the window rises toward 0.
        slideCurve.Init(Utility::IncrementCalculator::EaseOut, static_cast<float>(SlideDistance), SlideLastStep);
        // A sliding window is opaque while it moves; a fading one keeps its alpha for FadeInStep
        // to raise.
        alpha = 255;
    }
    SetFaceLayerState(CharacterFadingIn, OpenFaceStep);
    visible = 1;
}

void TextBox::BeginClose()
{
    if (isSlide == 1) {
        slideCurve.Init(Utility::IncrementCalculator::EaseIn, static_cast<float>(SlideDistance), SlideLastStep);
    }
    SetFaceLayerState(CharacterFadingOutKeep, CloseFaceStep);
    // Buttons go off when the close starts and come back only when an opening finishes.
    SetButtonsEnabled(0);
}

void TextBox::Show()
{
    if (isSlide == 1) {
        ShowSlideStyle();
    } else {
        ShowFadeStyle();
    }
    visible = 1;
}

void TextBox::Hide()
{
    if (isSlide == 1) {
        HideSlideStyle();
    } else {
        HideFadeStyle();
    }
}

void TextBox::ShowSlideStyle()
{
    x = 0.0f;
    y = 0.0f;
    alpha = 255;
    openState = TextBoxOpen;
    scriptHidden = 0;
    // Faces are shown at full alpha with the window; characters fading out to be deleted keep that
    // state.
    SetFaceLayerCharacters(CharacterShown, 255);
    SetButtonsEnabled(1);
}

void TextBox::HideSlideStyle()
{
    x = 0.0f;
    y = static_cast<float>(SlideDistance);
    openState = TextBoxClosed;
    SetFaceLayerCharacters(CharacterFadingOutKeep, 0);
    SetButtonsEnabled(0);
}

void TextBox::ShowFadeStyle()
{
    alpha = 255;
    openState = TextBoxOpen;
    scriptHidden = 0;
    SetFaceLayerCharacters(CharacterShown, 255);
    SetButtonsEnabled(1);
}

void TextBox::HideFadeStyle()
{
    alpha = 0;
    openState = TextBoxClosed;
    SetFaceLayerCharacters(CharacterFadingOutKeep, 0);
    SetButtonsEnabled(0);
}

void TextBox::SlideInStep()
{
    x = 0.0f;
    y = static_cast<float>(static_cast<int>(static_cast<float>(SlideDistance) - slideCurve.Value(slideCounter)));
    // The last step is SlideLastStep itself, so a slide-in takes SlideLastStep + 1 updates before
    // the window counts as open.
    if (slideCounter == SlideLastStep) {
        openState = TextBoxOpen;
        scriptHidden = 0;
        SetButtonsEnabled(1);
        slideCounter = 0;
    } else {
        ++slideCounter;
    }
}

void TextBox::SlideOutStep()
{
    x = 0.0f;
    y = static_cast<float>(static_cast<int>(slideCurve.Value(slideCounter)));
    // The counter rises before the check, so a slide-out also takes SlideLastStep + 1 updates.
    if (++slideCounter > SlideLastStep) {
        openState = TextBoxClosed;
        slideCounter = 0;
    }
}

void TextBox::FadeInStep()
{
    alpha = std::min(255, alpha + FadeSpeed);
    // Open only at full alpha; from 0 that is the 16th step.
    if (alpha == 255) {
        openState = TextBoxOpen;
        scriptHidden = 0;
        SetButtonsEnabled(1);
    }
}

void TextBox::FadeOutStep()
{
    alpha = std::max(0, alpha - FadeSpeed);
    // From 255 a fade-out reaches 0 on its 16th step (255 − 15 × 16 = 15, then 0).
    if (alpha == 0) openState = TextBoxClosed;
}

Scenario::IStoryScreen* TextBox::CurrentStoryScreen() const
{
    // Button presses count only while the story screen is the current scene.
    if (!conductor || !conductor->scene || !conductor->scene->IsCurrentScene()) return nullptr;
    return conductor->scene;
}

template <class Visit>
void TextBox::ForEachFaceLayerObject(Visit visit) const
{
    Scenario::IStoryScreen* screen = conductor ? conductor->scene : nullptr;
    ObjectManager* objects = screen ? screen->GetObjectManager() : nullptr;
    if (!objects) return;
    std::vector<Object*> layerObjects;
    for (const int layerIndex : FaceLayers) {
        layerObjects.clear();
        objects->GetLayerObjects(layerIndex, layerObjects);
        for (Object* object : layerObjects) visit(object);
    }
}

void TextBox::SetFaceLayerState(int state, int step)
{
    ForEachFaceLayerObject([&](Object* object) {
        if (auto* character = dynamic_cast<Character*>(object)) {
            // A character fading out to be deleted keeps that state, so opening the window does
            // not bring it back.
            if (character->state == CharacterFadingOutDelete) return;
            character->state = state;
            character->fadeStep = step;
        } else if (auto* accessory = dynamic_cast<Controls::Accessory*>(object)) {
            if (accessory->fadeMode == Controls::AccessoryFadingOutDelete) return;
            // Accessories take the same state and step, in their own fadeMode.
            accessory->fadeMode = state;
            accessory->fadeStep = step;
        }
    });
}

void TextBox::SetFaceLayerCharacters(int state, int faceAlpha)
{
    ForEachFaceLayerObject([&](Object* object) {
        auto* character = dynamic_cast<Character*>(object);
        if (!character || character->state == CharacterFadingOutDelete) return;
        character->state = state;
        character->alpha = faceAlpha;
    });
}

void TextBox::OnGain(int level, int position)
{
    (void)level;
    // Once the end is recorded, later reports are ignored until ClearText resets the flag, so the
    // time is stamped once per page.
    if (voiceEnded.load() == 1) return;
    // A position of -1 reports the voice's end; its time is what the auto mode counts from.
    if (position == -1) {
        voiceEnded = 1;
        if (conductor) conductor->waitTimeStamp = Platform::timeGetTime();
    } else {
        voiceEnded = 0;
    }
}

void TextBox::Update()
{
    if (visible == 0) return;
    windowLayout.Update();
    iconLayout.Update();
    // The typewriter stands still while the window moves.
    if (openState == TextBoxOpen) body.Update();
    namePlate.Update();
    // The opening and closing steps run after the parts update, so a state reached here already
    // shows in this frame's Draw.
    if (openState == TextBoxOpening) {
        if (isSlide == 1) {
            SlideInStep();
        } else {
            FadeInStep();
        }
    } else if (openState == TextBoxClosing) {
        if (isSlide == 1) {
            SlideOutStep();
        } else {
            FadeOutStep();
        }
    }
    // Tested every update, so the cursor follows the mouse over tip terms.
    if (auto* input = Input::InputManager::GetInstance()) HitTestTip(input->GetCursorPosition());
    // An empty page counts as fully shown but has nothing to wait on.
    iconLayout.visible = body.IsFullyShown() && body.revealedCount > 0 ? 1 : 0;
}

void TextBox::Draw()
{
    if (visible == 0) return;
    // One world transform for every part, so the slide offset moves the layouts, body and plate
    // together.
    const Transform world = WorldTransform(*this, nullptr);
    windowLayout.alpha = alpha;
    windowLayout.DrawWithParent(&world);
    // The body is drawn only when fully open, so it is hidden while the window slides or fades.
    if (openState == TextBoxOpen) body.DrawWithParent(&world);
    if (iconLayout.visible != 0) {
        iconLayout.alpha = alpha;
        iconLayout.DrawWithParent(&world);
    }
    // The plate's letters take the window's alpha each frame, so names fade with the window.
    for (const auto& letter : namePlate.letters) {
        if (letter->board && letter->board->vertex) letter->board->vertex->alpha = static_cast<std::uint8_t>(alpha);
    }
    namePlate.DrawWithParent(&world);
}

// Buttons

void TextBox::HookButtons()
{
    ForEachButton(windowLayout, [this](Controls::Button& button) {
        // A press marks the screen's pending name as deciding, and the click that follows puts the
        // button's name in its place.
        button.clickEffect = Controls::EnlargeEffect;
        Controls::Bind(button, Controls::EventPressedWithEffect, this, &TextBox::OnButtonPressed);
        Controls::Bind(button, Controls::EventClick, this, &TextBox::OnButtonClicked);
    });
}

void TextBox::OnButtonPressed(Controls::Control* button)
{
    (void)button;
    Scenario::IStoryScreen* screen = CurrentStoryScreen();
    // Only an idle screen is marked, so a press does not overwrite a name already pending.
    if (screen && screen->PendingButtonName().empty()) screen->PendingButtonName() = PendingButtonDeciding;
}

void TextBox::OnButtonClicked(Controls::Control* button)
{
    Scenario::IStoryScreen* screen = CurrentStoryScreen();
    // The name is taken only while the deciding mark set by a press is still there.
    if (screen && button && screen->PendingButtonName() == PendingButtonDeciding) {
        screen->PendingButtonName() = button->name;
    }
}

void TextBox::SetButtonsEnabled(int enabled)
{
    const Variable::PlayData* play = Variable::PlayData::GetInstance();
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    // Jumping ahead stays off inside a choice, otherwise it follows the player's option alone.
    const int jumpEnabled = play && play->selectflag == 1 ? 0 : (preference ? preference->jumpmode : 1);
    ForEachButton(windowLayout, [&](Controls::Button& button) {
        // Every other button follows enabled.
        button.enabled = button.name == JumpButton ? jumpEnabled : enabled;
    });
}

Controls::Button* TextBox::FindButton(std::string_view buttonName) const
{
    Controls::Button* found = nullptr;
    for (const auto& child : windowLayout.children) {
        auto* button = dynamic_cast<Controls::Button*>(child.get());
        if (button && button->name == buttonName) {
            found = button;
            break;
        }
    }
    return found;
}

void TextBox::ReleaseSkipButton() { ReleaseButton(FindButton(SkipButton)); }

void TextBox::ReleaseAutoButton() { ReleaseButton(FindButton(AutoButton)); }

// Tip areas

void TextBox::AddTipArea(int left, int top, int right, int bottom, int letterIndex)
{
    // Areas are made only while a tip word is open, each named after it.
    if (tipWord.empty()) return;
    auto area = std::make_unique<TipArea>();
    area->tipName = tipWord;
    const int bodyX = static_cast<int>(body.x);
    const int bodyY = static_cast<int>(body.y);
    // Letter coordinates are relative to the body, so they are shifted by its position.
    area->left = left + bodyX;
    area->right = right + bodyX;
    area->top = top + bodyY;
    // The cell's leading below the glyph does not count as the term.
    area->bottom = bottom + static_cast<int>(body.y - 8.0f);
    tipAreas.emplace(letterIndex, std::move(area));
}

void TextBox::AddTipLetter(int letterIndex)
{
    // Indexes outside the body's letters, or no open tip word, add nothing.
    if (tipWord.empty() || letterIndex < 0 || letterIndex >= static_cast<int>(body.letters.size())) return;
    const TextLetter& letter = *body.letters[static_cast<std::size_t>(letterIndex)];
    int width = 0;
    int height = 0;
    // A letter without a picture gets a zero-width area, which no point can hit.
    if (letter.board && letter.board->vertex) {
        width = letter.board->vertex->width;
        height = letter.board->vertex->height;
    }
    AddTipArea(letter.x, letter.y, letter.x + width, letter.y + height, letterIndex);
}

const TipArea* TextBox::HitTestTip(const Input::Point& point)
{
    // Tips answer only in the open window, and the cursor is then left unchanged.
    if (openState != TextBoxOpen) return nullptr;
    const TipArea* hit = nullptr;
    for (const auto& [letterIndex, area] : tipAreas) {
        // Ascending indexes: nothing later is revealed either.
        if (letterIndex > body.revealedCount) break;
        if (point.x >= area->left && point.x < area->right && point.y >= area->top && point.y < area->bottom) {
            hit = area.get();
            break;
        }
    }
    if (hit) {
        // Hand over a term, arrow elsewhere.
        Controls::SetCursorKind(Controls::CursorHand);
    } else {
        Controls::AskForArrow();
    }
    return hit;
}

void TextBox::ClearTipAreas() { tipAreas.clear(); }

}  // namespace Objects
