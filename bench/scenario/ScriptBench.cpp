// Script work against the frame budget: parsing a 10,000-line script through the reader, and
// running one page of 40 elements through the command registry and the executor.

#include <benchmark/benchmark.h>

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
