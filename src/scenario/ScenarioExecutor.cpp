#include "scenario/ScenarioExecutor.h"

#include <optional>

#include "debug/DebugManager.h"
#include "log/Log.h"
#include "platform/system/Clock.h"
#include "scenario/CommandManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioParser.h"
#include "setting/SettingManager.h"
#include "sqlite/Transaction.h"
#include "variable/PlayData.h"

namespace Scenario {
namespace {

// Tags that only label places in a script; skipping them is expected.
bool IsLabelTag(const std::string& tag) { return tag == "block" || tag == "br"; }

// The place of an element in its script for the log (none when the script is not known).
std::optional<Logging::Source> SourceOf(const std::string& script, const Element& element)
{
    if (script.empty()) return std::nullopt;
    return std::optional<Logging::Source>(std::in_place, script, element.line + 1);
}

}  // namespace

bool ScenarioExecutor::IsDelayableTag(const Element& element)
{
    for (const char* tag : DelayableTags) {
        if (element.tag == tag) return true;
    }
    return false;
}

int ScenarioExecutor::GetDelay(const Element& element) const
{
    if (element.tag == "wait") return 0;
    const std::string time = element.GetAttribute("time");
    if (time.empty()) return 0;
    if (IsDelayableTag(element)) return ScanDecimal(time);
    Debug::DebugManager::Log("無効なtime指定です。(" + element.tag + ")");
    return 0;
}

int ScenarioExecutor::ExecuteElement(Element* element)
{
    if (element == nullptr) return StatePlaying;
    const CommandManager* commands = CommandManager::GetInstance();
    ScriptCommand* command = commands != nullptr ? commands->Find(element->tag) : nullptr;
    if (command == nullptr) {
        if (!IsLabelTag(element->tag) && reportedTags_.insert(element->tag).second) {
            Debug::DebugManager::Log("script tag without a command, skipped(" + element->tag + ")");
        }
        return StatePlaying;
    }
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    Debug::DebugManager* debug = Debug::DebugManager::GetInstance();
    if (settings != nullptr && settings->system.debugWindow != 0 && debug != nullptr && debug->Window() != nullptr) {
        const Variable::PlayData* play = Variable::PlayData::GetInstance();
        debug->Window()->ShowExecutingLine(play ? play->scriptfile : std::string(), element->line);
    }
    return command->Execute(conductor_ != nullptr ? conductor_->Scene() : nullptr, *element);
}

void ScenarioExecutor::ReportBound(Bound bound, const std::string& line)
{
    if ((reported_ & bound) != 0) return;
    reported_ |= bound;
    Debug::DebugManager::Log(line);
}

int ScenarioExecutor::Run() { return Run(Platform::timeGetTime()); }

int ScenarioExecutor::Run(std::uint32_t frameStart)
{
    if (conductor_ == nullptr) return StatePlaying;
    ElementCollector& front = conductor_->frontQueue;
    const std::uint64_t firstBytes = conductor_->reader.BytesRead();
    int loops = 0;
    // The script the queued elements come from; a jump replaces both while its command runs.
    std::string script = conductor_->currentScript;
    int elements = 0;
    // The frame's bound that is reached, if any.
    const auto reached = [&]() -> std::optional<std::string> {
        if (elements >= MaxElementsPerFrame) return "runs " + std::to_string(MaxElementsPerFrame) + " elements";
        if (conductor_->reader.BytesRead() - firstBytes >= MaxBytesReadPerFrame)
            return "reads " + std::to_string(MaxBytesReadPerFrame) + " bytes";
        if (Platform::timeGetTime() - frameStart >= MaxMillisecondsPerFrame)
            return "runs for " + std::to_string(MaxMillisecondsPerFrame) + " ms";
        return std::nullopt;
    };
    // Past a bound the rest of the queue waits for the next frame. A heavy page takes a frame or
    // two; only a script held back frame after frame is told.
    const auto yield = [this](const std::string& what) {
        if (++heldFrames_ == RunawayFrames) {
            Debug::DebugManager::Log("script " + what + " in a frame without waiting, " + std::to_string(RunawayFrames) +
                                     " frames in a row; the story goes on in the next frame");
        }
        return StatePlaying;
    };
    for (;;) {
        ElementPtr element = front.PopFront();
        if (element == nullptr) {
            // A chunk the reader cut short of its page (a long run of comment lines, say) goes on
            // with the next one in this frame while the frame's bounds allow: otherwise each chunk
            // would cost a frame, however little it holds.
            if (!conductor_->FrontChunkCut()) break;
            if (const auto bound = reached()) return yield(*bound);
            conductor_->StartParsing();
            continue;
        }
        bool jumped = false;
        {
            // What the element's commands log, and a bound it meets, name its place in its script.
            const std::optional<Logging::Source> source = SourceOf(script, *element);
            const int delay = GetDelay(*element);
            if (delay <= 0 || conductor_->readingMode == ReadJump) {
                const std::uint64_t jumps = conductor_->JumpCount();
                conductor_->executedLine = element->line;
                const int result = ExecuteElement(element.get());
                if (result != StatePlaying) {
                    heldFrames_ = 0;
                    return result;
                }
                jumped = conductor_->JumpCount() != jumps;
                if (jumped && (conductor_->currentScript != script || conductor_->JumpLine() <= element->line)) ++loops;
                if (jumped && loops >= MaxJumpsPerFrame)
                    return yield("jumps " + std::to_string(MaxJumpsPerFrame) + " times");
            } else {
                AddWaitingCommand(std::move(element), static_cast<std::uint32_t>(delay), script);
            }
            ++elements;
            // With nothing left queued the frame's script ends here anyway, or reads on above.
            if (!front.Empty()) {
                if (const auto bound = reached()) return yield(*bound);
            }
        }
        // The place names the script by view: it changes only once the place is gone.
        if (jumped) script = conductor_->currentScript;
    }
    // The queue ran out without a bound: the story was not held back in this frame.
    heldFrames_ = 0;
    return StatePlaying;
}

bool ScenarioExecutor::AddWaitingCommand(ElementPtr element, std::uint32_t delay, std::string script)
{
    if (waiting_.size() >= MaxWaitingCommands) {
        if (!fullReported_) {
            fullReported_ = true;
            Debug::DebugManager::Log("delayed command <" + (element ? element->tag : std::string()) +
                                     "> refused: " + std::to_string(MaxWaitingCommands) +
                                     " delayed commands are waiting already");
        }
        return false;
    }
    fullReported_ = false;
    WaitCommand command;
    command.start = Platform::timeGetTime();
    command.delay = delay;
    command.element = std::move(element);
    command.script = std::move(script);
    waiting_.push_back(std::move(command));
    return true;
}

void ScenarioExecutor::RunWaitingCommand(WaitCommand& command)
{
    const std::optional<Logging::Source> source = SourceOf(command.script, *command.element);
    ExecuteElement(command.element.get());
}

void ScenarioExecutor::UpdateWaitingCommands() { UpdateWaitingCommands(Platform::timeGetTime()); }

void ScenarioExecutor::UpdateWaitingCommands(std::uint32_t frameStart)
{
    const std::uint32_t now = Platform::timeGetTime();
    // Due commands are taken out before any runs: a command that adds delayed commands or
    // clears the list never invalidates this walk.
    std::list<WaitCommand> due;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (now - it->start >= it->delay) {
            auto next = std::next(it);
            due.splice(due.end(), waiting_, it);
            it = next;
        } else {
            ++it;
        }
    }
    while (!due.empty()) {
        RunWaitingCommand(due.front());
        due.pop_front();
        if (!due.empty() && Platform::timeGetTime() - frameStart >= MaxMillisecondsPerFrame) {
            // The rest stay due, in their order, and run first in the next frame.
            waiting_.splice(waiting_.begin(), due);
            ReportBound(DelayedTimeBound, "delayed commands run for " + std::to_string(MaxMillisecondsPerFrame) +
                                              " ms in a frame; the rest run in the next frame");
            return;
        }
    }
    reported_ &= ~static_cast<unsigned>(DelayedTimeBound);
}

void ScenarioExecutor::FlushWaitingCommands()
{
    std::list<WaitCommand> all;
    all.swap(waiting_);
    for (auto& command : all) RunWaitingCommand(command);
}

bool ScenarioExecutor::Serialize(SQLite::Connection& connection, int slotId)
{
    auto statement = connection.Prepare(
        "INSERT INTO waitingcommand (playdata_id, commandorder, time, name, argument) VALUES (?,?,?,?,?)");
    if (!statement) return false;
    SQLite::Transaction transaction(connection);
    if (!transaction.IsOpen()) return false;
    bool ok = true;
    int order = 0;
    for (const auto& command : waiting_) {
        statement->Reset();
        ok = statement->BindInt(1, slotId) && statement->BindInt(2, order) &&
             statement->BindInt64(3, command.delay) && statement->BindText(4, command.element->tag) &&
             statement->BindText(5, command.element->SerializeAttributes()) && statement->StepDone();
        if (!ok) break;
        ++order;
    }
    return transaction.Finish(ok);
}

bool ScenarioExecutor::Deserialize(SQLite::Connection& connection, int slotId)
{
    auto statement =
        connection.Prepare("SELECT time, name, argument FROM waitingcommand WHERE playdata_id = ? ORDER BY commandorder");
    if (!statement || !statement->BindInt(1, slotId)) {
        Debug::DebugManager::Log("scenario executor deserialize error(" + std::to_string(slotId) + ")");
        return false;
    }
    ClearWaitingCommands();
    // A slot holds no more delayed commands than wait at once.
    statement->LimitRows(MaxWaitingCommands, "waitingcommand(" + std::to_string(slotId) + ")");
    std::string tag;
    std::string argument;
    while (statement->StepRow()) {
        // A save is outside input: a row holds no more than a script could have delayed, a
        // delayable tag whose attributes fit in one script line; anything else is refused.
        const bool read = statement->ColumnName(1, tag) && statement->ColumnText(2, argument, MaxScriptLineBytes);
        if (!read || !IsDelayableTag(Element(tag, 0))) {
            Debug::DebugManager::Log("waitingcommand: a delayed command was refused(" + std::to_string(slotId) + ", " +
                                     tag.substr(0, 64) + ", " + std::to_string(statement->ColumnBytes(2)) + " bytes)");
            continue;
        }
        auto element = std::make_unique<Element>(tag, 0);
        element->DeserializeAttributes(argument);
        const std::int64_t delay = statement->ColumnInt64(0);
        AddWaitingCommand(std::move(element), delay < 0 ? 0u : static_cast<std::uint32_t>(delay));
    }
    return true;
}

}  // namespace Scenario
