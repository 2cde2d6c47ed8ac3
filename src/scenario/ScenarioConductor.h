#pragma once

// Drives one running script: the reader with its back and front queues, the executor with its
// delayed commands and the states; the reading mode (normal, auto, skip read, skip all, jump)
// with its indicator; start and jump; and the parse-ahead worker, which reads the next chunk
// into the back queue while the front queue plays. The worker touches only the reader and the
// back queue; the window thread waits for it to end before it touches either, so the hand-over
// needs no lock. The worker of a hand-over starts at the end of the frame's update, so a script
// that jumps many times in a frame starts no thread per jump.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "input/Listeners.h"
#include "objects/LayoutObject.h"
#include "scenario/Element.h"
#include "scenario/ScenarioExecutor.h"
#include "scenario/ScenarioParser.h"
#include "scenario/ScenarioScene.h"
#include "scenario/ScenarioStates.h"
#include "windows/StoryView.h"

namespace Scenario {

// How many elements the first chunk after a jump holds at most.
inline constexpr std::size_t FirstChunkElements = 64;

class ScenarioConductor : public ConductorView {
public:
    // `scene` is the story screen that embeds the conductor. Loads the mode indicators and
    // creates the states.
    explicit ScenarioConductor(IScenarioScene* scene);
    ~ScenarioConductor() override;

    // Plays a script from its first line.
    void Start(const std::string& scriptName);
    // Plays a script from a line. A script that cannot be opened ends the story.
    void JumpTo(const std::string& scriptName, int lineIndex);
    // Hands the parsed chunk to the front queue; the next one is read ahead from the end of the
    // frame's update on (StartReadAhead).
    void StartParsing();
    // Starts the worker on the next chunk when a hand-over asked for it.
    void StartReadAhead();
    // Waits for the worker to end; its chunk stays in the back queue for the next hand-over.
    void FinishReadAhead() { JoinWorker(); }
    // Waits for the worker, closes the reader and empties the queues; no state is current.
    void Stop();
    // Once per frame: due delayed commands, then the current state by the reading mode.
    void Update();
    // The clock when this frame's Update began: the script's time in the frame counts from it.
    std::uint32_t FrameStart() const { return frameStart_; }
    // Draws the current state (after the message windows).
    void Draw();

    void OnLeftButtonDown(Input::Point& point);
    void OnLeftButtonUp(Input::Point& point);
    void OnRightButtonDown(Input::Point& point);
    void OnRightButtonUp(Input::Point& point);
    void OnWheel(std::int32_t delta);
    void OnMouseMove(Input::Point& point);
    void OnKeyDown(int key);
    void OnKeyUp(int key);

    // One finished page to the backlog.
    void AddBacklogRecord(std::string_view text, std::string_view voice, std::string_view speaker,
                          std::string_view file, int line) override;

    IScenarioScene* Scene() const { return scene_; }
    IScenarioState* State(int id) const;
    // Puts a state into the table (the choice and touch states come with their commands).
    void SetState(int id, std::unique_ptr<IScenarioState> state);
    // The indicator of the current mode (auto, skip or jump), or null in normal mode.
    Objects::LayoutObject* CurrentIndicator();
    // Whether the chunk in the front queue was cut short of a page or wait line by the reader's
    // own bounds (ScenarioParser::LastChunkCut): the story goes on past its end without a pause.
    bool FrontChunkCut() const { return frontCut_; }
    // Whether a parse-ahead worker exists (ended or not).
    bool HasWorker() const { return worker_.joinable(); }
    // How many jumps were made so far (the executor bounds them per frame).
    std::uint64_t JumpCount() const { return jumps_; }
    // The line the last jump went to.
    int JumpLine() const { return jumpLine_; }

    int stateId = StateNone;
    // When the page or wait command began the current wait; the auto mode counts from it.
    std::uint32_t waitStart = 0;
    // A time wait's length, or a key wait's time-out; 0 none.
    int waitLength = 0;
    std::string currentScript;
    bool pageEnded = false;
    bool insideSelectItem = false;
    bool ifFlag = false;
    // The line of the element the executor ran last, -1 before any: what a state logs when it
    // is entered or left names this place.
    int executedLine = -1;

    ElementCollector backQueue;
    ElementCollector frontQueue;
    ScenarioParser reader;
    ScenarioExecutor executor;
    Objects::LayoutObject autoIndicator;
    Objects::LayoutObject skipIndicator;
    Objects::LayoutObject jumpIndicator;

private:
    void CreateStates();
    void JoinWorker();
    // Stop without closing the reader, so that a jump can read on in the script it holds.
    void Halt();
    // How many elements the next chunk may hold.
    std::size_t NextChunkElements();
    // Logs and ends the story when its script cannot be opened.
    void ScriptMissing(const std::string& scriptName);

    IScenarioScene* scene_;
    std::map<int, std::unique_ptr<IScenarioState>> states_;
    std::thread worker_;
    // Set when a script could not be opened: the story stays ended whatever the update returns.
    bool ended_ = false;
    std::uint64_t jumps_ = 0;
    std::uint32_t frameStart_ = 0;
    int jumpLine_ = 0;
    std::size_t chunkElements_ = MaxChunkElements;
    // Set by a hand-over: the next chunk is to be read (by the worker, or at the next hand-over).
    bool readAheadDue_ = false;
    // Whether the chunk handed to the front queue was cut (FrontChunkCut).
    bool frontCut_ = false;
};

}  // namespace Scenario
