#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/Window.h"

namespace Platform {

// Writes the text to stderr, then shows it in a message box with an OK button where one can be
// shown and waits until the box is closed: the button clicked, Enter, Escape or the window's
// close. A termination request (SIGTERM, SIGINT, SIGHUP) closes it too and the call returns, so
// that the caller's usual shutdown follows. No box is shown on a headless video backend, without
// a reachable X or Wayland display, or without glyphs handed in. Window thread only.
void ShowMessageBox(std::string_view title, std::string_view text);

// Why the program cannot go on: said as ShowMessageBox says it.
void ReportFatal(std::string_view title, std::string_view text);

// The letters a message box is drawn with. The fonts stand above the window layer, so the program
// hands its glyphs in before a box may be shown; without them a box is never shown.
struct MessageBoxGlyphs {
    // Width in pixels of a text on one line: the sum of its letters' advances.
    std::function<int(std::string_view text)> width;
    // Draws a text over an A8R8G8B8 area (`stride` pixels a row), its first letter at x, the top
    // of its line at y, clipped to the area.
    std::function<void(std::string_view text, std::uint32_t color, std::uint32_t* pixels, int width, int height,
                       std::ptrdiff_t stride, int x, int y)>
        draw;
    // Height of a line of text in pixels.
    int lineHeight = 0;
};
void SetMessageBoxGlyphs(MessageBoxGlyphs glyphs);

// The most lines a box shows, title and text together, so that it stays on the screen; the rest of
// a longer text is cut (with one log line) and "…" ends the last line shown.
inline constexpr int MessageBoxMaxLines = 30;
// The most letters a line of a box holds, whatever their widths: letters that take no room (the
// zero-width space and joiners, variation selectors) never fill a line by width. A line of the
// box's narrowest letters holds fewer, so only such letters meet the bound; the line then ends
// there as a full line does, with one log line. (The box's narrowest letters, 3 px wide, fill a
// line at 160.)
inline constexpr int MessageBoxMaxLineLetters = 256;
// The most letters of a text that a box reads: what its most lines hold, each with its line end
// (CR LF). A text that goes on is cut as one of too many lines is ("…" and one log line); the
// whole text is still on stderr.
inline constexpr int MessageBoxMaxTextLetters = MessageBoxMaxLines * (MessageBoxMaxLineLetters + 2);
// Text lines are wrapped at this width in pixels, and no line of the box is wider: with its
// margins it bounds the box's width.
inline constexpr int MessageBoxTextWidth = 480;

// Breaks a text into the lines a box shows: at its line feeds, and where the next letter would
// pass `maxWidth`. A line ends at its last break: at a space, after a slash, beside a kana or
// kanji; never before a closing mark or after an opening one; after a clause's end ("、", "。")
// rather than later when the line is two thirds full there. A line is full at `maxWidth` or at
// MessageBoxMaxLineLetters letters; one with no break ends where it is full, whatever comes. A
// paragraph's last line of a few letters takes more from the line before. At most `maxLines`
// lines, none wider than `maxWidth` (but for a letter wider alone), of the first
// MessageBoxMaxTextLetters letters of the text. Linear in the letters read.
std::vector<std::string> WrapMessageText(std::string_view text, int maxWidth, int maxLines, const MessageBoxGlyphs& glyphs);

// A box's picture: the title, the wrapped text and the OK button below them.
struct MessageBoxPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // A8R8G8B8, `width` pixels a row
    ClientRect button;                  // where the OK button is
};
// At most `maxLines` lines (2 to MessageBoxMaxLines), title and text together.
MessageBoxPicture PaintMessageBox(std::string_view title, std::string_view text, const MessageBoxGlyphs& glyphs,
                                  bool buttonPressed = false, int maxLines = MessageBoxMaxLines);

// Room left around a box on the screen for a window manager's title bar and borders, in pixels.
inline constexpr int MessageBoxFrameAllowance = 40;
// The most lines a box shows on a screen whose usable height is `screenHeight`: with the frame
// allowance, the box stays on it (2 lines at the least, MessageBoxMaxLines at the most).
int MessageBoxLinesFor(int screenHeight, const MessageBoxGlyphs& glyphs);

enum class MessageBoxEnd {
    NotShown,    // no display, no glyphs, or no window could be made
    Dismissed,   // the player closed it
    Terminated,  // `terminationRequested` said so, or the program was told to quit
};
// How often an open box asks whether the program is to end.
inline constexpr int MessageBoxPollMs = 50;
// Shows the box in a small window of its own, centred (over the game window when that is shown),
// and runs its own event loop until the player closes it or `terminationRequested` returns true
// (asked before the box opens and every MessageBoxPollMs while it is open). Input to other
// windows is dropped meanwhile; their other events wait for the program's own loop.
MessageBoxEnd RunMessageBox(std::string_view title, std::string_view text, const std::function<bool()>& terminationRequested);

}  // namespace Platform
