#pragma once

// When a frame has to be drawn and shown whole rather than only where it changed, or left out as
// unchanged: a window system shows what the window's drawable held last, and after a mode switch
// or a resize that drawable follows the size the device was reset for a few frames late (a window
// manager grants full screen when it gets to it), while an expose means the window lost what it
// showed. A frame drawn on a drawable of the old size is cropped or shifted once the size arrives,
// so whole frames go on until the drawable has the size asked for, and the first frame drawn at
// that size is whole again.

#include <atomic>

namespace Platform::Graphics {

struct SurfaceSize {
    int width = 0, height = 0;
    bool operator==(const SurfaceSize&) const = default;
};

class WholeFrames {
public:
    // The window lost its picture or changed (an expose, a size event, a reset): the next frame
    // is whole. Safe from any thread (window events are watched where they arrive).
    void Force() { forced_ = true; }

    // For the frame about to be presented: whether it must be drawn and shown whole. `expected`
    // is the back buffer's size as the device was reset for it, `drawable` the window's drawable
    // as the window system has it now.
    bool MustDrawWhole(SurfaceSize expected, SurfaceSize drawable)
    {
        const bool forced = forced_.exchange(false);
        // A size that differs from the one the last whole frame was drawn at: what the window
        // shows was not drawn for it.
        const bool moved = drawable != drawnAt_;
        const bool whole = forced || moved || drawable != expected;
        if (whole) drawnAt_ = drawable;
        return whole;
    }

private:
    std::atomic<bool> forced_{true};
    SurfaceSize drawnAt_;
};

}  // namespace Platform::Graphics
