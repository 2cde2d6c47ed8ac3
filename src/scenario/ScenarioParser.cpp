#include "scenario/ScenarioParser.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "log/Log.h"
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

namespace {

// Enough stored bytes of a line to fill MaxScriptLineBytes of text: each stored byte gives at
// least one byte of text, so a character cut short where the reading stopped lies past the cut.
constexpr std::size_t StoredLineLimit = MaxScriptLineBytes + 8;

struct LineRemarks {
    bool cut = false;
    bool notCp932 = false;
    bool zeroByte = false;
    bool utf8 = false;  // the stored bytes read as UTF-8 text beyond ASCII
};

// Whether the bytes are UTF-8 holding at least one character beyond ASCII: a script saved in
// the wrong encoding, rather than a stray bad byte.
bool LooksLikeUtf8(std::string_view bytes)
{
    bool wide = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        if (lead >= 0xF0 && lead <= 0xF4) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0x80) return false;
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        wide = wide || length > 1;
        i += length;
    }
    return wide;
}

// Script paths already reported as not CP932, so that such a file gets one log line, not one a line.
class NotCp932Scripts {
public:
    bool FirstReport(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return paths_.insert(path).second;
    }

private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

NotCp932Scripts& ReportedNotCp932()
{
    static NotCp932Scripts scripts;
    return scripts;
}

bool ReadScriptLine(IO::StdioFileMediator& file, std::string& line, LineRemarks& remarks)
{
    std::string bytes;
    if (!file.ReadString(bytes, StoredLineLimit)) return false;
    remarks.zeroByte = file.CutByZero();
    line = Platform::Cp932ToUtf8(bytes);
    if (line.size() > MaxScriptLineBytes) {
        // Cut at a character boundary.
        std::size_t cut = MaxScriptLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.erase(cut);
        remarks.cut = true;
    }
    remarks.notCp932 = line.find(ReplacementCharacter) != std::string::npos;
    remarks.utf8 = remarks.notCp932 && LooksLikeUtf8(bytes);
    return true;
}

}  // namespace

bool ScenarioParser::ReadLine(IO::StdioFileMediator& file, std::string& line)
{
    LineRemarks remarks;
    return ReadScriptLine(file, line, remarks);
}

bool ScenarioParser::ReadLine(IO::StdioFileMediator& file, std::string& line, const std::string& scriptName,
                              int lineIndex)
{
    LineRemarks remarks;
    if (!ReadScriptLine(file, line, remarks)) return false;
    if (remarks.notCp932 || remarks.cut || remarks.zeroByte) {
        const Logging::Source source(scriptName, lineIndex + 1);
        if (remarks.utf8) {
            if (ReportedNotCp932().FirstReport(ScriptPath(scriptName)))
                Debug::DebugManager::Log("this file is not CP932");
        } else if (remarks.notCp932) {
            Debug::DebugManager::Log("script line holds bytes that are no CP932 character");
        }
        if (remarks.cut) Debug::DebugManager::Log("script line too long, cut");
        if (remarks.zeroByte) Debug::DebugManager::Log("script line holds a zero byte; the rest of the line is dropped");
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
    // The stamp of the file opened, not of whatever the path names by now.
    if (!file_.OpenedStamp(stamp_)) stamp_ = IO::SourceStamp{};
    Begin(scriptName);
    return true;
}

bool ScenarioParser::Reopen(const std::string& scriptName)
{
    IO::SourceStamp now;
    const bool same = file_.GetMode() != IO::StdioFileMediator::None && scriptName == scriptName_ &&
                      IO::StdioFileMediator::Stamp(IO::StdioFileMediator::ScriptMode(), ScriptPath(scriptName), now) &&
                      now == stamp_ && file_.Seek(0);
    if (!same) return Open(scriptName);
    Begin(scriptName);
    return true;
}

void ScenarioParser::Begin(const std::string& scriptName)
{
    open_ = true;
    cut_ = false;
    scriptName_ = scriptName;
    lineCounter_ = 0;
    const Variable::PlayData* play = Variable::PlayData::GetInstance();
    givenName_ = play ? play->givenname : std::string();
    familyName_ = play ? play->familyname : std::string();
    if (auto* marks = AlreadyReadTextManager::GetInstance()) marks->LoadScript(scriptName);
}

void ScenarioParser::Close()
{
    file_.Close();
    open_ = false;
    cut_ = false;
    lineCounter_ = 0;
}

void ScenarioParser::Count(std::uint64_t from)
{
    const std::uint64_t to = file_.GetPosition();
    if (to > from) bytesRead_.fetch_add(to - from, std::memory_order_relaxed);
}

int ScenarioParser::ParseChunk(std::size_t maxElements)
{
    cut_ = false;
    if (!open_ || back_ == nullptr) return 0;
    const std::uint64_t from = file_.GetPosition();
    std::string line;
    std::vector<ElementPtr> elements;
    std::size_t queued = 0;
    for (;;) {
        const int index = lineCounter_;
        if (!ReadLine(file_, line, scriptName_, index)) break;
        CutComment(line);
        if (!StartsWithSpeakerMark(line)) ReplacePlayerName(line, givenName_, familyName_);
        elements.clear();
        ElementParser::Remarks remarks;
        parser_.Parse(line, elements, &remarks);
        if (remarks.strayOpen || remarks.ignoredAttributes) {
            const Logging::Source source(scriptName_, index + 1);
            if (remarks.strayOpen) Debug::DebugManager::Log("script line has a \"<\" that opens no tag; shown as text");
            if (remarks.ignoredAttributes)
                Debug::DebugManager::Log("script tag holds text that is no name=\"value\" attribute; ignored");
        }
        bool pause = false;
        for (auto& element : elements) {
            element->line = index;
            pause = pause || element->tag == "pb" || element->tag == "wait";
            back_->PushBack(std::move(element));
        }
        queued += elements.size();
        lineCounter_ = index + 1;
        const bool full = file_.GetPosition() - from >= MaxChunkBytes;
        if (pause || queued >= maxElements || full) {
            cut_ = !pause;
            Count(from);
            return 1;
        }
    }
    Count(from);
    back_->PushBack(std::make_unique<Element>("scenarioend", lineCounter_));
    // Read to its end: nothing more is read, but the file is kept for a jump back into it.
    open_ = false;
    lineCounter_ = 0;
    return 0;
}

namespace {

bool IsLabelTag(const std::string& tag) { return tag == "block" || tag == "else" || tag == "/if"; }

// Where a script's "block", "else" and "/if" tags stand, by line, as the search of the file finds
// them: each line read as the reader reads it, its comment cut, no name filled in.
class ScriptLabels {
public:
    // False when the script cannot be opened.
    bool Read(const std::string& scriptName)
    {
        IO::StdioFileMediator file;
        if (!OpenScript(file, scriptName)) return false;
        ElementParser parser;
        std::vector<ElementPtr> elements;
        std::string text;
        for (lineCount_ = 0;; ++lineCount_) {
            if (lineCount_ % OffsetStride == 0) offsets_[lineCount_] = file.GetPosition();
            if (!ScenarioParser::ReadLine(file, text)) break;
            CutComment(text);
            // Only a line that names one of the tags can hold it.
            if (text.find('<') == std::string::npos ||
                (text.find("block") == std::string::npos && text.find("else") == std::string::npos &&
                 text.find("/if") == std::string::npos)) {
                continue;
            }
            elements.clear();
            parser.Parse(text, elements);
            bool label = false;
            for (const auto& element : elements) {
                if (element->tag == "block") Add(blocks_[element->GetAttribute("name")]);
                else if (element->tag == "else") Add(elses_);
                else if (element->tag == "/if") Add(endIfs_);
                else continue;
                label = true;
            }
            // Jumps go on at the line after a label.
            if (label) offsets_[lineCount_ + 1] = file.GetPosition();
        }
        return true;
    }

    // The nearest line at or before `line` whose byte offset is known, and that offset.
    void Locate(int line, int& known, std::uint64_t& offset) const
    {
        auto hit = offsets_.upper_bound(line);
        --hit;  // line 0 is always known
        known = hit->first;
        offset = hit->second;
    }

    // The index after the first line at or after `startLine` that holds the tag (a "block" of
    // that name); without one false, and the script's line count.
    bool Find(const std::string& tag, const std::string& blockName, int startLine, int& line) const
    {
        const std::vector<int>* lines = &endIfs_;
        if (tag == "else") {
            lines = &elses_;
        } else if (tag == "block") {
            auto found = blocks_.find(blockName);
            lines = found != blocks_.end() ? &found->second : nullptr;
        }
        if (lines != nullptr) {
            auto hit = std::lower_bound(lines->begin(), lines->end(), startLine);
            if (hit != lines->end()) {
                line = *hit + 1;
                return true;
            }
        }
        line = lineCount_;
        return false;
    }

private:
    // The current line, once per line and tag.
    void Add(std::vector<int>& lines)
    {
        if (lines.empty() || lines.back() != lineCount_) lines.push_back(lineCount_);
    }

    // A line's offset is noted every this many lines, and after every label.
    static constexpr int OffsetStride = 64;

    int lineCount_ = 0;
    std::map<int, std::uint64_t> offsets_;
    std::map<std::string, std::vector<int>> blocks_;
    std::vector<int> elses_;
    std::vector<int> endIfs_;
};

// The labels of every script searched, each with the stamp of what was read.
class LabelCache {
public:
    // The labels of the script as it is now; with `expected`, only when that is what it is now.
    std::shared_ptr<const ScriptLabels> Of(const std::string& scriptName, const IO::SourceStamp* expected = nullptr)
    {
        const int mode = IO::StdioFileMediator::ScriptMode();
        const std::string path = ScriptPath(scriptName);
        IO::SourceStamp stamp;
        if (path.empty() || !IO::StdioFileMediator::Stamp(mode, path, stamp)) return nullptr;
        if (expected != nullptr && !(stamp == *expected)) return nullptr;
        const std::string key = std::to_string(mode) + path;
        {
            std::lock_guard lock(mutex_);
            auto found = entries_.find(key);
            if (found != entries_.end() && found->second.stamp == stamp) return found->second.labels;
        }
        auto labels = std::make_shared<ScriptLabels>();
        if (!labels->Read(scriptName)) return nullptr;
        std::lock_guard lock(mutex_);
        entries_[key] = Entry{stamp, labels};
        return labels;
    }

private:
    struct Entry {
        IO::SourceStamp stamp;
        std::shared_ptr<const ScriptLabels> labels;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

LabelCache& Labels()
{
    static LabelCache cache;
    return cache;
}

}  // namespace

void ScenarioParser::SkipLines(int lineIndex)
{
    if (!open_) return;
    // Lines this close are read rather than looked up.
    constexpr int NearLines = 64;
    if (lineIndex - lineCounter_ > NearLines) {
        if (const auto labels = Labels().Of(scriptName_, &stamp_)) {
            int known = 0;
            std::uint64_t offset = 0;
            labels->Locate(lineIndex, known, offset);
            if (known > lineCounter_ && file_.Seek(offset)) lineCounter_ = known;
        }
    }
    const std::uint64_t from = file_.GetPosition();
    std::string bytes;
    while (lineCounter_ < lineIndex && file_.ReadString(bytes, 0)) ++lineCounter_;
    Count(from);
}

bool BlockSearcher::Search(const std::string& scriptName, const std::string& blockName, int& line,
                           const std::string& tag, int startLine)
{
    if (scriptName.empty()) return false;
    if (IsLabelTag(tag)) {
        const std::shared_ptr<const ScriptLabels> labels = Labels().Of(scriptName);
        return labels != nullptr && labels->Find(tag, blockName, startLine, line);
    }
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
            if (!file.ReadString(skipped, 0)) break;
            ++line;
            continue;
        }
        if (!ScenarioParser::ReadLine(file, text)) break;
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
