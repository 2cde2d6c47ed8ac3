// The player's screens on the real engine and the sample game: opening the load screen over the
// title with all hundred normal slots saved (each page's ten pictures read from disk), to its
// first frame; and a backlog frame while scrolling through a thousand records.
// Run: build/bench/scenes/player_screens_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "input/InputManager.h"
#include "io/DataBaseManager.h"
#include "platform/fs/FileSystem.h"
#include "platform/image/Png.h"
#include "scenario/HistoryManager.h"
#include "scenario/SaveManager.h"
#include "scenes/HistoryScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SaveLoadScene.h"
#include "variable/Preference.h"

namespace {

using BenchSupport::Clock;

// The engine at the title, before the screen under test opens over it.
class Engine : public BenchSupport::Engine {
public:
    Engine() : BenchSupport::Engine("player-screens") {}
};

// Slots 0 to 99 saved, each with a 160 x 90 picture in the per-user folder.
bool FillNormalSlots()
{
    auto& saveDb = IO::DataBaseManager::GetInstance()->GetSaveDb();
    std::vector<std::uint32_t> pixels(160 * 90);
    for (int slot = 0; slot < 100; ++slot) {
        const std::string sql = "INSERT OR REPLACE INTO playdata (id, scriptfile, scriptline, savedate) VALUES (" +
                                std::to_string(slot) + ", 'start', 0, '202612141705')";
        if (!saveDb.Execute(sql.c_str())) return false;
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(slot * 2654435761u + i);
        std::string png;
        if (!Platform::Image::EncodePng(pixels.data(), 160, 90, 160 * 4, false, &png)) return false;
        // The engine names the file the Windows way; on disk it is the '/' form.
        if (!Platform::Fs::WriteWholeFile(IO::SaveManager::GetSlotThumbnailPath(slot), png.data(), png.size()))
            return false;
    }
    Variable::Preference::GetInstance()->lastsaveid = 57;
    return true;
}

void Frame()
{
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    if (auto* input = Input::InputManager::GetInstance()) input->Update();
    scenes->Update();
    scenes->Draw();
}

// From the load button's push to the screen's first frame drawn (its set-up, a page of ten
// pictures read from disk, the draw), then back to the title.
void OpenLoadScreenWithHundredSaves(benchmark::State& state)
{
    Engine engine;
    if (!engine.started) {
        state.SkipWithError("no engine");
        return;
    }
    engine.ShowTitle();
    if (!FillNormalSlots()) {
        state.SkipWithError("cannot write the slots");
        return;
    }
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    // No cross-fade: the screen's own cost is measured.
    Variable::Preference::GetInstance()->screenfade = 0;
    for (auto _ : state) {
        Scenes::Scene* title = scenes->current;
        const auto t0 = Clock::now();
        auto* screen = dynamic_cast<Scenes::SaveLoadScene*>(scenes->CreateScene("SaveLoadScene"));
        screen->SetOpenMode(Scenes::SaveLoadScene::LoadMode);
        scenes->PushScene(screen, title);
        Frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.PauseTiming();
        scenes->ReturnToCaller(screen);
        Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenLoadScreenWithHundredSaves)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// One backlog frame (update and draw) with a scroll by one record in it, over 1000 records.
void ScrollBacklogOfThousandRecords(benchmark::State& state)
{
    Engine engine;
    if (!engine.started) {
        state.SkipWithError("no engine");
        return;
    }
    engine.ShowTitle();
    auto* history = Scenario::HistoryManager::GetInstance();
    for (int i = 0; i < 1000; ++i)
        history->AddRecord("今日は晴れだね、どこへ行こうか。<br>公園まで歩いてみよう。", i % 3 == 0 ? "" : "v_001",
                           i % 5 == 0 ? "__monologue__" : (i % 2 == 0 ? "紗夜" : "%name%"), "start", i);
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    Variable::Preference::GetInstance()->screenfade = 0;
    auto* backlog = dynamic_cast<Scenes::HistoryScene*>(scenes->CreateScene("HistoryScene"));
    scenes->PushScene(backlog, scenes->current);
    Frame();
    bool up = true;
    for (auto _ : state) {
        if (backlog->top == 0) up = false;
        if (backlog->top == backlog->LastTop()) up = true;
        if (up) {
            backlog->ScrollUp();
        } else {
            backlog->ScrollDown();
        }
        Frame();
    }
}
BENCHMARK(ScrollBacklogOfThousandRecords)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return BenchSupport::RunBenchmarks(argc, argv); }
