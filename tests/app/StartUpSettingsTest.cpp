// Runs from a program folder of its own: the settings file it writes there is seen by no other test.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/ZandrelApp.h"
#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "platform/system/Clock.h"
#include "platform/system/SystemFolders.h"
#include "scenes/SceneManager.h"
#include "setting/SettingManager.h"
#include "sqlite/Connection.h"
#include "support/SchemaDatabase.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

namespace {

std::string ProgramFolder() { return std::filesystem::path(Platform::GetProgramPath()).parent_path().string(); }

// Starts the engine with a settings file of these settings beside the program (removed again
// once read); null when the frame did not open.
std::unique_ptr<CMainFrame> StartWith(const Setting::Settings& settings)
{
    const std::string file = ProgramFolder() + "/Preference.xml";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        Setting::WriteSettings(settings, out);
    }
    auto frame = std::make_unique<CMainFrame>();
    const bool opened = frame->LoadFrame();
    std::filesystem::remove(file);
    if (!opened) return nullptr;
    return frame;
}

// Runs the whole program (start-up, loop, shutdown) in this process; its exit status, and what it
// wrote to stderr in `said`.
int RunProgram(std::string& said)
{
    // The program's own lock and temporary folder, apart from any other run.
    TestSupport::TempFolder run;
    const TestSupport::ScopedVariable tmp("TMPDIR", run.Path().string());
    const TestSupport::ScopedVariable runtime("XDG_RUNTIME_DIR", run.Path().string());
    int status = 0;
    testing::internal::CaptureStderr();
    {
        // A program that ran on with its black window would never end by itself: a generous
        // bound asks it to end as a termination request does (it measures nothing).
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!ended.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) std::raise(SIGTERM);
        });
        CZandrelApp app;
        status = app.Run();
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_one();
        watchdog.join();
    }
    said = testing::internal::GetCapturedStderr();
    return status;
}

TEST(StartUp, TitleFrameRateAndSizeComeFromTheSettingsFile)
{
    Platform::SetClockForTesting([] { return 1000u; });
    const std::string folder = ProgramFolder();
    Setting::Settings settings;
    settings.system.window.title = "設定のタイトル";
    settings.system.window.size = {800, 450};
    settings.system.gameFps = 30;
    settings.system.pack = 1;
    auto frame = StartWith(settings);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->View()->Settings().title, "設定のタイトル");
    EXPECT_EQ(frame->View()->Settings().gameFps, 30);
    EXPECT_EQ(frame->View()->Settings().width, 800);
    EXPECT_EQ(frame->View()->Settings().height, 450);
    ASSERT_NE(Setting::SettingManager::GetInstance(), nullptr);
    EXPECT_EQ(Setting::SettingManager::GetInstance()->system.gameFps, 30);
    ASSERT_NE(IO::FileManager::GetInstance(), nullptr);
    EXPECT_EQ(IO::FileManager::GetInstance()->GetPath(IO::FileManager::Executable), IO::ToWindowsPath(folder) + "\\");
    ASSERT_NE(IO::PackedFileManager::GetInstance(), nullptr) << "pack 1 opens the archives";
    EXPECT_EQ(IO::PackedFileManager::GetInstance()->Folder(), IO::FileManager::GetInstance()->GetPath(IO::FileManager::Resource));
    frame->DestroyWindow();
    EXPECT_EQ(IO::PackedFileManager::GetInstance(), nullptr);
    EXPECT_EQ(Setting::SettingManager::GetInstance(), nullptr);
    EXPECT_EQ(IO::FileManager::GetInstance(), nullptr);

    // Without a settings file the window still opens, on the fallback frame rate and size.
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    EXPECT_EQ(frame->View()->Settings().title, "");
    EXPECT_EQ(frame->View()->Settings().gameFps, 60);
    EXPECT_EQ(frame->View()->Settings().width, 1024);
    EXPECT_EQ(IO::PackedFileManager::GetInstance(), nullptr) << "pack 0 opens no archives";
    frame->DestroyWindow();
    Platform::SetClockForTesting({});
}

// A window size or frame rate the game cannot run at falls back once, where the settings are
// read: the window, the movies and the effects all take the same usable values.
TEST(StartUp, AnUnusableWindowSizeFallsBackForEveryReader)
{
    Platform::SetClockForTesting([] { return 1000u; });
    const struct {
        int width, height, fps;
    } cases[] = {{0, 0, 0}, {-1, 576, -5}, {1024, 0, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " + std::to_string(c.fps));
        Setting::Settings settings;
        settings.system.window.size = {c.width, c.height};
        settings.system.gameFps = c.fps;
        auto frame = StartWith(settings);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->View()->Settings().width, 1024);
        EXPECT_EQ(frame->View()->Settings().height, 576);
        EXPECT_EQ(frame->View()->Settings().gameFps, 60);
        const Setting::SettingManager* read = Setting::SettingManager::GetInstance();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->system.window.size.width, 1024) << "what the movie board and the movie scene read";
        EXPECT_EQ(read->system.window.size.height, 576);
        EXPECT_EQ(read->system.gameFps, 60) << "what the effects read";
        frame->DestroyWindow();
    }
    Platform::SetClockForTesting({});
}

// A start scene name that no scene is registered under: the log says which name it was, and the
// program says it on stderr (in a box where one can be shown) and ends with a failure status
// instead of sitting in a black window.
TEST(StartUp, AStartSceneNameWithoutASceneIsSaidAndEndsTheProgram)
{
    Platform::SetClockForTesting([] { return 1000u; });
    for (const std::string name : {"TitleScen", ""}) {
        SCOPED_TRACE(name);
        Setting::Settings settings;
        settings.system.startSceneName = name;
        settings.system.debugWindow = 1;
        auto frame = StartWith(settings);
        ASSERT_TRUE(frame);
        ASSERT_NE(Debug::DebugManager::GetInstance(), nullptr);
        const std::vector<std::string> lines = Debug::DebugManager::GetInstance()->Lines();
        const std::string line = "no scene is registered under StartSceneName(" + name + ")";
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end());
        frame->DestroyWindow();
        frame.reset();

        const std::string file = ProgramFolder() + "/Preference.xml";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            Setting::WriteSettings(settings, out);
        }
        std::string said;
        const int status = RunProgram(said);
        std::filesystem::remove(file);
        EXPECT_EQ(status, 1);
        EXPECT_NE(said.find(CZandrelApp::NoStartSceneMessage), std::string::npos) << said;
        EXPECT_EQ(said.find(CZandrelApp::UnreadableSettingsMessage), std::string::npos) << said;
        EXPECT_NE(said.find("StartSceneName \"" + name + "\""), std::string::npos) << said;
        EXPECT_EQ(Scenes::SceneManager::GetInstance(), nullptr) << "the engine was shut down";
        EXPECT_EQ(Setting::SettingManager::GetInstance(), nullptr);
    }
    Platform::SetClockForTesting({});
}

// A settings file that cannot be read as far as the start scene name (one bad number) leaves the
// name empty, and no scene can be made: the program ends saying that the settings file could not
// be read, which file and which element, and names no start scene: the maker never wrote the
// empty one.
TEST(StartUp, ASettingsFileThatCannotBeReadIsTheReasonGiven)
{
    Platform::SetClockForTesting([] { return 1000u; });
    const struct {
        const char* from;
        const char* to;
        const char* element;
    } cases[] = {
        {"<Width>1024</Width>", "<Width>abc</Width>", "System/Window/Size/Width: not a number: \"abc\""},
        {"<GameFps>60</GameFps>", "<GameFps>fast</GameFps>", "System/GameFps: not a number: \"fast\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        Setting::Settings settings;
        settings.system.window.size = {1024, 576};
        settings.system.gameFps = 60;
        settings.system.startSceneName = "TitleScene";
        std::ostringstream text;
        Setting::WriteSettings(settings, text);
        std::string bad = text.str();
        const std::size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, std::strlen(c.from), c.to);
        const std::string file = ProgramFolder() + "/Preference.xml";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        std::string said;
        const int status = RunProgram(said);
        std::filesystem::remove(file);
        EXPECT_EQ(status, 1);
        EXPECT_NE(said.find(CZandrelApp::UnreadableSettingsMessage), std::string::npos) << said;
        EXPECT_NE(said.find("(" + file + ": " + c.element + ")"), std::string::npos) << said;
        // The empty name is the default the unread file left, not one the maker wrote.
        EXPECT_EQ(said.find("(StartSceneName"), std::string::npos) << said;
    }
    Platform::SetClockForTesting({});
}

// A save database shipped with the game that lacks a table the engine writes cannot make the
// player's: the program says which file lacks what, for the game's maker, and ends with a
// failure status; no save database is made from it.
TEST(StartUp, AShippedSaveDatabaseWithoutATableIsSaidAndEndsTheProgram)
{
    Platform::SetClockForTesting([] { return 1000u; });
    const std::string shipped = ProgramFolder() + "/savedata.qved";
    {
        SQLite::Connection db;
        ASSERT_TRUE(db.Open(shipped));
        TestSupport::ApplySchema(db, "savedata", true);
        ASSERT_TRUE(db.Execute("DROP TABLE waitingcommand;"));
    }
    Setting::Settings settings;
    settings.system.startSceneName = "TitleScene";
    const std::string file = ProgramFolder() + "/Preference.xml";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        Setting::WriteSettings(settings, out);
    }
    std::string said;
    EXPECT_EQ(RunProgram(said), 1);
    std::filesystem::remove(file);
    std::filesystem::remove(shipped);
    EXPECT_NE(said.find(CZandrelApp::ShippedSaveDbMessage), std::string::npos) << said;
    EXPECT_NE(said.find(shipped + ": the file holds no save table waitingcommand"), std::string::npos) << said;
    EXPECT_EQ(Scenes::SceneManager::GetInstance(), nullptr) << "the engine was shut down";
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && std::filesystem::exists(data)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
            EXPECT_NE(entry.path().filename(), "savedata.qved") << entry.path();
    }
    Platform::SetClockForTesting({});
}

}  // namespace
