// Script work against the frame budget: parsing a 10,000-line script through the reader, a chunk
// of lines that make no element, and running one page of 40 elements through the command
// registry and the executor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "io/FileManager.h"
#include "platform/system/CodePage.h"
#include "scenario/CommandManager.h"
#include "scenario/ScenarioExecutor.h"
#include "scenario/ScenarioParser.h"
#include "setting/SettingManager.h"

namespace {

// A script of pages: a speaker line, two lines of text with ruby, colour and a tip, and a page tag.
std::string LongScript(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0: text += "＠アリス\n"; break;
        case 1: text += "「今日は<ruby value=\"はな\">花</ruby>が<color value=\"ff0000\">きれい</color>だね」\n"; break;
        case 2: text += "<se name=\"se01\" time=\"300\">ゆっくり<tips name=\"用語A\">歩こう</tips>。 // note\n"; break;
        case 3: text += "<set position=\"立ち絵左\" object=\"alice\" type=\"表情２\">\n"; break;
        default: text += "<pb>\n"; break;
        }
    }
    return Platform::Utf8ToCp932(text);
}

void BM_ParseScript(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const auto root = std::filesystem::temp_directory_path() / "zandrel_script_bench";
    std::filesystem::create_directories(root / "Resource" / "Scenario");
    std::ofstream(root / "Resource" / "Scenario" / "long.qv", std::ios::binary) << LongScript(lines);
    IO::FileManager files(IO::FileManager::Locations{(root / "System" / "zandrel").string(), (root / "user").string(),
                                                     root.string()});
    Setting::SettingManager settings;
    for (auto _ : state) {
        Scenario::ElementCollector queue;
        Scenario::ScenarioParser reader(&queue);
        reader.Open("long");
        while (reader.ParseChunk() == 1) {
        }
        benchmark::DoNotOptimize(queue.Count());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ParseScript)->Arg(10000)->Unit(benchmark::kMillisecond);

// A line of the reader's longest length made of "<" that open no tag (each shown as a letter),
// and one whose "<" all wait for a quote that never closes.
void BM_ParseStrayOpens(benchmark::State& state)
{
    const std::string line = state.range(0) == 0 ? std::string(Scenario::MaxScriptLineBytes, '<')
                                                  : "<\"" + std::string(Scenario::MaxScriptLineBytes - 2, '<');
    Scenario::ElementParser parser;
    for (auto _ : state) {
        std::vector<Scenario::ElementPtr> elements;
        parser.Parse(line, elements);
        benchmark::DoNotOptimize(elements.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_ParseStrayOpens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A game folder holding one script, for the reader's and the search's benchmarks.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& text)
        : root_(std::filesystem::temp_directory_path() / "zandrel_script_bench_folder"),
          files_([this, &text] {
              std::filesystem::create_directories(root_ / "Resource" / "Scenario");
              std::ofstream(root_ / "Resource" / "Scenario" / "script.qv", std::ios::binary) << text;
              return IO::FileManager::Locations{(root_ / "System" / "zandrel").string(), (root_ / "user").string(),
                                                root_.string()};
          }())
    {
    }
    ~BenchFolder() { std::filesystem::remove_all(root_); }

private:
    std::filesystem::path root_;
    IO::FileManager files_;
    Setting::SettingManager settings_;
};

// The search a false condition makes for its else and end tags, near the end of a long script
// of conditions.
void BM_SearchAfterCondition(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < lines / 3; ++i) text += "<if condition=\"n==1\">\nX\n</if>\n";
    BenchFolder folder(Platform::Utf8ToCp932(text));
    int line = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Scenario::BlockSearcher().Search("script", "", line, "else", lines - 30));
        benchmark::DoNotOptimize(Scenario::BlockSearcher().Search("script", "", line, "/if", lines - 30));
    }
}
BENCHMARK(BM_SearchAfterCondition)->Arg(30000)->Arg(150000)->Unit(benchmark::kMicrosecond);

// A script of 2 MB of text without a page: the most elements one chunk holds.
void BM_ReadWithoutPages(benchmark::State& state)
{
    std::string text;
    while (text.size() < 2 * 1024 * 1024) text += "あいうえおかきくけこさしすせそたちつてと\n";
    BenchFolder folder(Platform::Utf8ToCp932(text));
    std::size_t most = 0;
    for (auto _ : state) {
        Scenario::ElementCollector queue;
        Scenario::ScenarioParser reader(&queue);
        reader.Open("script");
        while (reader.ParseChunk() == 1) {
            most = std::max(most, queue.Count());
            queue.Clear();
        }
        most = std::max(most, queue.Count());
    }
    state.counters["most elements a chunk"] = static_cast<double>(most);
}
BENCHMARK(BM_ReadWithoutPages)->Unit(benchmark::kMillisecond);

// One chunk of lines that make no element, read to the chunk's byte bound: what the frame that
// waits for it pays. Arg 0: blank lines, 1: blank lines ending in CR LF, 2: comment lines.
void BM_ReadChunkWithoutElements(benchmark::State& state)
{
    const char* lines[] = {"\n", "\r\n", "// あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ\n"};
    const std::string line = Platform::Utf8ToCp932(lines[state.range(0)]);
    std::string text;
    while (text.size() < 4 * Scenario::MaxChunkBytes) text += line;
    BenchFolder folder(text + "<pb>\n");
    for (auto _ : state) {
        Scenario::ElementCollector queue;
        Scenario::ScenarioParser reader(&queue);
        reader.Open("script");
        benchmark::DoNotOptimize(reader.ParseChunk());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Scenario::MaxChunkBytes));
    state.counters["lines a chunk"] = static_cast<double>((Scenario::MaxChunkBytes + line.size() - 1) / line.size());
}
BENCHMARK(BM_ReadChunkWithoutElements)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

class NothingCommand : public Scenario::ScriptCommand {
public:
    int Execute(Scenario::IScenarioScene*, Scenario::Element& e) override
    {
        benchmark::DoNotOptimize(e.GetAttribute("value"));
        return e.tag == "pb" ? 5 : 1;
    }
};

// A page of 40 elements: a name, 36 letters, a colour pair and the page end, all registered.
void BM_ExecutePage(benchmark::State& state)
{
    Scenario::CommandManager commands;
    for (const char* tag : {"name", "letter", "color", "/color", "pb"})
        commands.AddCommand(tag, std::make_unique<NothingCommand>());
    std::vector<Scenario::ElementPtr> page;
    Scenario::ElementParser parser;
    parser.Parse("＠アリス", page);
    parser.Parse("今日は<color value=\"ff0000\">花</color>がきれいだね、散歩に行こうよ。川のほとりまで歩いて、それから帰ろう", page);
    parser.Parse("<pb>", page);
    page.resize(40);
    for (auto& e : page)
        if (!e) e = Scenario::ElementParser::MakeLetterElement("あ");
    Scenario::ElementCollector front;
    Scenario::ScenarioExecutor executor(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& e : page) front.PushBack(std::make_unique<Scenario::Element>(*e));
        state.ResumeTiming();
        while (auto e = front.PopFront()) {
            if (executor.ExecuteElement(e.get()) != 1) break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_ExecutePage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
