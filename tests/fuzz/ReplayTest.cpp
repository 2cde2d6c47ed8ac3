// Every stored input that once broke a reader (tests/fuzz/inputs/<reader>/), fed again to the
// fuzz target of that reader: each is read or refused, never a crash, and under the sanitizer
// build never a memory fault, leak or undefined behaviour.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "FuzzTarget.h"
#include "objects/ObjectManager.h"
#include "scenes/SceneManager.h"
#include "sqlite/Connection.h"
#include "sqlite/PreparedStatement.h"


namespace {

const std::filesystem::path InputsFolder = std::filesystem::path(ZANDREL_SOURCE_DIR) / "tests" / "fuzz" / "inputs";

std::vector<std::string> Readers()
{
    std::vector<std::string> readers;
    for (const auto& entry : std::filesystem::directory_iterator(InputsFolder))
        if (entry.is_directory()) readers.push_back(entry.path().filename().string());
    std::sort(readers.begin(), readers.end());
    return readers;
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, StoredInputsAreReadOrRefusedCleanly)
{
    const Fuzz::Body body = Fuzz::Find(GetParam());
    ASSERT_NE(body, nullptr) << "no fuzz target for the inputs in " << GetParam();
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(InputsFolder / GetParam()))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::ifstream in(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        body(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, Replay, ::testing::ValuesIn(Readers()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Inputs too large to keep, made here: the shipped save database with a slot whose heroine has a
// given name of 4 MiB, resumed at a page that says her name ("＠%name%", then the name in the
// text), loaded through the save manager and through the load screen (from the title and over
// a story).
TEST(ReplayMade, AGivenNameOfFourMebibytesResumedWhereTheStorySaysIt)
{
    const std::filesystem::path shipped = std::filesystem::path(ZANDREL_BINARY_DIR) / "game" / "System" / "savedata.qved";
    const std::filesystem::path made = std::filesystem::temp_directory_path() / ("zandrel-replay-" + std::to_string(getpid()) + ".qved");
    std::filesystem::copy_file(shipped, made, std::filesystem::copy_options::overwrite_existing);
    {
        SQLite::Connection db;
        ASSERT_TRUE(db.Open(made.string()));
        auto insert = db.Prepare("INSERT INTO playdata VALUES (0, 0, 'grammar', 6, '202401010000', 0, 0, 'F', ?, 0, 0, '', 0, 0)");
        ASSERT_TRUE(insert && insert->BindText(1, std::string(std::size_t{4} << 20, 'N')) && insert->StepDone());
    }
    std::ifstream in(made, std::ios::binary);
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(made);
    ASSERT_GT(file.size(), std::size_t{4} << 20);
    for (const auto& [target, mode] : {std::pair<const char*, std::uint8_t>{"SaveSlot", 1}, {"LoadScreen", 1}, {"LoadScreen", 3}}) {
        SCOPED_TRACE(std::string(target) + " " + std::to_string(mode));
        const Fuzz::Body body = Fuzz::Find(target);
        ASSERT_NE(body, nullptr);
        std::vector<std::uint8_t> input = file;
        input.insert(input.begin(), mode);
        body(input.data(), input.size());
    }
}

// The load screen opened over a story and a slot loaded, again and again, faster than the
// cross-fades of the changes end: one fading picture at a time stays, never a pile of them.
TEST(ReplayMade, LoadsOverAStoryFasterThanTheFadesKeepOnePicture)
{
    const Fuzz::Body body = Fuzz::Find("LoadScreen");
    ASSERT_NE(body, nullptr);
    const std::uint8_t overAStory[] = {2};
    for (int run = 0; run < 4; ++run) body(overAStory, sizeof overAStory);
    const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    ASSERT_NE(scenes, nullptr);
    std::vector<Objects::Object*> pictures;
    scenes->overlayObjects.GetLayerObjects(Scenes::SceneManager::SnapshotLayer, pictures);
    EXPECT_LE(pictures.size(), 1u);
}

}  // namespace
