/*
 * Tests Drawing::DirectXGraphics against the fixture's recording adapter and device: the order in
 * which device creation is tried, failed initialisation, full-screen parameters and their fallback
 * to a window, following the size the window really has, Reset by cooperative level, screen
 * capture, the screen's placement on the display, and the calls the Screen render target makes
 * around a frame. configureAdapter, Start, adapter, fullScreen, deviceReady and Logged come from
 * DrawingFixture; each test calls Start itself.
 */
#include "support/DrawingFixture.h"
#include "drawing/Screen.h"

using namespace Platform::Graphics;
using Drawing::DirectXGraphics;

class DirectXGraphicsTest : public DrawingTesting::DrawingFixture {
protected:
    // An empty SetUp lets each test set configureAdapter before it calls Start.
    void SetUp() override {}
};

TEST_F(DirectXGraphicsTest, CreationTriesFourFormsInOrderAndStopsAtTheFirstSuccess)
{
    // The first two creations fail and the third succeeds, so exactly three forms are tried.
    configureAdapter = [](RecordingAdapter& a) { a.creationResults = {false, false, true}; };
    Start(1024, 576);
    ASSERT_EQ(adapter->attempts.size(), 3u);
    // Order: hardware with hardware vertex processing, hardware with software vertex processing,
    // then the software device type.
    EXPECT_EQ(adapter->attempts[0].type, DeviceType::Hardware);
    EXPECT_TRUE(adapter->attempts[0].hardwareVertexProcessing);
    EXPECT_EQ(adapter->attempts[1].type, DeviceType::Hardware);
    EXPECT_FALSE(adapter->attempts[1].hardwareVertexProcessing);
    EXPECT_EQ(adapter->attempts[2].type, DeviceType::Software);
    // The first attempt is windowed, at the game size, in X8R8G8B8.
    EXPECT_EQ(adapter->attempts[0].parameters, (PresentParameters{1024, 576, Format::X8R8G8B8, true}));
    EXPECT_EQ(graphics->displayWidth, 1024);
    ASSERT_TRUE(graphics->screen);
    ASSERT_TRUE(graphics->screen->texture);
    EXPECT_EQ(graphics->screen->texture->GetFormat(), Format::X8R8G8B8);
    EXPECT_EQ(graphics->screen->texture->GetUsage(), Usage::RenderTarget);
}

TEST_F(DirectXGraphicsTest, InitializeFailsWithoutDeviceOrOnAnotherDesktopFormat)
{
    struct Case {
        const char* name;
        std::function<void(RecordingAdapter&)> configure;
        std::size_t attempts;
    };
    const Case cases[] = {
        {"all four forms fail", [](RecordingAdapter& a) { a.creationResults = {false, false, false, false}; }, 4},
        {"16-bit desktop", [](RecordingAdapter& a) { a.desktop.format = Format::Other; }, 0},
    };
    // A failed initialisation releases the adapter: its attempts are read from what it left.
    struct KeptAdapter : RecordingAdapter {
        // The destructor copies the attempts out, because the adapter is gone by the time
        // Initialize has returned.
        std::vector<Attempt>* kept = nullptr;
        ~KeptAdapter() override { *kept = attempts; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // It starts at 99 entries, so a case whose adapter is never destroyed fails the size
        // check.
        std::vector<RecordingAdapter::Attempt> attempts(99);
        DirectXGraphics::SetAdapterFactoryForTesting([&] {
            auto a = std::make_unique<KeptAdapter>();
            a->kept = &attempts;
            c.configure(*a);
            adapter = nullptr;
            return a;
        });
        DirectXGraphics failing;
        EXPECT_FALSE(failing.Initialize(1024, 576));
        EXPECT_EQ(attempts.size(), c.attempts);
        // A failed initialisation leaves no device, no Direct3D object and no screen, and capture
        // gives nullptr.
        EXPECT_FALSE(failing.device);
        EXPECT_FALSE(failing.direct3D);
        EXPECT_FALSE(failing.screen);
        EXPECT_EQ(failing.CaptureScreen(0), nullptr);
    }
    // A factory that returns no adapter makes Initialize fail as well.
    DirectXGraphics::SetAdapterFactoryForTesting([] { return nullptr; });
    DirectXGraphics none;
    EXPECT_FALSE(none.Initialize(1024, 576));
    // nullptr takes the test factory away again for the tests that follow.
    DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
}

TEST_F(DirectXGraphicsTest, FullScreenTakesTheDesktopModeOrFallsBackToAWindow)
{
    Start(1024, 576);
    adapter->modes = {{1280, 720, Format::X8R8G8B8}, {1920, 1080, Format::X8R8G8B8}};
    // deviceReady is set to 1 to show that SetFullScreenParameters clears it, both on success and
    // on the fallback.
    deviceReady = 1;
    EXPECT_TRUE(graphics->SetFullScreenParameters());
    EXPECT_EQ(deviceReady, 0);
    // Of the two modes the desktop's 1920 x 1080 is taken, not windowed; the game size stays 1024.
    EXPECT_EQ(graphics->presentParameters, (PresentParameters{1920, 1080, Format::X8R8G8B8, false}));
    EXPECT_EQ(graphics->displayWidth, 1920);
    EXPECT_EQ(graphics->displayHeight, 1080);
    EXPECT_EQ(graphics->gameWidth, 1024);
    EXPECT_FALSE(graphics->IsWindowed());

    adapter->desktop = {800, 600, Format::X8R8G8B8};
    adapter->modes = {{800, 600, Format::X8R8G8B8}};
    deviceReady = 1;
    // Here the desktop mode cannot be used, so a window at the game size is set up instead and the
    // failure is logged.
    EXPECT_FALSE(graphics->SetFullScreenParameters());
    EXPECT_TRUE(Logged("フルスクリーン化できません"));
    EXPECT_EQ(deviceReady, 0);
    EXPECT_EQ(graphics->presentParameters, (PresentParameters{1024, 576, Format::X8R8G8B8, true}));
    EXPECT_EQ(graphics->displayWidth, 1024);
    EXPECT_EQ(graphics->letterboxOffset, 0);
}

// A window manager may refuse the desktop's size to a full-screen window, or grant it only
// later: the display size, the back buffer and with them the picture's placement and the
// pointer's mapping follow the size the window really has.
TEST_F(DirectXGraphicsTest, FullScreenFollowsTheSizeTheWindowReallyHas)
{
    Start(1024, 576);
    RecordingDevice& device = Recording();
    fullScreen = true;
    // Full screen at the fixture's desktop gives a 1920 display; resets counts the device resets
    // so far.
    ASSERT_EQ(graphics->Reset(), 1);
    ASSERT_EQ(graphics->displayWidth, 1920);
    const std::size_t resets = device.resets.size();

    // The window's size is unknown here, so nothing changes and the device is not reset.
    graphics->FollowWindowSize();  // the window's size unknown: nothing to follow
    EXPECT_EQ(device.resets.size(), resets);

    adapter->windowWidth = 1024;  // refused: the window kept its size
    adapter->windowHeight = 576;
    graphics->FollowWindowSize();
    EXPECT_EQ(graphics->displayWidth, 1024);
    EXPECT_EQ(graphics->displayHeight, 576);
    // Following 1024 x 576 takes one reset, still full screen (windowed false), and the picture is
    // placed 1024 wide at y 0.
    ASSERT_EQ(device.resets.size(), resets + 1);
    EXPECT_EQ(device.resets.back(), (PresentParameters{1024, 576, Format::X8R8G8B8, false}));
    const auto p = Drawing::Screen::ComputePlacement(true, 1024, 576, graphics->displayWidth, graphics->displayHeight);
    EXPECT_EQ(p.width, 1024);
    EXPECT_EQ(p.y, 0);
    graphics->FollowWindowSize();
    EXPECT_EQ(device.resets.size(), resets + 1) << "no change, no reset";

    adapter->windowWidth = 1920;  // granted later
    adapter->windowHeight = 1080;
    graphics->FollowWindowSize();
    EXPECT_EQ(graphics->displayWidth, 1920);
    EXPECT_EQ(device.resets.back(), (PresentParameters{1920, 1080, Format::X8R8G8B8, false}));

    // In a window the game size holds, whatever the window reports.
    fullScreen = false;
    ASSERT_EQ(graphics->Reset(), 1);
    const std::size_t windowed = device.resets.size();
    adapter->windowWidth = 800;
    graphics->FollowWindowSize();
    EXPECT_EQ(graphics->displayWidth, 1024);
    EXPECT_EQ(device.resets.size(), windowed);
}

TEST_F(DirectXGraphicsTest, ResetFollowsTheCooperativeLevel)
{
    Start(1024, 576);
    RecordingDevice& device = Recording();
    const TexturePtr screenTexture = graphics->screen->texture;

    device.cooperativeLevel = Result::DeviceLost;
    // While the device is lost Reset returns 0, logs the result and leaves the device and the
    // screen texture as they are.
    EXPECT_EQ(graphics->Reset(), 0);
    EXPECT_TRUE(Logged("reset:D3DERR_DEVICELOST\n"));
    EXPECT_EQ(graphics->screen->texture, screenTexture);  // untouched while lost
    EXPECT_TRUE(device.resets.empty());

    device.cooperativeLevel = Result::DriverInternalError;
    EXPECT_EQ(graphics->Reset(), 0);
    EXPECT_TRUE(Logged("reset:other result\n"));
    EXPECT_TRUE(device.resets.empty());

    // DeviceNotReset resets the device to full screen at 1920 x 1080 and makes a new render
    // target.
    device.cooperativeLevel = Result::DeviceNotReset;
    fullScreen = true;
    EXPECT_EQ(graphics->Reset(), 1);
    EXPECT_TRUE(Logged("reset:D3DERR_DEVICENOTRESET\n"));
    ASSERT_EQ(device.resets.size(), 1u);
    EXPECT_EQ(device.resets[0], (PresentParameters{1920, 1080, Format::X8R8G8B8, false}));
    EXPECT_NE(graphics->screen->texture, screenTexture);  // a new render target

    device.cooperativeLevel = Result::Ok;
    fullScreen = false;
    device.createRenderTargetResult = Result::OutOfVideoMemory;
    // The reset succeeds, but the render target cannot be created: Reset returns 0, logs the
    // failure with its result, and leaves no screen texture to capture.
    EXPECT_EQ(graphics->Reset(), 0);
    EXPECT_TRUE(Logged("reset:OK\n"));
    EXPECT_TRUE(Logged("RenderTarget: create texture failed.(D3DERR_OUTOFVIDEOMEMORY)\n"));
    EXPECT_EQ(device.resets.back(), (PresentParameters{1024, 576, Format::X8R8G8B8, true}));
    EXPECT_FALSE(graphics->screen->texture);
    EXPECT_EQ(graphics->CaptureScreen(0), nullptr);

    device.createRenderTargetResult = Result::Ok;
    // Once creation works again, Reset succeeds.
    EXPECT_EQ(graphics->Reset(), 1);
}

TEST_F(DirectXGraphicsTest, CaptureCopiesTheScreenRowByRowWithOpaqueAlpha)
{
    configureAdapter = [](RecordingAdapter&) {};
    Start(6, 4);
    // The capture's rows are 8 bytes longer than the screen's, so a copy that ignored either pitch
    // would shift later rows.
    Recording().extraPitchBytes = 8;  // the capture's rows are longer than the screen's
    Texture& screen = *graphics->screen->texture;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            reinterpret_cast<std::uint32_t*>(screen.Bits() + y * screen.Pitch())[x] = 0x00010000u * y + x;
    for (int withAlpha : {0, 1}) {
        const TexturePtr capture = graphics->CaptureScreen(withAlpha);
        ASSERT_TRUE(capture);
        EXPECT_EQ(capture->GetFormat(), withAlpha ? Format::A8R8G8B8 : Format::X8R8G8B8);
        EXPECT_EQ(capture->Width(), 6);
        EXPECT_EQ(capture->Height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(capture->Bits() + y * capture->Pitch())[x],
                          0xFF000000u | (0x00010000u * y + x));
    }
    Recording().createTextureResult = Result::OutOfMemory;
    // When the capture texture cannot be created, CaptureScreen returns nullptr.
    EXPECT_EQ(graphics->CaptureScreen(1), nullptr);
}

TEST_F(DirectXGraphicsTest, ScreenPlacementInAWindowAndFullScreen)
{
    struct Case {
        bool fullScreen;
        int displayWidth, displayHeight;
        Drawing::Screen::Placement expected;
    };
    // Full screen scales 1024 x 576 to the display's width and centres it vertically: 1920 x 1200
    // gives scale 1.875, height 1080, y = (1200 - 1080) / 2 = 60; 2560 x 1080 gives scale 2.5,
    // height 1440, y = (1080 - 1440) / 2 = -180, cutting off top and bottom.
    const Case cases[] = {
        {false, 1024, 576, {1024, 576, 0, 0}},
        {true, 1920, 1080, {1920, 1080, 0, 0}},
        {true, 1920, 1200, {1920, 1080, 0, 60}},
        {true, 2560, 1080, {2560, 1440, 0, -180}},
        {true, 1024, 576, {1024, 576, 0, 0}},  // full screen fell back to a window
    };
    for (const Case& c : cases) {
        const auto p = Drawing::Screen::ComputePlacement(c.fullScreen, 1024, 576, c.displayWidth, c.displayHeight);
        EXPECT_EQ(p.width, c.expected.width) << c.displayWidth << "x" << c.displayHeight;
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

TEST_F(DirectXGraphicsTest, ScreenBracketsSceneDrawingAndDrawsItself)
{
    Start(1024, 576);
    RecordingDevice& device = Recording();
    Drawing::Screen& screen = *graphics->screen;
    // Only this frame's calls are kept for the comparison.
    device.calls.clear();
    ASSERT_TRUE(screen.BeginRender(&device));
    EXPECT_EQ(device.GetRenderTarget(), screen.texture);
    screen.EndRender(&device);
    EXPECT_EQ(device.GetRenderTarget(), nullptr);
    screen.Draw(&device);
    // BeginRender ends the open scene, makes the screen texture the target, clears it to 0 and
    // begins a scene; EndRender ends it, goes back to the back buffer and begins again; Draw draws
    // one quad.
    const std::vector<std::string> expected = {"EndScene", "SetRenderTarget texture", "Clear 00000000", "BeginScene",
                                               "EndScene", "SetRenderTarget backbuffer", "BeginScene", "DrawQuad"};
    EXPECT_EQ(device.calls, expected);
    const auto& draw = device.draws.back();
    EXPECT_EQ(draw.texture, screen.texture);
    // Unscaled in a window, pixel centres sit on texel centres: point sampling gives the same picture.
    EXPECT_EQ(draw.filter, Filter::Point);
    EXPECT_EQ(draw.colorSource, ColorSource::TextureTimesDiffuse);
    EXPECT_EQ(draw.destinationBlend, BlendFactor::InvSrcAlpha);
    // The right edge, 1024, is moved half a pixel to 1023.5.
    EXPECT_FLOAT_EQ(draw.vertices[1].x, 1023.5f);

    // Without a render target the frame draws straight onto the back buffer.
    screen.ReleaseRenderTarget();
    EXPECT_FALSE(screen.BeginRender(&device));
    device.calls.clear();
    screen.EndRender(&device);
    screen.Draw(&device);
    // With the render target released, EndRender and Draw make no device calls at all.
    EXPECT_TRUE(device.calls.empty());
}
