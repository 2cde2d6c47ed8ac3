#include "app/ZandrelApp.h"

#include <cstdint>
#include <limits>
#include <string>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/MessageBoxGlyphs.h"
#include "io/DataBaseManager.h"
#include "io/Scrambler.h"
#include "platform/system/Termination.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "scenes/SceneManager.h"
#include "setting/SettingManager.h"

namespace {

// The title of a message that ends the program: the game's window title, or the program's name.
std::string FatalTitle()
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const std::string title = settings != nullptr ? settings->system.window.title : std::string();
    return title.empty() ? CZandrelApp::NoWindowTitle : title;
}

}  // namespace

// The desktop services the engine needs (windowing, text rendering, images) start with the
// components that use them; nothing process-wide has to be set up here.
CZandrelApp::CZandrelApp() = default;

CZandrelApp::~CZandrelApp()
{
    mainWindow_.reset();
    instance_.Release();
}

bool CZandrelApp::InitInstance()
{
    // From here on a termination request ends the program through its normal shutdown.
    Platform::InstallTerminationHandler();
    // Message boxes are drawn with the engine's own glyphs: the desktop's may have no Japanese.
    App::InstallMessageBoxGlyphs();
    // A second copy ends quietly, without opening a window.
    if (!instance_.Acquire(InstanceName)) {
        anotherInstance_ = true;
        return false;
    }
    // The "QVe" files of the temporary folder that no running copy holds were left by a run that
    // was killed. Copies with other runtime folders (other sessions) may run beside this one:
    // what they hold stays.
    IO::RemoveStaleWorkingCopies();
    // Creating the frame creates the view, which starts the whole engine.
    mainWindow_ = std::make_unique<CMainFrame>();
    if (!mainWindow_->LoadFrame()) {
        // Another copy holds the save folder: this one ends as a second copy does.
        anotherInstance_ = mainWindow_->saveFolderInUse;
        mainWindow_.reset();
        if (anotherInstance_) return false;
        // No window at all (no display): the player would otherwise see nothing and learn nothing.
        if (const std::string why = Platform::MainWindow::CreateError(); !why.empty())
            Platform::ReportFatal(NoWindowTitle, std::string(NoWindowMessage) + "\n(" + why + ")");
        return false;
    }
    // A shipped save database that cannot make the player's is the game's fault: the player's
    // file was left alone, and the game's maker learns which file and what it lacks.
    if (const IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
        databases != nullptr && !databases->ShippedSaveDbFault().empty()) {
        const std::string title = FatalTitle();
        const std::string fault = databases->ShippedSaveDbFault();
        mainWindow_.reset();
        Platform::ReportFatal(title, std::string(ShippedSaveDbMessage) + "\n(" + fault + ")");
        return false;
    }
    // Without a start scene nothing is ever drawn and nothing answers the player: say which name
    // failed, as for a missing display, and end.
    if (const Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance(); scenes == nullptr || scenes->current == nullptr) {
        const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
        const std::string name = settings != nullptr ? settings->system.startSceneName : std::string();
        const std::string title = FatalTitle();
        const std::string unread = settings != nullptr ? settings->readFailure : std::string();
        // A name the file gave is the cause; an empty one is the default that a settings file read
        // only in part (or not at all) left, and then the file is: the maker never wrote that name,
        // so it is not shown.
        const std::string why = !unread.empty() && name.empty()
                                    ? std::string(UnreadableSettingsMessage) + "\n(" + unread + ")"
                                    : std::string(NoStartSceneMessage) + "\n(StartSceneName \"" + name + "\")";
        mainWindow_.reset();
        Platform::ReportFatal(title, why);
        return false;
    }
    // A termination request that closed a box during start-up ends the run before it is seen.
    if (!Platform::TerminationRequested()) mainWindow_->ShowWindow();
    return true;
}

bool CZandrelApp::OnIdle(long idleCount)
{
    if (mainWindow_ && mainWindow_->IsWindow() && mainWindow_->View() != nullptr) mainWindow_->View()->Tick();
    return true;
}

int CZandrelApp::ExitInstance()
{
    // The frame normally went with the close; after a termination request it goes here, so the
    // engine still shuts down in order.
    mainWindow_.reset();
    instance_.Release();
    return 0;
}

int CZandrelApp::Run()
{
    if (!InitInstance()) {
        ExitInstance();
        return anotherInstance_ ? 0 : 1;
    }
    Platform::MainWindow::RunMessageLoop(
        [this](const Platform::WindowMessage& message) {
            if (mainWindow_ && mainWindow_->IsWindow()) mainWindow_->Dispatch(message);
        },
        [this]() -> std::uint32_t {
            OnIdle(0);
            CMainFrame* frame = mainWindow_.get();
            if (frame == nullptr || !frame->IsWindow() || frame->View() == nullptr)
                return std::numeric_limits<std::uint32_t>::max();
            return frame->View()->MillisecondsUntilNextFrame();
        });
    return ExitInstance();
}
