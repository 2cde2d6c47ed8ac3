// The sample story on the real engine: saving a slot (rows, thumbnail copy and the flush to the
// disk; the capture of the thumbnail on its own), loading it back up to the first frame of the
// restored page, the CPU used per wall second while a page is revealed and while it waits for a
// click, and one frame of skipping through the story's pages.
// Run: build/bench/scenes/story_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "BenchEngine.h"
#include "input/InputManager.h"
#include "scenario/SaveManager.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "setting/SettingManager.h"
#include "variable/Preference.h"

namespace {

using BenchSupport::Clock;
using BenchSupport::CpuSeconds;

class StoryEngine : public BenchSupport::Engine {
public:
    StoryEngine() : BenchSupport::Engine("story") {}

    // A new story on the sample's first script, run until its first page waits for the reader
    // (at most `limitSeconds`); null when the story screen cannot be made.
    Scenes::ScenarioScene* StartStory(double limitSeconds)
    {
        Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
        auto* story = dynamic_cast<Scenes::ScenarioScene*>(scenes->CreateScene("ScenarioScene"));
        if (story == nullptr) return nullptr;
        scenes->ReplaceScene(story, scenes->current);
        scenes->DiscardOtherScenes();
        scenes->ClearPendingInitialize();
        story->Initialize();
        story->StartScenario(Setting::SettingManager::GetInstance()->system.startScriptFile);
        const auto end = Clock::now() + std::chrono::duration<double>(limitSeconds);
        Run(0.2);
        while (Clock::now() < end && story->conductor.stateId != Scenario::StateTextWait) Run(0.05);
        return story;
    }
};

double Milliseconds(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// One slot saved over and over with the story's first page on screen.
void SaveSlot(benchmark::State& state)
{
    StoryEngine engine;
    Scenes::ScenarioScene* story = engine.started ? engine.StartStory(5.0) : nullptr;
    auto* saves = IO::SaveManager::GetInstance();
    if (story == nullptr || saves == nullptr) {
        state.SkipWithError("no story");
        return;
    }
    const auto capture0 = Clock::now();
    saves->CaptureThumbnail();
    const double captureMs = Milliseconds(capture0);
    for (auto _ : state) {
        if (!saves->Save(1, *story)) state.SkipWithError("the save failed");
    }
    state.counters["capture_ms"] = captureMs;
}
BENCHMARK(SaveSlot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A slot loaded back into the story, then one frame (update and draw) of the restored page.
void LoadSlotToFirstFrame(benchmark::State& state)
{
    StoryEngine engine;
    Scenes::ScenarioScene* story = engine.started ? engine.StartStory(5.0) : nullptr;
    auto* saves = IO::SaveManager::GetInstance();
    if (story == nullptr || saves == nullptr || !saves->Save(1, *story)) {
        state.SkipWithError("no story");
        return;
    }
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    for (auto _ : state) {
        if (!saves->Load(*story, 1)) state.SkipWithError("the load failed");
        if (auto* input = Input::InputManager::GetInstance()) input->Update();
        scenes->Update();
        scenes->Draw();
    }
}
BENCHMARK(LoadSlotToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// CPU per wall second on the story's first page: while its letters appear (the slowest message
// speed, from the page's start) and while the whole page waits for a click.
void PageCpuPerWallSecond(benchmark::State& state)
{
    const bool revealing = state.range(0) != 0;
    StoryEngine engine;
    // 3 is the slowest speed (a letter every 200 ms); 0 shows the page at once.
    if (auto* preference = Variable::Preference::GetInstance()) preference->messagespeed = revealing ? 3 : 0;
    Scenes::ScenarioScene* story = engine.started ? engine.StartStory(5.0) : nullptr;
    Objects::TextBox* box = story != nullptr ? story->CurrentTextBox() : nullptr;
    if (box == nullptr) {
        state.SkipWithError("no story");
        return;
    }
    double cpuPerWall = 0;
    bool stillRevealing = false;
    for (auto _ : state) {
        if (!revealing) {
            box->body.ShowAllLetters();
            engine.Run(0.5);
        }
        Platform::Graphics::Device* device = BenchSupport::GraphicsDevice();
        const std::uint64_t partial0 = device != nullptr ? device->PartialFrames() : 0;
        const std::uint64_t skipped0 = device != nullptr ? device->SkippedFrames() : 0;
        const std::uint64_t regions0 = device != nullptr ? device->RegionPresents() : 0;
        const double cpu0 = CpuSeconds();
        const auto wall0 = Clock::now();
        engine.Run(revealing ? 1.0 : 5.0);
        if (device != nullptr) {
            state.counters["partial_frames"] = static_cast<double>(device->PartialFrames() - partial0);
            state.counters["skipped_frames"] = static_cast<double>(device->SkippedFrames() - skipped0);
            state.counters["region_presents"] = static_cast<double>(device->RegionPresents() - regions0);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        cpuPerWall = (CpuSeconds() - cpu0) / wall;
        stillRevealing = !box->body.IsFullyShown();
        state.SetIterationTime(wall);
    }
    state.counters["cpu_cores"] = cpuPerWall;
    state.counters["letters"] = static_cast<double>(box->body.letters.size());
    // Whether the page was still being revealed at the end of the measured second.
    state.counters["revealing_at_end"] = stillRevealing ? 1 : 0;
}
BENCHMARK(PageCpuPerWallSecond)->ArgName("revealing")->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// One frame of the program's loop (input, update, draw and present) while skip passes the story's
// pages, unread ones too, at the frame clock's pace: skip shows each page for two frames, so at 60
// frames a second each should take well under a frame. Where skip stops (a choice, a movie) it is
// started again, and where the story ends (the screen after it replaces the story) a new one
// starts, outside the timing; the frames that did not skip are counted apart.
void SkipFrame(benchmark::State& state)
{
    StoryEngine engine;
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    auto* preference = Variable::Preference::GetInstance();
    if (!engine.started || scenes == nullptr || preference == nullptr || engine.StartStory(5.0) == nullptr) {
        state.SkipWithError("no story");
        return;
    }
    preference->skipmode = 1;
    std::int64_t notSkipping = 0;
    std::int64_t storiesStarted = 1;
    const BenchSupport::CpuPerIteration cpu;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(engine.view->MillisecondsUntilNextFrame()));
        auto* story = dynamic_cast<Scenes::ScenarioScene*>(scenes->current);
        if (story == nullptr) {
            story = engine.StartStory(5.0);
            ++storiesStarted;
            if (story == nullptr) {
                state.SkipWithError("the story could not be started again");
                break;
            }
        }
        if (!story->conductor.IsSkipping()) {
            ++notSkipping;
            story->StartSkip();
        }
        state.ResumeTiming();
        engine.view->Tick();
    }
    cpu.Report(state);
    state.counters["frames_not_skipping"] = static_cast<double>(notSkipping);
    state.counters["stories_started"] = static_cast<double>(storiesStarted);
}
BENCHMARK(SkipFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return BenchSupport::RunBenchmarks(argc, argv); }
