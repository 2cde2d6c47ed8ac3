// Runs from a program folder of its own: the settings file it writes there is seen by no other test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "platform/system/Clock.h"
#include "platform/system/SystemFolders.h"
#include "setting/SettingManager.h"

namespace {

TEST(StartUp, TitleFrameRateAndSizeComeFromTheSettingsFile)
{
    Platform::SetClockForTesting([] { return 1000u; });
    const std::string folder = std::filesystem::path(Platform::GetProgramPath()).parent_path().string();
    const std::string file = folder + "/Preference.xml";
    Setting::Settings settings;
    settings.system.window.title = "設定のタイトル";
    settings.system.window.size = {800, 450};
    settings.system.gameFps = 30;
    settings.system.pack = 1;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        Setting::WriteSettings(settings, out);
    }
    auto frame = std::make_unique<CMainFrame>();
    const bool opened = frame->LoadFrame();
    std::filesystem::remove(file);
    ASSERT_TRUE(opened);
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

}  // namespace
