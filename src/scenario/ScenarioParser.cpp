#include "scenario/ScenarioParser.h"

#include <stdexcept>

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "platform/system/CodePage.h"
#include "scenario/AlreadyReadTextManager.h"
#include "variable/PlayData.h"

namespace Scenario {
namespace {

constexpr std::string_view NamePlaceholder = "%name%";
constexpr std::string_view FamilyPlaceholder = "%family%";
// What the code-page conversion makes of bytes that are no CP932 character.
constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

bool ReplaceAll(std::string& text, std::string_view placeholder, const std::string& value)
{
    std::size_t at = text.find(placeholder);
    if (at == std::string::npos) return false;
    std::string result;
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(placeholder, from)) {
        result.append(text, from, at - from);
        result += value;
        from = at + placeholder.size();
    }
    result.append(text, from, std::string::npos);
    text.swap(result);
    return true;
}

bool StartsWithSpeakerMark(const std::string& line) { return line.compare(0, SpeakerMark.size(), SpeakerMark) == 0; }

}  // namespace

std::string ScriptPath(const std::string& scriptName)
{
    const IO::FileManager* files = IO::FileManager::GetInstance();
    if (files == nullptr) return {};
    return files->GetPath(IO::FileManager::Scenario) + scriptName + ".qv";
}

bool OpenScript(IO::StdioFileMediator& file, const std::string& scriptName)
{
    const std::string path = ScriptPath(scriptName);
    if (path.empty()) return false;
    try {
        return file.Open(IO::StdioFileMediator::ScriptMode(), path);
    } catch (const std::exception&) {
        file.Close();
        return false;
    }
}

void CutComment(std::string& line)
{
    const std::size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
}

bool ScenarioParser::ReadLine(IO::StdioFileMediator& file, std::string& line, const std::string& scriptName,
                              int lineIndex)
{
    std::string bytes;
    if (!file.ReadString(bytes)) return false;
    line = Platform::Cp932ToUtf8(bytes);
    if (line.find(ReplacementCharacter) != std::string::npos) {
        Debug::DebugManager::Log("script line holds bytes that are no CP932 character(" + scriptName + ":" +
                                 std::to_string(lineIndex) + ")");
    }
    if (line.size() > MaxScriptLineBytes) {
        // Cut at a character boundary.
        std::size_t cut = MaxScriptLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.erase(cut);
        Debug::DebugManager::Log("script line too long, cut(" + scriptName + ":" + std::to_string(lineIndex) + ")");
    }
    return true;
}

bool ScenarioParser::ReplacePlayerName(std::string& text, const std::string& givenName, const std::string& familyName)
{
    if (text.empty()) return false;
    const bool found = text.find(NamePlaceholder) != std::string::npos ||
                       text.find(FamilyPlaceholder) != std::string::npos;
    ReplaceAll(text, NamePlaceholder, givenName);
    ReplaceAll(text, FamilyPlaceholder, familyName);
    return found;
}

bool ScenarioParser::ReplacePlayerName(std::string& text)
{
    const Variable::PlayData* play = Variable::PlayData::GetInstance();
    static const std::string none;
    return ReplacePlayerName(text, play ? play->givenname : none, play ? play->familyname : none);
}

bool ScenarioParser::Open(const std::string& scriptName)
{
    Close();
    if (!OpenScript(file_, scriptName)) {
        file_.Close();
        return false;
    }
    open_ = true;
    scriptName_ = scriptName;
    lineCounter_ = 0;
    const Variable::PlayData* play = Variable::PlayData::GetInstance();
    givenName_ = play ? play->givenname : std::string();
    familyName_ = play ? play->familyname : std::string();
    if (auto* marks = AlreadyReadTextManager::GetInstance()) marks->LoadScript(scriptName);
    return true;
}

void ScenarioParser::Close()
{
    file_.Close();
    open_ = false;
    lineCounter_ = 0;
}

void ScenarioParser::SkipLines(int lineIndex)
{
    if (!open_) return;
    std::string bytes;
    while (lineCounter_ < lineIndex && file_.ReadString(bytes)) ++lineCounter_;
}

int ScenarioParser::ParseChunk()
{
    if (!open_ || back_ == nullptr) return 0;
    std::string line;
    std::vector<ElementPtr> elements;
    for (;;) {
        const int index = lineCounter_;
        if (!ReadLine(file_, line, scriptName_, index)) break;
        CutComment(line);
        if (!StartsWithSpeakerMark(line)) ReplacePlayerName(line, givenName_, familyName_);
        elements.clear();
        ElementParser::Remarks remarks;
        parser_.Parse(line, elements, &remarks);
        if (remarks.strayOpen) {
            Debug::DebugManager::Log("script line has a \"<\" that opens no tag; shown as text(" + scriptName_ + ":" +
                                     std::to_string(index) + ")");
        }
        if (remarks.ignoredAttributes) {
            Debug::DebugManager::Log("script tag holds text that is no name=\"value\" attribute; ignored(" +
                                     scriptName_ + ":" + std::to_string(index) + ")");
        }
        bool pause = false;
        for (auto& element : elements) {
            element->line = index;
            pause = pause || element->tag == "pb" || element->tag == "wait";
            back_->PushBack(std::move(element));
        }
        lineCounter_ = index + 1;
        if (pause) return 1;
    }
    back_->PushBack(std::make_unique<Element>("scenarioend", lineCounter_));
    Close();
    return 0;
}

bool BlockSearcher::Search(const std::string& scriptName, const std::string& blockName, int& line,
                           const std::string& tag, int startLine)
{
    if (scriptName.empty()) return false;
    IO::StdioFileMediator file;
    if (!OpenScript(file, scriptName)) return false;
    ElementParser parser;
    std::vector<ElementPtr> elements;
    std::string text;
    bool hit = false;
    line = 0;
    while (!hit) {
        if (line < startLine) {
            std::string skipped;
            if (!file.ReadString(skipped)) break;
            ++line;
            continue;
        }
        if (!ScenarioParser::ReadLine(file, text, scriptName, line)) break;
        CutComment(text);
        elements.clear();
        parser.Parse(text, elements);
        for (const auto& element : elements) {
            if (element->tag == tag && (tag != "block" || element->GetAttribute("name") == blockName)) {
                hit = true;
                break;
            }
        }
        ++line;
    }
    file.Close();
    return hit;
}

}  // namespace Scenario
