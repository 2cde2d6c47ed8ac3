#include "scenario/commands/TextCommands.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "gamedata/TipsManager.h"
#include "log/Log.h"
#include "objects/ObjectManager.h"
#include "objects/TextRules.h"
#include "platform/system/Clock.h"
#include "scenario/ScenarioParser.h"
#include "setting/SettingManager.h"
#include "utility/SharedConstants.h"
#include "utility/TextUtility.h"
#include "windows/Place.h"
#include "windows/TextBox.h"

namespace Scenario {
namespace {

constexpr int UiLayer = 20;
constexpr const char* LineFeedLetter = "\n";
constexpr const char* LineBreakTag = "<br>";
// Shadow and outline are always on for story letters.
constexpr int WithShadow = 1;
constexpr int WithOutline = 1;

constexpr std::size_t MaxPageTextBytes = 8 * MaxPageLetters;

// The letters the page holds: the body's, the base letters ruby groups still hold (the open one's,
// and those of a group left open when the next one opened, which no end will lay out), and every
// reading, laid out or waiting to be (a reading's letters are glyphs as the body's are).
std::size_t PageLetters(Objects::DecorativeText& body)
{
    std::size_t letters = body.letters.size();
    for (const auto& ruby : body.rubies) {
        letters += ruby->readingText.letters.size() + ruby->readingLetters.size() + ruby->baseLetters.size();
    }
    return letters;
}

// Whether the page has no room for `more` letters (or for a line break): it would hold more than
// a page holds, or the pen stands past the screen's right or bottom edge, where nothing is seen.
bool PageFull(Objects::TextBox& window, bool lineBreak, std::size_t more = 1)
{
    Objects::DecorativeText& body = window.body;
    if (PageLetters(body) + more > MaxPageLetters || body.text.size() >= MaxPageTextBytes) return true;
    const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    if (graphics == nullptr) return false;
    const int height = graphics->GetGameHeight();
    const int width = graphics->GetGameWidth();
    return (height > 0 && body.penY >= height) || (!lineBreak && width > 0 && body.penX >= width);
}

// Logged once a page.
void ReportPageFull(Objects::TextBox& window)
{
    if (window.lettersDropped == 0) {
        Debug::DebugManager::Log("page full: letters past what the message window can show are dropped(" +
                                 window.name + ")");
    }
    window.lettersDropped = 1;
}

// How many colours still open at a page's end are named by their places; the rest are counted.
constexpr std::size_t OpenColorsNamed = 3;

// A colour still open at a page's end tints the pages after it until its end tag, as the colour
// rule wants; a forgotten end tag looks the same, so each such colour is said once: the first few
// by the place that opened it, the rest in one count.
void ReportOpenColors(Objects::TextBox& window)
{
    std::deque<Objects::TextBox::OpenColor>& open = window.openColors;
    // Those said before are the oldest: every report says all, and colours close from the newest.
    std::size_t first = open.size();
    while (first > 0 && !open[first - 1].reported) --first;
    for (std::size_t index = first; index < open.size(); ++index) {
        Objects::TextBox::OpenColor& color = open[index];
        color.reported = true;
        if (index - first < OpenColorsNamed) {
            std::optional<Logging::Source> source;
            if (!color.place.name.empty()) source.emplace(color.place.name, color.place.line);
            Debug::DebugManager::Log("<color> is still open at the page's end; the text after it keeps its "
                                     "colour until </color>");
        }
        color.place = {};  // said: no longer needed
    }
    if (open.size() - first > OpenColorsNamed) {
        Debug::DebugManager::Log(std::to_string(open.size() - first - OpenColorsNamed) +
                                 " more <color> are still open at the page's end");
    }
    // A stack with room again says the bound anew when it next bites.
    if (open.size() < MaxOpenColors) window.openColorsForgotten = 0;
}

// Opening a colour past the bound forgets the oldest open one, just above the window's own.
void ForgetOldestOpenColor(Objects::TextBox& window)
{
    std::deque<std::uint32_t>& stack = window.body.colorStack;
    std::deque<Objects::TextBox::OpenColor>& open = window.openColors;
    if (open.empty() || stack.size() < open.size()) return;
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(stack.size() - open.size()));
    open.pop_front();
    if (window.openColorsForgotten == 0) {
        Debug::DebugManager::Log("<color>: more than " + std::to_string(MaxOpenColors) +
                                 " colours open; the oldest open one is forgotten");
    }
    window.openColorsForgotten = 1;
}

bool IsOpenOrOpening(const Objects::TextBox& window)
{
    return window.openState == Objects::TextBoxOpen || window.openState == Objects::TextBoxOpening;
}

}  // namespace

std::uint32_t StoryLetterColor(const Objects::TextBox& window)
{
    if (!window.tipWord.empty()) {
        const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
        return settings != nullptr ? settings->tips.textBoxColor : 0u;
    }
    return window.body.CurrentColor();
}

void AddStoryLetter(Objects::TextBox& window, std::string_view letter)
{
    Objects::DecorativeText& body = window.body;
    if (PageFull(window, letter == LineFeedLetter)) {
        ReportPageFull(window);
        // A reading over letters that were dropped is dropped with them.
        if (body.rubyOpen == 1) {
            if (Objects::Ruby* ruby = body.GetLastRuby()) ruby->readingLetters.clear();
        }
        return;
    }
    if (letter == LineFeedLetter) {
        body.penX = 0;
        body.penY += body.lineHeight;
        body.text += LineBreakTag;
        return;
    }
    if (body.rubyOpen == 1) {
        if (Objects::Ruby* ruby = body.GetLastRuby()) {
            ruby->baseLetters.emplace_back(letter);
            return;
        }
    }
    const std::uint32_t color = StoryLetterColor(window);
    const int index = static_cast<int>(body.letters.size());
    body.AddLetter(letter, body.fontKey, color, WithShadow, WithOutline, color, body.shadowColor, body.outlineColor);
    // A letter that got no glyph is no letter: no term area may point at it.
    if (static_cast<int>(body.letters.size()) > index) window.AddTipLetter(index);
}

int LetterCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || element.attributes.empty() || InJumpMode(*conductor)) return StatePlaying;
    const std::string value = element.GetAttribute("value");
    if (value.empty()) return StatePlaying;
    if (Objects::TextBox* window = CurrentWindow(*scene)) AddStoryLetter(*window, value);
    return StatePlaying;
}

int NameCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || element.attributes.empty() || InJumpMode(*conductor)) return StatePlaying;
    if (scene->CurrentTextBoxName() != DialogueWindow) {
        scene->CurrentTextBoxName() = DialogueWindow;
        if (Objects::TextBox* dialogue = scene->FindTextBox(DialogueWindow))
            dialogue->SetOpenState(Objects::TextBoxOpening);
    } else if (Objects::TextBox* dialogue = scene->FindTextBox(DialogueWindow);
               dialogue != nullptr && !IsOpenOrOpening(*dialogue)) {
        dialogue->SetOpenState(Objects::TextBoxOpening);
    }
    std::string speaker = element.GetAttribute("value");
    const bool heroine = ScenarioParser::ReplacePlayerName(speaker);
    if (Objects::TextBox* window = CurrentWindow(*scene)) {
        window->speakerIsHeroine = heroine ? 1 : 0;
        window->SetSpeakerName(speaker);
        window->scriptLine = element.line;
    }
    SetResumeLine(scene, element.line);
    return StatePlaying;
}

int MonologueCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor)) return StatePlaying;
    scene->CurrentTextBoxName() = MonologueWindow;
    if (Objects::TextBox* window = scene->FindTextBox(MonologueWindow)) {
        window->scriptLine = element.line;
        window->SetOpenState(Objects::TextBoxOpening);
    }
    SetResumeLine(scene, element.line);
    return StateTextBoxWait;
}

int MonologueEndCommand::Execute(IScenarioScene* scene, Element&)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor)) return StatePlaying;
    if (Objects::TextBox* window = CurrentWindow(*scene)) window->SetOpenState(Objects::TextBoxClosing);
    return StateTextBoxWait;
}

int FontCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor)) return StatePlaying;
    const std::string face = element.GetAttribute("name");
    const std::string size = element.GetAttribute("size");
    if (face.empty()) {
        Debug::DebugManager::Log("<font>：nameの指定が必要です。");
    } else if (size.empty()) {
        Debug::DebugManager::Log("<font>:sizeの指定が必要です。");
    } else if (Objects::TextBox* window = CurrentWindow(*scene)) {
        window->body.fontKey = Utility::FormatWithNumber(face, ScanDecimal(size));
    }
    return StatePlaying;
}

int FontEndCommand::Execute(IScenarioScene* scene, Element&)
{
    if (ConductorOf(scene) == nullptr) return StatePlaying;
    Objects::TextBox* window = CurrentWindow(*scene);
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (window == nullptr || settings == nullptr) return StatePlaying;
    const Setting::TextBoxSetting::TextBox* record = nullptr;
    for (const auto& entry : settings->textBox.textBox) {
        if (entry.type == scene->CurrentTextBoxName()) record = &entry;
    }
    if (record != nullptr) window->body.fontKey = Utility::FormatWithNumber(record->font.Name, record->font.size);
    return StatePlaying;
}

int ColorCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor) || conductor->insideSelectItem) return StatePlaying;
    const std::string value = element.GetAttribute("value");
    if (value.empty()) {
        Debug::DebugManager::Log("<color>：valueの指定が必要です。");
    } else if (Objects::TextBox* window = CurrentWindow(*scene)) {
        if (window->openColors.size() >= MaxOpenColors) ForgetOldestOpenColor(*window);
        window->body.colorStack.push_back(ScanHex(value, 6));  // "%06x"
        window->openColors.push_back({Logging::CurrentPlace()});
    }
    return StatePlaying;
}

int ColorEndCommand::Execute(IScenarioScene* scene, Element&)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor) || conductor->insideSelectItem) return StatePlaying;
    Objects::TextBox* window = CurrentWindow(*scene);
    // The bottom entry is the window's own colour and stays.
    if (window != nullptr && window->body.colorStack.size() > 1) {
        window->body.colorStack.pop_back();
        if (!window->openColors.empty()) window->openColors.pop_back();
    }
    return StatePlaying;
}

int RubyCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor)) return StatePlaying;
    const std::string reading = element.GetAttribute("value");
    if (reading.empty()) return StatePlaying;
    Objects::TextBox* window = CurrentWindow(*scene);
    if (window == nullptr) return StatePlaying;
    // The reading's letters count as the page's: on a full page no group is opened, and the base
    // letters that follow are ordinary letters (dropped too while the page stays full).
    if (PageFull(*window, false, Objects::SplitLetters(reading).size())) {
        ReportPageFull(*window);
        return StatePlaying;
    }
    window->body.BeginRuby(reading);
    return StatePlaying;
}

int RubyEndCommand::Execute(IScenarioScene* scene, Element&)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor)) return StatePlaying;
    Objects::TextBox* window = CurrentWindow(*scene);
    if (window == nullptr) return StatePlaying;
    Objects::DecorativeText& body = window->body;
    if (Objects::Ruby* ruby = body.GetLastRuby(); ruby != nullptr && body.rubyOpen == 1) {
        // The reading is set in the body's face at the ruby size.
        const std::string face = Utility::StripTrailingDigits(body.fontKey);
        ruby->fontKey = face.empty() ? body.fontKey : face;
    }
    const int firstBase = body.EndRuby(StoryLetterColor(*window));
    for (int index = firstBase; index < static_cast<int>(body.letters.size()); ++index) window->AddTipLetter(index);
    return StatePlaying;
}

int PBCommand::Execute(IScenarioScene* scene, Element&)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr) return StateTextWait;
    if (InJumpMode(*conductor)) return StatePlaying;
    if (Objects::TextBox* window = CurrentWindow(*scene)) {
        ReportOpenColors(*window);
        window->CommitToHistory();
    }
    conductor->waitStart = Platform::timeGetTime();
    conductor->pageEnded = true;
    return StateTextWait;
}

int TextBoxCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || !ModeAgreesWithSelectItem(*conductor)) return StatePlaying;
    Objects::TextBox* window = CurrentWindow(*scene);
    if (window == nullptr) return StatePlaying;
    if (element.GetAttribute("visible") != "off") return OpenDialogueWindow(*scene) ? StateTextBoxWait : StatePlaying;
    if (window->openState == Objects::TextBoxClosed || window->openState == Objects::TextBoxClosing)
        return StatePlaying;
    window->SetOpenState(Objects::TextBoxClosing);
    // The player cannot bring back a window the script took away.
    window->scriptHidden = 1;
    return StateTextBoxWait;
}

int TipsCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor)) return StatePlaying;
    const std::string term = element.GetAttribute("name");
    if (term.empty()) {
        Debug::DebugManager::Log("<tips>：nameの指定が必要です。");
        return StatePlaying;
    }
    if (auto* tips = GameData::TipsManager::GetInstance()) tips->Unlock(term);
    if (Objects::TextBox* window = CurrentWindow(*scene)) window->tipWord = term;
    return StatePlaying;
}

int TipsEndCommand::Execute(IScenarioScene* scene, Element&)
{
    if (ConductorOf(scene) == nullptr) return StatePlaying;
    if (Objects::TextBox* window = CurrentWindow(*scene)) window->tipWord.clear();
    return StatePlaying;
}

int PlaceCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || conductor->insideSelectItem) return StatePlaying;
    Objects::ObjectManager* objects = scene->GetObjectManager();
    // A jump shows no caption, but it leaves the place the caption names: the caption goes with it.
    if (conductor->readingMode == ReadJump) {
        if (objects == nullptr) return StatePlaying;
        if (Objects::Object* old = objects->FindObject(UiLayer, PlaceObjectName)) objects->MarkForDelete(old);
        return StatePlaying;
    }
    if (conductor->readingMode >= ReadSkipRead) return StatePlaying;
    const std::string placeName = element.GetAttribute("name");
    if (placeName.empty() || objects == nullptr) return StatePlaying;
    // The caption replaced gives back its letters and pictures now, not at the next update: a
    // script of many captions in a row would otherwise hold every one of them until then.
    if (Objects::Object* old = objects->FindObject(UiLayer, PlaceObjectName)) {
        old->Finalize();
        objects->MarkForDelete(old);
    }
    auto caption = std::make_unique<Objects::Place>();
    caption->Initialize();
    caption->Show(placeName);
    objects->AddObject(caption.get(), UiLayer);
    if (objects->Holds(caption.get())) caption.release();
    return StatePlaying;
}

ZANDREL_COMMAND("letter", LetterCommand);
ZANDREL_COMMAND("name", NameCommand);
ZANDREL_COMMAND("monologue", MonologueCommand);
ZANDREL_COMMAND("/monologue", MonologueEndCommand);
ZANDREL_COMMAND("font", FontCommand);
ZANDREL_COMMAND("/font", FontEndCommand);
ZANDREL_COMMAND("color", ColorCommand);
ZANDREL_COMMAND("/color", ColorEndCommand);
ZANDREL_COMMAND("ruby", RubyCommand);
ZANDREL_COMMAND("/ruby", RubyEndCommand);
ZANDREL_COMMAND("pb", PBCommand);
ZANDREL_COMMAND("textbox", TextBoxCommand);
ZANDREL_COMMAND("tips", TipsCommand);
ZANDREL_COMMAND("/tips", TipsEndCommand);
ZANDREL_COMMAND("place", PlaceCommand);

}  // namespace Scenario
