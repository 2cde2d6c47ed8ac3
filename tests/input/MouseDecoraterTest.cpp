/*
 * Checks the cursor decorator against a temporary game folder holding three square cursor pictures
 * (16, 24 and 8 pixels) named in the settings, a recording graphics device of 1024 by 576 and a
 * scripted input system with window origin (100, 50). The decorator is never handed these
 * managers; it reaches the ones the fixture keeps alive, so the fixture builds them all before
 * Load and destroys the cursor first. Tests switch the preference between system cursors
 * (designcursor 0) and the game's pictures (1), checking which system cursor shows, how often it
 * is written and where a picture lands.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "input/InputManager.h"
#include "input/MouseDecorater.h"
#include "io/FileManager.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/image/Png.h"
#include "setting/SettingManager.h"
#include "variable/Preference.h"

using Input::MouseDecorater;
using Platform::Input::ScriptedInputSystem;
using Platform::Input::SystemCursor;

namespace {

// A game folder with the three cursor pictures, and the managers the cursor reads.
class MouseDecoraterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps simultaneous runs in different processes from sharing one folder.
        root = std::filesystem::temp_directory_path() / ("zandrel_cursor_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "System");
        std::filesystem::create_directories(root / "Resource" / "Texture" / "UI");
        const int sizes[3] = {16, 24, 8};
        const char* names[3] = {"arrow.png", "hand.png", "ibeam.png"};
        for (int i = 0; i < 3; ++i) {
            // Each picture gets its own fill, shifted by one byte per index, so the three differ.
            std::vector<std::uint32_t> pixels(sizes[i] * sizes[i], 0xFF000000u | (0x40u << (i * 8)));
            std::string png;
            ASSERT_TRUE(Platform::Image::EncodePng(pixels.data(), sizes[i], sizes[i], sizes[i] * 4, true, &png));
            std::ofstream(root / "Resource" / "Texture" / "UI" / names[i], std::ios::binary) << png;
        }
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{(root / "System" / "zandrel").string(), root.string(), root.string()});
        settings = std::make_unique<Setting::SettingManager>();
        settings->system.cursorArrow = "arrow.png";
        settings->system.cursorHand = "hand.png";
        settings->system.cursorIBeam = "ibeam.png";
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        ASSERT_TRUE(graphics->Initialize(1024, 576));
        auto owned = std::make_unique<ScriptedInputSystem>();
        system = owned.get();
        system->windowOrigin = {100, 50};
        input = std::make_unique<Input::InputManager>(std::move(owned));
        boards = std::make_unique<Drawing::TextureBoardManager>();
        preference = std::make_unique<Variable::Preference>();
        cursor = std::make_unique<MouseDecorater>();
        // Load comes last, once the files, settings, graphics, input, boards and preference exist.
        ASSERT_TRUE(cursor->Load());
    }

    void TearDown() override
    {
        // Torn down cursor first, then the boards, then the graphics, then the adapter factory and
        // the folder.
        cursor.reset();
        boards.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Setting::SettingManager> settings;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    ScriptedInputSystem* system = nullptr;
    std::unique_ptr<Input::InputManager> input;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Variable::Preference> preference;
    std::unique_ptr<MouseDecorater> cursor;
};

}  // namespace

TEST_F(MouseDecoraterTest, ImagesHaveTheirPicturesSizes)
{
    ASSERT_EQ(cursor->images.size(), 3u);
    for (int i = 0; i < 3; ++i) ASSERT_NE(cursor->images[i], nullptr) << i;
    // Each board takes the size of its picture: 16 and 24 wide, 8 high.
    EXPECT_EQ(cursor->images[0]->vertex->width, 16);
    EXPECT_EQ(cursor->images[1]->vertex->width, 24);
    EXPECT_EQ(cursor->images[2]->vertex->height, 8);
    EXPECT_EQ(cursor->images[1]->vertex->alpha, 255);
}

TEST_F(MouseDecoraterTest, SystemCursorsFollowTheKindAndAnArrowDoesNotOverrideAHand)
{
    preference->designcursor = 0;
    cursor->SetKind(Input::Hand);
    EXPECT_EQ(system->systemCursor, SystemCursor::Hand);
    EXPECT_TRUE(system->systemCursorShown);
    EXPECT_EQ(cursor->currentImage, nullptr);
    // Within a frame an arrow request does not replace a hand; it takes effect at the next Update.
    cursor->SetKind(Input::Arrow);  // ignored until the next update
    EXPECT_EQ(cursor->kind, Input::Hand);
    EXPECT_EQ(system->systemCursor, SystemCursor::Hand);
    // Kinds outside the three are ignored.
    for (int bad : {3, -1}) {
        cursor->SetKind(bad);
        EXPECT_EQ(cursor->kind, Input::Hand);
    }
    cursor->Update();
    EXPECT_EQ(cursor->kind, Input::Arrow);
    cursor->SetKind(Input::Arrow);
    EXPECT_EQ(system->systemCursor, SystemCursor::Arrow);
    cursor->SetKind(Input::IBeam);
    EXPECT_EQ(system->systemCursor, SystemCursor::IBeam);
    EXPECT_EQ(cursor->currentImage, nullptr);
}

// Every frame the controls ask again for the kind they want; the system cursor (a write to the
// display server each time) is touched only when what it shows changes.
TEST_F(MouseDecoraterTest, TheSystemCursorIsTouchedOnlyWhenItChanges)
{
    preference->designcursor = 0;
    // One frame as the controls play it: Update, then the kind they ask for.
    auto frames = [&](int count, int kind) {
        for (int i = 0; i < count; ++i) {
            cursor->Update();
            cursor->SetKind(kind);
        }
    };
    frames(1, Input::Arrow);
    // Counts are taken after the first frame, so the checks below see only what later frames
    // write.
    const int changes = system->systemCursorChanges;
    const int shows = system->systemCursorShows;
    frames(50, Input::Arrow);
    EXPECT_EQ(system->systemCursorChanges, changes);
    EXPECT_EQ(system->systemCursorShows, shows);
    frames(50, Input::Hand);
    EXPECT_EQ(system->systemCursor, SystemCursor::Hand);
    // Fifty frames asking for a hand write the system cursor once.
    EXPECT_EQ(system->systemCursorChanges, changes + 1);
    frames(1, Input::Arrow);
    EXPECT_EQ(system->systemCursor, SystemCursor::Arrow);
    EXPECT_EQ(system->systemCursorChanges, changes + 2);
    EXPECT_EQ(system->systemCursorShows, shows);

    // The game's own images over the window: hidden once, not again every frame.
    preference->designcursor = 1;
    system->cursor = {150, 80};
    // Over the window, at client point (50, 30), the game's picture replaces the system cursor,
    // which is hidden by a single write across the fifty frames.
    frames(50, Input::Arrow);
    EXPECT_FALSE(system->systemCursorShown);
    EXPECT_EQ(system->systemCursorShows, shows + 1);
}

TEST_F(MouseDecoraterTest, DesignCursorFollowsThePointerAndHidesTheSystemCursorOverTheWindow)
{
    preference->designcursor = 1;
    system->cursor = {150, 80};
    cursor->Update();
    EXPECT_EQ(cursor->currentImage, cursor->images[0]);
    EXPECT_FALSE(system->systemCursorShown);
    EXPECT_EQ(cursor->images[0]->x, 50);  // top-left corner exactly at the pointer
    EXPECT_EQ(cursor->images[0]->y, 30);
    cursor->SetKind(Input::Hand);
    EXPECT_EQ(cursor->currentImage, cursor->images[1]);

    // Outside the client area the system arrow shows.
    system->cursor = {90, 80};
    cursor->Update();
    EXPECT_TRUE(system->systemCursorShown);
    EXPECT_EQ(system->systemCursor, SystemCursor::Arrow);
    system->cursor = {120, 80};
    cursor->Update();
    EXPECT_FALSE(system->systemCursorShown);
    // images[2] sits at the pointer as well: 120 - 100 = 20.
    EXPECT_EQ(cursor->images[2]->x, 20);
}

TEST_F(MouseDecoraterTest, PlacedByTheRealModeWhenFullScreenFellBackToAWindow)
{
    // The player asked for full screen but the device runs windowed: the image still lands on
    // the pointer inside the window, not at raw screen coordinates.
    preference->fullscreen = 1;
    preference->designcursor = 1;
    system->cursor = {400, 300};
    cursor->Update();
    // The window origin is subtracted as in windowed play: (400 - 100, 300 - 50).
    EXPECT_EQ(cursor->images[0]->x, 300);
    EXPECT_EQ(cursor->images[0]->y, 250);

    // Truly full screen: pixels of the display the game fills, wherever it lies on the desktop.
    graphics->presentParameters.windowed = false;
    // Each point lies (400, 300) past the display's origin and comes back as (400, 300), whichever
    // side of the first monitor the display lies on.
    for (const Platform::Input::ScreenPoint origin : {Platform::Input::ScreenPoint{0, 0}, {1920, 0}, {-1280, -200}}) {
        system->windowOrigin = origin;
        system->cursor = {origin.x + 400, origin.y + 300};
        cursor->Update();
        EXPECT_EQ(cursor->images[0]->x, 400) << origin.x;
        EXPECT_EQ(cursor->images[0]->y, 300) << origin.x;
    }
}

TEST_F(MouseDecoraterTest, AMissingImageLeavesItsKindWithoutAPicture)
{
    // The fixture's cursor goes first, so the empty board list at the end reflects only this one's
    // release.
    cursor.reset();
    settings->system.cursorHand = "nothing.png";
    MouseDecorater other;
    // A missing picture does not fail Load; only that kind's image is null.
    EXPECT_TRUE(other.Load());
    EXPECT_NE(other.images[0], nullptr);
    EXPECT_EQ(other.images[1], nullptr);
    preference->designcursor = 1;
    other.SetKind(Input::Hand);
    // With design cursors on and no hand picture, nothing is drawn, and the system cursor is not
    // shown in its place either.
    EXPECT_EQ(other.currentImage, nullptr);
    EXPECT_FALSE(system->systemCursorShown);
    other.Release();
    EXPECT_TRUE(boards->Boards().empty());
}
