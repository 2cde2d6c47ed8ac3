#pragma once

#include <memory>

#include "platform/system/SingleInstance.h"

class CMainFrame;

// The application: one running copy, the frame window, and the idle time turned into frames.
class CZandrelApp {
public:
    static constexpr const char* AppId = "Zandrel.AppID.NoVersion";
    // Names the lock that keeps a second copy from running; the same in every build.
    static constexpr const char* InstanceName = "{7C3E9A51-2B84-4F6D-A0E2-5D19C8B7F364}";
    // Said (with the reason) when no window can be opened at all.
    static constexpr const char* NoWindowTitle = "Zandrel";
    static constexpr const char* NoWindowMessage = "ウィンドウを開けないため、ゲームを起動できません。";
    // Said (with the name) when no scene is registered under the settings' start scene name.
    static constexpr const char* NoStartSceneMessage = "最初の画面を作成できないため、ゲームを起動できません。";
    // Said instead (with the file, the element and the start scene name) when the settings file
    // could not be read up to the start scene name: the name is then the empty default.
    static constexpr const char* UnreadableSettingsMessage = "設定ファイルを読み込めないため、ゲームを起動できません。";
    // Said (with the file and its fault, for the game's maker) when the save database shipped
    // with the game cannot make the player's.
    static constexpr const char* ShippedSaveDbMessage =
        "ゲームに同梱のセーブデータベースに不備があるため、ゲームを起動できません。";

    CZandrelApp();
    virtual ~CZandrelApp();
    CZandrelApp(const CZandrelApp&) = delete;
    CZandrelApp& operator=(const CZandrelApp&) = delete;

    // True to run the message loop; false ends the program at once.
    virtual bool InitInstance();
    // One frame step when one is due; always asks for more idle time.
    virtual bool OnIdle(long idleCount);
    virtual int ExitInstance();

    // InitInstance, the message loop, ExitInstance: the program's whole run. Its exit status.
    int Run();

    CMainFrame* MainWindow() const { return mainWindow_.get(); }
    // Why InitInstance returned false: another copy runs (a quiet, normal end) or start-up failed.
    bool AnotherInstanceRunning() const { return anotherInstance_; }

private:
    Platform::SingleInstance instance_;
    std::unique_ptr<CMainFrame> mainWindow_;
    bool anotherInstance_ = false;
};
