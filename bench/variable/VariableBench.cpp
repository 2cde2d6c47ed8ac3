// Writing and reading back every system variable and a full play-variable set, per operation,
// on a save database file built from the shipped schema.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sqlite/Connection.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace {

// Reads the whole file, byte for byte, from a path relative to the source tree.
std::string ReadSource(const std::string& relative)
{
    std::ifstream in(std::filesystem::path(ZANDREL_SOURCE_DIR) / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A save database with the shipped schema applied, held either in a temp file or in SQLite's
// in-memory database, and removed again on destruction.
class SaveDatabase {
public:
    explicit SaveDatabase(bool onDisk)
    {
        path_ = onDisk ? (std::filesystem::temp_directory_path() / "zandrel_variable_bench.qved").string() : ":memory:";
        // Removes any file left from an earlier run, so the schema is applied to an empty
        // database.
        if (onDisk) std::filesystem::remove(path_);
        db.Open(path_);
        db.Execute(ReadSource("sample/schema/savedata.sql").c_str());
    }
    ~SaveDatabase()
    {
        // Closes the connection before deleting the file it uses.
        db.Close();
        // The in-memory database has no file to delete.
        if (path_ != ":memory:") std::filesystem::remove(path_);
    }
    SQLite::Connection db;

private:
    std::string path_;
};

// Adds count variables named prefix plus index, each holding its index: prefix "用語_" and count 3
// give 用語_0, 用語_1 and 用語_2 with values 0, 1 and 2.
template <class Manager>
void Fill(Manager& manager, int count, const char* prefix)
{
    for (int i = 0; i < count; ++i) manager.Add(prefix + std::to_string(i), i);
}

// range(0): number of variables; range(1): 1 on a disk file, 0 in memory.
void SystemVariablesSerialize(benchmark::State& state)
{
    SaveDatabase save(state.range(1) != 0);
    Variable::SystemVariableManager variables;
    Fill(variables, static_cast<int>(state.range(0)), "用語_");
    for (auto _ : state) benchmark::DoNotOptimize(variables.Serialize(save.db));
    // Counts one item per variable, so the rate is per variable rather than per whole save.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SystemVariablesDeserialize(benchmark::State& state)
{
    SaveDatabase save(state.range(1) != 0);
    Variable::SystemVariableManager variables;
    Fill(variables, static_cast<int>(state.range(0)), "用語_");
    // Written once before the loop, so that each Deserialize reads back the rows stored here.
    variables.Serialize(save.db);
    for (auto _ : state) variables.Deserialize(save.db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PlayVariablesSerialize(benchmark::State& state)
{
    SaveDatabase save(state.range(1) != 0);
    Variable::VariableManager variables;
    Fill(variables, static_cast<int>(state.range(0)), "好感度_");
    // Other slots in the table, as in a played game.
    for (int slot = 0; slot < 20; ++slot) variables.Serialize(save.db, slot);
    // Slot 7 is one of the slots 0 to 19 written above, so the timed write goes to a slot that
    // already has rows, among nineteen others.
    for (auto _ : state) benchmark::DoNotOptimize(variables.Serialize(save.db, 7));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PlayVariablesDeserialize(benchmark::State& state)
{
    SaveDatabase save(state.range(1) != 0);
    Variable::VariableManager variables;
    Fill(variables, static_cast<int>(state.range(0)), "好感度_");
    for (int slot = 0; slot < 20; ++slot) variables.Serialize(save.db, slot);
    // Reads slot 7 back out of a table that holds twenty slots.
    for (auto _ : state) variables.Deserialize(save.db, 7);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Each product gives four runs, for example 100 and 1000 variables, each both in memory (0) and on
// disk (1).
BENCHMARK(SystemVariablesSerialize)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(SystemVariablesDeserialize)->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayVariablesSerialize)->ArgsProduct({{50, 500}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayVariablesDeserialize)->ArgsProduct({{50, 500}, {0, 1}})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
