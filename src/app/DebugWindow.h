#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debug/DebugDlg.h"
#include "platform/image/Png.h"

namespace Platform {
class ToolWindow;
}

namespace App {

// What the debug window shows at one moment, copied out of the model so that painting never
// holds the log's lock.
struct DebugView {
    std::vector<std::string> lastLines;  // the log's last lines, oldest first
    std::string executingFile;
    std::string executingLine;
    std::array<DebugDlg::WatchRow, DebugDlg::WatchRows> systemWatches;
    std::array<DebugDlg::WatchRow, DebugDlg::WatchRows> playWatches;

    bool operator==(const DebugView& other) const;
};

// The window's layout in pixels, from its dialog-unit template (MS Shell Dlg 8 pt: a dialog
// unit is 6/4 pixel across and 13/8 pixel down at 96 dpi).
struct DebugLayout {
    static int X(int dialogUnits) { return (dialogUnits * 6 + 2) / 4; }
    static int Y(int dialogUnits) { return (dialogUnits * 13 + 4) / 8; }
    static constexpr const char* Face = "ＭＳ ゴシック";
    static constexpr int PointSize = 8;
    static constexpr std::uint32_t Background = 0xFFF0F0F0;
    static constexpr std::uint32_t Field = 0xFFFFFFFF;
    static constexpr std::uint32_t Ink = 0xFF000000;
    static constexpr std::uint32_t Frame = 0xFF808080;
    // Client area, the log box and the watch rows' name and value columns.
    static int Width() { return X(289); }
    static int Height() { return Y(222); }
    struct Box {
        int x, y, width, height;
    };
    static Box LogBox() { return {X(7), Y(31), X(275), Y(92)}; }
    static Box FileField() { return {X(60), Y(6), X(76), Y(8)}; }
    static Box LineField() { return {X(240), Y(6), X(42), Y(8)}; }
    // row 0..2 of the system (play = false) or play (play = true) watches: name, then value.
    static Box WatchName(bool play, int row);
    static Box WatchValue(bool play, int row);
};

// Takes the view out of the model: the last `maxLines` log lines, the executing place and the
// watches as the model's last refresh left them.
DebugView TakeDebugView(const DebugDlg& model, std::size_t maxLines);

// Paints the whole window into the picture (resized to the layout's size): labels, the log with
// its newest line at the bottom of the box, the executing file and line, and the six watches.
void PaintDebugWindow(const DebugView& view, Platform::Image::Picture& picture);

// The debug window the engine opens when the setting asks for it: the model, plus a plain
// second window that shows it. Without a window (the backend cannot make one) it stays a model.
class DebugWindow : public DebugDlg {
public:
    DebugWindow(Debug::WatchSource systemVariables, Debug::WatchSource playVariables);
    ~DebugWindow() override;

    bool HasWindow() const { return window_ != nullptr; }
    const Platform::Image::Picture& Picture() const { return picture_; }
    // Repaints `view` when it differs from what is shown; true when it painted.
    bool Show(const DebugView& view);

private:
    std::unique_ptr<Platform::ToolWindow> window_;
    Platform::Image::Picture picture_;
    DebugView shown_;
    bool painted_ = false;
};

// Installs the debug window as the one Debug::DebugManager::Open makes.
void InstallDebugWindow();

// Every RefreshIntervalMs (on the window thread): refreshes the watches of the open debug
// window and repaints it when anything changed. `now` in milliseconds.
void UpdateDebugWindow(std::uint32_t now);

}  // namespace App
