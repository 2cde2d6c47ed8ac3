// The story's text on the sample game's dialogue window on the GL device (llvmpipe where there is
// no GPU): typesetting one page of the sample story letter by letter as the letter and ruby
// commands do (each letter a glyph rendered into its own board), and laying out a choice list of
// two boxes as the choice state shows it.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/GlWorld.h"
#include "io/SettingsFile.h"
#include "objects/TextRules.h"
#include "scenario/commands/TextCommands.h"
#include "utility/TextUtility.h"
#include "windows/SelectObject.h"
#include "windows/TextBox.h"

namespace {

struct StoryWorld : BenchSupport::GlWorld {
    bool Start()
    {
        if (!std::ifstream(BenchSupport::SampleGame() + "/Resource/Layout/TextBoxDialogue.qvlay") ||
            !IO::LoadSettings(*settings))
            return false;
        return StartGraphics(1024, 576);
    }
};

// The sample story's first page: its text, then one ruby group over "花".
void BM_TypesetStoryPage(benchmark::State& state)
{
    StoryWorld world;
    if (!world.Start()) {
        state.SkipWithError("no sample game or GL device");
        return;
    }
    Objects::TextBox window;
    window.name = "dialogue";
    window.Initialize("TextBoxDialogue", "TextBoxIcon");
    const std::vector<std::string> before = Objects::SplitLetters("「おはよう、");
    const std::vector<std::string> after = Objects::SplitLetters("ちゃん。今日は晴れだね」窓の外、もう夏の匂いがする。");
    int letters = 0;
    for (auto _ : state) {
        window.ClearText();
        for (const std::string& letter : before) Scenario::AddStoryLetter(window, letter);
        window.body.BeginRuby("はな");
        Scenario::AddStoryLetter(window, "花");
        window.body.GetLastRuby()->fontKey = Utility::StripTrailingDigits(window.body.fontKey);
        window.body.EndRuby(window.body.CurrentColor());
        for (const std::string& letter : after) Scenario::AddStoryLetter(window, letter);
        Scenario::AddStoryLetter(window, "\n");
        letters = static_cast<int>(window.body.letters.size());
        benchmark::DoNotOptimize(letters);
    }
    state.counters["letters"] = letters;
    state.SetItemsProcessed(state.iterations() * letters);
    window.Finalize();
}
BENCHMARK(BM_TypesetStoryPage)->Unit(benchmark::kMillisecond);

void BM_ShowChoiceList(benchmark::State& state)
{
    StoryWorld world;
    if (!world.Start()) {
        state.SkipWithError("no sample game or GL device");
        return;
    }
    Objects::SelectObject list;
    list.Initialize();
    const std::vector<std::string> choices = {"海へ行く", "丘の社へ行く"};
    for (auto _ : state) {
        list.Show(choices, 2);
        benchmark::DoNotOptimize(list.boxes.size());
        list.Finalize();
    }
}
BENCHMARK(BM_ShowChoiceList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
