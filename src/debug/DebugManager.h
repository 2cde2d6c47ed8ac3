#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "debug/DebugDlg.h"
#include "debug/KeptLines.h"
#include "log/Log.h"
#include "utility/Singleton.h"

namespace Debug {

// The engine's log. Every component reports its failures with DebugManager::Log (code below this
// library writes to the sink in log/ directly; the manager receives every line). The lines reach
// the debug window when the settings switch it on, and stderr whenever ZANDREL_LOG=1 is set.
// Lines logged before the window opens (the database opening at start-up among them) are kept,
// up to a bound, and handed to it when it opens.
class DebugManager : public Utility::Singleton<DebugManager>, private Logging::Receiver {
public:
    DebugManager();
    ~DebugManager() override;

    // Opens the debug window when `debugWindow` (the System setting) is non-zero, with the
    // variables it watches; with the setting off the kept lines are dropped and nothing opens.
    void Open(int debugWindow, WatchSource systemVariables = {}, WatchSource playVariables = {});

    // Safe from any thread and before the manager exists (writes to the program's log sink).
    static void Log(std::string_view text);

    // Makes the window Open shows; the program installs one that paints a real window, without
    // one Open keeps the plain model. Set before Open.
    using WindowFactory = std::function<std::unique_ptr<DebugDlg>(WatchSource, WatchSource)>;
    static void SetWindowFactory(WindowFactory factory);

    // Runs `visit` on the open window (if any) while no log line can change it. `visit` must
    // not log: a line logged from inside it would wait for itself.
    void WithWindow(const std::function<void(DebugDlg&)>& visit);

    // The open debug window, or null. Touch it on the window thread only.
    DebugDlg* Window() const { return window_.get(); }
    // Forgets the window (shutdown does this before the manager goes).
    void CloseWindow();

    // The lines held, oldest first: those waiting for the window before Open, then those the
    // window shows (none when the setting keeps it closed), as many as it keeps.
    std::vector<std::string> Lines() const;

private:
    // A line from the log sink (under its lock).
    void Receive(std::string_view text) override;
    void Keep(std::string line);

    mutable std::mutex mutex_;
    bool opened_ = false;
    std::deque<std::string> early_;
    KeptLines lines_;
    std::unique_ptr<DebugDlg> window_;
};

}  // namespace Debug
