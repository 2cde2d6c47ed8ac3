#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "debug/KeptLines.h"

namespace Debug {

// Where the debug window reads variables from: every name, and a lookup by name.
struct WatchSource {
    std::function<std::vector<std::string>()> names;
    std::function<bool(const std::string& name, int& value)> lookup;
};

}  // namespace Debug

// The debug window's content: the log, the script file and line being executed, and three
// system-variable and three play-variable watches. This is the model the window shows; it holds
// no window of its own.
class DebugDlg {
public:
    struct WatchRow {
        std::string name;          // the variable chosen in the row's list ("" none)
        std::string value = "0";  // its value as shown, "%d"
    };
    static constexpr int WatchRows = 3;
    static constexpr int RefreshIntervalMs = 300;

    DebugDlg(Debug::WatchSource systemVariables, Debug::WatchSource playVariables);
    virtual ~DebugDlg() = default;

    // Appends the text and a line break ("\r\n") to the log, which keeps its last
    // Debug::KeptLines::MaxLines lines and, once it drops older ones, says how many first.
    void AppendLog(std::string_view text);
    void ClearLog();
    // The log: each line followed by "\r\n".
    std::string LogText() const;
    // The log from its last `lines` lines on.
    std::string LogTail(std::size_t lines) const;
    // Lines appended and still kept.
    std::size_t LineCount() const { return log_.Kept(); }

    void ShowExecutingLine(const std::string& scriptFile, int line);
    const std::string& ExecutingFile() const { return executingFile_; }
    const std::string& ExecutingLine() const { return executingLine_; }

    // The names each row's list offers, sorted; filled when the window opens.
    const std::vector<std::string>& SystemVariableNames() const { return systemNames_; }
    const std::vector<std::string>& PlayVariableNames() const { return playNames_; }

    void SelectSystemWatch(int row, const std::string& name);
    void SelectPlayWatch(int row, const std::string& name);
    const std::array<WatchRow, WatchRows>& SystemWatches() const { return systemRows_; }
    const std::array<WatchRow, WatchRows>& PlayWatches() const { return playRows_; }

    // Updates the six watch values (the window runs it every RefreshIntervalMs).
    void Refresh();

private:
    static void RefreshRows(std::array<WatchRow, WatchRows>& rows, const Debug::WatchSource& source);

    Debug::WatchSource systemSource_;
    Debug::WatchSource playSource_;
    Debug::KeptLines log_;
    std::string executingFile_;
    std::string executingLine_;
    std::vector<std::string> systemNames_;
    std::vector<std::string> playNames_;
    std::array<WatchRow, WatchRows> systemRows_;
    std::array<WatchRow, WatchRows> playRows_;
};
