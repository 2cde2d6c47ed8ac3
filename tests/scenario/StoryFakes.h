#pragma once

// A story screen and message window that record what the engine asks of them, and script
// commands that act on them the way the real text commands do, for headless conductor tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/Camera.h"
#include "objects/LayoutObject.h"
#include "platform/system/Clock.h"
#include "scenario/CommandManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"

namespace TestSupport {

// Keeps each value the interface reads in a public field. Calls that only report input or a button
// change bump a counter instead of acting.
class FakeWindow : public Scenario::IStoryWindow {
public:
    const std::string& VoiceName() const override { return voice; }
    bool VoiceEnded() const override { return voiceEnded; }
    void StopVoice(bool remove) override
    {
        // A stop is logged only while a voice name is set, e.g. stopping "v1" with remove true
        // logs "remove:v1". The name is cleared either way, so a second stop logs nothing.
        if (!voice.empty()) stops.push_back((remove ? "remove:" : "stop:") + voice);
        voice.clear();
    }
    int LetterCount() const override { return letters; }
    bool IsFullyShown() const override { return shown; }
    void ShowAllLetters() override { shown = true; }
    // Clearing leaves an empty page that reads as fully shown, and counts each call.
    void ClearText() override
    {
        text.clear();
        letters = 0;
        shown = true;
        ++cleared;
    }
    const std::string& ScriptFile() const override { return file; }
    int ScriptLine() const override { return line; }
    void SetScriptFile(const std::string& name) override { file = name; }
    int OpenState() const override { return open; }
    bool InputOff() const override { return inputOff; }
    // Any nonzero value turns input off.
    void SetInputOff(int off) override { inputOff = off != 0; }
    void SetOpenState(int state) override { open = state; }
    // Sets open state 3 and turns input off in one step, counting each call.
    void HideForScript() override
    {
        open = 3;
        inputOff = true;
        ++hidden;
    }
    void OnLeftButtonDown(Input::Point&) override { ++downs; }
    void OnLeftButtonUp(Input::Point&) override { ++ups; }
    void OnMouseMove(Input::Point&) override { ++moves; }
    void ReleaseModeButtons() override { ++released; }
    void SetJumpButtonEnabled(bool enabled) override { jumpEnabled = enabled ? 1 : 0; }

    std::string voice;
    // These start true, matching a window with no voice playing and no letters waiting to be
    // revealed.
    bool voiceEnded = true;
    int letters = 0;
    bool shown = true;
    std::string text;
    int cleared = 0;
    std::string file;
    int line = 0;
    int open = 0;
    bool inputOff = false;
    // jumpEnabled stays -1 until SetJumpButtonEnabled is called, then holds 1 or 0, so a test can
    // tell no call from a call with false.
    int downs = 0, ups = 0, moves = 0, released = 0, jumpEnabled = -1, hidden = 0;
    std::vector<std::string> stops;
};

class FakeScene : public Scenario::IScenarioScene {
public:
    Objects::ObjectManager* GetObjectManager() override { return nullptr; }
    bool IsCurrentScene() const override { return true; }
    std::string& PendingButtonName() override { return pending; }
    int SaveBacklog() override { return 1; }
    // Returns null when hasWindow is false, so a test can run with no current window; GetTextBoxes
    // still lists the window.
    Scenario::IStoryWindow* GetCurrentTextBox() override { return hasWindow ? &window : nullptr; }
    std::vector<Scenario::IStoryWindow*> GetTextBoxes() override { return {&window}; }
    bool IsTransitionHolding() override { return transition; }
    void EndStory() override { ++ended; }
    Scenario::ScenarioConductor* GetConductor() override { return conductor; }
    Drawing::MovableCamera* GetStageCamera() override { return &camera; }
    Objects::LayoutObject* GetEventPictureClickLayout() override { return &clickLayout; }
    void SetEventPicturePage(int page) override { picturePage = page; }

    FakeWindow window;
    bool hasWindow = true;
    std::string pending;
    bool transition = false;
    int ended = 0;
    // The letter, name, pb, wait and jump commands dereference this without a check, so it must be
    // set before they run.
    Scenario::ScenarioConductor* conductor = nullptr;
    Drawing::MovableCamera camera;
    Objects::LayoutObject clickLayout;
    int picturePage = 0;
};

// The clock of the engine, moved by the test.
class TestClock {
public:
    // The engine reads now through this pointer, so each Advance is seen at once; the clock starts
    // at 100000 ms.
    TestClock() { Platform::SetClockForTesting([this] { return now; }); }
    ~TestClock() { Platform::SetClockForTesting({}); }
    void Advance(std::uint32_t ms) { now += ms; }
    std::uint32_t now = 100000;
};

// Commands that write to the fake window and steer the conductor like the text, wait, jump and
// end commands do; every execution is logged as "tag@clock".
class FakeCommands {
public:
    FakeCommands()
    {
        // In jump reading mode this writes nothing and returns 1. Otherwise it appends the value,
        // turning a line feed into "<br>" that is not counted as a letter; e.g. "a" then "\n"
        // gives text "a<br>" and 1 letter. It also marks the page not fully shown.
        Add("letter", [](Scenario::IScenarioScene* scene, Scenario::Element& e) {
            auto* conductor = scene->GetConductor();
            if (conductor->readingMode == Scenario::ReadJump) return 1;
            auto& window = static_cast<FakeScene*>(scene)->window;
            const std::string v = e.GetAttribute("value");
            window.text += v == "\n" ? "<br>" : v;
            if (v != "\n") ++window.letters;
            window.shown = false;
            return 1;
        });
        Add("name", [](Scenario::IScenarioScene* scene, Scenario::Element& e) {
            if (scene->GetConductor()->readingMode == Scenario::ReadJump) return 1;
            static_cast<FakeScene*>(scene)->window.line = e.line;
            return 1;
        });
        // Outside jump mode this stamps the wait start with the clock, ends the page and returns
        // 5; in jump mode it returns 1 and leaves the conductor untouched.
        Add("pb", [](Scenario::IScenarioScene* scene, Scenario::Element&) {
            auto* conductor = scene->GetConductor();
            if (conductor->readingMode == Scenario::ReadJump) return 1;
            conductor->waitStart = Platform::timeGetTime();
            conductor->pageEnded = true;
            return 5;
        });
        // Acts in every reading mode. The length is read with atoi, so a missing or non-numeric
        // time gives 0. It returns 2 when key is "true" and 3 otherwise.
        Add("wait", [](Scenario::IScenarioScene* scene, Scenario::Element& e) {
            auto* conductor = scene->GetConductor();
            conductor->waitStart = Platform::timeGetTime();
            conductor->waitLength = std::atoi(e.GetAttribute("time").c_str());
            return e.GetAttribute("key") == "true" ? 2 : 3;
        });
        Add("voice", [](Scenario::IScenarioScene* scene, Scenario::Element& e) {
            auto& window = static_cast<FakeScene*>(scene)->window;
            window.voice = e.GetAttribute("name");
            window.voiceEnded = false;
            return 1;
        });
        // Stops jumping once jumpsLeft reaches 0; a negative count is never decreased. The file
        // defaults to the conductor's current script. The line is 0 unless a block is named, in
        // which case BlockSearcher looks it up.
        Add("jump", [this](Scenario::IScenarioScene* scene, Scenario::Element& e) {
            auto* conductor = scene->GetConductor();
            if (jumpsLeft == 0) return 1;
            if (jumpsLeft > 0) --jumpsLeft;
            std::string file = e.GetAttribute("file").empty() ? conductor->currentScript : e.GetAttribute("file");
            int line = 0;
            if (!e.GetAttribute("block").empty())
                Scenario::BlockSearcher().Search(file, e.GetAttribute("block"), line, "block", 0);
            conductor->JumpTo(file, line);
            return 1;
        });
        Add("scenarioend", [](Scenario::IScenarioScene*, Scenario::Element&) { return 0; });
        // Each of these tags only logs itself with the clock time, e.g. "se@100000" on an
        // unadvanced TestClock. It returns its result attribute read with atoi, or 1 when that
        // attribute is absent.
        for (const char* tag : {"se", "bgm", "effect", "textbox", "movie"}) {
            Add(tag, [this, tag](Scenario::IScenarioScene*, Scenario::Element& e) {
                runs.push_back(std::string(tag) + "@" + std::to_string(Platform::timeGetTime()));
                return e.GetAttribute("result").empty() ? 1 : std::atoi(e.GetAttribute("result").c_str());
            });
        }
    }

    using Body = std::function<int(Scenario::IScenarioScene*, Scenario::Element&)>;
    // A command of a test's own.
    void Add(const char* tag, Body body) { manager.AddCommand(tag, std::make_unique<Command>(std::move(body))); }

    // One entry per run of the logging tags, in the order they ran.
    std::vector<std::string> runs;
    // How many more jumps the jump command makes (-1: any number); later ones go on instead.
    int jumpsLeft = -1;
    Scenario::CommandManager manager;

private:
    // Wraps a stored function in the script command interface so a lambda can be registered under
    // a tag.
    class Command : public Scenario::ScriptCommand {
    public:
        explicit Command(Body body) : body_(std::move(body)) {}
        int Execute(Scenario::IScenarioScene* scene, Scenario::Element& element) override { return body_(scene, element); }

    private:
        Body body_;
    };
};

}  // namespace TestSupport
