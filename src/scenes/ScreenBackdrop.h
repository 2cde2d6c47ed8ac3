#pragma once

// Helpers of the lists the story opens over itself (the backlog, the quick-load list): the
// picture behind them and the mapping of their first row onto a scroll bar.

#include <memory>

#include "objects/BoardObject.h"

namespace Controls {
class Scrollbar;
}

namespace Scenes {

// A board object of the game's size showing the last frame drawn (the story's own while the
// screen is being made); null without a device.
std::unique_ptr<Objects::BoardObject> MakeScreenBackdrop();

// The thumb's travel runs from the bar's minimum to its maximum: `ratio` 0 puts it at the
// minimum, 1 at the maximum (truncated toward the minimum).
int ThumbOffsetForRatio(int minimum, int maximum, double ratio);
// The thumb's place in its travel, 0 to 1; 0 when the bar cannot move.
double RatioForThumbOffset(int minimum, int maximum, int offset);

// The same on a bar, along its own axis; nothing (or 0) without a bar.
void SetThumbRatio(Controls::Scrollbar* bar, double ratio);
double ThumbRatio(const Controls::Scrollbar* bar);

}  // namespace Scenes
