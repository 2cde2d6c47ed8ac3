// Every stored input that once broke a reader (tests/fuzz/inputs/<reader>/), fed again to the
// fuzz target of that reader: each is read or refused, never a crash, and under the sanitizer
// build never a memory fault, leak or undefined behaviour.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "FuzzDatabase.h"
#include "FuzzEngine.h"
#include "FuzzTarget.h"
#include "FuzzDatabase.h"
#include "objects/Character.h"
#include "objects/MovieBoard.h"
#include "objects/ObjectManager.h"
#include "platform/system/CodePage.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"
#include "scenario/StageArchive.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "sqlite/Connection.h"
#include "sqlite/PreparedStatement.h"
#include "variable/PlayData.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZANDREL_REPLAY_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDREL_REPLAY_LEAK_CHECK 1
#endif
#endif
#ifdef ZANDREL_REPLAY_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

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
#ifdef ZANDREL_REPLAY_LEAK_CHECK
        // As the fuzzer checks between inputs: what an input lost is named with the input.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory lost by " << input.filename().string();
#endif
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, Replay, ::testing::ValuesIn(Readers()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Inputs too large to keep, made here: the shipped save database with a slot whose heroine has a
// given name of 4 MiB, resumed at a page that says her name ("＠%name%", then the name in the
// text), loaded through the save manager and through the load screen (from the title and over
// a story).
// The bytes of the shipped save database after `craft` has changed a copy of it; empty when the
// copy could not be made or changed.
std::vector<std::uint8_t> MadeSaveDatabase(const std::function<bool(SQLite::Connection&)>& craft)
{
    const std::filesystem::path shipped = std::filesystem::path(ZANDREL_BINARY_DIR) / "game" / "System" / "savedata.qved";
    const std::filesystem::path made = std::filesystem::temp_directory_path() / ("zandrel-replay-" + std::to_string(getpid()) + ".qved");
    std::filesystem::copy_file(shipped, made, std::filesystem::copy_options::overwrite_existing);
    bool crafted = false;
    {
        SQLite::Connection db;
        crafted = db.Open(made.string()) && craft(db);
    }
    std::ifstream in(made, std::ios::binary);
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::filesystem::remove(made);
    if (!crafted) file.clear();
    return file;
}

TEST(ReplayMade, AGivenNameOfFourMebibytesResumedWhereTheStorySaysIt)
{
    const std::vector<std::uint8_t> file = MadeSaveDatabase([](SQLite::Connection& db) {
        auto insert = db.Prepare("INSERT INTO playdata VALUES (0, 0, 'grammar', 6, '202401010000', 0, 0, 'F', ?, 0, 0, '', 0, 0)");
        return insert && insert->BindText(1, std::string(std::size_t{4} << 20, 'N')) && insert->StepDone();
    });
    ASSERT_GT(file.size(), std::size_t{4} << 20);
    for (const auto& [target, mode] : {std::pair<const char*, std::uint8_t>{"SaveSlot", 1}, {"LoadScreen", 1}, {"LoadScreen", 3}}) {
        SCOPED_TRACE(std::string(target) + " " + std::to_string(mode));
        const Fuzz::Body body = Fuzz::Find(target);
        ASSERT_NE(body, nullptr);
        std::vector<std::uint8_t> input = file;
        input.insert(input.begin(), mode);
        body(input.data(), input.size());
        // The story goes on with the name cut to what the name entry allows.
        const Variable::PlayData* play = Variable::PlayData::GetInstance();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->givenname, std::string(Variable::PlayData::MaxNameCharacters, 'N'));
        EXPECT_EQ(play->familyname, "F");
    }
}

// The characters standing on a story's stage.
std::size_t CharactersOnStage(Scenario::IScenarioScene* story)
{
    Objects::ObjectManager* objects = story != nullptr ? story->GetObjectManager() : nullptr;
    if (objects == nullptr) return 0;
    std::size_t count = 0;
    for (int layer = 0; layer < 22; ++layer) {
        std::vector<Objects::Object*> standing;
        objects->GetLayerObjects(layer, standing);
        for (Objects::Object* object : standing) count += dynamic_cast<Objects::Character*>(object) != nullptr ? 1 : 0;
    }
    return count;
}

// The shipped save database with slot 001 holding 1,000 character rows of the sample's heroine
// (the stored input h07a-chars-1000). Each character placed costs its pictures and animations:
// loaded directly, from the load screen over the title and over a story, the slot brings back no
// more than the bound, and the game plays on.
TEST(ReplayMade, ASlotOfAThousandCharactersBringsBackNoMoreThanTheBound)
{
    const std::vector<std::uint8_t> file = MadeSaveDatabase([](SQLite::Connection& db) {
        return db.Execute(
            "INSERT INTO playdata VALUES (0, 0, 'stage', 0, '202401010000', 0, 0, 'F', 'G', 0, 0, '', 0, 0);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
            "  INSERT INTO objectdata SELECT NULL, 0, 5, 'character', 'sakura', 255, (i % 800), 0, 0, 0, 0, 0, 0,"
            "  -1, -1, -1, -1 FROM n;");
    });
    ASSERT_FALSE(file.empty());
    std::vector<std::uint8_t> input{1};  // the whole save database's bytes follow
    input.insert(input.end(), file.begin(), file.end());

    Fuzz::Engine* engine = Fuzz::Engine::Use();
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(scenes, nullptr);
    constexpr int Slot = 0;
    constexpr int YesAnswer = 2;
    for (const char* way : {"directly", "from the load screen over the title", "from the load screen over a story"}) {
        SCOPED_TRACE(way);
        Scenes::Scene* screen = nullptr;
        if (std::string(way) == "directly") {
            ASSERT_TRUE(engine->StartStory("stage"));
            engine->AdvanceFrames(2);
        } else if (std::string(way) == "from the load screen over a story") {
            ASSERT_TRUE(engine->StartStory("stage"));
            engine->AdvanceFrames(2);
            auto* story = dynamic_cast<Scenes::ScenarioScene*>(scenes->current);
            ASSERT_NE(story, nullptr);
            screen = story->OpenOver("SaveLoadScene", false, Scenes::SaveLoadScene::LoadMode);
        } else {
            auto* load = dynamic_cast<Scenes::SaveLoadScene*>(scenes->CreateScene("SaveLoadScene"));
            ASSERT_NE(load, nullptr);
            load->SetOpenMode(Scenes::SaveLoadScene::LoadMode);
            scenes->ReplaceScene(load, scenes->current);
            scenes->DiscardOtherScenes();
            screen = load;
        }
        if (screen != nullptr) engine->AdvanceFrames(2);
        {
            const Fuzz::CraftedDatabase slot = Fuzz::CraftedDatabase::SaveSlot(input.data(), input.size(), Slot);
            ASSERT_TRUE(slot.Made());
            if (screen == nullptr) {
                IO::SaveManager* saves = IO::SaveManager::GetInstance();
                ASSERT_NE(saves, nullptr);
                ASSERT_NE(engine->Story(), nullptr);
                saves->Load(*engine->Story(), Slot);
            } else {
                ASSERT_EQ(scenes->current, screen);
                screen->OnDialogResult("000", YesAnswer);
            }
            Scenario::IScenarioScene* story = dynamic_cast<Scenes::ScenarioScene*>(scenes->current);
            ASSERT_NE(story, nullptr) << "the slot's story is current";
            EXPECT_EQ(CharactersOnStage(story), Scenario::MaxStageObjects);
            engine->AdvanceFrames(4);
        }
        engine->AdvanceFrames(2);
        Fuzz::EndInput();
    }
}

// Crafted save files (crafted-saves/: SQL run on a copy of the shipped save database) loaded
// from the load screen (from the title and over a story) and straight through the save manager:
// each is loaded or refused, none of its triggers and views runs, and the game plays on.
TEST(ReplayMade, CraftedSaveFilesLoadWithTheGamePlayingOn)
{
    const std::filesystem::path folder = std::filesystem::path(ZANDREL_SOURCE_DIR) / "tests" / "fuzz" / "crafted-saves";
    const std::filesystem::path shipped = std::filesystem::path(ZANDREL_BINARY_DIR) / "game" / "System" / "savedata.qved";
    std::vector<std::filesystem::path> crafted;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) crafted.push_back(entry.path());
    std::sort(crafted.begin(), crafted.end());
    ASSERT_EQ(crafted.size(), 5u);
    for (const auto& sqlFile : crafted) {
        SCOPED_TRACE(sqlFile.filename().string());
        const std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("zandrel-crafted-" + std::to_string(getpid()) + ".qved");
        std::filesystem::copy_file(shipped, made, std::filesystem::copy_options::overwrite_existing);
        {
            SQLite::Connection db;
            ASSERT_TRUE(db.Open(made.string()));
            std::ifstream sql(sqlFile, std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(sql), std::istreambuf_iterator<char>()};
            ASSERT_TRUE(db.Execute(text.c_str())) << db.ErrorMessage();
        }
        std::ifstream in(made, std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::filesystem::remove(made);
        for (const auto& [target, mode] : {std::pair<const char*, std::uint8_t>{"LoadScreen", 1}, {"LoadScreen", 3}, {"SaveSlot", 1}}) {
            SCOPED_TRACE(std::string(target) + " " + std::to_string(mode));
            const Fuzz::Body body = Fuzz::Find(target);
            ASSERT_NE(body, nullptr);
            std::vector<std::uint8_t> input = file;
            input.insert(input.begin(), mode);
            const int before = Fuzz::CraftedDatabase::RunAways();
            body(input.data(), input.size());
            EXPECT_EQ(Fuzz::CraftedDatabase::RunAways(), before) << "a statement of the file ran away";
            const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
            ASSERT_NE(scenes, nullptr);
            EXPECT_NE(scenes->current, nullptr) << "a screen plays on";
        }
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

// What the engine has at work on threads of its own once an input has ended: its movies, how
// many of them still play, and the stories whose parse-ahead worker still exists.
struct AtWork {
    std::size_t movies = 0;
    std::size_t playing = 0;
    std::size_t readingAhead = 0;
};

AtWork EngineAtWork()
{
    AtWork work;
    for (const Objects::MovieBoard* movie : Fuzz::Movies()) {
        ++work.movies;
        if (movie->renderer.mediaControl->IsRunning()) ++work.playing;
    }
    for (const Scenario::ScenarioConductor* story : Fuzz::Stories())
        if (story->HasWorker()) ++work.readingAhead;
    return work;
}

// A story over the sample's sea movie, pages enough to outlast the input: when the input ends,
// the movie's decode thread and the parse-ahead worker are at rest (the fuzzer's leak check
// between inputs, run beside threads at work, reports what they are allocating as lost); the
// next frames play the movie on.
TEST(ReplayMade, TheEngineIsAtRestBetweenInputs)
{
    const Fuzz::Body body = Fuzz::Find("Script");
    ASSERT_NE(body, nullptr);
    std::string script = "<set position=\"背景下\" object=\"sea\">\n";
    for (int page = 0; page < 60; ++page) script += "「波の音が聞こえる」\n<pb>\n";
    const std::string bytes = Platform::Utf8ToCp932(script);
    body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    AtWork work = EngineAtWork();
    ASSERT_EQ(work.movies, 1u);
    EXPECT_EQ(work.playing, 0u);
    EXPECT_EQ(work.readingAhead, 0u);

    Fuzz::Engine* engine = Fuzz::Engine::Use();
    ASSERT_NE(engine, nullptr);
    engine->AdvanceFrames(1);
    work = EngineAtWork();
    EXPECT_EQ(work.playing, work.movies);
    Fuzz::EndInput();
}

}  // namespace
