// A full-screen switch or a resize whose drawable follows the size asked for some frames later (a
// window manager grants it when it gets to it), and exposes: the window must show the right
// picture from the first frame the drawable has its size, with frames after that drawn only where
// they change. No GL: a window is modelled by the size it has and the picture it shows.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics/WholeFrames.h"

using Platform::Graphics::SurfaceSize;
using Platform::Graphics::WholeFrames;

namespace {

// A window whose drawable takes a requested size `lag` frames after the request, and what it
// shows: the size the picture on it was drawn for, and whether an expose wiped it.
struct Window {
    SurfaceSize drawable;
    SurfaceSize requested;
    int framesToGo = 0;
    SurfaceSize shownDrawnFor;
    bool wiped = false;

    void Request(SurfaceSize size, int lag)
    {
        requested = size;
        framesToGo = lag;
        if (lag == 0) drawable = size;
    }
    void NextFrame()
    {
        if (framesToGo > 0 && --framesToGo == 0) drawable = requested;
    }
    // A whole frame replaces the picture, drawn for the drawable it met; a partial or left-out
    // frame changes nothing of where the picture stands.
    void Present(bool whole)
    {
        if (!whole) return;
        shownDrawnFor = drawable;
        wiped = false;
    }
    bool ShowsRightPicture() const { return !wiped && shownDrawnFor == drawable && drawable == requested; }
};

constexpr SurfaceSize kWindowed{1024, 576};
constexpr SurfaceSize kDesktop{1024, 800};

struct Switch {
    const char* name;
    SurfaceSize from, to;
    int lag;  // frames until the drawable has the new size
};

void PrintTo(const Switch& s, std::ostream* os) { *os << s.name; }

class WholeFramesSwitchTest : public ::testing::TestWithParam<Switch> {};

TEST_P(WholeFramesSwitchTest, TheRightPictureShowsFromTheFirstFrameAtTheNewSize)
{
    const Switch& s = GetParam();
    WholeFrames rule;
    Window window;
    window.Request(s.from, 0);
    // Settled at the old size: after the first frame, unchanged frames are not whole.
    for (int frame = 0; frame < 5; ++frame) {
        const bool whole = rule.MustDrawWhole(window.requested, window.drawable);
        EXPECT_EQ(whole, frame == 0) << "frame " << frame;
        window.Present(whole);
    }
    ASSERT_TRUE(window.ShowsRightPicture());

    // The reset for the new size asks the window for it and forces a frame.
    window.Request(s.to, s.lag);
    rule.Force();
    int wholeAfterArrival = 0;
    for (int frame = 0; frame < s.lag + 6; ++frame) {
        const bool arrived = window.drawable == s.to;
        const bool whole = rule.MustDrawWhole(window.requested, window.drawable);
        window.Present(whole);
        if (!arrived) EXPECT_TRUE(whole) << "frame " << frame << ": the drawable has not the size yet";
        if (arrived) {
            EXPECT_TRUE(window.ShowsRightPicture()) << "frame " << frame;
            wholeAfterArrival += whole ? 1 : 0;
        }
        window.NextFrame();
    }
    // Once there, one whole frame is enough; the rest only draw what changes.
    EXPECT_EQ(wholeAfterArrival, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, WholeFramesSwitchTest,
    ::testing::Values(Switch{"ToFullScreenAtOnce", kWindowed, kDesktop, 0},
                      Switch{"ToFullScreenOneFrameLate", kWindowed, kDesktop, 1},
                      Switch{"ToFullScreenThreeFramesLate", kWindowed, kDesktop, 3},
                      Switch{"BackToAWindowTwoFramesLate", kDesktop, kWindowed, 2},
                      Switch{"BackToAWindowTenFramesLate", kDesktop, kWindowed, 10}),
    [](const ::testing::TestParamInfo<Switch>& info) { return std::string(info.param.name); });

TEST(WholeFrames, EveryExposeIsAnsweredWithAWholeFrame)
{
    WholeFrames rule;
    Window window;
    window.Request(kWindowed, 0);
    window.Present(rule.MustDrawWhole(kWindowed, window.drawable));
    // Exposes while the picture stands still, one after another and apart.
    const std::vector<bool> exposedBefore = {false, true, false, true, true, false, false, true};
    for (std::size_t frame = 0; frame < exposedBefore.size(); ++frame) {
        if (exposedBefore[frame]) {
            window.wiped = true;
            rule.Force();
        }
        const bool whole = rule.MustDrawWhole(kWindowed, window.drawable);
        EXPECT_EQ(whole, exposedBefore[frame]) << "frame " << frame;
        window.Present(whole);
        EXPECT_TRUE(window.ShowsRightPicture()) << "frame " << frame;
    }
}

TEST(WholeFrames, ADrawableTheWindowSystemNeverSizesKeepsEveryFrameWhole)
{
    // A window manager that refuses the size: the picture is drawn for what the window has.
    WholeFrames rule;
    for (int frame = 0; frame < 4; ++frame) EXPECT_TRUE(rule.MustDrawWhole(kDesktop, kWindowed)) << frame;
}

}  // namespace
