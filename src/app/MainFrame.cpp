#include "app/MainFrame.h"

#include "app/ChildView.h"
#include "drawing/DirectXGraphics.h"
#include "scenes/ConfigScene.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"
#include "variable/Preference.h"

namespace {
CMainFrame* mainFrame = nullptr;
}

CMainFrame* GetMainFrame() { return mainFrame; }

CMainFrame::CMainFrame() { mainFrame = this; }

CMainFrame::~CMainFrame()
{
    DestroyWindow();
    if (mainFrame == this) mainFrame = nullptr;
}

bool CMainFrame::LoadFrame()
{
    if (created_) return true;
    if (!Platform::MainWindow::Create("", ClientWidth, ClientHeight)) return false;
    created_ = true;
    if (OnCreate() == -1) {
        DestroyWindow();
        return false;
    }
    return true;
}

int CMainFrame::OnCreate()
{
    view_ = std::make_unique<CChildView>();
    return view_->Create(this) ? 0 : -1;
}

void CMainFrame::DestroyWindow()
{
    if (!created_) return;
    created_ = false;
    if (view_) {
        view_->Destroy();
        view_.reset();
    }
    Platform::MainWindow::Destroy();
    Platform::MainWindow::PostQuitMessage(0);
}

void CMainFrame::ShowWindow() { Platform::MainWindow::Show(); }

void CMainFrame::SetWindowText(std::string_view title) { Platform::MainWindow::SetTitle(title); }

void CMainFrame::CentreForClientSize(int width, int height) { Platform::MainWindow::CentreAtClientSize(width, height); }

bool CMainFrame::PreTranslateMessage(const Platform::WindowMessage& message)
{
    NotifyListeners(message);
    return false;
}

void CMainFrame::WindowProc(const Platform::WindowMessage& message)
{
    switch (message.message) {
    case Platform::WM_CLOSE: OnClose(); break;
    case Platform::WM_ACTIVATEAPP: OnActivateApp(message.wParam != 0, static_cast<std::uint32_t>(message.lParam)); break;
    case Platform::WM_SETFOCUS: OnSetFocus(); break;
    case Platform::WM_PAINT:
        if (view_) view_->OnPaint();
        break;
    default: break;
    }
}

void CMainFrame::Dispatch(const Platform::WindowMessage& message)
{
    const Platform::WindowMessage* outer = currentMessage_;
    currentMessage_ = &message;
    if (!PreTranslateMessage(message)) WindowProc(message);
    currentMessage_ = outer;
}

void CMainFrame::PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    Platform::MainWindow::PostMessage(message, wParam, lParam);
}

void CMainFrame::OnClose()
{
    if (closeAllowed) {
        DestroyWindow();
        return;
    }
    // The scene asks the player; a confirmed quit sets closeAllowed and posts WM_CLOSE again.
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    if (scenes != nullptr && scenes->current != nullptr) {
        scenes->current->AskQuit(nullptr);
        return;
    }
    // No scene to ask: the window would never close.
    DestroyWindow();
}

void CMainFrame::OnActivateApp(bool active, std::uint32_t threadId)
{
    if (active) return;
    LeaveFullScreen();
}

// Switching to another application while the game runs full screen returns it to a window on
// the next frame and turns the full-screen preference off.
void CMainFrame::LeaveFullScreen()
{
    Variable::Preference* preference = Variable::Preference::GetInstance();
    Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    if (preference == nullptr || graphics == nullptr || preference->fullscreen == 0) return;
    // Marks the device for a reset: the next frame comes back as a window.
    graphics->SetWindowedParameters();
    // The game is closing: the preference keeps what the player chose.
    if (closeAllowed) return;
    preference->fullscreen = 0;
    // The configuration screen, when it is the current one, shows the switch turned off.
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    if (auto* config = scenes != nullptr ? dynamic_cast<Scenes::ConfigScene*>(scenes->current) : nullptr)
        config->LoadFromPreference();
}

void CMainFrame::OnSetFocus()
{
    // The view is the window itself here: keyboard focus is already where the engine reads it.
}
