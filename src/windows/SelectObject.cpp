/*
 * Builds and runs the choice list. Show loads the list layout for the choice count, makes one box
 * per anchor found in it, then renames and binds each box's button. Update then steps selectState
 * from fading in through waiting to fading out. Keys and the mouse move cursor only while waiting;
 * Enter, or a click that sets decided for the next Update, starts the fade-out. Its last step
 * finalizes the boxes and reports state 3. Each box draws its layout and letters at the list's
 * alpha.
 */
#include "windows/SelectObject.h"

#include <cstdio>

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/TextureBoard.h"
#include "input/InputManager.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "io/ResourceFile.h"
#include "platform/fs/FileSystem.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"

namespace Objects {
namespace {

constexpr std::string_view BoxLayoutName = "ADV_select_Box";
constexpr std::string_view TextAnchorName = "adv_select_textbox";
constexpr std::string_view ButtonPrefix = "adv_select";
constexpr int ClickEvent = 1;
constexpr int KeyEnter = 28, KeyPadEnter = 156, KeyUp = 200, KeyLeft = 203, KeyRight = 205, KeyDown = 208;

// White space at both ends removed, on whole letters (ASCII blanks and the ideographic space).
std::string Trimmed(std::string_view text)
{
    // Reports whether a blank starts at position and how many bytes it spans: one for an ASCII
    // blank, three for the ideographic space literal.
    const auto blankAt = [&](std::size_t position, std::size_t& length) {
        if (position < text.size() && (text[position] == ' ' || text[position] == '\t' || text[position] == '\r' ||
                                       text[position] == '\n')) {
            length = 1;
            return true;
        }
        if (text.substr(position, 3) == "　") {
            length = 3;
            return true;
        }
        return false;
    };
    std::size_t begin = 0;
    std::size_t length = 0;
    while (blankAt(begin, length)) begin += length;
    std::size_t end = text.size();
    // The end is trimmed on its own so that the three-byte space can be matched backwards. The
    // size check keeps that match from reaching into the trimmed start.
    while (end > begin) {
        if (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n') {
            --end;
        } else if (end - begin >= 3 && text.substr(end - 3, 3) == "　") {
            end -= 3;
        } else {
            break;
        }
    }
    // A text of blanks only yields an empty string, since end stops at begin.
    return std::string(text.substr(begin, end - begin));
}

// The number after "adv_select" in a button's name; 0 when there is none.
int ChoiceNumber(const std::string& name)
{
    int number = 0;
    // A name without the prefix gives 0. "adv_select_box" also gives 0, since sscanf finds no
    // number after the prefix.
    if (name.compare(0, ButtonPrefix.size(), ButtonPrefix) != 0) return 0;
    if (std::sscanf(name.c_str() + ButtonPrefix.size(), "%d", &number) != 1) return 0;
    return number;
}

bool LayoutExists(const std::string& name)
{
    // Looks where resources are read from, the archive or the disk, so Show can tell whether the
    // layout it asked for exists.
    if (IO::ReadsFromArchives(IO::ResourceKind::Asset)) {
        const IO::PackedFileManager* packed = IO::PackedFileManager::GetInstance();
        return packed && packed->IsPacked("Layout\\" + name + ".qvlay");
    }
    const IO::FileManager* files = IO::FileManager::GetInstance();
    return files && Platform::Fs::FileExists(files->GetPath(IO::FileManager::Layout) + name + ".qvlay");
}

}  // namespace

// ---- one box ----------------------------------------------------------------------------------

void SelectBoxParts::Initialize()
{
    // Every box loads the same layout; its button gets its numbered name and its handler later, in
    // SelectObject::Show.
    boxLayout.Load(std::string(BoxLayoutName));
    boxLayout.alpha = 0;
    boxLayout.visible = 1;
    if (!GetButton()) {
        Debug::DebugManager::Log("select box has no button(" + std::string(BoxLayoutName) + ")");
    }
    // Without the anchor, the text keeps the position it had.
    if (const Object* anchor = boxLayout.FindChild(TextAnchorName)) {
        textObject.x = anchor->x;
        textObject.y = anchor->y;
    }
    textObject.Clear();
    // An empty choice leaves the box with its layout and no letters.
    if (choiceText.empty()) return;
    choiceText = Trimmed(choiceText);
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    static const Setting::SettingFont noFont;
    const Setting::SettingFont& face = settings ? settings->select.font : noFont;
    // Face and size come from the select font, colours from the backlog's word font.
    const Setting::SettingFont& colors = settings ? settings->history.wordFont : noFont;
    textObject.SetText(choiceText, Utility::FormatWithNumber(face.Name, face.size), colors.foreColor,
                       colors.withShadow, colors.withLine, colors.foreColor, colors.shadowColor, colors.lineColor);
    for (const auto& letter : textObject.letters) {
        // Letters start transparent; Draw gives them the list's alpha each frame.
        if (letter->board && letter->board->vertex) letter->board->vertex->alpha = 0;
    }
    textObject.visible = 1;
}

void SelectBoxParts::Finalize() { boxLayout.Finalize(); }

void SelectBoxParts::Update()
{
    if (visible == 0) return;
    boxLayout.Update();
    textObject.Update();
}

void SelectBoxParts::Draw()
{
    if (visible == 0) return;
    // The alpha is pushed into the layout and every letter at draw time, so the list's fade
    // reaches each box without the box fading on its own.
    boxLayout.alpha = alpha;
    boxLayout.Draw();
    for (const auto& letter : textObject.letters) {
        if (letter->board && letter->board->vertex) letter->board->vertex->alpha = static_cast<std::uint8_t>(alpha);
    }
    textObject.Draw();
}

void SelectBoxParts::MoveBy(int dx, int dy)
{
    // Offsets add up, so each call moves the parts further; Show calls this once with the anchor's
    // position.
    for (const auto& child : boxLayout.children) {
        child->x += static_cast<float>(dx);
        child->y += static_cast<float>(dy);
    }
    textObject.x += static_cast<float>(dx);
    textObject.y += static_cast<float>(dy);
}

Controls::Button* SelectBoxParts::GetButton() const
{
    // Found by type among the children named like a choice button, never assumed.
    for (const auto& child : boxLayout.children) {
        // A child not named with the prefix is skipped even when it is a button.
        if (child->name.find(ButtonPrefix) == std::string::npos) continue;
        if (auto* button = dynamic_cast<Controls::Button*>(child.get())) return button;
    }
    return nullptr;
}

// ---- the list ---------------------------------------------------------------------------------

void SelectObject::Finalize()
{
    // Clearing destroys the boxes, and each box's destructor finalizes its layout.
    boxes.clear();
    listLayout.Finalize();
}

void SelectObject::Show(const std::vector<std::string>& choices, int count)
{
    visible = 1;
    alpha = 0;
    selectState = 0;
    decided = 0;
    cursor = 0;

    const std::string listName = Utility::FormatWithNumber("ADV_select", count);
    listLayout.Load(listName);  // a missing layout logs its error line
    // Checks for the file itself, so the alpha is reset only when the named layout exists.
    if (LayoutExists(listName)) listLayout.alpha = 0;

    int number = 1;
    // Counts beyond the texts are ignored: a count of 4 with three texts builds at most three
    // boxes.
    const int shown = std::min<int>(count, static_cast<int>(choices.size()));
    for (int c = 0; c < shown; ++c) {
        const Object* anchor = listLayout.FindChild(Utility::FormatWithNumber("adv_select_box", number));
        // Numbers rise only for boxes that are made, so button numbers run from 1 up to
        // boxes.size(), which the bounds check in OnChoiceClicked relies on.
        if (!anchor) continue;
        auto box = std::make_unique<SelectBoxParts>();
        box->choiceText = choices[static_cast<std::size_t>(c)];
        box->Initialize();
        box->MoveBy(static_cast<int>(anchor->x), static_cast<int>(anchor->y));
        if (Controls::Button* button = box->GetButton()) {
            // ChoiceNumber later reads this number back to find the box's index.
            button->name = Utility::FormatWithNumber(ButtonPrefix, number);
            Controls::Bind(*button, ClickEvent, this, &SelectObject::OnChoiceClicked);
        }
        boxes.push_back(std::move(box));
        ++number;
    }
    // One Update at once runs the first fade step and the highlight, so alpha is 10 after Show.
    Update();
}

void SelectObject::OnChoiceClicked(Controls::Control* button)
{
    if (!button) return;
    const int number = ChoiceNumber(button->name);
    // Rejects names without a number and numbers past the boxes built.
    if (number <= 0 || number > static_cast<int>(boxes.size())) return;
    cursor = number - 1;
    decided = 1;
    // Input is switched off with the decision; the next Update turns decided into the closing
    // state.
    if (Input::InputManager* input = Input::InputManager::GetInstance()) input->inputAvailable = 0;
}

int SelectObject::FadeInStep()
{
    const int sum = alpha + 10;
    alpha = std::min(255, sum);
    // From 0 in steps of 10 the fade takes 26 steps: the 26th sum is 260, capped at 255, and
    // reports state 1, waiting.
    return sum >= 255 ? 1 : 0;
}

int SelectObject::FadeOutStep()
{
    // From 255 the alpha is 5 after 25 steps; the 26th step hides the list, finalizes it and
    // reports 3.
    if (alpha >= 11) {
        alpha -= 10;
        return 2;
    }
    visible = 0;
    // Finalize drops the boxes, so no box is updated or drawn after this.
    Finalize();
    alpha = 0;
    return 3;
}

void SelectObject::Update()
{
    if (visible == 0) return;
    // A click's decision becomes the closing state before the step is chosen, so this same Update
    // already runs the first fade-out step.
    if (decided == 1) {
        Decide();
        decided = 0;
    }
    // The state a step returns is written back only at the end, so it takes effect from the next
    // Update.
    int next = selectState;
    switch (selectState) {
    case 0: next = FadeInStep(); break;
    case 1: next = WaitStep(); break;
    case 2: next = FadeOutStep(); break;
    default: break;
    }
    listLayout.Update();
    for (const auto& box : boxes) box->Update();
    // The highlight follows cursor: that box's letters white, the others grey.
    if (decided != 1) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (static_cast<int>(i) == cursor) {
                BrightenLetters(boxes[i]->textObject);
            } else {
                DimLetters(boxes[i]->textObject);
            }
        }
    }
    selectState = next;
}

void SelectObject::DrawWithParent(const Transform* parent)
{
    if (visible == 0) return;
    listLayout.alpha = alpha;
    listLayout.DrawWithParent(parent);
    for (const auto& box : boxes) {
        box->alpha = alpha;
        box->Draw();
    }
}

void SelectObject::OnKeyDown(int keyCode)
{
    // Without boxes there is nothing to move to or decide.
    if (selectState != 1 || boxes.empty()) return;
    const int count = static_cast<int>(boxes.size());
    switch (keyCode) {
    case KeyEnter:
    case KeyPadEnter: Decide(); break;
    case KeyUp:
    // Up and left wrap from the first box to the last: with three boxes, cursor 0 becomes 2.
    case KeyLeft: cursor = cursor - 1 < 0 ? count - 1 : cursor - 1; break;
    case KeyRight:
    // Down and right wrap from the last box to the first: cursor 2 of 3 becomes 0.
    case KeyDown: cursor = cursor + 1 >= count ? 0 : cursor + 1; break;
    default: break;
    }
}

void SelectObject::OnLeftButtonDown(Input::Point& point)
{
    if (selectState != 1) return;
    for (const auto& box : boxes) box->OnLeftButtonDown(point);
}

void SelectObject::OnLeftButtonUp(Input::Point& point)
{
    if (selectState != 1) return;
    for (const auto& box : boxes) box->OnLeftButtonUp(point);
}

void SelectObject::OnMouseMove(Input::Point& point)
{
    if (selectState != 1) return;
    for (const auto& box : boxes) {
        box->OnMouseMove(point);
        // Hovering a button moves the highlight too, so keys carry on from the box under the
        // mouse.
        if (Controls::Button* button = box->GetButton(); button && button->HitTest(point)) {
            const int number = ChoiceNumber(button->name);
            if (number > 0) cursor = number - 1;
        }
    }
}

void SelectObject::DimCorners(Object& object)
{
    // Sets every corner to the same opaque grey that DimLetters gives the letters.
    for (std::uint32_t& color : object.cornerColors) color = 0xFFA0A0A0u;
}

void SelectObject::BrightenCorners(Object& object)
{
    for (std::uint32_t& color : object.cornerColors) color = 0xFFFFFFFFu;
}

}  // namespace Objects
