/*
 * Builds a story screen for command tests out of real engine parts. StoryScreen answers the
 * conductor's scene queries from the real message windows and counts the callbacks the commands
 * make. StoryStage wires that screen to a conductor, object manager, variables, backlog, read
 * marks, dictionary terms and a sound manager on manual audio. SetUpTestSuite writes the sound
 * files once per suite; SetUp builds everything else for each test, and TearDown destroys it in a
 * fixed order. Tests write scripts and step them with Frame, RunUntil and Advance while holding
 * the clock in now, or call one command directly through Run.
 */
#pragma once

// A story screen for the story commands' tests: the real message windows "dialogue" and
// "monologue" on the recording device (glyphs from the real fonts), a real object manager,
// conductor and executor with every text, sound, flow and choice command, the play data and
// variables, the backlog and read marks, and a sound manager on the manual audio device with a
// hand-ticked timer. Scripts are written to the game folder in CP932 and run frame by frame with
// the clock in the test's hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ObjectsFixture.h"
#include "support/SoundFixtures.h"
#include "audio/SoundManager.h"
#include "audio/SoundResources.h"
#include "controls/Button.h"
#include "gamedata/TipsManager.h"
#include "objects/ObjectManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/system/Clock.h"
#include "platform/system/CodePage.h"
#include "platform/timer/PeriodicTimer.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/CommandManager.h"
#include "scenario/HistoryManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/SelectState.h"
#include "scenario/TextBoxWindow.h"
#include "scenario/commands/ChoiceCommands.h"
#include "scenario/commands/FlowCommands.h"
#include "scenario/commands/SoundCommands.h"
#include "scenario/commands/TextCommands.h"
#include "sqlite/Connection.h"
#include "utility/Random.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"
#include "windows/TextBox.h"

namespace StoryTesting {

namespace SF = SampleFormats;

// Every command of the story's text, sound, flow and choice tags, one instance each.
inline void AddStoryCommands(Scenario::CommandManager& commands)
{
    using namespace Scenario;
    // Each command made with new goes straight into a unique_ptr, so the manager owns it. Closing
    // tags are separate commands registered under the tag with a leading slash.
    auto add = [&](const char* tag, ScriptCommand* command) { commands.AddCommand(tag, std::unique_ptr<ScriptCommand>(command)); };
    add("letter", new LetterCommand);
    add("name", new NameCommand);
    add("monologue", new MonologueCommand);
    add("/monologue", new MonologueEndCommand);
    add("font", new FontCommand);
    add("/font", new FontEndCommand);
    add("color", new ColorCommand);
    add("/color", new ColorEndCommand);
    add("ruby", new RubyCommand);
    add("/ruby", new RubyEndCommand);
    add("pb", new PBCommand);
    add("textbox", new TextBoxCommand);
    add("tips", new TipsCommand);
    add("/tips", new TipsEndCommand);
    add("place", new PlaceCommand);
    add("voice", new VoiceCommand);
    add("bgm", new BgmCommand);
    add("se", new SeCommand);
    add("movie", new MovieCommand);
    add("if", new IfCommand);
    add("else", new ElseCommand);
    add("/if", new EndIfCommand);
    add("jump", new JumpCommand);
    add("value", new ValueCommand);
    add("random", new RandomCommand);
    add("wait", new WaitCommand);
    add("scenarioend", new ScenarioEndCommand);
    add("test", new TestScriptCommand);
    add("ending", new EndingCommand);
    add("asksave", new AskSaveCommand);
    add("select", new SelectCommand);
    add("case", new CaseCommand);
    add("/select", new SelectEndCommand);
    add("selectitem", new SelectItemCommand);
    add("/selectitem", new SelectItemEndCommand);
}

// An object of a character layer whose mouth follows a voice: it records what it is told.
class MouthProbe : public Objects::Object, public Audio::SoundManager::IGainListener {
public:
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void Initialize() override {}
    void Finalize() override {}
    void Update() override {}
    void DrawWithParent(const Objects::Transform*) override {}
    void Draw() override {}
    // Counts every report. A position of -1 marks the voice ended and any positive level marks it
    // heard; neither flag is cleared once set.
    void OnGain(int level, int position) override
    {
        ++reports;
        if (position == -1) ended = true;
        if (level > 0) heard = true;
    }
    int reports = 0;
    bool heard = false;
    bool ended = false;
};

// Finds windows by name among the wrappers, so a currentTextBox with no matching wrapper makes
// GetCurrentTextBox return null.
class StoryScreen : public Scenario::IScenarioScene {
public:
    Objects::ObjectManager* GetObjectManager() override { return objects; }
    bool IsCurrentScene() const override { return true; }
    std::string& PendingButtonName() override { return pending; }
    // Returns the count after incrementing it, so the first save returns 1.
    int SaveBacklog() override { return ++backlogSnapshots; }
    Scenario::IStoryWindow* GetCurrentTextBox() override
    {
        for (auto& w : wrappers)
            if (w->Window().name == currentTextBox) return w.get();
        return nullptr;
    }
    std::vector<Scenario::IStoryWindow*> GetTextBoxes() override
    {
        std::vector<Scenario::IStoryWindow*> all;
        for (auto& w : wrappers) all.push_back(w.get());
        return all;
    }
    bool IsTransitionHolding() override { return false; }
    void EndStory() override { ++storyEnds; }
    Scenario::ScenarioConductor* GetConductor() override { return conductor; }
    std::string& CurrentTextBoxName() override { return currentTextBox; }
    Objects::TextBox* FindTextBox(const std::string& windowName) override
    {
        for (auto& w : wrappers)
            if (w->Window().name == windowName) return &w->Window();
        return nullptr;
    }
    std::vector<Scenario::CaseItem>& CaseItems() override { return caseItems; }
    // Also clears the conductor's inside-select-item flag when a conductor is set.
    void EndJump() override
    {
        ++jumpEnds;
        if (conductor) conductor->insideSelectItem = false;
    }
    // Records each movie name and reports success without opening anything.
    bool OpenMovie(const std::string& movieName) override
    {
        movies.push_back(movieName);
        return true;
    }
    void ReturnToCallerOrTitle() override { ++returns; }

    Objects::ObjectManager* objects = nullptr;
    Scenario::ScenarioConductor* conductor = nullptr;
    std::vector<std::unique_ptr<Scenario::TextBoxWindow>> wrappers;
    std::string currentTextBox = "dialogue";
    std::vector<Scenario::CaseItem> caseItems;
    std::string pending;
    std::vector<std::string> movies;
    int backlogSnapshots = 0, storyEnds = 0, jumpEnds = 0, returns = 0;
};

// The settings give dictionary terms this colour (see WriteWindowContent). WindowColor is what
// tests expect of a letter outside any colour tag.
inline constexpr std::uint32_t TermColor = 0x40C0FF;
inline constexpr std::uint32_t WindowColor = 0xFFFFFF;

class StoryStage : public ObjectsTesting::ObjectsFixture {
protected:
    // Runs once per suite: it writes three voice tones, one effect and one music tone, all
    // one-channel at 8000 Hz, into a temporary folder kept in soundFolder.
    static void SetUpTestSuite()
    {
        soundFolder = AudioTest::TempFolder("story-commands");
        for (const char* name : {"v_alice", "v_bob", "nar_01"}) {
            AudioTest::WriteOgg(soundFolder / "Voice" / (std::string(name) + ".ogg"),
                                AudioTest::Tone(1, 8000, 0.5, 440, 12000), 1, 8000);
        }
        AudioTest::WriteOgg(soundFolder / "SE" / "se_bell.ogg", AudioTest::Tone(1, 8000, 0.3, 880, 8000), 1, 8000);
        AudioTest::WriteOgg(soundFolder / "BGM" / "bgm_a.ogg", AudioTest::Tone(1, 8000, 1.0, 220, 8000), 1, 8000);
    }

    // The clock is installed first so every part made afterwards reads now. The sound folder
    // override is set before the sound manager is created. The conductor is made before the
    // windows because each window is given a pointer to it.
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        Platform::SetClockForTesting([this] { return now; });
        objects = std::make_unique<Objects::ObjectManager>();
        preference = std::make_unique<Variable::Preference>();
        play = std::make_unique<Variable::PlayData>();
        variables = std::make_unique<Variable::VariableManager>();
        system = std::make_unique<Variable::SystemVariableManager>();
        history = std::make_unique<Scenario::HistoryManager>();
        marks = std::make_unique<Scenario::AlreadyReadTextManager>();
        marks->SetMarkers("");
        AddStoryCommands(commands);

        Audio::Resources::Overrides overrides;
        overrides.soundFolder = soundFolder.string() + "/";
        Audio::Resources::SetOverridesForTesting(overrides);
        sounds = std::make_unique<Audio::SoundManager>();
        // The device and timer move into the sound manager, which owns them from here on; the raw
        // pointers kept here let Tick drive them.
        auto device = std::make_unique<Platform::ManualAudioDevice>(8000);
        auto timer = std::make_unique<Platform::ManualTimer>();
        audioDevice = device.get();
        audioTimer = timer.get();
        sounds->Initialize(std::move(device), std::move(timer));

        WriteWindowContent();
        WriteTerms();

        conductor = std::make_unique<Scenario::ScenarioConductor>(&screen);
        screen.objects = objects.get();
        screen.conductor = conductor.get();
        // Only the dialogue window slides. Both windows are built from the same two layouts and
        // are owned by windows, while the screen holds a wrapper for each.
        for (const char* windowName : {"dialogue", "monologue"}) {
            auto window = std::make_unique<Objects::TextBox>();
            window->name = windowName;
            window->isSlide = std::string(windowName) == "dialogue" ? 1 : 0;
            window->conductor = conductor.get();
            window->Initialize("TextBoxDialogue", "TextBoxIcon");
            screen.wrappers.push_back(std::make_unique<Scenario::TextBoxWindow>(*window));
            windows.push_back(std::move(window));
        }
    }

    // Stops the conductor first, then frees the sound manager with its device and timer, the
    // windows, the conductor, the objects and the commands. The data go next in the reverse order
    // of their creation. The sound overrides and the clock are reset just before the base
    // fixture's teardown.
    void TearDown() override
    {
        conductor->Stop();
        sounds.reset();
        windows.clear();
        screen.wrappers.clear();
        conductor.reset();
        objects.reset();
        commands.ReleaseCommands();
        tips.reset();
        marks.reset();
        history.reset();
        system.reset();
        variables.reset();
        play.reset();
        preference.reset();
        Audio::Resources::SetOverridesForTesting({});
        Platform::SetClockForTesting(nullptr);
        ObjectsFixture::TearDown();
    }

    void WriteWindowContent()
    {
        WriteMessageWindows();
        // Gives dictionary terms TermColor, so tests can tell term letters from letters coloured
        // by a tag.
        settings->tips.textBoxColor = TermColor;
    }

    // Loads one term from an in-memory database into the dictionary and registers its variable at
    // 0, so a test can see a tips tag raise it. A failed ASSERT here ends only this helper.
    void WriteTerms()
    {
        ASSERT_TRUE(gameDb.Open(":memory:"));
        ASSERT_TRUE(gameDb.Execute(
            "CREATE TABLE tips (kanatype INTEGER, kana TEXT, word TEXT, explain TEXT, variablename TEXT);"
            "INSERT INTO tips VALUES (0, 'ようご', '用語', '説明', '用語A');"));
        tips = std::make_unique<GameData::TipsManager>();
        tips->Load(gameDb);
        system->Add("用語A", 0);
    }

    // The choice list's layouts: one box picture with its button, and a list of `count` anchors.
    void WriteChoiceLayouts(int count)
    {
        WriteResource("Object/UI/choice.qvobj", SF::ObjectFile(SF::Button{"file", "b.png", "", {0, 0, 300, 40},
                                                                           {0, 0, 300, 40}, {0, 0, 300, 40},
                                                                           {0, 0, 300, 40}}));
        WriteResource("Layout/ADV_select_Box.qvlay",
                      SF::LayoutFile({SF::FileItem(0, 0, "button", "choice.qvobj#adv_select"),
                                      SF::BoardItem(20, 8, "adv_select_textbox", "window.png", {0, 0, 4, 4})}));
        std::vector<SF::LayoutItem> anchors;
        // Anchors are numbered from 1 and spaced 60 pixels apart. E.g. count 2 gives
        // adv_select_box1 at y 160 and adv_select_box2 at y 220, in ADV_select2.qvlay.
        for (int i = 1; i <= count; ++i)
            anchors.push_back(SF::BoardItem(362, 100 + 60 * i, "adv_select_box" + std::to_string(i), "window.png",
                                            {0, 0, 4, 4}));
        WriteResource("Layout/ADV_select" + std::to_string(count) + ".qvlay", SF::LayoutFile(anchors));
    }

    void Script(const std::string& name, const std::string& text)
    {
        // The text is stored converted from UTF-8 to CP932, e.g. name "page" becomes
        // Scenario/page.qv.
        WriteResource("Scenario/" + name + ".qv", Platform::Utf8ToCp932(text));
    }

    // One frame of the story screen: its objects and windows, then the script.
    void Frame(std::uint32_t milliseconds = 16)
    {
        // The clock moves first so every update in the frame sees the new time. The conductor runs
        // last, after the objects and windows.
        now += milliseconds;
        objects->Update();
        for (auto& window : windows) window->Update();
        conductor->Update();
    }
    // Frames until the conductor's state is `id`; false after `limit`.
    bool RunUntil(int id, int limit = 100)
    {
        // The state is checked only at the end of each frame, so a state entered and left inside
        // one conductor update is missed. The default of 100 frames is 1.6 s of clock at 16 ms a
        // frame.
        for (int frame = 0; frame < limit; ++frame) {
            Frame();
            if (conductor->stateId == id) return true;
        }
        return false;
    }
    // Starts a script and runs it to its first page end (or other wait).
    void Play(const std::string& name, const std::string& text, int until = Scenario::StateTextWait)
    {
        Script(name, text);
        conductor->Start(name);
        // On failure this ends only the helper, and the message shows the state reached.
        ASSERT_TRUE(RunUntil(until)) << "state " << conductor->stateId;
    }
    // A click that reveals and a click that goes on.
    void Advance()
    {
        Input::Point point{10, 10};
        // A frame follows each press and release so the windows and conductor react before the
        // next click.
        for (int i = 0; i < 2; ++i) {
            conductor->OnLeftButtonDown(point);
            conductor->OnLeftButtonUp(point);
            Frame();
        }
    }
    // One tick of the sound manager: 50 ms of sound, then its timer.
    void Tick()
    {
        // Device time moves 50 ms before each timer tick.
        audioDevice->Advance(50);
        audioTimer->Tick();
    }
    // Runs one command outside any script: it builds an element from the tag, attributes and line,
    // executes it on this screen and returns the command's result.
    int Run(Scenario::ScriptCommand& command, const std::string& tag,
            const std::vector<std::pair<std::string, std::string>>& attributes = {}, int line = 0)
    {
        Scenario::Element element(tag, line);
        for (const auto& [key, value] : attributes) element.SetAttribute(key, value);
        return command.Execute(&screen, element);
    }

    // Dereferences FindTextBox's result, so only "dialogue" and "monologue" are valid names.
    Objects::TextBox& Window(const std::string& windowName) { return *screen.FindTextBox(windowName); }
    Objects::TextBox& Dialogue() { return Window("dialogue"); }
    std::string Letters(const Objects::Text& text) const
    {
        std::string all;
        // Gives one character per letter, "#" when it has a board and "?" when not, e.g. "###" for
        // three drawn letters.
        for (const auto& letter : text.letters) all += letter->board ? "#" : "?";
        return all;
    }

    // Shared by the whole suite and set once in SetUpTestSuite.
    static inline std::filesystem::path soundFolder;
    // The engine clock in ms, read through the lambda SetUp installs. It starts at 200000 and
    // moves only in Frame or when a test changes it.
    std::uint32_t now = 200000;
    std::unique_ptr<Objects::ObjectManager> objects;
    std::unique_ptr<Variable::Preference> preference;
    std::unique_ptr<Variable::PlayData> play;
    std::unique_ptr<Variable::VariableManager> variables;
    std::unique_ptr<Variable::SystemVariableManager> system;
    std::unique_ptr<Scenario::HistoryManager> history;
    std::unique_ptr<Scenario::AlreadyReadTextManager> marks;
    std::unique_ptr<GameData::TipsManager> tips;
    SQLite::Connection gameDb;
    Scenario::CommandManager commands;
    std::unique_ptr<Audio::SoundManager> sounds;
    Platform::ManualAudioDevice* audioDevice = nullptr;
    Platform::ManualTimer* audioTimer = nullptr;
    StoryScreen screen;
    std::unique_ptr<Scenario::ScenarioConductor> conductor;
    std::vector<std::unique_ptr<Objects::TextBox>> windows;
};

}  // namespace StoryTesting
