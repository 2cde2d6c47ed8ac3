#pragma once

#include "platform/window/MessageBox.h"

namespace App {

// The engine's own glyphs for the program's message boxes: the installed Japanese fonts through
// the font layer, which the window layer cannot reach itself. Windows' message font stands behind
// the face name.
struct MessageBoxFont {
    static constexpr const char* Face = "MS UI Gothic";
    static constexpr int PointSize = 11;
};
Platform::MessageBoxGlyphs MessageBoxGlyphs();

// Hands them to the window layer: before anything may show a box.
void InstallMessageBoxGlyphs();

}  // namespace App
