// Glyph rendering per letter: what adding one letter of a message costs in measuring and painting.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/text/Font.h"

namespace {

const std::vector<std::string>& JapaneseLetters()
{
    static const std::vector<std::string> letters = {"今", "日", "は", "い", "い", "天", "気", "で", "す", "ね",
                                                     "。", "桜", "の", "花", "が", "咲", "い", "た", "よ", "！"};
    return letters;
}

// One letter as a message window adds it: measure the cell, then paint bold fill, outline and shadow.
void BM_JapaneseLetter24(benchmark::State& state)
{
    const bool outline = state.range(0) != 0;
    const bool shadow = state.range(1) != 0;
    Platform::GlyphStyle style;
    style.size = 24;
    style.foreColor = 0xFFFFFF;
    style.outlineColor = 0x202040;
    style.withOutline = outline;
    style.withShadow = shadow;
    Platform::Image::Picture image;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& letter = JapaneseLetters()[i++ % JapaneseLetters().size()];
        const Platform::TextExtent extent = Platform::MeasureTextExtent("メイリオ", 24, letter);
        const int width = extent.cx + extent.cx / 5;
        const int height = extent.cy + extent.cy / 10;
        image.width = width;
        image.height = height;
        Platform::RenderPathText("メイリオ", letter, style, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JapaneseLetter24)->ArgNames({"outline", "shadow"})->Args({1, 1})->Args({0, 0});

// Letters never seen before: every one is loaded, emboldened, stroked and rasterised afresh.
void BM_JapaneseLetter24Uncached(benchmark::State& state)
{
    Platform::GlyphStyle style;
    style.size = 24;
    style.outlineColor = 0x202040;
    Platform::Image::Picture image;
    image.width = 38;
    image.height = 37;
    char32_t next = 0x4E00;  // through the CJK ideographs, more than the glyph cache keeps
    for (auto _ : state) {
        const char32_t cp = next;
        next = next >= 0x9F00 ? 0x4E00 : next + 1;
        const char letter[4] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                                static_cast<char>(0x80 | (cp & 0x3F)), 0};
        benchmark::DoNotOptimize(Platform::MeasureTextExtent("メイリオ", 24, letter));
        Platform::RenderPathText("メイリオ", letter, style, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JapaneseLetter24Uncached);

// Every letter of a message page (three lines of Japanese with punctuation and some Latin) made at
// once, each into a picture of its own cell, as a page shown whole (backlog, skip mode) makes them.
void BM_PageOfLetters(benchmark::State& state)
{
    const std::string page =
        "桜の花が咲いた頃、僕たちは初めて出会った。あの日の空はとても青くて、"
        "風の匂いまで覚えている。「また明日ね」と彼女は笑った。Day 1, 7:30 a.m."
        "それが、すべての始まりだった。";
    Platform::GlyphStyle style;
    style.size = 22;
    style.outlineColor = 0x202040;
    std::vector<Platform::Image::Picture> cells;
    for (auto _ : state) {
        cells.clear();
        std::size_t position = 0;
        while (position < page.size()) {
            const auto lead = static_cast<unsigned char>(page[position]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            const std::string_view letter(page.data() + position, length);
            position += length;
            const Platform::TextExtent extent = Platform::MeasureTextExtent("メイリオ", 22, letter);
            Platform::Image::Picture& cell = cells.emplace_back();
            cell.width = extent.cx + extent.cx / 5 + (length == 1 ? extent.cx / 2 : 0);
            cell.height = extent.cy + extent.cy / 10;
            Platform::RenderPathText("メイリオ", letter, style, cell);
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["letters"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_PageOfLetters);

void BM_MeasureOnly(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& letter = JapaneseLetters()[i++ % JapaneseLetters().size()];
        benchmark::DoNotOptimize(Platform::MeasureTextExtent("メイリオ", 24, letter));
    }
}
BENCHMARK(BM_MeasureOnly);

}  // namespace
