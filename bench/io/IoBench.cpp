// Resource reads: from an archive and from disk (exact and case-differing names), and the
// settings file read of start-up.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ArchivePacker.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "setting/SettingManager.h"

namespace {

// 200 files of 64 KiB in one folder, on disk and in texture.kzp.
struct Tree {
    // Removes earlier contents on start; the fixed name means a run clears what an interrupted
    // earlier run left behind.
    std::filesystem::path root = std::filesystem::temp_directory_path() / "zandrel_io_bench";
    std::string resource;
    IO::PackedFileManager archives;

    Tree()
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Resource/Texture/UI");
        std::vector<Sample::ArchiveEntry> entries;
        std::string bytes(64 * 1024, 'x');
        for (int i = 0; i < 200; ++i) {
            std::string name = "Btn" + std::to_string(i) + ".png";
            std::ofstream(root / "Resource/Texture/UI" / name, std::ios::binary) << bytes;
            // Each archive entry gets the same relative path and the same 64 KiB of 'x' as its
            // disk copy, so the archive and disk benchmarks read identical data.
            entries.push_back({Sample::EntryName(std::filesystem::path("Texture/UI") / name), bytes});
        }
        std::ofstream(root / "Resource/texture.kzp", std::ios::binary) << Sample::BuildArchive(entries);
        // Holds a Windows-style path ending in a backslash; the reads below append backslash names
        // such as "Texture\\UI\\Btn7.png".
        resource = IO::ToWindowsPath(root.string()) + "\\Resource\\";
        archives.Load(resource);
    }
    ~Tree() { std::filesystem::remove_all(root); }
};

// A function-local static, so the tree is built on first use only, shared by every benchmark, and
// removed by ~Tree at program exit.
Tree& SharedTree()
{
    static Tree tree;
    return tree;
}

void BM_ArchiveRead64K(benchmark::State& state)
{
    Tree& tree = SharedTree();
    std::vector<std::uint8_t> data;
    int i = 0;
    for (auto _ : state) {
        // Taking i++ % 200 walks Btn0 to Btn199 in turn; iteration 205, for example, reads Btn5.
        tree.archives.GetFile(tree.resource + "Texture\\UI\\Btn" + std::to_string(i++ % 200) + ".png", data);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * 64 * 1024);
}
BENCHMARK(BM_ArchiveRead64K);

void BM_DiskRead64K(benchmark::State& state)
{
    Tree& tree = SharedTree();
    const char* folder = state.range(0) ? "TEXTURE\\ui\\btn" : "Texture\\UI\\Btn";
    std::vector<std::uint8_t> data;
    int i = 0;
    for (auto _ : state) {
        IO::ReadDiskFile(tree.resource + folder + std::to_string(i++ % 200) + ".png", data);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * 64 * 1024);
    state.SetLabel(state.range(0) ? "case differs" : "exact name");
}
BENCHMARK(BM_DiskRead64K)->Arg(0)->Arg(1);

void BM_SettingsRead(benchmark::State& state)
{
    Setting::Settings settings;
    // Resizing these lists makes the written text carry 8 text box and 40 bgm entries, so there is
    // more to parse.
    settings.textBox.textBox.resize(8);
    settings.bgm.bgm.resize(40);
    std::ostringstream out;
    // The text is written once, outside the loop, so only ReadSettings is timed.
    Setting::WriteSettings(settings, out);
    std::string text = out.str();
    for (auto _ : state) {
        // A fresh Settings each iteration, so every read fills a default-constructed object.
        Setting::Settings read;
        Setting::ReadSettings(text, read);
        benchmark::DoNotOptimize(read.system.gameFps);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SettingsRead);

}  // namespace
