// Laying out a message box with the program's own glyphs, for texts whose letters take no room:
// zero-width letters (U+FE0F here) never fill a line. A line of 33 "あ", N of them and one "あ"
// more (34 "あ" fill a line), then a last "あ" that takes letters from that line; and the fatal box
// of a shipped save database whose schema holds an entry named by 32 lines of 34 "あ" and N
// zero-width letters each (the box quotes SQLite's error, which quotes the name): its lines, then
// its whole picture. Figures: bench/app/README.md.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "app/MessageBoxGlyphs.h"
#include "app/ZandrelApp.h"
#include "platform/window/MessageBox.h"

namespace {

std::string Repeat(std::string_view part, int times)
{
    std::string text;
    text.reserve(part.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

std::string ZeroWidthLine(int letters) { return Repeat("あ", 34) + Repeat("\uFE0F", letters); }

std::string ZeroWidthRunBeforeALastLetter(int letters) { return Repeat("あ", 33) + Repeat("\uFE0F", letters) + Repeat("あ", 2); }

std::string ShippedDbBoxText(int letters)
{
    return std::string(CZandrelApp::ShippedSaveDbMessage) + "\n(/home/player/game/System/savedata.qved: malformed database schema (" +
           Repeat(ZeroWidthLine(letters) + "\n", 32) + "))";
}

void BM_WrapZeroWidthLine(benchmark::State& state)
{
    const Platform::MessageBoxGlyphs glyphs = App::MessageBoxGlyphs();
    const std::string text = ZeroWidthRunBeforeALastLetter(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::WrapMessageText(text, Platform::MessageBoxTextWidth, Platform::MessageBoxMaxLines, glyphs));
}
BENCHMARK(BM_WrapZeroWidthLine)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_WrapShippedDbBox(benchmark::State& state)
{
    const Platform::MessageBoxGlyphs glyphs = App::MessageBoxGlyphs();
    const std::string text = ShippedDbBoxText(static_cast<int>(state.range(0)));
    state.counters["text_KiB"] = static_cast<double>(text.size()) / 1024;
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::WrapMessageText(text, Platform::MessageBoxTextWidth, Platform::MessageBoxMaxLines, glyphs));
}
BENCHMARK(BM_WrapShippedDbBox)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_PaintShippedDbBox(benchmark::State& state)
{
    const Platform::MessageBoxGlyphs glyphs = App::MessageBoxGlyphs();
    const std::string text = ShippedDbBoxText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Platform::PaintMessageBox("Zandrel サンプルゲーム", text, glyphs));
}
BENCHMARK(BM_PaintShippedDbBox)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
