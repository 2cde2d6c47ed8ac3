// Runs from a program folder of its own: the settings file it writes there is seen by no other test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "platform/system/Clock.h"
#include "platform/system/SystemFolders.h"
#include "setting/SettingManager.h"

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

// A start scene name that no scene is registered under leaves the window empty; the log says
// which name it was.
TEST(StartUp, AStartSceneNameWithoutASceneIsLogged)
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
    }
    Platform::SetClockForTesting({});
}

}  // namespace
