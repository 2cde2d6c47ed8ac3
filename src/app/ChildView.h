#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "io/FileManager.h"
#include "platform/input/InputSystem.h"
#include "platform/system/SingleInstance.h"

#include "times/FPSManager.h"

class CMainFrame;

namespace Scenes {
class SceneManager;
}

// The view fills the frame's client area and owns the engine's life: creating it starts the
// engine, every idle call runs one frame step, destroying it shuts the engine down.
class CChildView {
public:
    // What the engine start-up reads from the settings for the window and the frame clock.
    struct FrameSettings {
        std::string title;
        int gameFps = 60;
        int width = 1024;
        int height = 576;
    };

    // What a test starts the engine with in place of the running program's own: where the game's
    // files are and where the input comes from. Unset members keep the program's own.
    struct StartOptions {
        std::optional<IO::FileManager::Locations> locations;
        std::function<std::unique_ptr<Platform::Input::InputSystem>()> input;
    };
    static void SetStartOptionsForTesting(StartOptions options);

    CChildView();
    virtual ~CChildView();
    CChildView(const CChildView&) = delete;
    CChildView& operator=(const CChildView&) = delete;

    // Create and destroy handlers: start and stop the engine. Create is false when start-up stopped.
    bool Create(CMainFrame* frame);
    void Destroy();
    void OnPaint() {}

    bool InitializeEngine();
    // One frame step when the frame clock says one is due. Never lets an exception out.
    void Tick();
    void FinalizeEngine();

    // How long the idle loop may wait before the next frame is due (0 when it is due now).
    std::uint32_t MillisecondsUntilNextFrame() const;

    Scenes::SceneManager* SceneManager() const { return sceneManager_; }
    const Times::FPSManager& FrameClock() const { return fpsManager_; }
    const FrameSettings& Settings() const { return settings_; }

    // The text of the message box shown when no graphics device can be created.
    static constexpr const char* NoDeviceMessage =
        "グラフィックスデバイスを作成できなかったため、ゲームを起動できません。";
    // Written to the error output (with the folder) by a copy that ends because another copy
    // of the game holds its save folder.
    static constexpr const char* SaveFolderInUseMessage = "another copy of the game is using the save folder";
    // Said (with the lock file and the reason, on stderr and in a message box) by a copy that
    // ends because the save folder's lock file cannot be taken at all.
    static constexpr const char* SaveFolderLockFailedMessage =
        "セーブフォルダーのロックファイルを使えないため、ゲームを起動できません。";
    // Said (with the holder's host, its process and its mark) by a copy that ends because a copy
    // on another host holds its save folder.
    static constexpr const char* SaveFolderOnAnotherHostMessage =
        "別のコンピューターで動いているゲームがセーブフォルダーを使っているため、ゲームを起動できません。"
        "そのコンピューターでゲームが動いていなければ、下のファイルを削除してから起動してください。";
    // The lock file in the per-user folder that the running copy holds.
    static std::string SaveFolderLockPath();

private:
    FrameSettings ReadFrameSettings() const;
    // Holds the per-user folder for this run; false when another copy holds it or the lock
    // cannot be taken (then said).
    bool LockSaveFolder();

    CMainFrame* frame_ = nullptr;
    Scenes::SceneManager* sceneManager_ = nullptr;
    Times::FPSManager fpsManager_;
    FrameSettings settings_;
    Platform::SingleInstance saveFolderLock_;
};
