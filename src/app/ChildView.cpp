#include "app/ChildView.h"

#include <cstdio>
#include <string>

#include "app/DebugWindow.h"
#include "app/MainFrame.h"
#include "app/ZandrelApp.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "input/InputManager.h"
#include "io/FileManager.h"
#include "platform/fs/FileSystem.h"
#include "platform/system/Clock.h"
#include "platform/window/MessageBox.h"
#include "scenes/SceneManager.h"
#include "io/SettingsFile.h"
#include "setting/SettingManager.h"

namespace {

CChildView::StartOptions& Options()
{
    static CChildView::StartOptions options;
    return options;
}

}  // namespace

void CChildView::SetStartOptionsForTesting(StartOptions options) { Options() = std::move(options); }

CChildView::CChildView() = default;

CChildView::~CChildView() { FinalizeEngine(); }

bool CChildView::Create(CMainFrame* frame)
{
    frame_ = frame;
    return InitializeEngine();
}

void CChildView::Destroy() { FinalizeEngine(); }

CChildView::FrameSettings CChildView::ReadFrameSettings() const
{
    FrameSettings frame;
    if (const Setting::SettingManager* settings = Setting::SettingManager::GetInstance()) {
        frame.title = settings->system.window.title;
        frame.gameFps = settings->system.gameFps;
        frame.width = settings->system.window.size.width;
        frame.height = settings->system.window.size.height;
    }
    return frame;
}

// Strictly in this order; each manager may use the ones made before it.
bool CChildView::InitializeEngine()
{
    // The clock is monotonic at millisecond precision already: no timer resolution to raise.

    if (Options().locations) new IO::FileManager(*Options().locations);
    else new IO::FileManager();
    // A settings file that cannot be read keeps the values read before the failure, the rest
    // their defaults; start-up goes on.
    auto* settings = new Setting::SettingManager();
    try {
        IO::LoadSettings(*settings);
    } catch (...) {
    }
    // The settings reader leaves a usable window size and frame rate, also without a file.
    settings_ = ReadFrameSettings();
    // Before anything of the per-user folder is touched.
    if (!LockSaveFolder()) return false;

    if (frame_ != nullptr) {
        frame_->SetWindowText(settings_.title);
        // The window, not shown yet, takes the game's size and opens centred at it, before the
        // device is made for that size and the debug window is placed beside it.
        frame_->CentreForClientSize(settings_.width, settings_.height);
    }

    // Without a graphics device the game cannot run: say so and stop.
    auto* graphics = new Drawing::DirectXGraphics();
    if (!graphics->Initialize(settings_.width, settings_.height)) {
        Platform::ShowMessageBox(settings_.title, NoDeviceMessage);
        return false;
    }
    // The game runs without input devices when they cannot be had; the manager logs why.
    auto* input = Options().input ? new Input::InputManager(Options().input()) : new Input::InputManager();
    input->Initialize();

    App::InstallDebugWindow();
    sceneManager_ = new Scenes::SceneManager();
    // A confirmed quit lets the frame close without asking again.
    sceneManager_->onQuit = [this] {
        if (frame_ == nullptr) return;
        frame_->closeAllowed = 1;
        frame_->PostMessage(Platform::WM_CLOSE);
    };
    sceneManager_->Initialize();

    fpsManager_.Start(static_cast<float>(1000.0 / settings_.gameFps), Platform::timeGetTime());
    return true;
}

void CChildView::Tick()
{
    try {
        App::UpdateDebugWindow(Platform::timeGetTime());
        if (!fpsManager_.IsFrameDue()) return;
        if (Input::InputManager* input = Input::InputManager::GetInstance()) input->Update();
        if (sceneManager_ != nullptr) {
            sceneManager_->Update();
            sceneManager_->Draw();
        }
    } catch (...) {
        // A frame that throws is simply incomplete; the next one runs as usual.
    }
}

// Strictly in this order, each step only for what exists (start-up may have stopped early).
void CChildView::FinalizeEngine()
{
    if (sceneManager_ != nullptr) {
        sceneManager_->Shutdown();
        delete sceneManager_;
        sceneManager_ = nullptr;
    }
    delete Input::InputManager::GetInstance();
    if (Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance()) {
        graphics->Release();
        delete graphics;
    }
    delete Setting::SettingManager::GetInstance();
    delete IO::FileManager::GetInstance();
    // Everything of this run is written: another copy may have the folder now.
    saveFolderLock_.Release();
}

std::string CChildView::SaveFolderLockPath()
{
    const IO::FileManager* files = IO::FileManager::GetInstance();
    if (files == nullptr) return {};
    return Platform::Fs::ResolveForWrite(files->GetPath(IO::FileManager::UserData) + CZandrelApp::InstanceName + ".lock");
}

// The one-copy lock of the runtime folder does not reach a copy started in another session (or
// with another runtime folder, or on another host over a network home) over the same per-user
// folder; two copies there would each write their whole save database over the other's. So the
// per-user folder has a lock of its own: flock where the file system keeps locks, and a holder's
// mark beside it that needs none. A lock that cannot be taken (something else in its place)
// cannot tell whether another copy runs: this copy writes nothing there and ends. Where no lock of
// any kind can be had (a folder nothing may be made in, a file system without locks where no mark
// may be made either) the copy runs, but writes nothing in the folder, and the player is told.
bool CChildView::LockSaveFolder()
{
    const std::string path = SaveFolderLockPath();
    if (path.empty()) return true;
    const std::string folder = path.substr(0, path.rfind('/'));
    switch (saveFolderLock_.AcquireFile(path)) {
    case Platform::SingleInstance::Outcome::Held:
        return true;
    case Platform::SingleInstance::Outcome::HeldByAnother: {
        const std::string& holder = saveFolderLock_.Failure();
        std::fprintf(stderr, "%s: %s (%s%s%s); this copy ends.\n", CZandrelApp::NoWindowTitle, SaveFolderInUseMessage,
                     folder.c_str(), holder.empty() ? "" : ": ", holder.c_str());
        // The copy that holds it is not on this screen: the player learns where it runs, and
        // which file to remove once it runs there no more.
        if (!saveFolderLock_.HolderHost().empty())
            Platform::ShowMessageBox(settings_.title.empty() ? CZandrelApp::NoWindowTitle : settings_.title,
                                     std::string(SaveFolderOnAnotherHostMessage) + "\n(" + holder + ")");
        if (frame_ != nullptr) frame_->saveFolderInUse = true;
        return false;
    }
    case Platform::SingleInstance::Outcome::Unavailable:
        // The start-up tells the player.
        if (IO::FileManager* files = IO::FileManager::GetInstance())
            files->MakeUserDataReadOnly(folder + ": " + saveFolderLock_.Failure());
        return true;
    case Platform::SingleInstance::Outcome::Failed:
        break;
    }
    Platform::ReportFatal(settings_.title.empty() ? CZandrelApp::NoWindowTitle : settings_.title,
                          std::string(SaveFolderLockFailedMessage) + "\n(" + path + ": " + saveFolderLock_.Failure() + ")");
    return false;
}

std::uint32_t CChildView::MillisecondsUntilNextFrame() const
{
    return fpsManager_.MillisecondsUntilDue(Platform::timeGetTime());
}
