// The sample game's stage drawn on the GL device into the screen target: a background, two
// characters with their faces, a half-faded event picture and the message window's button
// layout. Read-back pixels are compared with what the source pictures give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/GlDevice.h"
#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/LayoutObject.h"
#include "objects/ObjectLoader.h"
#include "objects/ObjectManager.h"
#include "io/PackedFileManager.h"
#include "objects/StopMotionAnimation.h"
#include "platform/image/Png.h"
#include "setting/SettingManager.h"

namespace {

constexpr int W = 1024;
constexpr int H = 576;
const std::string Game = std::string(ZANDREL_BINARY_DIR) + "/game";

std::uint32_t PictureAt(const Platform::Image::Picture& p, int x, int y)
{
    return p.pixels[static_cast<std::size_t>(y) * p.width + x];
}

// src over dst with the source's alpha times a board alpha, per channel, as the blend stage does.
std::uint32_t Over(std::uint32_t dst, std::uint32_t src, int boardAlpha)
{
    const double a = ((src >> 24) & 0xFF) / 255.0 * boardAlpha / 255.0;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double v = ((src >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * (1.0 - a);
        out |= static_cast<std::uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

void ExpectClose(std::uint32_t actual, std::uint32_t expected, const char* what)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_NEAR(a, e, 2) << what << std::hex << " actual " << actual << " expected " << expected;
    }
}

class Stage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::ifstream(Game + "/Resource/Layout/TextBoxDialogue.qvlay")) GTEST_SKIP() << "no sample game";
        debug = std::make_unique<Debug::DebugManager>();
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{Game + "/System/zandrel", Game + "/user", Game + "/tmp"});
        graphics = TestSupport::CreateGlGraphics(W, H);
        if (!graphics) GTEST_SKIP() << "no GL device";
        boards = std::make_unique<Drawing::TextureBoardManager>();
    }
    void TearDown() override
    {
        manager.reset();
        boards.reset();
        TestSupport::ReleaseGlGraphics(graphics);
        files.reset();
        debug.reset();
    }

    std::string ObjectPath(const std::string& relative) { return files->GetPath(IO::FileManager::Object) + relative; }

    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Objects::ObjectManager> manager;
};

TEST_F(Stage, SampleStageComposesOnTheScreenTarget)
{
    manager = std::make_unique<Objects::ObjectManager>();
    auto* background = new Objects::Background();
    background->imageFile = "Background\\room.png";
    background->source = {0, 0, W, H};
    background->alpha = 255;
    background->Initialize();
    manager->AddObject(background, 0);

    Objects::ObjectLoader loader;
    auto* sakura = dynamic_cast<Objects::Character*>(loader.Load(ObjectPath("Character\\sakura.qvobj")));
    auto* kaede = dynamic_cast<Objects::Character*>(loader.Load(ObjectPath("Character\\kaede.qvobj")));
    ASSERT_NE(sakura, nullptr);
    ASSERT_NE(kaede, nullptr);
    sakura->x = 112;
    kaede->x = 512;
    sakura->alpha = kaede->alpha = 255;
    kaede->SetFace(2);
    kaede->SetCheek(1, 1);
    manager->AddObject(sakura, 5);
    manager->AddObject(kaede, 6);

    auto* event = new Objects::EventImage();
    event->Load(files->GetPath(IO::FileManager::Texture) + "Event\\pro03.png");
    ASSERT_NE(event->board, nullptr);
    event->SetBoardAlpha(96);
    manager->AddObject(event, 14);

    auto* layout = new Objects::LayoutObject();
    layout->Load("TextBoxDialogue");
    ASSERT_FALSE(layout->children.empty());
    layout->alpha = 255;
    manager->AddObject(layout, 20);

    // Two frames: a button takes the alpha its layout gave it at the next update.
    auto& device = *graphics->device;
    for (int frame = 0; frame < 2; ++frame) {
        manager->Update();
        device.BeginScene();
        ASSERT_TRUE(graphics->screen->BeginRender(&device));
        Drawing::Camera camera;
        camera.SetupScreen(W, H);
        camera.Apply(device);
        manager->Draw();
        graphics->screen->EndRender(&device);
        device.EndScene();
    }
    const Platform::Graphics::TexturePtr capture = graphics->CaptureScreen(0);
    ASSERT_TRUE(capture);
    auto screen = [&](int x, int y) {
        std::uint32_t v = 0;
        std::memcpy(&v, capture->Bits() + y * capture->Pitch() + x * 4, 4);
        return v;
    };

    const auto room = TestSupport::ReadSamplePicture("Texture/Background/room.png");
    const auto night = TestSupport::ReadSamplePicture("Texture/Event/pro03.png");
    const auto sheet = TestSupport::ReadSamplePicture("Texture/Character/sakura.png");
    const auto kaedeSheet = TestSupport::ReadSamplePicture("Texture/Character/kaede.png");
    const auto buttons = TestSupport::ReadSamplePicture("Texture/UI/window_buttons.png");

    // Background under the half-faded event picture.
    ExpectClose(screen(20, 20), Over(PictureAt(room, 20, 20), PictureAt(night, 20, 20), 96), "background");

    // Sakura's open left eye, drawn from her composite at (112 + 50, 0 + 76): the eye part
    // stands at (100, 95) and its open frame at (300, 70) of the sheet.
    const int sx = 112 + 50, sy = 76;
    const std::uint32_t eye = PictureAt(sheet, 300 + 25, 70 + 15);
    ExpectClose(screen(sx + 100 + 25, sy + 95 + 15), Over(Over(PictureAt(room, sx + 125, sy + 110), eye, 255),
                                                          PictureAt(night, sx + 125, sy + 110), 96),
                "eye");
    // Kaede's cross face: her left eyebrow from face 3 over her skin.
    const int kx = 512 + 50, ky = 76;
    const std::uint32_t brow = PictureAt(kaedeSheet, 300 + 2 * 120 + 34, 30);
    const std::uint32_t under = Over(PictureAt(kaedeSheet, 90 + 34, 60 + 30), brow, 255);
    ExpectClose(screen(kx + 90 + 34, ky + 60 + 30), Over(under, PictureAt(night, kx + 124, ky + 90), 96), "face");

    // The save button (the sheet's first), above the event picture, in its normal look.
    const Objects::Object* save = layout->FindChild("tbD_SAVE");
    ASSERT_NE(save, nullptr);
    ExpectClose(screen(static_cast<int>(save->x) + 6, static_cast<int>(save->y) + 11), PictureAt(buttons, 6, 11), "button");
}

// With the setting "pack" on, object, layout and frame files come from the sample's archives only.
TEST(SampleArchives, ObjectsLayoutsAndFramesLoadFromTheArchives)
{
    if (!std::ifstream(Game + "/Resource/layout.kzp")) GTEST_SKIP() << "no sample archives";
    Debug::DebugManager debug;
    IO::FileManager files(IO::FileManager::Locations{Game + "/System/zandrel", Game + "/user", Game + "/tmp"});
    Setting::SettingManager settings;
    settings.system.pack = 1;
    IO::PackedFileManager archives;
    archives.Load(files.GetPath(IO::FileManager::Resource));

    Objects::ObjectLoader loader;
    std::unique_ptr<Objects::Object> sakura(loader.Load(files.GetPath(IO::FileManager::Object) + "Character\\sakura.qvobj"));
    auto* character = dynamic_cast<Objects::Character*>(sakura.get());
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->faces.parts.size(), 3u);
    EXPECT_EQ(character->mouths.parts[0]->frames.size(), 3u);

    Objects::LayoutObject layout;
    layout.Load("Title");
    ASSERT_EQ(layout.children.size(), 7u);
    EXPECT_NE(layout.FindChild("title_GameEnd"), nullptr);
    EXPECT_NE(layout.FindChild("petal"), nullptr);

    Objects::StopMotionAnimation spin;
    EXPECT_TRUE(spin.Load("spin"));
    EXPECT_EQ(spin.frameCount, 8);

    // No fall-back to disk: a name the archives do not hold is missing.
    EXPECT_EQ(loader.Load(files.GetPath(IO::FileManager::Object) + "Character\\nobody.qvobj"), nullptr);
}

}  // namespace
