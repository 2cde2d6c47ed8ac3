#include "FuzzEngine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "app/ChildView.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "drawing/DirectXGraphics.h"
#include "io/DataBaseManager.h"
#include "objects/MovieBoard.h"
#include "platform/audio/AudioDevice.h"
#include "platform/fs/FileSystem.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/image/Png.h"
#include "platform/system/Clock.h"
#include "platform/timer/PeriodicTimer.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"
#include "scenes/TitleScene.h"
#include "setting/SettingManager.h"
#include "support/EngineStart.h"

namespace Fuzz {
namespace {

namespace fs = std::filesystem;

constexpr int EnterScanCode = 28;

std::atomic<std::uint32_t> clockNow{100000};
bool smallGame = false;

fs::path SampleGame() { return fs::path(ZANDREL_BINARY_DIR) / "game"; }

// Copies a folder's tree, each file's bytes through `copy`, which writes the target.
void CopyTree(const fs::path& from, const fs::path& to,
              const std::function<void(const fs::path& source, std::string& bytes, const fs::path& target)>& copy)
{
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directories(target);
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        copy(entry.path(), bytes, target);
    }
}

// The sample's pictures at a fifth of their size: every run decodes the pictures its stage shows,
// and at full size that was a good part of a run's time; what a crafted slot or script does with
// them is the same at any size.
void ShrinkPictures(const fs::path& from, const fs::path& to)
{
    CopyTree(from, to, [](const fs::path& source, std::string& bytes, const fs::path& target) {
        Platform::Image::Picture picture;
        std::string shrunk;
        if (source.extension() == ".png" && Platform::Image::DecodePng(bytes.data(), bytes.size(), &picture)) {
            const Platform::Image::Picture small =
                Platform::Image::Resize(picture, std::max(1, picture.width / 5), std::max(1, picture.height / 5));
            if (Platform::Image::EncodePng(small.pixels.data(), small.width, small.height, small.width * 4,
                                           small.hasAlpha, &shrunk)) {
                std::ofstream(target, std::ios::binary).write(shrunk.data(), static_cast<std::streamsize>(shrunk.size()));
                return;
            }
        }
        fs::create_symlink(source, target);
    });
}

// Characters composed at a fifth of their size, as their pictures: a character's picture is
// composed into one of its body's size whenever it is placed or changes, and at full size that
// and its allocation were a good part of a run. The body's rectangle follows three strings and
// the anchor's two numbers; the rest of the file (parts, animations) stays as it is, clipped.
void ShrinkCharacters(const fs::path& from, const fs::path& to)
{
    CopyTree(from, to, [](const fs::path&, std::string& bytes, const fs::path& target) {
        const auto readInt = [&](std::size_t at, std::int32_t* value) {
            if (at + 4 > bytes.size()) return false;
            std::memcpy(value, bytes.data() + at, 4);
            return true;
        };
        std::size_t at = 0;
        bool character = false;
        for (int field = 0; field < 3; ++field) {
            std::int32_t length = 0;
            if (!readInt(at, &length) || length < 0 || at + 4 + static_cast<std::size_t>(length) > bytes.size()) break;
            if (field == 0) character = bytes.compare(at + 4, static_cast<std::size_t>(length), "character") == 0;
            at += 4 + static_cast<std::size_t>(length);
            if (field == 2 && character) {
                at += 8;  // the anchor
                for (int i = 0; i < 4; ++i, at += 4) {
                    std::int32_t value = 0;
                    if (!readInt(at, &value)) break;
                    value /= 5;
                    std::memcpy(bytes.data() + at, &value, 4);
                }
            }
        }
        std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
}

// The screen at a fifth of its size, as the pictures: a scene change captures the screen, and at
// full size those captures were a fifth of a run.
void ShrinkScreen(const fs::path& preference)
{
    std::string text;
    {
        std::ifstream in(preference, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"<Width>1024</Width>", "<Width>204</Width>"},
                                   {"<Height>576</Height>", "<Height>115</Height>"}}) {
        if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    }
    std::ofstream(preference, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The sample game's files as the private game's: the System files copied (the start-up may write
// beside them), the Resource folders linked, the scripts linked one by one into a folder of our own.
void MakeGameFolder(const fs::path& game)
{
    fs::create_directories(game / "System");
    for (const auto& entry : fs::directory_iterator(SampleGame() / "System")) {
        if (entry.path().filename() == "zandrel") continue;
        fs::copy_file(entry.path(), game / "System" / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    if (smallGame) ShrinkScreen(game / "System" / "Preference.xml");
    fs::create_directories(game / "Resource" / "Scenario");
    for (const auto& entry : fs::directory_iterator(SampleGame() / "Resource")) {
        const fs::path name = entry.path().filename();
        if (name == "Scenario") continue;
        if (name == "Texture" && smallGame) {
            ShrinkPictures(entry.path(), game / "Resource" / name);
            continue;
        }
        if (name == "Object" && smallGame) {
            ShrinkCharacters(entry.path(), game / "Resource" / name);
            continue;
        }
        fs::create_symlink(entry.path(), game / "Resource" / name);
    }
    for (const auto& entry : fs::directory_iterator(SampleGame() / "Resource" / "Scenario"))
        fs::create_symlink(entry.path(), game / "Resource" / "Scenario" / entry.path().filename());
}

struct EngineEnvironment : Environment {
    EngineEnvironment()
    {
        std::random_device random;
        root = fs::temp_directory_path() / ("zandrel-fuzz-engine-" + std::to_string(random()) + std::to_string(random()));
        std::error_code ignored;
        fs::remove_all(root, ignored);
        MakeGameFolder(root / "game");

        // Nothing runs on a thread of its own that a run could depend on: the sound is mixed and
        // ticked by the frames, its decoding done on this thread.
        Audio::Sound::SetWorkerMode(Audio::Sound::WorkerMode::Stepped);
        TestSupport::EngineStart::Options options;
        options.program = root / "game" / "System" / "zandrel";
        options.root = root;
        options.adapter = [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); };
        options.manualSound = true;
        options.clock = [] { return clockNow.load(); };
        engine.Start(std::move(options));
        if (Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance()) scenes->onQuit = [] {};
    }

    ~EngineEnvironment() override
    {
        engine.Stop();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    TestSupport::EngineStart engine;
};

// The recording device keeps no pictures and no log: a run makes millions of frames and never
// looks at them (what is drawn, and with what, is the same).
void KeepNothingDrawn()
{
    if (Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance()) {
        if (auto* device = dynamic_cast<Platform::Graphics::RecordingDevice*>(graphics->GetDevice())) {
            device->keepPixels = false;
            device->keepLog = false;
        }
    }
}

EngineEnvironment& TheEngine()
{
    return static_cast<EngineEnvironment&>(UseEnvironmentOf(
        typeid(EngineEnvironment), [] { return std::unique_ptr<Environment>(std::make_unique<EngineEnvironment>()); }));
}

// Set once the engine has started: only then has it threads to bring to rest.
bool engineStarted = false;

}  // namespace

void PlaySmallGame() { smallGame = true; }

Engine* Engine::Use()
{
    static Engine engine;
    if (!TheEngine().engine.started) return nullptr;
    engineStarted = true;
    return &engine;
}

std::vector<Objects::MovieBoard*> Movies()
{
    std::vector<Objects::MovieBoard*> movies;
    const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    if (scenes == nullptr) return movies;
    std::vector<Objects::Object*> standing;
    for (const auto& scene : scenes->LiveScenes()) {
        for (int layer = 0; layer < LayerCount; ++layer) {
            standing.clear();
            scene->objectManager.GetLayerObjects(layer, standing);
            for (Objects::Object* object : standing) {
                auto* movie = dynamic_cast<Objects::MovieBoard*>(object);
                if (movie != nullptr && movie->renderer.mediaControl != nullptr) movies.push_back(movie);
            }
        }
    }
    return movies;
}

std::vector<Scenario::ScenarioConductor*> Stories()
{
    std::vector<Scenario::ScenarioConductor*> stories;
    const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    if (scenes == nullptr) return stories;
    for (const auto& scene : scenes->LiveScenes()) {
        auto* story = dynamic_cast<Scenario::IScenarioScene*>(scene.get());
        if (Scenario::ScenarioConductor* conductor = story != nullptr ? story->GetConductor() : nullptr)
            stories.push_back(conductor);
    }
    return stories;
}

void EndInput()
{
    if (!engineStarted) return;
    for (Scenario::ScenarioConductor* story : Stories()) story->FinishReadAhead();
    // Stopped where they are; the clock stands still until the next frame, which runs them on.
    for (Objects::MovieBoard* movie : Movies()) movie->renderer.mediaControl->Stop();
}

void Engine::AdvanceFrames(int frames, int enterEvery, const std::function<bool()>& stop)
{
    EngineEnvironment& environment = TheEngine();
    // The movies stopped at the end of the input before.
    for (Objects::MovieBoard* movie : Movies()) movie->renderer.mediaControl->Run();
    for (int frame = 0; frame < frames && !(stop && stop()); ++frame) {
        const bool enter = enterEvery > 0 && frame % enterEvery == enterEvery - 1;
        if (environment.engine.input != nullptr) environment.engine.input->keys[EnterScanCode] = enter ? 0x80 : 0;
        const std::uint32_t step = environment.engine.view->MillisecondsUntilNextFrame();
        clockNow += step;
        if (environment.engine.soundDevice != nullptr && environment.engine.soundTimer != nullptr) {
            environment.engine.soundDevice->Advance(step);
            environment.engine.soundTimer->Tick();
        }
        // A device made again (after a lost one) starts keeping everything.
        KeepNothingDrawn();
        environment.engine.view->Tick();
    }
    if (environment.engine.input != nullptr) environment.engine.input->keys[EnterScanCode] = 0;
}

void Engine::Click(int x, int y)
{
    Platform::Input::ScriptedInputSystem* input = TheEngine().engine.input;
    if (input == nullptr) return;
    const Platform::Input::ScreenPoint point = input->ClientToScreen({x, y});
    input->cursor = point;
    input->edges.push_back({0, true, point});
    input->edges.push_back({0, false, point});
}

bool Engine::StartStory(const std::string& script)
{
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (scenes == nullptr || settings == nullptr) return false;
    // The scripts are written behind the folder index's back.
    Platform::Fs::ClearCache();
    settings->system.startScriptFile = script;
    return Scenes::StartNewStory(scenes->current, std::string());
}

Scenario::IScenarioScene* Engine::Story() const
{
    const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    return scenes != nullptr ? dynamic_cast<Scenario::IScenarioScene*>(scenes->current) : nullptr;
}

bool Engine::ShowScene(const std::string& sceneName)
{
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    Scenes::Scene* next = scenes != nullptr ? scenes->CreateScene(sceneName) : nullptr;
    if (next == nullptr) return false;
    scenes->ReplaceScene(next, scenes->current);
    scenes->DiscardOtherScenes();
    AdvanceFrames(1);
    return true;
}

fs::path Engine::GameFolder() const { return TheEngine().root / "game"; }

fs::path Engine::SaveDatabase() const
{
    const IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    return databases != nullptr ? fs::path(Platform::Fs::ToPosixPath(databases->GetSaveDbPath())) : fs::path();
}

}  // namespace Fuzz
