#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Platform {

// Fills the area (x, y, width, height) of a picture painted for a window (`pictureWidth` pixels
// a row, `pictureHeight` rows) with `color`, clipped to the picture.
void FillArea(std::uint32_t* pixels, int pictureWidth, int pictureHeight, int x, int y, int width, int height,
              std::uint32_t color);

// A plain second window beside the game window that shows a picture the program paints
// (A8R8G8B8). It takes no part in the game: its close, key, mouse and text events are consumed
// by the main window's message loop and never dispatched; closing it only hides it.
// Window thread only.
class ToolWindow {
public:
    // Where the window opens: beside the main window (right of it where the desktop has room,
    // else left of it; at the desktop's top-left without a main window), or centred over the
    // main window while that is shown (else on the desktop) and in front of it.
    enum class Place { BesideMainWindow, Centred };

    // Opens the window with a client area of the given size where `place` says, wholly inside
    // the usable desktop, and shows it. It draws from memory, never through a GL context, so the
    // game's drawing is never disturbed. Null (and a log line) when the video backend cannot
    // make a second window.
    static std::unique_ptr<ToolWindow> Open(std::string_view title, int clientWidth, int clientHeight,
                                            Place place = Place::BesideMainWindow);
    ~ToolWindow();
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    // Copies the picture to the window and puts it on screen; parts outside the client area are
    // cut off. False when the window has no surface to draw into.
    bool Present(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride);

    // Brings the window to the front and gives it the keyboard.
    void Raise();

    bool Visible() const;
    bool GetPosition(int& x, int& y) const;
    std::uint32_t Id() const;

private:
    struct Impl;
    explicit ToolWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
