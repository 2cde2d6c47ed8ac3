#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/window/MessageFrame.h"
#include "platform/window/Window.h"

class CChildView;

// The program's only top-level window: not resizable, made with a 1024 x 576 client area and
// opened centred at the game's size once the view has read it, filled by the child view that
// runs the engine. It routes a close request through the current scene's quit question, leaves
// full screen when the player switches away, and lets objects watch raw window messages before
// they are handled (the listener registry, with IMessageListener, AddMessageListener and
// GetCurrentMessage, comes from Platform::MessageFrame).
class CMainFrame : public Platform::MessageFrame {
public:
    static constexpr int ClientWidth = 1024;
    static constexpr int ClientHeight = 576;

    CMainFrame();
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Creates the window and the view (which starts the engine). False when either failed;
    // what was created is torn down again.
    bool LoadFrame();
    // Destroys the view (which shuts the engine down) and the window, and ends the message loop.
    void DestroyWindow();
    bool IsWindow() const { return created_; }
    void ShowWindow();
    void SetWindowText(std::string_view title);
    // A client area of this size, the window centred on its display.
    void CentreForClientSize(int width, int height);

    // Hands the message to its listeners in order; always false: nothing is consumed here.
    virtual bool PreTranslateMessage(const Platform::WindowMessage& message);
    // The frame's own handling of a message.
    void WindowProc(const Platform::WindowMessage& message);
    // PreTranslateMessage, then WindowProc: what the message loop does with every message.
    void Dispatch(const Platform::WindowMessage& message);

    // Queues a message for this window, as a scene does with WM_CLOSE after the player
    // confirmed the quit.
    void PostMessage(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    CChildView* View() const { return view_.get(); }

    // Set to 1 by the scene layer once the player confirmed the quit; never reset.
    int closeAllowed = 0;
    // Set by the view when its start-up stopped because another copy of the game holds the
    // save folder: the program then ends as a second copy does.
    bool saveFolderInUse = false;

protected:
    virtual int OnCreate();
    virtual void OnClose();
    virtual void OnActivateApp(bool active, std::uint32_t threadId);
    virtual void OnSetFocus();

private:
    // Leaving full screen when the application is deactivated.
    void LeaveFullScreen();

    std::unique_ptr<CChildView> view_;
    bool created_ = false;
};

// The main frame while it exists, null otherwise.
CMainFrame* GetMainFrame();
