/*
 * Runs one story script on the window thread while a worker thread parses the next chunk of it.
 * Start and JumpTo open the reader, parse a first chunk at once and hand it over through
 * StartParsing. StartParsing swaps the back queue into the front queue and marks a read-ahead as
 * due. Update runs the current state by the reading mode, switches states through Leave and Enter,
 * and only then starts the worker. Every path that touches the reader or the back queue joins the
 * worker first. Draw and the input handlers forward to the current state and do nothing when it or
 * the scene is missing.
 */
#include "scenario/ScenarioConductor.h"

#include <algorithm>
#include <optional>

#include "debug/DebugManager.h"
#include "log/Log.h"
#include "platform/system/Clock.h"
#include "scenario/HistoryManager.h"
#include "scenario/SelectState.h"
#include "setting/SettingManager.h"
#include "variable/PlayData.h"

namespace Scenario {

// The reader parses into backQueue, and the executor reaches this conductor for the front queue,
// the reader and the jump count.
ScenarioConductor::ScenarioConductor(IScenarioScene* sceneOfStory)
    : reader(&backQueue), executor(this), scene_(sceneOfStory)
{
    scene = sceneOfStory;
    if (const Setting::SettingManager* settings = Setting::SettingManager::GetInstance()) {
        autoIndicator.Load(settings->system.autoMode);
        skipIndicator.Load(settings->system.skipMode);
        jumpIndicator.Load(settings->system.jumpMode);
    }
    // All three indicators are fully opaque, whether or not the settings were there to load them.
    for (Objects::LayoutObject* indicator : {&autoIndicator, &skipIndicator, &jumpIndicator}) indicator->alpha = 255;
    CreateStates();
}

ScenarioConductor::~ScenarioConductor()
{
    // The worker's lambda captures this, so it is joined before any member goes; destroying a
    // joinable std::thread would terminate the program.
    Stop();
    autoIndicator.Finalize();
    skipIndicator.Finalize();
    jumpIndicator.Finalize();
}

void ScenarioConductor::CreateStates()
{
    // These are the eight states every conductor starts with; SetState may replace or add entries
    // later.
    states_[StatePlaying] = std::make_unique<PlayingState>(*this);
    states_[StateKeyWait] = std::make_unique<KeyWaitState>(*this);
    states_[StateTimeWait] = std::make_unique<TimeWaitState>(*this);
    states_[StateSelect] = std::make_unique<SelectState>(*this);
    states_[StateTextWait] = std::make_unique<TextWaitState>(*this);
    states_[StateTextBoxWait] = std::make_unique<TextBoxWaitState>(*this);
    states_[StateEffectWait] = std::make_unique<EffectWaitState>(*this);
    states_[StateSceneWait] = std::make_unique<SceneWaitState>(*this);
}

IScenarioState* ScenarioConductor::State(int id) const
{
    auto found = states_.find(id);
    // An id with no entry gives null, and Update, Draw and the input handlers then do nothing.
    return found == states_.end() ? nullptr : found->second.get();
}

void ScenarioConductor::SetState(int id, std::unique_ptr<IScenarioState> state) { states_[id] = std::move(state); }

void ScenarioConductor::JoinWorker()
{
    // After a join the thread is no longer joinable, so calling this again is harmless.
    if (worker_.joinable()) worker_.join();
}

void ScenarioConductor::Stop()
{
    Halt();
    reader.Close();
}

void ScenarioConductor::Halt()
{
    // The worker writes the back queue, so it must end before the queues are cleared.
    JoinWorker();
    readAheadDue_ = false;
    backQueue.Clear();
    frontQueue.Clear();
    frontCut_ = false;
    stateId = StateNone;
    insideSelectItem = false;
    ifFlag = false;
}

void ScenarioConductor::ScriptMissing(const std::string& scriptName)
{
    Debug::DebugManager::Log("script file not found(" + scriptName + ")");
    ended_ = true;
    stateId = StateNone;
    if (scene_ != nullptr) scene_->EndStory();
}

void ScenarioConductor::Start(const std::string& scriptName)
{
    // Stop closes the reader, so Open starts from the first line. Only Start forgets the
    // executor's logged bounds; a jump keeps them.
    Stop();
    executor.ForgetReportedLoop();
    const bool opened = reader.Open(scriptName);
    // The name is recorded even when opening fails, so play data names the missing script.
    currentScript = scriptName;
    if (auto* play = Variable::PlayData::GetInstance()) play->scriptfile = scriptName;
    if (!opened) {
        ScriptMissing(scriptName);
        return;
    }
    ended_ = false;
    chunkElements_ = MaxChunkElements;
    reader.ParseChunk();
    StartParsing();
    stateId = StatePlaying;
    pageEnded = true;
    insideSelectItem = false;
}

void ScenarioConductor::JumpTo(const std::string& scriptName, int lineIndex)
{
    // The count rises before the jump can fail. The executor compares the count before and after a
    // command, so even a failed jump counts as one.
    ++jumps_;
    jumpLine_ = lineIndex;
    Halt();
    if (!reader.Reopen(scriptName)) {
        ScriptMissing(scriptName);
        return;
    }
    ended_ = false;
    currentScript = scriptName;
    if (auto* play = Variable::PlayData::GetInstance()) play->scriptfile = scriptName;
    reader.SkipLines(lineIndex);
    // A line past the end is only logged; parsing goes on from wherever the reader stopped.
    if (reader.LineCounter() < lineIndex) {
        // The story then meets the end of its script.
        Debug::DebugManager::Log("script line past its end(" + scriptName + ":" + std::to_string(lineIndex) + ")");
    }
    // The first chunk after a jump is short and the next ones grow: a script that jumps again
    // soon throws little away.
    chunkElements_ = FirstChunkElements;
    reader.ParseChunk(chunkElements_);
    StartParsing();
    stateId = StatePlaying;
}

void ScenarioConductor::StartParsing()
{
    // The back queue may still be written by a worker from an earlier hand-over.
    JoinWorker();
    // A chunk whose reading ahead never started is read now.
    if (readAheadDue_) {
        readAheadDue_ = false;
        // This happens when two hand-overs fall in one frame, such as when the executor follows a
        // cut chunk.
        reader.ParseChunk(NextChunkElements());
    }
    // The back queue holds the chunk the reader read last (none past the end of the script).
    frontCut_ = reader.LastChunkCut();
    frontQueue.Swap(backQueue);
    if (scene_ != nullptr) {
        for (IStoryWindow* window : scene_->GetTextBoxes()) {
            if (window != nullptr) window->SetScriptFile(currentScript);
        }
    }
    // Nothing is left to read after the end of the script or a script that failed to open.
    // The worker starts once the frame's script has run: a jump made meanwhile would only wait
    // for it and throw its chunk away.
    readAheadDue_ = reader.IsOpen();
}

void ScenarioConductor::StartReadAhead()
{
    if (!readAheadDue_ || worker_.joinable()) return;
    readAheadDue_ = false;
    // The chunk size is computed here on the window thread, so the worker never touches
    // chunkElements_.
    if (reader.IsOpen()) worker_ = std::thread([this, elements = NextChunkElements()] { reader.ParseChunk(elements); });
}

std::size_t ScenarioConductor::NextChunkElements()
{
    // For example, after a jump the sizes run 64, 128, 256 and so on, and they stay at
    // MaxChunkElements once they reach it.
    chunkElements_ = std::min(chunkElements_ * 2, MaxChunkElements);
    return chunkElements_;
}

void ScenarioConductor::Update()
{
    IScenarioState* state = State(stateId);
    if (state == nullptr || scene_ == nullptr) return;
    frameStart_ = Platform::timeGetTime();
    // Due delayed commands run first and share this frame start, so they and the state's script
    // draw on one time budget.
    executor.UpdateWaitingCommands(frameStart_);
    int result = stateId;
    switch (readingMode) {
    case ReadNormal: result = state->Update(*scene_); break;
    case ReadAuto:
        autoIndicator.Update();
        result = state->UpdateAuto(*scene_);
        break;
    case ReadSkipRead:
    case ReadSkipAll:
        skipIndicator.Update();
        result = state->UpdateSkip(*scene_);
        break;
    case ReadJump:
        jumpIndicator.Update();
        result = state->UpdateSkip(*scene_);
        break;
    default: break;
    }
    // After ScriptMissing, whatever the state returned, the conductor ends in StateNone.
    if (ended_) result = StateNone;
    const int stored = stateId;
    if (result != stored) {
        const std::string script = currentScript;
        std::optional<Logging::Source> place;
        // The place, with a 1-based line, exists only when a script is known and a line has run,
        // and it lasts while Leave and Enter run.
        if (!script.empty() && executedLine >= 0) place.emplace(script, executedLine + 1);
        if (IScenarioState* old = State(stored)) old->Leave(*scene_);
        if (IScenarioState* next = State(result)) next->Enter(*scene_);
    }
    stateId = result;
    // The worker starts only after the frame's script has run, so jumps made in the frame just
    // leave readAheadDue_ set.
    StartReadAhead();
}

void ScenarioConductor::Draw()
{
    if (IScenarioState* state = State(stateId); state != nullptr && scene_ != nullptr) state->Draw(*scene_);
}

Objects::LayoutObject* ScenarioConductor::CurrentIndicator()
{
    switch (readingMode) {
    case ReadAuto: return &autoIndicator;
    case ReadSkipRead:
    case ReadSkipAll: return &skipIndicator;
    case ReadJump: return &jumpIndicator;
    default: return nullptr;
    }
}

void ScenarioConductor::AddBacklogRecord(std::string_view text, std::string_view voice, std::string_view speaker,
                                         std::string_view file, int line)
{
    // Without a HistoryManager instance the record is dropped.
    if (auto* history = HistoryManager::GetInstance()) history->AddRecord(text, voice, speaker, file, line);
}

// Each expansion defines one handler that passes the scene and the value to the same-named method
// of the current state.
#define ZANDREL_FORWARD(Operation, Parameter)                                           \
    void ScenarioConductor::Operation(Parameter value)                                   \
    {                                                                                    \
        if (IScenarioState* state = State(stateId); state != nullptr && scene_ != nullptr) \
            state->Operation(*scene_, value);                                            \
    }
ZANDREL_FORWARD(OnLeftButtonDown, Input::Point&)
ZANDREL_FORWARD(OnLeftButtonUp, Input::Point&)
ZANDREL_FORWARD(OnRightButtonDown, Input::Point&)
ZANDREL_FORWARD(OnRightButtonUp, Input::Point&)
ZANDREL_FORWARD(OnWheel, std::int32_t)
ZANDREL_FORWARD(OnMouseMove, Input::Point&)
ZANDREL_FORWARD(OnKeyDown, int)
ZANDREL_FORWARD(OnKeyUp, int)
#undef ZANDREL_FORWARD

}  // namespace Scenario
