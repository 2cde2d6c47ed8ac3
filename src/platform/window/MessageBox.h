#pragma once

#include <string_view>

namespace Platform {

// Shows a message box with an OK button and waits until it is closed. Without a display to
// show it on (headless video backends, no X server), the text goes to stderr instead.
void ShowMessageBox(std::string_view title, std::string_view text);

// Why the program cannot go on: always on stderr, and in a message box where one can be shown.
void ReportFatal(std::string_view title, std::string_view text);

}  // namespace Platform
